// The manager core's routines as compiled code reaches them: called through
// their slots of the routine table, with the arguments of their exported
// form, each answers as the routine called directly does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/manager/strings/strings_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {

// Table entries are cast to typed function pointers and called directly from C++, with no
// generated block between, and the answers are compared with the named routines or with fixed
// values. Slot does the cast, so a test states the signature at the call. Objects often pass
// through several slots in turn: made by one, changed or tested by others, released by the last.
// The suite sets up the manager core and the occurrences once, before its first test.
template <typename Function>
Function *Slot(int32 slot) {
  // The cast accepts whatever signature the caller names. It must match the routine exactly, as a
  // wrong argument list or result type would still compile.
  return reinterpret_cast<Function *>(RunTimeRoutineTable()[slot]);
}

class ManagerCoreSlotsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    // Allocating and firing occurrences relies on this set-up, so a failure is reported before a
    // test tries them.
    ASSERT_EQ(OccurInit(), kErrNone);
  }
};

TEST_F(ManagerCoreSlotsTest, CharacterCaseAndStringComparesAnswerAsTheirRoutines) {
  // The characters are a small letter, a capital, a digit, two codes above the ASCII range and 0,
  // so those that have no other case are tried as well.
  for (int32 c : {int32('a'), int32('Z'), int32('1'), 0xE9, 0xC9, 0}) {
    EXPECT_EQ(Slot<int32(int32)>(kSlotToUpper)(c), ToUpper(c)) << c;
    EXPECT_EQ(Slot<int32(int32)>(kSlotToLower)(c), ToLower(c)) << c;
  }
  // The loop shows agreement alone; this line pins one answer down, in case both routes were wrong
  // together.
  EXPECT_EQ(Slot<int32(int32)>(kSlotToUpper)('q'), 'Q');
  char text[] = "MiXeD 42";
  // The count of 5 ends after the last letter of MiXeD, and the buffer is changed in place.
  Slot<void(UPtr, int32)>(kSlotLowerCaseBuf)(reinterpret_cast<UPtr>(text), 5);
  EXPECT_STREQ(text, "mixed 42");

  const struct {
    std::string a, b;
  } pairs[] = {{"abc", "abd"}, {"abc", "ABC"}, {"", "x"}, {"same", "same"}};
  for (const auto &p : pairs) {
    // The empty text is the NULL handle, which compares as count 0.
    LStrHandle a = NewLStr(p.a), b = NewLStr(p.b);
    // A null handle is accepted here for the empty text alone; for other texts it means that the
    // allocation failed.
    ASSERT_TRUE((a || p.a.empty()) && (b || p.b.empty()));
    EXPECT_EQ(Slot<int32(LStrHandle, LStrHandle)>(kSlotLStrHandleCmp)(a, b), LStrHandleCmp(a, b)) << p.a << p.b;
    EXPECT_EQ(Slot<int32(LStrHandle, LStrHandle)>(kSlotLStrHandleCaseCmp)(a, b), LStrHandleCaseCmp(a, b))
        << p.a << p.b;
    // In the pair with the empty text this handle is NULL, and disposing of it is expected to
    // succeed too.
    EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(a)), kErrNone);
    EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(b)), kErrNone);
  }
}

TEST_F(ManagerCoreSlotsTest, HandlesAreMadeResizedAndDisposedThroughTheTable) {
  UHandle h = Slot<UHandle(size_t)>(kSlotDSNewHClr)(12);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 12);
  for (int32 i = 0; i < 12; ++i) EXPECT_EQ((*h)[i], 0) << i;
  // The block grows from 12 to 300 bytes behind the same handle, so h remains the one to measure
  // and dispose of.
  EXPECT_EQ(Slot<MgErr(UHandle, int32)>(kSlotDSSetHandleSize)(h, 300), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 300);
  EXPECT_EQ(Slot<MgErr(UHandle)>(kSlotDSDisposeHandle)(h), kErrNone);
  // The two kinds of pointer are each released by the routine of the family that made them, AZ
  // with AZ and DS with DS.
  UPtr p = AZNewPtr(16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Slot<MgErr(UPtr)>(kSlotAZDisposePtr)(p), kErrNone);
  UPtr q = DSNewPtr(16);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(Slot<MgErr(UPtr)>(kSlotDSDisposePtr)(q), kErrNone);
}

