// Front-panel windows, headless: where new panel windows go on screens of
// several sizes, the size a panel of its own gets, opening and closing,
// and when a closed panel's heap may be dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/test_screen.h"
#include "zr/app.h"
#include "zr/event_oracle.h"
#include "zr/panel_core.h"
#include "zr/panel_object.h"
#include "zr/panel_windows.h"
#include "zr/vi_data_space.h"
#include "zr/vi_search_path.h"
#include "zr/window_ops.h"

// Rectangles compared and printed in the tables (Rect lives in the global
// namespace, so these must too).
static bool operator==(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

static std::ostream &operator<<(std::ostream &out, const Rect &r) {
  return out << "{" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << "}";
}

namespace {

int32 Width(const Rect &r) { return r.right - r.left; }
int32 Height(const Rect &r) { return r.bottom - r.top; }

uInt8 *Root(ObjHeap heap) { return reinterpret_cast<uInt8 *>(*heap) + (*heap)->root; }

class PanelWindowTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    UseScreen({0, 0, 768, 1024});
    ResetRecordedPanelNotices();
    ASSERT_EQ(EventOracle::Init(), kErrNone);
  }
  void TearDown() override {
    EventOracle::Uninit();
    SetAppShowsOtherKindPanels(false);
    SetCurrentHeap(nullptr);
    VIRecordTest::TearDown();
    WTermWindowSystem();
    UseScreen({0, 0, 768, 1024});
  }
  static void UseScreen(Rect screen) {
    ASSERT_TRUE(SetTestScreen(&screen));
    SetPanelDefaultRect(nullptr);
    ResetPanelStagger();
  }
  // A closed subVI with a file and a panel heap, compiled and with its own
  // data space as a loaded VI is: one whose heap may be dropped.
  VI *Disposable(const std::string &name) {
    VI *vi = Make(kVIKindSubVI, name);
    vi->path = FMakePath(nullptr, kPathAbsolute, PName("tmp").p(), PName(name).p(), nullptr);
    vi->instrState = (vi->instrState | kInstrClosed) & ~(kInstrNoOwnDataSpace | kInstrCompileNeeded);
    return vi;
  }
};

// The default window and the stagger positions for several screens: the
// window is two thirds of the usable area (at least 520 x 350 unless the
// area is smaller), the positions an even number, each within the area.
TEST_F(PanelWindowTest, StaggerPositionsForScreenSizes) {
  struct Case {
    Rect screen;
    Rect first;
    int32 positions;
    Point steps;  // {dy, dx}
    bool fits;    // every position lies within the area
  };
  const Case cases[] = {
      // Area {2, 132, 766, 1022}: 593 x 509 windows, 9 positions fit, 8 kept.
      {{0, 0, 768, 1024}, {2, 132, 511, 725}, 8, {36, 42}, true},
      // Area 666 x 596: 520 x 397 (two thirds is below the minimum width);
      // 7 positions fit, 6 kept.
      {{0, 0, 600, 800}, {2, 132, 399, 652}, 6, {39, 29}, true},
      // Area 1786 x 1076: 12 positions fit.
      {{0, 0, 1080, 1920}, {2, 132, 719, 1322}, 12, {32, 54}, true},
      // Area 506 x 476: the window is clipped to the area; one position
      // fits, two are used with the first steps (the second reaching past
      // the area's right edge).
      {{0, 0, 480, 640}, {2, 132, 352, 638}, 2, {30, 10}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen);
    UseScreen(c.screen);
    Rect window;
    // An odd count of positions is evened out and noted as one plain line
    // of the log: it is no fault, so no warning with its stack.
    const std::string log = CaptureDebugOutput([&] { StaggerWindowRect(&window); });
    EXPECT_EQ(log.find("DWarn"), std::string::npos) << log;
    const size_t noted = log.find("Number_of_Windows_Per_Screen should be even");
    EXPECT_EQ(noted != std::string::npos, c.positions < 12) << log;
    EXPECT_EQ(window, c.first);
    EXPECT_EQ(PanelStaggerPositions(), c.positions);
    EXPECT_EQ(PanelStaggerPositions() % 2, 0);
    EXPECT_EQ(PanelStaggerSteps().v, c.steps.v);
    EXPECT_EQ(PanelStaggerSteps().h, c.steps.h);
    for (int32 n = 1; n <= c.positions; ++n) {
      Rect next;
      StaggerWindowRect(&next);
      const int32 k = n % c.positions;
      Rect expected = c.first;
      DOffsetRect(&expected, int16(k * c.steps.h), int16(k * c.steps.v));
      EXPECT_EQ(next, expected) << "window " << n;
      if (c.fits) {
        EXPECT_LE(next.bottom, c.screen.bottom - 2);
        EXPECT_LE(next.right, c.screen.right - 2);
      }
    }
  }
}

