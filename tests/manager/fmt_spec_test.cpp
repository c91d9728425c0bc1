// Conversion specs and the element walk of format strings.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_setup.h"
#include "zr/fmt_spec.h"
#include "zr/format_code_iter.h"
#include "zr/memory.h"

namespace {
// Checks four things about format strings: parsing one conversion spec, writing a spec back as
// text, the default precisions, and walking a string element by element. Strings pass through this
// cast, which hands out a pointer into the string's own storage, so the string must outlive the
// cursor or iterator made from it. Parser rows compare the result code, the filled spec and the
// cursor position together.
const uInt8 *Bytes(const std::string &s) { return reinterpret_cast<const uInt8 *>(s.data()); }

struct SpecCase {
  const char *text;
  int32 result;
  char code;
  int32 precision;
  int32 width;
  int32 significantDigits;
  // Bytes the cursor moved, also on failure: for "%5q" it has passed the percent sign and the 5
  // and stands on the q.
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
    // Cleared first so that the failing rows, which expect code 0, show that no letter was stored.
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
  // Starts null and is then reused, so the writer has to create the handle once and afterwards
  // shorten the text from 11 bytes to 4.
  LStrHandle out = nullptr;
  for (const std::string text : {"%-+^#010_3e", "%.3f", "%_g", "%12x", "%T"}) {
    const uInt8 *cursor = Bytes(text);
    FmtSpec spec;
    ASSERT_EQ(ParseFmtSpecAt(&cursor, Bytes(text) + text.size(), &spec), 0) << text;
    ASSERT_TRUE(FmtSpecToText(spec, &out));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*out)), (*out)->cnt), text);
  }
  FmtSpec none;
  none.code = 0;
  EXPECT_FALSE(FmtSpecToText(none, &out));
  DSDisposeHandle(UHandle(out));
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
    EXPECT_EQ(iter.CodeCount(), c.elements) << c.text;
    // A malformed first element still counts as one, as "%<%H:%M" does with -19; the empty string
    // has none and yields 0.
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
}  // namespace
