// Objects on a page of a system-style tab control (its page selector's
// frame is the system's tab pane, and the page's colour the system's tab
// background): a greyed control is dimmed with the themed pane captured
// under it, half covering it, and a decoration in the tab-background
// colour shows the captured pane in its place of its picture. The themed
// drawing service is the recording one of the look tests, which draws
// nothing into the capture: a capture is the black of a new pixmap.
// Without visual styles nothing is captured and the theme is not asked.
#include <cstring>
#include <string>

#include "tests/panel/panel_draw_fixture.h"
#include "tests/ui/libs/theme_test_state.h"
#include "ui/look/theme_service.h"
#include "zr/extcode.h"
#include "zr/images.h"
#include "zr/look.h"
#include "zr/subpanel_heaps.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace tab_background_test {
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::PanelDrawTest;

const std::string kThemeLib = std::string(ZR_TEST_LIB_DIR) + "/libtheme_test_lib.so";
constexpr uint32_t kBlack = 0x000000;
constexpr DColor kSystemTabColour = 0x01000033;
constexpr DColor kTabBehind = 0x01000037;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

// A procedural picture that says it is the system's tab pane; asked for
// the colour under a rect (message 20, the rect's address), it answers
// gPaneColour (0: no answer) and keeps the rect.
DColor gPaneColour = 0;
Rect gAskedRect{};
int32 TabPaneProc(int32 message, int32 *, ProcImageParams *block) {
  if (message == kProcImageMsg18) block->answer = 3;
  if (message == kProcImageMsg20 && block->paramA != 0) {
    std::memcpy(&gAskedRect, reinterpret_cast<const void *>(intptr_t(block->paramA)), sizeof gAskedRect);
    block->answer = int32(gPaneColour);
  }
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

// The page's colour is asked of the procedural picture of its tab control's
// page area (message 20 with the bounds of the object asked about); an
// answer of 0 leaves the area's second colour.
TEST_F(TabBackgroundTest, ThePagePictureIsAskedForTheColourUnderTheObject) {
  const int32 onPage = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(4, 4, 3, 2));
  PanelPartOf(heap_, onPage)->owner = page_;
  int32 found = 0;
  gPaneColour = 0x00AA00;
  gAskedRect = Rect{};
  EXPECT_EQ(GetBackgroundColor(heap_, onPage, 0x123456, &found), 0x00AA00u);
  EXPECT_EQ(found, page_);
  const Rect bounds = Engine(D(4, 4, 3, 2));
  EXPECT_EQ(gAskedRect.left, bounds.left);
  EXPECT_EQ(gAskedRect.top, bounds.top);
  EXPECT_EQ(gAskedRect.right, bounds.right);
  EXPECT_EQ(gAskedRect.bottom, bounds.bottom);
  gPaneColour = 0;
  EXPECT_EQ(GetBackgroundColor(heap_, onPage, 0x123456, &found), kSystemTabColour);
  EXPECT_EQ(found, page_);
}

// An object of a panel shown in a subpanel control: when its colour comes
// from its own panel and the subpanel is transparent (sub-panel flag 0x2),
// the host's tab background behind the subpanel control is the object's;
// a subpanel that is not transparent, an object whose colour a container
// of its own panel gives, and a panel shown in no subpanel find none.
TEST_F(TabBackgroundTest, ATransparentSubpanelShowsItsHostsTabBackground) {
  gPaneColour = 0;
  const int32 subpanel = Control(kClassSubPanelControl, 80, 0, D(2, 3, 12, 7));
  PanelPartOf(heap_, subpanel)->owner = page_;
  ObjHeap inserted = paneltest::NewPanelHeap();
  const int32 insertedPanel = PanelFrontPanelOf(inserted);
  PanelRecord<PanelFrontPanel>(inserted, insertedPanel)->background = kWhite;
  const int32 onPanel = paneltest::Place(inserted, kClassCosmetic, sizeof(PanelCosmetic), insertedPanel);
  const int32 cluster = paneltest::Place(inserted, kClassCluster, sizeof(PanelCluster), insertedPanel);
  const int32 content = paneltest::Place(inserted, kClassCosmetic, sizeof(PanelCosmetic), cluster, kPartContent);
  PanelRecord<PanelCosmetic>(inserted, content)->colors[1] = kRed;
  const int32 inCluster = paneltest::Place(inserted, kClassCosmetic, sizeof(PanelCosmetic), cluster);
  const Rect area = Engine(D(1, 2, 18, 9));
  const struct {
    const char *what;
    bool shown, transparent;
    int32 object;
    int32 expected;
  } cases[] = {
      {"a transparent subpanel", true, true, onPanel, 1},
      {"an opaque subpanel", true, false, onPanel, 0},
      {"a colour of the panel's own cluster", true, true, inCluster, 0},
      {"a panel in no subpanel", false, true, onPanel, 0},
  };
  for (const auto &c : cases) {
    SubPanelSetInsertedHeap(heap_, subpanel, c.shown ? inserted : nullptr);
    PanelRecord<PanelSubPanel>(heap_, subpanel)->subPanelFlags = c.transparent ? kSubPanelTransparent : 0;
    Rect rect{};
    EXPECT_EQ(FindTabBackgroundInHosts(inserted, c.object, &rect), c.expected) << c.what;
    if (c.expected) {
      EXPECT_EQ(rect.left, area.left) << c.what;
      EXPECT_EQ(rect.top, area.top) << c.what;
      EXPECT_EQ(rect.right, area.right) << c.what;
      EXPECT_EQ(rect.bottom, area.bottom) << c.what;
    }
  }
  SubPanelForgetHeap(inserted);
  EXPECT_EQ(DisposeObjHeap(inserted), kErrNone);
}

