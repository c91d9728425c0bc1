// Conversion specs and the element walk of format strings.
#include <gtest/gtest.h>

#include <string>

#include "manager/format/format_internal.h"
#include "tests/manager/time_format/time_format_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/sub_string.h"

namespace {
// Exercises spec parsing and writing, the element iterator, and the step that turns time codes
// into explicit sub-formats. Strings are read through a borrowed byte pointer, results land in a
// spec, a sub-string or a handle, and those texts are copied into std::string for comparison. An
// iterator keeps its place and its last result, so the order of Rewind, Next and the queries
// matters in the walking tests.
const uInt8 *Bytes(const std::string &s) { return reinterpret_cast<const uInt8 *>(s.data()); }
// A zero length returns early, so Data() is not read for an empty sub-string.
std::string Text(const ZRSubString &s) {
  return s.Length() ? std::string(reinterpret_cast<const char *>(s.Data()), size_t(s.Length())) : "";
}

struct SpecCase {
  const char *text;
  int32 result;
  char code;
  int32 precision;
  int32 width;
  int32 significantDigits;
  int consumed;
};

TEST(FmtSpec, ParseTable) {
  const SpecCase cases[] = {
      {"%.3f", 0, 'f', 3, 0, 0, 4},   {"%10.2e", 0, 'e', 2, 10, 0, 6}, {"%_4g", 0, 'g', 4, 0, 1, 4},
      {"%_g", 0, 'g', -1, 0, 1, 3},   {"%.f", 0, 'f', -1, 0, 0, 3},    {"%x rest", 0, 'x', -1, 0, 0, 2},
      {"%--d", -22, 0, -1, 0, 0, 2},  {"%00d", -22, 0, -1, 0, 0, 2},   {"%5", -17, 0, -1, 5, 0, 2},
      {"%5q", -17, 0, -1, 5, 0, 2},   {"x", -23, 0, -1, 0, 0, 0},
  };
  for (const SpecCase &c : cases) {
    const std::string text = c.text;
    const uInt8 *cursor = Bytes(text);
    FmtSpec spec;
    spec.code = 0;
    EXPECT_EQ(ParseFmtSpecAt(&cursor, Bytes(text) + text.size(), &spec), c.result) << c.text;
    EXPECT_EQ(spec.code, uInt8(c.code)) << c.text;
    EXPECT_EQ(spec.precision, c.precision) << c.text;
    EXPECT_EQ(spec.width, c.width) << c.text;
    EXPECT_EQ(spec.significantDigits, c.significantDigits) << c.text;
    EXPECT_EQ(cursor - Bytes(text), c.consumed) << c.text;
  }
}

TEST(FmtSpec, WritesBackWhatItParsed) {
  EnsureManagerCore();
  LStrHandle out = nullptr;
  for (const std::string text : {"%-+^#010_3e", "%.3f", "%_g", "%12x", "%T"}) {
    const uInt8 *cursor = Bytes(text);
    FmtSpec spec;
    ASSERT_EQ(ParseFmtSpecAt(&cursor, Bytes(text) + text.size(), &spec), 0) << text;
    // Wraps the address of the handle variable, not its value, because out is null on the first
    // pass and the allocated handle has to come back through it.
    ZRSubString textOut = ZRSubString::OverLStr(&out);
    ASSERT_TRUE(FmtSpecToText(spec, &textOut));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*out)), (*out)->cnt), text);
  }
  FmtSpec none;
  none.code = 0;
  ZRSubString textOut = ZRSubString::OverLStr(&out);
  EXPECT_FALSE(FmtSpecToText(none, &textOut));
  // A null destination is accepted and reported as success.
  EXPECT_TRUE(FmtSpecToText(FmtSpec(), nullptr));
  DSDisposeHandle(UHandle(out));
}

// Unlike ParseFmtSpecAt, which stops after the letter and leaves the rest to its caller, this form
// fails on leftover bytes: the trailing space alone turns "%.3f " into a failure.
TEST(FmtSpec, ParsesOnlyAWholeSpan) {
  FmtSpec spec;
  EXPECT_TRUE(ParseFmtSpec(ZRStrSpan("%.3f"), &spec));
  EXPECT_EQ(spec.precision, 3);
  EXPECT_FALSE(ParseFmtSpec(ZRStrSpan("%.3f "), &spec));
  EXPECT_FALSE(ParseFmtSpec(ZRStrSpan("%--d"), &spec));
  EXPECT_FALSE(ParseFmtSpec(ZRStrSpan(nullptr, 0), &spec));
}

TEST(FmtSpec, DefaultPrecisions) {
  FmtSpec spec;
  spec.code = 'd';
  spec.caret = 1;
  EXPECT_EQ(FmtDefaultPrecision(spec), 6);
  spec.caret = 0;
  EXPECT_EQ(FmtDefaultPrecision(spec), 0);
  spec.code = 'T';
  EXPECT_EQ(FmtDefaultPrecision(spec), 3);
  spec.code = 'g';
  EXPECT_EQ(FmtDefaultPrecision(spec), 6);
}

