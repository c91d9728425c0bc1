// Format Into String: conversions of every argument kind, widths, flags
// and padding, decimal-separator settings, default formats, check errors
// and unit texts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/locale/codepage.h"
#include "tests/exec/format/format_fixture.h"
#include "tests/support/fault_sweep.h"
#include "zr/format_string.h"
#include "zr/numeric.h"
#include "zr/units.h"

namespace {
using fmt_test::Args;
using fmt_test::FormatTest;

struct DoubleCase {
  const char *format;
  double value;
  const char *text;
};

TEST_F(FormatTest, DoublesByWidthFlagsAndPrecision) {
  const DoubleCase cases[] = {
      {"%5.2f", 3.14159, " 3.14"},
      {"%-5.2f|", 3.14159, "3.14 |"},
      {"%05.1f", -2.5, "-02.5"},
      {"%+.1f", 2.5, "+2.5"},
      {"%+6.1f", 2.5, "  +2.5"},
      {"%+06.1f", 2.5, "+002.5"},
      {"%f", 1.5, "1.500000"},
      {"%.0f", 2.7, "3"},
      {"%.3e", 1234.5678, "1.235E+3"},
      {"%g", 1234567.0, "1234567.000000"},
      {"%g", 0.00001, "1.000000E-5"},
      {"%s", 1.5, "1.500000"},  // a number under s is written as f (lenient callers)
      {"%#.3f", 1.5, "1.5"},
      {"%#.3f", 2.0, "2"},
      {"%#.3e", 1.5, "1.5E+0"},
      {"%_3f", 1234.5678, "1230"},
      {"%_3f", 0.0012345, "0.00123"},
      {"%_3e", 1234.5678, "1.23E+3"},
      {"%;%,;%.1f", 1.5, "1,5"},
      {"%,;%.1f and %;%.1f", 1.5, "1,5 and 1.5"},  // the value twice
      {"100%% %.1f", 0.5, "100% 0.5"},
      {"a\\tb\\41%.0f\\n", 7, "a\tbA7\n"},
  };
  for (const DoubleCase &c : cases) {
    double value = c.value;
    Args args;
    args.Add(types_.Num(TypeCode::DBL), &value);
    if (std::string(c.format).find(" and ") != std::string::npos) args.Add(types_.Num(TypeCode::DBL), &value);
    if (std::string(c.format) == "%s") {
      // Strict checking refuses a number under s.
      EXPECT_EQ(Format(c.format, args), "<error -81>");
      continue;
    }
    EXPECT_EQ(Format(c.format, args), c.text) << c.format;
  }
}

TEST_F(FormatTest, IntegersByLetterAndType) {
  int32 seven = 7, minus = -42;
  int64 low = INT64_MIN;
  uInt64 high = UINT64_MAX;
  int8 small = -1;
  struct Case {
    const char *format;
    uint8_t code;
    void *data;
    const char *text;
  } cases[] = {
      {"%+05d", TypeCode::I32, &seven, "+0007"},
      {"%+5d", TypeCode::I32, &seven, "   +7"},
      {"%-4d|", TypeCode::I32, &seven, "7   |"},
      {"%05d", TypeCode::I32, &minus, "-0042"},
      {"%x", TypeCode::I32, &minus, "FFFFFFD6"},
      {"%o", TypeCode::I32, &seven, "7"},
      {"%b", TypeCode::I32, &seven, "111"},
      {"%u", TypeCode::I32, &seven, "7"},
      {"%d", TypeCode::I64, &low, "-9223372036854775808"},
      {"%+d", TypeCode::I64, &low, "-9223372036854775808"},
      {"%u", TypeCode::U64, &high, "18446744073709551615"},
      {"%+u", TypeCode::U64, &high, "+18446744073709551615"},
      {"%o", TypeCode::U64, &high, "1777777777777777777777"},
      {"%x", TypeCode::I8, &small, "FF"},
      {"%_3d", TypeCode::I32, nullptr, "12300"},
      {"%.2f", TypeCode::I32, &seven, "7.00"},
  };
  int32 twelveThousand = 12345;
  for (Case &c : cases) {
    Args args;
    args.Add(types_.Num(c.code), c.data ? c.data : &twelveThousand);
    EXPECT_EQ(Format(c.format, args), c.text) << c.format;
  }
}

TEST_F(FormatTest, BooleansEnumsStringsAndPaths) {
  uInt8 yes = 1, no = 0;
  uInt16 second = 1, beyond = 9;
  const TypeDesc *colours = types_.Enum({"Red", "Green"});
  struct Case {
    const char *format;
    const TypeDesc *td;
    void *data;
    const char *text;
  } cases[] = {
      {"%s", types_.Boolean(), &yes, "TRUE"},
      {"%s", types_.Boolean(), &no, "FALSE"},
      {"%d", types_.Boolean(), &yes, "1"},
      {"%d", types_.Boolean(), &no, "0"},
      {"%-7s|", types_.Boolean(), &no, "FALSE  |"},
      {"%07s", types_.Boolean(), &yes, "   TRUE"},
      {"%s", colours, &second, "Green"},
      {"%s", colours, &beyond, "Green"},  // the index is pinned to the last item
      {"%d", colours, &second, "1"},
      {"%.2s", types_.String(), Keep("abcdef"), "ab"},
      {"%05s", types_.String(), Keep("ab"), "   ab"},
      {"%-4s|", types_.String(), Keep("ab"), "ab  |"},
      {"[%s]", types_.String(), Keep(""), "[]"},
      {"%s", types_.String(), Keep("a\nb"), "a\nb"},  // strings keep LF
  };
  for (Case &c : cases) {
    Args args;
    args.Add(c.td, c.data);
    EXPECT_EQ(Format(c.format, args), c.text) << c.format;
  }
  LStrHandle none = nullptr;
  Args nullString;
  nullString.Add(types_.String(), &none);
  EXPECT_EQ(Format("<%s>", nullString), "<>");
}

TEST_F(FormatTest, ASubstringArgumentIsItsBytes) {
  struct {
    const char *bytes;
    int32 length;
  } record = {"hello world", 5};
  Args args;
  args.Add(types_.Of(tdb::Str(-1, TypeCode::SubString)), &record);
  EXPECT_EQ(Format("<%s>", args), "<hello>");
}

TEST_F(FormatTest, EmptyFormatIsBuiltFromTheTypes) {
  int32 i = 12;
  double d = 1.5;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &i).Add(types_.Num(TypeCode::DBL), &d).Add(types_.String(), Keep("abc"));
  EXPECT_EQ(Format("", args), "12 1.500000 abc");
  uInt8 format[256];
  DefaultFormatForTypes(args.Count(), args.Block(), format);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(format + 1), format[0]), "%d %f %s");
}

