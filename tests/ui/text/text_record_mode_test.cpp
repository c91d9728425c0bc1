// A record's mode, rect and colours: turning, margins, Unicode, own
// scroll bars, kept highlights, and colours over a caret or a range.
#include "platform/locale/codepage.h"
#include "tests/ui/text/text_operations_fixture.h"

namespace text_record_mode_test {

// Changes a record's mode, colours and position and checks what follows for its rects, text,
// fonts, flags and layout. Each test makes a record, calls a setter such as TSetMode or
// TSetColors, and reads the result from the record's fields or through the matching getter. Mode
// changes build on each other: a turn or a margin changes the stored view rect, and taking it off
// must bring the earlier rect back. The low bit of the line header's dirty word tells whether a
// change calls for a new layout.
class TextRecordModeTest : public TextOperationsTest {
 protected:
  // Gives the sides in the order top, left, bottom, right, the order used in every expected list
  // here.
  static std::vector<int32> Sides(const Rect &r) { return {r.top, r.left, r.bottom, r.right}; }
};

TEST_F(TextRecordModeTest, ARotationTurnsTheBoxAboutItsCentre) {
  TextRecHandle record = New("abc", kTextKindSingleLine, Rect{10, 20, 30, 120});
  // Centre (20, 70); 100 wide and 20 high becomes 20 wide and 100 high.
  TSetMode(record, kTextModeRotatedCW, 0);
  EXPECT_EQ(Sides(textrec::ViewRect(record)), (std::vector<int32>{-30, 60, 70, 80}));
  TSetMode(record, kTextModeRotatedCCW, 0);
  EXPECT_EQ(Sides(textrec::ViewRect(record)), (std::vector<int32>{-30, 60, 70, 80}))
      << "a turn the other way keeps the box turned";
  TSetMode(record, 0, 0);
  EXPECT_EQ(Sides(textrec::ViewRect(record)), (std::vector<int32>{10, 20, 30, 120}));
  TDispose(record);
}

TEST_F(TextRecordModeTest, TheMarginGrowsTheViewAcrossTheText) {
  // A tenth of the line height, rounded down. At 0 the grown and the plain rect would be equal and
  // the cases would prove nothing, hence the check that follows.
  const int32 m = LineHeight(plain_) / 10;
  ASSERT_GT(m, 0);
  struct Case {
    uInt32 rotation;
    std::vector<int32> grown;
  } cases[] = {
      {0, {10, 20 - m, 30, 120 + m}},
      {kTextModeRotatedCW, {-30 - m, 60, 70 + m, 80}},
  };
  for (const Case &c : cases) {
    TextRecHandle record = New("abc", kTextKindSingleLine, Rect{10, 20, 30, 120});
    // The turn is made first and by itself, so that before holds the turned rect without a margin.
    // Text turned on its side runs along the height, so its margin goes to top and bottom.
    TSetMode(record, c.rotation, 0);
    const std::vector<int32> before = Sides(textrec::ViewRect(record));
    TSetMode(record, c.rotation | kTextModeMargin, 0);
    EXPECT_EQ(Sides(textrec::ViewRect(record)), c.grown) << c.rotation;
    TSetMode(record, c.rotation, 0);
    EXPECT_EQ(Sides(textrec::ViewRect(record)), before) << c.rotation;
    TDispose(record);
  }
}

TEST_F(TextRecordModeTest, TurningUnicodeOnConvertsTheText) {
  // What the byte 0xE9 stands for depends on the code page; in CP1252 it is U+00E9, the character
  // expected after the conversion.
  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  const FontIndex wide = TUnicodeVariant(plain_);
  TextRecHandle record = New("ab\xE9", kTextKindHardBreaks);
  EXPECT_EQ(THasUnicodeRun(record), 0);
  TSetMode(record, uInt32(kTextKindHardBreaks) | kTextModeUnicode, 0);
  EXPECT_EQ(textkit::TextOf(record), Wide(u"ab\u00E9"));
  EXPECT_EQ(textrec::HeaderRun(record).font, wide);
  EXPECT_EQ(THasUnicodeRun(record), 1);
  TDispose(record);
  TDisposeFont(wide);
}

TEST_F(TextRecordModeTest, OwnScrollBarsAreKeptOnlyByKindsThatScroll) {
  TextRecHandle record = New("abc", kTextKindSingleLine);
  TSetMode(record, kTextModeVScrollBar | kTextModeHScrollBar, 0);
  EXPECT_EQ(TGetMode(record), 0u);
  // The small bar takes 11 pixels from the right of the view, 220 to 209. The stored rect leaves
  // the bar out, and TGetRect adds it again.
  TSetMode(record, uInt32(kTextKindWordWrap) | kTextModeVScrollBar | kTextModeSmallScrollBars, 0);
  EXPECT_EQ(Sides(textrec::ViewRect(record)), (std::vector<int32>{10, 20, 60, 220 - 11}));
  Rect whole{}, dest{};
  TGetRect(record, &whole, &dest);
  EXPECT_EQ(Sides(whole), (std::vector<int32>{10, 20, 60, 220})) << "the rect is given with its bar";
  EXPECT_EQ(dest.left, 21);
  EXPECT_EQ(dest.right, 209);
  TDispose(record);
}

TEST_F(TextRecordModeTest, TheShownHighlightFollowsTheKeepBitUnlessAnActiveTextDropsIt) {
  struct Case {
    const char *what;
    uInt32 flags;
    uInt32 from, to;
    uInt32 shown;
  } cases[] = {
      {"kept: shown", 0, 0, kTextModeKeepHighlight, kTextRecHighlightShown},
      {"no longer kept: hidden", kTextRecHighlightShown, kTextModeKeepHighlight, 0, 0},
      {"active and no longer kept: left shown", kTextRecActive | kTextRecHighlightShown, kTextModeKeepHighlight, 0,
       kTextRecHighlightShown},
  };
  for (const Case &c : cases) {
    TextRecHandle record = New("abc", c.from);
    // The flags are written directly, so the active case needs no real activation. They are
    // cleared before the disposal for the same reason.
    textrec::Flags(record) = c.flags;
    TSetMode(record, c.to, 0);
    EXPECT_EQ(textrec::Flags(record) & kTextRecHighlightShown, c.shown) << c.what;
    textrec::Flags(record) = 0;
    TDispose(record);
  }
}

TEST_F(TextRecordModeTest, AnUnchangedModeLeavesTheLayout) {
  TextRecHandle record = New("abc", kTextKindHardBreaks);
  // Counting the lines gets the layout done, so the dirty bit is clear before the modes are set.
  ASSERT_EQ(TNLines(record), 1);
  TSetMode(record, kTextKindHardBreaks, 0);
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->dirty & 1, 0);
  TSetMode(record, uInt32(kTextKindHardBreaks) | kTextModeJustifyRight, 0);
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->dirty & 1, 1);
  TDispose(record);
}