// A configured default rectangle gives the size.
TEST_F(PanelWindowTest, ConfiguredDefaultRectangle) {
  const Rect configured = {0, 0, 300, 400};
  SetPanelDefaultRect(&configured);
  Rect window;
  StaggerWindowRect(&window);
  EXPECT_EQ(window, (Rect{2, 132, 302, 532}));
}

// A wide, short panel is grown in height to the golden ratio, a tall one in
// width up to the stagger rectangle; the origin keeps the objects centred.
TEST_F(PanelWindowTest, WindowForPanelBounds) {
  const Rect stagger = {2, 132, 511, 725};
  struct Case {
    const char *what;
    Rect bounds;
    int32 options;
    Rect window;
    Point origin;
    bool capped;  // the stagger rectangle stops the growth
  };
  const Case cases[] = {
      // 464 x 164 with the margins; the height grows to 0.618 of the width.
      {"400 x 100", {0, 0, 100, 400}, 0, {2, 132, 288, 596}, {-93, -32}, false},
      {"400 x 100 elsewhere", {50, 20, 150, 420}, 0, {2, 132, 288, 596}, {-43, -12}, false},
      // 164 x 664: clipped to the stagger height, widened to its width.
      {"tall", {0, 0, 600, 100}, 0, {2, 132, 511, 725}, {-32, -246}, true},
      // 262 x 164: 4 pixels short of the ratio; asked for, the frame's 8.
      {"nearly golden", {0, 0, 100, 198}, 0, {2, 132, 166, 398}, {-32, -34}, false},
      {"nearly golden, frame width asked", {0, 0, 100, 198}, 8, {2, 132, 168, 402}, {-33, -36}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Rect window;
    Point origin;
    PanelWindowRectFor(&c.bounds, &stagger, c.options, &window, &origin);
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(origin.v, c.origin.v);
    EXPECT_EQ(origin.h, c.origin.h);
    if (!c.capped) {
      EXPECT_GE(Width(window) * 1000, 1618 * Height(window) - 1000) << window;
    }
    EXPECT_LE(Width(window), Width(stagger));
    EXPECT_LE(Height(window), Height(stagger));
  }
}

TEST_F(PanelWindowTest, PinningOffScreenRectangles) {
  struct Case {
    Rect in;
    Rect out;
  };
  const Case cases[] = {
      {{10, 10, 110, 210}, {10, 10, 110, 210}},        // on the screen: unchanged
      {{-50, 100, 50, 300}, {4, 100, 104, 300}},       // above
      {{100, 2000, 200, 2200}, {100, 959, 200, 1159}}, // right of it: 60 pixels are left in view
      {{900, -300, 1000, -100}, {703, 4, 803, 204}},   // below and left
  };
  for (const Case &c : cases) {
    Rect r = c.in;
    PinWindowRectToScreen(&r);
    EXPECT_EQ(r, c.out) << c.in;
  }
}

TEST_F(PanelWindowTest, OpenCloseAndReopenWhereItWas) {
  VI *vi = Make(kVIKindSubVI, "Panel.vi");
  ASSERT_NE(vi->fpHeap, nullptr);
  EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  const WindHandle window = vi->panelWindow;
  ASSERT_NE(window, 0);
  EXPECT_TRUE(WIsVisible(window));
  EXPECT_EQ(WActiveDocWind(), window);
  EXPECT_EQ(vi->panelWindowCount, 1);
  EXPECT_TRUE((*vi->fpHeap)->flags & kPanelHeapWindowOpen);
  // Opening again brings the same window forward.
  EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  EXPECT_EQ(vi->panelWindow, window);
  // The user moves it and zooms it; closing keeps where it was before the
  // zoom, and that it was zoomed.
  const Rect moved = {100, 300, 400, 700};
  WSize(window, &moved);
  WSetMaximized(window, 1, 0);
  ASSERT_EQ(WGetShowState(window), 3);
  ClosePanelWindow(vi->fpHeap);
  EXPECT_EQ(vi->panelWindow, 0);
  EXPECT_EQ(vi->panelWindowCount, 0);
  EXPECT_FALSE(WIsVisible(window));
  EXPECT_EQ(Root(vi->fpHeap)[kHdrExtZoomed] & 1, 1);
  EXPECT_FALSE((*vi->fpHeap)->flags & kPanelHeapWindowOpen);
  EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  Rect again;
  WGetGlobalRect(vi->panelWindow, &again);
  EXPECT_EQ(again, moved);
  // A panel shown in a subpanel is reported when asked.
  const Rect hostRect = {0, 0, 500, 500};
  const WindHandle host = WCreate(kWStyleDocument, nullptr, nullptr, &hostRect, 0, true, 0);
  ASSERT_NE(host, 0);
  const Rect bounds{10, 10, 110, 210}, content{0, 0, 100, 200};
  WMakeSubpanel(vi->panelWindow, host, &bounds, &content, 0, 0);
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(OpenFrontPanel(vi, 0, 1, 1), 1); });
  EXPECT_NE(log.find("error 1145"), std::string::npos) << log;
  ClosePanelWindow(vi->fpHeap);
  WDestroy(host);
}

