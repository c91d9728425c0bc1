// Stepping over characters: single bytes, Unicode units (also from the
// middle of one), and double-byte characters of code page 932, whose
// trail bytes can look like lead bytes or like '\'.
#include "tests/support/debug_capture.h"
#include "tests/ui/text/text_char_fixture.h"
#include "tests/ui/text/text_record_kit.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace text_char_step_test {

// In CP932: 'a', KATAKANA SO (83 5C: its trail byte is '\'), the
// ideograph 88 9F (its trail byte is itself a lead byte), 'b'.
const std::string kDbcsText =
    "a\x83\x5C\x88\x9F"
    "b";

struct StepRow {
  const char *what;
  int32 offset, next, previous;
};

TEST_F(TextCharTest, SingleByteAndUnicodeStepByByteAndByUnit) {
  const std::string bytes = std::string("ab\0c", 4);
  const StepRow singleRows[] = {{"start", 0, 1, 0}, {"a NUL", 2, 3, 1}, {"end", 4, 5, 3}};
  for (const StepRow &row : singleRows) {
    EXPECT_EQ(TNextCharPos(B(bytes), row.offset, single), row.next) << row.what;
    EXPECT_EQ(TPrevChar(B(bytes), row.offset, single), row.previous) << row.what;
  }
  const std::string units = U(u"xy\u3000z");
  const StepRow unicodeRows[] = {{"start", 0, 2, 0},
                                 {"odd, inside the first unit", 1, 2, 0},
                                 {"second unit", 2, 4, 0},
                                 {"inside the third unit", 5, 6, 4},
                                 {"end", 8, 10, 6}};
  for (const StepRow &row : unicodeRows) {
    EXPECT_EQ(TNextCharPos(B(units), row.offset, unicode), row.next) << row.what;
    EXPECT_EQ(TPrevChar(B(units), row.offset, unicode), row.previous) << row.what;
  }
}

TEST_F(TextCharTest, DoubleByteCharactersStepAsOne) {
  CodePageOf page("CP932");
  ASSERT_TRUE(page.selected);
  const StepRow rows[] = {{"ASCII before", 0, 1, 0},
                          {"lead byte whose trail is a backslash", 1, 3, 0},
                          {"lead byte whose trail is a lead byte", 3, 5, 1},
                          // Forward steps read from the offset: 9F and b read as one pair.
                          {"inside the ideograph", 4, 6, 3},
                          {"ASCII after", 5, 6, 3},
                          {"end", 6, 7, 5}};
  for (const StepRow &row : rows) {
    if (row.offset < 6) {
      EXPECT_EQ(TNextCharPos(B(kDbcsText), row.offset, dbcs), row.next) << row.what;
    }
    EXPECT_EQ(TPrevChar(B(kDbcsText), row.offset, dbcs), row.previous) << row.what;
  }
  const std::string nul("\0\x83", 2);
  EXPECT_EQ(TNextCharPos(B(nul), 0, dbcs), 1) << "a NUL byte is one character";
  // Outside a double-byte page the same font steps one byte at a time.
  CodePageOf western("CP1252");
  EXPECT_EQ(TNextCharPos(B(kDbcsText), 1, dbcs), 2);
}

TEST_F(TextCharTest, CharSizeAndCountFollowTheFont) {
  CodePageOf page("CP932");
  ASSERT_TRUE(page.selected);
  const uInt8 *text = B(kDbcsText);
  EXPECT_EQ(TXCharSize(nullptr, text + 1, text + 6, dbcs), 2);
  EXPECT_EQ(TXCharSize(nullptr, text + 1, text + 2, dbcs), 1) << "a lead byte at the end is one byte";
  EXPECT_EQ(TXCharSize(nullptr, text + 6, text + 6, dbcs), 1) << "at the end";
  EXPECT_EQ(TXCharSize(nullptr, text + 1, text + 6, single), 1);
  EXPECT_EQ(TXCharSize(nullptr, text + 1, text + 6, unicode), 2);

  EXPECT_EQ(TXCountChars(text, 0, 6, dbcs), 4);
  EXPECT_EQ(TXCountChars(text, 1, 5, dbcs), 2);
  EXPECT_EQ(TXCountChars(text, 0, 6, single), 6);
  EXPECT_EQ(TXCountChars(text, 0, 6, unicode), 3);
  EXPECT_EQ(TXCountChars(text, 1, 6, unicode), 3) << "an odd start counts its byte as one character";
  int32 count = -1;
  const std::string out = CaptureDebugOutput([&] { count = TXCountChars(text, 4, 2, single); });
  EXPECT_EQ(count, 0);
  EXPECT_NE(out.find("cannot do a backwards substr-length"), std::string::npos) << out;
}

TEST_F(TextCharTest, PreviousOfANegativeOffsetIsZeroWithAWarning) {
  int32 previous = -1;
  const std::string out = CaptureDebugOutput([&] { previous = TPrevChar(B("abc"), -2, single); });
  EXPECT_EQ(previous, 0);
  EXPECT_NE(out.find("negative index into string in TPrevChar"), std::string::npos) << out;
}

// A record of two single-byte characters followed by a Unicode run of two
// units: each step goes by the font of the run it crosses.
TEST_F(TextCharTest, RecordStepsUseTheRunOfTheCharacterCrossed) {
  const std::string text = "ab" + U(u"XY");
  TextRecHandle record = textkit::MakeRecord(text, 0, Rect{0, 0, 20, 100}, single, {{0, single, 0}, {2, unicode, 0}});
  const struct {
    int32 offset, direction, want;
  } rows[] = {{0, 1, 1},   {1, 1, 2},  {2, 1, 4},  {4, 1, 6},  {6, 1, 6},  {9, 1, 6},
              {-3, 1, 1},  {6, -1, 4}, {4, -1, 2}, {2, -1, 1}, {1, -1, 0}, {0, -1, 0},
              {-3, -1, 0}, {9, -1, 4}, {3, -1, 2}, {3, 1, 4},  {3, 0, 3},  {9, 0, 6}};
  for (const auto &row : rows)
    EXPECT_EQ(TXStepChar(record, row.offset, row.direction), row.want) << row.offset << " " << row.direction;
  TDispose(record);
}

TEST_F(TextCharTest, CharCodeIsTheUnitTheDoubleByteCodeOrTheByte) {
  CodePageOf page("CP932");
  ASSERT_TRUE(page.selected);
  TextRecHandle record = textkit::MakeRecord(kDbcsText + std::string("\0", 1), 0, Rect{0, 0, 20, 100}, dbcs);
  EXPECT_EQ(TXCharCodeAt(record, 0, dbcs), 'a');
  EXPECT_EQ(TXCharCodeAt(record, 1, dbcs), 0x835C);
  EXPECT_EQ(TXCharCodeAt(record, 3, dbcs), 0x889F);
  EXPECT_EQ(TXCharCodeAt(record, 6, dbcs), 0);
  EXPECT_EQ(TXCharCodeAt(record, 1, single), 0x83);
  EXPECT_EQ(TXCharCodeAt(record, 1, unicode), 0x5C83) << "units are in machine order";
  EXPECT_EQ(TXCharCodeAt(record, 7, dbcs), 0) << "past the text";
  TDispose(record);
}

}  // namespace text_char_step_test