TEST_F(TextRecordModeTest, AColourOverACaretChangesOnlyTheTypingColour) {
  TextRecHandle record = New("abc", 0);
  Select(record, 3, 3);
  const DColor red = 0xFF0000;
  // The null background pointer means no change, so the background is still white below.
  ASSERT_EQ(TSetColors(record, &red, nullptr, 0), kErrNone);
  DColor text = 1, background = 1;
  TGetColors(record, &text, &background);
  EXPECT_EQ(text, red);
  EXPECT_EQ(background, DColor(0xFFFFFF));
  FontIndex font = -1;
  DColor colour = 1;
  int32 start = -1, end = -1;
  // TGetColors gave the typing colour; the run shows that the characters 0..3 were not recoloured.
  TGetStyleRun(record, 0, &font, &colour, &start, &end);
  EXPECT_EQ(colour, DColor(0)) << "the text keeps its colour";
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3));
  TDispose(record);
}

TEST_F(TextRecordModeTest, ColoursOverARangeAndBackgrounds) {
  TextRecHandle record = New("abc", 0);
  Select(record, 1, 2);
  const DColor red = 0xFF0000, system55 = 0x01000037;
  // Colouring 1..2 splits the text into three runs. The background does not read back as the value
  // passed but as kDTransparent.
  ASSERT_EQ(TSetColors(record, &red, &system55, 0), kErrNone);
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {1, plain_, red}, {2, plain_, 0}}));
  EXPECT_EQ(textrec::Background(record), kDTransparent);
  // With both pointers null nothing is set, so the background from the call before must remain.
  ASSERT_EQ(TSetColors(record, nullptr, nullptr, 0), kErrNone);
  EXPECT_EQ(textrec::Background(record), kDTransparent);
  TDispose(record);
  DColor text = 1, background = 1;
  TGetColors(nullptr, &text, &background);
  EXPECT_EQ(std::make_pair(text, background), std::make_pair(DColor(0), DColor(0xFFFFFF)));
}

TEST_F(TextRecordModeTest, OffsettingMovesBothRectsWithoutLayout) {
  TextRecHandle record = New("abc", kTextKindHardBreaks);
  ASSERT_EQ(TNLines(record), 1);
  const LRect dest = textrec::DestRect(record);
  // One word carries both distances, h in the high half and v in the low half, here 0xFFFB0007.
  // The cast to uInt16 keeps the sign bits of -5 within the high half.
  TOffsetRect(record, int32((uInt32(uInt16(-5)) << 16) | 7));  // h -5, v +7
  EXPECT_EQ(Sides(textrec::ViewRect(record)), (std::vector<int32>{17, 15, 67, 215}));
  EXPECT_EQ(textrec::DestRect(record).left, dest.left - 5);
  EXPECT_EQ(textrec::DestRect(record).top, dest.top + 7);
  // Both rects moved by the same amount and no width changed, so the line table stays valid.
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->dirty & 1, 0);
  TDispose(record);
}

}  // namespace text_record_mode_test
