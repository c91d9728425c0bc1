// The number scanners at a text cursor and on byte streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/engine_setup.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/run_time_routine_table.h"
#include "zr/streams.h"

namespace {

using ScanProc = int64 (*)(const uInt8 **, int32, int32);

// One call of a scanner with what it must return and how far it must move the cursor. Zero bytes
// used is how a row tells "no number" from a number that happens to be 0.
struct ScanCase {
  ScanProc scan;
  const char *text;
  int32 type;
  int64 value;
  int32 used;  // bytes the cursor moved
};

// Values past the type's range clamp to its limits, so 300 as uInt8 is 255. Negative text for an
// unsigned type depends on the width: -5 wraps to 4294967291 as uInt32 but clamps to 0 as uInt16.
// Since the scanners return int64, the largest uInt64 appears as -1.
TEST(TextNumberScannerTest, IntegerScanners) {
  // Hexadecimal text that fits the type's width is taken as bits, so ffffffff is -1 as int32, and
  // one digit more clamps to the signed maximum. The int8 row returns 255 for FF without extending
  // the sign. Scanning stops at the first digit outside the radix: octal 178 reads 17, which is
  // 15, and uses two bytes.
  const ScanCase cases[] = {
      {DecStrToNum, "  -42", kNumInt32, -42, 5},
      {DecStrToNum, "abc", kNumInt32, 0, 0},
      {DecStrToNum, "  -x", kNumInt32, 0, 0},
      {DecStrToNum, "+7 ", kNumInt32, 7, 2},
      {DecStrToNum, "99999999999", kNumInt32, 2147483647, 11},
      {DecStrToNum, "-99999999999", kNumInt32, -2147483647 - 1, 12},
      {DecStrToNum, "4294967295", kNumUInt32, 4294967295LL, 10},
      {DecStrToNum, "99999999999", kNumUInt32, 4294967295LL, 11},
      {DecStrToNum, "-5", kNumUInt32, 4294967291LL, 2},
      {DecStrToNum, "300", kNumUInt8, 255, 3},
      {DecStrToNum, "-200", kNumInt8, -128, 4},
      {DecStrToNum, "-5", kNumUInt16, 0, 2},
      {DecStrToNum, "40000", kNumInt16, 32767, 5},
      {DecStrToNum, "-9223372036854775808", kNumInt64, std::numeric_limits<int64>::min(), 20},
      {DecStrToNum, "9223372036854775808", kNumInt64, std::numeric_limits<int64>::max(), 19},
      {DecStrToNum, "18446744073709551615", kNumUInt64, -1, 20},
      {DecStrToNum, "123456789012", kNumUInt64, 123456789012LL, 12},
      {ScanUnsigned, " 12", kNumInt32, 12, 3},
      {ScanUnsigned, "-12", kNumInt32, 0, 0},
      {ScanUnsigned, "300", kNumInt8, 127, 3},
      {ScanUnsigned, "70000", kNumUInt16, 65535, 5},
      {ScanHex, "FF", kNumInt8, 255, 2},
      {ScanHex, "1FF", kNumInt8, 127, 3},
      {ScanHex, "-ff", kNumInt16, -255, 3},
      {ScanHex, "ffffffff", kNumInt32, -1, 8},
      {ScanHex, "1ffffffff", kNumInt32, 0x7FFFFFFF, 9},
      {ScanHex, "1ffffffff", kNumUInt32, 0xFFFFFFFFLL, 9},
      {ScanHex, "aBcDeFg", kNumUInt32, 0xABCDEF, 6},
      {ScanHex, "ffffffffffffffff", kNumInt64, -1, 16},
      {ScanHex, "1ffffffffffffffff", kNumInt64, std::numeric_limits<int64>::max(), 17},
      {ScanOct, "178", kNumInt32, 15, 2},
      {ScanOct, "8", kNumInt32, 0, 0},
      {ScanBin, "1012", kNumInt32, 5, 3},
      {ScanBin, "-11", kNumInt32, -3, 3},
  };
  for (const ScanCase &c : cases) {
    const uInt8 *start = reinterpret_cast<const uInt8 *>(c.text);
    const uInt8 *cursor = start;
    EXPECT_EQ(c.scan(&cursor, int32(strlen(c.text)), c.type), c.value) << c.text;
    // Leading spaces count as used only when a number follows: "  -42" moves the cursor by 5, but
    // "  -x" leaves it at the start, before the spaces and the sign.
    EXPECT_EQ(cursor - start, c.used) << c.text;
  }
}

TEST(TextNumberScannerTest, ScannersStopAtTheLength) {
  const char text[] = "12345";
  const uInt8 *cursor = reinterpret_cast<const uInt8 *>(text);
  EXPECT_EQ(DecStrToNum(&cursor, 3, kNumInt32), 123);
  EXPECT_EQ(cursor, reinterpret_cast<const uInt8 *>(text) + 3);
}

// The value reaches its limit after ten digits, yet the cursor must still pass all 20000, or the
// caller would take the remaining nines for a second number.
TEST(TextNumberScannerTest, DigitsPastSaturationAreReadAndIgnored) {
  const std::string text = std::string(20000, '9') + "x";
  const uInt8 *cursor = reinterpret_cast<const uInt8 *>(text.data());
  EXPECT_EQ(DecStrToNum(&cursor, int32(text.size()), kNumInt32), 2147483647);
  EXPECT_EQ(*cursor, 'x');
}

// The scanner takes the longest number at the cursor and leaves the rest, unlike the whole-text
// readers, which refuse trailing letters.
TEST(TextNumberScannerTest, FloatScanner) {
  const char text[] = " 2.5e1rest";
  const uInt8 *cursor = reinterpret_cast<const uInt8 *>(text);
  double value = 0;
  EXPECT_EQ(ScanFloatSep(&cursor, int32(strlen(text)), kNumDouble, &value, '.'), 1);
  EXPECT_EQ(value, 25.0);
  EXPECT_STREQ(reinterpret_cast<const char *>(cursor), "rest");

  // No number: NaN and the cursor stays.
  cursor = reinterpret_cast<const uInt8 *>(text) + 6;
  EXPECT_EQ(ScanFloatSep(&cursor, 4, kNumDouble, &value, '.'), 0);
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(cursor, reinterpret_cast<const uInt8 *>(text) + 6);

  // A prefix letter only with the flag above 0xFFFF.
  const char si[] = "3.3kOhm";
  cursor = reinterpret_cast<const uInt8 *>(si);
  EXPECT_EQ(ScanFloatSep(&cursor, 7, kNumDouble, &value, '.'), 1);
  EXPECT_EQ(value, 3.3);
  // Without the flag the 'k' stays unread for the caller, so the cursor stops after "3.3".
  EXPECT_EQ(cursor - reinterpret_cast<const uInt8 *>(si), 3);
  cursor = reinterpret_cast<const uInt8 *>("3.3k Ohm");
  // The flag is combined with the type in one argument; the 'k' then multiplies by 1000 and is
  // consumed.
  EXPECT_EQ(ScanFloatSep(&cursor, 8, kNumDouble | kScanFloatSIFlag, &value, '.'), 1);
  EXPECT_EQ(value, 3300.0);
  EXPECT_EQ(*cursor, ' ');

  // Stored in the type, and the default separator or '.'.
  int16 small = 0;
  cursor = reinterpret_cast<const uInt8 *>("1e9");
  // The float syntax is accepted for an integer type too, and 1e9 clamps to the int16 maximum when
  // stored.
  EXPECT_EQ(ScanFloat(&cursor, 3, false, kNumInt16, &small), 1);
  EXPECT_EQ(small, 32767);
}

// The table holds untyped pointers, so the compiler cannot notice two scanners in each other's
// slots; these comparisons do.
TEST(TextNumberScannerTest, RoutineTableSlots) {
  EXPECT_EQ(RunTimeRoutineTable()[kSlotDecStrToNum], reinterpret_cast<void *>(DecStrToNum));
  EXPECT_EQ(RunTimeRoutineTable()[kSlotScanUnsigned], reinterpret_cast<void *>(ScanUnsigned));
  EXPECT_EQ(RunTimeRoutineTable()[kSlotScanHex], reinterpret_cast<void *>(ScanHex));
  EXPECT_EQ(RunTimeRoutineTable()[kSlotScanOct], reinterpret_cast<void *>(ScanOct));
  EXPECT_EQ(RunTimeRoutineTable()[kSlotScanFloat], reinterpret_cast<void *>(ScanFloat));
}

class StreamScannerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  // The non-const reference refuses temporaries, so the bytes handed to the stream belong to a
  // string that the test keeps alive.
  MemByteStream Over(std::string &text) { return MemByteStream(text.data(), int32(text.size())); }
};