// Opening an open panel without showing it keeps its one window: a second
// window made over it would leave the first without an owner.
TEST_F(PanelWindowTest, OpeningAnOpenPanelUnshownKeepsItsWindow) {
  VI *vi = Make(kVIKindSubVI, "Once.vi");
  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  const WindHandle window = vi->panelWindow;
  ASSERT_EQ(WFirstWindow(0), window);
  EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 0), 1);
  EXPECT_EQ(vi->panelWindow, window);
  EXPECT_EQ(WFirstWindow(0), window) << "no window made over it";
  EXPECT_EQ(vi->panelWindowCount, 1);
  ClosePanelWindow(vi->fpHeap);
}

TEST_F(PanelWindowTest, ProxyPanelIsRefused) {
  VI *proxy = Make(kVIKindProxy, "Remote.vi");
  const WindHandle before = WFirstWindow(0);
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(OpenFrontPanel(proxy, 0, 0, 1), 0); });
  EXPECT_NE(log.find("OpenFrontPanel on proxy \"Remote.vi\"; don't do that!"), std::string::npos) << log;
  EXPECT_EQ(WFirstWindow(0), before);
  EXPECT_EQ(proxy->panelWindow, 0);
}

TEST_F(PanelWindowTest, PolymorphicTopLevelPanelIsRefused) {
  VI *poly = Make(kVIKindTopLevel, "Poly.vi");
  poly->viFlags2 |= kVI2Polymorphic;
  const WindHandle before = WFirstWindow(0);
  EXPECT_EQ(OpenFrontPanel(poly, 0, 0, 1), 0);
  EXPECT_EQ(WFirstWindow(0), before);
}