TEST_F(FormatTest, CheckErrorsNameTheConversion) {
  int32 i = 1;
  struct Case {
    const char *format;
    int32 count;  // arguments given: the first count of {I32, string}
    int32 result;
    int32 word;
  } cases[] = {
      {"%d %d", 1, -84, 2},
      {"%d", 2, -83, 2},
      {"%d %q", 2, -82, 2},
      {"%s %d", 2, -81, 1},
      {"%d%", 2, -82, 2},  // a conversion with no letter
      {"%.1f{km}", 1, -81, 1},  // a unit text on a value without unit
      {"%d %s", 2, 0, 0},
  };
  for (const Case &c : cases) {
    Args args;
    args.Add(types_.Num(TypeCode::I32), &i);
    if (c.count > 1) args.Add(types_.String(), Keep("x"));
    LStrHandle fmt = fmt_test::NewLStr(c.format), out = fmt_test::NewLStr("old");
    EXPECT_EQ(FormatIntoString(0, fmt, nullptr, &out, args.Count(), args.Block()), c.result) << c.format;
    EXPECT_EQ(args.Result(), c.word) << c.format;
    if (c.result) {
      EXPECT_EQ(fmt_test::Text(out), "") << c.format;
    }
    fmt_test::Dispose(&fmt);
    fmt_test::Dispose(&out);
  }
}

