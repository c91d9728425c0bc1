// Text to number under display-format codes, decimal records and the
// extent of a number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

// Checks the readers that take a whole text as one number, for floating, complex, integer and
// packed decimal targets. Most cases go through Read, which passes the string's bytes and length
// and supplies a fixed-format code and a point as defaults. A result of 1 means the text was
// accepted, and the tests check the stored value separately because a refused text can still store
// something, such as NaN. Bytes points into its argument, so the string must outlive every use of
// the pointer.
const uInt8 *Bytes(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }

// The type decides how out is filled, so it must match the variable the caller passes. A string
// built from a literal lives until the call returns, long enough for its bytes to be read.
int32 Read(const std::string &text, int32 type, void *out, int32 code = -2, uInt8 separator = '.') {
  return TextToNumCore(Bytes(text), int32(text.size()), type, out, code, separator);
}

// Result and value are separate because a refusal can store a number: "2.5" under code 64 returns
// 0 but leaves 2, the integer before the point.
struct DoubleCase {
  const char *text;
  int32 code;
  int32 result;
  double value;  // NaN: a NaN is stored
};

// An unfinished exponent spoils the whole text here, so "1.5e" is refused, while the stream
// scanner reads 1.5 and returns the 'e'. The row with 2.4703282292062328e-324 lies just above half
// the smallest denormal, so it must round up to 5e-324 and not down to zero.
TEST(TextNumberTest, DoublesFromText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const DoubleCase cases[] = {
      {"3.14", -2, 1, 3.14},
      {"  -2.5e3  ", -2, 1, -2500.0},
      {"+.5", -2, 1, 0.5},
      {"5.", -2, 1, 5.0},
      {"1E+4", 3, 1, 1e4},
      {"1e 3", 3, 1, 1e3},
      {"4.7m", -2, 1, 0.0047},
      {"4.7 k", -2, 1, 4700.0},
      {"2E", -2, 1, 2e18},  // an 'E' without digits is the exa prefix
      {"12abc", -2, 0, nan},
      {"", -2, 0, nan},
      {".", -2, 0, nan},
      {"1.5e", -2, 0, nan},
      {"1.5.3", -2, 0, nan},
      {"inf", -2, 1, inf},
      {"-INF", -2, 1, -inf},
      {"NaN", -2, 1, nan},
      {"-nan", -2, 0, nan},
      // Beyond the range: infinities and zeros.
      {"1e9999", -2, 1, inf},
      {"-1e99999999999999999999", -2, 1, -inf},
      {"1e-9999", -2, 1, 0.0},
      {"1e308", -2, 1, 1e308},
      {"1e309", -2, 1, inf},
      {"4.9406564584124654e-324", -2, 1, 5e-324},
      {"2.4703282292062328e-324", -2, 1, 5e-324},
      {"0.000000000000000000000000000000000000001", -2, 1, 1e-39},
      {"100000000000000000000000000000000", -2, 1, 1e32},
      // Integer radix codes read integers.
      {"ff", 66, 1, 255.0},
      {"99999999999", 64, 1, 99999999999.0},
      {"-5", 64, 1, -5.0},
      {"2.5", 64, 0, 2.0},
      // Time codes do not read real values.
      {"1.5", 200, 0, 0.0},
  };
  for (const DoubleCase &c : cases) {
    double value = 0;
    EXPECT_EQ(Read(c.text, kNumDouble, &value, c.code), c.result) << '"' << c.text << '"';
    // NaN never equals itself, so those rows need their own check.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value)) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

// The lengths would overflow any fixed digit buffer or exponent counter. 300 zeros after a 1 still
// make an ordinary double, while 20000 ones exceed the range and 20000 zeros after the point fall
// below it; all of them count as numbers.
TEST(TextNumberTest, VeryLongTextsGiveInfinitiesZerosOrTheirValue) {
  double value = 0;
  const std::string ones(20000, '1');
  EXPECT_EQ(Read(ones, kNumDouble, &value), 1);
  EXPECT_EQ(value, std::numeric_limits<double>::infinity());
  const std::string fraction = "0." + std::string(20000, '0') + "1";
  EXPECT_EQ(Read(fraction, kNumDouble, &value), 1);
  EXPECT_EQ(value, 0.0);
  const std::string wide = "1" + std::string(300, '0');
  EXPECT_EQ(Read(wide, kNumDouble, &value), 1);
  EXPECT_EQ(value, 1e300);
  const std::string digits = "1." + std::string(20000, '5') + "e-20000";
  EXPECT_EQ(Read(digits, kNumDouble, &value), 1);
  EXPECT_EQ(value, 0.0);
  const std::string exponentDigits = "1e" + std::string(20000, '9');
  EXPECT_EQ(Read(exponentDigits, kNumDouble, &value), 1);
  EXPECT_EQ(value, std::numeric_limits<double>::infinity());
}

TEST(TextNumberTest, OtherFloatingTypes) {
  float single = 0;
  EXPECT_EQ(Read("1e39", kNumSingle, &single), 1);
  EXPECT_EQ(single, std::numeric_limits<float>::infinity());
  EXPECT_EQ(Read("0.1", kNumSingle, &single), 1);
  EXPECT_EQ(single, 0.1f);
  uInt8 extended[10];
  EXPECT_EQ(Read("1e4000", kNumExtended, extended), 1);
  long double x = 0;
  // Only ten bytes hold the value; the rest of the long double stays as the zero set above.
  memcpy(&x, extended, 10);
  // 1e4000 is far beyond the range of a double, and the tolerance is finer than a double's
  // precision, so passing through one would fail.
  EXPECT_LT(fabsl(x / 1e4000L - 1), 1e-17L);
}

// A second part needs its trailing i, so "1 +2" is refused, and the polar form takes none. A lone
// "3 i" is purely imaginary. Each part may have its own prefix, as in "1k +2m i". A refusal stores
// NaN in both parts, so no half-read value remains.
TEST(TextNumberTest, ComplexForms) {
  struct Case {
    const char *text;
    int32 result;
    double re, im;
  } const cases[] = {
      {"1.0 +2.0 i", 1, 1.0, 2.0},
      {"1.0 -2.0 i", 1, 1.0, -2.0},
      {"0 + 0i", 1, 0.0, 0.0},
      {"1+2i", 1, 1.0, 2.0},
      {"2.5", 1, 2.5, 0.0},
      {"3 i", 1, 0.0, 3.0},
      {"3 arg 0", 1, 3.0, 0.0},
      {"2 ARG 0 ", 1, 2.0, 0.0},
      {"1k +2m i", 1, 1000.0, 0.002},
      {"1 +2", 0, NAN, NAN},
      {"1 +2 i x", 0, NAN, NAN},
      {"1 arg 2 i", 0, NAN, NAN},
      {"x", 0, NAN, NAN},
  };
  for (const Case &c : cases) {
    double value[2] = {};
    EXPECT_EQ(Read(c.text, kNumComplexDouble, value), c.result) << c.text;
    if (c.result) {
      EXPECT_EQ(value[0], c.re) << c.text;
      EXPECT_EQ(value[1], c.im) << c.text;
    } else {
      EXPECT_TRUE(std::isnan(value[0]) && std::isnan(value[1])) << c.text;
    }
  }
  double polar[2];
  EXPECT_EQ(Read("2 arg 1.5707963267948966", kNumComplexDouble, polar), 1);
  // The angle is pi/2 rounded to a double, so its cosine is tiny but not zero.
  EXPECT_NEAR(polar[0], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(polar[1], 2.0);
}

// Spaces around the number are accepted, other leftovers are not. Under the radix codes a
// full-width text is taken as bits, so ffffffff gives -1 in an int32. Decimal text beyond the
// range clamps and still returns 1.
TEST(TextNumberTest, IntegersByCode) {
  int32 i32 = 0;
  EXPECT_EQ(Read("  -42 ", kNumInt32, &i32), 1);
  EXPECT_EQ(i32, -42);
  EXPECT_EQ(Read("42x", kNumInt32, &i32), 0);
  EXPECT_EQ(Read("ffffffff", kNumInt32, &i32, 66), 1);
  EXPECT_EQ(i32, -1);
  EXPECT_EQ(Read("777", kNumInt32, &i32, 67), 1);
  EXPECT_EQ(i32, 0777);
  EXPECT_EQ(Read("101", kNumInt32, &i32, 68), 1);
  EXPECT_EQ(i32, 5);
  EXPECT_EQ(Read("", kNumInt32, &i32), 0);
  uInt8 u8 = 0;
  EXPECT_EQ(Read("300", kNumUInt8, &u8), 1);
  EXPECT_EQ(u8, 255);
  // 64-bit integers are read in full.
  int64 i64 = 0;
  EXPECT_EQ(Read("-9223372036854775807", kNumInt64, &i64), 1);
  EXPECT_EQ(i64, -9223372036854775807LL);
  EXPECT_EQ(Read("99999999999999999999", kNumInt64, &i64), 1);
  EXPECT_EQ(i64, std::numeric_limits<int64>::max());
  EXPECT_EQ(Read("-99999999999999999999", kNumInt64, &i64), 1);
  EXPECT_EQ(i64, std::numeric_limits<int64>::min());
  uInt64 u64 = 0;
  EXPECT_EQ(Read("18446744073709551615", kNumUInt64, &u64), 1);
  EXPECT_EQ(u64, ~uInt64(0));
  EXPECT_EQ(Read("FFFFFFFFFFFFFFFF", kNumInt64, &i64, 66), 1);
  EXPECT_EQ(i64, -1);
  // A complex type has no integer reading.
  double complexValue[2];
  EXPECT_EQ(Read("5", kNumComplexDouble, complexValue, 64), 0);
}

TEST(TextNumberTest, SeparatorAndPointAreBothAccepted) {
  double value = 0;
  EXPECT_EQ(Read("2,5", kNumDouble, &value, -2, ','), 1);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(Read("2.5", kNumDouble, &value, -2, ','), 1);
  EXPECT_EQ(value, 2.5);
  // With a point as separator the comma is an ordinary character, and the text is refused.
  EXPECT_EQ(Read("2,5", kNumDouble, &value, -2, '.'), 0);
}

// This reverses the exponent slot of number-to-text: the text holds 4.70, the slot holds -3, and
// together they give 0.0047. A slot of 100 supplies no exponent, so the value comes from the
// text's own 'm'.
TEST(TextNumberTest, SlotSuppliesTheExponentTheTextLeavesOut) {
  double value = 0;
  int32 slot = -3;
  const std::string text = "4.70";
  EXPECT_EQ(TextToNumSI(Bytes(text), 4, kNumDouble, &value, 102, '.', &slot), 1);
  EXPECT_EQ(value, 0.0047);
  slot = 100;
  const std::string si = "4.70m";
  EXPECT_EQ(TextToNumSI(Bytes(si), 5, kNumDouble, &value, 102, '.', &slot), 1);
  EXPECT_EQ(value, 0.0047);
}

// Null text leaves the output alone, while an empty text stores NaN.
TEST(TextNumberTest, NullTextReadsNothing) {
  double value = 1;
  EXPECT_EQ(TextToNum(nullptr, 3, kNumDouble, &value, -2), 0);
  EXPECT_EQ(value, 1);
}

// The extent covers the longest leading part that is a number, including spaces before it but not
// after it, so " + 12 " ends at 5. "1.5e" ends at 3 because the exponent has no digits, whereas
// "1e 3" is taken whole. "Infinity" ends after its first three letters.
TEST(TextNumberTest, NumberExtent) {
  struct Case {
    const char *text;
    int32 end;
  } const cases[] = {
      {"1.5e", 3},    {"1.5e-3x", 6}, {"-nan", 0},    {"nan1", 3},  {" + 12 ", 5}, {".5", 2},
      {".", 0},       {"-.e3", 0},    {"Infinity", 3}, {"1e 3", 4}, {"abc", 0},    {"7,5", 3},
  };
  for (const Case &c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(NumberExtent(Bytes(text), int32(text.size()), ',') - Bytes(text), c.end) << c.text;
  }
}

TEST(TextNumberTest, DecimalRecords) {
  PackedDecimal record;
  const std::string long1 = "1.234567890123456789";
  ASSERT_EQ(TextToDecRecord(Bytes(long1), int32(long1.size()), &record, '.'), 1);
  // The record keeps 17 digits, so the highest index is 16. Taken as an integer they need an
  // exponent of -16 to give 1.23 and so on, and the odd leading digit sits alone in byte 8.
  EXPECT_EQ(record.topIndex, 16);
  EXPECT_EQ(record.exponent, -16);
  EXPECT_EQ(record.bcd[0], 0x67);  // ...67: the 18th and 19th digits (8, 9) are dropped
  EXPECT_EQ(record.bcd[8], 0x01);

  const std::string negative = "-00120e2";
  ASSERT_EQ(TextToDecRecord(Bytes(negative), int32(negative.size()), &record, '.'), 1);
  // Leading zeros are dropped and trailing ones kept: 00120e2 becomes the digits 120 with exponent
  // 2, stored as 0x20 and 0x01.
  EXPECT_EQ(record.topIndex, 2);
  EXPECT_EQ(record.exponent, 2);
  EXPECT_EQ(record.bcd[0], 0x20);
  EXPECT_EQ(record.bcd[1], 0x01);
  EXPECT_EQ(record.bcd[9], 0x80);

  const std::string inf = "-Inf";
  ASSERT_EQ(TextToDecRecord(Bytes(inf), 4, &record, '.'), 1);
  // Infinity is marked by a reserved exponent, so code that uses the exponent as a power of ten
  // must test for it first.
  EXPECT_EQ(record.exponent, kDecimalInfinity);
  EXPECT_EQ(record.bcd[9], 0x80);

  const std::string partial = "12 ";
  // Even a trailing space is refused here, though the number readers accept one.
  EXPECT_EQ(TextToDecRecord(Bytes(partial), 3, &record, '.'), 0);
}

}  // namespace