// Each row changes one thing of a VI whose heap may go.
TEST_F(PanelWindowTest, DisposableHeapTruthTable) {
  struct Case {
    const char *what;
    void (*change)(VI *);
    Bool32 disposable;
  };
  const Case cases[] = {
      {"closed, with a file, purgeable", [](VI *) {}, 1},
      {"no file", [](VI *vi) { FDestroyPath(&vi->path); }, 0},
      {"pinned", [](VI *vi) { vi->viFlags3 |= kVI3KeepInMemory; }, 0},
      {"not closed", [](VI *vi) { vi->instrState &= ~kInstrClosed; }, 0},
      {"closed but 0x1000", [](VI *vi) { vi->instrState |= 0x1000; }, 0},
      {"closed but 0x20000000", [](VI *vi) { vi->instrState |= 0x20000000; }, 0},
      {"panel window open", [](VI *vi) { vi->panelWindowCount = 1; }, 0},
      {"diagram window open", [](VI *vi) { vi->diagramWindowCount = 1; }, 0},
      {"held", [](VI *vi) { (void)SetPurgeability(vi, 0); }, 0},
      {"viFlags 0x100", [](VI *vi) { vi->viFlags |= 0x100; }, 0},
      {"instrState 0x8000", [](VI *vi) { vi->instrState |= 0x8000; }, 0},
      {"viFlags2 0x400", [](VI *vi) { vi->viFlags2 |= 0x400; }, 0},
      {"remote panel", [](VI *vi) { vi->remotePanel = vi; }, 0},
      {"viFlags3 0x800", [](VI *vi) { vi->viFlags3 |= 0x800; }, 0},
      {"viFlags3 0x4000", [](VI *vi) { vi->viFlags3 |= 0x4000; }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = Disposable(c.what);
    c.change(vi);
    EXPECT_EQ(DisposableHeap(vi->fpHeap), c.disposable);
    vi->remotePanel = nullptr;
    vi->panelWindowCount = vi->diagramWindowCount = 0;
    if (!VIIsPurgeable(vi)) (void)SetPurgeability(vi, 1);
  }
  const std::string log = CaptureDebugOutput([] { EXPECT_EQ(DisposableHeap(nullptr), 0); });
  EXPECT_NE(log.find("NULL heap passed to DisposableHeap"), std::string::npos) << log;
}

TEST_F(PanelWindowTest, DeferralCounterWrapsToMinusOneAndRefusesBelowZero) {
  VI *vi = Make(kVIKindSubVI, "Defer.vi");
  ObjHeap heap = vi->fpHeap;
  FPHeapDeferInc(heap);
  FPHeapDeferInc(heap);
  EXPECT_EQ(FPHeapDeferCount(heap), 2);
  const int16 top = -1;  // 0xFFFF: one more would wrap to 0
  std::memcpy(Root(heap) + kHdrExtDeferCount, &top, 2);
  std::string log = CaptureDebugOutput([&] { FPHeapDeferInc(heap); });
  EXPECT_EQ(FPHeapDeferCount(heap), 0xFFFF);
  EXPECT_NE(log.find("DWarn"), std::string::npos) << log;
  const int16 zero = 0;
  std::memcpy(Root(heap) + kHdrExtDeferCount, &zero, 2);
  log = CaptureDebugOutput([&] { FPHeapDeferDec(heap); });
  EXPECT_EQ(FPHeapDeferCount(heap), 0);
  EXPECT_NE(log.find("DWarn"), std::string::npos) << log;
  // Only panel heaps have the counter.
  ObjHeap other = NewObjHeap(64, kObjHeapPrint, kHdrExtSize, kClassObjHeapHdrExtension);
  ASSERT_NE(other, nullptr);
  FPHeapDeferInc(other);
  EXPECT_EQ(FPHeapDeferCount(other), 0);
  EXPECT_EQ(std::memcmp(Root(other) + kHdrExtDeferCount, &zero, 2), 0);
  (void)DisposeObjHeap(other);
}

// A heap held back three times is disposed only after the counter was run
// down; a heap that may not go keeps its counter.
TEST_F(PanelWindowTest, HeldBackHeapIsDisposedAfterRunningDown) {
  VI *vi = Disposable("Held.vi");
  for (int i = 0; i < 3; ++i) FPHeapDeferInc(vi->fpHeap);
  EXPECT_EQ(FPHeapDeferCount(vi->fpHeap), 3);
  (void)SetPurgeability(vi, 0);
  EXPECT_EQ(DisposePanelHeapIfPossible(vi->fpHeap), 0);
  EXPECT_EQ(FPHeapDeferCount(vi->fpHeap), 3);
  (void)SetPurgeability(vi, 1);
  EXPECT_EQ(DisposePanelHeapIfPossible(vi->fpHeap), 1);
  EXPECT_EQ(vi->fpHeap, nullptr);
}

TEST_F(PanelWindowTest, ClosingTheVIPanelDropsADisposableHeap) {
  VI *vi = Disposable("Drop.vi");
  EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  CloseVIFrontPanel(vi);
  EXPECT_EQ(vi->panelWindow, 0);
  EXPECT_EQ(vi->fpHeap, nullptr);
  PurgeClosedPanel(vi);  // nothing left to drop
}

TEST_F(PanelWindowTest, CustomTitle) {
  VI *vi = Make(kVIKindSubVI, "Title.vi");
  Bool32 changed = 0;
  EXPECT_EQ(SetVIWindowTitle(vi, PName("Hello").p(), 0, &changed), kErrNone);
  EXPECT_EQ(changed, 1);
  ASSERT_NE(vi->customTitle, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*vi->customTitle) + 1, 5), "Hello");
  EXPECT_EQ(SetVIWindowTitle(vi, PName("Hello").p(), 0, &changed), kErrNone);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(SetVIWindowTitle(vi, PName("Hi").p(), 0, &changed), kErrNone);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(AZGetHandleSize(vi->customTitle), 3);
  EXPECT_EQ(SetVIWindowTitle(vi, nullptr, 0, &changed), kErrNone);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(vi->customTitle, nullptr);
  EXPECT_EQ(SetVIWindowTitle(vi, nullptr, 0, &changed), kErrNone);
  EXPECT_EQ(changed, 0);
}

