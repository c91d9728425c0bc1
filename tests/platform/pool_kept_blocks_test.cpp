// The pool's record of large freed blocks: which kept block a request
// takes, when kept blocks are let go, and large blocks freed and asked for
// again through the pool itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory/pool.h"
#include "platform/memory/pool_kept_blocks.h"

namespace {

using platform::KeptBlocks;
using platform::kKeptBlockCount;
using platform::kKeptBlockDelayMs;

// Stand-ins for blocks: the record never reads them.
void *Block(int n) { return reinterpret_cast<void *>(uintptr_t(0x1000) * uintptr_t(n)); }

std::vector<void *> Sorted(void *const *blocks, int n) {
  std::vector<void *> v(blocks, blocks + n);
  std::sort(v.begin(), v.end());
  return v;
}

TEST(KeptBlocksTest, TakesTheSmallestBlockThatFitsWithoutMuchWaste) {
  const struct {
    size_t size;
    int taken;  // block number, 0 for none
  } cases[] = {
      {4000, 1},  // exact
      {3300, 1},  // a quarter of the size wasted at most: 4000 - 3300 <= 825
      {3100, 0},  // 4000 wastes more than 775
      {4001, 2},  // the next larger one
      {4800, 2},  // 5000 wastes no more than 1200
      {5001, 0},  // 9000 wastes more than 1250
      {7500, 3},
      {9001, 0},  // larger than any
  };
  for (const auto &c : cases) {
    KeptBlocks kept;
    void *released[kKeptBlockCount];
    EXPECT_EQ(kept.Keep(Block(3), 9000, 0, released), 0);
    EXPECT_EQ(kept.Keep(Block(1), 4000, 0, released), 0);
    EXPECT_EQ(kept.Keep(Block(2), 5000, 0, released), 0);
    EXPECT_EQ(kept.Take(c.size), c.taken ? Block(c.taken) : nullptr) << c.size;
    // A block taken is no longer kept.
    if (c.taken) {
      EXPECT_NE(kept.Take(c.size), Block(c.taken)) << c.size;
    }
  }
}

TEST(KeptBlocksTest, LetsGoBlocksOnceTheirDelayIsOver) {
  KeptBlocks kept;
  void *released[kKeptBlockCount];
  EXPECT_EQ(kept.Keep(Block(1), 4000, 100, released), 0);
  EXPECT_EQ(kept.Keep(Block(2), 4000, 600, released), 0);
  // Within the delay of both.
  EXPECT_EQ(kept.Expire(100 + kKeptBlockDelayMs, false, released), 0);
  // Past the first one's delay.
  ASSERT_EQ(kept.Expire(101 + kKeptBlockDelayMs, false, released), 1);
  EXPECT_EQ(released[0], Block(1));
  // Keeping a block lets go of those past their delay too.
  ASSERT_EQ(kept.Keep(Block(3), 4000, 601 + kKeptBlockDelayMs, released), 1);
  EXPECT_EQ(released[0], Block(2));
  EXPECT_FALSE(kept.Empty());
  // Everything, delay or not.
  ASSERT_EQ(kept.Expire(0, true, released), 1);
  EXPECT_EQ(released[0], Block(3));
  EXPECT_TRUE(kept.Empty());
  EXPECT_EQ(kept.Take(4000), nullptr);
}

TEST(KeptBlocksTest, AFullRecordLetsGoOfItsOldestBlock) {
  KeptBlocks kept;
  void *released[kKeptBlockCount];
  for (int i = 1; i <= kKeptBlockCount; ++i) EXPECT_EQ(kept.Keep(Block(i), 4000, i, released), 0);
  ASSERT_EQ(kept.Keep(Block(kKeptBlockCount + 1), 4000, kKeptBlockCount + 1, released), 1);
  EXPECT_EQ(released[0], Block(1));
  // The others are all still there, and each is taken once.
  std::vector<void *> taken;
  while (void *block = kept.Take(4000)) taken.push_back(block);
  std::vector<void *> expected;
  for (int i = 2; i <= kKeptBlockCount + 1; ++i) expected.push_back(Block(i));
  EXPECT_EQ(Sorted(taken.data(), int(taken.size())), expected);
}

// Large blocks freed and asked for again: each block handed out once, with
// the bytes asked for, whether or not the pool reuses freed ones.
TEST(KeptBlocksTest, PoolHandsOutLargeFreedBlocksOnceWithRoomEnough) {
  const size_t sizes[] = {3u << 20, 3u << 20, (3u << 20) + 4096, 10u << 20};
  std::vector<void *> first;
  for (size_t size : sizes) first.push_back(platform::PoolAlloc(size));
  for (void *block : first) ASSERT_NE(block, nullptr);
  for (size_t i = 0; i < first.size(); ++i) platform::PoolFreeSized(first[i], sizes[i]);
  std::vector<void *> again;
  for (size_t size : sizes) {
    void *block = platform::PoolAlloc(size);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(platform::PoolUsableSize(block), size);
    std::memset(block, int(again.size()) + 1, size);
    again.push_back(block);
  }
  std::vector<void *> distinct = Sorted(again.data(), int(again.size()));
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (size_t i = 0; i < again.size(); ++i) {
    const auto *bytes = static_cast<const unsigned char *>(again[i]);
    EXPECT_EQ(bytes[0], i + 1);
    EXPECT_EQ(bytes[sizes[i] - 1], i + 1);
  }
  for (size_t i = 0; i < again.size(); ++i) platform::PoolFreeSized(again[i], sizes[i]);
}

}  // namespace
