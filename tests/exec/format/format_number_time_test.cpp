// Number-to-string primitives, significant digits and hidden zeros, and
// absolute and relative times as text and back.
#include <cmath>
#include <limits>
#include <string>

#include "tests/exec/format/format_fixture.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/run_time_routine_table.h"
#include "zr/time.h"

namespace {
using fmt_test::FormatTest;
using fmt_test::Text;

// Checks how numbers and times turn into text and how time text turns back into seconds, mostly by
// comparing results with fixed strings. Many of the conversions rewrite one shared handle, out_,
// so a test reads it before the next call replaces the text. The time tests derive from this
// fixture to reuse that handle and its cleanup. Number formatting is tried at three levels: the
// string primitives, the formatter driven by codes and a precision, and the helpers that rewrite a
// format spec to suit a value.
class NumberTextTest : public FormatTest {
 protected:
  void TearDown() override {
    fmt_test::Dispose(&out_);
    FormatTest::TearDown();
  }
  LStrHandle out_ = nullptr;
};

TEST_F(NumberTextTest, RadixAndDecimalStrings) {
  // The last argument is how many bytes of the value count: -1 in two bytes is FFFF, and the width
  // of 6 fills up with zeros on the left.
  ASSERT_EQ(NumberToHexadecimalString(6, -1, &out_, 2), kErrNone);
  EXPECT_EQ(Text(out_), "00FFFF");
  ASSERT_EQ(NumberToHexadecimalString(0, -1, &out_, 4), kErrNone);
  EXPECT_EQ(Text(out_), "FFFFFFFF");
  ASSERT_EQ(NumberToHexadecimalString(4, 0x1234, &out_, 1), kErrNone);
  EXPECT_EQ(Text(out_), "0034");
  ASSERT_EQ(NumberToOctalString(4, 8, &out_, 4), kErrNone);
  EXPECT_EQ(Text(out_), "0010");
  ASSERT_EQ(NumberToDecimalString(6, -42, &out_), kErrNone);
  EXPECT_EQ(Text(out_), "   -42");
  ASSERT_EQ(NumberToDecimalString(1, -42, &out_), kErrNone);  // a narrow width is ignored
  EXPECT_EQ(Text(out_), "-42");
  ASSERT_EQ(NumberToUnsignedDecimalString(11, 4294967295u, &out_), kErrNone);
  EXPECT_EQ(Text(out_), " 4294967295");
}

TEST_F(NumberTextTest, RealStrings) {
  double value = 2.5;
  ASSERT_EQ(NumberToFractionalString(0, 2, 0, &out_, kNumDouble, &value), kErrNone);
  EXPECT_EQ(Text(out_), "2.50");
  // A precision of -1 leaves no decimals and still rounds, so 2.7 gives 3.
  value = 2.7;
  ASSERT_EQ(NumberToFractionalString(4, -1, 0, &out_, kNumDouble, &value), kErrNone);
  EXPECT_EQ(Text(out_), "   3");
  value = 1234.5;
  ASSERT_EQ(NumberToExponentialString(0, 2, 0, &out_, kNumDouble, &value), kErrNone);
  EXPECT_EQ(Text(out_), "1.23E+3");
  ASSERT_EQ(NumberToEngineeringString(0, 1, 0, &out_, kNumDouble, &value), kErrNone);
  EXPECT_EQ(Text(out_), "1.2E+3");
  // An engineering exponent is a multiple of three. 12346 shows it, since plain exponential form
  // would give 1.23E+4 instead of 12.35E+3.
  value = 12346.0;
  ASSERT_EQ(NumberToEngineeringString(0, 2, 0, &out_, kNumDouble, &value), kErrNone);
  EXPECT_EQ(Text(out_), "12.35E+3");
}

TEST_F(NumberTextTest, TheRoutinesAreInTheirSlots) {
  // Pins the routines listed here to their indexes: one moved to another slot fails here even
  // though calling it by name still works.
  void **table = RunTimeRoutineTable();
  EXPECT_EQ(table[592], reinterpret_cast<void *>(NumberToHexadecimalString));
  EXPECT_EQ(table[588], reinterpret_cast<void *>(NumberToDecimalString));
  EXPECT_EQ(table[563], reinterpret_cast<void *>(FormatDateTimeString));
  EXPECT_EQ(table[577], reinterpret_cast<void *>(FormatIntoString));
  EXPECT_EQ(table[576], reinterpret_cast<void *>(ScanFromString));
  EXPECT_EQ(table[415], reinterpret_cast<void *>(FormatIntoFile));
  EXPECT_EQ(table[414], reinterpret_cast<void *>(ScanFromFile));
  EXPECT_EQ(table[583], reinterpret_cast<void *>(FormatValue));
  EXPECT_EQ(table[584], reinterpret_cast<void *>(ScanValue));
}

TEST_F(NumberTextTest, SignificantDigitsAndHiddenZeros) {
  struct Case {
    int32 code;
    int32 precision;
    // With sig set, the precision counts significant digits instead of decimals: 1234.5678 at 3
    // becomes 1230. Rounding can add a digit, as 99999 becomes 100000.
    bool sig;
    // With hide set, trailing zeros go, and the decimal point too when nothing follows it: 2.000
    // becomes 2.
    bool hide;
    double value;
    const char *text;
  } cases[] = {
      {-6, 3, true, false, 1234.5678, "1230"},
      {-6, 3, true, false, 0.0012345, "0.00123"},
      {7, 3, true, false, 1234.5678, "1.23E+3"},
      {64, 3, true, false, 12345, "12300"},
      {64, 3, true, false, 99999, "100000"},
      {-3, 3, false, true, 1.5, "1.5"},
      {-3, 3, false, true, 2, "2"},
      {4, 3, false, true, 1.5, "1.5E+0"},
      {4, 3, false, true, 100, "1E+2"},  // only the mantissa's zeros go
      {-6, 3, true, false, std::numeric_limits<double>::infinity(), "Inf"},
  };
  for (const Case &c : cases) {
    char buffer[256];
    const int32 n =
        FormatNumberWithSpec(&c.value, kNumDouble, c.code, c.precision, buffer, sizeof buffer, '.', nullptr, c.sig, c.hide);
    EXPECT_EQ(std::string(buffer, size_t(n)), c.text) << c.value;
  }
  int32 integer = 12345;
  char buffer[64];
  const int32 n = FormatNumberWithSpec(&integer, kNumInt32, 64, 3, buffer, sizeof buffer, '.', nullptr, true, false);
  EXPECT_EQ(std::string(buffer, size_t(n)), "12300");
}

TEST_F(NumberTextTest, SpecTextsAreRewrittenForAValue) {
  const TypeDesc *dbl = types_.Num(TypeCode::DBL);
  struct Case {
    const char *spec;
    double value;
    int which;  // 0 SigFigFormat, 1 HideTrailingZerosFormat, 2 GFormatChoose
    const char *result;
  } cases[] = {
      {"%_3f", 1234.5678, 0, "%.0f"},  {"%_3f", 0.0012345, 0, "%.5f"}, {"%_3e", 1234.5, 0, "%.2e"},
      {"%#.3f", 1.5, 1, "%#.1f"},      {"%g", 1234567, 2, "%f"},        {"%g", 0.00001, 2, "%e"},
      {"%^g", 0.00001, 2, "%^e"},      {"%^g", 12, 2, "%f"},
  };
  for (const Case &c : cases) {
    uInt8 text[256];
    // A Pascal string keeps its length in the first byte, so zero makes it empty; the other 255
    // bytes are room for the spec.
    text[0] = 0;
    ZRSubString spec = ZRSubString::OverPascal(text);
    ASSERT_EQ(spec.SetC(c.spec), kErrNone);
    // Turns a digit count into decimals for this value: 0.0012345 needs five decimals to show
    // three digits, 0.00123. In exponential form one digit stands before the point, so 3 becomes
    // 2.
    if (c.which == 0) SigFigFormat(&spec, dbl, &c.value);
    if (c.which == 1) HideTrailingZerosFormat(&spec, dbl, &c.value);
    // Picks f or e by the value's size: 1234567 takes f and 0.00001 takes e. The ^ flag survives
    // with e and is dropped with f.
    if (c.which == 2) GFormatChoose(&spec, dbl, &c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(spec.Data()), size_t(spec.Length())), c.result) << c.spec;
  }
  // For the two integer types here the count is the length of the largest value: 127 has three
  // digits, 65535 has five.
  EXPECT_EQ(SigDigitsForType(kNumInt8), 3);
  EXPECT_EQ(SigDigitsForType(kNumUInt16), 5);
  EXPECT_EQ(SigDigitsForType(kNumSingle), 6);
  EXPECT_EQ(SigDigitsForType(kNumComplexExtended), 13);
}