// The open window is titled with the VI's name, and retitled with a custom
// title when asked.
TEST_F(PanelWindowTest, WindowTitles) {
  VI *vi = Make(kVIKindSubVI, "Titled.vi");
  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  uInt8 title[256];
  WGetTitle(vi->panelWindow, title);
  EXPECT_NE(std::string(reinterpret_cast<char *>(title) + 1, title[0]).find("Titled"), std::string::npos);
  Bool32 changed = 0;
  ASSERT_EQ(SetVIWindowTitle(vi, PName("Custom").p(), 1, &changed), kErrNone);
  WGetTitle(vi->panelWindow, title);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(title) + 1, title[0]), "Custom");
  ClosePanelWindow(vi->fpHeap);
}

// Panels of kinds 2, 6, 7 and 10 send keys to the panel's keyboard hook
// while open; closing releases it, also from the window a polymorphic VI
// keeps hidden.
TEST_F(PanelWindowTest, KeyboardHookByKind) {
  SetAppShowsOtherKindPanels(true);
  struct Case {
    int32 kind;
    bool polymorphic;
    bool hooked;
  };
  const Case cases[] = {
      {kVIKindTopLevel, false, true}, {kVIKindSubVI, false, false}, {kVIKindControl, false, true},
      {kVIKindOther, false, true},    {kVIKindTopLevelAlt, false, true}, {kVIKindControl, true, true},
      {kVIKindSubVI, true, false},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.polymorphic ? ", polymorphic" : ""));
    VI *vi = Make(c.kind, "Keys" + std::to_string(n++) + ".vi");
    ASSERT_NE(vi, nullptr);
    if (c.polymorphic) vi->viFlags2 |= kVI2Polymorphic;
    ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
    const WindHandle window = vi->panelWindow;
    EXPECT_EQ(PanelWindowHasKeyboardHook(window), c.hooked);
    ClosePanelWindow(vi->fpHeap);
    EXPECT_FALSE(PanelWindowHasKeyboardHook(window));
    if (c.polymorphic) {
      EXPECT_FALSE(WIsVisible(window));  // hidden, still there
      WDestroy(window);
    }
  }
}

