// Wrapped text (kinds 1 and 4): where lines break and how wide they are.
// Expected breaks are worked by hand from the widths of the pieces.
#include "tests/ui/text/text_layout_fixture.h"

namespace text_layout_wrap_test {

using Lines = std::vector<std::string>;

class TextWrapTest : public TextLayoutTest {};

TEST_F(TextWrapTest, LinesBreakAtWordsOrCharactersAsTheKindSays) {
  const struct {
    const char *text;
    uInt32 kind;
    const char *fits;  // the dest width is this piece's width
    Lines lines;
  } rows[] = {
      // A word too wide for the line still gives at least one character a line.
      {"ab", kTextKindWordWrap, "a", {"a", "b"}},
      {"ab", kTextKindCharWrap, "a", {"a", "b"}},
      // Word wrap keeps the blank on the first line; character wrap fills.
      {"aa bb", kTextKindWordWrap, "aa b", {"aa ", "bb"}},
      {"aa bb", kTextKindCharWrap, "aa b", {"aa b", "b"}},
      // A line may end right after a hyphen or a slash inside a word.
      {"well-known", kTextKindWordWrap, "well-kn", {"well-", "known"}},
      {"and/or", kTextKindWordWrap, "and/o", {"and/", "or"}},
      {"a+b,c:d\\e", kTextKindWordWrap, "a+b,c:d", {"a+b,c:", "d\\e"}},
      // Line ends always break; CR LF and LF CR are one break each.
      {"ab\r\ncd", kTextKindWordWrap, "abcdefgh", {"ab\r\n", "cd"}},
      {"ab\n\rcd", kTextKindCharWrap, "abcdefgh", {"ab\n\r", "cd"}},
      {"ab\r\rcd", kTextKindWordWrap, "abcdefgh", {"ab\r", "\r", "cd"}},
      // A final line end leaves an empty last line.
      {"ab\r\n", kTextKindWordWrap, "abcdefgh", {"ab\r\n", ""}},
      {"ab\n", kTextKindCharWrap, "abcdefgh", {"ab\n", ""}},
      // Blanks that overflow stay on the line they follow.
      {"aa      bb", kTextKindWordWrap, "aa b", {"aa      ", "bb"}},
  };
  for (const auto &row : rows) {
    const int32 width = Width(sans_, row.fits);
    TextRecHandle record = LaidOut(row.text, row.kind, ViewForWidth(width), sans_);
    EXPECT_EQ(LineTexts(record), row.lines) << row.text << " kind " << row.kind;
  }
}

TEST_F(TextWrapTest, WidthsLeaveOutTheBlanksAfterTheLastWord) {
  const int32 width = Width(sans_, "aa b");
  TextRecHandle record = LaidOut("aa bb cc", kTextKindWordWrap, ViewForWidth(width), sans_);
  ASSERT_EQ(LineTexts(record), (Lines{"aa ", "bb ", "cc"}));
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  EXPECT_EQ(lines[0].width, Width(sans_, "aa "));
  EXPECT_EQ(lines[0].widthWithoutBlanks, Width(sans_, "aa"));
  EXPECT_EQ(lines[2].width, Width(sans_, "cc"));
  EXPECT_EQ(lines[2].widthWithoutBlanks, Width(sans_, "cc"));
  for (const LineEntry &line : lines) {
    EXPECT_EQ(line.height, Height(sans_));
    EXPECT_EQ(line.ascent, Ascent(sans_));
  }
  const LRect dest = textrec::DestRect(record);
  EXPECT_EQ(dest.bottom - dest.top, 3 * Height(sans_));
  EXPECT_EQ(dest.right - dest.left, width);
}

TEST_F(TextWrapTest, RightJustifiedLinesEndAtTheirLastWord) {
  // The blank after "aa" starts the second line and takes no width there,
  // so that both lines' last words meet the right edge.
  const int32 width = Width(sans_, "aa b");
  TextRecHandle record =
      LaidOut("aa bb", uInt32(kTextKindWordWrap) | kTextModeJustifyRight, ViewForWidth(width), sans_);
  ASSERT_EQ(LineTexts(record), (Lines{"aa", " bb"}));
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  EXPECT_EQ(lines[0].width, Width(sans_, "aa"));
  EXPECT_EQ(lines[1].width, Width(sans_, "bb"));
}

TEST_F(TextWrapTest, FixedPitchLinesHoldAsManyCharactersAsFit) {
  ASSERT_GT(Measured(mono_).fixedWidth, 0);
  const int32 c = Entry(mono_).fixedWidth;
  const struct {
    const char *text;
    uInt32 kind;
    int32 width;
    Lines lines;
  } rows[] = {
      {"abcdefgh", kTextKindCharWrap, 3 * c, {"abc", "def", "gh"}},
      {"abcdefgh", kTextKindCharWrap, 3 * c + c - 1, {"abc", "def", "gh"}},
      {"ab cd ef", kTextKindWordWrap, 5 * c, {"ab cd ", "ef"}},
      {"ab cd ef", kTextKindWordWrap, 4 * c, {"ab ", "cd ", "ef"}},
      {"abcdefgh", kTextKindWordWrap, 3 * c, {"abc", "def", "gh"}},
      {"abc", kTextKindCharWrap, c - 1, {"a", "b", "c"}},
  };
  for (const auto &row : rows) {
    TextRecHandle record = LaidOut(row.text, row.kind, ViewForWidth(row.width), mono_);
    EXPECT_EQ(LineTexts(record), row.lines) << row.text << " width " << row.width;
    for (const LineEntry &line : textkit::LinesOf(record)) EXPECT_LE(line.widthWithoutBlanks, line.width);
  }
  TextRecHandle record = LaidOut("ab cd ef", kTextKindWordWrap, ViewForWidth(4 * c), mono_);
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  EXPECT_EQ(lines[0].width, 3 * c);
  EXPECT_EQ(lines[0].widthWithoutBlanks, 2 * c);
}

TEST_F(TextWrapTest, AnEmptyTextHasOneLineOfTheTypingStyleFontsHeight) {
  const FontIndex big = Font("Liberation Sans", 30);
  for (uInt32 kind :
       {kTextKindSingleLine, kTextKindCharWrap, kTextKindHardBreaks, kTextKindWordWrap, kTextKindStacked}) {
    TextRecHandle record = LaidOut("", kind, ViewForWidth(200), big);
    const std::vector<LineEntry> lines = textkit::LinesOf(record);
    ASSERT_EQ(lines.size(), 1u) << kind;
    EXPECT_EQ(lines[0].start, 0);
    EXPECT_EQ(lines[0].height, Height(big)) << kind;
    EXPECT_EQ(lines[0].ascent, Ascent(big)) << kind;
    EXPECT_EQ(lines[0].width, 0);
    const LRect dest = textrec::DestRect(record);
    EXPECT_EQ(dest.bottom - dest.top, Height(big)) << kind;
  }
  TDisposeFont(big);
}

TEST_F(TextWrapTest, LinesAreAsHighAsTheTallestFontTheyTouch) {
  const FontIndex big = Font("Liberation Sans", 30);
  const FontIndex small = Font("Liberation Sans", 10);
  // "aa " small, "bb" big: word wrap puts them on one line when both fit.
  TextRecHandle record =
      LaidOut("aa bb\rcc", kTextKindWordWrap, ViewForWidth(400), small, {{0, small, 0}, {3, big, 0}, {6, small, 0}});
  textrec::SelStart(record) = textrec::SelEnd(record) = 7;
  TXMarkChanged(record, -1, 0, 0);
  TXEnsureLayout(record);
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].width, Width(small, "aa ") + Width(big, "bb"));
  EXPECT_EQ(lines[0].ascent, Ascent(big));
  EXPECT_EQ(lines[0].height, Height(big));
  EXPECT_EQ(lines[1].height, Height(small));
  TDisposeFont(big);
  TDisposeFont(small);
}

}  // namespace text_layout_wrap_test