TEST_F(ManagerCoreSlotsTest, AnOccurrenceFiredThroughTheTableRunsItsHandler) {
  const Occurrence occ = Slot<Occurrence()>(kSlotAllocOccur)();
  ASSERT_NE(occ, 0u);
  // The counter is static, so it keeps its value between runs in one process; it is set to 0 by
  // hand for a repeated run.
  static int32 fired = 0;
  fired = 0;
  // The lambda captures nothing, which lets it convert to a plain function pointer; the counter
  // reaches it through the argument instead.
  const OccurHdlr h = Slot<OccurHdlr(Occurrence, OccurHdlrProc, void *)>(kSlotAllocOccurHdlr)(
      occ, [](void *argument) { ++*static_cast<int32 *>(argument); }, &fired);
  ASSERT_NE(h, 0u);
  // The handler has to be armed before the firing: with 1 it waits for the next one.
  EXPECT_EQ(Slot<MgErr(OccurHdlr, int32)>(kSlotOnOccurrence)(h, 1), kErrNone);
  EXPECT_EQ(Slot<MgErr(Occurrence)>(kSlotOccur)(occ), kErrNone);
  // The handler runs from the pending list of the thread that armed it.
  EXPECT_EQ(ServiceOccurrences(ThThreadGetIndex(nullptr)), kErrNone);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Slot<Bool32(OccurHdlr)>(kSlotHandlerTimedOut)(h), HandlerTimedOut(h));
  // The firing has already used the arming up, and cancelling is still answered without an error.
  EXPECT_EQ(Slot<MgErr(OccurHdlr)>(kSlotCancelOnOccur)(h), kErrNone);
  EXPECT_EQ(Slot<MgErr(OccurHdlr)>(kSlotDeallocOccurHdlr)(h), kErrNone);
  EXPECT_EQ(Slot<MgErr(Occurrence)>(kSlotDeallocOccur)(occ), kErrNone);
  EXPECT_NE(Slot<MgErr(Occurrence)>(kSlotOccur)(occ), kErrNone) << "a disposed occurrence is refused";
}

TEST_F(ManagerCoreSlotsTest, ClocksAndDatesAnswerAsTheirRoutines) {
  const uInt32 before = MilliSecs();
  const uInt32 now = Slot<uInt32()>(kSlotMilliSecs)();
  // Distances from the first reading are compared, not the readings, so the check holds even when
  // the 32-bit counter wraps: from 0xFFFFFFFF to 1 the unsigned difference is 2.
  EXPECT_LE(uInt32(now - before), MilliSecs() - before);
  const uInt32 secs = TimeInSecs();
  // One second of difference is allowed, because the clock may tick over between the two readings.
  EXPECT_LE(Slot<uInt32()>(kSlotTimeInSecs)() - secs, 1u);
  DateRec viaSlot = {}, direct = {};
  Slot<void(uInt32, DateRec *)>(kSlotSecsToDate)(3000000000u, &viaSlot);
  SecsToDate(3000000000u, &direct);
  EXPECT_EQ(std::memcmp(&viaSlot, &direct, sizeof direct), 0);
  EXPECT_EQ(Slot<uInt32(const DateRec *)>(kSlotDateToSecs)(&viaSlot), 3000000000u);
  double seconds = 0;
  Slot<void(double *)>(kSlotGetFloat64Time)(&seconds);
  // Both clocks count from the same epoch. The tolerance covers the fraction that the whole
  // seconds drop, and a tick between the calls.
  EXPECT_NEAR(seconds, double(TimeInSecs()), 2.0);
  QJTime stamp = {};
  Slot<void(QJTime *)>(kSlotQJTimeNow)(&stamp);
  // The two halves are joined, so the check passes when either of them is set.
  EXPECT_NE(stamp.secondsLow | stamp.secondsHigh, 0u) << "the clock's time is not zero";
}

TEST_F(ManagerCoreSlotsTest, PathsAreMadeTestedAndTurnedIntoTextThroughTheTable) {
  // Given no path to reuse, both routines make a new one, which this test then owns.
  Path empty = Slot<Path(Path)>(kSlotFEmptyPath)(nullptr);
  Path notAPath = Slot<Path(Path)>(kSlotFNotAPath)(nullptr);
  ASSERT_TRUE(empty && notAPath);
  EXPECT_TRUE(Slot<Bool32(Path)>(kSlotFIsEmptyPath)(empty));
  // An empty path still counts as a path; the not-a-path value is the one refused.
  EXPECT_TRUE(Slot<Bool32(Path)>(kSlotFIsAPath)(empty));
  EXPECT_FALSE(Slot<Bool32(Path)>(kSlotFIsAPath)(notAPath));

  const std::string text = "/usr/share/doc";
  Path path = nullptr;
  ASSERT_EQ(Slot<MgErr(const uInt8 *, int32, Path *)>(kSlotFTextToPath)(
                reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path),
            kErrNone);
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(Slot<Bool32(Path)>(kSlotFIsEmptyPath)(path));
  LStrHandle back = nullptr;
  ASSERT_EQ(Slot<MgErr(Path, LStrHandle *)>(kSlotFPathToDSString)(path, &back), kErrNone);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>((*back)->str), size_t((*back)->cnt)), text);
  Path again = nullptr;
  // The text from the first path is parsed again, and an equal second path shows that nothing was
  // lost on the way.
  ASSERT_EQ(Slot<MgErr(LStrHandle, Path *)>(kSlotFStringToPath)(back, &again), kErrNone);
  EXPECT_EQ(Slot<int32(Path, Path)>(kSlotFPathCmpLexical)(path, again), 0);
  EXPECT_EQ(Slot<int32(Path, Path)>(kSlotFPathCmpLexical)(path, empty), FPathCmpLexical(path, empty));
  // The line above would pass if both routes answered 0, so the difference is also checked
  // outright.
  EXPECT_NE(FPathCmpLexical(path, empty), 0);

  EXPECT_EQ(DSDisposeHandle(reinterpret_cast<UHandle>(back)), kErrNone);
  // The routine takes the address of the path variable, so the loop runs over pointers to the four
  // paths.
  for (Path *each : {&empty, &notAPath, &path, &again}) FDestroyPath(each);
}

}  // namespace
