// In-place byte-order swaps, on values at unaligned addresses.
#include <gtest/gtest.h>

#include <cstring>

#include "zr/byte_order.h"

namespace {

// Swaps values that start one byte into a buffer, where the 0xEE in front must survive, and then
// reverses one whole 64-bit variable.
TEST(ByteOrder, SwapsEveryByteInPlace) {
  uInt8 buffer[9] = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8};
  RevBQ(buffer + 1);
  const uInt8 reversed[9] = {0xEE, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(memcmp(buffer, reversed, 9), 0);

  uInt8 four[5] = {0xEE, 1, 2, 3, 4};
  RevBL(four + 1);
  const uInt8 revl[5] = {0xEE, 4, 3, 2, 1};
  EXPECT_EQ(memcmp(four, revl, 5), 0);
  // Works on what RevBL left: 4 3 2 1 has its 16-bit halves exchanged and becomes 2 1 4 3.
  SwapWL(four + 1);
  const uInt8 swapwl[5] = {0xEE, 2, 1, 4, 3};
  EXPECT_EQ(memcmp(four, swapwl, 5), 0);

  uInt8 two[3] = {0xEE, 0x12, 0x34};
  SwapBW(two + 1);
  EXPECT_EQ(two[1], 0x34);
  EXPECT_EQ(two[2], 0x12);
  EXPECT_EQ(two[0], 0xEE);
}

TEST(ByteOrder, SixtyFourBitValueReversesInFull) {
  uInt64 v = 0x0102030405060708ull;
  RevBQ(&v);
  EXPECT_EQ(v, 0x0807060504030201ull);
}

}  // namespace