class TimeTextTest : public NumberTextTest {
 protected:
  std::string Rel(const char *format, double seconds) {
    ZRInlineSubString out;
    // Expects rather than asserts, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(RelTimeToText(ZRStrSpan(format), types_.Num(TypeCode::DBL), &seconds, &out, false), kErrNone);
    return std::string(reinterpret_cast<char *>(out.Data()), size_t(out.Length()));
  }
};

TEST_F(TimeTextTest, RelativeTimesToText) {
  EXPECT_EQ(Rel("%H:%M:%S%2u", 3725.5), "01:02:05.50");
  // The largest unit in the format takes what bigger units would have held: 3725.5 seconds is 62
  // whole minutes when no hour is asked for.
  EXPECT_EQ(Rel("%M", 3725.5), "62");
  EXPECT_EQ(Rel("%H", 90000), "25");
  // The sign is written once, before the first field, and the fields show the magnitude.
  EXPECT_EQ(Rel("%H:%M:%S", -3725), "-01:02:05");
  // The # flag drops the leading zero of its own field; the minutes keep theirs.
  EXPECT_EQ(Rel("%#H:%M", 3725), "1:02");
  EXPECT_EQ(Rel("%D days %H h", 3 * 86400.0 + 7200), "03 days 02 h");
  EXPECT_EQ(Rel("%W %D", 15 * 86400.0), "02 01");
  // Whole seconds past 2^31 - 1 are written in full.
  EXPECT_EQ(Rel("%S", 4294967296.0), "4294967296");
  // Non-finite values are written as numbers.
  EXPECT_EQ(Rel("%S", std::nan("")), "NaN");
  ZRInlineSubString out;
  EXPECT_EQ(RelTimeToText(ZRStrSpan("%S"), types_.String(), Keep("x"), &out, false), kErrArg);
}