TEST_F(FormatTest, NoOutputStringIsRefused) {
  Args args;
  LStrHandle fmt = fmt_test::NewLStr("x");
  EXPECT_EQ(FormatIntoString(0, fmt, nullptr, nullptr, 0, args.Block()), 1);
  fmt_test::Dispose(&fmt);
}

TEST_F(FormatTest, TextGoesBehindTheInitialString) {
  int32 i = 5;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &i);
  LStrHandle fmt = fmt_test::NewLStr("+%d"), initial = fmt_test::NewLStr("abc"), out = nullptr;
  ASSERT_EQ(FormatIntoString(0, fmt, initial, &out, 1, args.Block()), 0);
  EXPECT_EQ(fmt_test::Text(out), "abc+5");
  // The initial string may be the output itself.
  ASSERT_EQ(FormatIntoString(0, fmt, out, &out, 1, args.Block()), 0);
  EXPECT_EQ(fmt_test::Text(out), "abc+5+5");
  // The handle is cut to the text.
  EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(out)), 4 + 7);
  fmt_test::Dispose(&fmt);
  fmt_test::Dispose(&initial);
  fmt_test::Dispose(&out);
}

TEST_F(FormatTest, ConversionsPastTheArgumentsAreWrittenLiterally) {
  // Through the sink directly: the checker would refuse this format.
  int32 i = 3;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &i);
  uInt8 buffer[64];
  const std::string format = "%d and %5.2f";
  MemByteStream sink(buffer, sizeof buffer);
  MgErr err = 1;
  const int32 n = FormatToSink(FormatValues::Block(1, args.Block()), reinterpret_cast<const uInt8 *>(format.data()),
                               int32(format.size()), &sink, false, &err);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), size_t(n)), "3 and %5.2f");
}

TEST_F(FormatTest, AFullSinkStopsWithItsError) {
  Args args;
  args.Add(types_.String(), Keep("abcdef"));
  uInt8 buffer[4];
  const std::string format = "%s";
  MemByteStream sink(buffer, sizeof buffer);
  MgErr err = kErrNone;
  EXPECT_EQ(FormatToSink(FormatValues::Block(1, args.Block()), reinterpret_cast<const uInt8 *>(format.data()), 2,
                         &sink, false, &err),
            -1);
  EXPECT_EQ(err, kErrEOF);
}

TEST_F(FormatTest, UnitTextsConvertTheValueOrAreMarked) {
  double metres = 1500;
  const TypeDesc *length = types_.Of(tdb::Unit(TypeCode::DBLUnit, {{3, 1}}));
  Args args;
  args.Add(length, &metres);
  // A unit of the value's dimension converts it; an unknown unit or one of
  // another dimension leaves it in base units with the text marked.
  EXPECT_EQ(Format("%.1f{km}", args), "1.5 km");
  EXPECT_EQ(Format("%.0f{mm}", args), "1500000 mm");
  EXPECT_EQ(Format("%.1f{zz}", args), "1500.0 ?zz");
  EXPECT_EQ(Format("%.1f{s}", args), "1500.0 ?s");
  // Without braces the value's own label follows; integer letters write none.
  EXPECT_EQ(Format("%.0f", args), "1500 m");
  EXPECT_EQ(Format("%6.0f|", args), "  1500 m|");
  // The unit follows the padding, past a width wider than the number's
  // own bound: the preflight counts it there too.
  EXPECT_EQ(Format("%40.0f|", args), std::string(36, ' ') + "1500 m|");
  EXPECT_EQ(Format("%-40.0f{km}|", args), "2" + std::string(39, ' ') + " km|");
  EXPECT_EQ(Format("%d", args), "1500");
  // The converted value is what must fit the preflight's bound: 1e20 m in
  // yoctometres has 44 or 45 digits, 1e20 itself 21.
  metres = 1e20;
  const std::string yocto = Format("%.0f{ym}", args);
  EXPECT_GE(yocto.size(), 47u) << yocto;
  EXPECT_EQ(yocto.substr(yocto.size() - 3), " ym");
}

