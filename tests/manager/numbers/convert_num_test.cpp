// Conversion between the fourteen numeric types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/manager/numbers/typed_number.h"
#include "zr/numeric.h"

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
// Type codes run from 1 to this number; 0 and 15 have no numeric class. It bounds the loop over
// targets and sizes each row's expected array, so the two stay in step.
constexpr int32 kTypeCount = 14;

// Builds an extended source whose real part fills bytes 0 to 9 and, for the complex type, whose
// imaginary part fills bytes 10 to 19. The empty braces zero the other bytes; for the real type
// the imaginary argument goes unused.
Typed MakeExtended(int32 type, long double real, long double imaginary = 0) {
  Typed v = {type, {}};
  memcpy(v.bytes, &real, 10);  // the first 10 bytes of the compiler's long double are the x87 format
  if (type == kNumComplexExtended) memcpy(v.bytes + 10, &imaginary, 10);
  return v;
}

// Copying with memcpy keeps the read valid at an address not aligned for T. The x87 long double
// has a 64-bit significand, so even the largest uInt64 survives the cast and exact comparison
// stays possible.
template <typename T>
long double As(const uInt8 *p) {
  T value;
  memcpy(&value, p, sizeof value);
  return (long double)value;
}

// One part of a value of the type, as a long double, read independently
// of the conversion code.
long double PartOf(int32 type, const uInt8 *bytes, int32 part) {
  // Part 1 begins halfway through a complex value: 20 / 2 = 10 for complex extended. Part 0 is at
  // offset 0 for every type, and it is the only part a real type has.
  const uInt8 *p = bytes + part * NumTypeSize(type) / 2;
  switch (type) {
    case kNumInt8: return As<int8>(p);
    case kNumInt16: return As<int16>(p);
    case kNumInt32: return As<int32>(p);
    case kNumInt64: return As<int64>(p);
    case kNumUInt8: return As<uInt8>(p);
    case kNumUInt16: return As<uInt16>(p);
    case kNumUInt32: return As<uInt32>(p);
    case kNumUInt64: return As<uInt64>(p);
    case kNumSingle:
    case kNumComplexSingle: return As<float>(p);
    case kNumDouble:
    case kNumComplexDouble: return As<double>(p);
    // Both extended types end here. A part is 10 bytes, fewer than a long double occupies in
    // memory, so the rest keeps the zeros of the initialiser.
    default: {
      long double value = 0;
      memcpy(&value, p, 10);
      return value;
    }
  }
}

// One source value and what it must become in each target type. Slot to - 1 of expected belongs to
// type code to.
struct Row {
  Typed source;
  long double imaginary;             // the source's imaginary part (0 for real types)
  long double expected[kTypeCount];  // the real part stored in types 1 to 14
};

constexpr long double kTwo63 = 9223372036854775808.0L;
constexpr long double kMinI64 = -9223372036854775808.0L;
// 1099511627779 is 2^40 + 3; singles just above 2^40 lie 2^17 apart, so storing it as a single
// gives 2^40.
constexpr long double kSingleTwo40 = 1099511627776.0L;
// The single nearest to 1e20, written out in full because the comparison is exact.
constexpr long double kSingle1e20 = 100000002004087734272.0L;

