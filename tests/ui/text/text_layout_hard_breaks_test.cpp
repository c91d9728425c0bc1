// Lines at line ends only (kinds 2, 3, 5, 6), single lines, autosize,
// margins and rotation.
#include "tests/ui/text/text_layout_fixture.h"

namespace text_layout_hard_breaks_test {

using Lines = std::vector<std::string>;

class TextHardBreaksTest : public TextLayoutTest {};

TEST_F(TextHardBreaksTest, LinesEndOnlyAtLineEnds) {
  const struct {
    const char *text;
    uInt32 kind;
    Lines lines;
  } rows[] = {
      {"one two\r\nthree", kTextKindHardBreaks, {"one two\r\n", "three"}},
      {"one\n\rtwo\n\nthree", kTextKindHardBreaks, {"one\n\r", "two\n", "\n", "three"}},
      {"a\r\n", kTextKindHardBreaks, {"a\r\n", ""}},
      {"a\n\r", kTextKindAutosize, {"a\n\r", ""}},
      // Stacked: every character is a line, a line end too, and no empty last line.
      {"abc", kTextKindStacked, {"a", "b", "c"}},
      {"a\nb", kTextKindStackedAutosize, {"a", "\n", "b"}},
      {"ab\n", kTextKindStacked, {"a", "b", "\n"}},
  };
  for (const auto &row : rows) {
    TextRecHandle record = LaidOut(row.text, row.kind, ViewForWidth(40), sans_);
    EXPECT_EQ(LineTexts(record), row.lines) << row.text << " kind " << row.kind;
  }
}

TEST_F(TextHardBreaksTest, LinesMeasureWithoutTheirBreakAndTrailingBlanks) {
  TextRecHandle record = LaidOut("ab  \r\nlonger line\r\n", kTextKindHardBreaks, ViewForWidth(30), sans_);
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].width, Width(sans_, "ab  "));
  EXPECT_EQ(lines[0].widthWithoutBlanks, Width(sans_, "ab"));
  EXPECT_EQ(lines[1].width, Width(sans_, "longer line"));
  EXPECT_EQ(lines[1].widthWithoutBlanks, lines[1].width);
  EXPECT_EQ(lines[2].width, 0);
  // The dest rect holds the widest line and every line's height.
  const LRect dest = textrec::DestRect(record);
  EXPECT_EQ(dest.right - dest.left, Width(sans_, "longer line"));
  EXPECT_EQ(dest.bottom - dest.top, 3 * Height(sans_));
  // The margin insets the whole line: it is no part of the blanks' width.
  TextRecHandle inset = LaidOut("ab  \r\n", uInt32(kTextKindHardBreaks) | kTextModeMargin, ViewForWidth(30), sans_);
  ASSERT_GT(TXMargin(inset), 0);
  EXPECT_EQ(textkit::LinesOf(inset)[0].width, Width(sans_, "ab  "));
  EXPECT_EQ(textkit::LinesOf(inset)[0].widthWithoutBlanks, Width(sans_, "ab"));
}

TEST_F(TextHardBreaksTest, TheTextAreaIsNeverNarrowerThanTheView) {
  const Rect view = ViewForWidth(300);
  TextRecHandle record = LaidOut("ab", kTextKindHardBreaks, view, sans_);
  const LRect dest = textrec::DestRect(record);
  EXPECT_EQ(dest.left, view.left + 1);
  EXPECT_EQ(dest.right, dest.left + (view.right - view.left) - 1);
}

TEST_F(TextHardBreaksTest, SingleLineTextIsOneLineWhateverItHolds) {
  const Rect view = ViewForWidth(30, 50);
  for (uInt32 kind : {0u, 7u, 15u}) {
    TextRecHandle record = LaidOut("one\r\ntwo three", kind, view, sans_);
    const std::vector<LineEntry> lines = textkit::LinesOf(record);
    ASSERT_EQ(lines.size(), 1u) << kind;
    EXPECT_EQ(lines[0].width, Width(sans_, "one\r\ntwo three")) << kind;
    const LRect dest = textrec::DestRect(record);
    EXPECT_EQ(dest.top, view.top);
    EXPECT_EQ(dest.left, view.left + 1);
    EXPECT_EQ(dest.right, view.right);
    EXPECT_EQ(dest.bottom, view.top + Height(sans_));
  }
}

