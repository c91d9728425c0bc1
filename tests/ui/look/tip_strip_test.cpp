// The tip strip on a window port in "ZrTest": its size and picture, where
// it goes on the anchor's monitor, its time-out on the test's clock, what
// hides it, and a change of its text. "AB" lays out 12 x 10 (two advances
// of 6 on a 10-pixel cell), so its strip is 16 x 12.
#include "zr/tip_strip.h"

#include <string>
#include <vector>

#include "platform/system/system_look.h"
#include "platform/window/window.h"
#include "tests/support/test_clock.h"
#include "tests/ui/text/text_draw_fixture.h"
#include "ui/menu_under_way.h"
#include "zr/manager_settings.h"
#include "zr/occurrences.h"
#include "zr/support.h"
#include "zr/ui_services.h"

namespace tip_strip_test {
using text_draw_fixture::TextDrawTest;

constexpr uint32_t kTipPaper = 0xFFFFE1, kTipInk = 0x000080;
const text_picture::Legend kTipLegend{{'#', 0x000000}, {'y', kTipPaper}, {'k', kTipInk}};

// Rects as (left, top, right, bottom).
using Box = std::array<int32, 4>;
Rect RectOf(const Box &b) { return Rect{int16(b[1]), int16(b[0]), int16(b[3]), int16(b[2])}; }
Box BoxOf(const Rect &r) { return {r.left, r.top, r.right, r.bottom}; }

std::string P(const char *text) { return std::string(1, char(std::string(text).size())) + text; }
ConstPStr Pascal(const std::string &p) { return reinterpret_cast<ConstPStr>(p.data()); }

// The events the document window got.
std::vector<int32> gDocumentEvents;
int32 RecordDocumentEvent(WEventRec *event, intptr_t) {
  gDocumentEvents.push_back(event->kind);
  return 0;
}

int gHideHookRuns;
bool gWindowAliveInHook;

class TipStripTest : public TextDrawTest {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override {
    look_.colors[platform::kSysColorInfoBackground] = kTipPaper;
    look_.colors[platform::kSysColorInfoText] = kTipInk;
    platform::SystemLookSetFixture(&look_);
    TextDrawTest::SetUp();
    DRefreshSystemColors();
    ASSERT_EQ(WTimerInit(), kErrNone);
    savedAppFont_ = gAppFont;
    gAppFont = font_;
    int32 on = 1;
    ASSERT_EQ(GetManagerLong(&on, 9), kErrNone);
    gDocumentEvents.clear();
    document_ = WCreate(kWStyleDocument, nullptr, RecordDocumentEvent, &kDocumentPlace, 0, 1, 0);
    ASSERT_NE(document_, 0);
    windows_.push_back(document_);
    ASSERT_EQ(WActiveDocWind(), document_);
  }
  void TearDown() override {
    (void)HideTipStrip();
    SetTipStripHideHook(nullptr);
    MSetMenuUnderWay(false);
    gAppFont = savedAppFont_;
    WTimerTerm();
    TextDrawTest::TearDown();
    platform::SystemLookSetFixture(nullptr);
    DRefreshSystemColors();
  }

  // The strip's window: the one listed window of its style.
  static WindHandle TipWindow() {
    WindHandle found = 0;
    for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w))
      if (WGetStyle(w) == 0x82) {
        EXPECT_EQ(found, 0) << "a second strip";
        found = w;
      }
    return found;
  }
  static Box TipBox() {
    Rect global{};
    WGetGlobalRect(TipWindow(), &global);
    return BoxOf(global);
  }
  static bool RedrawPending(WindHandle w) {
    platform::RECT r{};
    return platform::GetUpdateRect(WGetHWND(w), &r, false);
  }

  static constexpr Rect kDocumentPlace{300, 300, 400, 500};
  // In the open on the one 1024 x 768 monitor: the strip goes 10 below,
  // centred on the anchor narrowed by a pixel, (201 + 259) / 2 = 230.
  static constexpr Box kAnchor{200, 100, 260, 120};
  static constexpr Box kBelowAnchor{222, 130, 238, 142};

  platform::SystemLook look_ = platform::SystemLookGet();
  FontIndex savedAppFont_ = -1;
  WindHandle document_ = 0;
  TestClock clock_{1000};
};

// The strip's rect with its bottom 2 lower in the tool-tip paper, "AB" as
// a record in the rect 2 lower: one line of one style, so it is drawn as a
// left-justified box from the rect's left edge (the cell from row 2, the
// A's first column under the frame), then a black frame on the window's
// edge.
TEST_F(TipStripTest, AStripIsDrawnInTheToolTipColoursWithAFrame) {
  const Rect anchor = RectOf(kAnchor);
  ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
  ASSERT_TRUE(IsTipStripShown());
  EXPECT_EQ(TipBox(), kBelowAnchor);
  WSetPort(TipWindow());
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 16, 12);
  EXPECT_TRUE(text_picture::MatchesPicture("tip", pixels.data(), 16, 12, 16, kTipLegend, R"(
      ################
      #yyyyyyyyyyyyyy#
      #yyyyyyyyyyyyyy#
      #ykyyykkkkyyyyy#
      #kykyykyyykyyyy#
      #yyykykyyykyyyy#
      #yyykykkkkyyyyy#
      #kkkkykyyykyyyy#
      #yyykykyyykyyyy#
      #yyykykkkkyyyyy#
      #yyyyyyyyyyyyyy#
      ################
  )"));
}

