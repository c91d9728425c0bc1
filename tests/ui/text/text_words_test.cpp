// Run and line bounds and word boundaries, over line tables written by
// hand: the word scans stop at the end of the line and of the run.
#include <vector>

#include "tests/ui/text/text_char_fixture.h"
#include "tests/ui/text/text_record_kit.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace text_words_test {

// Gives the record a line table with lines starting at the offsets.
void SetLines(TextRecHandle record, const std::vector<int32> &starts) {
  UHandle table = AZNewHClr(sizeof(LineTableHeader) + sizeof(LineEntry) * starts.size());
  textrec::LineHeader(table)->count = int32(starts.size());
  textrec::LineHeader(table)->goalH = kNoGoalH;
  for (size_t i = 0; i < starts.size(); ++i) textrec::Lines(table)[i].start = starts[i];
  textrec::LineTable(record) = table;
}

// A record of the text in one line, in the single-byte font.
TextRecHandle OneLine(const std::string &text, FontIndex font, uInt32 mode = 0) {
  TextRecHandle record = textkit::MakeRecord(text, mode, Rect{0, 0, 20, 200}, font);
  SetLines(record, {0});
  return record;
}

TEST_F(TextCharTest, RunAndLineBoundsAroundAnOffset) {
  const FontIndex other = Font("Liberation Mono", 10);
  TextRecHandle record = textkit::MakeRecord("abcdefghij", 0, Rect{0, 0, 20, 200}, single,
                                             {{0, single, 0}, {4, other, 0}, {7, single, 1}});
  SetLines(record, {0, 5});
  const struct {
    int32 offset, nextRun, runBefore, lineBefore, nextLine, pieceStart, pieceEnd;
  } rows[] = {
      {0, 4, 0, 0, 5, 0, 4},  {3, 4, 0, 0, 5, 0, 4},    {4, 7, 0, 0, 5, 4, 5},    {5, 7, 4, 0, 10, 5, 7},
      {6, 7, 4, 5, 10, 5, 7}, {7, 10, 4, 5, 10, 7, 10}, {8, 10, 7, 5, 10, 7, 10}, {10, 10, 7, 5, 10, 7, 10},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(TXNextRunStart(record, row.offset), row.nextRun) << row.offset;
    EXPECT_EQ(TXRunStartBefore(record, row.offset), row.runBefore) << row.offset;
    EXPECT_EQ(TXLineStartBefore(record, row.offset), row.lineBefore) << row.offset;
    EXPECT_EQ(TXNextLineStart(record, row.offset), row.nextLine) << row.offset;
    int32 start = -1, end = -1;
    EXPECT_EQ(TXSegmentAt(record, row.offset, &start, &end), TRunAt(record, row.offset)->font) << row.offset;
    EXPECT_EQ(start, row.pieceStart) << row.offset;
    EXPECT_EQ(end, row.pieceEnd) << row.offset;
  }
  EXPECT_EQ(TXSegmentAt(record, 5, nullptr, nullptr), other);
  TDispose(record);
}

TEST_F(TextCharTest, SegmentWithoutALineTableIsTheWholeTextInTheHeaderFont) {
  const FontIndex other = Font("Liberation Mono", 10);
  TextRecHandle record = textkit::MakeRecord("abcdef", 0, Rect{0, 0, 20, 200}, single, {{0, other, 0}, {3, other, 1}});
  int32 start = -1, end = -1;
  EXPECT_EQ(TXSegmentAt(record, 4, &start, &end), single);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 6);
  TDispose(record);
}

struct WordRow {
  const char *text;
  int32 offset, wordEnd, wordStart;
};

// A scan always takes the character at the offset (forward) or before it
// (backward) first, then blanks, then one class: from just before the last
// letter of a word the forward scan goes on to the end of the next word.
TEST_F(TextCharTest, WordEndsAndStartsInOneLine) {
  const WordRow rows[] = {
      {"abc def", 0, 3, 0},  // forward from the start ends after abc
      {"abc def", 3, 7, 0},  // and from there after def
      {"abc def", 7, 7, 4},
      {"abc def", 4, 7, 0},
      {"abc def", 2, 7, 0},
      {"abc def", 5, 7, 0},
      {"3.14", 0, 4, 0},
      {"3.14", 4, 4, 0},
      {"abc123", 0, 6, 0},
      {"abc123", 6, 6, 0},
      {"1,000", 0, 5, 0},
      {"1,000", 5, 5, 0},
      {"1,000", 3, 5, 0},  // backward, the separator sees the digit passed
                           // first
      {"a.b", 0, 2, 0},    // a separator before a letter does not join
      {"x  (y", 0, 4, 0},  // blanks, then one punctuation mark
      {"ab\tcd", 2, 5, 0},
      {"ab\tcd", 5, 5, 3},
      {"", 0, 0, 0},
  };
  for (const WordRow &row : rows) {
    TextRecHandle record = OneLine(row.text, single);
    EXPECT_EQ(TXNextWordEnd(record, row.offset), row.wordEnd) << row.text << " @" << row.offset;
    EXPECT_EQ(TXPrevWordStart(record, row.offset), row.wordStart) << row.text << " @" << row.offset;
    TDispose(record);
  }
}