// A precision of more digits than an int holds is read as 2^31 - 1 and
// pinned to 63 where it is used, in the preflight's bound as in the text.
TEST_F(FormatTest, PrecisionsPastTheIntRangeArePinned) {
  double d = 1.5;
  Args args;
  args.Add(types_.Num(TypeCode::DBL), &d);
  EXPECT_EQ(Format("%.99999999999f", args), "1.5" + std::string(62, '0'));
  const std::string exponent = Format("%.99999999999e", args);
  EXPECT_EQ(exponent.substr(0, 4), "1.50") << exponent;
  d = 1e300;  // 301 digits before the point and 63 after: past any bound from a wrapped precision
  EXPECT_EQ(Format("%.99999999999f", args).size(), 301u + 1 + 63);
}

// Under a double-byte code page a character is copied whole: in Shift-JIS
// a trail byte may be a backslash (0x5C), which then starts no backslash
// code. A lead byte takes any byte after it, even a '%'; at the end of the
// format it stands alone.
TEST_F(FormatTest, DoubleByteCharactersInFormatsAreWhole) {
  struct CodePage {
    explicit CodePage(const char *name) { selected = platform::CodePageSelect(name); }
    ~CodePage() { (void)platform::CodePageSelect("CP1252"); }
    bool selected;
  };
  const std::string so = "\x83\x5C";  // katakana SO
  int32 seven = 7;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &seven);
  {
    CodePage shiftJis("CP932");
    ASSERT_TRUE(shiftJis.selected);
    EXPECT_EQ(Format(so + "%d", args), so + "7");
    EXPECT_EQ(Format("%d" + so + so, args), "7" + so + so);
    EXPECT_EQ(Format("\x83%d", args), "<error -83>");  // the lead byte takes the '%' as its trail byte
    EXPECT_EQ(Format("%d\x83", args), "7\x83");  // a lead byte at the end
    // Scanning reads the format the same way.
    int32 scanned = 0;
    const std::string input = so + "42";
    const std::string format = so + "%d";
    EXPECT_EQ(ScanValue(int32(input.size()), reinterpret_cast<const uInt8 *>(input.data()),
                        types_.Num(TypeCode::I32), nullptr, &scanned, int32(format.size()),
                        reinterpret_cast<const uInt8 *>(format.data()), nullptr),
              kErrNone);
    EXPECT_EQ(scanned, 42);
  }
  // In a single-byte page the same bytes are a byte and "\%": a literal
  // '%', so the format has no conversion for its argument.
  EXPECT_EQ(Format(so + "%d", args), "<error -83>");
}

// In SI and engineering notation the number's prefix moves into a unit
// text whose first factor can take one; a unit text that cannot keeps its
// form and the number its prefix letter.
TEST_F(FormatTest, SIPrefixesMoveIntoTheUnitText) {
  UnitTableInit();  // "in" is a derived unit
  const TypeDesc *length = types_.Of(tdb::Unit(TypeCode::DBLUnit, {{3, 1}}));
  const TypeDesc *mass = types_.Of(tdb::Unit(TypeCode::DBLUnit, {{4, 1}}));
  const struct {
    const TypeDesc *type;
    double value;  // in base units
    const char *format;
    const char *text;
  } cases[] = {
      {length, 1500, "%.1p{m}", "1.5 km"},
      {length, 1500, "%.1p{km}", "1.5 km"},         // the value in km already has no prefix of its own
      {length, 0.0015, "%.1p{km}", "1.5 mm"},       // kilo and milli make none: metres in milli
      {length, 0.0015, "%^.1e{m}", "1.5 mm"},       // engineering notation likewise
      {length, 2.54e-5, "%.1p{in}", "1.0 m-in"},    // "min" would read as minutes
      {length, 1500, "%8.1p{m}|", "     1.5 km|"},  // the width pads the number alone
      {length, 1500, "%.1p", "1.5k m"},             // no braces: the value's own label follows
      {length, 1500, "%.1f{km}", "1.5 km"},         // no prefix form: nothing moves
      {mass, 0.0015, "%.1p{kg}", "1.5 g"},          // kilograms re-prefix as grams
      {mass, 2e24, "%.1p{kg}", "2.0Y kg"},          // no gram prefix for 1e27: the letter stays
      {length, 1500, "%.1p{zz}", "1.5k ?zz"},       // no unit: no prefix to move
  };
  for (const auto &c : cases) {
    double value = c.value;
    Args args;
    args.Add(c.type, &value);
    EXPECT_EQ(Format(c.format, args), c.text) << c.format << " of " << c.value;
  }
}