// Integer to integer wraps (the low bytes of the 64-bit value); through
// extended precision the 8, 16 and 32-bit stores saturate, the signed
// 64-bit store leaves its minimum for a value that does not fit, the
// unsigned 64-bit store gives 0 for a negative one; rounding goes to the
// even neighbour.
const Row kTable[] = {
    {Make<int8>(kNumInt8, -1), 0,
     {-1, -1, -1, -1, 255, 65535, 4294967295.0L, 18446744073709551615.0L, -1, -1, -1, -1, -1, -1}},
    {Make<int16>(kNumInt16, 300), 0, {44, 300, 300, 300, 44, 300, 300, 300, 300, 300, 300, 300, 300, 300}},
    {Make<int32>(kNumInt32, -70000), 0,
     {-112, -4464, -70000, -70000, 144, 61072, 4294897296.0L, 18446744073709481616.0L, -70000, -70000, -70000, -70000,
      -70000, -70000}},
    {Make<int64>(kNumInt64, 1099511627779LL), 0,
     {3, 3, 3, 1099511627779.0L, 3, 3, 3, 1099511627779.0L, kSingleTwo40, 1099511627779.0L, 1099511627779.0L,
      kSingleTwo40, 1099511627779.0L, 1099511627779.0L}},
    {Make<uInt8>(kNumUInt8, 200), 0, {-56, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200}},
    {Make<uInt16>(kNumUInt16, 65535), 0,
     {-1, -1, 65535, 65535, 255, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535}},
    {Make<uInt32>(kNumUInt32, 4000000000u), 0,
     {0, 10240, -294967296, 4e9L, 0, 10240, 4e9L, 4e9L, 4e9L, 4e9L, 4e9L, 4e9L, 4e9L, 4e9L}},
    {Make<uInt64>(kNumUInt64, 0x8000000000000800ull), 0,
     {0, 2048, 2048, -9223372036854773760.0L, 0, 2048, 2048, 9223372036854777856.0L, kTwo63,
      9223372036854777856.0L, 9223372036854777856.0L, kTwo63, 9223372036854777856.0L, 9223372036854777856.0L}},
    {Make<float>(kNumSingle, 2.5f), 0, {2, 2, 2, 2, 2, 2, 2, 2, 2.5L, 2.5L, 2.5L, 2.5L, 2.5L, 2.5L}},
    {Make<double>(kNumDouble, -1e10), 0,
     {-128, -32768, -2147483648.0L, -1e10L, 0, 0, 0, 0, -1e10L, -1e10L, -1e10L, -1e10L, -1e10L, -1e10L}},
    {MakeExtended(kNumExtended, 1e20L), 0,
     {127, 32767, 2147483647, kMinI64, 255, 65535, 4294967295.0L, kTwo63, kSingle1e20, 1e20L, 1e20L, kSingle1e20,
      1e20L, 1e20L}},
    {Make<float>(kNumComplexSingle, 3.5f, 1.25f), 1.25L,
     {4, 4, 4, 4, 4, 4, 4, 4, 3.5L, 3.5L, 3.5L, 3.5L, 3.5L, 3.5L}},
    {Make<double>(kNumComplexDouble, -0.5, 2.0), 2,
     {0, 0, 0, 0, 0, 0, 0, 0, -0.5L, -0.5L, -0.5L, -0.5L, -0.5L, -0.5L}},
    {MakeExtended(kNumComplexExtended, 70000.5L, -1), -1,
     {127, 32767, 70000, 70000, 255, 65535, 70000, 70000, 70000.5L, 70000.5L, 70000.5L, 70000.5L, 70000.5L,
      70000.5L}},
};

// Int32 -70000 to int16 keeps the low 16 bits, 61072, which read as signed give 61072 - 65536 =
// -4464. The complex extended 70000.5 goes through extended precision instead: int16 saturates at
// 32767, while int32 rounds the tie to the even 70000.
TEST(ConvertNum, EveryTypeToEveryType) {
  for (const Row &row : kTable) {
    for (int32 to = 1; to <= kTypeCount; ++to) {
      // The largest type takes 20 bytes, so 24 leave room to look at the byte just past any
      // target. The fill gives that byte a known value.
      uInt8 target[24];
      memset(target, 0xAA, sizeof target);
      ConvertNum(row.source.type, row.source.bytes, to, target);
      EXPECT_EQ(PartOf(to, target, 0), row.expected[to - 1]) << "from " << row.source.type << " to " << to;
      // Only complex targets have a second part. A real source must leave 0 there, not the fill
      // pattern.
      if (NumTypeClass(to) == kNumClassComplex) {
        EXPECT_EQ(PartOf(to, target, 1), row.imaginary) << "from " << row.source.type << " to " << to;
      }
      // Exactly the target's bytes are written.
      EXPECT_EQ(target[NumTypeSize(to)], 0xAA) << "from " << row.source.type << " to " << to;
    }
  }
}

struct SpecialCase {
  double source;
  int32 to;
  long double expected;
};

