// Lines, runs and fonts of a record as its owners see them, and measuring
// text without a record of one's own.
#include "tests/ui/text/text_operations_fixture.h"
#include "zr/memory.h"

namespace text_record_lines_test {

// Checks line selection, style-run lookup, font changes and text measuring through the public
// calls. Most tests make a record through the fixture, set the selection or flags directly, make
// the call under test, compare the out parameters and the record's fields, then dispose the
// record. Out parameters start at values the call should not give, so a call that writes nothing
// is noticed. GetTextRect is the exception: it works on a bare text handle and a described font,
// with no record.
class TextRecordLinesTest : public TextOperationsTest {};

TEST_F(TextRecordLinesTest, SelectingALineSkipsTheEmptyLineAfterAFinalLineEnd) {
  struct Case {
    int32 line;
    int32 start, end;
    uInt32 shown;
  } cases[] = {
      {0, 0, 4, kTextRecHighlightShown},
      {1, 4, 8, kTextRecHighlightShown},
      {2, -1, -1, 0},  // the empty last line
      {3, -1, -1, 0},
      {-1, -1, -1, 0},
  };
  for (const Case &c : cases) {
    TextRecHandle record = New("ab\r\ncd\r\n", kTextKindHardBreaks);
    Select(record, 1, 1);
    textrec::Flags(record) = c.shown ? 0u : uInt32(kTextRecHighlightShown);
    int32 start = 99, end = 99;
    TSelectLine(record, c.line, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.start, c.end)) << c.line;
    EXPECT_EQ(textrec::Flags(record) & kTextRecHighlightShown, c.shown) << c.line;
    const std::pair<int32, int32> selected = c.start < 0 ? std::make_pair(1, 1) : std::make_pair(c.start, c.end);
    EXPECT_EQ(SelectionOf(record), selected) << c.line;
    TDispose(record);
  }
}

TEST_F(TextRecordLinesTest, ACollapsedRecordHasNoLinesToSelect) {
  // The rect is 40 high but only 1 wide, which leaves no room for lines; the count is then -1, as
  // it is for a null record.
  TextRecHandle record = New("ab cd", kTextKindWordWrap, Rect{0, 0, 40, 1});
  EXPECT_EQ(TNLines(record), -1);
  int32 start = 0, end = 0;
  TSelectLine(record, 0, &start, &end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(-1, -1));
  TDispose(record);
  EXPECT_EQ(TNLines(nullptr), -1);
}

TEST_F(TextRecordLinesTest, StyleRunsAreGivenByClampedIndexWithTheirBounds) {
  TextRecHandle record = Record("abcdef", plain_, {{0, bold_, 1}, {2, italic_, 2}});
  struct Case {
    int32 index;
    FontIndex font;
    DColor colour;
    int32 start, end;
  } cases[] = {{-4, bold_, 1, 0, 2}, {0, bold_, 1, 0, 2}, {1, italic_, 2, 2, 6}, {9, italic_, 2, 2, 6}};
  EXPECT_EQ(TGetNStyleRuns(record), 2);
  // Index -4 is taken as 0 and 9 as 1. A run ends where the next one starts, and the last ends at
  // the text length, hence 2..6.
  for (const Case &c : cases) {
    FontIndex font = -1;
    DColor colour = 0;
    int32 start = -1, end = -1;
    TGetStyleRun(record, c.index, &font, &colour, &start, &end);
    EXPECT_EQ(font, c.font) << c.index;
    EXPECT_EQ(colour, c.colour) << c.index;
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.start, c.end)) << c.index;
  }
  TDispose(record);

  record = Record("abc", italic_, {}, 5);
  FontIndex font = -1;
  DColor colour = 0;
  int32 start = -1, end = -1;
  TGetStyleRun(record, 3, &font, &colour, &start, &end);
  EXPECT_EQ(font, italic_) << "the header run styles a text without runs";
  EXPECT_EQ(colour, DColor(5));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3));
  TDispose(record);

  // The variables still hold the italic run's values, so the defaults checked here must have been
  // written by the null call.
  TGetStyleRun(nullptr, 0, &font, &colour, &start, &end);
  EXPECT_EQ(font, gAppFont);
  EXPECT_EQ(colour, DColor(0xFFFFFF));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 0));
}