// The host's tab background found for an object of a panel that draws in
// a subpanel child window of the host's window: the pane's rect, found in
// the host window's coordinates, comes back in the child's. By hand: a
// host point p lies at p - the child's place in the host + its scroll
// offset + its content's top-left in the child; with the child at
// (h 30, v 20) of the host, scrolled by (4, 3) and its content from
// (h 100, v 50), host (h, v) is child (h + 74, v + 33).
TEST_F(TabBackgroundTest, AHostsTabBackgroundComesInTheSubpanelWindowsCoordinates) {
  gPaneColour = 0;
  const int32 subpanel = Control(kClassSubPanelControl, 80, 0, D(2, 3, 12, 7));
  PanelPartOf(heap_, subpanel)->owner = page_;
  PanelRecord<PanelSubPanel>(heap_, subpanel)->subPanelFlags = kSubPanelTransparent;
  ObjHeap inserted = paneltest::NewPanelHeap();
  const int32 insertedPanel = PanelFrontPanelOf(inserted);
  PanelRecord<PanelFrontPanel>(inserted, insertedPanel)->background = kWhite;
  const int32 onPanel = paneltest::Place(inserted, kClassCosmetic, sizeof(PanelCosmetic), insertedPanel);
  SubPanelSetInsertedHeap(heap_, subpanel, inserted);

  const WindHandle host = WCurrentPortWindow();
  const Rect global{300, 300, 310, 310};
  const WindHandle child = WCreate(kWStyleDocument, nullptr, draw_fixture::IgnoreEvents, &global, 0, 0, 0);
  ASSERT_NE(child, 0);
  windows_.push_back(child);
  const Rect bounds{20, 30, 60, 90}, content{50, 100, 90, 160};
  WMakeSubpanel(child, host, &bounds, &content, 0, 0);
  WSetSubpanelOffset(child, 4, 3);
  ASSERT_TRUE(WIsSubpanelWindow(child));
  const auto setWindow = [](ObjHeap heap, WindHandle window) {
    std::memcpy(reinterpret_cast<uInt8 *>(*heap) + (*heap)->root + kHdrExtWindow, &window, sizeof window);
  };
  setWindow(heap_, host);
  setWindow(inserted, child);

  const Rect area = Engine(D(1, 2, 18, 9));
  Rect rect{};
  ASSERT_EQ(FindTabBackgroundInHosts(inserted, onPanel, &rect), 1);
  EXPECT_EQ(rect.left, area.left + 74);
  EXPECT_EQ(rect.top, area.top + 33);
  EXPECT_EQ(rect.right, area.right + 74);
  EXPECT_EQ(rect.bottom, area.bottom + 33);

  // Both panels in one window: the rect as the host found it.
  setWindow(inserted, host);
  ASSERT_EQ(FindTabBackgroundInHosts(inserted, onPanel, &rect), 1);
  EXPECT_EQ(rect.left, area.left);
  EXPECT_EQ(rect.top, area.top);
  EXPECT_EQ(rect.right, area.right);
  EXPECT_EQ(rect.bottom, area.bottom);

  setWindow(inserted, 0);
  setWindow(heap_, 0);
  SubPanelForgetHeap(inserted);
  EXPECT_EQ(DisposeObjHeap(inserted), kErrNone);
}

}  // namespace tab_background_test