// NaN gives the minimum of a signed type, 0 in the unsigned types up to 32 bits and 2^63 in
// uInt64. Saturation also catches values that rounding pushes out of range: 65535.5 would round to
// the even 65536, which uInt16 cannot hold, so 65535 is stored.
TEST(ConvertNum, SaturationAndRoundingOfDoubles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SpecialCase cases[] = {
      {nan, kNumInt8, -128},          {nan, kNumInt16, -32768},   {nan, kNumInt32, -2147483648.0L},
      {nan, kNumUInt8, 0},            {nan, kNumUInt16, 0},       {nan, kNumUInt32, 0},
      {nan, kNumInt64, kMinI64},      {nan, kNumUInt64, kTwo63},  {300.0, kNumUInt8, 255},
      {-1.0, kNumUInt16, 0},          {2.5, kNumInt32, 2},        {3.5, kNumInt32, 4},
      {-2.5, kNumInt32, -2},          {0.5, kNumUInt8, 0},        {1.5, kNumUInt16, 2},
      {65535.5, kNumUInt16, 65535},   {-0.5, kNumInt64, 0},       {1e300, kNumSingle, kInf},
      {-1e300, kNumSingle, -kInf},    {1e300, kNumInt16, 32767},  {-1e300, kNumInt8, -128},
      {4294967295.5, kNumUInt32, 4294967295.0L},
  };
  for (const SpecialCase &c : cases) {
    uInt8 target[24];
    ConvertNum(kNumDouble, &c.source, c.to, target);
    EXPECT_EQ(PartOf(c.to, target, 0), c.expected) << c.source << " to " << c.to;
  }
  // NaN compares unequal even to itself, so this conversion cannot be a row of the table above and
  // is checked with isnan.
  double back;
  ConvertNum(kNumDouble, &nan, kNumDouble, &back);
  EXPECT_TRUE(std::isnan(back));
}

// Without the 0x10 bit, 0x1A is 10 (double) and 0x19 is 9 (single). Size lookup and conversion
// must both disregard that bit.
TEST(ConvertNum, UnitBitsOfTheTypeCodeAreIgnored) {
  const double x = 7.75;
  float f = 0;
  ConvertNum(0x1A, &x, 0x19, &f);  // double and single with units
  EXPECT_EQ(f, 7.75f);
  EXPECT_EQ(NumTypeSize(0x1A), 8);
  EXPECT_EQ(NumTypeSize(kNumExtended), 10);
  EXPECT_EQ(NumTypeSize(kNumComplexExtended), 20);
  EXPECT_EQ(NumTypeClass(kNumUInt64), kNumClassUnsigned);
  EXPECT_EQ(NumTypeClass(0), kNumClassNone);
  EXPECT_EQ(NumTypeClass(15), kNumClassNone);
}

// The result is 1 for a stored value and 0 when a 64-bit target cannot hold it. 1e19 lies between
// 2^63 and 2^64, so it fails as signed and succeeds as unsigned. The int8 store of the same value
// saturates and still reports 1.
TEST(ConvertNum, StoreReportsSixtyFourBitFailures) {
  int64 i;
  uInt64 u;
  EXPECT_EQ(StoreExtendedAs(kNumInt64, &i, 1e19L, 0), 0);
  EXPECT_EQ(StoreExtendedAs(kNumUInt64, &u, 1e19L, 0), 1);
  EXPECT_EQ(u, 10000000000000000000ull);
  EXPECT_EQ(StoreExtendedAs(kNumUInt64, &u, -3, 0), 0);
  EXPECT_EQ(StoreExtendedAs(kNumInt8, &i, 1e19L, 0), 1);
  // Starts at 5 so that the 0 expected below proves the load writes the imaginary part for a real
  // type too.
  long double imaginary = 5;
  const int32 n = 9;
  EXPECT_EQ(LoadNumAsExtended(kNumInt32, &n, &imaginary), 9);
  EXPECT_EQ(imaginary, 0);
}

using ConvertNumDeathTest = ::testing::Test;

// Each EXPECT_DEATH runs its statement in a child process, so the abort does not end the test, and
// the child's error output must match the message.
TEST_F(ConvertNumDeathTest, NonNumericTypesAndMissingDataAbort) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const double x = 1;
  double y;
  EXPECT_DEATH(ConvertNum(0, &x, kNumDouble, &y), "ConvertNum called with non-numeric");
  // 31 is 0x1F: without the 0x10 bit it leaves 15, which is no type. The 0x10 below leaves 0 in
  // the same way.
  EXPECT_DEATH(ConvertNum(kNumDouble, &x, 31, &y), "ConvertNum called with non-numeric");
  EXPECT_DEATH(ConvertNum(0x10, &x, kNumDouble, &y), "ConvertNum called with non-numeric");
  EXPECT_DEATH(ConvertNum(kNumDouble, nullptr, kNumDouble, &y), "ConvertNum called with Empty Data");
  EXPECT_DEATH(ConvertNum(kNumDouble, &x, kNumDouble, nullptr), "ConvertNum called with Empty Data");
}

}  // namespace
