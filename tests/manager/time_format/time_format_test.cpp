// Time sub-formats: tokens, reading text field by field, placeholders,
// fractions, the locale's formats behind 'X', 'x' and 'c', relative
// times, and time stamps written as text and read back.
#include <gtest/gtest.h>

#include <string>

#include "manager/format/format_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "tests/manager/time/time_fixture.h"
#include "tests/manager/time_format/time_format_fixture.h"
#include "zr/memory.h"
#include "zr/sub_string.h"
#include "zr/time_format.h"

namespace {
// Drives the time sub-format code from its lowest layer up. The parser tests walk a format token
// by token with Rewind and Next, where a negative result ends the walk and a positive one does
// not, and read text through TextIter, which moves a cursor along. Above that, FormatAbsTime
// writes stamps as text and TextToAbsTimeCore reads text over a base stamp, so fields the text
// lacks keep the base's values. Tests that depend on the zone or the locale use TimeFormatTest,
// which sets both up before each test and puts them back afterwards.
const uInt8 *Bytes(const std::string &s) { return reinterpret_cast<const uInt8 *>(s.data()); }
ZRStrSpan Span(const std::string &s) { return ZRStrSpan(s.data(), int32(s.size())); }
// An empty result gives "" without looking at Data().
std::string Text(const ZRSubString &s) {
  return s.Length() ? std::string(reinterpret_cast<const char *>(s.Data()), size_t(s.Length())) : "";
}

// Every token of the walk as "%<letter><value>" (with '#') or 'literal',
// and the result of each step, up to the end or the first negative result.
std::string Tokens(TimeFormatParser &parser, std::string *results) {
  std::string tokens;
  // Rewind already stands on the first token, so its result counts as a step. A walk over three
  // tokens therefore records four results, the last one from the step that finds the end.
  for (int32 r = parser.Rewind();; r = parser.Next()) {
    *results += std::to_string(r) + " ";
    if (r < 0 || !parser.More()) break;
    if (parser.IsCode()) {
      tokens += "%";
      if (parser.NoLeadingZeros()) tokens += "#";
      // A code of 0 belongs to a token cut off before its letter and is shown as '?'.
      tokens += parser.Code() ? char(parser.Code()) : '?';
      tokens += std::to_string(parser.Value()) + " ";
    } else {
      tokens += "'" + std::string(parser.TokenText()) + "' ";
    }
  }
  return tokens;
}

struct TokenCase {
  const char *subFormat;
  const char *tokens;
  const char *results;
};

// Where a code has both a width and a precision, Value is the precision: %5.2S gives 2. An unknown
// letter gives the positive result 12 but still yields a token, while a lone "%#" gives -13 and
// none.
TEST(TimeFormatParser, TokenTable) {
  const TokenCase cases[] = {
      {"%H:%M", "%H0 ':' %M0 ", "0 0 0 0 "},
      {"%#d/%3u", "%#d0 '/' %u3 ", "0 0 0 0 "},
      {"%.3X %5.2S", "%X3 ' ' %S2 ", "0 0 0 0 "},
      {"%q%H", "'q' %H0 ", "12 0 0 "},  // an unknown letter is literal text
      {"100%% of %%H", "'100% of %H' ", "0 0 "},
      {"at 5%", "'at 5%' ", "0 0 "},
      {"%H%#", "%H0 ", "0 -13 "},
      // A code cut off by the end takes the rest of the text, so walks end.
      {"%H%3", "%H0 %?3 ", "0 0 0 "},
      {"%#", "", "-13 "},
      {"", "", "0 "},
  };
  for (const TokenCase &c : cases) {
    TimeFormatParser parser(c.subFormat);
    std::string results;
    EXPECT_EQ(Tokens(parser, &results), c.tokens) << c.subFormat;
    EXPECT_EQ(results, c.results) << c.subFormat;
  }
  // The step past the last token still returns 0, and only More tells that the walk is over. It
  // takes one more step to get kTimeTokenEnd, so a loop must check More as well as the result.
  TimeFormatParser parser("%H");
  parser.Rewind();
  EXPECT_EQ(parser.Next(), 0);
  EXPECT_FALSE(parser.More());
  EXPECT_EQ(parser.Next(), kTimeTokenEnd);
}

// Passing true accepts unknown letters as literal text. It does not excuse a negative result such
// as the one "%#" gives.
TEST(TimeFormatParser, AllTokensParse) {
  EXPECT_TRUE(TimeFormatParser("%H:%M").AllTokensParse(false));
  EXPECT_TRUE(TimeFormatParser("%q").AllTokensParse(true));
  EXPECT_FALSE(TimeFormatParser("%q").AllTokensParse(false));
  EXPECT_FALSE(TimeFormatParser("%H%#").AllTokensParse(true));
}

struct RelCase {
  const char *subFormat;
  bool valid;
};

// A duration needs at least one code that a length of time can have, so plain text, the calendar
// codes %Y and %d, and a fraction on its own are refused. So are two fractions in one format.
TEST(RelTimeFormatParser, Validity) {
  const RelCase cases[] = {
      {"%H:%M:%S", true},  {"%D days %H", true}, {"%W", true},    {"%S%3u", true},   {"%u", false},
      {"%S%u%2u", false},  {"%Y", false},        {"%d", false},   {"text", false},   {"%S%#", false},
  };
  for (const RelCase &c : cases) EXPECT_EQ(RelTimeFormatParser(c.subFormat).IsValidFormat(), c.valid) << c.subFormat;
  // Rewind stands on %S and the first Next on the blank between the codes, so the step checked
  // here is the one onto %m.
  RelTimeFormatParser parser("%S %m");
  parser.Rewind();
  parser.Next();
  EXPECT_EQ(parser.Next(), kTimeNotRelativeCode);
}

// Reads every token of a relative format and collects the values.
std::string ReadRelative(const std::string &subFormat, const std::string &text, std::string *results) {
  RelTimeFormatParser parser(subFormat);
  const uInt8 *cursor = Bytes(text);
  const uInt8 *end = cursor + text.size();
  std::string values;
  // Only the parser's own result ends this loop. A failed read is recorded and the walk goes on,
  // which lets one call show how later tokens react to an earlier failure.
  for (int32 r = parser.Rewind(); r >= 0 && parser.More(); r = parser.Next()) {
    uInt8 code;
    double value;
    const int32 read = parser.TextIter(&cursor, end, &code, &value);
    *results += std::to_string(read) + " ";
    // Literals leave the code at 0 and add no value. Values are scaled by 1000 so that a fraction
    // survives the cast: 0.25 is listed as 250.
    if (code) values += std::to_string(int(value * 1000)) + " ";
  }
  return values;
}

TEST(RelTimeFormatParser, ReadsDurations) {
  std::string results;
  // A '-' makes its field and every later one negative.
  EXPECT_EQ(ReadRelative("%H:%M:%S", "-1:30:00", &results), "-1000 -30000 0 ");
  EXPECT_EQ(results, "0 0 0 0 0 ");
  results.clear();
  // The blank before the 5 is skipped, and the fraction code reads the decimal point itself, so
  // the format needs no literal for it.
  EXPECT_EQ(ReadRelative("%M:%S%2u", " 5:07.25", &results), "5000 7000 250 ");
  EXPECT_EQ(results, "0 0 0 0 ");
  results.clear();
  EXPECT_EQ(ReadRelative("%S%u", "7 ", &results), "7000 0 ");
  EXPECT_EQ(results, "0 142 ");  // the fraction is missing
  results.clear();
  // The hour fails without moving the cursor, so the ':' is compared with the 'x' and fails too,
  // and so does the minute after it.
  ReadRelative("%H:%M", "x:10", &results);
  EXPECT_EQ(results, "-130 -16 -132 ");
  results.clear();
  ReadRelative("%D %d", "3 4", &results);
  EXPECT_EQ(results, "0 0 -17 ");  // day-of-month has no relative reader
}

// Blanks in a literal need not be in the text, and blanks in the text before a literal are passed
// over. Letters must match in case. After a mismatch the cursor is back where it started, even if
// part of the literal had matched.
TEST(TimeFormatParser, LiteralsSkipBlanksOnBothSides) {
  struct Case {
    const char *literal;
    const char *text;
    int32 result;
    int consumed;
  } cases[] = {
      {"/", "  /", 0, 3},
      {" - ", " -", -16, 0},  // the literal's trailing blank is still unused
      {" - ", " - x", 0, 3},
      {"a b", "ab", 0, 2},
      {"ab", "aB", -16, 0},
  };
  for (const Case &c : cases) {
    TimeFormatParser parser(c.literal);
    parser.Rewind();
    const std::string text = c.text;
    const uInt8 *cursor = Bytes(text);
    // Both outputs start at 1, so the 0 expected in code below must have been written by the call.
    uInt8 code = 1;
    double value = 1;
    EXPECT_EQ(parser.TextIter(&cursor, cursor + text.size(), &code, &value), c.result) << c.literal;
    EXPECT_EQ(cursor - Bytes(text), c.consumed) << c.literal;
    EXPECT_EQ(code, 0);
  }
}

// The local fields of what the text reads as, from a base stamp.
struct ReadCase {
  const char *subFormat;
  const char *text;
  int32 result;
  int hour;
  int minute;
  int year;  // full year
};

// Values out of range are clamped, so 25:61 reads as 23:59. Two-digit years up to 37 fall in the
// 2000s and 38 falls in 1938, while a four-digit year is taken whole even by %y. AM and PM change
// only an hour read by %I: with %H, "01:30 PM" stays at 1.
TEST_F(TimeFormatTest, ReadClampsAndCorrectsFields) {
  const ReadCase cases[] = {
      {"%H:%M", "25:61", 0, 23, 59, 2001},       {"%y", "37", 0, 10, 0, 2037},
      {"%y", "38", 0, 10, 0, 1938},              {"%y", "2012", 0, 10, 0, 2012},
      {"%I:%M %p", "12:30 AM", 0, 0, 30, 2001},  {"%I:%M %p", "12:30 PM", 0, 12, 30, 2001},
      {"%I:%M %p", "01:30 PM", 0, 13, 30, 2001}, {"%H:%M %p", "01:30 PM", 0, 1, 30, 2001},
      {"%M", "xx", 1, 10, 0, 2001},              {"%B %Y", "March 1999", 0, 10, 0, 1999},
  };
  const int64 base = EngineSecondsUtc(2001, 5, 10, 14, 0, 0);  // 10:00 local
  for (const ReadCase &c : cases) {
    // Each case starts from a new copy of the base, as the call writes its result over the stamp.
    // The hour of 10 and the year 2001 in the table are the base showing through.
    QJTime stamp = StampOfSeconds(base);
    int32 offset = 0;
    const std::string text = c.text;
    EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan(c.subFormat), Span(text), &offset, &stamp), c.result)
        << c.subFormat << " " << c.text;
    LocalTimeFields f;
    QJTimeToLocalFields(stamp, &f, nullptr);
    EXPECT_EQ(f.hour, c.hour) << c.subFormat << " " << c.text;
    EXPECT_EQ(f.minute, c.minute) << c.subFormat << " " << c.text;
    EXPECT_EQ(f.year + 1900, c.year) << c.subFormat << " " << c.text;
  }
  // A year before the engine's epoch is kept at the epoch.
  QJTime stamp = StampOfSeconds(base);
  int32 offset = 0;
  EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%Y"), ZRStrSpan("1850"), &offset, &stamp), 0);
  EXPECT_EQ(QJTimeSeconds(stamp), 0);
}

