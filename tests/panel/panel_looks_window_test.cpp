// The fixture panel-looks.vi opened on a headless desktop: its panel
// window draws the panel in system colour 22 (the button face, 0xF0F0F0,
// through the system-colour fill picture), four Booleans whose faces are
// built-in control images, each showing its picture for false, and a
// numeric, a ring, a path, a slide and a knob whose frames, arrows,
// marks, glyphs, housing, thumb and dial are built-in control images too
// (the slide's scale is stored hidden). The window's capture equals the picture
// painted from the drawing rules: the panel's colour all over, then each
// part's hand-drawn picture at its place, its untouched pixels left in the
// panel's colour, and the texts in the test face.
#include <string>
#include <vector>

#include "app/startup/fp_images.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/panel/panel_window_fixture.h"
#include "tests/panel/picc/picc_part_pictures.h"
#include "tests/panel/test_face_text.h"

namespace panel_looks_window_test {

// A picture of the panel's colour ('.') on which parts' pictures are laid.
class LooksPainter {
 public:
  LooksPainter(int width, int height) : rows_(size_t(height), std::string(size_t(width), '.')) {}
  // A part's hand-drawn picture (drawn at (1, 1) of a picture one pixel
  // larger all round) laid with the part's top-left at (left, top); its
  // untouched pixels keep what lies under them.
  void Lay(int left, int top, const char *picture) {
    std::vector<std::string> lines;
    std::string line;
    for (const char *p = picture; *p; ++p) {
      if (*p == '\n') {
        if (!line.empty()) lines.push_back(line);
        line.clear();
      } else if (*p != ' ') {
        line += *p;
      }
    }
    for (size_t row = 1; row + 1 < lines.size(); ++row)
      for (size_t column = 1; column + 1 < lines[row].size(); ++column)
        if (lines[row][column] != '.') rows_[size_t(top) + row - 1][size_t(left) + column - 1] = lines[row][column];
  }
  // A label's text in the test face, black ('#'), its rect's top-left at
  // (left, top).
  void Text(int left, int top, const std::string &text) { test_face_text::Paint(rows_, left, top, text); }
  std::string Picture() const {
    std::string picture = "\n";
    for (const std::string &row : rows_) picture += row + "\n";
    return picture;
  }

 private:
  std::vector<std::string> rows_;
};

// The sunken frame (a bevelled frame of bevel byte 0: the ring of width 2
// in the fill, one-pixel bevels on its outer and inner edges, dark up the
// outer left and along its top and light down the inner left and along
// its top, light down the outer right and along its bottom and dark down
// the inner right and along its bottom, each rect's two far corners in the
// edge colour), 20 x 20 round the numeric's text and 24 x 14 round the
// ring's; the hole is left as it was.
const char *const kNumericFrame = R"(
    ......................
    .DDDDDDDDDDDDDDDDDDDb.
    .DffffffffffffffffffL.
    .DfLLLLLLLLLLLLLLLbfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfL..............DfL.
    .DfbDDDDDDDDDDDDDDDfL.
    .DffffffffffffffffffL.
    .bLLLLLLLLLLLLLLLLLLL.
    ......................
)";
const char *const kRingFrame = R"(
    ..........................
    .DDDDDDDDDDDDDDDDDDDDDDDb.
    .DffffffffffffffffffffffL.
    .DfLLLLLLLLLLLLLLLLLLLbfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfL..................DfL.
    .DfbDDDDDDDDDDDDDDDDDDDfL.
    .DffffffffffffffffffffffL.
    .bLLLLLLLLLLLLLLLLLLLLLLL.
    ..........................
)";

// The slide's housing, the same sunken frame 13 x 24; its hole holds the
// thumb.
const char *const kSlideHousing = R"(
    ...............
    .DDDDDDDDDDDDb.
    .DfffffffffffL.
    .DfLLLLLLLLbfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfL.......DfL.
    .DfbDDDDDDDDfL.
    .DfffffffffffL.
    .bLLLLLLLLLLLL.
    ...............
)";

class PanelLooksWindowTest : public PanelCaptureTest {
 protected:
  void SetUp() override {
    PanelCaptureTest::SetUp();
    UseControlImages();
  }
};

TEST_F(PanelLooksWindowTest, ThePanelWindowShowsTheBuiltInLooksAsTheRulesPaintThem) {
  VI *vi = OpenFixturePanel("panel-looks.vi", vifix::PanelLooksVI());
  ASSERT_NE(vi, nullptr);
  const desktop_kit::Capture capture = PanelCapture(vi);
  ASSERT_EQ(capture.width, 60);
  ASSERT_EQ(capture.height, 82);

  using namespace picc_part_pictures;
  LooksPainter painter(60, 82);
  painter.Lay(2, 2, kSwitchUp);       // the switch, paddle up
  painter.Lay(14, 2, kToggleUp);      // the toggle, lever up
  painter.Lay(31, 2, kLedHighlight);  // the square LED, unlit with its highlight
  painter.Lay(45, 2, kPushDepth3);    // the square push, standing out
  // The numeric: its frame, its arrows, its text.
  painter.Lay(2, 20, kNumericFrame);
  painter.Lay(22, 30, kArrowBoxDown);
  painter.Lay(22, 20, kArrowBoxUp);
  painter.Text(5, 22, "AB");
  // The ring: its frame, its pull-down mark, its item.
  painter.Lay(34, 20, kRingFrame);
  painter.Lay(46, 20, kRingMarkLeft);
  painter.Text(37, 22, "Wi");
  // The path: its glyph and its text.
  painter.Lay(2, 42, kPathGlyph);
  painter.Text(18, 42, "AB");
  // The slide: the sunken frame as its housing, the up slider in its hole.
  painter.Lay(2, 56, kSlideHousing);
  painter.Lay(5, 59, kUpSlider);
  // The knob.
  painter.Lay(20, 56, kKnob);
  DColor mark = kDTransparent + 6;
  ASSERT_EQ(DResolveColor(&mark), 0);
  const text_picture::Legend legend{{'.', 0xF0F0F0}, {'f', 0x4080C0}, {'b', 0x808080}, {'L', 0xBFBFBF}, {'D', 0x404040},
                                    {'E', 0x202020}, {'H', 0xA0C0E0}, {'S', 0x204060}, {'G', 0x9FBFDF}, {'#', 0x000000},
                                    {'k', 0x000000}, {'A', 0x555555}, {'B', 0xBFBFBF}, {'m', mark}};
  EXPECT_TRUE(desktop_kit::Matches("panel-looks.vi", capture, legend, painter.Picture().c_str()));

  CloseFixturePanel(vi);
}

}  // namespace panel_looks_window_test
