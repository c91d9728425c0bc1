// Scan From String and Scan Value: numbers, strings, Booleans, enums and
// character sets, defaults on failure, the remaining string and offset.
#include <cstring>
#include <string>

#include "tests/exec/format/format_fixture.h"
#include "zr/format_string.h"

namespace {
using fmt_test::Args;
using fmt_test::FormatTest;

// Checks what the two scanning routines store, return and leave unread. Most tests run a table of
// formats and inputs through Scan, which builds the string handles, calls ScanFromString and keeps
// the remaining text and the end offset in rest_ and offset_. Outputs are collected in an Args
// block, which also brings back the number of the conversion that failed. ScanValue reads one
// output, returns an error code of another type and is called directly.
class ScanTest : public FormatTest {
 protected:
  // ScanFromString over the input: the result; the rest and the offset
  // past the scan into rest_ and offset_.
  int32 Scan(const std::string &format, const std::string &input, Args &args, const void *const *defaults = nullptr,
             int32 offset = 0) {
    LStrHandle fmt = fmt_test::NewLStr(format), in = fmt_test::NewLStr(input), rest = nullptr;
    const int32 r = ScanFromString(0, fmt, in, &rest, offset, &offset_, args.Count(), defaults, args.Block());
    rest_ = fmt_test::Text(rest);
    fmt_test::Dispose(&fmt);
    fmt_test::Dispose(&in);
    fmt_test::Dispose(&rest);
    return r;
  }
  std::string rest_;
  int32 offset_ = -1;
};

TEST_F(ScanTest, NumbersAndStrings) {
  struct Case {
    const char *format;
    const char *input;
    // A conversion that succeeded before the failing one keeps its value: the format %d,%s on the
    // input 5 returns -85 and still stores 5.
    int32 result;
    int32 number;
    const char *text;
    const char *rest;
  } cases[] = {
      {"%d %s", "12 abc", 0, 12, "abc", ""},
      {"%d%s", "12abc", 0, 12, "abc", ""},
      {"%d %s", "  -7\tword rest", 0, -7, "word", " rest"},
      {"%2d%s", "1234", 0, 12, "34", ""},
      {"%x %s", "fF z", 0, 255, "z", ""},
      {"%o %s", "17 z", 0, 15, "z", ""},
      {"%b %s", "101 z", 0, 5, "z", ""},
      {"%d %s", "x12 abc", -85, 0, "", "x12 abc"},
      {"%d,%s", "5", -85, 5, "", ""},
      {"%d %[a-c]", "3 abcd", 0, 3, "abc", "d"},
      {"%d %[^,],", "3 one two,x", 0, 3, "one two", "x"},
      {"%d %[]x]", "3 ]]x]y", 0, 3, "]]x]", "y"},
      {"%d\\s%s", "4 z", 0, 4, "z", ""},
      {"%d %s", "99999999999 z", 0, 2147483647, "z", ""},  // clamped to 32 bits
  };
  for (const Case &c : cases) {
    int32 number = 0;
    LStrHandle *text = Keep("");
    Args args;
    args.Add(types_.Num(TypeCode::I32), &number).Add(types_.String(), text);
    EXPECT_EQ(Scan(c.format, c.input, args), c.result) << c.format << " / " << c.input;
    EXPECT_EQ(number, c.number) << c.format << " / " << c.input;
    EXPECT_EQ(fmt_test::Text(*text), c.text) << c.format << " / " << c.input;
    EXPECT_EQ(rest_, c.rest) << c.format << " / " << c.input;
    // The offset and the rest must agree: 3 abcd is six characters with one left, so the scan
    // ended at 5.
    EXPECT_EQ(offset_, int32(std::strlen(c.input) - std::strlen(c.rest)));
  }
}

// A scan conversion takes the '-' flag alone, and ignores it; a '0' after
// the '%' begins the width. Any other flag character is the conversion's
// letter, which the check refuses as unknown before anything is read.
TEST_F(ScanTest, OnlyTheMinusFlagIsAFlag) {
  struct Case {
    const char *format;
    const char *input;
    int32 result;
    // Counts conversions from 1, and 0 means none was refused: in %d %#s the second is refused.
    int32 resultWord;
    // Stays 0 in the refused rows, even where a valid %d comes first, because the check precedes
    // the reading.
    int32 number;
    const char *text;
  } cases[] = {
      {"%-d %s", "12 abc", 0, 0, 12, "abc"},
      {"%--3d%s", "12345", 0, 0, 123, "45"},
      {"%03d%s", "12345", 0, 0, 123, "45"},
      {"%+d %s", "12 abc", -82, 1, 0, ""},
      {"%d %#s", "12 abc", -82, 2, 0, ""},
      {"%^d %s", "12 abc", -82, 1, 0, ""},
      {"%-+d %s", "12 abc", -82, 1, 0, ""},
  };
  for (const Case &c : cases) {
    int32 number = 0;
    LStrHandle *text = Keep("");
    Args args;
    args.Add(types_.Num(TypeCode::I32), &number).Add(types_.String(), text);
    EXPECT_EQ(Scan(c.format, c.input, args), c.result) << c.format;
    EXPECT_EQ(args.Result(), c.resultWord) << c.format;
    EXPECT_EQ(number, c.number) << c.format;
    EXPECT_EQ(fmt_test::Text(*text), c.text) << c.format;
  }

  // Scan Value does not check its format: the '+' is the letter (a number
  // of the output's type) and the 'd' after it literal text.
  const struct {
    const char *format;
    const char *input;
    MgErr result;
    double value;
    // Shows which characters counted as literal: after %+ the d of the input is consumed by the d
    // in the format, while after %-d it is left over.
    const char *rest;
  } single[] = {
      {"%+d", "12d rest", kErrNone, 12, " rest"},
      {"%+.1f", "2.5 rest", kErrScanFailed, 2.5, " rest"},  // ".1f" is literal and fails; the value stays
      {"%-d", "12d rest", kErrNone, 12, "d rest"},
  };
  for (const auto &c : single) {
    double value = 0;
    LStrHandle rest = nullptr;
    const std::string input = c.input, format = c.format;
    EXPECT_EQ(ScanValue(int32(input.size()), reinterpret_cast<const uInt8 *>(input.data()),
                        types_.Num(TypeCode::DBL), nullptr, &value, int32(format.size()),
                        reinterpret_cast<const uInt8 *>(format.data()), &rest),
              c.result)
        << c.format;
    EXPECT_EQ(value, c.value) << c.format;
    EXPECT_EQ(fmt_test::Text(rest), c.rest) << c.format;
    fmt_test::Dispose(&rest);
  }
}

TEST_F(ScanTest, FailuresStoreDefaultsAndNameTheConversion) {
  int32 first = 1, second = 2;
  const int32 defaultFirst = 10, defaultSecond = 20;
  // One pointer for each conversion, in order; being untyped, each must point to a value of its
  // output's type.
  const void *defaults[] = {&defaultFirst, &defaultSecond};
  Args args;
  args.Add(types_.Num(TypeCode::I32), &first).Add(types_.Num(TypeCode::I32), &second);
  // The input ends before the second conversion.
  EXPECT_EQ(Scan("%d,%d", "5", args, defaults), -85);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 20);
  EXPECT_EQ(args.Result(), 2);
  // The first conversion fails: both get their defaults; without a
  // defaults array they get zero.
  EXPECT_EQ(Scan("%d %d", "x", args, defaults), -85);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 20);
  EXPECT_EQ(args.Result(), 1);
  // The outputs still hold 10 and 20 here, so the zeros below can only come from this scan.
  EXPECT_EQ(Scan("%d %d", "x", args), -85);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  // A literal that does not match.
  EXPECT_EQ(Scan("%d;%d", "1,2", args), -85);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(rest_, ",2");
}

