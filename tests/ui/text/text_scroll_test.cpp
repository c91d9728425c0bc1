// Scrolling text records: the scroll codes with the line and page amounts
// of one font and of mixed fonts, direct moves stopping at the ends, a
// text that fits never moving, scrolling an offset or a line into view,
// the first visible line, and an inactive text drawn by its owner being
// invalidated instead of drawn.
#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/ui/text/text_edit_fixture.h"

namespace text_scroll_test {
using text_edit_fixture::TextEditTest;

constexpr int32 kDirect = int32(kTextScrollDirect);
constexpr int32 kDirectH = int32(kTextScrollDirectH);

// Ten lines of "A" on lines of 10 pixels: 100 pixels in a view of 40.
const std::string kTenLines = "A\nA\nA\nA\nA\nA\nA\nA\nA\nA";
constexpr uInt32 kHardBreaks = kTextKindHardBreaks;

struct Step {
  const char *what;
  int32 code;
  int32 hidden;  // hidden above after the code
};

class TextScrollTest : public TextEditTest {
 protected:
  void RunSteps(TextRecHandle record, const std::vector<Step> &steps) {
    for (const Step &s : steps) {
      TXScroll(record, s.code, 0);
      EXPECT_EQ(HiddenAbove(record), s.hidden) << s.what;
    }
  }
};

// One font: a line is 10 pixels; Page Down moves by the view less the
// last whole line (30) and Page Up back by the same when no line is cut;
// a cut line is first shown whole.
TEST_F(TextScrollTest, ScrollCodesMoveByTheLinesOfOneFont) {
  TextRecHandle record = LaidOut(kTenLines, kHardBreaks, 40, 40);
  const LRect dest = textrec::DestRect(record);
  ASSERT_EQ(dest.bottom - dest.top, 100);
  RunSteps(record, {
                       {"line down", kTextScrollLineDown, 10},
                       {"line down again", kTextScrollLineDown, 20},
                       {"line up", kTextScrollLineUp, 10},
                       {"line up to the top", kTextScrollLineUp, 0},
                       {"line up at the top stays", kTextScrollLineUp, 0},
                       {"page down keeps the last whole line", kTextScrollPageDown, 30},
                       {"page up returns", kTextScrollPageUp, 0},
                       {"page down", kTextScrollPageDown, 30},
                       {"page down stops at the bottom", kTextScrollPageDown, 60},
                       {"page down at the bottom stays", kTextScrollPageDown, 60},
                       {"line down at the bottom stays", kTextScrollLineDown, 60},
                       {"direct move into a line", kDirect | 25, 25},
                       {"line up shows the cut line's top", kTextScrollLineUp, 20},
                       {"direct move into a line again", kDirect | 25, 25},
                       {"line down passes the cut line and the next", kTextScrollLineDown, 40},
                       {"direct move into a line once more", kDirect | 25, 25},
                       {"page up with a cut line", kTextScrollPageUp, 0},
                       {"direct move past the end stops at the bottom", kDirect | 1000, 60},
                       {"direct move to the top", kDirect, 0},
                       {"code 1 moves nothing", 1, 0},
                       {"code 0 moves nothing", 0, 0},
                   });
}

// Mixed fonts: lines of 10 and 14 pixels (A in ZrTest, l in ZrTestTall)
// at tops 0, 10, 24, 34, 48, 58 and 72 in a view of 30.
TEST_F(TextScrollTest, ScrollCodesMoveByTheLinesOfMixedFonts) {
  std::vector<textkit::RunSpec> runs;
  for (int32 i = 0; i < 7; ++i) runs.push_back({i * 2, i % 2 ? tall_ : font_, 0});
  TextRecHandle record = LaidOut("A\nl\nA\nl\nA\nl\nA", kHardBreaks, 40, 30, runs);
  const LRect dest = textrec::DestRect(record);
  ASSERT_EQ(dest.bottom - dest.top, 82);
  RunSteps(record, {
                       {"line down by the first line", kTextScrollLineDown, 10},
                       {"line down by the tall line", kTextScrollLineDown, 24},
                       {"line up by the tall line above", kTextScrollLineUp, 10},
                       {"line up by the first line", kTextScrollLineUp, 0},
                       // The view's bottom cuts line 2 (24..34) after 6
                       // pixels: 30 - (6 + 14) keeps line 1 at the top.
                       {"page down", kTextScrollPageDown, 10},
                       // From 10 the bottom cuts line 3 (34..48) after 6.
                       {"page down again", kTextScrollPageDown, 24},
                       {"page up by the view less the first line", kTextScrollPageUp, 4},
                       {"line up shows the cut first line", kTextScrollLineUp, 0},
                       {"direct move to the end", kDirect | 1000, 52},
                       {"line down at the end stays", kTextScrollLineDown, 52},
                       {"line up shows the cut line's top", kTextScrollLineUp, 48},
                       {"line up by the tall line above", kTextScrollLineUp, 34},
                   });
}

// Sideways: kind 2 text wider than its view moves by columns (the width
// of "M" in the typing font) and pages of the view's width, hidden left
// counting from -1 at rest.
TEST_F(TextScrollTest, SidewaysMovesStopAtBothEnds) {
  TextRecHandle record = LaidOut("AAAAAAAAAAAA", kHardBreaks, 30, 10);
  const Rect view = textrec::ViewRect(record);
  const LRect dest = textrec::DestRect(record);
  ASSERT_EQ(HiddenLeft(record), -1);
  const int32 range = dest.right - dest.left + 1 - (view.right - view.left);
  ASSERT_GT(range, 30);
  TextSize m{};
  TTextSize(reinterpret_cast<const uInt8 *>("M"), 1, font_, &m);

  TXScroll(record, kTextScrollColumnRight, 0);
  EXPECT_EQ(HiddenLeft(record), -1 + m.width);
  TXScroll(record, kTextScrollColumnLeft, 0);
  EXPECT_EQ(HiddenLeft(record), -1);
  TXScroll(record, kTextScrollColumnLeft, 0);
  EXPECT_EQ(HiddenLeft(record), -1) << "no further left than at rest";
  TXScroll(record, kTextScrollPageRight, 0);
  EXPECT_EQ(HiddenLeft(record), 29);
  TXScroll(record, kDirectH | 1000, 0);
  EXPECT_EQ(textrec::DestRect(record).right, view.right) << "a direct move stops with the end in view";
  TXScroll(record, kTextScrollPageRight, 0);
  EXPECT_EQ(textrec::DestRect(record).right, view.right);
  TXScroll(record, kDirectH | 0, 0);
  EXPECT_EQ(HiddenLeft(record), -1);
  TXScroll(record, kTextScrollPageLeft, 0);
  EXPECT_EQ(HiddenLeft(record), -1);
}

TEST_F(TextScrollTest, ATextThatFitsNeverScrolls) {
  TextRecHandle record = LaidOut("A\nA", kHardBreaks, 40, 40);
  const LRect before = textrec::DestRect(record);
  for (int32 code : {2, 3, 4, 5, 6, 7, 8, 9, kDirect | 50, kDirectH | 50}) {
    TXScroll(record, code, 0);
    const LRect after = textrec::DestRect(record);
    EXPECT_TRUE(after.top == before.top && after.left == before.left) << "code " << std::hex << code;
  }
}

// A code of 10 or more without the direct bit is reported and read as a
// direct move.
TEST_F(TextScrollTest, AnInvalidCodeIsReportedAndReadAsADirectMove) {
  TextRecHandle record = LaidOut(kTenLines, kHardBreaks, 40, 40);
  const std::string output = CaptureDebugOutput([&] { TXScroll(record, 12, 0); });
  EXPECT_NE(output.find("invalid direct move code"), std::string::npos) << output;
  EXPECT_EQ(HiddenAbove(record), 12);
  TXScroll(record, 0x40000000 | 3, 0);
  EXPECT_EQ(HiddenAbove(record), 12) << "the horizontal bit makes it sideways, and the text fits sideways";
}

TEST_F(TextScrollTest, ANullRecordIsReported) {
  const std::string output = CaptureDebugOutput([] { TScroll(nullptr, kTextScrollLineDown); });
  EXPECT_NE(output.find("passed null Text parameter"), std::string::npos) << output;
}

// An offset is scrolled into view with its line whole; the top wins over
// the bottom for a line taller than the view.
TEST_F(TextScrollTest, AnOffsetScrollsIntoView) {
  TextRecHandle record = LaidOut(kTenLines, kHardBreaks, 40, 40);
  EXPECT_EQ(TXScrollToOffset(record, 10, 0), 1);  // line 5 (50..60)
  EXPECT_EQ(HiddenAbove(record), 20);
  EXPECT_EQ(TXScrollToOffset(record, 9, 0), 0) << "line 4 is in view";
  EXPECT_EQ(TXScrollToOffset(record, 0, 0), 1);
  EXPECT_EQ(HiddenAbove(record), 0);
  EXPECT_EQ(TXScrollToOffset(record, 19, 0), 1);
  EXPECT_EQ(HiddenAbove(record), 60);
}

// A click-sized move: the caret after the last visible character of a
// long single line of kind 2 scrolls it left by just enough to show the
// character after it.
TEST_F(TextScrollTest, AnOffsetNearTheRightEdgeScrollsByJustEnough) {
  TextRecHandle record = LaidOut("AAAAAAAAAAAA", kHardBreaks, 30, 10);
  const Rect view = textrec::ViewRect(record);
  // Offset 4 stands at dest left + 24; the character after it ends at +30.
  const int32 right = textrec::DestRect(record).left + 30;
  ASSERT_GT(right, view.right);
  EXPECT_EQ(TXScrollToOffset(record, 4, 0), 1);
  EXPECT_EQ(textrec::DestRect(record).left + 30, view.right);
}

TEST_F(TextScrollTest, ALineScrollsToTheTopOrTheBottom) {
  TextRecHandle record = LaidOut(kTenLines, kHardBreaks, 40, 40);
  EXPECT_EQ(TScrollLineIntoView(record, 3, kTextLineAtTop, 0), -30);
  EXPECT_EQ(HiddenAbove(record), 30);
  EXPECT_EQ(TScrollLineIntoView(record, 9, kTextLineAtTop, 0), -30) << "stops with the bottom in view";
  EXPECT_EQ(HiddenAbove(record), 60);
  EXPECT_EQ(TScrollLineIntoView(record, 7, kTextLineIntoView, 0), 0) << "fully visible";
  EXPECT_EQ(TScrollLineIntoView(record, 1, kTextLineIntoView, 0), 50) << "above: to the top";
  EXPECT_EQ(HiddenAbove(record), 10);
  EXPECT_EQ(TScrollLineIntoView(record, 6, kTextLineIntoView, 0), -20) << "below: to the bottom";
  EXPECT_EQ(HiddenAbove(record), 30);
  EXPECT_EQ(TScrollLineIntoView(record, 0, kTextLineAtBottom, 0), 30) << "stops with the top in view";
  EXPECT_EQ(HiddenAbove(record), 0);
  EXPECT_EQ(TScrollLineIntoView(record, 99, kTextLineAtBottom, 0), -60) << "a line past the table is clamped";
}

TEST_F(TextScrollTest, TheFirstVisibleLineAndItsHiddenPart) {
  TextRecHandle record = LaidOut(kTenLines, kHardBreaks, 40, 40);
  int32 line = -1;
  EXPECT_EQ(TGetFirstVisibleLine(record, &line), -10);
  EXPECT_EQ(line, 0);
  TXScroll(record, kDirect | 25, 0);
  EXPECT_EQ(TGetFirstVisibleLine(record, &line), -5);
  EXPECT_EQ(line, 2);
}

// The record's own bars: their sizes packed, and the rect with them.
TEST_F(TextScrollTest, OwnBarSizesAndTheFullRect) {
  TextRecHandle plain = LaidOut(kTenLines, kHardBreaks, 40, 40);
  int32 packed = -1;
  EXPECT_EQ(TGetScrollBarSizes(plain, &packed), 0);
  EXPECT_EQ(packed, 0);
  TextRecHandle barred =
      LaidOut(kTenLines, kHardBreaks | kTextModeVScrollBar | kTextModeHScrollBar | kTextModeSmallScrollBars, 60, 60);
  EXPECT_EQ(TGetScrollBarSizes(barred, &packed), 1);
  EXPECT_EQ(PointOfPacked(packed).v, 11);
  EXPECT_EQ(PointOfPacked(packed).h, 11);
  const Rect view = textrec::ViewRect(barred);
  EXPECT_EQ(view.right - view.left, 49);
  Rect full{};
  TXFullRect(barred, &full);
  EXPECT_EQ(full.right - full.left, 60);
  EXPECT_EQ(full.bottom - full.top, 60);
}

// Scrolling draws an active text at once; an inactive text with mode
// 0x4000 (drawn by its owner) is invalidated instead: the window's update
// paints only what its owner draws (here nothing: no ink).
TEST_F(TextScrollTest, AnInactiveOwnerDrawnTextIsInvalidatedInsteadOfDrawn) {
  for (const bool ownerDrawn : {false, true}) {
    FillDevice(0, 0, 40, 40, text_draw_fixture::kGreen);
    TextRecHandle record = LaidOut(kTenLines, kHardBreaks | (ownerDrawn ? uInt32(kTextModeOwnerDrawn) : 0u), 40, 40);
    TXScroll(record, kTextScrollLineDown, 1);
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 40, 40);
    bool ink = false;
    for (uint32_t p : pixels) ink = ink || p == 0x000000;
    EXPECT_EQ(ink, !ownerDrawn) << (ownerDrawn ? "owner drawn: no text drawn" : "drawn at once");
  }
}

}  // namespace text_scroll_test
