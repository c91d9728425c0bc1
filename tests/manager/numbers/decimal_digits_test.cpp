// Extended values as decimal digits and back, and the powers of ten
// behind both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "zr/fpu.h"

namespace {

constexpr long double kDecimalDigitsInf = std::numeric_limits<long double>::infinity();

// The record's digits from the top one down, as text.
std::string Digits(const PackedDecimal &d) {
  std::string s;
  for (int32 i = d.topIndex; i >= 0; --i) {
    const uInt8 byte = d.bcd[i / 2];
    s += char('0' + ((i & 1) ? byte >> 4 : byte & 0xF));
  }
  return s;
}

PackedDecimal Decimal(long double x, int32 digits) {
  PackedDecimal d;
  memset(&d, 0xEE, sizeof d);
  ExtToDecimal(x, digits, &d);
  return d;
}

struct DecimalCase {
  long double value;
  int32 digits;
  const char *expectedDigits;
  int32 exponent;  // of the last digit
  bool negative;
};

TEST(DecimalDigits, SignificantDigitsAndDigitsAfterThePoint) {
  const DecimalCase cases[] = {
      {999.96L, 3, "100", 1, false},   // rounding carries into a new digit
      {0.1L, 1, "1", -1, false},
      {12345.678L, 3, "123", 2, false},
      {-2.5L, 1, "2", 0, true},        // ties to even
      {3.5L, 1, "4", 0, false},
      {1000, 4, "1000", 0, false},     // right on a power of ten
      {1e-300L, 2, "10", -301, false},
      {0.999999999999999999L, 3, "100", -2, false},
      {123456789012345678.0L, 18, "123456789012345678", 0, false},
      {1e4000L, 5, "10000", 3996, false},
      {3.14159L, 0, "3", 0, false},    // digits after the point
      {3.14159L, -2, "314", -2, false},
      {-0.06L, -1, "1", -1, true},     // the first digit is below the last place
      {0.004L, -2, "000", -2, false},  // rounds to zero: 0.00
      {99.96L, -1, "1000", -1, false},
      {1e30L, -2, "100000000000000000", 13, false},  // more than 18 digits wanted: 18 given
  };
  for (const DecimalCase &c : cases) {
    const PackedDecimal d = Decimal(c.value, c.digits);
    EXPECT_EQ(Digits(d), c.expectedDigits) << double(c.value) << " " << c.digits;
    EXPECT_EQ(d.exponent, c.exponent) << double(c.value) << " " << c.digits;
    EXPECT_EQ((d.bcd[9] & 0x80) != 0, c.negative) << double(c.value);
  }
}

TEST(DecimalDigits, ZerosInfinitiesAndNaN) {
  PackedDecimal d = Decimal(0, 4);
  EXPECT_EQ(Digits(d), "0000");
  EXPECT_EQ(d.exponent, -3);
  d = Decimal(-0.0L, -2);
  EXPECT_EQ(Digits(d), "000");
  EXPECT_EQ(d.exponent, -2);
  d = Decimal(-kDecimalDigitsInf, 5);
  EXPECT_EQ(d.exponent, kDecimalInfinity);
  EXPECT_EQ(d.bcd[9], 0x80);
  d = Decimal(kDecimalDigitsInf, 5);
  EXPECT_EQ(d.exponent, kDecimalInfinity);
  EXPECT_EQ(d.bcd[9], 0);
  d = Decimal(std::nanl(""), 5);
  EXPECT_EQ(d.exponent, kDecimalNaN);
  // A huge number of places never asks for more than 18 digits.
  d = Decimal(0.5L, -100000);
  EXPECT_LE(d.topIndex, 17);
  EXPECT_EQ(Digits(d).substr(0, 2), "50");
}

TEST(DecimalDigits, DenormalsAndTheLargestValue) {
  const ExtReal smallest = MakeExtReal(0, 1);
  PackedDecimal d = Decimal(ExtLoad(&smallest), 5);
  EXPECT_EQ(Digits(d), "36452");  // 3.6452e-4951
  EXPECT_EQ(d.exponent + d.topIndex, -4951);
  const ExtReal largest = MakeExtReal(0x7FFE, ~uInt64(0));
  d = Decimal(ExtLoad(&largest), 5);
  EXPECT_EQ(Digits(d), "11897");  // 1.1897e4932
  EXPECT_EQ(d.exponent + d.topIndex, 4932);
}

PackedDecimal Record(const char *digits, int32 exponent, bool negative) {
  PackedDecimal d = {};
  const int32 n = int32(strlen(digits));
  for (int32 i = 0; i < n; ++i) {
    const uInt8 digit = uInt8(digits[n - 1 - i] - '0');
    d.bcd[i / 2] |= (i & 1) ? uInt8(digit << 4) : digit;
  }
  d.bcd[9] = negative ? 0x80 : 0;
  d.exponent = int16(exponent);
  d.topIndex = int16(n - 1);
  return d;
}

TEST(DecimalDigits, RecordToValue) {
  PackedDecimal d = Record("15", -1, false);
  EXPECT_EQ(DecimalToExt(&d), 1.5L);
  d = Record("1", -1, true);
  EXPECT_EQ(DecimalToExt(&d), -0.1L);
  d = Record("123456789012345678", 0, false);
  EXPECT_EQ(DecimalToExt(&d), 123456789012345678.0L);
  // Large powers are products of rounded squares: within a few units in
  // the last place.
  d = Record("1", 4932, false);
  EXPECT_NEAR(double(DecimalToExt(&d) / 1e4932L - 1), 0, 1e-17);
  d = Record("1", -4950, false);  // a denormal
  EXPECT_GT(DecimalToExt(&d), 0);
  EXPECT_LT(DecimalToExt(&d), 1e-4940L);
  d = Record("1", 4933, false);
  EXPECT_EQ(DecimalToExt(&d), kDecimalDigitsInf);
  d = Record("5", 32000, true);  // far beyond the table
  EXPECT_EQ(DecimalToExt(&d), -kDecimalDigitsInf);
  d = Record("5", -32000, false);
  EXPECT_EQ(DecimalToExt(&d), 0);
  d = Record("0", 0, true);
  EXPECT_TRUE(std::signbit(DecimalToExt(&d)));
  d = Record("", kDecimalInfinity, true);
  EXPECT_EQ(DecimalToExt(&d), -kDecimalDigitsInf);
  d = Record("", kDecimalNaN, false);
  EXPECT_TRUE(std::isnan(DecimalToExt(&d)));
}

TEST(DecimalDigits, PowersOfTenUpToTenToTheSixteenAreExact) {
  PowersOfTenInit();
  long double p = 1;
  for (int32 n = 0; n <= 27; ++n, p *= 10) {
    EXPECT_EQ(ScaleByPowerOfTen(1, n), p) << n;  // exact in 64 significand bits up to 10^27
    EXPECT_EQ(ScaleByPowerOfTen(p, -n), 1) << n;
  }
}

// 17 significant digits identify every double: a fixed-seed sample goes to
// digits and back without changing a bit.
TEST(DecimalDigits, DoublesSurviveSeventeenDigitsAndBack) {
  std::mt19937_64 random(20261212);
  int32 failures = 0;
  for (int32 i = 0; i < 5000; ++i) {
    uInt64 bits = random();
    double x;
    memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    PackedDecimal d;
    ExtToDecimal(x, 17, &d);
    const double back = double(DecimalToExt(&d));
    if (memcmp(&back, &x, sizeof x) != 0 && ++failures <= 5) {
      ADD_FAILURE() << "bits " << std::hex << bits << " digits " << Digits(d) << " exponent " << std::dec
                    << d.exponent;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
