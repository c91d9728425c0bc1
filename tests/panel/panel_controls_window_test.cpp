// The fixture panel-controls.vi opened on a headless desktop: its panel
// window draws the panel (white) with its controls' labels and the
// cluster's members, and the window's capture equals the picture a test
// painter paints from the drawing rules: every label's text in "ZrTest"
// (its hand-drawn glyphs "A" and "B", 5 pixels wide on advances of 6,
// rows 1 to 7 of the 10-row line) from the left edge of the label's rect.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_fonts.h"
#include "zr/colors.h"
#include "zr/exec_abi.h"
#include "zr/fonts.h"
#include "zr/pens.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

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

class PanelControlsWindowTest : public BareVITest {
 protected:
  void SetUp() override {
    BareVITest::SetUp();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    desktop_.emplace(320, 240);
    ASSERT_EQ(WReserveWindowImage(), kErrNone);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    SetPanelDefaultRect(nullptr);
    ResetPanelStagger();
    UseEngineResources();
  }
  void TearDown() override {
    DisposeVIs();
    WSetPort(0);
    DDisposeDrawMgr();
    WForgetWindowImage();
    WTermWindowSystem();
    desktop_.reset();
    if (typeMap_) DSDisposeHandle(typeMap_);
    TXFinishFonts();
    BareVITest::TearDown();
  }

  std::optional<desktop_kit::TestDesktop> desktop_;
  UHandle typeMap_ = nullptr;
};

TEST_F(PanelControlsWindowTest, ThePanelWindowShowsThePanelAsTheRulesPaintIt) {
  const std::string name = "panel-controls.vi";
  std::filesystem::create_directories(Native("vis"));
  WriteBytes("vis/" + name, vifix::PanelControlsVI());
  VI *vi = NewBareVI(kVIKindSubVI, name);
  ASSERT_NE(vi, nullptr);
  vi->path = FEmptyPath(nullptr);
  ASSERT_EQ(FPathCpy(vi->path, P("vis/" + name)), kErrNone);
  // The data space the panel binds to: the header and one I32.
  ASSERT_EQ(DSNewHandleFromPtr(paneltest::kLoadMap.data(), &typeMap_, int32(paneltest::kLoadMap.size())), kErrNone);
  vi->dataSpace = DSNewHClr(size_t(paneltest::kLoadDataSize));
  ASSERT_NE(vi->dataSpace, nullptr);
  std::memcpy(*vi->dataSpace + ZR_DS_TYPE_MAP, &typeMap_, 4);

  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  const WindHandle window = vi->panelWindow;
  ASSERT_NE(window, 0);
  desktop_->PumpUntilIdle();
  const desktop_kit::Capture capture = desktop_->Window(WGetHWND(window), true);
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

  // The heap lets go of the data space before the data space goes.
  ClosePanelWindow(vi->fpHeap);
  if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
  DSDisposeHandle(vi->dataSpace);
  vi->dataSpace = nullptr;
}

}  // namespace panel_controls_window_test
