// Objects on a page of a system-style tab control (its page selector's
// frame is the system's tab pane, and the page's colour the system's tab
// background): a greyed control is dimmed with the themed pane captured
// under it, half covering it, and a decoration in the tab-background
// colour shows the captured pane in its place of its picture. The themed
// drawing service is the recording one of the look tests, which draws
// nothing into the capture: a capture is the black of a new pixmap.
// Without visual styles nothing is captured and the theme is not asked.
#include <string>

#include "tests/panel/panel_draw_fixture.h"
#include "tests/ui/libs/theme_test_state.h"
#include "ui/look/theme_service.h"
#include "zr/extcode.h"
#include "zr/images.h"
#include "zr/look.h"

namespace tab_background_test {
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::PanelDrawTest;

const std::string kThemeLib = std::string(ZR_TEST_LIB_DIR) + "/libtheme_test_lib.so";
constexpr uint32_t kBlack = 0x000000;
constexpr DColor kSystemTabColour = 0x01000033;
constexpr DColor kTabBehind = 0x01000037;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

// A procedural picture that says it is the system's tab pane.
int32 TabPaneProc(int32 message, int32 *, ProcImageParams *block) {
  if (message == kProcImageMsg18) block->answer = 3;
  return 0;
}

class TabBackgroundTest : public PanelDrawTest {
 protected:
  void SetUp() override {
    PanelDrawTest::SetUp();
    ASSERT_EQ(LoadExternalLib(kThemeLib.c_str(), &held_, nullptr), kErrNone);
    void *stateOf = nullptr;
    ASSERT_EQ(LoadExternalFunc("ThemeTestStateOf", &held_, &stateOf), kErrNone);
    state_ = reinterpret_cast<ThemeTestState *(*)()>(stateOf)();
    *state_ = ThemeTestState{};
    state_->active = 1;
    state_->appThemed = 1;
    ASSERT_EQ(ThemeLoadLibrary(kThemeLib.c_str()), 1);
    ThemeRefreshVisualStyles();
    ASSERT_EQ(DUsingVisualStyles(), 1);
    // The tab control over device [0, 20) x [0, 12): its selector's frame
    // (the page area) at [1, 19) x [2, 11), and a page of it.
    ASSERT_EQ(ICreateProcImage(&TabPaneProc, 0, &pane_), kErrNone);
    images_.push_back(pane_);
    tab_ = Control(kClassTabControl, sizeof(PanelTabControl), 0, D(0, 0, 20, 12));
    const int32 selector = Control(kClassTabArray, sizeof(PanelTabArray), tab_, D(0, 0, 20, 2), kPartTabPageSelector);
    (void)Deco(selector, kPartFrame, D(1, 2, 18, 9), int32(0x10000 | pane_), 0, kSystemTabColour);
    page_ = NewObject(heap_, sizeof(PanelPage), kClassPage);
    PanelRecord<PanelPage>(heap_, page_)->owner = tab_;
    FillDevice(0, 0, 20, 12, kWhite);
    state_->calls = 0;
  }
  void TearDown() override {
    ThemeUnload();
    ThemeRefreshVisualStyles();
    UnloadExternalLib(held_);
    PanelDrawTest::TearDown();
  }
  // The theme's pane calls: two (pane, then body), clipped to the area's
  // place in the page area [1, 19) x [2, 11).
  void ExpectPaneCapturedFor(const Rect &device) {
    ASSERT_EQ(state_->calls, 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const ThemeTestCall &call = state_->call[i];
      EXPECT_EQ(call.theme, kThemeTestTab);
      EXPECT_EQ(call.part, 9 + i);
      EXPECT_EQ(call.clipped, 1);
      EXPECT_EQ(call.clip.left, device.left - 1);
      EXPECT_EQ(call.clip.top, device.top - 2);
      EXPECT_EQ(call.clip.right, device.right - 1);
      EXPECT_EQ(call.clip.bottom, device.bottom - 2);
    }
    EXPECT_EQ(state_->call[0].rect.right - state_->call[0].rect.left, 18) << "the pane of the whole page area";
    EXPECT_EQ(state_->call[0].rect.bottom - state_->call[0].rect.top, 9);
  }

