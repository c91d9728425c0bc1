// The manager core's slot families as compiled code calls them: a block
// written with the code-block builder pushes the arguments, calls the slot
// and stores what it answered in the data space; each answer is checked
// against the routine called directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/process/debugger.h"
#include "tests/support/debug_capture.h"
#include "tests/manager/strings/strings_fixture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/slot_call_block.h"
#include "zr/debug.h"
#include "zr/event_logging.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/time.h"

namespace {

// Slots of the routine table are called from small generated blocks, and the word that comes back
// in eax, or what the routine wrote through a pointer, is compared with the direct C++ call or a
// fixed value. Arguments travel as 32-bit words, so handles, paths, buffers and callbacks go
// through Word and signed answers are cast back from eax. The tests share the manager core and the
// occurrence tables, set up once for the suite, and release what they allocate themselves.
std::string TextOf(LStrHandle h) { return std::string(reinterpret_cast<char *>(LStrBuf(*h)), size_t(LStrLen(*h))); }

// An occurrence callback that counts its runs.
void CountRun(void *counter) { ++*static_cast<int32 *>(counter); }

class ManagerCoreCompiledCallsTest : public ::testing::Test {
 protected:
  // This runs once, before the first test of the suite. The occurrence tests allocate straight
  // away, so OccurInit has to have succeeded by then.
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
};

TEST_F(ManagerCoreCompiledCallsTest, ClocksAndDates) {
  const uInt32 before = MilliSecs();
  const SlotCallResult ms = CallSlotFromCompiledCode(kSlotMilliSecs, {});
  ASSERT_TRUE(ms.ran);
  // A running clock can't be compared for equality, so the slot's answer is held between a direct
  // reading taken before the call and one taken after it.
  EXPECT_GE(ms.eax, before);
  EXPECT_LE(ms.eax, MilliSecs());

  const uInt32 secondsBefore = TimeInSecs();
  const SlotCallResult secs = CallSlotFromCompiledCode(kSlotTimeInSecs, {});
  EXPECT_GE(secs.eax, secondsBefore);
  EXPECT_LE(secs.eax, TimeInSecs());

  // 3 000 000 000 seconds after the epoch, through SecsToDate and back.
  DateRec direct{}, called{};
  // The value lies above 2147483647, the largest signed 32-bit number, so a conversion that
  // treated the seconds as signed would go wrong here.
  SecsToDate(3000000000u, &direct);
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotSecsToDate, {3000000000u, Word(&called)}).ran);
  // The whole records are compared. Both start zeroed, so a field that the routine leaves alone
  // doesn't make them differ.
  EXPECT_EQ(std::memcmp(&direct, &called, sizeof direct), 0);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDateToSecs, {Word(&called)}).eax, DateToSecs(&direct));
  EXPECT_EQ(DateToSecs(&direct), 3000000000u);

  double now = 0, nowBefore = 0;
  GetFloat64Time(&nowBefore);
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotGetFloat64Time, {Word(&now)}).ran);
  EXPECT_GE(now, nowBefore);
  // The upper bound is loose on purpose: it catches a wrong epoch or unit without failing on a
  // slow machine.
  EXPECT_LT(now - nowBefore, 60.0);
}

TEST_F(ManagerCoreCompiledCallsTest, HandlesAreMadeResizedAndDisposed) {
  const SlotCallResult made = CallSlotFromCompiledCode(kSlotDSNewHClr, {24});
  // The handle comes back as a plain 32-bit word and is widened without a sign before it becomes a
  // pointer again.
  UHandle h = reinterpret_cast<UHandle>(uintptr_t(made.eax));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 24);
  for (int32 i = 0; i < 24; ++i) EXPECT_EQ((*h)[i], 0) << "byte " << i;
  // The resize answers an error code, not a new handle: h stays the handle while its block may
  // move, so the new size is read through h.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDSSetHandleSize, {Word(h), 100}).eax, uint32_t(kErrNone));
  EXPECT_EQ(DSGetHandleSize(h), 100);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDSDisposeHandle, {Word(h)}).eax, uint32_t(kErrNone));
}

TEST_F(ManagerCoreCompiledCallsTest, OccurrencesAreMadeFiredAndReleased) {
  const SlotCallResult made = CallSlotFromCompiledCode(kSlotAllocOccur, {});
  const Occurrence occ = Occurrence(made.eax);
  ASSERT_NE(occ, 0u);
  // No handler is attached to the occurrence, and firing it still succeeds.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotOccur, {uint32_t(occ)}).eax, uint32_t(kErrNone));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeallocOccur, {uint32_t(occ)}).eax, uint32_t(kErrNone));
  // Released, the occurrence is no longer one: firing it fails as a direct
  // call fails.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotOccur, {uint32_t(occ)}).eax, uint32_t(Occur(occ)));
  EXPECT_NE(Occur(occ), kErrNone);
}