TEST_F(TimeTextTest, RelativeTimesFromText) {
  struct Case {
    const char *format;
    const char *text;
    MgErr result;
    double seconds;
    // Digits past a clamped value still count as read: 4294967296 stores 2147483647 but uses ten
    // characters.
    int32 used;
  } cases[] = {
      {"%H:%M", "1:30", kErrNone, 5400, 4},
      {"%H:%M:%S%3u", "1:02:05.500", kErrNone, 3725.5, 11},
      {"%W %D", "2 1", kErrNone, 15 * 86400.0, 3},
      {"%H:%M", "-1:30", kErrNone, -5400, 5},
      {"%H:%M", "x", kErrArg, 0, 0},
      {"%S", "4294967296", kErrNone, 2147483647, 10},  // each field is read in 32 bits
      {"%D:%H", "30000:0", kErrNone, 30000 * 86400.0, 7},  // the sum passes 32 bits
      // Weeks are read in 64 bits: their seconds pass what 64 bits hold.
      {"%W", "1000000000000000", kErrNone, 6.048e20, 16},
      {"%W", "-1000000000000000", kErrNone, -6.048e20, 17},
  };
  for (const Case &c : cases) {
    double seconds = -1;
    int32 offset = 0;
    EXPECT_EQ(TextToRelTime(ZRStrSpan(c.format), ZRStrSpan(c.text), &offset, types_.Num(TypeCode::DBL), &seconds),
              c.result)
        << c.text;
    if (c.result == kErrNone) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
      EXPECT_EQ(offset, c.used) << c.text;
    }
  }
}

TEST_F(TimeTextTest, AbsoluteTimes) {
  // A NaN date is written as a number.
  double nan = std::nan("");
  ASSERT_EQ(FormatDateTimeString(nullptr, kNumDouble, &nan, &out_), kErrNone);
  EXPECT_EQ(Text(out_), "NaN");
  int32 bad = 0;
  EXPECT_EQ(FormatDateTimeString(nullptr, 0x30, &bad, &out_), kErrArg);

  // A time written and read back by the same format.
  double seconds = 3.5e9 + 0.25;
  LStrHandle format = fmt_test::NewLStr("%Y-%m-%d %H:%M:%S%3u");
  ASSERT_EQ(FormatDateTimeString(format, kNumDouble, &seconds, &out_), kErrNone);
  const std::string text = Text(out_);
  EXPECT_EQ(text.size(), 23u) << text;
  double back = 0;
  int32 offset = 0;
  ASSERT_EQ(TextToAbsTime(ZRStrSpan(format), ZRStrSpan(text.c_str()), &offset, types_.Num(TypeCode::DBL), &back),
            kErrNone);
  EXPECT_DOUBLE_EQ(back, seconds);
  EXPECT_EQ(offset, 23);
  int32 whole = 0;
  // The offset is both where reading starts and where it ended; left at 23, the next read would
  // begin at the end of the text.
  offset = 0;
  ASSERT_EQ(TextToAbsTime(ZRStrSpan(format), ZRStrSpan(text.c_str()), &offset, types_.Num(TypeCode::I32), &whole),
            kErrNone);
  // Infinity read into a float output.
  offset = 0;
  ASSERT_EQ(TextToAbsTime(ZRStrSpan(format), ZRStrSpan(" -Inf"), &offset, types_.Num(TypeCode::DBL), &back),
            kErrNone);
  EXPECT_TRUE(std::isinf(back) && back < 0);
  double z[2] = {};
  offset = 0;
  // The text is valid, as the reads above show; the complex output type is what gets refused.
  EXPECT_EQ(TextToAbsTime(ZRStrSpan(format), ZRStrSpan(text.c_str()), &offset, types_.Num(TypeCode::CDB), z), kErrArg);
  fmt_test::Dispose(&format);
}

}  // namespace