  ExtLibModule held_ = nullptr;
  ThemeTestState *state_ = nullptr;
  ImageID pane_ = 0;
  int32 tab_ = 0, page_ = 0;
};

TEST_F(TabBackgroundTest, ThePageIsASystemTabBackground) {
  EXPECT_TRUE(IsDialogTabControl(heap_, tab_));
  const int32 onPage = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(4, 4, 3, 2));
  PanelPartOf(heap_, onPage)->owner = page_;
  Rect rect{};
  int32 found = 0;
  ASSERT_EQ(FindTabBackground(heap_, onPage, &rect, &found), 1);
  const Rect area = Engine(D(1, 2, 18, 9));
  EXPECT_EQ(rect.left, area.left);
  EXPECT_EQ(rect.top, area.top);
  EXPECT_EQ(rect.right, area.right);
  EXPECT_EQ(rect.bottom, area.bottom);
  EXPECT_EQ(found, page_);
  // A frame that is not the system pane: a tab control of the panel's own look.
  PanelRecord<PanelCosmetic>(heap_, FindPart(heap_, FindPart(heap_, tab_, kPartTabPageSelector, 0), kPartFrame, 0))
      ->imageTag = 0;
  EXPECT_FALSE(IsDialogTabControl(heap_, tab_));
  EXPECT_EQ(FindTabBackground(heap_, onPage, &rect, &found), 0);
}

// A greyed numeric (a red frame of 3 x 2) on the page: the pane captured
// under it is blended over it at one half, so red (255, 0, 0) over black
// keeps half of itself, (128, 0, 0); nothing outside it changes.
TEST_F(TabBackgroundTest, AGreyedControlIsDimmedWithThePaneBehindIt) {
  const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(4, 4, 3, 2));
  PanelPartOf(heap_, numeric)->owner = page_;
  (void)Deco(numeric, kPartFrame, D(4, 4, 3, 2), OneBitTag({"###", "###"}), kRed, kTransparentColour);
  PanelPartOf(heap_, numeric)->flags |= kPartGreyed;
  (void)oDraw(heap_, numeric, 0, 0, kDrawNormal);
  const text_picture::Legend legend{{'.', kWhite}, {'h', 0x800000}};
  EXPECT_TRUE(Matches("half the pane over the numeric", 9, 7, legend, R"(
      .........
      .........
      .........
      .........
      ....hhh..
      ....hhh..
      .........
  )"));
  ExpectPaneCapturedFor(D(4, 4, 3, 2));

  // Without visual styles nothing is captured: the theme is not asked and
  // the numeric is greyed out towards a colour, not with the pane.
  state_->active = 0;
  ThemeRefreshVisualStyles();
  state_->calls = 0;
  FillDevice(0, 0, 20, 12, kWhite);
  (void)oDraw(heap_, numeric, 0, 0, kDrawNormal);
  EXPECT_EQ(state_->calls, 0);
  EXPECT_NE(draw_fixture::ReadPixels(4, 4, 1, 1)[0], 0x800000u);
  EXPECT_NE(draw_fixture::ReadPixels(4, 4, 1, 1)[0], kRed);
}

// A decoration in the tab-background colour on the page shows the pane
// captured under its rect (black here) instead of its picture; without a
// capture it draws its picture with the colour behind it in place of the
// tab-background colour.
TEST_F(TabBackgroundTest, ADecorationInTheTabColourShowsThePaneBehindIt) {
  const int32 decoration = Deco(0, 0, D(3, 5, 4, 3), OneBitTag({"####", "#..#", "####"}), kRed, kTabBehind);
  PanelPartOf(heap_, decoration)->owner = page_;
  (void)oDraw(heap_, decoration, 0, 0, kDrawNormal);
  const text_picture::Legend legend{{'.', kWhite}, {'#', kBlack}};
  EXPECT_TRUE(Matches("the pane in the decoration's rect", 9, 9, legend, R"(
      .........
      .........
      .........
      .........
      .........
      ...####..
      ...####..
      ...####..
      .........
  )"));
  ExpectPaneCapturedFor(D(3, 5, 4, 3));

  state_->active = 0;
  ThemeRefreshVisualStyles();
  state_->calls = 0;
  FillDevice(0, 0, 20, 12, kWhite);
  (void)oDraw(heap_, decoration, 0, 0, kDrawNormal);
  EXPECT_EQ(state_->calls, 0);
  EXPECT_EQ(draw_fixture::ReadPixels(3, 5, 1, 1)[0], kRed) << "its picture in its own first colour";
}

}  // namespace tab_background_test