TEST_F(FormatTest, ComplexValues) {
  double z[2] = {1.5, -2};
  Args args;
  args.Add(types_.Num(TypeCode::CDB), z);
  EXPECT_EQ(Format("%.1f", args), "1.5 -2.0 i");
  EXPECT_EQ(Format("%_2f", args), "1.5 -2.0 i");
  z[1] = 2;
  EXPECT_EQ(Format("%_2f", args), "1.5 +2.0 i");
}

TEST_F(FormatTest, FormatValueAppendsToTheInput) {
  double d = 0.26;
  LStrHandle out = nullptr;
  const std::string input = "x=";
  ASSERT_EQ(FormatValue(2, reinterpret_cast<const uInt8 *>(input.data()), types_.Num(TypeCode::DBL), &d, 0, nullptr,
                        &out),
            kErrNone);
  EXPECT_EQ(fmt_test::Text(out), "x=0.260000");
  const std::string format = "%.1f %.1f";
  ASSERT_EQ(FormatValue(0, nullptr, types_.Num(TypeCode::DBL), &d, int32(format.size()),
                        reinterpret_cast<const uInt8 *>(format.data()), &out),
            kErrNone);
  EXPECT_EQ(fmt_test::Text(out), "0.3 %.1f");  // only the first conversion takes the value
  fmt_test::Dispose(&out);
}

}  // namespace

namespace {
using fmt_test::Args;
using fmt_test::FormatTest;

// Every allocation of a format and a scan failing in turn: the call
// answers 2 (negated by the scan entry only for scan errors) and nothing
// leaks.
TEST_F(FormatTest, AllocationFailuresAreReportedAndLeakNothing) {
  int32 i = 7;
  double d = 2.5;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &i).Add(types_.Num(TypeCode::DBL), &d).Add(types_.String(), Keep("word"));
  LStrHandle format = fmt_test::NewLStr("%d %.1f %s");
  const int32 runs = SweepAllocationFaults("FormatIntoString", [&](FaultRun &run) {
    LStrHandle out = nullptr;
    const int32 r = run([&] { return FormatIntoString(0, format, nullptr, &out, 3, args.Block()); });
    if (r == 0) {
      EXPECT_EQ(fmt_test::Text(out), "7 2.5 word");
    } else {
      EXPECT_EQ(r, kErrMemFull);
    }
    fmt_test::Dispose(&out);
  });
  EXPECT_GE(runs, 1);

  // The scan's allocations failing in turn: 2, or the whole result. The
  // descriptors are made outside the sweep: the fixture keeps each one it
  // makes until the test ends, which a run would count as its own.
  LStrHandle input = fmt_test::NewLStr("12 abc rest"), scanFormat = fmt_test::NewLStr("%d %s");
  const TypeDesc *i32 = types_.Num(TypeCode::I32), *string = types_.String();
  const int32 scanRuns = SweepAllocationFaults("ScanFromString", [&](FaultRun &run) {
    int32 number = 0;
    LStrHandle word = nullptr, rest = nullptr;
    Args out;
    out.Add(i32, &number).Add(string, &word);
    const int32 r = run([&] { return ScanFromString(0, scanFormat, input, &rest, 0, nullptr, 2, nullptr, out.Block()); });
    if (run.Fired()) {
      EXPECT_EQ(r, kErrMemFull);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(number, 12);
      EXPECT_EQ(fmt_test::Text(word), "abc");
      EXPECT_EQ(fmt_test::Text(rest), " rest");
    }
    fmt_test::Dispose(&word);
    fmt_test::Dispose(&rest);
  });
  EXPECT_GE(scanRuns, 2);  // the word and the rest
  fmt_test::Dispose(&input);
  fmt_test::Dispose(&scanFormat);
  fmt_test::Dispose(&format);
}

}  // namespace