// A VI of kind 7 gets its panel window hidden and never brought forward
// unless the engine's switch shows such panels.
TEST_F(PanelWindowTest, KindSevenPanelsShownOnlyWithTheSwitch) {
  VI *hidden = Make(kVIKindOther, "Hidden.vi");
  ASSERT_EQ(OpenFrontPanel(hidden, 0, 0, 1), 1);
  ASSERT_NE(hidden->panelWindow, 0);
  EXPECT_FALSE(WIsVisible(hidden->panelWindow));
  EXPECT_EQ(OpenFrontPanel(hidden, 0, 0, 1), 1);
  EXPECT_FALSE(WIsVisible(hidden->panelWindow));
  SetAppShowsOtherKindPanels(true);
  EXPECT_EQ(OpenFrontPanel(hidden, 0, 0, 1), 1);  // the existing window comes forward
  EXPECT_TRUE(WIsVisible(hidden->panelWindow));
  VI *shown = Make(kVIKindOther, "Shown.vi");
  ASSERT_EQ(OpenFrontPanel(shown, 0, 0, 1), 1);
  EXPECT_TRUE(WIsVisible(shown->panelWindow));
  EXPECT_EQ(WActiveDocWind(), shown->panelWindow);
  ClosePanelWindow(hidden->fpHeap);
  ClosePanelWindow(shown->fpHeap);
}