// Each successful scan consumes the spaces before its number and stops right after the last digit:
// position 5 after -42, 8 after ff and 12 after 101.
TEST_F(StreamScannerTest, IntegersAdvanceOnlyPastWhatTheyRead) {
  std::string text = "  -42 ff 101 x";
  MemByteStream stream = Over(text);
  EXPECT_EQ(StreamScanDec(&stream, 100, kNumInt32), -42);
  EXPECT_EQ(stream.Position(), 5);
  EXPECT_EQ(StreamScanHex(&stream, 100, kNumInt32), 255);
  EXPECT_EQ(StreamScanBin(&stream, 100, kNumInt32), 5);
  EXPECT_EQ(stream.Position(), 12);
  EXPECT_EQ(StreamScanOct(&stream, 100, kNumInt32), 0);
  EXPECT_EQ(stream.Position(), 12);  // nothing read: not moved, spaces included
  EXPECT_EQ(StreamScanUnsigned(&stream, 100, kNumInt32), 0);
  EXPECT_EQ(stream.Position(), 12);
}

// The second argument limits the bytes read, so 4 cuts 123456 to 1234 and leaves 56 in the stream.
// A width of 0 reads nothing and gives 0 without moving.
TEST_F(StreamScannerTest, WidthLimitsTheDigits) {
  std::string text = "123456";
  MemByteStream stream = Over(text);
  EXPECT_EQ(StreamScanDec(&stream, 4, kNumInt32), 1234);
  EXPECT_EQ(stream.Position(), 4);
  EXPECT_EQ(StreamScanDec(&stream, 0, kNumInt32), 0);
  EXPECT_EQ(stream.Position(), 4);
}