TEST_F(TimeFormatTest, PlaceholdersAreWrittenAndReadPast) {
  ZRInlineSubString out;
  // One day before second 0 is outside the range that can be written, so the field appears as its
  // placeholder.
  EXPECT_EQ(FormatAbsTime(ZRStrSpan("%d"), StampOfSeconds(-86400), &out, false, 0), 0);
  EXPECT_EQ(Text(out), "DD");
  const QJTime late = StampOfSeconds(EngineSecondsUtc(2040, 6, 1, 0, 0, 0));
  // Numeric time fields have zeros as placeholders, while date fields and names have letters. The
  // 2040 stamp is past the 32-bit C times.
  EXPECT_EQ(FormatAbsTime(ZRStrSpan("%A %a %B %b %Y-%m-%d %H:%M:%S%3u %p %Z %w %y %X"), late, &out, false, 0), 0);
  EXPECT_EQ(Text(out), "LWkNm SWkNm LMnNm SMnNm YYYY-MM-DD 00:00:00.000 PM ### 0 YY 00:00:00");
  // Reading placeholders that are no numbers or names stores nothing and
  // leaves the stamp.
  for (const char *format : {"%m/%d/%Y", "%A %a %B %b %Y-%m-%d %Z %y"}) {
    ZRInlineSubString text;
    (void)FormatAbsTime(ZRStrSpan(format), late, &text, false, 0);
    QJTime stamp = StampOfSeconds(1234);
    int32 offset = 0;
    EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan(format), text, &offset, &stamp), 0) << format;
    // The whole text must be consumed, which shows that each placeholder was recognised and not
    // merely that reading stopped early.
    EXPECT_EQ(offset, text.Length()) << format;
    EXPECT_EQ(QJTimeSeconds(stamp), 1234) << format;
  }
  int32 offset = 0;
  QJTime stamp = StampOfSeconds(1234);
  // Lower-case placeholders are read past just like the upper-case ones written above.
  EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%m/%d/%Y"), ZRStrSpan("mm/dd/yyyy"), &offset, &stamp), 0);
  EXPECT_EQ(offset, 10);
  EXPECT_EQ(QJTimeSeconds(stamp), 1234);
}