// The panel's range states are recomputed from the values when the panel
// has a data space and its VI has range-checked controls.
TEST_F(PanelWindowTest, RangeChecksOnOpening) {
  struct Case {
    const char *what;
    bool dataSpace;
    bool rangeChecked;
    int32 checks;
  };
  const Case cases[] = {
      {"data space, range-checked", true, true, 1},
      {"data space, no range checks", true, false, 0},
      {"range-checked, no data space", false, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetRecordedPanelNotices();
    VI *vi = Make(kVIKindSubVI, c.what);
    if (c.dataSpace) {
      ASSERT_EQ(NewVIDataSpace(vi), kErrNone);
      ASSERT_EQ(InitDataSpace(vi->dataSpace), kErrNone);
      ASSERT_NE(GetFPHeapDataSpace(vi->fpHeap), nullptr);
    }
    if (c.rangeChecked) vi->viFlags |= 0x40000;
    ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
    EXPECT_EQ(RecordedPanelNotices().rangeChecks, c.checks);
    if (c.checks) {
      EXPECT_EQ(RecordedPanelNotices().lastRangeRecheck, 1);
    }
    ClosePanelWindow(vi->fpHeap);
  }
}

// The window shows the panel from the origin kept in the root record.
TEST_F(PanelWindowTest, WindowTakesTheSavedOrigin) {
  VI *vi = Make(kVIKindSubVI, "Origin.vi");
  const Rect saved = {50, 200, 350, 700};
  const Point origin = {-12, 34};
  std::memcpy(Root(vi->fpHeap) + kHdrExtSavedRect, &saved, sizeof saved);
  std::memcpy(Root(vi->fpHeap) + kHdrExtSavedOrigin, &origin, sizeof origin);
  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  Rect content;
  WGetRect(vi->panelWindow, &content);
  EXPECT_EQ(content.top, -12);
  EXPECT_EQ(content.left, 34);
  Rect where;
  WGetGlobalRect(vi->panelWindow, &where);
  EXPECT_EQ(where, saved);
  ClosePanelWindow(vi->fpHeap);
}

// Only a panel whose top object carries the special-window flag puts its
// window in the special mode; the other flag bits of the object do not.
TEST_F(PanelWindowTest, SpecialModeFromTheTopObjectsFlag) {
  struct Case {
    uInt32 topFlags;
    bool special;
  };
  const Case cases[] = {{0, false}, {0x4000000, true}, {0x2000000 | 0x8000000, false}, {0x4000000 | 0x8, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.topFlags);
    VI *vi = Make(kVIKindSubVI, "Special.vi");
    const int32 top = *reinterpret_cast<int32 *>(Root(vi->fpHeap) + kHdrExtTopObject);
    ASSERT_NE(top, 0);
    PanelPartOf(vi->fpHeap, top)->flags = c.topFlags;
    ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
    EXPECT_EQ(PanelWindowInSpecialMode(vi->panelWindow), c.special);
    ClosePanelWindow(vi->fpHeap);
    DisposeInstrument(vi, 1);
  }
}

// Closing a panel releases its VI's event locks; dropping its heap has
// the event oracle forget the heap, leaves no current heap behind,
// releases the auxiliary panel record and first offers to detach an
// auxiliary object.
TEST_F(PanelWindowTest, ClosingAndDroppingTellTheirNeighbours) {
  VI *vi = Disposable("Neighbours.vi");
  ASSERT_NE(vi->panelAux, nullptr);
  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  int32 queue = 0;
  ASSERT_EQ(EventOracle::CreateQueue(&queue, 0, 0), kErrNone);
  auto registerPanelClose = [queue](VI *owner) {
    return EventOracle::RegisterEvent(queue, kEvSrcUI, kEvTypePanelClose, kEvLevelPanel, 0, owner->fpHeap, 0, 0);
  };
  auto panelCloseRegistered = [](ObjHeap heap) {
    const int32 slot = EventOracle::PanelSlot(heap);
    return slot != 0 && EventOracle::IsEventRegistered(slot, kEvSrcUI, kEvTypePanelClose, kEvLevelPanel, 0);
  };
  ASSERT_EQ(registerPanelClose(vi), 0);
  EventOracle::LockPanelForEvent(vi->fpHeap);
  EventOracle::LockPanelForEvent(vi->fpHeap);
  ASSERT_EQ(PanelEventLocks(vi), 2);
  ClosePanelWindow(vi->fpHeap);
  EXPECT_EQ(PanelEventLocks(vi), 0);
  EXPECT_TRUE(panelCloseRegistered(vi->fpHeap));  // closing keeps the registrations

  VI *other = Make(kVIKindSubVI, "Current.vi");
  ASSERT_EQ(registerPanelClose(other), 0);
  SetCurrentHeap(other->fpHeap);
  const ObjHeap heap = vi->fpHeap;
  ASSERT_EQ(DisposePanelHeapIfPossible(heap), 1);
  EXPECT_EQ(CurrentHeap(), other->fpHeap);  // another heap stays current
  EXPECT_FALSE(panelCloseRegistered(heap));
  EXPECT_TRUE(panelCloseRegistered(other->fpHeap));
  EXPECT_EQ(RecordedPanelNotices().auxDetaches, 1);
  EXPECT_EQ(vi->panelAux, nullptr);

  // The current heap is cleared when it is the one that goes; disposing
  // directly offers no detach.
  SetCurrentHeap(other->fpHeap);
  const ObjHeap otherHeap = other->fpHeap;
  DisposePanelHeap(other->fpHeap);
  EXPECT_EQ(CurrentHeap(), nullptr);
  EXPECT_EQ(other->fpHeap, nullptr);
  EXPECT_FALSE(panelCloseRegistered(otherHeap));
  EXPECT_EQ(RecordedPanelNotices().auxDetaches, 1);

  const std::string log = CaptureDebugOutput([] { EXPECT_EQ(EventOracle::UnregisterVI(nullptr), 1); });
  EXPECT_NE(log.find("EventOracle::UnregisterVI called with NULL heap"), std::string::npos) << log;
}

}  // namespace
