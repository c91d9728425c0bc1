// A key that changes an active text draws only the lines it changed (and
// the area below the text when its bottom moved), and the port then shows
// exactly what drawing the whole text shows: every edit below is compared
// with the same text drawn whole over a port painted another colour, and
// the line boxes painted are counted through a counting drawing table.
//
// "AB AB AB\nAB" wraps in a view 20 wide into "AB " (offsets 0-3), "AB "
// (3-6), "AB\n" (6-9) and "AB" (9-11), lines 10 high; the view is 60 high,
// so the text never scrolls and the view shows 20 rows below it.
#include <string>
#include <vector>

#include "tests/ui/text/text_edit_fixture.h"
#include "zr/draw.h"

namespace text_edit_redraw_test {
using text_edit_fixture::kEditable;
using text_edit_fixture::TextEditTest;

constexpr int kWidth = 20, kHeight = 60;
const std::string kText = "AB AB AB\nAB";

DrawFuncTable gForwardTo;
int gBoxes = 0;
void CountedPaintRect(const Rect *rect) {
  ++gBoxes;
  reinterpret_cast<void (*)(const Rect *)>(gForwardTo.slots[kDrawPaintRect])(rect);
}

class TextEditRedrawTest : public TextEditTest {
 protected:
  // The boxes painted while the action runs.
  template <typename Action>
  int CountBoxes(Action action) {
    DrawFuncTable *real = DCurrentDrawFuncTable();
    gForwardTo = *real;
    DrawFuncTable counting = *real;
    counting.slots[kDrawPaintRect] = reinterpret_cast<void *>(&CountedPaintRect);
    gBoxes = 0;
    DSelectDrawFuncTable(&counting);
    action();
    DSelectDrawFuncTable(real);
    return gBoxes;
  }
  static std::vector<uint32_t> Capture() { return draw_fixture::ReadPixels(0, 0, kWidth, kHeight); }

  // An active text drawn whole with its caret at the offset.
  TextRecHandle Shown(const std::string &text, int32 caret) {
    TextRecHandle record = LaidOut(text, kTextKindWordWrap | kEditable, kWidth, kHeight);
    TSelectText(record, caret, caret);
    TActivate(record, 1);
    return record;
  }
  // The record drawn whole with its caret, over a port painted red first:
  // what the key's drawing must have left.
  static std::vector<uint32_t> DrawnWhole(TextRecHandle record) {
    TXStopBlink(1);
    FillDevice(0, 0, kWidth, kHeight, screen_shapes_fixture::kRed);
    TDraw(record);
    TXRestartBlink(1000);
    return Capture();
  }
};

// A typed character and a deletion inside the last line, a character that
// changes how a word wraps, a line end typed (a line split) and deleted (a
// line joined to the one before), and a deletion that joins two wrapped
// words: each draws only what it changed, and the port then equals the
// text drawn whole.
TEST_F(TextEditRedrawTest, AnEditDrawsWhatItChangedAndShowsTheWholeText) {
  const struct {
    const char *what;
    const char *text;
    int32 caret;
    int32 character;
    const char *wantText;
    int boxes;  // line boxes (and the area below the text) painted
  } cases[] = {
      {"insert in the last line", "AB AB AB\nAB", 10, 'l', "AB AB AB\nAlB", 1},
      {"delete in the last line", "AB AB AB\nAB", 11, 8, "AB AB AB\nA", 1},
      // A word made wider than the view breaks inside itself: every line
      // from the first on changes, the text grows a line, and so the key
      // paints as many boxes as drawing the text whole (five lines and the
      // area below them).
      {"insert that wraps a word anew", "AAB AB AB\nAB", 1, 'A', "AAAB AB AB\nAB", 6},
      // A line end typed into line 1 splits it: line 0 stays, the four
      // lines after it are drawn, and the area below the text, which now
      // starts a line lower.
      {"a line end splits a line", "AB AB AB\nAB", 4, '\n', "AB A\nB AB\nAB", 5},
      // Backspace after the line end joins "AB" to "AB\n" in one line
      // (a word wider than the view stays whole on its line): that line and
      // the area below the text, which now starts a line higher.
      {"backspace joins the last line to the one before", "AB AB AB\nAB", 9, 8, "AB AB ABAB", 2},
      {"delete a blank between wrapped words", "AB AB AB\nAB", 2, 127, "ABAB AB\nAB", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TextRecHandle record = Shown(c.text, c.caret);
    const int32 code = c.character == 127 ? kTextKeyDelete : kTextKeyChar;
    const int32 character = c.character == 127 ? 0 : c.character;
    const int painted = CountBoxes([&] { TKey(record, code, character, 0, 1); });
    if (c.wantText) {
      EXPECT_EQ(textkit::TextOf(record), c.wantText);
    }
    const std::vector<uint32_t> afterKey = Capture();
    int whole = 0;
    std::vector<uint32_t> drawnWhole;
    whole = CountBoxes([&] { drawnWhole = DrawnWhole(record); });
    EXPECT_EQ(afterKey, drawnWhole);
    if (c.boxes > 0)
      EXPECT_EQ(painted, c.boxes);
    else
      EXPECT_LT(painted, whole);
    EXPECT_EQ(textrec::Flags(record) & kTextRecHighlightShown, kTextRecHighlightShown) << "the caret shows";
    TDeactivate(record, 0);
  }
}

// Whatever the key cannot know to be unchanged is drawn whole: a text that
// scrolls to show its caret, and a range selection whose highlight shows.
TEST_F(TextEditRedrawTest, AScrollOrAShownRangeDrawsTheWholeText) {
  // Nine lines in a view of six: typing at the end scrolls the text.
  TextRecHandle tall = LaidOut("A\nA\nA\nA\nA\nA\nA\nA\nA", kTextKindHardBreaks | kEditable, kWidth, kHeight);
  TSelectText(tall, 0, 0);
  TActivate(tall, 1);
  TSelectText(tall, 17, 17);
  const int scrolled = CountBoxes([&] { TKey(tall, kTextKeyChar, 'B', 0, 1); });
  EXPECT_GT(textrec::ViewRect(tall).top - textrec::DestRect(tall).top, 0) << "scrolled";
  const std::vector<uint32_t> afterKey = Capture();
  EXPECT_EQ(afterKey, DrawnWhole(tall));
  EXPECT_EQ(scrolled, 6) << "every line shown";
  TDeactivate(tall, 0);

  // A range's highlight shows while the key types over it.
  TextRecHandle ranged = Shown(kText, 0);
  TXStopBlink(1);
  TSelectText(ranged, 3, 7);
  TXRestartBlink(0);
  ASSERT_TRUE(textrec::Flags(ranged) & kTextRecHighlightShown);
  const int replaced = CountBoxes([&] { TKey(ranged, kTextKeyChar, 'l', 0, 1); });
  EXPECT_EQ(textkit::TextOf(ranged), "AB lB\nAB");
  const std::vector<uint32_t> afterRange = Capture();
  EXPECT_EQ(afterRange, DrawnWhole(ranged));
  EXPECT_GE(replaced, 3) << "drawn whole";
  TDeactivate(ranged, 0);
}

}  // namespace text_edit_redraw_test
