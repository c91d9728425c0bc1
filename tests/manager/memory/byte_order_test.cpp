// In-place byte-order swaps, and the big-endian loads and stores of stored
// forms, on values at unaligned addresses.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/big_endian.h"
#include "zr/byte_order.h"

namespace {

TEST(ByteOrder, SwapsEveryByteInPlace) {
  uInt8 buffer[9] = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8};
  RevBQ(buffer + 1);
  const uInt8 reversed[9] = {0xEE, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(memcmp(buffer, reversed, 9), 0);

  uInt8 four[5] = {0xEE, 1, 2, 3, 4};
  RevBL(four + 1);
  const uInt8 revl[5] = {0xEE, 4, 3, 2, 1};
  EXPECT_EQ(memcmp(four, revl, 5), 0);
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

// Each width at an odd address, against bytes written by hand: a load that
// assembled the bytes in the wrong order, or a store that wrote past its
// width, shows here.
TEST(BigEndian, LoadsAndStoresMostSignificantByteFirst) {
  const uInt8 stored[10] = {0xEE, 0x81, 0x02, 0x83, 0x04, 0x85, 0x06, 0x87, 0x08, 0xEE};
  EXPECT_EQ(platform::LoadBig16(stored + 1), 0x8102u);
  EXPECT_EQ(platform::LoadBig32(stored + 1), 0x81028304u);
  EXPECT_EQ(platform::LoadBig64(stored + 1), 0x8102830485068708ull);

  uInt8 out[10];
  memset(out, 0xEE, sizeof out);
  platform::StoreBig64(out + 1, 0x8102830485068708ull);
  EXPECT_EQ(memcmp(out, stored, sizeof out), 0);

  memset(out, 0xEE, sizeof out);
  platform::StoreBig32(out + 1, 0x81028304u);
  const uInt8 four[10] = {0xEE, 0x81, 0x02, 0x83, 0x04, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(memcmp(out, four, sizeof out), 0);

  memset(out, 0xEE, sizeof out);
  platform::StoreBig16(out + 1, 0x8102u);
  const uInt8 two[10] = {0xEE, 0x81, 0x02, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(memcmp(out, two, sizeof out), 0);
}

}  // namespace