TEST_F(ManagerCoreCompiledCallsTest, StringComparesAndCharacterCase) {
  // The pairs cover a smaller and a greater first text, equal texts, an empty one, and a pair that
  // differs in case alone, where the two compare routines can be told apart.
  const struct {
    const char *a, *b;
  } pairs[] = {{"abc", "abd"}, {"abc", "ABC"}, {"", "x"}, {"same", "same"}, {"b", "a"}};
  for (const auto &p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    // The empty text is the NULL handle, which compares as count 0.
    LStrHandle a = NewLStr(p.a), b = NewLStr(p.b);
    ASSERT_TRUE((a || !*p.a) && (b || !*p.b));
    // The answer may be negative, and eax is unsigned: -1 would arrive as 0xFFFFFFFF, so the cast
    // to int32 comes before the comparison.
    EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrHandleCmp, {Word(a), Word(b)}).eax), LStrHandleCmp(a, b));
    EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrHandleCaseCmp, {Word(a), Word(b)}).eax),
              LStrHandleCaseCmp(a, b));
    DSDisposeHandle(UHandle(a));
    DSDisposeHandle(UHandle(b));
  }
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotToUpper, {'q'}).eax, uint32_t('Q'));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotToLower, {'Q'}).eax, uint32_t('q'));
  char text[] = "MiXeD 42";
  // The count of 5 takes in the letters of MiXeD and ends before the blank.
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotLowerCaseBuf, {Word(text), 5}).ran);
  EXPECT_STREQ(text, "mixed 42");
}

TEST_F(ManagerCoreCompiledCallsTest, PathsFromTextAndBack) {
  const std::string text = "/usr/share/a file.vi";
  Path called = nullptr;
  // The text goes in as address and length, here 20 bytes, and the path comes out through the
  // third argument; eax holds just the error code.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFTextToPath, {Word(text.data()), uint32_t(text.size()), Word(&called)}).eax,
            uint32_t(kErrNone));
  ASSERT_NE(called, nullptr);
  Path direct = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &direct), kErrNone);
  // An answer of 0 means equal, so the path made by the slot matches the one made by the direct
  // call.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFPathCmpLexical, {Word(called), Word(direct)}).eax, 0u);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFIsAPath, {Word(called)}).eax, uint32_t(FIsAPath(called)));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFIsEmptyPath, {Word(called)}).eax, 0u);

  LStrHandle back = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFPathToDSString, {Word(called), Word(&back)}).eax, uint32_t(kErrNone));
  ASSERT_NE(back, nullptr);
  // The string carries its length in cnt, so the text is built from the count and not from a
  // terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<char *>((*back)->str), size_t((*back)->cnt)), text);

  // This empties the path in place, so it has to follow the checks that still need its text. The
  // answer is the same handle as called, which is why it is disposed of once below.
  const SlotCallResult emptied = CallSlotFromCompiledCode(kSlotFEmptyPath, {Word(called)});
  EXPECT_EQ(emptied.eax, Word(called)) << "the given handle is resized";
  EXPECT_TRUE(FIsEmptyPath(called));
  DSDisposeHandle(UHandle(back));
  FDisposePath(called);
  FDisposePath(direct);
}