TEST(TimeFraction, CutsInsteadOfRounding) {
  struct Case {
    int32 digits;
    double fraction;
    // The number of digits worked out before the cut. With 8, 0.12346 becomes .12346000 and is cut
    // to .1234; with 0 it is rounded to .1235. In either case 0.9996 stays .999, since rounding up
    // would need a carry into the seconds.
    int32 minDigits;
    const char *text;
  } cases[] = {
      {3, 0.9996, 15, ".999"}, {3, 0.9996, 0, ".999"}, {0, 0.5, 0, ""},      {2, 0.5, 0, ".50"},
      {4, 0.12346, 0, ".1235"}, {4, 0.12346, 8, ".1234"}, {2, -0.25, 0, ".00"}, {2, 1.25, 0, ".25"},
  };
  for (const Case &c : cases) {
    ZRInlineSubString out;
    // The old text must be gone afterwards, because passing false replaces the contents. The call
    // with true further down adds to them instead.
    EXPECT_EQ(out.SetC("x"), kErrNone);
    EXPECT_EQ(AppendTimeFraction(&out, c.digits, c.fraction, false, c.minDigits), 0);
    EXPECT_EQ(Text(out), c.text) << c.digits << " " << c.fraction << " " << c.minDigits;
  }
  ZRInlineSubString out;
  EXPECT_EQ(out.SetC("12"), kErrNone);
  EXPECT_EQ(AppendTimeFraction(&out, 1, 0.5, true, 0), kErrNone);
  EXPECT_EQ(Text(out), "12.5");
  (void)AppendTimeFraction(&out, 80, 0.5, false, 0);
  // 80 digits were asked for; the length is the decimal point plus the 63 that are kept.
  EXPECT_EQ(out.Length(), 64);  // at most 63 digits
}