TEST_F(TextRecordLinesTest, TheTypingFontComesWithAReferenceForTheCaller) {
  TextRecHandle record = Record("abc", bold_);
  // Counted after the record took its own reference, so the one extra belongs to the caller, who
  // must dispose it.
  const int32 held = Entry(bold_).refCount;
  const FontIndex font = TGetFont(record);
  EXPECT_EQ(font, bold_);
  EXPECT_EQ(Entry(bold_).refCount, held + 1);
  TDisposeFont(font);
  TDispose(record);
}

TEST_F(TextRecordLinesTest, AFontOverARangeKeepsTheSelection) {
  TextRecHandle record = Record("abcdef", plain_);
  Select(record, 1, 1);
  // The range splits the single run in three. The plain run starting at 4 keeps the new font from
  // reaching the end of the text.
  ASSERT_EQ(TSetFontOfRange(record, bold_, 2, 4, kTextRunFontMask, 0), kErrNone);
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {2, bold_, 0}, {4, plain_, 0}}));
  EXPECT_EQ(SelectionOf(record), std::make_pair(1, 1));
  EXPECT_EQ(TIsActive(record), 0);
  TDispose(record);
}

TEST_F(TextRecordLinesTest, AFontChangeKeepsTheMarginOfTheNewFont) {
  TextRecHandle record = New("abc", uInt32(kTextKindSingleLine) | kTextModeMargin, Rect{10, 20, 60, 220});
  Select(record, 0, 3);
  ASSERT_EQ(TNLines(record), 1);
  const FontIndex big = Font("Liberation Sans", 40);
  ASSERT_EQ(TSetFont(record, big, kTextRunFontMask, 0), kErrNone);
  LRect dest{};
  TXGetDestRect(record, &dest);
  // The margin is a tenth of the new font's line height, taken from both sides; the left side has
  // one more pixel of inset.
  const int32 m = LineHeight(big) / 10;
  EXPECT_EQ(dest.left, 20 + 1 + m);
  EXPECT_EQ(dest.right, 220 - m);
  TDispose(record);
  TDisposeFont(big);
}

TEST_F(TextRecordLinesTest, TextRectsMeasureLinesInTheFontOfTheirKind) {
  const std::string text = "ab\rcde";
  auto handle = reinterpret_cast<LStrHandle>(AZNewHandle(4 + text.size()));
  (**handle).cnt = int32(text.size());
  std::memcpy((**handle).str, text.data(), text.size());
  auto name = reinterpret_cast<LStrHandle>(AZNewHandle(4 + 15));
  (**name).cnt = 15;
  std::memcpy((**name).str, "Liberation Sans", 15);
  // Kind 0 is measured in this described font and compared with plain_, so the two must stay the
  // same face and size.
  const TextRectFont described{name, 16, {0, 0, 0, 0, 0}, 0};
  struct Case {
    int32 kind;
    FontIndex font;
  } cases[] = {{0, plain_}, {1, gAppFont}, {2, gSystemFont}, {3, gDialogFont}};
  for (const Case &c : cases) {
    TextRectSize size{-1, -1};
    ASSERT_EQ(GetTextRect(handle, c.kind, &described, kTextKindHardBreaks, &size), kErrNone) << c.kind;
    EXPECT_EQ(size.height, 2 * LineHeight(c.font)) << c.kind;
    EXPECT_EQ(size.width, std::max(Width(c.font, "ab"), Width(c.font, "cde"))) << c.kind;
  }
  // Two different odd values show that a refused kind leaves both fields of the size as they were.
  TextRectSize size{-7, -9};
  EXPECT_EQ(GetTextRect(handle, 4, &described, 0, &size), kErrArg);
  EXPECT_EQ(size.height, -7);
  EXPECT_EQ(size.width, -9);
  AZDisposeHandle(reinterpret_cast<UHandle>(name));
  AZDisposeHandle(reinterpret_cast<UHandle>(handle));
}

}  // namespace text_record_lines_test
