// Movable global memory: blocks reached only through their handles.
#include "platform/clipboard/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace global_memory_test {
using namespace platform;

TEST(GlobalMemory, BlockKeepsItsBytesAndSize) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(GlobalSize(block), 5u);
  auto *bytes = static_cast<uint8_t *>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0] | bytes[4], 0) << "GMEM_ZEROINIT gives zero bytes";
  memcpy(bytes, "abcde", 5);
  EXPECT_TRUE(GlobalLock(block) != nullptr);
  EXPECT_TRUE(GlobalUnlock(block)) << "locked twice, still locked after one unlock";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block)) << "unlocking an unlocked block does nothing";
  EXPECT_EQ(memcmp(GlobalLock(block), "abcde", 5), 0);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), 0u);
}

// A freed block's handle must never reach the memory again, also after its
// slot was given to a new block.
TEST(GlobalMemory, FreedHandleIsRefused) {
  const HGLOBAL old = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(old, 0u);
  ASSERT_EQ(GlobalFree(old), 0u);
  const HGLOBAL reused = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(reused, 0u);
  EXPECT_NE(reused, old);
  EXPECT_EQ(GlobalLock(old), nullptr);
  EXPECT_EQ(GlobalSize(old), 0u);
  EXPECT_EQ(GlobalFree(old), old) << "a stale handle is answered back";
  EXPECT_EQ(GlobalSize(reused), 8u);
  EXPECT_EQ(GlobalFree(reused), 0u);
  EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST(GlobalMemory, SizesAtTheEdges) {
  const HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(GlobalSize(empty), 0u);
  EXPECT_NE(GlobalLock(empty), nullptr) << "an empty block still locks";
  GlobalUnlock(empty);
  EXPECT_EQ(GlobalFree(empty), 0u);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, kGlobalMemoryLimit + 1), 0u);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, size_t(-1)), 0u) << "no overflow of the size plus one";
}

// A large block's pages may be kept after it is freed and given to the
// next block of about its size: GMEM_ZEROINIT still gives zero bytes, not
// the freed block's.
TEST(GlobalMemory, ZeroedAlsoWhenAFreedBlockIsReused) {
  const size_t size = size_t(3) << 20;
  const HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, size);
  ASSERT_NE(first, 0u);
  memset(GlobalLock(first), 0xAB, size);
  GlobalUnlock(first);
  ASSERT_EQ(GlobalFree(first), 0u);
  const HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size - 100);
  ASSERT_NE(second, 0u);
  const auto *bytes = static_cast<const uint8_t *>(GlobalLock(second));
  ASSERT_NE(bytes, nullptr);
  size_t nonZero = 0;
  for (size_t i = 0; i < size - 100; ++i) nonZero += bytes[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  GlobalUnlock(second);
  EXPECT_EQ(GlobalFree(second), 0u);
}
}  // namespace global_memory_test