TEST_F(TextCharTest, WordScansStopAtLineAndRunBounds) {
  TextRecHandle lines = textkit::MakeRecord("abcdef", 0, Rect{0, 0, 20, 200}, single);
  SetLines(lines, {0, 3});
  TextRecHandle runs = textkit::MakeRecord("abcdef", 0, Rect{0, 0, 20, 200}, single,
                                           {{0, single, 0}, {3, Font("Liberation Mono", 10), 0}});
  SetLines(runs, {0});
  for (TextRecHandle record : {lines, runs}) {
    EXPECT_EQ(TXNextWordEnd(record, 0), 3);
    EXPECT_EQ(TXNextWordEnd(record, 1), 3);
    EXPECT_EQ(TXNextWordEnd(record, 3), 6);
    EXPECT_EQ(TXPrevWordStart(record, 6), 3);
    EXPECT_EQ(TXPrevWordStart(record, 4), 3);
    EXPECT_EQ(TXPrevWordStart(record, 3), 0);
  }
  TDispose(lines);
  TDispose(runs);
}

TEST_F(TextCharTest, WordsOfUnicodeAndDoubleByteText) {
  TextRecHandle wide = OneLine(U(u"ab cd"), unicode);
  EXPECT_EQ(TXNextWordEnd(wide, 0), 4);
  EXPECT_EQ(TXNextWordEnd(wide, 4), 10);
  EXPECT_EQ(TXPrevWordStart(wide, 10), 6);
  TDispose(wide);

  CodePageOf page("CP932");
  ASSERT_TRUE(page.selected);
  // Three hiragana, a space, abc.
  TextRecHandle kana = OneLine("\x82\xA0\x82\xA2\x82\xA4 abc", dbcs);
  EXPECT_EQ(TXNextWordEnd(kana, 0), 6);
  EXPECT_EQ(TXNextWordEnd(kana, 6), 10);
  EXPECT_EQ(TXPrevWordStart(kana, 10), 7);
  EXPECT_EQ(TXPrevWordStart(kana, 6), 0);
  TDispose(kana);
  // Katakana and hiragana are words of their own.
  TextRecHandle kataHira = OneLine("\x83\x41\x83\x43\x82\xA0", dbcs);
  EXPECT_EQ(TXNextWordEnd(kataHira, 0), 4);
  TDispose(kataHira);
  TextRecHandle hiraKata = OneLine("\x82\xA0\x83\x41\x83\x43", dbcs);
  EXPECT_EQ(TXPrevWordStart(hiraKata, 6), 2);
  TDispose(hiraKata);
}

// Password text moves line by line to a line that begins with a line end;
// hex text moves a byte.
TEST_F(TextCharTest, PasswordAndHexTextExposeNoWords) {
  TextRecHandle secret = textkit::MakeRecord("ab\r\ncd\r\n\r\nef", kTextModePassword, Rect{0, 0, 20, 200}, single);
  SetLines(secret, {0, 4, 8, 10});
  EXPECT_EQ(TXNextWordEnd(secret, 0), 8);
  EXPECT_EQ(TXNextWordEnd(secret, 8), 12);
  EXPECT_EQ(TXPrevWordStart(secret, 12), 8);
  EXPECT_EQ(TXPrevWordStart(secret, 8), 0);
  TDispose(secret);

  TextRecHandle hex = OneLine("abc def", single, kTextModeHex);
  EXPECT_EQ(TXNextWordEnd(hex, 1), 2);
  EXPECT_EQ(TXNextWordEnd(hex, 7), 7);
  EXPECT_EQ(TXPrevWordStart(hex, 1), 0);
  EXPECT_EQ(TXPrevWordStart(hex, 0), 0);
  TDispose(hex);
}

TEST_F(TextCharTest, WordStepMovesOneCharacterOverLineEnds) {
  TextRecHandle record = textkit::MakeRecord("ab\r\ncd", 0, Rect{0, 0, 20, 200}, single);
  SetLines(record, {0, 4});
  const struct {
    int32 offset, direction, want;
  } rows[] = {
      {0, 1, 2},  {2, 1, 3},  {3, 1, 4},  {4, 1, 6},  {6, 1, 6},  {9, 1, 6},
      {6, -1, 4}, {4, -1, 3}, {3, -1, 2}, {2, -1, 0}, {0, -1, 0}, {-2, -1, 0},
  };
  for (const auto &row : rows)
    EXPECT_EQ(TXWordStep(record, row.offset, row.direction), row.want) << row.offset << " " << row.direction;
  TDispose(record);
}

}  // namespace text_words_test
