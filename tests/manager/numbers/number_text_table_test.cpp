// Number to text: the display-format families, integer texts, complex and
// polar values, and the limits of the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/manager/numbers/typed_number.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

// Pins the exact strings that number-to-text conversion writes for each format family, value type
// and buffer size. The format table and the separator test go through this helper, which fills its
// buffer with 'x' first, so the length check against strlen passes only if the text ends where the
// converter says. Tests of buffer sizes, null values or the exponent slot call the converters
// directly, because this helper hides those arguments. The later tests cover the plain integer
// writers, conversion to 32-bit integers, packed decimal records and the inputs that end the
// process.
std::string Text(const Typed &v, int32 code, uInt8 separator = '.') {
  char buffer[256];
  memset(buffer, 'x', sizeof buffer);
  const int32 length = NumToTextCore(v.bytes, v.type, code, buffer, sizeof buffer, separator, nullptr);
  EXPECT_EQ(length, int32(strlen(buffer)));
  return buffer;
}

// A row pairs a value, stored with its numeric type, with a format code. The type matters as much
// as the value: -1 under code 66 gives FF as int8 but FFFFFFFF as a double.
struct Case {
  Typed value;
  int32 code;
  const char *text;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kNumberTextTableInf = std::numeric_limits<double>::infinity();

// In these rows 64 to 68 select signed decimal, unsigned decimal, hexadecimal, octal and binary.
// Zero and small negative codes count decimals, small positive codes count significant digits.
// From 100 and from 131 the excess is the number of decimals, so 102 turns 0.0047 into 4.70m and
// 132 turns 12345 into 12.3E+3. The polar codes work the same way from -100: -98 gives two
// decimals.
TEST(NumberTextTest, FamiliesWriteTheirForms) {
  // Rounding can carry into a new digit and the exponent must follow: 999.96 at three digits
  // becomes 1000 and is written 1.00E+3, and 999999 under 131 becomes 1E+6. The polar rows write
  // magnitude and angle in radians, so 0+2i is 2.00 at 1.57.
  const Case cases[] = {
      // Integer radix codes.
      {Make<int16>(kNumInt16, -5), 64, "-5"},
      {Make<int16>(kNumInt16, -5), 66, "FFFB"},
      {Make<int8>(kNumInt8, -1), 66, "FF"},
      {Make<double>(kNumDouble, -1.0), 66, "FFFFFFFF"},
      {Make<double>(kNumDouble, 255.0), 67, "377"},
      {Make<uInt8>(kNumUInt8, 5), 68, "101"},
      {Make<uInt32>(kNumUInt32, 4000000000u), 64, "4000000000"},  // unsigned types as 65
      {Make<int32>(kNumInt32, -1), 65, "4294967295"},
      {Make<double>(kNumDouble, 2.5), 64, "2"},  // ties to even
      {Make<double>(kNumDouble, 1e20), 65, "4294967295"},
      {Make<double>(kNumComplexDouble, 7.0, 3.0), 66, "7"},  // the real part
      // 64-bit integers in full.
      {Make<int64>(kNumInt64, (int64(1) << 32) + 7), 64, "4294967303"},
      {Make<int64>(kNumInt64, std::numeric_limits<int64>::min()), 64, "-9223372036854775808"},
      {Make<uInt64>(kNumUInt64, ~uInt64(0)), 64, "18446744073709551615"},
      {Make<int64>(kNumInt64, -1), 66, "FFFFFFFFFFFFFFFF"},
      {Make<uInt64>(kNumUInt64, uInt64(1) << 63), 67, "1000000000000000000000"},
      // Fixed.
      {Make<double>(kNumDouble, 3.14159), -2, "3.14"},
      {Make<double>(kNumDouble, 3.14159), 0, "3"},
      {Make<double>(kNumDouble, 0.05), -3, "0.050"},
      {Make<double>(kNumDouble, 0.996), -2, "1.00"},
      {Make<double>(kNumDouble, 0.0), -2, "0.00"},
      {Make<double>(kNumDouble, 1234567.0), -1, "1234567.0"},
      {Make<double>(kNumDouble, -0.25), -1, "-0.2"},  // ties to even
      {Make<double>(kNumDouble, 0.0004), -2, "0.00"},
      {Make<int32>(kNumInt32, -42), -1, "-42.0"},
      {Make<double>(kNumDouble, 1e300), -2, "1.00E+300"},  // too wide: exponent form, 3 digits
      {Make<double>(kNumDouble, 1.2359e300), -2, "1.24E+300"},
      // Exponent.
      {Make<double>(kNumDouble, 12345.678), 3, "1.23E+4"},
      {Make<double>(kNumDouble, 12345.678), 1, "1E+4"},
      {Make<double>(kNumDouble, 999.96), 3, "1.00E+3"},
      {Make<double>(kNumDouble, 0.1), 1, "1E-1"},
      {Make<double>(kNumDouble, -2.5e-300), 2, "-2.5E-300"},
      {Make<double>(kNumDouble, 0.0), 3, "0.00E+0"},
      {Make<double>(kNumDouble, 5e-324), 4, "4.941E-324"},
      {Make<double>(kNumDouble, 1.0), 20, "1.0000000000000000000E+0"},
      // Engineering and SI.
      {Make<double>(kNumDouble, 12345.0), 131, "12E+3"},
      {Make<double>(kNumDouble, 12345.0), 132, "12.3E+3"},
      {Make<double>(kNumDouble, 999999.0), 131, "1E+6"},
      {Make<double>(kNumDouble, 0.5), 131, "500E-3"},
      {Make<double>(kNumDouble, -4.2), 133, "-4.20E+0"},
      {Make<double>(kNumDouble, 0.0047), 102, "4.70m"},
      {Make<double>(kNumDouble, 47000.0), 101, "47.0k"},
      {Make<double>(kNumDouble, 3.0), 100, "3"},
      {Make<double>(kNumDouble, 1e30), 101, "1.0E+30"},  // beyond the prefixes
      {Make<double>(kNumDouble, kNumberTextTableInf), 131, "Inf"},
      // Special values.
      {Make<double>(kNumDouble, kNaN), -2, "NaN"},
      {Make<double>(kNumDouble, -kNumberTextTableInf), -2, "-Inf"},
      {Make<double>(kNumDouble, kNumberTextTableInf), 5, "Inf"},
      {Make<float>(kNumSingle, -kNumberTextTableInf), 131, "-Inf"},
      // Complex and polar.
      {Make<double>(kNumComplexDouble, 1.0, -2.0), -1, "1.0 -2.0 i"},
      {Make<float>(kNumComplexSingle, 1.5f, 2.0f), -1, "1.5 +2.0 i"},
      {Make<double>(kNumComplexDouble, 0.0, 2.0), -98, "2.00 arg 1.57"},
      {Make<double>(kNumComplexDouble, -3.0, 0.0), -97, "3.000 arg 3.142"},
      {Make<double>(kNumComplexDouble, 12345.0, 0.5), 131, "12E+3 +500E-3 i"},
      {Make<double>(kNumComplexDouble, 1.0, 2.0), 203, "1.000 +2.000 i"},  // time codes: fixed
  };
  // Inf and -Inf are each expected under two different codes, so the message names the code to
  // tell the rows apart.
  for (const Case &c : cases) EXPECT_EQ(Text(c.value, c.code), c.text) << "code " << c.code;
}

// The separator replaces the point in the fixed, exponent and SI forms alike, while the exponent
// or prefix letter after it stays the same.
TEST(NumberTextTest, SeparatorIsTheGivenOne) {
  EXPECT_EQ(Text(Make<double>(kNumDouble, 3.14159), -2, ','), "3,14");
  EXPECT_EQ(Text(Make<double>(kNumDouble, 12345.0), 3, ','), "1,23E+4");
  EXPECT_EQ(Text(Make<double>(kNumDouble, 0.0047), 102, ','), "4,70m");
}

// A result of 0 means nothing was written, not even a terminator, so a caller must not read the
// buffer then. Complex values differ: the table above expects fixed text for one under code 203.
TEST(NumberTextTest, TimeCodesLeaveRealValuesUnwritten) {
  double value = 1.5;
  char buffer[16] = "untouched";
  EXPECT_EQ(NumToText(&value, kNumDouble, 200, buffer, sizeof buffer), 0);
  EXPECT_EQ(NumToText(&value, kNumDouble, 600, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
}

// A null value ignores the two decimals that -2 asks for and gives a bare 0, where a real zero
// gives 0.00. The complex form, 0 + 0i, is one that the text reader accepts.
TEST(NumberTextTest, NullValueIsZero) {
  char buffer[32];
  EXPECT_EQ(NumToText(nullptr, kNumDouble, -2, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(NumToText(nullptr, kNumComplexDouble, -2, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "0 + 0i");
}

// The unit is written whole or not at all. Size 11 holds ten characters and the terminator
// exactly; at size 10 both parts stay, the unit is dropped, and only the returned 8 instead of 10
// shows it.
TEST(NumberTextTest, ImaginaryUnitNeedsRoomBelowTheSize) {
  const double parts[2] = {1.0, -2.0};
  char buffer[16];
  // "1.0 -2.0" is 8 bytes; " i" and the NUL need 3 more.
  EXPECT_EQ(NumToTextCore(parts, kNumComplexDouble, -1, buffer, 11, '.', nullptr), 10);
  EXPECT_STREQ(buffer, "1.0 -2.0 i");
  EXPECT_EQ(NumToTextCore(parts, kNumComplexDouble, -1, buffer, 10, '.', nullptr), 8);
  EXPECT_STREQ(buffer, "1.0 -2.0");
}

// A small buffer moves wide fixed texts to the exponent form rather than
// past its end.
TEST(NumberTextTest, SmallBufferChoosesTheExponentForm) {
  const double value = 1234567.0;
  char buffer[12];
  // The fixed text takes 10 characters and a terminator, so it fits in 12.
  EXPECT_EQ(NumToTextCore(&value, kNumDouble, -2, buffer, 12, '.', nullptr), 10);
  EXPECT_STREQ(buffer, "1234567.00");
  // 10 bytes: too few for the fixed form, and room for 2 digits.
  EXPECT_EQ(NumToTextCore(&value, kNumDouble, -2, buffer, 10, '.', nullptr), 6);
  // With ample room -2 gives three digits in the exponent form, as in 1.00E+300; here the smaller
  // size brings that down to two.
  EXPECT_STREQ(buffer, "1.2E+6");
}

// The full text would be 64 binary digits. Size 5 leaves room for four and the terminator, and the
// result counts the digits written, not those needed. Since every digit is 1, the expected text
// does not depend on which end of the number is kept.
TEST(NumberTextTest, RadixTextIsCutToTheBuffer) {
  const uInt64 value = ~uInt64(0);
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(NumToTextCore(&value, kNumUInt64, 68, buffer, 5, '.', nullptr), 4);
  EXPECT_STREQ(buffer, "1111");
  // Index 5 is the first byte past the size given, so it must still hold the fill.
  EXPECT_EQ(buffer[5], 'x');
}

// With a slot, the caller receives the power of ten separately and the text holds only the
// mantissa: 0.0047 is 4.70 with -3 in the slot. Because the slot is read as well as written, it
// must be set before each call.
TEST(NumberTextTest, ExponentSlotTakesTheEngineeringExponent) {
  const double value = 0.0047;
  char buffer[64];
  int32 slot = 0;
  EXPECT_EQ(NumToTextCore(&value, kNumDouble, 102, buffer, sizeof buffer, '.', &slot), 4);
  EXPECT_STREQ(buffer, "4.70");
  EXPECT_EQ(slot, -3);

  // The slot's value on entry is added to the value's exponent.
  slot = 3;
  // The value's own exponent of -3 and the 3 passed in add up to 0.
  NumToTextCore(&value, kNumDouble, 133, buffer, sizeof buffer, '.', &slot);
  EXPECT_STREQ(buffer, "4.70");
  EXPECT_EQ(slot, 0);

  // Out of the slot's range the text carries the exponent and the slot 0.
  const double large = 4.7e40;
  slot = 0;
  // 4.7e40 is 47.00 times ten to the 39th, and that exponent stays in the text.
  NumToTextCore(&large, kNumDouble, 133, buffer, sizeof buffer, '.', &slot);
  EXPECT_STREQ(buffer, "47.00E+39");
  EXPECT_EQ(slot, 0);

  // 100 is no slot: the SI form writes its letter.
  slot = 100;
  // The expected text carries its exponent as E-3; without a slot the same value and code give
  // 4.70m in the format table.
  NumToTextCore(&value, kNumDouble, 102, buffer, sizeof buffer, '.', &slot);
  EXPECT_STREQ(buffer, "4.70E-3");
}

// One slot can serve both parts only if they share an exponent. 4700 needs 3 and 0.002 needs -3,
// so each part writes its own and the slot reports 0.
TEST(NumberTextTest, ComplexPartsNeedingDifferentExponentsKeepThem) {
  const double parts[2] = {4700.0, 0.002};
  char buffer[64];
  int32 slot = 0;
  NumToTextCore(parts, kNumComplexDouble, 132, buffer, sizeof buffer, '.', &slot);
  EXPECT_STREQ(buffer, "4.7E+3 +2.0E-3 i");
  EXPECT_EQ(slot, 0);
  const double same[2] = {4700.0, 2000.0};
  // The slot enters this call as the 0 checked just above; any other value would be added to the
  // shared exponent of 3.
  NumToTextCore(same, kNumComplexDouble, 132, buffer, sizeof buffer, '.', &slot);
  EXPECT_STREQ(buffer, "4.7 +2.0 i");
  EXPECT_EQ(slot, 3);
}

TEST(NumberTextTest, IntegerTexts) {
  char buffer[40];
  // The magnitude 2147483648 does not fit a signed 32-bit integer, so the smallest value cannot
  // simply be negated and written.
  EXPECT_EQ(IntToDecStr(std::numeric_limits<int32>::min(), buffer), 11);
  EXPECT_STREQ(buffer, "-2147483648");
  EXPECT_EQ(UIntToDecStr(0, buffer), 1);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(UIntToHexStr(0xDEADBEEF, buffer), 8);
  EXPECT_STREQ(buffer, "DEADBEEF");
  EXPECT_EQ(UIntToOctStr(8, buffer), 2);
  EXPECT_STREQ(buffer, "10");
  EXPECT_EQ(UIntToBinStr(0x80000000u, buffer), 32);
  EXPECT_EQ(std::string(buffer), "1" + std::string(31, '0'));
}

// Digits of wide values come from 64-bit division until the rest fits 32
// bits: the texts on both sides of that edge, in every radix.
TEST(NumberTextTest, WideIntegerTextsAcrossThe32BitEdge) {
  struct Case {
    uInt64 value;
    int32 radix;
    const char *text;
  };
  const Case cases[] = {
      {0xFFFFFFFFull, 10, "4294967295"},
      {0x100000000ull, 10, "4294967296"},
      {10000000000ull, 10, "10000000000"},
      {12345678901234ull, 10, "12345678901234"},
      {0xFFFFFFFFFFFFFFFFull, 10, "18446744073709551615"},
      {0xFFFFFFFFull, 16, "FFFFFFFF"},
      {0x100000000ull, 16, "100000000"},
      {0x123456789ABCDEF0ull, 16, "123456789ABCDEF0"},
      {0xFFFFFFFFull, 8, "37777777777"},
      {0x100000000ull, 8, "40000000000"},
      {0xFFFFFFFFFFFFFFFFull, 8, "1777777777777777777777"},
      {0x100000001ull, 2, "100000000000000000000000000000001"},
  };
  for (const Case &c : cases) {
    // The longest possible text is 64 binary digits and a terminator.
    char buffer[72];
    EXPECT_EQ(UInt64ToRadixStr(c.value, c.radix, buffer), int32(std::strlen(c.text))) << c.text;
    EXPECT_STREQ(buffer, c.text);
  }
  char buffer[24];
  EXPECT_EQ(Int64ToDecStr(std::numeric_limits<int64>::min(), buffer), 20);
  EXPECT_STREQ(buffer, "-9223372036854775808");
  // The magnitude here is 2 to the 32nd, the first that no longer fits 32 bits, now reached
  // through the signed writer.
  EXPECT_EQ(Int64ToDecStr(-4294967296ll, buffer), 11);
  EXPECT_STREQ(buffer, "-4294967296");
}

// Integers and doubles leave the 32-bit range in different ways. A wide integer keeps its low 32
// bits, so 2 to the 32nd plus 7 becomes 7, and a negative int16 read as unsigned is sign-extended.
// Doubles are clamped instead: 1e12 gives the largest int32 and -3.0 as unsigned gives 0. A null
// pointer counts as zero.
TEST(NumberTextTest, NumAsInt) {
  const int16 small = -5;
  const int64 wide = (int64(1) << 32) + 7;
  const double big = 1e12;
  const double negative = -3.0;
  EXPECT_EQ(NumAsI32(kNumInt16, &small), -5);
  EXPECT_EQ(NumAsU32(kNumInt16, &small), 0xFFFFFFFBu);
  EXPECT_EQ(NumAsI32(kNumInt64, &wide), 7);
  EXPECT_EQ(NumAsI32(kNumDouble, &big), std::numeric_limits<int32>::max());
  EXPECT_EQ(NumAsU32(kNumDouble, &negative), 0u);
  EXPECT_EQ(NumAsI32(kNumDouble, nullptr), 0);
}

TEST(NumberTextTest, DecRecordForms) {
  // 12345 * 10^-2 = 123.45
  PackedDecimal record = {{0x45, 0x23, 0x01}, -2, 4};
  char buffer[64];
  DecRecordToText(&record, -1, buffer, sizeof buffer, '.');
  EXPECT_STREQ(buffer, "123.4");  // the record's digits, not rounded again
  DecRecordToText(&record, 4, buffer, sizeof buffer, '.');
  EXPECT_STREQ(buffer, "1.234E+2");
  DecRecordToText(&record, -4, buffer, sizeof buffer, '.');
  EXPECT_STREQ(buffer, "123.4500");
  // The top bit of the last byte is the sign; the digits stay as they were.
  record.bcd[9] = 0x80;
  DecRecordToText(&record, 0, buffer, sizeof buffer, '.');
  EXPECT_STREQ(buffer, "-123");
}

using NumberTextDeathTest = ::testing::Test;

// The fast style forks and runs the statement at once in the child. Each case must exit with code
// 1 and print the given words to standard error.
TEST_F(NumberTextDeathTest, InconsistentRecordsAndOverflowAbort) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The low half of 0x4A is 10, which is no decimal digit, and a highest index of 1 brings it into
  // use.
  PackedDecimal bad = {{0x4A}, 0, 1};
  char buffer[64];
  EXPECT_EXIT(DecRecordToText(&bad, 3, buffer, sizeof buffer, '.'), ::testing::ExitedWithCode(1), "bad pdr");
  // Even with one digit, each part needs 7 characters, such as -2E+300, so two of them cannot fit
  // in 12 bytes.
  const double parts[2] = {-1.5e300, -2.5e300};
  EXPECT_EXIT(NumToTextCore(parts, kNumComplexDouble, 5, buffer, 12, '.', nullptr), ::testing::ExitedWithCode(1),
              "buffer overflow");
}

}  // namespace