// A time stamp is passed by value: its four words, fraction first.
TEST_F(ManagerCoreCompiledCallsTest, TimeStampsToDateRecords) {
  // The stamps cover the two word borders. A half second is 0x80000000 in the upper fraction word;
  // 2^32 seconds is 0 in the lower seconds word with 1 in the upper. A time before the epoch is
  // negative over 64 bits: -17280000 seconds is 0xFEF85400 below and 0xFFFFFFFF above.
  const struct {
    const char *what;
    QJTime stamp;
    int32 year, month;  // written by hand, far enough from a month's end for any time zone
  } cases[] = {
      {"3 000 000 000 s and a half: 1999-01-24", {0, 0x80000000u, 3000000000u, 0}, 1999, 1},
      {"2^32 s: 2040-02-06", {0, 0, 0, 1}, 2040, 2},
      {"200 days before the epoch: mid 1903", {0, 0, uInt32(-200 * 86400), 0xFFFFFFFFu}, 1903, 6},
      {"40 days and a fraction: 1904-02-10", {123, 456, 40 * 86400, 0}, 1904, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DateRec direct{}, called{};
    ASSERT_EQ(QJTimeToDateRec(c.stamp, &direct), kErrNone);
    // A structure passed by value takes up its own words in the argument list, so the call has
    // five arguments: four for the stamp in field order, then the address of the record.
    const SlotCallResult r = CallSlotFromCompiledCode(
        kSlotQJTimeToDateRec,
        {c.stamp.fractionLow, c.stamp.fractionHigh, c.stamp.secondsLow, c.stamp.secondsHigh, Word(&called)});
    EXPECT_EQ(r.eax, uint32_t(kErrNone));
    EXPECT_EQ(std::memcmp(&direct, &called, sizeof direct), 0);
    // The comparison above would miss a mistake common to both routes; the year and month written
    // by hand catch it.
    EXPECT_EQ(called.year, c.year);
    EXPECT_EQ(called.month, c.month);
  }
}

TEST_F(ManagerCoreCompiledCallsTest, BufferComparesAndCaseOfLongStrings) {
  // Besides order and case, the pairs include ab with abc, where one text is the beginning of the
  // other and the lengths have to decide.
  const struct {
    const char *a, *b;
  } pairs[] = {{"abc", "abd"}, {"abc", "ABC"}, {"", "x"}, {"same", "same"}, {"ab", "abc"}, {"b", "A"}};
  for (const auto &p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    const auto *a = reinterpret_cast<const uInt8 *>(p.a), *b = reinterpret_cast<const uInt8 *>(p.b);
    const int32 na = int32(std::strlen(p.a)), nb = int32(std::strlen(p.b));
    // Both compare routines take the same four words, each text's address followed by its length,
    // so one list serves both calls.
    const std::vector<uint32_t> args = {Word(a), uint32_t(na), Word(b), uint32_t(nb)};
    EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrBufCmp, args).eax), LStrBufCmp(a, na, b, nb));
    EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrBufCaseCmp, args).eax), LStrBufCaseCmp(a, na, b, nb));
  }
  // Only the given length is compared.
  EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrBufCmp, {Word("abX"), 2, Word("abY"), 2}).eax), 0);
  EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrBufCaseCmp, {Word("ABx"), 2, Word("aby"), 2}).eax), 0);

  LStrHandle h = NewLStr("MiXeD 42 text");
  ASSERT_NE(h, nullptr);
  // The text is changed in place behind the handle. The lower-case call then works on the
  // upper-case result, so it has to change every letter.
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotUpperCaseLStr, {Word(h)}).ran);
  EXPECT_EQ(TextOf(h), "MIXED 42 TEXT");
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotLowerCaseLStr, {Word(h)}).ran);
  EXPECT_EQ(TextOf(h), "mixed 42 text");
  EXPECT_TRUE(CallSlotFromCompiledCode(kSlotUpperCaseLStr, {0}).ran) << "a null handle is left alone";
  DSDisposeHandle(UHandle(h));

  char buffer[] = "lower case";
  // The count of 5 covers the first word; the second stays in small letters, which shows that the
  // routine stops at the count.
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotUpperCaseBuf, {Word(buffer), 5}).ran);
  EXPECT_STREQ(buffer, "LOWER case");
}