TEST_F(ScanTest, FloatsAndComplexNumbers) {
  struct Case {
    // The %,; prefix makes the comma the decimal point, and %p takes a unit prefix, so 2k is 2000.
    const char *format;
    const char *input;
    double re;
    // A signed second number is the imaginary part, with or without the i: 3 - 4 reads as 3 and
    // -4.
    double im;
  } cases[] = {
      {"%f", "2.5", 2.5, 0},     {"%f", " -1e3", -1000, 0}, {"%,;%f", "2,5", 2.5, 0},
      {"%f", "1.5 +2i", 1.5, 2}, {"%f", "1.5-2.5e1i", 1.5, -25}, {"%f", "3 - 4", 3, -4},
      {"%p", "2k", 2000, 0},
  };
  for (const Case &c : cases) {
    // Starts at 9 so that an input without an imaginary part has to store 0 there.
    double z[2] = {9, 9};
    Args args;
    args.Add(types_.Num(TypeCode::CDB), z);
    EXPECT_EQ(Scan(c.format, c.input, args), 0) << c.input;
    EXPECT_DOUBLE_EQ(z[0], c.re) << c.input;
    EXPECT_DOUBLE_EQ(z[1], c.im) << c.input;
  }
}

TEST_F(ScanTest, BooleansUnderS) {
  struct Case {
    const char *input;
    int32 result;
    uInt8 value;
  } cases[] = {
      {"yes", 0, 1}, {"On", 0, 1},  {"t", 0, 1},   {"TRUE", 0, 1}, {"f", 0, 0},
      {"no", 0, 0},  {"OFF", 0, 0}, {"maybe", -85, 7}, {"z", 0, 7},
  };
  for (const Case &c : cases) {
    // 3 and the default 7 are neither 0 nor 1, so the flag tells a stored default from a parsed
    // word and from no store.
    uInt8 flag = 3;
    const uInt8 defaultFlag = 7;
    const void *defaults[] = {&defaultFlag};
    Args args;
    args.Add(types_.Boolean(), &flag);
    EXPECT_EQ(Scan("%s", c.input, args, defaults), c.result) << c.input;
    EXPECT_EQ(flag, c.value) << c.input;
  }
  uInt8 flag = 0;
  Args args;
  args.Add(types_.Boolean(), &flag);
  EXPECT_EQ(Scan("%d", "5", args), 0);
  EXPECT_EQ(flag, 1);  // any nonzero number is TRUE
}