// Two monitors side by side; the anchor lies on the second, at the left
// edge of its work area (1024, 0) to (1824, 560), so the strip is pushed
// 3 inside that work area: the place below, centred at 1029, would start
// at 1021 and starts at 1027.
TEST_F(TipStripTest, TheStripStaysInsideTheWorkAreaOfTheAnchorsMonitor) {
  const platform::MonitorConfig monitors[2] = {{{0, 0, 1024, 768}, {0, 0, 1024, 740}, 32, 96},
                                               {{1024, 0, 1824, 600}, {1024, 0, 1824, 560}, 32, 96}};
  ASSERT_TRUE(platform::SetMonitors(monitors, 2));
  const Rect anchor = RectOf({1024, 100, 1034, 120});
  ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
  EXPECT_EQ(TipBox(), (Box{1027, 130, 1043, 142}));
}

TEST_F(TipStripTest, TheTimeOutHidesTheStripOnRootTimerMinusTwo) {
  const Rect anchor = RectOf(kAnchor);
  ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, 500), kErrNone);
  clock_.Advance(499);
  (void)WCheckTimers();
  EXPECT_TRUE(IsTipStripShown());
  clock_.Advance(1);
  EXPECT_EQ(WCheckTimers(), 1);
  EXPECT_FALSE(IsTipStripShown());
  EXPECT_EQ(TipWindow(), 0);
}

// A time-out of -1 starts no timer: the strip stays until something hides
// it, and a strip shown again restarts the time-out of the one before.
TEST_F(TipStripTest, WithoutATimeOutTheStripStaysAndShowingAgainRestartsIt) {
  const Rect anchor = RectOf(kAnchor);
  ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
  clock_.Advance(100000);
  EXPECT_EQ(WCheckTimers(), 0);
  EXPECT_TRUE(IsTipStripShown());

  ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, 300), kErrNone);
  clock_.Advance(200);
  ASSERT_EQ(ShowTipStrip(Pascal(P("B")), &anchor, nullptr, 300), kErrNone);
  clock_.Advance(200);
  EXPECT_EQ(WCheckTimers(), 0) << "the first time-out went with the first strip";
  EXPECT_TRUE(IsTipStripShown());
  EXPECT_NE(TipWindow(), 0);
  clock_.Advance(100);
  EXPECT_EQ(WCheckTimers(), 1);
  EXPECT_FALSE(IsTipStripShown());
}

TEST_F(TipStripTest, NothingIsShownWhileAMenuIsTrackedOrWhileTipsAreOff) {
  const Rect anchor = RectOf(kAnchor);
  MSetMenuUnderWay(true);
  EXPECT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
  EXPECT_FALSE(IsTipStripShown());
  EXPECT_EQ(TipWindow(), 0);
  MSetMenuUnderWay(false);

  int32 off = 0;
  ASSERT_EQ(GetManagerLong(&off, 9), kErrNone);
  EXPECT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
  EXPECT_FALSE(IsTipStripShown());
  EXPECT_EQ(TipWindow(), 0);
}

// Mouse down, up, moved and idle over the strip hide it (the hook runs
// while its window is still there); a key goes on to the document.
TEST_F(TipStripTest, MouseActivityHidesTheStripAndKeysGoToTheDocument) {
  const Rect anchor = RectOf(kAnchor);
  SetTipStripHideHook([] {
    ++gHideHookRuns;
    gWindowAliveInHook = TipWindow() != 0;
  });
  for (int32 kind : {kEvtMouseDown, kEvtMouseUp, kEvtMouseMoved, kEvtMouseIdle}) {
    SCOPED_TRACE(kind);
    gHideHookRuns = 0;
    gWindowAliveInHook = false;
    ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
    WEventRec key{};
    key.kind = kEvtKeyDown;
    key.window = TipWindow();
    gDocumentEvents.clear();
    (void)WSendEvent(&key);
    EXPECT_EQ(gDocumentEvents, std::vector<int32>{kEvtKeyDown});
    EXPECT_TRUE(IsTipStripShown());

    WEventRec mouse{};
    mouse.kind = kind;
    mouse.window = TipWindow();
    (void)WSendEvent(&mouse);
    EXPECT_FALSE(IsTipStripShown());
    EXPECT_EQ(TipWindow(), 0);
    EXPECT_EQ(gHideHookRuns, 1);
    EXPECT_TRUE(gWindowAliveInHook);
  }
  EXPECT_EQ(HideTipStrip(), 0) << "nothing was shown";
  EXPECT_EQ(gHideHookRuns, 1) << "no window, no hook";
}

// The same text changes nothing and redraws nothing; "ABAB" (24 + 4 wide)
// grows the strip around its centre (230, 136).
TEST_F(TipStripTest, ANewTextResizesTheStripAroundItsCentre) {
  const Rect anchor = RectOf(kAnchor);
  ASSERT_EQ(ShowTipStrip(Pascal(P("AB")), &anchor, nullptr, -1), kErrNone);
  const WindHandle tip = TipWindow();
  ASSERT_FALSE(RedrawPending(tip)) << "drawn at once";
  EXPECT_EQ(SetTipStripText(Pascal(P("AB"))), kErrNone);
  EXPECT_FALSE(RedrawPending(tip));
  EXPECT_EQ(TipBox(), kBelowAnchor);

  EXPECT_EQ(SetTipStripText(Pascal(P("ABAB"))), kErrNone);
  EXPECT_EQ(TipWindow(), tip);
  EXPECT_EQ(TipBox(), (Box{216, 130, 244, 142}));
  EXPECT_TRUE(RedrawPending(tip));
}

TEST_F(TipStripTest, SettingATextWithoutAStripDoesNothing) {
  EXPECT_EQ(SetTipStripText(Pascal(P("AB"))), kErrNone);
  EXPECT_FALSE(IsTipStripShown());
  EXPECT_EQ(TipWindow(), 0);
}

}  // namespace tip_strip_test