// Handlers made through the slots: one that runs on any thread, one that
// counts its firings; the time-out fired through its slot, the missed
// firing read through its slot.
TEST_F(ManagerCoreCompiledCallsTest, OccurrenceHandlersOfTheOtherKinds) {
  const Occurrence occ = AllocOccur();
  ASSERT_NE(occ, 0u);
  int32 anyRuns = 0, countingRuns = 0;
  // The callback and its argument are pushed as plain addresses. The counters are locals of this
  // test, so the handlers must be gone before it returns.
  const OccurHdlr any = OccurHdlr(
      CallSlotFromCompiledCode(kSlotAllocOccurHdlrAnyThread, {uint32_t(occ), Word(reinterpret_cast<void *>(CountRun)),
                                                              Word(&anyRuns)})
          .eax);
  const OccurHdlr counting = OccurHdlr(
      CallSlotFromCompiledCode(kSlotAllocCountingOccurHdlr, {uint32_t(occ), Word(reinterpret_cast<void *>(CountRun)),
                                                             Word(&countingRuns)})
          .eax);
  ASSERT_NE(any, 0u);
  ASSERT_NE(counting, 0u);

  // The any-thread handler runs inside the firing.
  ASSERT_EQ(OnOccurrence(any, 0), kErrNone);
  // Arming and then cancelling leaves the counting handler unarmed, so the three firings that
  // follow are missed by it rather than delivered.
  ASSERT_EQ(OnOccurrence(counting, 1), kErrNone);
  ASSERT_EQ(CancelOnOccur(counting), kErrNone);
  for (int32 i = 0; i < 3; ++i) ASSERT_EQ(Occur(occ), kErrNone);
  // The handler was armed once, so the first firing uses the arming up and the other two don't run
  // it.
  EXPECT_EQ(anyRuns, 1);

  // Three firings missed: the counting handler runs once per arming, and
  // the slot reports the missed firing each time; the fourth arming waits.
  for (int32 i = 1; i <= 3; ++i) {
    // Arming with 0 takes up one missed firing at once: the three rounds bring the count to 1, 2
    // and 3 with no new firing between them.
    ASSERT_EQ(OnOccurrence(counting, 0), kErrNone);
    EXPECT_EQ(countingRuns, i);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotHandlerMissedFiring, {uint32_t(counting)}).eax, 1u);
  }
  ASSERT_EQ(OnOccurrence(counting, 0), kErrNone);
  EXPECT_EQ(countingRuns, 3);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotHandlerMissedFiring, {uint32_t(counting)}).eax, 0u);

  // The time-out of the armed any-thread handler, fired through the slot.
  ASSERT_EQ(OnOccurrence(any, 1), kErrNone);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotOccurFireHandlerTimeout, {uint32_t(any)}).eax, uint32_t(kErrNone));
  // The any-thread list is serviced before the count is read, so a handler that the time-out left
  // pending there has had its run.
  ASSERT_EQ(ServiceOccurrences(kOccurAnyThreadList), kErrNone);
  EXPECT_EQ(anyRuns, 2);
  EXPECT_TRUE(HandlerTimedOut(any));
  // Zero is no handler; the slot has to give the same error code as the direct call, whatever that
  // code is.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotOccurFireHandlerTimeout, {0}).eax, uint32_t(OccurFireHandlerTimeout(0)));

  // The handlers go before the occurrence they are attached to.
  EXPECT_EQ(DeallocOccurHdlr(any), kErrNone);
  EXPECT_EQ(DeallocOccurHdlr(counting), kErrNone);
  EXPECT_EQ(DeallocOccur(occ), kErrNone);
}

TEST_F(ManagerCoreCompiledCallsTest, DebugStopEventLoggingAndTheEmptyRoutine) {
  // The override makes the outcome independent of whether the tests run under a debugger, and it
  // is replaced as soon as the one call is over.
  platform::SetDebuggerAttachedOverride(0);
  SlotCallResult stop;
  const std::string output =
      CaptureDebugOutput([&] { stop = CallSlotFromCompiledCode(kSlotStopHere, {Word("at the probe")}); });
  platform::SetDebuggerAttachedOverride(-1);
  EXPECT_EQ(stop.eax, 0u);
  EXPECT_NE(output.find("StopHere: at the probe"), std::string::npos) << output;

  // The starting values are not 0, so the zeros expected below prove that the routine wrote both
  // words.
  int32 flags = 7, flags2 = 9;
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotEventLoggingGetFlags, {Word(&flags), Word(&flags2)}).ran);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(flags2, 0);
  int32 outs[6] = {1, 2, 3, 4, 5, 6};
  // The last argument is the address of a pointer, not of a number. That outs[5] becomes 0 shows
  // that the routine follows it twice.
  int32 *sixth = &outs[5];
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotEventLoggingEnumLogEntry, {0, Word(&outs[0]), Word(&outs[1]), Word(&outs[2]),
                                                                      Word(&outs[3]), Word(&outs[4]), Word(&sixth)})
                .eax,
            0u);
  for (int32 i = 0; i < 6; ++i) EXPECT_EQ(outs[i], 0) << "word " << i;

  int32 hookTarget = 0;
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotEventLoggingSetHook, {Word(&hookTarget)}).ran);
  EXPECT_EQ(EventLoggingGetHook(), &hookTarget);
  // The hook is the address of a local variable and would outlast this test, so it is cleared
  // here.
  EventLoggingSetHook(nullptr);

  // Callers pass arguments to the empty routine; it answers 0 whatever they are.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotAutoSetPITool, {}).eax, 0u);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotAutoSetPITool, {0xFFFFFFFFu, 1, 2}).eax, 0u);
}

}  // namespace