TEST_F(ScanTest, EnumsTakeTheLongestItem) {
  // One is the beginning of OneTwo, so a match on the first fitting item would give 0 where 1 is
  // expected.
  const TypeDesc *items = types_.Enum({"One", "OneTwo", "Two"});
  struct Case {
    const char *format;
    const char *input;
    int32 result;
    // A number past the last item is brought back to it: 7 gives 2.
    uInt16 index;
  } cases[] = {
      {"%s", "OneTwo", 0, 1}, {"%s", "One Two", 0, 0}, {"%s", "Three", -85, 0}, {"%d", "7", 0, 2},
  };
  for (const Case &c : cases) {
    uInt16 index = 9;
    Args args;
    args.Add(items, &index);
    EXPECT_EQ(Scan(c.format, c.input, args), c.result) << c.input;
    EXPECT_EQ(index, c.index) << c.input;
  }
}

TEST_F(ScanTest, ScanningWholeNumbersKeepsSixtyFourBits) {
  int64 low = 0;
  uInt64 high = 0;
  Args args;
  args.Add(types_.Num(TypeCode::I64), &low).Add(types_.Num(TypeCode::U64), &high);
  // A double has 53 bits of precision and would round the second number up to 2 to the 64th, so
  // the digits must be read as an integer.
  EXPECT_EQ(Scan("%d %u", "-9223372036854775808 18446744073709551615", args), 0);
  EXPECT_EQ(low, INT64_MIN);
  EXPECT_EQ(high, UINT64_MAX);
}

TEST_F(ScanTest, ArgumentsAndOffsetAreChecked) {
  int32 n = 0;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &n);
  EXPECT_EQ(Scan("%d", "1", args, nullptr, -1), -1);
  Args none;
  EXPECT_EQ(Scan("%d", "1", none), -1);
  // Misuse is told apart by code: -84 for more conversions than outputs, and -81 below for a
  // conversion that does not fit the output's type.
  EXPECT_EQ(Scan("%d %d", "1 2", args), -84);
  EXPECT_EQ(Scan("%s", "1", args), -81);
  // An offset past the end scans nothing.
  EXPECT_EQ(Scan("%d", "1", args, nullptr, 5), -85);
  EXPECT_EQ(Scan("%d", "12 34", args, nullptr, 3), 0);
  EXPECT_EQ(n, 34);
  // Counted from the start of the input, not from the offset passed in: 3 plus the two digits
  // read.
  EXPECT_EQ(offset_, 5);
}

TEST_F(ScanTest, ScanValueTakesTheRestForAString) {
  LStrHandle text = nullptr, rest = nullptr;
  const std::string input = "two words";
  // With no format a string output takes the whole input, blank included, where %s would stop
  // after the first word.
  ASSERT_EQ(ScanValue(int32(input.size()), reinterpret_cast<const uInt8 *>(input.data()), types_.String(), nullptr,
                      &text, 0, nullptr, &rest),
            kErrNone);
  EXPECT_EQ(fmt_test::Text(text), "two words");
  EXPECT_EQ(fmt_test::Text(rest), "");
  double d = 0;
  const std::string number = "2.5e1 tail";
  // A number takes as much text as belongs to it, exponent included, and leaves the rest: 2.5e1 is
  // 25.
  ASSERT_EQ(ScanValue(int32(number.size()), reinterpret_cast<const uInt8 *>(number.data()), types_.Num(TypeCode::DBL),
                      nullptr, &d, 0, nullptr, &rest),
            kErrNone);
  EXPECT_EQ(d, 25);
  EXPECT_EQ(fmt_test::Text(rest), " tail");
  fmt_test::Dispose(&text);
  fmt_test::Dispose(&rest);
}

}  // namespace
