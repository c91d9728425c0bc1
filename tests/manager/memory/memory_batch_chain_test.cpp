// Making many DS handles in one call takes the master pointers off the
// free chain in the chain's order, however the chain runs: up or down
// through memory, in steps that change, across master-pointer blocks. The
// handles are those single allocations would take next, each at its
// size, checked, resized and disposed like one made alone; a batch refused
// part way leaves the chain as it was.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/manager/memory/memory_fixture.h"

namespace {

using MemoryBatchChainTest = MemoryTest;

// Sizes at the edges of the blocks' layout: empty, around the 4 bytes the
// placement rule adds, and around what one shared block holds.
std::vector<int32> EdgeSizes(size_t count) {
  const int32 edges[] = {0, 0, 1, 3, 4, 5, 7, 8, 11, 12, 13, 4080, 4084, 4088, 4096, 0, 27};
  std::vector<int32> sizes(count);
  for (size_t i = 0; i < count; ++i) sizes[i] = edges[i % (sizeof edges / sizeof edges[0])];
  return sizes;
}

// Makes count handles one at a time, then disposes of them in the order
// the place gives (place(k) is the index of the kth one disposed), so that
// the free chain runs through them last disposed first.
using Place = size_t (*)(size_t k, size_t count);
void LayChain(size_t count, Place place) {
  std::vector<UHandle> made;
  for (size_t i = 0; i < count; ++i) made.push_back(DSNewHandle(8));
  for (size_t k = 0; k < count; ++k) ASSERT_EQ(DSDisposeHandle(made[place(k, count)]), kErrNone);
}

const struct {
  const char *what;
  Place place;
} kChains[] = {
    {"up through memory", [](size_t k, size_t count) { return count - 1 - k; }},
    {"down through memory", [](size_t k, size_t) { return k; }},
    {"up and down in turn", [](size_t k, size_t) { return k % 2 ? k - 1 : k + 1; }},
    {"in steps of three words", [](size_t k, size_t count) { return (k * 3) % count; }},
    {"in runs of five that change direction",
     [](size_t k, size_t) { return (k / 5) % 2 ? (k / 5) * 5 + 4 - k % 5 : k; }},
    {"scattered", [](size_t k, size_t count) { return (k * 7919) % count; }},
};

TEST_F(MemoryBatchChainTest, TakesTheChainInItsOrderHoweverItRuns) {
  // More than a master-pointer block holds, so that the chain crosses
  // blocks, and a count every chain above visits whole (prime to 3 and
  // 7919, even for the turns, a multiple of 5 for the runs).
  constexpr size_t kCount = 20030;
  for (const auto &chain : kChains) {
    SCOPED_TRACE(chain.what);
    LayChain(kCount, chain.place);
    const std::vector<UHandle> expected = NextSingleHandles(kCount);
    const std::vector<int32> sizes = EdgeSizes(kCount);
    std::vector<UHandle> handles(kCount);
    ASSERT_TRUE(DSNewHandles(int32(kCount), sizes.data(), handles.data()));
    EXPECT_EQ(handles, expected);
    for (size_t i = 0; i < kCount; ++i) {
      ASSERT_TRUE(DSIsHandle(handles[i])) << i;
      ASSERT_EQ(DSGetHandleSize(handles[i]), sizes[i]) << i;
      ASSERT_EQ(uintptr_t(*handles[i]) % 4, 0u) << i;
      FillPattern(*handles[i], sizes[i], int(i));
    }
    // Every third one grown, every third one shrunk, each keeping its
    // first bytes while its neighbours live.
    for (size_t i = 0; i < kCount; i += 3) {
      ASSERT_EQ(DSSetHandleSize(handles[i], sizes[i] + 40), kErrNone) << i;
      ASSERT_TRUE(HasPattern(*handles[i], sizes[i], int(i))) << i;
    }
    for (size_t i = 1; i < kCount; i += 3) {
      const int32 kept = std::min(sizes[i], 2);
      ASSERT_EQ(DSSetHandleSize(handles[i], kept), kErrNone) << i;
      ASSERT_TRUE(HasPattern(*handles[i], kept, int(i))) << i;
    }
    for (size_t i = 2; i < kCount; i += 3) ASSERT_TRUE(HasPattern(*handles[i], sizes[i], int(i))) << i;
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
    for (UHandle h : handles) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  }
}

TEST_F(MemoryBatchChainTest, ABatchRefusedPartWayLeavesTheChainAsItWas) {
  constexpr size_t kCount = 610;
  for (const auto &chain : kChains) {
    SCOPED_TRACE(chain.what);
    LayChain(kCount, chain.place);
    const std::vector<UHandle> expected = NextSingleHandles(kCount);
    // Shared blocks laid and blocks of their own made before a size the
    // pool refuses, near the end.
    std::vector<int32> sizes = EdgeSizes(kCount);
    sizes[kCount - 10] = 0x7FFFFFF8;
    std::vector<UHandle> handles(kCount, nullptr);
    EXPECT_FALSE(DSNewHandles(int32(kCount), sizes.data(), handles.data()));
    EXPECT_EQ(NextSingleHandles(kCount), expected);
    EXPECT_EQ(DSHeapCheck(0), kErrNone);
  }
}

}  // namespace