TEST_F(TimeFormatTest, WritesFieldsInTheLocale) {
  QJTime stamp = StampOfSeconds(EngineSecondsUtc(2024, 7, 4, 17, 5, 9));  // 13:05:09 EDT, Thursday
  QJTimeSetFraction(stamp, 0x8000000000000000ull);
  ZRInlineSubString out;
  EXPECT_EQ(FormatAbsTime(ZRStrSpan("%A %a %B %b %#d %d %#m %j %Y %y"), stamp, &out, false, 0), 0);
  EXPECT_EQ(Text(out), "Thursday Thu July Jul 4 04 7 186 2024 24");
  // The precision in %#.1X adds one fraction digit to the locale's time. The '#' changes nothing
  // visible here, as the hour 13 has no leading zero.
  EXPECT_EQ(FormatAbsTime(ZRStrSpan("%I:%M:%S%2u %p %#I %H %Z|%X|%x|%c|%#.1X"), stamp, &out, false, 0), 0);
  EXPECT_EQ(Text(out), "01:05:09.50 PM 1 13 EDT|13:05:09|07/04/2024|07/04/2024 13:05:09|13:05:09.5");
  // Passing true appends, so the text from the call before stays and the weekday 4 for Thursday
  // follows its final ".5".
  EXPECT_EQ(FormatAbsTime(ZRStrSpan("%w"), stamp, &out, true, 0), 0);
  EXPECT_EQ(Text(out), "01:05:09.50 PM 1 13 EDT|13:05:09|07/04/2024|07/04/2024 13:05:09|13:05:09.54");
}