struct WalkCase {
  const char *text;
  int32 elements;
  int32 firstResult;
};

TEST(FormatCodeIter, Elements) {
  const WalkCase cases[] = {
      {"Value: %.2f V", 3, 0}, {"abc%%def", 1, 0},      {"100%", 1, 0},         {"%%d", 1, 0},
      {"%<%H:%M>T", 1, 0},     {"%<%H:%M>", 1, -20},    {"%<%H:%M", 1, -19},    {"%<%H>q", 1, -12},
      {"", 0, 0},
  };
  for (const WalkCase &c : cases) {
    const std::string text = c.text;
    FormatCodeIter iter(Bytes(text), int32(text.size()));
    // Literal runs count as well as codes: "Value: ", "%.2f" and " V" make 3, while "abc%%def" is
    // one run because the doubled percent does not split it.
    EXPECT_EQ(iter.CodeCount(), c.elements) << c.text;
    EXPECT_EQ(iter.Rewind(), c.firstResult) << c.text;
  }
  const std::string timed = "%<%H:%M>T";
  FormatCodeIter iter(Bytes(timed), int32(timed.size()));
  EXPECT_TRUE(iter.AtCode());
  EXPECT_EQ(iter.Code(), 'T');
  EXPECT_EQ(iter.InnerText(), "%H:%M");
  EXPECT_EQ(iter.Next(), 0);
  EXPECT_FALSE(iter.More());
  EXPECT_EQ(iter.Next(), 21);
}

struct ValidityCase {
  const char *text;
  // True needs at least one code and no bad one: "no codes" is false, and so is "%<%Y>t", whose
  // inner %Y does not suit a 't' code.
  bool valid;
  const char *elements;  // element texts, each followed by '|'
};

TEST(FormatCodeIter, ValidityAndElementTexts) {
  const ValidityCase cases[] = {
      {"Value: %.2f V", true, "Value: |%.2f| V|"},
      {"abc%%def %d", true, "abc%def |%d|"},
      {"%<%H:%M>T", true, "%<%H:%M>T|"},
      {"%#<%H:%Q>T", true, "%#<%H:%Q>T|"},  // an unknown letter is literal text
      {"%<%H:%M:%S%2u>t", true, "%<%H:%M:%S%2u>t|"},
      {"%h", false, "%h|"},
      {"no codes", false, "no codes|"},
      {"", false, ""},
      {"%<%#>T", false, "%<%#>T|"},
      {"%<%Y>t", false, "%<%Y>t|"},
      {"%<%H>q", false, ""},
      {"%d %5q", false, "%d| |"},
      {"%d %<%H", false, "%d| |"},
  };
  for (const ValidityCase &c : cases) {
    const std::string text = c.text;
    FormatCodeIter iter(Bytes(text), int32(text.size()));
    EXPECT_EQ(iter.IsValid(), c.valid) << c.text;
    std::string elements;
    // A negative result ends the walk before its element is appended, so "%d %5q" yields "%d| |"
    // and "%<%H>q" nothing at all.
    for (int32 r = iter.Rewind(); r >= 0 && iter.More(); r = iter.Next())
      elements += std::string(iter.ElementText()) + "|";
    EXPECT_EQ(elements, c.elements) << c.text;
  }
  // A time code with another letter is still formed.
  const std::string text = "%<%H>q";
  FormatCodeIter iter(Bytes(text), int32(text.size()));
  EXPECT_EQ(iter.Rewind(), -12);
  EXPECT_EQ(iter.ElementText(), "%<%H>q");
  EXPECT_EQ(iter.Code(), 'q');
  EXPECT_EQ(iter.InnerText(), "%H");
}

// The count and the verdict are the whole string's wherever the iterator
// stands, and asking for them leaves it on its element.
TEST(FormatCodeIter, CountAndVerdictKeepThePlace) {
  const std::string text = "x %d y %h";
  FormatCodeIter iter(Bytes(text), int32(text.size()));
  EXPECT_EQ(iter.Result(), 0);
  EXPECT_EQ(iter.ElementText(), "x ");
  ASSERT_EQ(iter.Next(), 0);
  ASSERT_EQ(iter.Next(), 0);
  EXPECT_EQ(iter.ElementText(), " y ");
  // False because of the %h still ahead, which shows that the whole string is examined and not
  // just the part walked so far.
  EXPECT_FALSE(iter.IsValid());
  EXPECT_EQ(iter.CodeCount(), 4);
  EXPECT_EQ(iter.ElementText(), " y ");
  EXPECT_EQ(iter.Next(), 0);
  EXPECT_EQ(iter.Code(), 'h');
  // A well-formed element gives 0 here even though its letter makes the string invalid; Result
  // reports on forming the element, IsValid on whether it can be used.
  EXPECT_EQ(iter.Result(), 0);
  // Stepping off the last element succeeds once; a further Next gives 21, and Result then repeats
  // that.
  EXPECT_EQ(iter.Next(), 0);
  EXPECT_FALSE(iter.More());
  EXPECT_EQ(iter.Result(), 0);
  EXPECT_EQ(iter.Next(), 21);
  EXPECT_EQ(iter.Result(), 21);
}