TEST_F(TextHardBreaksTest, TheMarginInsetsTheTextByATenthOfTheLineHeight) {
  const FontIndex big = Font("Liberation Sans", 40);
  const int32 m = Height(big) / 10;
  ASSERT_GT(m, 1);
  const Rect view = ViewForWidth(300);
  TextRecHandle single = LaidOut("ab", kTextModeMargin, view, big);
  EXPECT_EQ(TXMargin(single), m);
  LRect dest = textrec::DestRect(single);
  EXPECT_EQ(dest.left, view.left + 1 + m);
  EXPECT_EQ(dest.right, view.right - m);
  // Measured ranges of a laid-out record carry both margins.
  EXPECT_EQ(TXRangeWidth(single, 0, 2), Width(big, "ab") + 2 * m);
  EXPECT_EQ(TXRangeWidth(single, 1, 5), Width(big, "b") + 2 * m);

  TextRecHandle wrapped = LaidOut("ab cd", uInt32(kTextKindWordWrap) | kTextModeMargin, view, big);
  dest = textrec::DestRect(wrapped);
  EXPECT_EQ(dest.left, view.left + 1 + m);
  EXPECT_EQ(dest.right, view.right - m);
  TextRecHandle plain = LaidOut("ab", kTextKindWordWrap, view, big);
  EXPECT_EQ(TXMargin(plain), 0);
  TDisposeFont(big);
}

TEST_F(TextHardBreaksTest, AutosizeFitsTheViewToTheTextByTheJustification) {
  const FontIndex big = Font("Liberation Sans", 40);
  const int32 m = Height(big) / 10;
  const int32 w = Width(big, "long line");
  const Rect view = {100, 200, 120, 400};  // width 200, centre 300
  const struct {
    uInt32 justify;
    int16 left, right;
  } rows[] = {
      // Left: the left edge stays, the whole margin goes on the right.
      {0, 200, int16(200 + 1 + w + 2 * m)},
      // Right: the right edge stays.
      {kTextModeJustifyRight, int16(400 - w - 1 - 2 * m), 400},
      // Centred: the centres agree; the margin is shared (checked below).
      {kTextModeJustifyCentre, 0, 0},
  };
  for (const auto &row : rows) {
    TextRecHandle record =
        LaidOut("ab\rlong line", uInt32(kTextKindAutosize) | kTextModeMargin | row.justify, view, big);
    const Rect sized = textrec::ViewRect(record);
    EXPECT_EQ(sized.top, 100);
    EXPECT_EQ(sized.bottom, 100 + 2 * Height(big)) << row.justify;
    EXPECT_EQ(sized.right - sized.left, w + 1 + 2 * m) << row.justify;
    if (row.justify != kTextModeJustifyCentre) {
      EXPECT_EQ(sized.left, row.left) << row.justify;
      EXPECT_EQ(sized.right, row.right) << row.justify;
    } else {
      EXPECT_LE(std::abs((sized.left + sized.right) / 2 - 300), 1);
    }
    // The text sits inside its new view: one pixel and the margin from the left.
    const LRect dest = textrec::DestRect(record);
    EXPECT_EQ(dest.left, sized.left + 1 + m) << row.justify;
    EXPECT_EQ(dest.right - dest.left, w) << row.justify;
    EXPECT_EQ(dest.top, sized.top);
    // Laying out again changes nothing.
    TXMarkChanged(record, -1, 0, 0);
    TXEnsureLayout(record);
    EXPECT_EQ(textrec::ViewRect(record).left, sized.left);
    EXPECT_EQ(textrec::ViewRect(record).right, sized.right);
  }
  TDisposeFont(big);
}

TEST_F(TextHardBreaksTest, RotatedTextIsLaidOutAlongTheTurnedView) {
  // A tall view, turned a quarter: the lines run along its height.
  const int32 width = Width(sans_, "aa b");
  const Rect tall = {0, 0, int16(width + 1), 40};
  for (uInt32 turn : {kTextModeRotatedCW, kTextModeRotatedCCW}) {
    TextRecHandle record = LaidOut("aa bb", uInt32(kTextKindWordWrap) | turn, tall, sans_);
    EXPECT_EQ(LineTexts(record), (Lines{"aa ", "bb"})) << turn;
    Rect unrotated = tall;
    RotateRect90(&unrotated);
    const LRect dest = textrec::DestRect(record);
    EXPECT_EQ(dest.right - dest.left, width) << turn;
    EXPECT_EQ(dest.left, unrotated.left + 1) << turn;
    EXPECT_EQ(dest.top, unrotated.top) << turn;
    // The view rect stays as given.
    EXPECT_EQ(textrec::ViewRect(record).bottom, tall.bottom);
    EXPECT_EQ(textrec::ViewRect(record).right, tall.right);
  }
  // Rotated autosize: the view grows along the text (vertically on screen).
  TextRecHandle sized = LaidOut("long line", uInt32(kTextKindAutosize) | kTextModeRotatedCW, Rect{0, 0, 10, 10}, sans_);
  const Rect after = textrec::ViewRect(sized);
  EXPECT_EQ(after.bottom - after.top, Width(sans_, "long line") + 1);
  EXPECT_EQ(after.right - after.left, Height(sans_));
}

}  // namespace text_layout_hard_breaks_test