struct StampCase {
  int year, month, day, hour, minute, second;
  uInt64 fraction;
};

// Writing a stamp and reading the text back gives the stamp again for
// every stamp the time manager can convert; later ones give placeholders
// that leave the stamp being read unchanged.
TEST_F(TimeFormatTest, WriteThenReadRoundTrips) {
  const char *formats[] = {
      "%Y-%m-%d %H:%M:%S%3u",
      "%c%3u",
      "%x %.3X",
      "%A, %#d %B %Y %#I:%M:%S%3u %p",
      "%a %b %d %I.%M.%S%3u%p %Y",
      "%j %m/%d/%Y %H-%M-%S%3u",
  };
  // The fractions are eighths, quarters and halves, which three decimal digits hold exactly:
  // 0xE000000000000000 is .875. Any other fraction could lose bits in the text and fail the exact
  // comparison. The last stamp is the largest 32-bit C time, and the first is second 0.
  const StampCase stamps[] = {
      {1904, 1, 1, 0, 0, 0, 0},
      {1904, 3, 15, 17, 4, 5, 0x2000000000000000ull},
      {1937, 12, 31, 23, 59, 59, 0x8000000000000000ull},
      {1969, 7, 20, 20, 17, 40, 0},
      {1970, 1, 1, 5, 0, 1, 0},
      {2000, 2, 29, 12, 0, 0, 0xE000000000000000ull},
      {2024, 6, 30, 16, 30, 15, 0x4000000000000000ull},
      {2038, 1, 19, 3, 14, 7, 0},
  };
  for (const char *format : formats) {
    ZRInlineSubString expanded;
    const ZRStrSpan formatText(format);
    // Replaces %c, %x and %X by the codes of the locale's formats first, so that writing and
    // reading walk the same fields.
    ASSERT_EQ(FormatValueByCode(nullptr, &formatText, 0, &expanded), 0);
    for (const StampCase &s : stamps) {
      QJTime stamp = StampOfSeconds(EngineSecondsUtc(s.year, s.month, s.day, s.hour, s.minute, s.second));
      QJTimeSetFraction(stamp, s.fraction);
      ZRInlineSubString text;
      ASSERT_EQ(FormatAbsTime(expanded, stamp, &text, false, 0), 0) << format;
      // The base differs from every stamp in the table, so the date, the time and the fraction
      // have to come from the text for the results to agree.
      QJTime read = StampOfSeconds(EngineSecondsUtc(1990, 1, 1, 0, 0, 0));
      int32 offset = 0;
      EXPECT_EQ(TextToAbsTimeCore(expanded, text, &offset, &read), 0) << format << " " << Text(text);
      EXPECT_EQ(offset, text.Length()) << format << " " << Text(text);
      EXPECT_EQ(QJTimeSeconds(read), QJTimeSeconds(stamp)) << format << " " << Text(text);
      EXPECT_EQ(QJTimeFraction(read), QJTimeFraction(stamp)) << format << " " << Text(text);
    }
    // Past the limit and before the epoch only placeholders are written.
    ZRInlineSubString late, early;
    EXPECT_EQ(FormatAbsTime(expanded, StampOfSeconds(EngineSecondsUtc(2040, 5, 1, 12, 0, 0)), &late, false, 0), 0);
    EXPECT_EQ(FormatAbsTime(expanded, StampOfSeconds(-1), &early, false, 0), 0);
    EXPECT_EQ(Text(late), Text(early)) << format;
    // Zeros are allowed, since the placeholders of the time fields consist of them. Any other
    // digit would mean that a real value had been written.
    EXPECT_EQ(Text(late).find_first_of("123456789"), std::string::npos) << Text(late);
  }
}

