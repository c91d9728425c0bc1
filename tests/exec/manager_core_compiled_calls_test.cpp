// The manager core's slot families as compiled code calls them: a block
// written with the code-block builder pushes the arguments, calls the slot
// and stores what it answered in the data space; each answer is checked
// against the routine called directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/engine_setup.h"
#include "tests/support/slot_call_block.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/time.h"

namespace {

// Each test passes 32-bit argument words to a slot, with Word turning pointers into such words,
// and reads the answer from eax or from a variable whose address it passed. The direct routine
// supplies the expected value, or a pair of readings around the call where time moves on. The
// suite setup must run first, as it starts the manager core and the occurrences. NewText makes the
// counted strings for the compares: a 4-byte length, then the bytes, with null returned when
// allocation fails and the caller disposing the handle.
LStrHandle NewText(const std::string &text) {
  auto h = reinterpret_cast<LStrHandle>(DSNewHClr(4 + text.size()));
  if (h) {
    (*h)->cnt = int32(text.size());
    std::memcpy((*h)->str, text.data(), text.size());
  }
  return h;
}

class ManagerCoreCompiledCallsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
};

TEST_F(ManagerCoreCompiledCallsTest, ClocksAndDates) {
  // The clock moves between calls, so equality cannot be asked for; the slot's answer must lie
  // between two direct readings.
  const uInt32 before = MilliSecs();
  const SlotCallResult ms = CallSlotFromCompiledCode(kSlotMilliSecs, {});
  ASSERT_TRUE(ms.ran);
  EXPECT_GE(ms.eax, before);
  EXPECT_LE(ms.eax, MilliSecs());

  const uInt32 secondsBefore = TimeInSecs();
  const SlotCallResult secs = CallSlotFromCompiledCode(kSlotTimeInSecs, {});
  EXPECT_GE(secs.eax, secondsBefore);
  EXPECT_LE(secs.eax, TimeInSecs());

  // 3 000 000 000 seconds after the epoch, through SecsToDate and back.
  DateRec direct{}, called{};
  SecsToDate(3000000000u, &direct);
  // 3000000000 is above 2147483647, the largest signed 32-bit value, so a step that treated the
  // seconds as signed would show up here or in the way back.
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotSecsToDate, {3000000000u, Word(&called)}).ran);
  EXPECT_EQ(std::memcmp(&direct, &called, sizeof direct), 0);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDateToSecs, {Word(&called)}).eax, DateToSecs(&direct));
  EXPECT_EQ(DateToSecs(&direct), 3000000000u);

  // A double does not fit in eax, so the slot writes it through the address it is given. The bound
  // of 60.0 is loose enough for a slow machine and still rejects a value far from the direct
  // reading.
  double now = 0, nowBefore = 0;
  GetFloat64Time(&nowBefore);
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotGetFloat64Time, {Word(&now)}).ran);
  EXPECT_GE(now, nowBefore);
  EXPECT_LT(now - nowBefore, 60.0);
}

TEST_F(ManagerCoreCompiledCallsTest, HandlesAreMadeResizedAndDisposed) {
  const SlotCallResult made = CallSlotFromCompiledCode(kSlotDSNewHClr, {24});
  // eax carries the handle as a plain 32-bit number, widened through uintptr_t before it becomes a
  // pointer.
  UHandle h = reinterpret_cast<UHandle>(uintptr_t(made.eax));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 24);
  for (int32 i = 0; i < 24; ++i) EXPECT_EQ((*h)[i], 0) << "byte " << i;
  // The handle points to the block's pointer, so h is still the right name for the block after a
  // resize, even if the bytes moved.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDSSetHandleSize, {Word(h), 100}).eax, uint32_t(kErrNone));
  EXPECT_EQ(DSGetHandleSize(h), 100);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDSDisposeHandle, {Word(h)}).eax, uint32_t(kErrNone));
}

TEST_F(ManagerCoreCompiledCallsTest, OccurrencesAreMadeFiredAndReleased) {
  const SlotCallResult made = CallSlotFromCompiledCode(kSlotAllocOccur, {});
  const Occurrence occ = Occurrence(made.eax);
  ASSERT_NE(occ, 0u);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotOccur, {uint32_t(occ)}).eax, uint32_t(kErrNone));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeallocOccur, {uint32_t(occ)}).eax, uint32_t(kErrNone));
  // Released, the occurrence is no longer one: firing it fails as a direct
  // call fails.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotOccur, {uint32_t(occ)}).eax, uint32_t(Occur(occ)));
  // Without this check the comparison above would also pass if both calls wrongly reported
  // success.
  EXPECT_NE(Occur(occ), kErrNone);
}

TEST_F(ManagerCoreCompiledCallsTest, StringComparesAndCharacterCase) {
  // The pairs cover less, differing only in case, empty against text, equal, and greater.
  const struct {
    const char *a, *b;
  } pairs[] = {{"abc", "abd"}, {"abc", "ABC"}, {"", "x"}, {"same", "same"}, {"b", "a"}};
  for (const auto &p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    LStrHandle a = NewText(p.a), b = NewText(p.b);
    ASSERT_TRUE(a && b);
    // The cast to int32 restores the sign of a negative answer. The exact value is compared, not
    // just its sign.
    EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrHandleCmp, {Word(a), Word(b)}).eax), LStrHandleCmp(a, b));
    EXPECT_EQ(int32(CallSlotFromCompiledCode(kSlotLStrHandleCaseCmp, {Word(a), Word(b)}).eax),
              LStrHandleCaseCmp(a, b));
    DSDisposeHandle(UHandle(a));
    DSDisposeHandle(UHandle(b));
  }
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotToUpper, {'q'}).eax, uint32_t('Q'));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotToLower, {'Q'}).eax, uint32_t('q'));
  char text[] = "MiXeD 42";
  // The count 5 covers just "MiXeD"; the space and digits after it have no case to change.
  ASSERT_TRUE(CallSlotFromCompiledCode(kSlotLowerCaseBuf, {Word(text), 5}).ran);
  EXPECT_STREQ(text, "mixed 42");
}

TEST_F(ManagerCoreCompiledCallsTest, PathsFromTextAndBack) {
  const std::string text = "/usr/share/a file.vi";
  Path called = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFTextToPath, {Word(text.data()), uint32_t(text.size()), Word(&called)}).eax,
            uint32_t(kErrNone));
  ASSERT_NE(called, nullptr);
  Path direct = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &direct), kErrNone);
  // The two paths are separate handles, so they are compared by content; 0 means equal.
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFPathCmpLexical, {Word(called), Word(direct)}).eax, 0u);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFIsAPath, {Word(called)}).eax, uint32_t(FIsAPath(called)));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFIsEmptyPath, {Word(called)}).eax, 0u);

  LStrHandle back = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFPathToDSString, {Word(called), Word(&back)}).eax, uint32_t(kErrNone));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>((*back)->str), size_t((*back)->cnt)), text);

  // This comes after the conversion back to text because it wipes the path in place. The handle
  // stays the same one, so it is still disposed once below.
  const SlotCallResult emptied = CallSlotFromCompiledCode(kSlotFEmptyPath, {Word(called)});
  EXPECT_EQ(emptied.eax, Word(called)) << "the given handle is resized";
  EXPECT_TRUE(FIsEmptyPath(called));
  DSDisposeHandle(UHandle(back));
  FDisposePath(called);
  FDisposePath(direct);
}

}  // namespace
