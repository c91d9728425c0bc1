// Gray-out: a fade on deep ports, each channel keeping 0.4 of itself and
// taking 0.6 of the colour's; a stipple on ports of 8 bits or fewer, or on
// any port once the configuration key "grayOutMethod" says "stipple": the
// gray-out pen's checkerboard cleared to black, then given the colour.
// The key is read on the first gray-out after the drawing manager starts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "draw/pen_internal.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/child_process.h"
#include "zr/app.h"
#include "zr/config.h"

namespace screen_gray_out_test {
using screen_shapes_fixture::kBlack;
using screen_shapes_fixture::kPlace;
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::ScreenShapesTest;

constexpr uint32_t kGreen = 0x00FF00;
// Red and black faded towards 0x336699: red 255 x 0.4 + 51 x 0.6 = 132.6,
// green 0 + 102 x 0.6 = 61.2, blue 0 + 153 x 0.6 = 91.8, each rounded to
// the nearest; black takes 30.6, 61.2 and 91.8.
const text_picture::Legend kFadeLegend{{'R', kRed}, {'K', kBlack}, {'r', 0x853D5C}, {'k', 0x1F3D5C}};
// Red stippled onto green.
const text_picture::Legend kStippleLegend{{'G', kGreen}, {'R', kRed}};

// The device rect (1, 1) to (5, 3) of a 6 x 4 area.
constexpr Rect kGrayed{1, 1, 3, 5};
const char *const kFaded = R"(
    RRRRRR
    KkkkkK
    RrrrrR
    KKKKKK
)";
// The window's corner lies at (100, 100) globally, and the gray-out pen's
// pattern (rows AA 55 ...) is aligned to it: (100 mod 8, 100 mod 8) is
// (4, 4), so the pattern's 1 pixels are those where h + v is even.
const char *const kStippled = R"(
    GGGGGG
    GRGRGG
    GGRGRG
    GGGGGG
)";

// A configuration file of the test's own holding grayOutMethod (none when
// the method is empty); the engine's is given back at the end.
class GrayOutMethodFile {
 public:
  GrayOutMethodFile() : path_(MakeTempFolder() + "/grayout.ini") { Write(""); }
  ~GrayOutMethodFile() {
    std::string app = "app", pref = "-pref", none;
    char *reset[] = {app.data(), pref.data(), none.data()};
    CfgSetPrefsPath(3, reset);
  }
  void Write(const std::string &method) {
    std::ofstream file(path_);
    file << "[" << TheAppGlobals()->shortName << "]\n";
    if (!method.empty()) file << "grayOutMethod=" << method << "\n";
    file.close();
    std::string app = "app", pref = "-pref", path = path_;
    char *argv[] = {app.data(), pref.data(), path.data()};
    CfgSetPrefsPath(3, argv);
  }

 private:
  std::string path_;
};

class ScreenGrayOutTest : public ScreenShapesTest {
 protected:
  void PaintStripesAndGrayOut() {
    PaintStripes(6, 4);
    GrayOut();
  }
  void PaintGreenAndGrayOut() {
    FillDevice(0, 0, 6, 4, kGreen);
    GrayOut();
  }
  // The drawing manager shut down and started again, with no port open
  // meanwhile (a start-up selects the pens it makes into an open port).
  void RestartDrawMgr(WindHandle window) {
    WSetPort(0);
    DDisposeDrawMgr();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    WSetPort(window);
  }
  void GrayOut() {
    const Rect r = Engine(kGrayed);
    DGrayOutRect(&r, 0x336699);
  }
};

TEST_F(ScreenGrayOutTest, DeepPortsFade) {
  OpenPort();
  ASSERT_GT(gPort.depth, 8);
  PaintStripesAndGrayOut();
  EXPECT_TRUE(Matches("faded", 6, 4, kFadeLegend, kFaded));
}

// The stipple puts back the pen and the context's text and background
// colours it changed.
TEST_F(ScreenGrayOutTest, PortsOfEightBitsStipple) {
  DeclareScreen(8);
  OpenPort();
  ASSERT_EQ(gPort.depth, 8);
  const int32 pen = SelectNewPen(0x0000FF, 1, 0);
  const platform::COLORREF text = platform::GetTextColor(Dc()), background = platform::GetBkColor(Dc());
  FillDevice(0, 0, 6, 4, kGreen);
  const Rect r = Engine(kGrayed);
  DGrayOutRect(&r, kRed);
  EXPECT_TRUE(Matches("stippled", 6, 4, kStippleLegend, kStippled));
  EXPECT_EQ(gPens.curPen, pen);
  EXPECT_EQ(platform::GetTextColor(Dc()), text);
  EXPECT_EQ(platform::GetBkColor(Dc()), background);
}

// Only "stipple" stipples a deep port; "auto" fades until a fade can be
// timed off screen.
TEST_F(ScreenGrayOutTest, TheConfiguredMethod) {
  const struct {
    const char *method;
    bool stipples;
  } kCases[] = {{"", false},       {"fade", false},    {"auto", false},
                {"stipple", true}, {"Stipple", false}, {"dither", false}};
  GrayOutMethodFile file;
  const WindHandle window = MakePort(kPlace);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.method);
    file.Write(c.method);
    RestartDrawMgr(window);
    if (c.stipples) {
      FillDevice(0, 0, 6, 4, kGreen);
      const Rect r = Engine(kGrayed);
      DGrayOutRect(&r, kRed);
      EXPECT_TRUE(Matches("stippled", 6, 4, kStippleLegend, kStippled));
    } else {
      PaintStripesAndGrayOut();
      EXPECT_TRUE(Matches("faded", 6, 4, kFadeLegend, kFaded));
    }
  }
}

// The key is read once while the drawing manager runs: a change is seen
// only after the manager starts again.
TEST_F(ScreenGrayOutTest, TheMethodIsReadOncePerStart) {
  GrayOutMethodFile file;
  file.Write("stipple");
  const WindHandle window = MakePort(kPlace);
  const Rect r = Engine(kGrayed);
  FillDevice(0, 0, 6, 4, kGreen);
  DGrayOutRect(&r, kRed);
  file.Write("fade");
  FillDevice(0, 0, 6, 4, kGreen);
  DGrayOutRect(&r, kRed);
  EXPECT_TRUE(Matches("still stippled", 6, 4, kStippleLegend, kStippled));
  RestartDrawMgr(window);
  PaintStripesAndGrayOut();
  EXPECT_TRUE(Matches("faded after a new start", 6, 4, kFadeLegend, kFaded));
}

}  // namespace screen_gray_out_test
