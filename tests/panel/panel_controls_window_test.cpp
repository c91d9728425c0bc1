// The fixtures panel-controls.vi and panel-values.vi opened on a headless
// desktop: the panel window draws the panel (white) with its controls'
// labels, the cluster's members and the values its data space holds, and
// the window's capture equals the picture a test painter paints from the
// drawing rules: every text in "ZrTest" (its hand-drawn glyphs) from the
// left edge of the label's rect.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/panel/panel_window_fixture.h"
#include "tests/panel/test_face_text.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace panel_controls_window_test {

// A picture of width x height white pixels on which text is painted.
class TestPainter {
 public:
  TestPainter(int width, int height) : rows_(size_t(height), std::string(size_t(width), '.')) {}
  // The text of a label whose rect's top-left is (left, top).
  void Text(int left, int top, const std::string &text) { test_face_text::Paint(rows_, left, top, text); }
  // A block of pixels whose top-left is (left, top), one character each.
  void Block(int left, int top, const std::vector<std::string> &rows) {
    for (size_t row = 0; row < rows.size(); ++row)
      for (size_t column = 0; column < rows[row].size(); ++column)
        rows_[size_t(top) + row][size_t(left) + column] = rows[row][column];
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

// panel-controls.vi with values written into its data space before its
// panel opens: the numeric's display shows its value in "%x" and the
// string its text, in place of the texts they were saved showing; the
// labels, the Boolean and the cluster's members draw as saved. 11 and "AB"
// are the values it was saved showing; a zeroed data space shows 0 (a
// ZrTest blank) and no string (the empty text).
TEST_F(PanelControlsWindowTest, ThePanelWindowShowsThePanelAsTheRulesPaintIt) {
  const struct {
    const char *what;
    int32 number;
    const char *text;  // null: no string
    std::string numberShown, textShown;
  } cases[] = {
      {"the values it was saved showing", 11, "AB", "B", "AB"},
      {"other values", 10, "Wil", "A", "Wil"},
      {"a zeroed data space", 0, nullptr, "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LStrHandle string = nullptr;
    const auto write = [&](UHandle ds) {
      std::memcpy(*ds + vifix::kPanelControlsNumericAt, &c.number, 4);
      if (!c.text) return;
      const std::string text = c.text;
      string = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
      ASSERT_NE(string, nullptr);
      (**string).cnt = int32(text.size());
      std::memcpy((**string).str, text.data(), text.size());
      std::memcpy(*ds + vifix::kPanelControlsStringAt, &string, 4);
    };
    VI *vi = OpenFixturePanel("panel-controls.vi", vifix::PanelControlsVI(), vifix::PanelControlsTypeMap(),
                              vifix::kPanelControlsDataSize, write);
    ASSERT_NE(vi, nullptr);
    const desktop_kit::Capture capture = PanelCapture(vi);
    ASSERT_EQ(capture.width, 48);
    ASSERT_EQ(capture.height, 30);

    TestPainter painter(48, 30);
    painter.Text(2, 2, "A");              // the numeric's label
    painter.Text(8, 2, c.numberShown);    // its digital display
    painter.Text(16, 2, "B");             // the string's label
    painter.Text(22, 2, c.textShown);     // its text
    painter.Text(36, 2, "A");             // the Boolean's label
    painter.Text(2, 16, "B");             // the cluster's label
    painter.Text(10, 16, "A");            // its numeric's label
    painter.Text(30, 16, "B");            // its string's label
    const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}};
    EXPECT_TRUE(desktop_kit::Matches("panel-controls.vi", capture, legend, painter.Picture().c_str()));

    CloseFixturePanel(vi);
    Dispose(vi);
    DSDisposeHandle(reinterpret_cast<UHandle>(string));
  }
}

// A raised box of one bevel, 8 x 6: light up the left and along the top,
// dark down the right and back along the bottom, the two far corners in
// the edge colour, the inside in the fill (`f`, the caller's colour).
const std::vector<std::string> kRaisedBox = {
    "LLLLLLLb", "LffffffD", "LffffffD", "LffffffD", "LffffffD", "bDDDDDDD",
};
std::vector<std::string> RaisedBoxIn(char fill) {
  std::vector<std::string> rows = kRaisedBox;
  for (std::string &row : rows)
    for (char &c : row)
      if (c == 'f') c = fill;
  return rows;
}

// panel-values.vi with values written into its data space before its panel
// opens: each control draws the value at its controller's place, found by
// the load from the area's offset in the type map. The numeric shows 171 in
// "%x" ("AB"), the string "Wil", the ring value 1 its item "Wi", the path
// "/B" its text (the "/" a blank), the Booleans true and false the items
// "W" and "l" of their faces. The slide's thumb stands where its scale
// puts 186, its digital display shows it ("BA") beside the thumb. The
// colour ramp's scale has the markers 0 (black) and 340 (red) with blue
// under and green over the range: its value 170 lies half way, so its
// swatch is filled with the blend 0x7F0000, beside its value "AA". The
// scales' private data is written as the data space holds it, so a reader
// of other offsets finds other markers (or none) and paints another
// colour.
TEST_F(PanelControlsWindowTest, ThePanelShowsTheValuesOfItsDataSpace) {
  UseControlImages();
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
  const int32 slideValue = 186, rampValue = 170;
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesSlideAt, &slideValue, 4);
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesRampAt, &rampValue, 4);
  // The slide's scale: 0..255 from the bottom of its track up.
  vifix::ScaleMapFields slideScale;
  slideScale.max = 255;
  slideScale.increment = 50;
  slideScale.pixelStart = 37;
  slideScale.pixelEnd = 27;
  const std::vector<uint8_t> slideBytes = vifix::ScaleMapDataBytes(slideScale);
  ASSERT_EQ(slideBytes.size(), 96u);
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesSlideScaleAt, slideBytes.data(), slideBytes.size());
  // The ramp's scale: markers {0, black} and {340, red}, blue under and
  // green over the range.
  UHandle markers = DSNewHandle(4 + 2 * 12);
  ASSERT_NE(markers, nullptr);
  const int32 markerCount = 2;
  const double markerValues[] = {0, 340};
  const uInt32 markerColours[] = {0x000000, 0xFF0000};
  std::memcpy(*markers, &markerCount, 4);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(*markers + 4 + 12 * i, &markerValues[i], 8);
    std::memcpy(*markers + 12 + 12 * i, &markerColours[i], 4);
  }
  vifix::ScaleMapFields rampScale;
  rampScale.max = 340;
  rampScale.increment = 100;
  rampScale.pixelStart = 37;
  rampScale.pixelEnd = 27;
  rampScale.underColour = 0x0000FF;
  rampScale.overColour = 0x00FF00;
  std::memcpy(&rampScale.markers, &markers, 4);
  const std::vector<uint8_t> rampBytes = vifix::ScaleMapDataBytes(rampScale);
  std::memcpy(*vi->dataSpace + vifix::kPanelValuesRampScaleAt, rampBytes.data(), rampBytes.size());

  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  ASSERT_NE(vi->panelWindow, 0);
  desktop_->PumpUntilIdle();
  const desktop_kit::Capture capture = PanelCapture(vi);
  ASSERT_EQ(capture.width, 50);
  ASSERT_EQ(capture.height, 40);

  TestPainter painter(50, 40);
  painter.Text(2, 2, "AB");                 // the numeric: 171 in "%x"
  painter.Text(18, 2, "Wil");               // the string
  painter.Text(34, 2, "Wi");                // the ring's item 1
  painter.Text(2, 14, "/B");                // the path's text
  painter.Text(22, 14, "W");                // the true Boolean's face
  painter.Text(32, 14, "l");                // the false Boolean's face
  // The slide's thumb, six rows high, stands with its middle row (its top
  // plus 3) on the pixel of 186: 37 - 186 x 10 / 255 = 29.7, rounded 30.
  painter.Block(2, 27, RaisedBoxIn('t'));
  painter.Text(12, 26, "BA");               // its digital display: 186
  painter.Block(26, 28, RaisedBoxIn('r'));  // the ramp's swatch
  painter.Text(36, 26, "AA");               // its value: 170
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}, {'b', vifix::kPanelValuesEdge},
                                    {'L', 0xBFBFBF}, {'D', 0x404040}, {'t', vifix::kPanelValuesThumb},
                                    {'r', 0x7F0000}};
  EXPECT_TRUE(desktop_kit::Matches("panel-values.vi", capture, legend, painter.Picture().c_str()));

  CloseFixturePanel(vi);
  DSDisposeHandle(markers);
  DSDisposeHandle(reinterpret_cast<UHandle>(string));
  FDestroyPath(&path);
}

}  // namespace panel_controls_window_test