TEST_F(TimeFormatTest, ExportedReaderExpandsItsFormat) {
  LStrHandle format = nullptr, text = nullptr;
  ASSERT_EQ(LStrFromPtr(&format, 7, "%x %.2X"), 0);
  QJTime stamp = StampOfSeconds(0);
  // Skips the "x " in front of the date. Reading starts at the offset and moves it to the end of
  // what was read, here 24, the full length.
  int32 offset = 2;
  ASSERT_EQ(LStrFromPtr(&text, 24, "x 07/04/2024 13:05:09.25"), 0);
  EXPECT_EQ(TextToAbsTimeFromG(format, text, &offset, &stamp), 0);
  EXPECT_EQ(offset, 24);
  EXPECT_EQ(QJTimeSeconds(stamp), EngineSecondsUtc(2024, 7, 4, 17, 5, 9));
  EXPECT_EQ(QJTimeFraction(stamp), 0x4000000000000000ull);
  offset = 25;  // beyond the text
  EXPECT_EQ(TextToAbsTimeFromG(format, text, &offset, &stamp), 1);
  offset = 0;
  EXPECT_EQ(TextToAbsTimeFromG(nullptr, text, &offset, &stamp), 1);
  EXPECT_EQ(TextToAbsTimeFromG(format, nullptr, &offset, &stamp), 1);  // nothing matches
  // LStrFromPtr made both handles from null ones, and the test has to dispose them itself.
  DSDisposeHandle(UHandle(format));
  DSDisposeHandle(UHandle(text));
}

TEST_F(TimeFormatTest, ReaderRefusesOffsetsOutsideTheText) {
  const ZRStrSpan text("12:30");
  // Valid offsets run from 0 to the length 5. Any other is refused with 1, and neither the offset
  // nor the stamp is changed.
  for (const int32 start : {-1, 6, 0x7FFFFFFF}) {
    QJTime stamp = StampOfSeconds(77);
    int32 offset = start;
    EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%H:%M"), text, &offset, &stamp), 1) << start;
    EXPECT_EQ(offset, start);
    EXPECT_EQ(QJTimeSeconds(stamp), 77);
  }
  int32 offset = 5;  // at the end: nothing left to read
  QJTime stamp = StampOfSeconds(77);
  EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%H:%M"), text, &offset, &stamp), 1);
  // A null offset or a null stamp also gives 1, and the last check shows that none of these calls
  // touched the stamp.
  EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%H:%M"), text, nullptr, &stamp), 1);
  offset = 0;
  EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%H:%M"), text, &offset, nullptr), 1);
  EXPECT_EQ(QJTimeSeconds(stamp), 77);
}

TEST_F(TimeFormatTest, LocaleFormatsCarryTheOuterFlags) {
  struct Case {
    const char *subFormat;
    int32 result;
    const char *format;
  } cases[] = {
      {"%X", 0, "%H:%M:%S"},          {"%#X", 0, "%#H:%M:%S"},         {"%.2X", 0, "%H:%M:%S%2u"},
      {"%#x", 0, "%#m/%#d/%Y"},       {"%c", 0, "%m/%d/%Y %H:%M:%S"}, {"%H", kTimeNoLocaleFormat, "old"},
  };
  for (const Case &c : cases) {
    TimeFormatParser parser(c.subFormat);
    parser.Rewind();
    ZRInlineSubString out;
    // Text set beforehand shows whether the call touches it: %H has no locale format behind it and
    // leaves "old" in place.
    EXPECT_EQ(out.SetC("old"), kErrNone);
    EXPECT_EQ(parser.GetOSTimeFormat(&out), c.result) << c.subFormat;
    EXPECT_EQ(Text(out), c.format) << c.subFormat;
  }
}

