// The fixture panel-looks.vi opened on a headless desktop: its panel
// window draws the panel in system colour 22 (the button face, 0xF0F0F0,
// through the system-colour fill picture) and four Booleans whose faces
// are built-in control images, each showing its picture for false. The
// window's capture equals the picture painted from the drawing rules: the
// panel's colour all over, then each part's hand-drawn picture at its
// place, its untouched pixels left in the panel's colour.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/fp_images.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/panel/picc/picc_part_pictures.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_fonts.h"
#include "zr/colors.h"
#include "zr/exec_abi.h"
#include "zr/fonts.h"
#include "zr/pens.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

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
  std::string Picture() const {
    std::string picture = "\n";
    for (const std::string &row : rows_) picture += row + "\n";
    return picture;
  }

 private:
  std::vector<std::string> rows_;
};

class PanelLooksWindowTest : public BareVITest {
 protected:
  void SetUp() override {
    BareVITest::SetUp();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    desktop_.emplace(320, 240);
    ASSERT_EQ(WReserveWindowImage(), kErrNone);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    DRefreshSystemColors();
    SetPanelDefaultRect(nullptr);
    ResetPanelStagger();
    // The engine's resources hold the panel pixmap and its 100 pieces,
    // which the start-up step that makes the control images needs.
    const Bytes pixmap = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes pieces = {0, 100};
    for (int i = 0; i < 100; ++i) pieces.insert(pieces.end(), {0, 0, 0, 0, 0, 8, 0, 8});
    WriteBytes("zrapp.rsc",
               RsrcBuilder().Add("ICN#", 5501, kDefaultIcon).Add("bmap", 129, pixmap).Add("Rct#", 129, pieces).Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
    InitFPImages();
    ASSERT_NE(FPImages().controlParts[0], 0);
  }
  void TearDown() override {
    DisposeVIs();
    WSetPort(0);
    ReleaseFPImages();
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

TEST_F(PanelLooksWindowTest, ThePanelWindowShowsTheBuiltInLooksAsTheRulesPaintThem) {
  const std::string name = "panel-looks.vi";
  std::filesystem::create_directories(Native("vis"));
  WriteBytes("vis/" + name, vifix::PanelLooksVI());
  VI *vi = NewBareVI(kVIKindSubVI, name);
  ASSERT_NE(vi, nullptr);
  vi->path = FEmptyPath(nullptr);
  ASSERT_EQ(FPathCpy(vi->path, P("vis/" + name)), kErrNone);
  ASSERT_EQ(DSNewHandleFromPtr(paneltest::kLoadMap.data(), &typeMap_, int32(paneltest::kLoadMap.size())), kErrNone);
  vi->dataSpace = DSNewHClr(size_t(paneltest::kLoadDataSize));
  ASSERT_NE(vi->dataSpace, nullptr);
  std::memcpy(*vi->dataSpace + ZR_DS_TYPE_MAP, &typeMap_, 4);

  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  const WindHandle window = vi->panelWindow;
  ASSERT_NE(window, 0);
  desktop_->PumpUntilIdle();
  const desktop_kit::Capture capture = desktop_->Window(WGetHWND(window), true);
  ASSERT_EQ(capture.width, 60);
  ASSERT_EQ(capture.height, 19);

  using namespace picc_part_pictures;
  LooksPainter painter(60, 19);
  painter.Lay(2, 2, kSwitchUp);       // the switch, paddle up
  painter.Lay(14, 2, kToggleUp);      // the toggle, lever up
  painter.Lay(31, 2, kLedHighlight);  // the square LED, unlit with its highlight
  painter.Lay(45, 2, kPushDepth3);    // the square push, standing out
  const text_picture::Legend legend{{'.', 0xF0F0F0}, {'f', 0x4080C0}, {'b', 0x808080}, {'L', 0xBFBFBF}, {'D', 0x404040},
                                    {'E', 0x202020}, {'H', 0xA0C0E0}, {'S', 0x204060}, {'G', 0x9FBFDF}};
  EXPECT_TRUE(desktop_kit::Matches("panel-looks.vi", capture, legend, painter.Picture().c_str()));

  ClosePanelWindow(vi->fpHeap);
  if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
  DSDisposeHandle(vi->dataSpace);
  vi->dataSpace = nullptr;
}

}  // namespace panel_looks_window_test
