// Making many DS handles in one call: the handles are those single
// allocations would have given, at the sizes asked for, counted like them;
// a batch that cannot be made whole leaves nothing behind, records
// nothing and leaves the free chain as it was; an armed allocation fault
// or memory checking sends the caller to single allocations. Checking
// many handles' sizes in one call: the run at the start that is valid and
// sized counts, as resizes; the first other one ends it unreported.
#include <cstdint>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "tests/manager/memory_fixture.h"

namespace {

using MemoryBatchTest = MemoryTest;

MemCounters Counters() {
  MemCounters c;
  DSGetCounters(&c);
  return c;
}

// The handles count single allocations of 4 bytes would give next; the
// free chain is left as it was.
std::vector<UHandle> NextSingleHandles(size_t count) {
  std::vector<UHandle> handles;
  for (size_t i = 0; i < count; ++i) handles.push_back(DSNewHandle(4));
  for (size_t i = count; i-- > 0;) EXPECT_EQ(DSDisposeHandle(handles[i]), kErrNone);
  return handles;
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

}  // namespace