TEST(FormatCodeIter, Accessors) {
  const std::string text = "%-+#010_3e";
  FormatCodeIter iter(Bytes(text), int32(text.size()));
  EXPECT_EQ(iter.Code(), 'e');
  // The first 0 after the flags is the pad character and the 10 behind it the width; "_3" sets
  // both the significant-digit flag and the precision.
  EXPECT_EQ(iter.Pad(), '0');
  EXPECT_TRUE(iter.LeftJustify() && iter.Plus() && iter.Alternate() && iter.SignificantDigits());
  EXPECT_FALSE(iter.Caret() || iter.IsG());
  EXPECT_EQ(iter.Width(), 10);
  EXPECT_EQ(iter.Precision(), 3);
}

TEST_F(TimeFormatTest, IteratorPrecisionOfTimeCodes) {
  const struct {
    const char *text;
    int32 precision;
  } cases[] = {
      {"%T", 3}, {"%.5t", 5}, {"%^d", 6}, {"%<%.2X>T", 2}, {"%<%d %4S>T", 4}, {"%<%H:%M>T", 0}, {"%<%M:%S%4u>t", 4},
      {"%<%H%3>T", 0},  // a code cut off by the end
  };
  for (const auto &c : cases) {
    const std::string text = c.text;
    FormatCodeIter iter(Bytes(text), int32(text.size()));
    // With a sub-format the digits come from its seconds part: %4S gives 4, and "%H:%M", which has
    // none, gives 0. A bare %T falls back to 3.
    EXPECT_EQ(iter.Precision(), c.precision) << c.text;
  }
}

// The explicit sub-format behind a time code of a format string.
TEST_F(TimeFormatTest, ExpandsTimeCodes) {
  const struct {
    const char *format;
    const char *sample;  // for 't' without a sub-format; NULL: from the value
    double seconds;
    int32 result;
    const char *expanded;
  } cases[] = {
      {"%<%d.%m %3S>T", nullptr, 0, 0, "%d.%m %S%3u"},
      {"%<%X>T", nullptr, 0, 0, "%H:%M:%S"},
      {"%.2T", nullptr, 0, 0, "%H:%M:%S%2u %m/%d/%Y"},
      {"%<100%% %c>T", nullptr, 0, 0, "100%% %m/%d/%Y %H:%M:%S"},
      {"%<%H%#>T", nullptr, 0, 1, "old"},
      {"%<%M>t", nullptr, 0, 0, "%M"},
      {"%.1t", "-1:02:03.5", 0, 0, "%H:%M:%S%1u"},
      {"%#.0t", "2:03", 0, 0, "%#M:%S"},
      {"%.0t", nullptr, 59.9, 0, "%S"},
      {"%t", nullptr, -3600, 0, "%H:%M:%S%3u"},
      {"%#.2t", nullptr, 61, 0, "%#M:%S%2u"},
      {"%d", nullptr, 0, 1, "old"},
  };
  for (const auto &c : cases) {
    const std::string text = c.format;
    FormatCodeIter iter(Bytes(text), int32(text.size()));
    ZRInlineSubString out;
    // Preloaded so that rows returning 1 can show the output is left alone.
    EXPECT_EQ(out.SetC("old"), kErrNone);
    const ZRStrSpan sample(c.sample ? c.sample : "");
    // Without a sample the parts come from the size of the value: 59.9 needs seconds alone and
    // stays "%S" although it would round to 60, while 61 brings in minutes under '#'.
    EXPECT_EQ(FormatValueByCode(&iter, c.sample ? &sample : nullptr, c.seconds, &out), c.result) << c.format;
    EXPECT_EQ(Text(out), c.expanded) << c.format;
  }
  ZRInlineSubString out;
  EXPECT_EQ(FormatValueByCode(nullptr, nullptr, 0, &out), 1);
  // The sample is read from an offset, which receives how far it got.
  const std::string sample = "x 12:30 rest";
  FormatCodeIter iter(Bytes("%t"), 2);
  // Skips "x "; the sample "12:30" takes five bytes, so the offset ends at 7. One colon is read as
  // minutes and seconds.
  int32 offset = 2;
  EXPECT_EQ(RelFormatFromSample(ZRStrSpan(sample.data(), int32(sample.size())), &offset, &iter, &out), 0);
  EXPECT_EQ(Text(out), "%M:%S%3u");
  EXPECT_EQ(offset, 7);
}

TEST(FormatCodeIter, DefaultTimeFormat) {
  EnsureManagerCore();
  LStrHandle h = nullptr;
  // -1 asks for the default of 3 digits; the later call with 6 overwrites the text in the same
  // handle.
  ASSERT_EQ(SetDefaultTimeFormat(&h, -1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*h)), (*h)->cnt), "%<%.3X\n%x>T");
  ASSERT_EQ(SetDefaultTimeFormat(&h, 6), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*h)), (*h)->cnt), "%<%.6X\n%x>T");
  DSDisposeHandle(UHandle(h));
}
}  // namespace