// A locale format that names a locale format again is refused instead of
// expanding forever.
TEST_F(TimeFormatTest, LocaleFormatRecursionIsRefused) {
  // The two formats name each other, so expanding either would never end. They are set in the
  // shared LocaleInfo, which the fixture's TearDown disposes and loads again, so later tests don't
  // see them.
  ASSERT_EQ(LocaleInfo::Get().SetDateTimeFormatForTest('X', "%H %x"), 0);
  ASSERT_EQ(LocaleInfo::Get().SetDateTimeFormatForTest('x', "%d %X"), 0);
  TimeFormatParser parser("%X");
  parser.Rewind();
  ZRInlineSubString out;
  EXPECT_EQ(out.SetC("old"), kErrNone);
  EXPECT_EQ(parser.GetOSTimeFormat(&out), kTimeNoLocaleFormat);
  // Unlike the refusal of %H in the test above, this one leaves the output empty, as the expansion
  // had already begun.
  EXPECT_EQ(Text(out), "");
  EXPECT_EQ(parser.AppendPlaceholder(&out, false), 0);
  EXPECT_EQ(Text(out), "Local Time");
  const ZRStrSpan format("%X");
  EXPECT_EQ(FormatValueByCode(nullptr, &format, 0, &out), kTimeNoLocaleFormat);
  // Writing falls back to the C library's own time text.
  const QJTime stamp = StampOfSeconds(EngineSecondsUtc(2024, 7, 4, 17, 5, 9));
  EXPECT_EQ(FormatAbsTime(format, stamp, &out, false, 0), 0);
  // Looks only for the minutes, because the layout of the C library's text is not fixed here.
  EXPECT_NE(Text(out).find("05"), std::string::npos) << Text(out);
  // Reading falls back to the system's own time picture.
  QJTime read = StampOfSeconds(EngineSecondsUtc(2024, 7, 4, 4, 0, 0));
  int32 offset = 0;
  const std::string text = "13:05:09";
  EXPECT_EQ(TextToAbsTimeCore(ZRStrSpan("%X"), Span(text), &offset, &read), 0);
  EXPECT_EQ(QJTimeSeconds(read), QJTimeSeconds(stamp));
}

// The count is the number of tokens before the field, literals included, so %M in %H:%M:%S has 2.
// A position just behind a field still belongs to it: 5 is the second ':' and finds the minutes at
// 3 to 5. A fraction starts behind its decimal point. A position past the text is no failure, but
// gives -1 for both ends and the count of all tokens.
TEST_F(TimeFormatTest, FindsTheFieldUnderAPosition) {
  struct Case {
    const char *subFormat;
    const char *text;
    int32 position;
    int32 start, end, count;
  } cases[] = {
      {"%H:%M:%S", "12:34:56", 4, 3, 5, 2},   {"%H:%M:%S", "12:34:56", 5, 3, 5, 2},
      {"%H:%M:%S", "12:34:56", 0, 0, 2, 0},   {"%S%3u", "56.125", 4, 3, 6, 1},
      {"%B %Y", "March 1999", 7, 6, 10, 2},   {"%H:%M", "12:34", 9, -1, -1, 3},
  };
  for (const Case &c : cases) {
    TimeFormatParser parser(c.subFormat);
    const std::string text = c.text;
    int32 start = -1, end = -1, count = -1;
    EXPECT_TRUE(parser.FindField(Span(text), c.position, &start, &end, &count));
    EXPECT_EQ(start, c.start) << c.subFormat << " " << c.position;
    EXPECT_EQ(end, c.end) << c.subFormat << " " << c.position;
    EXPECT_EQ(count, c.count) << c.subFormat << " " << c.position;
  }
  TimeFormatParser broken("%H%#");
  int32 start = -1, end = -1;
  // Position 5 lies past the text, so the search has to go on to the broken token, which makes it
  // fail. The count may be left out by passing null.
  EXPECT_FALSE(broken.FindField(ZRStrSpan("12"), 5, &start, &end, nullptr));
  // A field may have fewer digits than would be written for it.
  EXPECT_TRUE(TimeFormatParser("%H:%M").TextMatches(ZRStrSpan("1:2")));
  EXPECT_FALSE(TimeFormatParser("%H:%M").TextMatches(ZRStrSpan("1:x")));
}
}  // namespace
