// Making many DS handles in one call: the handles are those single
// allocations would have given, at the sizes asked for, counted like them;
// a batch that cannot be made whole leaves nothing behind, records
// nothing and leaves the free chain as it was; an armed allocation fault
// or memory checking sends the caller to single allocations. Checking
// many handles' sizes in one call: the run at the start that is valid and
// sized counts, as resizes; the first other one ends it unreported. The
// inline check of one handle answers alike and counts nothing itself.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "manager/memory/memory_inline.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using MemoryBatchTest = MemoryTest;

MemCounters Counters() {
  MemCounters c;
  DSGetCounters(&c);
  return c;
}

TEST_F(MemoryBatchTest, MakesTheHandlesSingleAllocationsWould) {
  std::vector<int32> many(25000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = int32(i % 41);
  const struct {
    const char *what;
    std::vector<int32> sizes;
  } rows[] = {
      {"none", {}},
      {"one", {12}},
      {"sizes across the placement rule", {0, 1, 4, 7, 8, 12, 100, 4096}},
      {"sizes around what one shared block holds", {4080, 8, 4072, 0, 4084, 4, 4088, 2000, 2000, 12, 4096}},
      {"more than a master-pointer block holds", many},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<UHandle> expected = NextSingleHandles(row.sizes.size());
    std::vector<UHandle> handles(row.sizes.size());
    const MemCounters before = Counters();
    ASSERT_TRUE(DSNewHandles(int32(row.sizes.size()), row.sizes.data(), handles.data()));
    const MemCounters after = Counters();
    EXPECT_EQ(handles, expected);
    EXPECT_EQ(after.handlesCreated - before.handlesCreated, int32(row.sizes.size()));
    EXPECT_EQ(after.resizes, before.resizes);
    // Each handle is live, of its size, with data every byte of which may
    // be written.
    for (size_t i = 0; i < handles.size(); ++i) {
      ASSERT_TRUE(DSIsHandle(handles[i])) << i;
      ASSERT_EQ(DSGetHandleSize(handles[i]), row.sizes[i]) << i;
      EXPECT_EQ(uintptr_t(*handles[i]) % 4, 0u) << i;
      FillPattern(*handles[i], row.sizes[i], int(i));
    }
    for (size_t i = 0; i < handles.size(); ++i) EXPECT_TRUE(HasPattern(*handles[i], row.sizes[i], int(i))) << i;
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
    for (UHandle h : handles) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  }
}

// A refused batch makes and records nothing: the counters, the memory-full
// record and the next single allocation are as before it; an armed fault
// is not counted down by it.
TEST_F(MemoryBatchTest, ARefusedBatchLeavesNothingBehind) {
  const struct {
    const char *what;
    std::vector<int32> sizes;
    bool fault, checking;
  } rows[] = {
      {"a negative size", {8, 16, -1, 8}, false, false},
      {"a negative size that a header makes small", {8, 16, -8, 8}, false, false},
      {"a size the pool refuses", {8, 0x7FFFFFF8, 8}, false, false},
      {"the first size refused", {0x7FFFFFF8, 8}, false, false},
      {"an armed fault", {8, 16}, true, false},
      {"memory checking on", {8, 16}, false, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    MemFullClear();
    const std::vector<UHandle> expected = NextSingleHandles(row.sizes.size());
    std::vector<UHandle> handles(row.sizes.size(), nullptr);
    const MemCounters before = Counters();
    if (row.fault) MemFaultArm(1);
    if (row.checking) MemSetChecking(true);
    EXPECT_FALSE(DSNewHandles(int32(row.sizes.size()), row.sizes.data(), handles.data()));
    MemSetChecking(false);
    if (row.fault) {
      EXPECT_FALSE(MemFaultDisarm());
    }
    const MemCounters after = Counters();
    EXPECT_EQ(after.handlesCreated, before.handlesCreated);
    EXPECT_FALSE(MemFullGet(nullptr));
    for (UHandle h : handles) {
      if (h) {
        EXPECT_FALSE(DSIsHandle(h));
      }
    }
    EXPECT_EQ(NextSingleHandles(row.sizes.size()), expected);
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
  }
}

// Handles made together (which may share one pool block) live and die one
// by one: each disposed in any order, grown or shrunk (keeping its first
// bytes) while its neighbours live or are gone,
// with every other handle's bytes untouched and the zone sound after.
TEST_F(MemoryBatchTest, HandlesMadeTogetherAreDisposedAndResizedOneByOne) {
  enum Step { kDispose, kGrow, kShrink, kShrinkThenGrow };
  const struct {
    const char *what;
    Step step;
    bool backwards;  // the handles taken last to first
    int32 every;     // each every-th handle, the others disposed first
  } rows[] = {
      {"disposed first to last", kDispose, false, 1},
      {"disposed last to first", kDispose, true, 1},
      {"every other one disposed, then the rest", kDispose, false, 2},
      {"each grown", kGrow, false, 1},
      {"one in seven grown after its neighbours went", kGrow, true, 7},
      {"each shrunk", kShrink, false, 1},
      {"shrunk, then grown past its first size", kShrinkThenGrow, true, 3},
  };
  constexpr int32 kCount = 600;  // small handles: more than one shared block
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<int32> sizes(kCount);
    for (int32 i = 0; i < kCount; ++i) sizes[size_t(i)] = (i * 5) % 29;
    std::vector<UHandle> handles(kCount);
    ASSERT_TRUE(DSNewHandles(kCount, sizes.data(), handles.data()));
    for (int32 i = 0; i < kCount; ++i) FillPattern(*handles[size_t(i)], sizes[size_t(i)], i);
    std::vector<int32> order;
    for (int32 i = 0; i < kCount; ++i) order.push_back(row.backwards ? kCount - 1 - i : i);
    // The handles the step leaves out go first.
    std::vector<bool> live(kCount, true);
    for (int32 i : order) {
      if (i % row.every == 0) continue;
      ASSERT_EQ(DSDisposeHandle(handles[size_t(i)]), kErrNone);
      live[size_t(i)] = false;
    }
    for (int32 i : order) {
      if (!live[size_t(i)]) continue;
      UHandle h = handles[size_t(i)];
      ASSERT_TRUE(HasPattern(*h, sizes[size_t(i)], i)) << i;
      const int32 size = sizes[size_t(i)];
      const int32 kept = std::min(size, 3);
      switch (row.step) {
        case kDispose:
          break;
        case kGrow:
          ASSERT_EQ(DSSetHandleSize(h, size + 100), kErrNone) << i;
          ASSERT_TRUE(HasPattern(*h, size, i)) << i;
          FillPattern(*h, size + 100, i);
          ASSERT_EQ(DSGetHandleSize(h), size + 100);
          break;
        case kShrink:
          ASSERT_EQ(DSSetHandleSize(h, kept), kErrNone) << i;
          ASSERT_TRUE(HasPattern(*h, kept, i)) << i;
          ASSERT_EQ(DSGetHandleSize(h), kept);
          break;
        case kShrinkThenGrow:
          ASSERT_EQ(DSSetHandleSize(h, kept), kErrNone) << i;
          ASSERT_EQ(DSSetHSzClr(h, size + 40), kErrNone) << i;
          ASSERT_TRUE(HasPattern(*h, kept, i)) << i;
          for (int32 b = kept; b < size + 40; ++b) ASSERT_EQ((*h)[b], 0) << i << " byte " << b;
          FillPattern(*h, size + 40, i);
          break;
      }
    }
    // Each survivor still holds its own bytes once the others have moved
    // or shrunk around it.
    for (int32 i = 0; i < kCount; ++i) {
      if (!live[size_t(i)]) continue;
      const int32 size = DSGetHandleSize(handles[size_t(i)]);
      ASSERT_TRUE(HasPattern(*handles[size_t(i)], size, i)) << i;
    }
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
    for (int32 i : order) {
      if (!live[size_t(i)]) continue;
      ASSERT_EQ(DSDisposeHandle(handles[size_t(i)]), kErrNone);
      EXPECT_FALSE(DSIsHandle(handles[size_t(i)]));
    }
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
  }
}

// The run of valid handles at their sizes is counted, up to the first
// handle that is not valid or has another size, which is left alone;
// nothing moves or changes size.
TEST_F(MemoryBatchTest, CountsTheHandlesAtTheirSizesAlready) {
  std::vector<UHandle> live;
  std::vector<int32> sizes;
  for (int32 i = 0; i < 6; ++i) {
    live.push_back(DSNewHandle(size_t(4 + 3 * i)));
    sizes.push_back(4 + 3 * i);
  }
  UHandle freed = DSNewHandle(8);
  ASSERT_EQ(DSDisposeHandle(freed), kErrNone);
  UHandle az = AZNewHandle(10);
  int32 local = 0;
  const struct {
    const char *what;
    size_t at;  // the handle or size replaced, and the run expected
    UHandle handle;
    int32 size;
  } rows[] = {
      {"all at their sizes", 6, nullptr, 0},
      {"the fourth one size larger", 3, live[3], sizes[3] + 1},
      {"the first smaller", 0, live[0], sizes[0] - 1},
      {"the last at size 0", 5, live[5], 0},
      {"a freed handle third", 2, freed, 8},
      {"a handle of the other zone", 4, az, 10},
      {"no handle second", 1, nullptr, 4},
      {"not a handle", 1, reinterpret_cast<UHandle>(&local), 4},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<UHandle> handles = live;
    std::vector<int32> wanted = sizes;
    if (row.at < handles.size()) {
      handles[row.at] = row.handle;
      wanted[row.at] = row.size;
    }
    std::vector<UPtr> data;
    for (UHandle h : live) data.push_back(*h);
    const MemCounters before = Counters();
    EXPECT_EQ(DSHandlesAtSizes(int32(handles.size()), handles.data(), wanted.data()), int32(row.at));
    const MemCounters after = Counters();
    EXPECT_EQ(after.resizes - before.resizes, int32(row.at));
    EXPECT_EQ(after.moves, before.moves);
    for (size_t i = 0; i < live.size(); ++i) {
      EXPECT_EQ(*live[i], data[i]) << i;
      EXPECT_EQ(DSGetHandleSize(live[i]), sizes[i]) << i;
    }
  }
  EXPECT_EQ(DSHandlesAtSizes(0, nullptr, nullptr), 0);
  for (UHandle h : live) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  ASSERT_EQ(AZDisposeHandle(az), kErrNone);
}

// A handle has its size when it is a valid DS handle of exactly that
// size, and the check then answers its data; any other is refused
// unreported, with null. The check counts nothing and changes nothing;
// the caller counts the handles it leaves as they are.
TEST_F(MemoryBatchTest, TellsAHandleAtItsSizeAlready) {
  UHandle live = DSNewHandle(7);
  UHandle empty = DSNewHandle(0);
  UHandle freed = DSNewHandle(8);
  ASSERT_EQ(DSDisposeHandle(freed), kErrNone);
  UHandle az = AZNewHandle(10);
  int32 local = 0;
  const UPtr data = *live;
  const struct {
    const char *what;
    UHandle handle;
    int32 size;
    bool has;
  } rows[] = {
      {"at its size", live, 7, true},
      {"one larger", live, 8, false},
      {"one smaller", live, 6, false},
      {"empty at size 0", empty, 0, true},
      {"empty asked for 4", empty, 4, false},
      {"a freed handle", freed, 8, false},
      {"a handle of the other zone", az, 10, false},
      {"no handle", nullptr, 4, false},
      {"not a handle", reinterpret_cast<UHandle>(&local), 4, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    const MemCounters before = Counters();
    EXPECT_EQ(DSHandleDataAtSizeInline(row.handle, row.size), row.has ? *row.handle : nullptr);
    const MemCounters after = Counters();
    EXPECT_EQ(after.resizes, before.resizes);
    EXPECT_EQ(after.moves, before.moves);
    EXPECT_EQ(*live, data);
    EXPECT_EQ(DSGetHandleSize(live), 7);
  }
  const MemCounters before = Counters();
  DSCountSameSizeResizes(3);
  EXPECT_EQ(Counters().resizes - before.resizes, 3);
  ASSERT_EQ(DSDisposeHandle(live), kErrNone);
  ASSERT_EQ(DSDisposeHandle(empty), kErrNone);
  ASSERT_EQ(AZDisposeHandle(az), kErrNone);
}

}  // namespace