TEST_F(StreamScannerTest, FloatsAndTheirExtent) {
  std::string text = "1.5e-3x 2,5";
  MemByteStream stream = Over(text);
  // Measuring the extent only looks ahead; the position must still be 0 so that the scan below can
  // read the same six bytes.
  EXPECT_EQ(StreamNumberText(&stream, 100, '.'), 6);
  EXPECT_EQ(stream.Position(), 0);
  double value = 0;
  EXPECT_EQ(StreamScanFloat(&stream, 100, kNumDouble, &value, '.'), 1);
  EXPECT_EQ(value, 1.5e-3);
  EXPECT_EQ(stream.Position(), 6);
  // "x" is no number: NaN, position kept.
  EXPECT_EQ(StreamScanFloat(&stream, 100, kNumDouble, &value, '.'), 0);
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(stream.Position(), 6);
  // The failed scan left the 'x' in place, so the test steps over it before reading 2,5 with a
  // comma separator.
  ASSERT_EQ(stream.Skip(1), kErrNone);
  EXPECT_EQ(StreamScanFloat(&stream, 100, kNumDouble, &value, ','), 1);
  EXPECT_EQ(value, 2.5);
  // "1.5e" gives back the 'e' it looked at.
  std::string partial = "1.5e+";
  MemByteStream second = Over(partial);
  EXPECT_EQ(StreamScanFloat(&second, 100, kNumDouble, &value, '.'), 1);
  // Both the 'e' and the '+' are returned, leaving the position right after "1.5".
  EXPECT_EQ(second.Position(), 3);
}

// Numbers longer than any buffer are read whole, not cut or refused.
TEST_F(StreamScannerTest, VeryLongNumbers) {
  std::string text = std::string(20000, '7') + ";";
  MemByteStream stream = Over(text);
  double value = 0;
  // Overflow still counts as a number read: the result is 1, the value is infinity and every digit
  // is consumed.
  EXPECT_EQ(StreamScanFloat(&stream, int32(text.size()), kNumDouble, &value, '.'), 1);
  EXPECT_EQ(value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(stream.Position(), 20000);
  // The first stream now stands at the semicolon, so the integer scan needs a fresh one over the
  // same text.
  MemByteStream again = Over(text);
  EXPECT_EQ(StreamScanDec(&again, int32(text.size()), kNumInt64), std::numeric_limits<int64>::max());
  EXPECT_EQ(again.Position(), 20000);
}

}  // namespace
