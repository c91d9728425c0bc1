// Checking handle after handle with one DSHandleChecks, as the loops over
// strings do: every answer is the one DSHandleDataAtSizeInline gives,
// whatever handle was checked before (one of the same master-pointer
// block, of another block, of the other zone, freed, or no handle), and
// the checks count and change nothing.
#include <vector>

#include "manager/memory/memory_inline.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using MemoryHandleChecksTest = MemoryTest;

TEST_F(MemoryHandleChecksTest, AnswerAsTheSingleCheckAfterAnyHandle) {
  // More handles than a master-pointer block holds, so that some lie in
  // another block than the one before them.
  std::vector<UHandle> many;
  for (int32 i = 0; i < 12000; ++i) many.push_back(DSNewHandle(size_t(i % 9)));
  // Made after them, in the block of the last ones.
  UHandle freed = DSNewHandle(8);
  ASSERT_EQ(DSDisposeHandle(freed), kErrNone);
  // Its word now links on to the next free master pointer of the block; a
  // check that took the word for data would find there the size below, so
  // that only the live-master test refuses it.
  const int32 staleSize = memzone::HeaderOfData(memzone::kDSHeaderSize, uintptr_t(*freed))[memzone::kHdrSize];
  UHandle az = AZNewHandle(10);
  int32 local = 0;
  const UHandle misaligned = reinterpret_cast<UHandle>(reinterpret_cast<uintptr_t>(many[5]) + 1);
  const UHandle justBefore = reinterpret_cast<UHandle>(reinterpret_cast<uintptr_t>(many[0]) - 4);
  const struct {
    const char *what;
    UHandle handle;
    int32 size;
  } rows[] = {
      {"the first handle at its size", many[0], 0},
      {"the next one at its size", many[1], 1},
      {"the next one one larger", many[2], 3},
      {"the next one one smaller", many[3], 2},
      {"one of another master-pointer block", many[11000], 11000 % 9},
      {"a freed handle of that block", freed, 8},
      {"that freed handle at the size its stale word leads to", freed, staleSize},
      {"one of the first block again", many[4], 4},
      {"a handle of the other zone", az, 10},
      {"one of the first block after it", many[6], 6},
      {"not a handle", reinterpret_cast<UHandle>(&local), 4},
      {"a place between two master pointers", misaligned, 5},
      {"the word before the first handle", justBefore, 0},
      {"the last handle made", many.back(), 11999 % 9},
      {"no handle", nullptr, 4},
      {"one of the first block at the end", many[8], 8},
  };
  DSHandleChecks checks;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    MemCounters before, after;
    DSGetCounters(&before);
    EXPECT_EQ(checks.DataAtSize(row.handle, row.size), DSHandleDataAtSizeInline(row.handle, row.size));
    DSGetCounters(&after);
    EXPECT_EQ(after.resizes, before.resizes);
    EXPECT_EQ(after.moves, before.moves);
  }
  // Each of the first block's handles at its size answers its data, one
  // larger answers none, handle after handle.
  for (int32 i = 0; i < 40; ++i) {
    EXPECT_EQ(checks.DataAtSize(many[size_t(i)], i % 9), *many[size_t(i)]) << i;
    EXPECT_EQ(checks.DataAtSize(many[size_t(i)], i % 9 + 1), nullptr) << i;
  }
  for (UHandle h : many) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  ASSERT_EQ(AZDisposeHandle(az), kErrNone);
}

}  // namespace
