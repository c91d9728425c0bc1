// The 128-bit shift and the block exchange and clear routines.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "zr/fpu.h"
#include "zr/run_time_routine_table.h"

namespace {

// A positive count shifts right and a negative one left; Int128 initializers list the low word
// first.
struct ShiftCase {
  Int128 value;
  int32 count;
  Bool32 signFill;
  Int128 expected;
};

constexpr uInt64 kOnes = ~uInt64(0);

TEST(Int128Shift, RightLeftAndFill) {
  // The rows cover bits crossing between the words, whole-word moves and counts at or beyond the
  // width. Shifting {0x8000000000000001, 0} left by 1 carries bit 63 into the high word and leaves
  // 2 in the low one. From 128 on, with signFill set, the result is expected to be only copies of
  // the sign bit, for a left shift of 128 too.
  const ShiftCase cases[] = {
      {{kOnes - 1, kOnes}, 1, true, {kOnes, kOnes}},            // -2 >> 1 = -1
      {{kOnes - 1, kOnes}, 1, false, {kOnes, kOnes >> 1}},
      {{0x1234, 0}, -64, false, {0, 0x1234}},                    // low word into the high word
      {{0x8000000000000001ull, 0}, -1, false, {2, 1}},
      {{0, 0x8000000000000000ull}, 127, true, {kOnes, kOnes}},
      {{0, 0x8000000000000000ull}, 127, false, {1, 0}},
      {{0, 0x4000000000000000ull}, 64 + 4, true, {0x0400000000000000ull, 0}},
      {{5, 6}, 0, true, {5, 6}},
      {{5, 0x8000000000000000ull}, 128, true, {kOnes, kOnes}},
      {{5, 6}, 200, true, {0, 0}},
      {{5, 0x8000000000000000ull}, -128, true, {kOnes, kOnes}},
      {{1, 0}, -127, false, {0, 0x8000000000000000ull}},
      {{0xF0, 0x0F}, 4, false, {0xF00000000000000Full, 0}},
  };
  for (const ShiftCase &c : cases) {
    Int128 v = c.value;
    Int128Shift(&v, c.count, c.signFill);
    EXPECT_EQ(v.low, c.expected.low) << c.count;
    EXPECT_EQ(v.high, c.expected.high) << c.count;
  }
}

// Returns n + 2 consecutive byte values. The test passes n + 1, so n + 3 bytes leave one before
// the block and two after it.
std::vector<uInt8> Bytes(int32 n, uInt8 start) {
  std::vector<uInt8> v(size_t(n) + 2);
  std::iota(v.begin(), v.end(), start);
  return v;
}

// Odd counts, counts with bit 1 set and multiples of 4, at odd addresses.
TEST(BlockRoutines, SwapAndClearExactlyTheCount) {
  for (int32 n = 0; n <= 11; ++n) {
    // Starting at 0 and 100 keeps the two ranges disjoint, at most 0 to 13 and 100 to 113, so a
    // byte from the wrong buffer is recognisable.
    auto a = Bytes(n + 1, 0), b = Bytes(n + 1, 100);
    const auto a0 = a, b0 = b;
    SwapBlock(a.data() + 1, b.data() + 1, n);
    for (int32 i = 0; i < int32(a.size()); ++i) {
      const bool inside = i >= 1 && i <= n;
      EXPECT_EQ(a[size_t(i)], inside ? b0[size_t(i)] : a0[size_t(i)]) << n << " " << i;
      EXPECT_EQ(b[size_t(i)], inside ? a0[size_t(i)] : b0[size_t(i)]) << n << " " << i;
    }
    // The block now holds bytes from b, 101 upward, so each one has to change to become zero.
    ClearMem(a.data() + 1, n);
    for (int32 i = 0; i < int32(a.size()); ++i) {
      const bool inside = i >= 1 && i <= n;
      EXPECT_EQ(a[size_t(i)], inside ? 0 : a0[size_t(i)]) << n << " " << i;
    }
  }
}

TEST(BlockRoutines, AreInTheRoutineTable) {
  EXPECT_EQ(RunTimeRoutineTable()[kSlotClearMem], reinterpret_cast<void *>(&ClearMem));
  EXPECT_EQ(RunTimeRoutineTable()[kSlotSwapBlock], reinterpret_cast<void *>(&SwapBlock));
}

}  // namespace
