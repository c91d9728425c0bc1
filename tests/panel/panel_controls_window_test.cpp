// The fixture panel-controls.vi opened on a headless desktop: its panel
// window draws the panel (white) with its controls' labels and the
// cluster's members, and the window's capture equals the picture a test
// painter paints from the drawing rules: every label's text in "ZrTest"
// (its hand-drawn glyphs "A" and "B", 5 pixels wide on advances of 6,
// rows 1 to 7 of the 10-row line) from the left edge of the label's rect.
#include <string>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/panel/panel_window_fixture.h"

namespace panel_controls_window_test {

// The glyphs of ZrTest, drawn by hand from its bitmap font.
const std::vector<std::string> kGlyphA = {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"};
const std::vector<std::string> kGlyphB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};

// A picture of width x height white pixels on which text is painted.
class TestPainter {
 public:
  TestPainter(int width, int height) : rows_(size_t(height), std::string(size_t(width), '.')) {}
  // The text of a label whose rect's top-left is (left, top).
  void Text(int left, int top, const std::string &text) {
    int x = left;
    for (const char c : text) {
      const std::vector<std::string> &glyph = c == 'A' ? kGlyphA : kGlyphB;
      for (size_t row = 0; row < glyph.size(); ++row)
        for (size_t column = 0; column < glyph[row].size(); ++column)
          if (glyph[row][column] == '#') rows_[size_t(top + 1) + row][size_t(x) + column] = '#';
      x += 6;
    }
  }
  std::string Picture() const {
    std::string picture = "\n";
    for (const std::string &row : rows_) picture += row + "\n";
    return picture;
  }

 private:
  std::vector<std::string> rows_;
};

class PanelControlsWindowTest : public PanelCaptureTest {
 protected:
  void SetUp() override {
    PanelCaptureTest::SetUp();
    UseEngineResources();
  }
};

TEST_F(PanelControlsWindowTest, ThePanelWindowShowsThePanelAsTheRulesPaintIt) {
  VI *vi = OpenFixturePanel("panel-controls.vi", vifix::PanelControlsVI());
  ASSERT_NE(vi, nullptr);
  const desktop_kit::Capture capture = PanelCapture(vi);
  ASSERT_EQ(capture.width, 48);
  ASSERT_EQ(capture.height, 30);

  TestPainter painter(48, 30);
  painter.Text(2, 2, "A");    // the numeric's label
  painter.Text(8, 2, "B");    // its digital display
  painter.Text(16, 2, "B");   // the string's label
  painter.Text(22, 2, "AB");  // its text
  painter.Text(36, 2, "A");   // the Boolean's label
  painter.Text(2, 16, "B");   // the cluster's label
  painter.Text(10, 16, "A");  // its numeric's label
  painter.Text(30, 16, "B");  // its string's label
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}};
  EXPECT_TRUE(desktop_kit::Matches("panel-controls.vi", capture, legend, painter.Picture().c_str()));

  CloseFixturePanel(vi);
}

}  // namespace panel_controls_window_test
