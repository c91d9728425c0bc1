// Making DS handles one after another into slabs measured by the caller:
// the handles are those single allocations would have given, at the
// sizes asked for, counted like them, in slabs filled to the byte and
// across master-pointer blocks; the master pointers not used go back, so
// the next single allocation is the one it would have been; a slab that
// cannot be opened makes and counts nothing. Only where batches may carve
// are such handles made at all.
#include <numeric>
#include <vector>

#include "manager/memory/fresh_handles.h"
#include "manager/memory/memory_fault.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using MemoryFreshHandlesTest = MemoryTest;
using Slab = std::vector<int32>;

// The bytes a slab of handles of the sizes takes.
size_t SlabBytes(const Slab &sizes) {
  size_t bytes = DSFreshHandles::kSlabHeaderBytes;
  for (int32 size : sizes) bytes += DSFreshHandles::BlockBytes(size);
  return bytes;
}

std::vector<Slab> SlabsOf(size_t slabs, size_t perSlab, int32 size) {
  return std::vector<Slab>(slabs, Slab(perSlab, size));
}

TEST_F(MemoryFreshHandlesTest, MakesTheHandlesSingleAllocationsWould) {
  const struct {
    const char *what;
    std::vector<Slab> slabs;
  } rows[] = {
      {"sizes across the placement rule", {{0, 1, 3, 4, 5, 7, 8, 11, 12, 13, 27}}},
      {"a slab filled to its last byte", {{2032, 2040}, {4, 8}}},
      {"the most blocks a slab holds", {Slab(size_t(DSFreshHandles::kMostPerSlab), 0), {4, 4}}},
      {"more than one slab's master pointers, then fewer", {Slab(250, 4), Slab(170, 12), {4, 20}, Slab(240, 4)}},
      {"more than a master-pointer block holds", SlabsOf(60, 200, 5)},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<int32> sizes;
    for (const Slab &slab : row.slabs) sizes.insert(sizes.end(), slab.begin(), slab.end());
    const std::vector<UHandle> expected = NextSingleHandles(sizes.size() + 1);
    std::vector<UHandle> handles;
    const MemCounters before = DSCountersNow();
    {
      DSFreshHandles fresh;
      for (const Slab &slab : row.slabs) {
        ASSERT_LE(SlabBytes(slab), DSFreshHandles::kSlabBytes);
        DSFreshHandles::Slab open;
        ASSERT_TRUE(fresh.OpenSlab(int32(slab.size()), SlabBytes(slab), &open));
        for (int32 size : slab) handles.push_back(open.Next(size));
      }
    }
    const MemCounters after = DSCountersNow();
    EXPECT_EQ(handles, std::vector<UHandle>(expected.begin(), expected.end() - 1));
    EXPECT_EQ(after.handlesCreated - before.handlesCreated, int32(sizes.size()));
    EXPECT_EQ(after.resizes, before.resizes);
    // Each handle is live, of its size, with data every byte of which may
    // be written; the zone is sound; the next single allocation takes the
    // master pointer it would have taken.
    for (size_t i = 0; i < handles.size(); ++i) {
      ASSERT_TRUE(DSIsHandle(handles[i])) << i;
      ASSERT_EQ(DSGetHandleSize(handles[i]), sizes[i]) << i;
      EXPECT_EQ(uintptr_t(*handles[i]) % 4, 0u) << i;
      FillPattern(*handles[i], sizes[i], int(i));
    }
    for (size_t i = 0; i < handles.size(); ++i) EXPECT_TRUE(HasPattern(*handles[i], sizes[i], int(i))) << i;
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
    UHandle next = DSNewHandle(4);
    EXPECT_EQ(next, expected.back());
    // Carved handles grow out of their slab and are freed with it.
    if (!handles.empty()) {
      ASSERT_EQ(DSSetHandleSize(handles[0], 5000), kErrNone);
      EXPECT_TRUE(HasPattern(*handles[0], sizes[0], 0));
    }
    ASSERT_EQ(DSDisposeHandle(next), kErrNone);
    for (UHandle h : handles) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
  }
}

// A slab of fewer than two handles, of more handles than it holds or of
// more bytes than a slab has is not opened: nothing is made or counted,
// and the free chain is as it was.
TEST_F(MemoryFreshHandlesTest, ASlabNotOpenedMakesNothing) {
  const struct {
    const char *what;
    int32 n;
    size_t bytes;
  } rows[] = {
      {"no handle", 0, DSFreshHandles::kSlabHeaderBytes},
      {"one handle", 1, 24},
      {"more handles than a slab holds", DSFreshHandles::kMostPerSlab + 1, DSFreshHandles::kSlabBytes},
      {"more bytes than a slab has", 2, DSFreshHandles::kSlabBytes + 8},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<UHandle> expected = NextSingleHandles(1);
    const MemCounters before = DSCountersNow();
    {
      DSFreshHandles fresh;
      DSFreshHandles::Slab open;
      EXPECT_FALSE(fresh.OpenSlab(row.n, row.bytes, &open));
    }
    EXPECT_EQ(DSCountersNow().handlesCreated, before.handlesCreated);
    UHandle next = DSNewHandle(4);
    EXPECT_EQ(next, expected[0]);
    ASSERT_EQ(DSDisposeHandle(next), kErrNone);
  }
}

// An armed allocation fault or memory checking sends the caller to the
// general path, which counts and reports each allocation.
TEST_F(MemoryFreshHandlesTest, NotAvailableWhileAllocationsAreWatched) {
  const bool carving = DSFreshHandles::Available();
  MemFaultArm(1);
  EXPECT_FALSE(DSFreshHandles::Available());
  EXPECT_FALSE(MemFaultDisarm());
  MemSetChecking(true);
  EXPECT_FALSE(DSFreshHandles::Available());
  MemSetChecking(false);
  EXPECT_EQ(DSFreshHandles::Available(), carving);
}

}  // namespace
