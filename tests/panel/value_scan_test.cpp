// Text typed into numeric displays read back into values by the display
// format: only the code whose text the user changed is read, literals are
// matched without regard to case and blanks, a single code reads the
// whole text. Also the formatting cases that need a value of their own:
// significant digits, time stamps, types a code cannot show, and the
// characters a numeric display lets through.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "manager/format/format_internal.h"
#include "tests/panel/value_text_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/min_time_stamp.h"
#include "zr/panel_text.h"
#include "zr/time.h"
#include "zr/type_desc.h"

namespace value_scan_test {

using value_text_fixture::Dispose;
using value_text_fixture::Format;
using value_text_fixture::Of;
using value_text_fixture::Text;

tdb::Desc TimeStamp() { return tdb::Measure(6, tdb::Cluster({tdb::Scalar(0x04), tdb::Scalar(0x08)})); }

// Scans typed into result (which starts as a copy of current).
template <typename T>
int32 Scan(const std::string &format, const std::string &typed, const tdb::Desc &type, const T &current, T *result) {
  const LStrHandle f = Text(format), t = Text(typed);
  const std::vector<uInt8> td = type.Native();
  *result = current;
  const int32 r = ScanValueWithFormat(f, t, td.data(), &current, td.data(), result, nullptr, 0);
  Dispose(f);
  Dispose(t);
  return r;
}

class ValueScanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

// Significant digits keep as many digits from the first significant one
// and zero the rest; a width pads a short text with blanks in front.
TEST_F(ValueScanTest, SignificantDigitsAndWidths) {
  const double big = 1234.5, small = 0.012345, two = 2.0;
  const struct {
    const char *format;
    double value;
    const char *text;
  } cases[] = {
      {"%_3f", big, "1230"},
      {"%_2f", small, "0.012"},
      {"%5.1f", two, "  2.0"},
  };
  for (const auto &c : cases) {
    const auto [result, text] = Format(c.format, tdb::Scalar(0x0A), &c.value);
    EXPECT_EQ(result, 0) << c.format;
    EXPECT_EQ(text, c.text) << c.format;
  }
}

// The time stamp of 0 seconds shows as one second before the earliest
// time: with the earliest time at 100 seconds, the seconds field reads
// 39 (99 seconds) where a stamp of one second reads 01.
TEST_F(ValueScanTest, TheZeroTimeStampShowsOneSecondBeforeTheEarliest) {
  const QJTime earliest = gMinTimeStamp;
  QJTimeSetSeconds(gMinTimeStamp, 100);
  QJTime zero = {}, one = {};
  QJTimeSetSeconds(one, 1);
  EXPECT_EQ(Format("%<%S>T", TimeStamp(), &zero), std::make_pair(0, std::string("39")));
  EXPECT_EQ(Format("%<%S>T", TimeStamp(), &one), std::make_pair(0, std::string("01")));
  gMinTimeStamp = earliest;
}

// A time stamp under a number code, and a string, cannot be shown: 1 and
// the reason; what came before the failing code stays in the out string.
TEST_F(ValueScanTest, CodesThatCannotShowTheValueAnswerOne) {
  QJTime stamp = {};
  std::pair<int32, std::string> got;
  std::string said = CaptureDebugOutput([&] { got = Format("at %d", TimeStamp(), &stamp); });
  EXPECT_EQ(got, std::make_pair(1, std::string("at ")));
  EXPECT_NE(said.find("datatype not handled"), std::string::npos) << said;
}

// Literals match without regard to case and blanks; at an end the answer
// is what is left of the literal less what is left of the text; both
// positions are written back.
TEST_F(ValueScanTest, LiteralTextMatches) {
  const struct {
    const char *literal;
    const char *text;
    int32 difference;
    int32 literalEnd, textEnd;
  } cases[] = {
      {" V", "v", 0, 2, 1},
      {"Volts:", "vOLTS :  3", -1, 6, 9},  // the text goes on past the literal
      {"ab", "ax", 'b' - 'x', 1, 1},
      {"abc", "ab", 1, 2, 2},
      {"", "", 0, 0, 0},
  };
  for (const auto &c : cases) {
    int32 l = 0, t = 0;
    EXPECT_EQ(MatchLiteralText(c.literal, &l, c.text, &t), c.difference) << c.literal << " / " << c.text;
    EXPECT_EQ(l, c.literalEnd) << c.literal;
    EXPECT_EQ(t, c.textEnd) << c.literal;
  }
  // Without positions the walk starts at 0.
  EXPECT_EQ(MatchLiteralText("A B", nullptr, "ab", nullptr), 0);
}

// Only the code whose typed text differs from the current value's text is
// read; when none differs the current value stays and the answer is 0.
TEST_F(ValueScanTest, OnlyTheChangedItemIsRead) {
  const struct {
    const char *format;
    const char *typed;
    int32 current, result;
  } ints[] = {
      {"%d-%d", "12-34", 12, 34},  // the first "12" equals the current text: skipped
      {"%d-%d", "56-12", 12, 56}, {"%d-%d", "12-12", 12, 12}, {"%x", "ff", 0, 255},  // one code reads the whole text
      {"%d", " -7", 0, -7},
  };
  for (const auto &c : ints) {
    int32 result = 0;
    EXPECT_EQ(Scan(c.format, c.typed, tdb::Scalar(0x03), c.current, &result), 0) << c.typed;
    EXPECT_EQ(result, c.result) << c.format << " " << c.typed;
  }
  const struct {
    const char *typed;
    double result;
  } volts[] = {{"1.50 V", 1.5}, {"1.50 v", 1.5}, {"2.25 V", 2.25}, {"3 V", 3}};
  for (const auto &c : volts) {
    double result = 0;
    EXPECT_EQ(Scan("%.2f V", c.typed, tdb::Scalar(0x0A), 1.5, &result), 0) << c.typed;
    EXPECT_DOUBLE_EQ(result, c.result) << c.typed;
  }
  // Unchanged: the caller's copy is kept bit for bit (1.5 formats as
  // "1.50", so a current value of 1.501 is not replaced by 1.50).
  double kept = 0;
  EXPECT_EQ(Scan("%.2f V", "1.50 V", tdb::Scalar(0x0A), 1.501, &kept), 0);
  EXPECT_EQ(kept, 1.501);
}

// A format without a code is no display format: nothing is read, the
// value stays and the answer is 1. Two codes with no literal between them:
// the first takes the whole text.
TEST_F(ValueScanTest, FormatsWithoutCodesKeepTheValue) {
  const struct {
    const char *format, *typed;
    int32 answer, result;
  } cases[] = {
      {"", "12", 1, 7},
      {"abc", "abd", 1, 7},
      {"%d%d", "1234", 0, 1234},
  };
  for (const auto &c : cases) {
    int32 result = 0;
    std::string said = CaptureDebugOutput(
        [&] { EXPECT_EQ(Scan(c.format, c.typed, tdb::Scalar(0x03), 7, &result), c.answer) << c.format; });
    EXPECT_EQ(result, c.result) << c.format << ": " << said;
  }
}

// A format of one time code reads the whole text by that code.
TEST_F(ValueScanTest, AOneCodeTimeFormatReadsTheWholeText) {
  double seconds = 0;
  EXPECT_EQ(Scan("%<%H:%M:%S>t", "01:02:05", tdb::Scalar(0x0A), 0.0, &seconds), 0);
  EXPECT_DOUBLE_EQ(seconds, 3725);
}

// Text that holds no number, a type that is not numeric and a unit value
// without its control are not read: 1, with the reason where one is due.
TEST_F(ValueScanTest, TextThatCannotBeReadAnswersOne) {
  int32 result = 5;
  EXPECT_EQ(Scan("%d", "abc", tdb::Scalar(0x03), 5, &result), 1);
  EXPECT_EQ(result, 5);
  const struct {
    const char *what;
    tdb::Desc type;
    const char *message;
  } cases[] = {
      {"a string", tdb::Str(), "TextToNumFormatCode called with Non-Numeric data"},
      {"a unit value alone", tdb::Unit(0x1A, {{1, 1}}), "Units used without passing h & c"},
  };
  for (const auto &c : cases) {
    double value = 0;
    int32 got = 0;
    const std::string said = CaptureDebugOutput([&] { got = Scan("%f", "2", c.type, 0.0, &value); });
    EXPECT_EQ(got, 1) << c.what;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
  }
}

// Skipping an item moves past its formatted text and no further than the
// end of the text.
TEST_F(ValueScanTest, SkippingAnItemMovesPastItsText) {
  const std::string format = "%d-%d";
  FormatCodeIter iter(reinterpret_cast<const uInt8 *>(format.data()), int32(format.size()));
  ASSERT_GE(iter.Rewind(), 0);
  const std::vector<uInt8> td = tdb::Scalar(0x03).Native();
  const int32 value = 123;
  int32 position = 0;
  EXPECT_EQ(SkipFormattedItem(iter, &value, td.data(), "123-123", &position, nullptr, 0), 0);
  EXPECT_EQ(position, 3);
  position = 1;
  EXPECT_EQ(SkipFormattedItem(iter, &value, td.data(), "12", &position, nullptr, 0), 0);
  EXPECT_EQ(position, 2);
}

// The characters a numeric display lets through, by display code family
// and by the class of the data's type.
TEST_F(ValueScanTest, NumericDisplaysLetThroughTheirCharacters) {
  const struct {
    int32 character, type, code, allowed;
  } cases[] = {
      {8, 0x03, -2, 1},    {127, 0x03, -2, 1},  {'.', 0x03, -2, 1}, {'.', 0x03, 66, 0}, {'f', 0x03, 66, 1},
      {'g', 0x03, 66, 0},  {'8', 0x03, 67, 0},  {'7', 0x03, 67, 1}, {'2', 0x03, 68, 0}, {':', 0x0A, 200, 1},
      {'r', 0x0A, 200, 0}, {'x', 0x0A, 600, 1}, {'-', 0x07, -2, 0}, {'-', 0x03, -2, 1}, {'N', 0x0A, -2, 1},
      {'r', 0x0A, -2, 0},  {'r', 0x0D, -2, 1},  {'a', 0x03, -2, 1}, {'A', 0x03, -2, 0}, {'A', 0x0A, -2, 1},
      {'k', 0x00, -2, 1},  {'i', 0x00, -2, 0},  {'q', 0x0A, -2, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(NumericCharAllowed(c.character, c.type, c.code), c.allowed)
        << char(c.character) << " type " << c.type << " code " << c.code;
}

}  // namespace value_scan_test
