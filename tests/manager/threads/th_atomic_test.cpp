// Interlocked word operations and the 64-bit copy.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "zr/memory.h"
#include "zr/thread.h"

namespace {
class ThAtomicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
};

TEST_F(ThAtomicTest, CompareExchangeOnlyOnMatch) {
  int32 word = 5;
  EXPECT_FALSE(ThAtomicCmpXchg(&word, 9, 4));
  EXPECT_EQ(word, 5);
  EXPECT_TRUE(ThAtomicCmpXchg(&word, 9, 5));
  EXPECT_EQ(word, 9);
}

TEST_F(ThAtomicTest, ExchangeReturnsOld) {
  int32 word = -3;
  EXPECT_EQ(ThAtomicXchg(&word, 12), -3);
  EXPECT_EQ(word, 12);
}

uInt64 Load(const uInt8 *p) {
  uInt64 v;
  memcpy(&v, p, 8);
  return v;
}

// Typed data is only 4-byte aligned: the copy must work there, with and
// without a mutex.
TEST_F(ThAtomicTest, Copy64ReadsAndWritesAtFourByteAlignment) {
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "copy64"), 0);
  alignas(8) uInt8 block[24] = {};
  uInt8 *b = block + 4;
  for (ThMutex *lock : {m, static_cast<ThMutex *>(nullptr)}) {
    const uInt64 value = 0x0123456789ABCDEFull;
    memcpy(b, &value, 8);
    uInt64 read = 0;
    ThAtomicCopy64(&read, b, 0, lock);
    EXPECT_EQ(read, value);
    uInt64 written = 0xFEDCBA9876543210ull;
    ThAtomicCopy64(&written, b, 1, lock);
    EXPECT_EQ(Load(b), written);
    // The four bytes on either side are untouched (little-endian: the
    // low half of a load is its first four bytes).
    EXPECT_EQ(Load(block) & 0xFFFFFFFFu, 0u);
    EXPECT_EQ(Load(block + 12) & 0xFFFFFFFFu, 0u);
  }
  ThMutexDestroy(m);
}

// A reader with the mutex never sees the halves of two different writes.
TEST_F(ThAtomicTest, Copy64NeverTears) {
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "tear"), 0);
  alignas(8) uInt8 block[16] = {};
  uInt8 *b = block + 4;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uInt32 k = 1; !stop.load(std::memory_order_relaxed); ++k) {
      uInt64 v = (uInt64(k) << 32) | k;
      ThAtomicCopy64(&v, b, 1, m);
    }
  });
  int torn = 0;
  for (int i = 0; i < 50000; ++i) {
    uInt64 v = 0;
    ThAtomicCopy64(&v, b, 0, m);
    if (uInt32(v) != uInt32(v >> 32)) ++torn;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0);
  ThMutexDestroy(m);
}
}  // namespace
