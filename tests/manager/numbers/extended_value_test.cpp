// Extended values in memory (10 bytes) and in stored data (16 big-endian
// bytes), loaded and stored through the numeric conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "zr/fpu.h"
#include "zr/numeric.h"

namespace {

// One value in both forms. The significand carries its leading integer bit explicitly; bytes of
// flat that a row does not list are zero.
struct ExtCase {
  const char *name;
  uInt16 signExponent;
  uInt64 significand;
  uInt8 flat[16];
};

// With a nonzero exponent the stored form drops the integer bit and moves the rest up by one:
// 0xC000000000000000 of minus 1.5 becomes 0x80 followed by zeros. With exponent 0 the significand
// is stored unshifted, so the smallest denormal's 1 stays 0x01 in byte 9.
const ExtCase kCases[] = {
    {"zero", 0x0000, 0, {0}},
    {"minus zero", 0x8000, 0, {0x80, 0x00}},
    {"one", 0x3FFF, 0x8000000000000000ull, {0x3F, 0xFF}},
    {"minus 1.5", 0xBFFF, 0xC000000000000000ull, {0xBF, 0xFF, 0x80}},
    {"smallest denormal", 0x0000, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}},
    {"largest denormal", 0x0000, 0x7FFFFFFFFFFFFFFFull, {0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"negative denormal", 0x8000, 0x0000000000001234ull, {0x80, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}},
    {"smallest normal", 0x0001, 0x8000000000000000ull, {0x00, 0x01}},
    {"largest", 0x7FFE, 0xFFFFFFFFFFFFFFFFull,
     {0x7F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
    {"minus largest", 0xFFFE, 0xFFFFFFFFFFFFFFFFull,
     {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
    {"infinity", 0x7FFF, 0x8000000000000000ull, {0x7F, 0xFF}},
    {"minus infinity", 0xFFFF, 0x8000000000000000ull, {0xFF, 0xFF}},
    {"quiet NaN", 0x7FFF, 0xC000000000000001ull, {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0x02}},
    {"indefinite", 0xFFFF, 0xC000000000000000ull, {0xFF, 0xFF, 0x80}},
};

TEST(ExtendedValue, StoredFormOfEachKindOfValue) {
  for (const ExtCase &c : kCases) {
    const ExtReal x = MakeExtReal(c.signExponent, c.significand);
    uInt8 flat[kFlatExtSize];
    // The fill shows that all 16 bytes are written, the last six as zeros.
    memset(flat, 0xAA, sizeof flat);
    ExtToFlatExt(&x, flat);
    EXPECT_EQ(memcmp(flat, c.flat, sizeof flat), 0) << c.name;
    ExtReal back;
    // Reads the table's bytes, not the ones just produced, so each direction is checked on its
    // own.
    FlatExtToExt(c.flat, &back);
    // Compares bits, since by value NaN would differ from itself and minus zero would equal zero.
    EXPECT_EQ(memcmp(&back, &x, sizeof x), 0) << c.name;
  }
}

TEST(ExtendedValue, StoredFormIgnoresTheTrailingBytes) {
  uInt8 flat[kFlatExtSize] = {0x3F, 0xFF};
  // The sign, exponent and significand end at byte 9; whatever follows must not change the 1.0.
  memset(flat + 10, 0x5C, 6);
  ExtReal x;
  FlatExtToExt(flat, &x);
  EXPECT_EQ(ExtLoad(&x), 1.0L);
}

// Loading the 10 bytes onto the unit and storing them back keeps every
// bit, through both the raw load and store and ConvertNum.
TEST(ExtendedValue, LoadAndStoreKeepEveryBit) {
  for (const ExtCase &c : kCases) {
    const ExtReal x = MakeExtReal(c.signExponent, c.significand);
    ExtReal y;
    memset(&y, 0xAA, sizeof y);
    ExtStore(ExtLoad(&x), &y);
    EXPECT_EQ(memcmp(&x, &y, sizeof x), 0) << c.name;
    // Filled again so that the second comparison cannot pass on bytes left by the first store.
    memset(&y, 0xAA, sizeof y);
    ConvertNum(kNumExtended, &x, kNumExtended, &y);
    EXPECT_EQ(memcmp(&x, &y, sizeof x), 0) << c.name;
  }
}

TEST(ExtendedValue, InPlaceLayoutIsSignificandThenSignAndExponent) {
  const long double v = -1.5L;
  ExtReal x;
  ExtStore(v, &x);
  // Little-endian: the significand 0xC000000000000000 comes first with its top byte last, then
  // 0xBFFF as FF BF, the sign bit set over the exponent 0x3FFF.
  const uInt8 expected[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xBF};
  EXPECT_EQ(memcmp(&x, expected, 10), 0);
  EXPECT_EQ(ExtSignExponent(x), 0xBFFF);
  EXPECT_EQ(ExtSignificand(x), 0xC000000000000000ull);
}

// Values from 2^63 up have the top bit set and would come out negative from a signed load.
// 0x8000000000000800 must give 2^63 + 2048.
TEST(ExtendedValue, UnsignedSixtyFourBitLoadIsExact) {
  EXPECT_EQ(LoadU64AsExt(0), 0);
  EXPECT_EQ(LoadU64AsExt(0x7FFFFFFFFFFFFFFFull), 9223372036854775807.0L);
  EXPECT_EQ(LoadU64AsExt(0x8000000000000800ull), 9223372036854777856.0L);
  EXPECT_EQ(LoadU64AsExt(0xFFFFFFFFFFFFFFFFull), 18446744073709551615.0L);
}

// Expected is an int64 for every width, which also holds the uInt32 maximum. Result is what the
// store returns: 1 here for stored, rounded or saturated values, 0 for a 64-bit store that does
// not fit.
struct StoreCase {
  long double x;
  int64 expected;
  int32 result;
};

TEST(ExtendedValue, IntegerStoresSaturateAndRoundToEven) {
  const StoreCase i8[] = {{300, 127, 1}, {-300, -128, 1}, {2.5L, 2, 1}, {-3.5L, -4, 1},
                          {127.4L, 127, 1}, {std::nanl(""), -128, 1}};
  for (const StoreCase &c : i8) {
    int8 v;
    EXPECT_EQ(StoreExtI8(c.x, &v), c.result);
    EXPECT_EQ(v, c.expected) << double(c.x);
  }
  const StoreCase i32[] = {{std::nanl(""), -2147483648LL, 1}, {3e9L, 2147483647, 1}, {-3e9L, -2147483648LL, 1},
                           {0.5L, 0, 1}, {1.5L, 2, 1}, {-0.5L, 0, 1}};
  for (const StoreCase &c : i32) {
    int32 v;
    EXPECT_EQ(StoreExtI32(c.x, &v), c.result);
    EXPECT_EQ(v, c.expected) << double(c.x);
  }
  // Negative values and NaN both give 0. 4294967294.5 is a tie and goes down to the even
  // neighbour.
  const StoreCase u32[] = {{5e9L, 4294967295LL, 1}, {-1, 0, 1}, {std::nanl(""), 0, 1}, {4294967294.5L, 4294967294LL, 1}};
  for (const StoreCase &c : u32) {
    uInt32 v;
    EXPECT_EQ(StoreExtU32(c.x, &v), c.result);
    EXPECT_EQ(v, uInt32(c.expected)) << double(c.x);
  }
  // 1e20, NaN and -2^63 all leave the same bits; only the result tells the -2^63 that fits (1)
  // from the two that do not (0).
  const StoreCase i64[] = {{1e20L, int64(0x8000000000000000ull), 0},
                           {-9223372036854775808.0L, int64(0x8000000000000000ull), 1},
                           {9223372036854775807.0L, 9223372036854775807LL, 1},
                           {std::nanl(""), int64(0x8000000000000000ull), 0},
                           {-2.5L, -2, 1}};
  for (const StoreCase &c : i64) {
    int64 v;
    EXPECT_EQ(StoreExtI64(c.x, &v), c.result) << double(c.x);
    EXPECT_EQ(v, c.expected) << double(c.x);
  }
}

TEST(ExtendedValue, UnsignedSixtyFourBitStore) {
  uInt64 v;
  EXPECT_EQ(StoreExtU64(9223372036854777856.0L, &v), 1);  // 2^63 + 2048
  EXPECT_EQ(v, 0x8000000000000800ull);
  EXPECT_EQ(StoreExtU64(18446744073709551615.0L, &v), 1);
  EXPECT_EQ(v, 0xFFFFFFFFFFFFFFFFull);
  // 2^63 - 0.5 rounds to 2^63, which fits the unsigned type.
  EXPECT_EQ(StoreExtU64(9223372036854775807.5L, &v), 1);
  EXPECT_EQ(v, 0x8000000000000000ull);
  EXPECT_EQ(StoreExtU64(42.5L, &v), 1);
  EXPECT_EQ(v, 42u);
  EXPECT_EQ(StoreExtU64(-1, &v), 0);
  EXPECT_EQ(v, 0u);
  // The range applies after rounding: -0.25 becomes 0 and succeeds, while -1 above fails.
  EXPECT_EQ(StoreExtU64(-0.25L, &v), 1);  // rounds to zero
  EXPECT_EQ(v, 0u);
  // A value too large leaves 2^63, the same bits as a successful store of 2^63, so a caller has to
  // look at the result.
  EXPECT_EQ(StoreExtU64(1e20L, &v), 0);
  EXPECT_EQ(v, 0x8000000000000000ull);
}

// Overflow to infinity still reports 1, unlike the 64-bit integer stores. Doubles just above 1 are
// 2^-52 apart, so the extra 2^-60 rounds away.
TEST(ExtendedValue, FloatingStoresRoundToTheType) {
  float f;
  double d;
  EXPECT_EQ(StoreExtSingle(1e39L, &f), 1);
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
  EXPECT_EQ(StoreExtSingle(-1e39L, &f), 1);
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(StoreExtDouble(1.0L + 0x1p-60L, &d), 1);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(StoreExtDouble(1e400L, &d), 1);
  EXPECT_EQ(d, std::numeric_limits<double>::infinity());
}

}  // namespace
