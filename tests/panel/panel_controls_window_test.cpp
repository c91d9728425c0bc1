// The fixtures panel-controls.vi and panel-values.vi opened on a headless
// desktop: the panel window draws the panel (white) with its controls'
// labels and the cluster's members, or with the values its data space
// holds, and the window's capture equals the picture a test painter paints
// from the drawing rules: every text in "ZrTest" (its hand-drawn glyphs)
// from the left edge of the label's rect.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/panel/panel_window_fixture.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace panel_controls_window_test {

// The glyphs of ZrTest, drawn by hand from its bitmap font: each glyph's
// rows from its first row in the 10-row line, and its advance. A
// character the face lacks is drawn as its blank (4 pixels).
struct Glyph {
  std::vector<std::string> rows;
  int firstRow;
  int advance;
};
const Glyph kGlyphA = {{"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}, 1, 6};
const Glyph kGlyphB = {{"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, 1, 6};
const Glyph kGlyphW = {{"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}, 1, 6};
const Glyph kGlyphI = {{"#", ".", "#", "#", "#", "#", "#"}, 1, 2};
const Glyph kGlyphL = {{"#", "#", "#", "#", "#", "#", "#", "#"}, 0, 2};
const Glyph kBlank = {{}, 0, 4};
const Glyph &GlyphOf(char c) {
  switch (c) {
    case 'A': return kGlyphA;
    case 'B': return kGlyphB;
    case 'W': return kGlyphW;
    case 'i': return kGlyphI;
    case 'l': return kGlyphL;
    default: return kBlank;
  }
}

// A picture of width x height white pixels on which text is painted.
class TestPainter {
 public:
  TestPainter(int width, int height) : rows_(size_t(height), std::string(size_t(width), '.')) {}
  // The text of a label whose rect's top-left is (left, top).
  void Text(int left, int top, const std::string &text) {
    int x = left;
    for (const char c : text) {
      const Glyph &glyph = GlyphOf(c);
      for (size_t row = 0; row < glyph.rows.size(); ++row)
        for (size_t column = 0; column < glyph.rows[row].size(); ++column)
          if (glyph.rows[row][column] == '#') rows_[size_t(top + glyph.firstRow) + row][size_t(x) + column] = '#';
      x += glyph.advance;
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

// panel-values.vi with values written into its data space before its panel
// opens: each control draws the value at its controller's place, found by
// the load from the area's offset in the type map. The numeric shows 171 in
// "%x" ("AB"), the string "Wil", the ring value 1 its item "Wi", the path
// "/B" its text (the "/" a blank), the Booleans true and false the items
// "W" and "l" of their faces.
TEST_F(PanelControlsWindowTest, ThePanelShowsTheValuesOfItsDataSpace) {
  const std::string name = "panel-values.vi";
  std::filesystem::create_directories(Native("vis"));
  WriteBytes("vis/" + name, vifix::PanelValuesVI());
  VI *vi = NewBareVI(kVIKindSubVI, name);
  ASSERT_NE(vi, nullptr);
  vi->path = FEmptyPath(nullptr);
  ASSERT_EQ(FPathCpy(vi->path, P("vis/" + name)), kErrNone);
  const std::vector<uint8_t> map = vifix::PanelValuesTypeMap();
  ASSERT_EQ(DSNewHandleFromPtr(map.data(), &typeMap_, int32(map.size())), kErrNone);
  vi->dataSpace = DSNewHClr(size_t(vifix::kPanelValuesDataSize));
  ASSERT_NE(vi->dataSpace, nullptr);
  std::memcpy(*vi->dataSpace + ZR_DS_TYPE_MAP, &typeMap_, 4);
  // The values, as running code leaves them.
  const std::string text = "Wil";
  LStrHandle string = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
  ASSERT_NE(string, nullptr);
  (**string).cnt = int32(text.size());
  std::memcpy((**string).str, text.data(), text.size());
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/B"), 2, &path), kErrNone);
  const int32 number = 171, item = 1;
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesNumericAt, &number, 4);
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesStringAt, &string, 4);
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesRingAt, &item, 4);
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesPathAt, &path, 4);
  (*vi->dataSpace)[vifix::kPanelValuesTrueAt] = 1;
  (*vi->dataSpace)[vifix::kPanelValuesFalseAt] = 0;

  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  ASSERT_NE(vi->panelWindow, 0);
  desktop_->PumpUntilIdle();
  const desktop_kit::Capture capture = PanelCapture(vi);
  ASSERT_EQ(capture.width, 50);
  ASSERT_EQ(capture.height, 26);

  TestPainter painter(50, 26);
  painter.Text(2, 2, "AB");    // the numeric: 171 in "%x"
  painter.Text(18, 2, "Wil");  // the string
  painter.Text(34, 2, "Wi");   // the ring's item 1
  painter.Text(2, 14, "/B");   // the path's text
  painter.Text(22, 14, "W");   // the true Boolean's face
  painter.Text(32, 14, "l");   // the false Boolean's face
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}};
  EXPECT_TRUE(desktop_kit::Matches("panel-values.vi", capture, legend, painter.Picture().c_str()));

  CloseFixturePanel(vi);
  DSDisposeHandle(reinterpret_cast<UHandle>(string));
  FDestroyPath(&path);
}

}  // namespace panel_controls_window_test
