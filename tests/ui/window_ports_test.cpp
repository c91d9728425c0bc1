// Window ports: nested setups and restores over top-level windows and
// subpanel children, the lazily kept port, origins and clips, invalidation
// and the update events it brings, size limits, points through subpanel
// levels and their visible parts, deferred invalidation, and drawing
// through the paint's device context.
#include <array>
#include <functional>
#include <future>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace window_ports_test {
using desktop_kit::Matches;
using desktop_kit::TestDesktop;

// Rects as (top, left, bottom, right), the engine's order.
using Box = std::array<int32, 4>;
Box BoxOf(const Rect &r) { return {r.top, r.left, r.bottom, r.right}; }
Box BoxOf(const platform::RECT &r) { return {r.top, r.left, r.bottom, r.right}; }

Box UpdateBoxOf(const WEventRec &event) {
  return {event.GetI16(16), event.GetI16(18), event.GetI16(20), event.GetI16(22)};
}

// The update events the windows got: the window and its rect.
struct Update {
  WindHandle window;
  Box rect;
  bool operator==(const Update &) const = default;
};
std::vector<Update> gUpdates;

void PrintTo(const Update &u, std::ostream *os) {
  *os << "{window 0x" << std::hex << u.window << std::dec << ", " << u.rect[0] << "," << u.rect[1] << "," << u.rect[2]
      << "," << u.rect[3] << "}";
}

int32 Record(WEventRec *event, intptr_t) {
  if (event->kind == kEvtUpdate) gUpdates.push_back({event->window, UpdateBoxOf(*event)});
  return 0;
}

// What the drawing port stands at.
struct PortState {
  WindHandle window;
  WindHandle subpanel;
  int32 originH, originV;
  Box clip;     // the port's clip rect
  Box clipRgn;  // the box of the port's clip region
  bool operator==(const PortState &) const = default;
};

void PrintTo(const PortState &s, std::ostream *os) {
  *os << "{port 0x" << std::hex << s.window << ", subpanel 0x" << s.subpanel << std::dec << ", origin h " << s.originH
      << " v " << s.originV << ", clip " << s.clip[0] << "," << s.clip[1] << "," << s.clip[2] << "," << s.clip[3]
      << ", region " << s.clipRgn[0] << "," << s.clipRgn[1] << "," << s.clipRgn[2] << "," << s.clipRgn[3] << "}";
}

PortState PortNow() {
  Rect region{};
  DGetRgnBox(gPort.clipRgn, &region);
  PortState now{};
  now.window = WCurrentPortWindow();
  now.subpanel = WCurrentSubpanelWindow();
  now.originH = gPort.originH;
  now.originV = gPort.originV;
  now.clip = BoxOf(gPort.clipRect);
  now.clipRgn = BoxOf(region);
  return now;
}

PortState PortAt(WindHandle window, WindHandle subpanel, int32 originH, int32 originV, const Rect &clip) {
  return {window, subpanel, originH, originV, BoxOf(clip), BoxOf(clip)};
}

// The OS window's update rect, when it has one.
std::optional<Box> PendingUpdate(WindHandle window) {
  platform::RECT r{};
  if (!platform::GetUpdateRect(WGetHWND(window), &r, false)) return std::nullopt;
  return BoxOf(r);
}

class WindowPortsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A test that left the application in the back would keep shown
    // windows from being activated.
    WSetApplicationInactive(0);
    ASSERT_EQ(IInitImages(350), kErrNone);
    ASSERT_EQ(WReserveWindowImage(), kErrNone);
    gUpdates.clear();
  }
  void TearDown() override {
    // Leaves no lazily kept port and no port behind for the next test.
    WSetLazyPort(0);
    WSetLazyPort(1);
    WSetPort(0);
    WForgetWindowImage();
    IShutdownImages();
    gUpdates.clear();
    UiTest::TearDown();
  }

  // The test's desktop; it closes after the window system has gone.
  TestDesktop &Desktop(int width, int height) {
    desktop_.emplace(width, height);
    return *desktop_;
  }

  // A window of the style at the global content rect.
  static WindHandle Make(const Rect &global, bool visible, WEventProc proc = Record, int32 style = kWStyleDocument) {
    const WindHandle w = WCreate(style, nullptr, proc, &global, 0, visible ? 1 : 0, 0);
    EXPECT_NE(w, 0);
    return w;
  }

  // A subpanel child of the host at the bounds (the host's coordinates),
  // with its content rect (its own coordinates) and scroll offset.
  static WindHandle MakeChild(WindHandle host, const Rect &bounds, const Rect &content, int16 scrollH, int16 scrollV) {
    const WindHandle child = Make(Rect{0, 0, 10, 10}, false);
    WMakeSubpanel(child, host, &bounds, &content, 0, 0);
    WSetSubpanelOffset(child, scrollH, scrollV);
    EXPECT_TRUE(WIsSubpanelWindow(child));
    return child;
  }

 private:
  std::optional<TestDesktop> desktop_;
};

// The windows of the nesting table: A's content at (h -10, v 5), 100 x 60;
// B's at (200, -20), 80 x 40; C's at (0, 0), 40 x 20; K a child of A at
// bounds (70, 50) to (120, 80) of A, its content at (200, 100), scrolled by
// (4, 3). A child's local point p lies in its host at p + bounds' top-left
// - scroll - content's top-left: K's at p + (-134, -53). A cuts K's bounds
// to (70, 50) to (90, 65), which is (204, 103) to (224, 118) in K's own
// coordinates; drawn through A's device, whose (0, 0) is A's (-10, 5), K's
// port has the origin (124, 58).
enum Win { kA, kB, kC, kK, kNone };
struct Expected {
  Win port, subpanel;
  int16 originH, originV;
  Rect clip;
};
constexpr Rect kClipA{0, 0, 30, 40}, kClipA2{40, 60, 100, 200}, kClipB{-10, 210, 0, 230}, kClipK{110, 190, 140, 215};
constexpr Expected kPortA{kA, kNone, -10, 5, {5, -10, 65, 90}};
constexpr Expected kPortAClipped{kA, kNone, -10, 5, {5, 0, 30, 40}};
constexpr Expected kPortAClippedAgain{kA, kNone, -10, 5, {40, 60, 65, 90}};
constexpr Expected kPortB{kB, kNone, 200, -20, {-20, 200, 20, 280}};
constexpr Expected kPortBClipped{kB, kNone, 200, -20, {-10, 210, 0, 230}};
constexpr Expected kPortC{kC, kNone, 0, 0, {0, 0, 20, 40}};
constexpr Expected kPortK{kA, kK, 124, 58, {103, 204, 118, 224}};
constexpr Expected kPortKClipped{kA, kK, 124, 58, {110, 204, 118, 215}};

struct Level {
  Win window;
  std::optional<Rect> clip;  // set inside the setup, put back before its restore
  Expected port;
};

TEST_F(WindowPortsTest, NestedSetupsGiveBackThePortItsOriginAndItsClip) {
  std::array<WindHandle, kNone + 1> w{};
  w[kA] = Make(Rect{20, 10, 80, 110}, true);
  w[kB] = Make(Rect{30, 60, 70, 140}, true);
  w[kC] = Make(Rect{100, 100, 120, 140}, true);
  WSetOrigin(w[kA], Point{5, -10});
  WSetOrigin(w[kB], Point{-20, 200});
  w[kK] = MakeChild(w[kA], Rect{50, 70, 80, 120}, Rect{100, 200, 130, 250}, 4, 3);
  const auto state = [&w](const Expected &e) { return PortAt(w[e.port], w[e.subpanel], e.originH, e.originV, e.clip); };
  const struct {
    const char *name;
    std::vector<Level> levels;
  } cases[] = {
      {"two top-level windows", {{kA, {}, kPortA}, {kB, {}, kPortB}}},
      {"three top-level windows with clips",
       {{kA, kClipA, kPortAClipped}, {kB, kClipB, kPortBClipped}, {kC, {}, kPortC}}},
      {"a window inside itself with another clip",
       {{kA, kClipA, kPortAClipped}, {kA, kClipA2, kPortAClippedAgain}, {kB, {}, kPortB}}},
      {"a child inside another window", {{kB, {}, kPortB}, {kK, {}, kPortK}}},
      {"a child set up twice inside its host", {{kA, {}, kPortA}, {kK, {}, kPortK}, {kK, {}, kPortK}}},
      {"a child with a clip of its own", {{kB, {}, kPortB}, {kK, kClipK, kPortKClipped}}},
      {"a top-level window inside a child", {{kA, {}, kPortA}, {kK, {}, kPortK}, {kB, {}, kPortB}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WDropLazyPort();
    ASSERT_EQ(WCurrentPortWindow(), 0);
    const size_t n = c.levels.size();
    std::vector<WSetupRec> setups(n);
    std::vector<WClipState> clips(n);
    for (size_t i = 0; i < n; ++i) {
      const Level &l = c.levels[i];
      WSetup(w[l.window], &setups[i]);
      if (l.clip) WSetClipRect(&*l.clip, &clips[i]);
      EXPECT_EQ(PortNow(), state(l.port)) << "set up, level " << i;
    }
    for (size_t i = n; i-- > 0;) {
      const Level &l = c.levels[i];
      if (l.clip) WRestoreClip(&clips[i]);
      WRestore(&setups[i]);
      if (i > 0) {
        EXPECT_EQ(PortNow(), state(c.levels[i - 1].port)) << "restored, level " << i;
      }
    }
    EXPECT_EQ(WCurrentPortWindow(), w[c.levels[0].window]) << "the outermost window is kept as the port";
  }
}

// After the outermost restore the window stays the port: setting it up
// again switches nothing, so what was changed by hand in the port stays;
// another window switches. Turned off, a restore gives the port back.
TEST_F(WindowPortsTest, TheLazilyKeptPortIsNotSwitchedAgain) {
  const WindHandle a = Make(Rect{20, 10, 80, 110}, true);
  const WindHandle b = Make(Rect{30, 60, 70, 140}, true);
  WSetOrigin(a, Point{5, -10});
  WSetOrigin(b, Point{-20, 200});
  const PortState portA = PortAt(a, 0, -10, 5, Rect{5, -10, 65, 90});
  const PortState portB = PortAt(b, 0, 200, -20, Rect{-20, 200, 20, 280});
  WDropLazyPort();
  ASSERT_EQ(WCurrentPortWindow(), 0);

  WSetupRec setup, outer;
  WSetup(a, &setup);
  EXPECT_EQ(PortNow(), portA);
  WRestore(&setup);
  EXPECT_EQ(PortNow(), portA) << "kept after the outermost restore";

  gPort.originH = 777;
  WSetup(a, &setup);
  EXPECT_EQ(gPort.originH, 777) << "the same window again: no switch";
  WRestore(&setup);
  EXPECT_EQ(WCurrentPortWindow(), a);

  WSetup(b, &setup);
  EXPECT_EQ(PortNow(), portB) << "another window: a switch";
  WRestore(&setup);
  EXPECT_EQ(WCurrentPortWindow(), b);
  WSetup(a, &setup);
  EXPECT_EQ(PortNow(), portA) << "back to the first: a switch";
  WRestore(&setup);

  EXPECT_EQ(WSetLazyPort(0), 1);
  EXPECT_EQ(WCurrentPortWindow(), 0) << "turning it off gives up the kept port";
  WSetup(a, &setup);
  EXPECT_EQ(PortNow(), portA);
  WRestore(&setup);
  EXPECT_EQ(WCurrentPortWindow(), 0) << "no port before, none after";
  WSetup(b, &outer);
  WSetup(a, &setup);
  WRestore(&setup);
  EXPECT_EQ(PortNow(), portB);
  WRestore(&outer);
  EXPECT_EQ(WCurrentPortWindow(), 0);
  EXPECT_EQ(WSetLazyPort(1), 0);
}

// Calls given what they cannot work with report it and change nothing:
// the port, its clip and the windows stay as they were.
TEST_F(WindowPortsTest, MisusedCallsAreReportedAndChangeNothing) {
  const WindHandle a = Make(Rect{20, 10, 80, 110}, true);
  const WindHandle loose = Make(Rect{10, 10, 30, 30}, false);
  const platform::HWND looseOS = WGetHWND(loose);
  WSetOrigin(a, Point{5, -10});
  WDropLazyPort();
  WSetupRec setup;
  WSetup(a, &setup);
  const Rect clip{10, 0, 30, 40};
  WClipState before;
  WSetClipRect(&clip, &before);
  const PortState port = PortNow();
  const Rect bounds{0, 0, 10, 10};
  const struct {
    const char *name;
    std::function<void()> call;
    const char *report;
  } cases[] = {
      {"invalidating a window that is none", [] { WInvalRect(WindHandle(0x7777), nullptr); },
       "Window's top level parent is NULL"},
      {"limiting the clip to no rect",
       [] {
         WClipState state{};
         WLimitClip(nullptr, &state);
       },
       "Rect* = 0x0"},
      {"selecting no region", [] { WSetClipRgn(0); }, "WSetClipRgn: no region"},
      {"a top-level window as a subpanel port",
       [a] {
         WSetupRec state{};
         WSetupSubpanelPort(a, &state);
         EXPECT_EQ(state.restore, 0);
       },
       "invalid window"},
      {"a subpanel without a host", [&] { WMakeSubpanel(loose, 0, &bounds, &bounds, 0, 0); }, "parent= 0x0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = CaptureDebugOutput(c.call);
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_EQ(PortNow(), port);
  }
  EXPECT_FALSE(WIsSubpanelWindow(loose));
  EXPECT_TRUE(platform::IsWindow(looseOS)) << "the window that was to become a child keeps its OS window";
  EXPECT_EQ(WGetHWND(loose), looseOS);
  WRestoreClip(&before);
  WRestore(&setup);

  WDropLazyPort();
  const std::string out = CaptureDebugOutput([] {
    WClipState state{};
    WLimitClip(&kClipA, &state);
  });
  EXPECT_NE(out.find("gCurWind = 0x0"), std::string::npos) << "no port window: " << out;
}

// A port made by WSetPort in place of the kept one: the kept window is no
// longer the port, and setting it up switches to it.
TEST_F(WindowPortsTest, TheLazilyKeptPortGivesWayToAPortSetByHand) {
  const WindHandle a = Make(Rect{20, 10, 80, 110}, true);
  const WindHandle b = Make(Rect{30, 60, 70, 140}, true);
  WSetOrigin(a, Point{5, -10});
  WDropLazyPort();
  WSetupRec setup;
  WSetup(a, &setup);
  WRestore(&setup);
  ASSERT_EQ(WCurrentPortWindow(), a);
  WSetPort(b);
  ASSERT_EQ(WCurrentPortWindow(), b);
  const std::string out = CaptureDebugOutput([&] { WSetup(a, &setup); });
  EXPECT_EQ(PortNow(), PortAt(a, 0, -10, 5, Rect{5, -10, 65, 90}));
  EXPECT_EQ(out.find("lazily kept port"), std::string::npos) << out;
  WRestore(&setup);
  EXPECT_EQ(WCurrentPortWindow(), a);
}

// -3 invalidates every listed window that is shown, each in its own local
// coordinates, and updates them; hidden windows and event handlers are left.
TEST_F(WindowPortsTest, InvalidatingEveryWindowTouchesOnlyTheShownOnes) {
  TestDesktop &desktop = Desktop(240, 140);
  const WindHandle moved = Make(Rect{40, 20, 80, 80}, true);  // 60 x 40, its origin (7, 3)
  const WindHandle plain = Make(Rect{40, 120, 80, 180}, true);
  const WindHandle hidden = Make(Rect{90, 20, 120, 80}, false);
  const WindHandle handler = Make(Rect{0, 0, 0, 0}, false, Record, kWStyleEventHandler);
  WSetOrigin(moved, Point{3, 7});
  ASSERT_EQ(WGetHWND(handler), 0u);
  desktop.PumpUntilIdle();
  const Rect rect{10, 10, 20, 30};
  const struct {
    const char *name;
    const Rect *rect;
    std::optional<Box> movedPending, plainPending;
    Box movedUpdate, plainUpdate;
  } cases[] = {
      {"a rect", &rect, Box{7, 3, 17, 23}, Box{10, 10, 20, 30}, {10, 10, 20, 30}, {10, 10, 20, 30}},
      {"the whole content", nullptr, Box{0, 0, 40, 60}, Box{0, 0, 40, 60}, {3, 7, 43, 67}, {0, 0, 40, 60}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gUpdates.clear();
    WInvalRect(-3, c.rect);
    EXPECT_EQ(PendingUpdate(moved), c.movedPending);
    EXPECT_EQ(PendingUpdate(plain), c.plainPending);
    EXPECT_EQ(PendingUpdate(hidden), std::nullopt);
    EXPECT_EQ(gUpdates, std::vector<Update>{}) << "nothing painted before the update";
    WUpdate(-3);
    EXPECT_EQ(PendingUpdate(moved), std::nullopt);
    EXPECT_EQ(PendingUpdate(plain), std::nullopt);
    std::vector<Update> forMoved, forPlain, others;
    for (const Update &u : gUpdates) {
      if (u.window == moved)
        forMoved.push_back(u);
      else if (u.window == plain)
        forPlain.push_back(u);
      else
        others.push_back(u);
    }
    EXPECT_EQ(forMoved, (std::vector<Update>{{moved, c.movedUpdate}}));
    EXPECT_EQ(forPlain, (std::vector<Update>{{plain, c.plainUpdate}}));
    EXPECT_EQ(others, std::vector<Update>{}) << "the hidden window and the event handler get nothing";
  }
}

// A new origin becomes the content rect's top-left, the size and the place
// on the screen staying (local rects still reach the same screen pixels);
// the window's clip rect moves with it, and so does the port while the
// window is the port.
TEST_F(WindowPortsTest, ANewOriginIsTheContentRectsTopLeft) {
  const Rect global{30, 40, 70, 100};  // 60 x 40
  const WindHandle w = Make(global, true);
  WDropLazyPort();
  WSetupRec setup;
  WSetup(w, &setup);
  WClipState before;
  const Rect clip{10, 10, 20, 50};
  WSetClipRect(&clip, &before);
  const struct {
    Point origin;
    Box content, clip, portClip;
  } cases[] = {
      {{5, -10}, {5, -10, 45, 50}, {15, 0, 25, 40}, {15, 0, 25, 40}},
      {{-300, 1200}, {-300, 1200, -260, 1260}, {-290, 1210, -280, 1250}, {-290, 1210, -280, 1250}},
      {{100, 100}, {100, 100, 140, 160}, {110, 110, 120, 150}, {110, 110, 120, 150}},
      {{0, 0}, {0, 0, 40, 60}, {10, 10, 20, 50}, {10, 10, 20, 50}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "origin h " << c.origin.h << " v " << c.origin.v);
    WSetOrigin(w, c.origin);
    Rect local{}, onScreen{};
    WGetRect(w, &local);
    WGetGlobalRect(w, &onScreen);
    EXPECT_EQ(BoxOf(local), c.content);
    EXPECT_EQ(BoxOf(onScreen), BoxOf(global));
    Point origin{};
    WGetContentRectOrigin(w, &origin);
    EXPECT_EQ((std::array<int32, 2>{origin.h, origin.v}), (std::array<int32, 2>{c.origin.h, c.origin.v}));
    // A rect 2 below and 3 right of the origin lies as far from the
    // content's corner on the screen, whatever the origin.
    Rect piece{int16(c.origin.v + 2), int16(c.origin.h + 3), int16(c.origin.v + 12), int16(c.origin.h + 23)};
    WLocalRectToGlobal(w, &piece);
    EXPECT_EQ(BoxOf(piece), (Box{32, 43, 42, 63}));
    EXPECT_EQ((std::array<int32, 2>{gPort.originH, gPort.originV}), (std::array<int32, 2>{c.origin.h, c.origin.v}));
    WClipState now{};
    WGetClipState(&now);
    EXPECT_EQ(now.set, 1);
    EXPECT_EQ(BoxOf(now.clip), c.clip);
    EXPECT_EQ(BoxOf(gPort.clipRect), c.portClip);
  }
  WRestoreClip(&before);
  WRestore(&setup);
}

// A child's port follows its new origin: the origin of the host's device
// and the visible part both move with it.
TEST_F(WindowPortsTest, AChildsPortFollowsItsNewOrigin) {
  const WindHandle host = Make(Rect{20, 10, 80, 110}, true);
  WSetOrigin(host, Point{5, -10});
  const WindHandle child = MakeChild(host, Rect{50, 70, 80, 120}, Rect{100, 200, 130, 250}, 4, 3);
  // Its content moved 10 to the right: a point lies 10 further left in
  // the host, (-144, -53) from it, and A's (0, 0) in the device is K's
  // (134, 58).
  const PortState moved = PortAt(host, child, 134, 58, Rect{103, 214, 118, 234});
  WDropLazyPort();
  WSetupRec setup;
  WSetup(child, &setup);
  WSetOrigin(child, Point{100, 210});
  EXPECT_EQ(PortNow(), moved) << "moved while set up";
  WRestore(&setup);
  WSetup(child, &setup);
  EXPECT_EQ(PortNow(), moved) << "set up after the move";
  WRestore(&setup);
}

// A window inside an OS window of another thread gets its paints late and
// in pieces, so any paint repaints it whole; one inside a window of the
// engine's thread is painted only where it is invalid.
TEST_F(WindowPortsTest, AWindowInsideAnotherThreadsWindowIsRepaintedWhole) {
  constexpr const char *kOutsideClass = "WindowPortsOutside";
  platform::WNDCLASSEXA wc{0, platform::DefWindowProcA, 0, nullptr, 0, 0, 0, kOutsideClass};
  ASSERT_NE(platform::RegisterClassExA(&wc), 0);
  std::promise<platform::HWND> made;
  std::thread other([&] {
    made.set_value(platform::CreateWindowExA(0, kOutsideClass, "", platform::WS_POPUP | platform::WS_VISIBLE, 10, 10,
                                             200, 150, 0, 0, nullptr, nullptr));
    platform::MSG msg;
    while (platform::GetMessage(&msg, 0, 0, 0) > 0) (void)platform::DispatchMessage(&msg);
  });
  const platform::HWND otherHost = made.get_future().get();
  const platform::HWND ownHost = platform::CreateWindowExA(0, kOutsideClass, "", platform::WS_POPUP | platform::WS_VISIBLE,
                                                           10, 10, 200, 150, 0, 0, nullptr, nullptr);
  ASSERT_NE(otherHost, 0u);
  ASSERT_NE(ownHost, 0u);

  const struct {
    const char *name;
    platform::HWND host;
    Box update;
  } cases[] = {
      {"inside another thread's window", otherHost, {0, 0, 80, 120}},
      {"inside a window of the engine's thread", ownHost, {10, 10, 20, 25}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const platform::HWND inside = platform::CreateWindowExA(
        0, kOutsideClass, "", platform::WS_CHILD | platform::WS_VISIBLE, 5, 5, 120, 80, c.host, 0, nullptr, nullptr);
    ASSERT_NE(inside, 0u);
    const Rect place{15, 15, 95, 135};
    const WindHandle w = WCreateEx(0, nullptr, Record, &place, 0, 1, 0, inside, 0);
    ASSERT_NE(w, 0);
    platform::ValidateRect(inside, nullptr);
    gUpdates.clear();
    const Rect invalid{10, 10, 20, 25};
    WInvalRect(w, &invalid);
    WUpdate(w);
    EXPECT_EQ(gUpdates, (std::vector<Update>{{w, c.update}}));
    WDestroy(w);
    EXPECT_TRUE(platform::DestroyWindow(inside));
  }

  EXPECT_TRUE(platform::DestroyWindow(ownHost));
  EXPECT_TRUE(platform::PostThreadMessage(platform::GetWindowThreadProcessId(otherHost, nullptr), platform::WM_QUIT, 0, 0));
  other.join();
  EXPECT_FALSE(platform::IsWindow(otherHost)) << "a thread's windows end with it";
  EXPECT_TRUE(platform::UnregisterClassA(kOutsideClass, nullptr));
}

// The screen's depth is the smallest of its monitors'; a window's is that
// of the monitor it stands on, taken again when asked.
TEST_F(WindowPortsTest, DepthsComeFromTheMonitors) {
  const platform::MonitorConfig monitors[] = {{{0, 0, 400, 300}, {0, 0, 400, 300}, 32, 96},
                                              {{400, 0, 800, 300}, {400, 0, 800, 300}, 16, 96}};
  ASSERT_TRUE(platform::SetMonitors(monitors, 2));
  const WindHandle w = Make(Rect{20, 20, 60, 80}, true);
  EXPECT_EQ(WGetDepth(0), 16);
  EXPECT_EQ(WGetDepth(w), 32);
  EXPECT_EQ(WRecalcColorDepth(w), 0);
  platform::SetWindowPos(WGetHWND(w), 0, 500, 100, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
  EXPECT_EQ(WGetDepth(w), 16) << "the move told the window";
  EXPECT_EQ(WRecalcColorDepth(w), 0) << "nothing changed since";
  const platform::MonitorConfig deeper[] = {monitors[0], {monitors[1].rect, monitors[1].work, 24, 96}};
  ASSERT_TRUE(platform::SetMonitors(deeper, 2));
  EXPECT_EQ(WRecalcColorDepth(w), 1);
  EXPECT_EQ(WGetDepth(w), 24);
  EXPECT_EQ(WGetDepth(0), 24);
  ASSERT_TRUE(platform::SetMonitors(nullptr, 0));
}

// The update event's rect is the invalidated local rect, cut to the
// content, whatever the origin.
TEST_F(WindowPortsTest, UpdateEventsCarryLocalRectsAfterOriginChanges) {
  TestDesktop &desktop = Desktop(120, 100);
  const WindHandle w = Make(Rect{40, 30, 70, 70}, true);  // 40 x 30
  desktop.PumpUntilIdle();
  const struct {
    Point origin;
    std::optional<Rect> rect;  // none: the whole content
    std::optional<Box> update;
  } cases[] = {
      {{0, 0}, Rect{5, 6, 15, 20}, Box{5, 6, 15, 20}},
      {{100, -50}, Rect{105, -45, 110, -40}, Box{105, -45, 110, -40}},
      {{10, 10}, Rect{0, 0, 20, 20}, Box{10, 10, 20, 20}},
      {{7, 3}, Rect{-100, -100, 100, 100}, Box{7, 3, 37, 43}},
      {{-200, 300}, std::nullopt, Box{-200, 300, -170, 340}},
      {{10, 10}, Rect{50, 60, 70, 80}, std::nullopt},
      {{0, 0}, Rect{5, 5, 5, 9}, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "origin h " << c.origin.h << " v " << c.origin.v);
    WSetOrigin(w, c.origin);
    gUpdates.clear();
    WInvalRect(w, c.rect ? &*c.rect : nullptr);
    WUpdate(w);
    std::vector<Update> expected;
    if (c.update) expected.push_back({w, *c.update});
    EXPECT_EQ(gUpdates, expected);
    EXPECT_EQ(PendingUpdate(w), std::nullopt);
  }
}

// A resize into the limits keeps the top-left on the screen; the larger
// minimum wins over a smaller maximum.
TEST_F(WindowPortsTest, SizeLimitsResizeTheWindowIntoThem) {
  const Rect global{30, 40, 70, 100};  // 60 x 40
  const struct {
    std::optional<Point> min, max;  // v: height, h: width
    int32 width, height;
  } cases[] = {
      {Point{20, 30}, Point{45, 80}, 60, 40}, {Point{50, 70}, std::nullopt, 70, 50},
      {std::nullopt, Point{25, 35}, 35, 25},  {Point{30, 50}, Point{10, 10}, 50, 30},
      {Point{50, 10}, Point{60, 40}, 40, 50},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.width << " x " << c.height);
    const WindHandle w = Make(global, true);
    WSetSizeLimits(w, c.min ? &*c.min : nullptr, c.max ? &*c.max : nullptr);
    Rect onScreen{}, local{};
    WGetGlobalRect(w, &onScreen);
    WGetRect(w, &local);
    EXPECT_EQ(BoxOf(onScreen), (Box{30, 40, 30 + c.height, 40 + c.width}));
    EXPECT_EQ(BoxOf(local), (Box{0, 0, c.height, c.width}));
    platform::RECT client{};
    ASSERT_TRUE(platform::GetClientRect(WGetHWND(w), &client));
    EXPECT_EQ(BoxOf(client), (Box{0, 0, c.height, c.width}));
    WDestroy(w);
  }
}

// Three levels of children under a host whose content is at (25, -40),
// 300 x 200. Each level's bounds lie in its host's coordinates, its content
// in its own.
struct Level3 {
  Rect bounds, content;
  int16 scrollH, scrollV;
};
constexpr Level3 kK1{{100, 200, 220, 400}, {30, -100, 150, 100}, 7, 11};
constexpr Level3 kK2{{20, -120, 120, 60}, {500, 1000, 600, 1180}, -3, 20};
constexpr Level3 kK3{{510, 1010, 560, 1100}, {0, 0, 50, 90}, 15, 2};

// One level down, as the conversion is defined.
Point Down(const Level3 &l, Point p) {
  return Point{int16(p.v - l.bounds.top + l.scrollV + l.content.top),
               int16(p.h - l.bounds.left + l.scrollH + l.content.left)};
}

class WindowPortsLevelsTest : public WindowPortsTest {
 protected:
  void SetUp() override {
    WindowPortsTest::SetUp();
    host_ = Make(Rect{20, 20, 220, 320}, true);
    WSetOrigin(host_, Point{-40, 25});
    k1_ = MakeChild(host_, kK1.bounds, kK1.content, kK1.scrollH, kK1.scrollV);
    k2_ = MakeChild(k1_, kK2.bounds, kK2.content, kK2.scrollH, kK2.scrollV);
    k3_ = MakeChild(k2_, kK3.bounds, kK3.content, kK3.scrollH, kK3.scrollV);
  }
  WindHandle host_ = 0, k1_ = 0, k2_ = 0, k3_ = 0;
};

TEST_F(WindowPortsLevelsTest, PointsGoDownThreeLevelsAndBackUnchanged) {
  // By hand: (v 120, h 250) of the host is (61, -43) in K1, (561, 1074) in
  // K2, (53, 79) in K3.
  const Point down = WAncestorToChildPoint(k3_, Point{120, 250}, host_);
  EXPECT_EQ((std::array<int32, 2>{down.v, down.h}), (std::array<int32, 2>{53, 79}));
  const Point up = WChildToAncestorPoint(k3_, Point{53, 79}, host_);
  EXPECT_EQ((std::array<int32, 2>{up.v, up.h}), (std::array<int32, 2>{120, 250}));

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> coordinate(-2000, 2000);
  for (int i = 0; i < 200; ++i) {
    const Point p{int16(coordinate(random)), int16(coordinate(random))};
    SCOPED_TRACE(testing::Message() << "point v " << p.v << " h " << p.h);
    const struct {
      const char *name;
      WindHandle ancestor;
      Point expected;
    } paths[] = {
        {"from the host", host_, Down(kK3, Down(kK2, Down(kK1, p)))},
        {"from K1", k1_, Down(kK3, Down(kK2, p))},
        {"one level, no ancestor given", 0, Down(kK3, p)},
    };
    for (const auto &path : paths) {
      SCOPED_TRACE(path.name);
      const Point q = WAncestorToChildPoint(k3_, p, path.ancestor);
      ASSERT_EQ((std::array<int32, 2>{q.v, q.h}), (std::array<int32, 2>{path.expected.v, path.expected.h}));
      const Point back = WChildToAncestorPoint(k3_, q, path.ancestor);
      ASSERT_EQ((std::array<int32, 2>{back.v, back.h}), (std::array<int32, 2>{p.v, p.h}));
    }
  }
}

// A child's visible part, in its own coordinates, is its bounds cut by
// every ancestor's bounds and by the host's content. K1 lies in the host
// at (200, 100) to (400, 220); K2 at (173, 79) to (353, 179), cut to
// (200, 100) by K1 and to (325, 160) by the host; K3 at (186, 79) to
// (276, 119), cut to (200, 100) by K1. K1's (0, 0) lies at (293, 59) in
// the host, K2's at (-824, -441), K3's at (171, 67).
TEST_F(WindowPortsLevelsTest, VisibleAreasOfChildrenAreCutByEveryAncestor) {
  const struct {
    const char *name;
    Point hostOrigin;
    Box k1, k2, k3;
  } cases[] = {
      {"as made", {-40, 25}, {41, -93, 101, 32}, {541, 1024, 601, 1149}, {33, 29, 52, 105}},
      // The host's content at (0, 0) cuts K1 and K2 at (300, 200) instead.
      {"after the host's origin moved", {0, 0}, {41, -93, 141, 7}, {541, 1024, 620, 1124}, {33, 29, 52, 105}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WSetOrigin(host_, c.hostOrigin);
    WRepositionSubpanels();
    EXPECT_EQ(BoxOf(WRecordOf(k1_)->visiblePart), c.k1);
    EXPECT_EQ(BoxOf(WRecordOf(k2_)->visiblePart), c.k2);
    EXPECT_EQ(BoxOf(WRecordOf(k3_)->visiblePart), c.k3);
  }
}

// A new origin set without moving the children leaves their visible parts
// as they were until they are repositioned.
TEST_F(WindowPortsLevelsTest, AnOriginSetWithoutTheChildrenLeavesThemUntilRepositioned) {
  WSetOriginEx(host_, Point{0, 0}, 0);
  Rect content;
  WGetRect(host_, &content);
  EXPECT_EQ(BoxOf(content), (Box{0, 0, 200, 300}));
  EXPECT_EQ(BoxOf(WRecordOf(k1_)->visiblePart), (Box{41, -93, 101, 32})) << "as made";
  WRepositionSubpanels();
  EXPECT_EQ(BoxOf(WRecordOf(k1_)->visiblePart), (Box{41, -93, 141, 7})) << "cut by the host's content at (0, 0)";
}

// While a child's (or its host's) invalidation is deferred nothing is
// painted; turning it off paints the union of what was collected once.
TEST_F(WindowPortsTest, DeferredInvalidationPaintsTheUnionOnce) {
  TestDesktop &desktop = Desktop(200, 160);
  const WindHandle host = Make(Rect{30, 20, 130, 180}, true);  // 160 x 100
  WSetOrigin(host, Point{10, -20});
  // The child's point p lies at p + (-5, 24) in the host.
  const WindHandle child = MakeChild(host, Rect{20, 0, 80, 100}, Rect{0, 0, 60, 100}, 5, -4);
  const Rect a{2, 3, 10, 20}, b{30, 40, 35, 60}, c{5, 10, 8, 15}, inHost{15, 100, 20, 120};
  const struct {
    const char *name;
    WindHandle deferred;
    std::vector<std::pair<WindHandle, const Rect *>> invalidated;
    Box update;  // the host's local rect
  } cases[] = {
      // The union (3, 2) to (60, 35) of the child lies at (-2, 26) to (55, 59).
      {"the child's", child, {{child, &a}, {child, &b}, {child, &c}}, {26, -2, 59, 55}},
      {"the host's", host, {{child, &a}, {child, &b}, {host, &inHost}, {child, &c}}, {15, -2, 59, 120}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    desktop.PumpUntilIdle();
    gUpdates.clear();
    WSetDeferredInval(k.deferred, 1);
    for (const auto &[window, rect] : k.invalidated) WInvalRect(window, rect);
    desktop.PumpUntilIdle();
    EXPECT_EQ(gUpdates, std::vector<Update>{});
    EXPECT_EQ(PendingUpdate(host), std::nullopt);
    WSetDeferredInval(k.deferred, 0);
    // In the OS window: less the host's origin (-20, 10).
    EXPECT_EQ(PendingUpdate(host), (Box{k.update[0] - 10, k.update[1] + 20, k.update[2] - 10, k.update[3] + 20}));
    desktop.PumpUntilIdle();
    EXPECT_EQ(gUpdates, (std::vector<Update>{{host, k.update}}));
  }
}

// Paints its update rect with a pattern fixed to engine coordinates: 2 x 2
// cells, red, green and blue in turn along rows and along columns, drawn
// through the port's device context at engine coordinates less the
// port's origin.
struct PaintSeen {
  Box rect;
  bool throughPaintDC;
};
std::vector<PaintSeen> gPaints;

int FloorHalf(int x) { return (x >= 0 ? x : x - 1) / 2; }

int32 PatternProc(WEventRec *event, intptr_t) {
  if (event->kind != kEvtUpdate) return 0;
  const platform::HDC dc = platform::HDC(gPort.hdc);
  const bool throughPaintDC =
      WCurrentPortWindow() == event->window && dc != 0 && gPort.hdc == WGetPaintDC(event->window);
  const Box update = UpdateBoxOf(*event);
  gPaints.push_back({update, throughPaintDC});
  const platform::COLORREF colours[3] = {platform::RGB(0xFF, 0, 0), platform::RGB(0, 0xFF, 0),
                                         platform::RGB(0, 0, 0xFF)};
  for (int v = update[0]; v < update[2]; ++v) {
    for (int h = update[1]; h < update[3]; ++h) {
      const Rect pixel{int16(v), int16(h), int16(v + 1), int16(h + 1)};
      const Rect device = DMapRectToOS(&pixel);
      const platform::HBRUSH brush = platform::CreateSolidBrush(colours[((FloorHalf(h) + FloorHalf(v)) % 3 + 3) % 3]);
      const platform::HGDIOBJ old = platform::SelectObject(dc, brush);
      platform::PatBlt(dc, device.left, device.top, 1, 1, platform::PATCOPY);
      platform::SelectObject(dc, old);
      platform::DeleteObject(brush);
    }
  }
  return 0;
}

const text_picture::Legend kInk{{'.', 0x000000}, {'r', 0xFF0000}, {'G', 0x00FF00}, {'b', 0x0000FF}};

// A pop-up of 12 x 6 painted at its origin, at a new origin, scrolled by
// (-2, -1) with its origin moved along, and scrolled down by 2 without
// telling it: only the uncovered part is painted each time.
TEST_F(WindowPortsTest, APatternPaintedThroughThePaintContextFollowsOriginAndScroll) {
  TestDesktop &desktop = Desktop(24, 16);
  gPaints.clear();
  const Rect global{4, 4, 10, 16};
  const WindHandle w = WCreate(0, nullptr, PatternProc, &global, 0, 1, 0);
  ASSERT_NE(w, 0);
  const platform::HWND os = WGetHWND(w);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("at the origin", desktop.Window(os, true), kInk, R"(
      rrGGbbrrGGbb
      rrGGbbrrGGbb
      GGbbrrGGbbrr
      GGbbrrGGbbrr
      bbrrGGbbrrGG
      bbrrGGbbrrGG
  )"));

  WSetOrigin(w, Point{1, 3});
  WInvalRect(w, nullptr);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("origin (3, 1)", desktop.Window(os, true), kInk, R"(
      GbbrrGGbbrrG
      brrGGbbrrGGb
      brrGGbbrrGGb
      rGGbbrrGGbbr
      rGGbbrrGGbbr
      GbbrrGGbbrrG
  )"));

  platform::ScrollWindowEx(os, -2, -1, nullptr, nullptr, 0, nullptr, platform::SW_INVALIDATE);
  WSetOrigin(w, Point{2, 5});
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("scrolled with the origin", desktop.Window(os, true), kInk, R"(
      rGGbbrrGGbbr
      rGGbbrrGGbbr
      GbbrrGGbbrrG
      GbbrrGGbbrrG
      brrGGbbrrGGb
      brrGGbbrrGGb
  )"));

  platform::ScrollWindowEx(os, 0, 2, nullptr, nullptr, 0, nullptr, platform::SW_INVALIDATE);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("scrolled alone", desktop.Window(os, true), kInk, R"(
      rGGbbrrGGbbr
      rGGbbrrGGbbr
      rGGbbrrGGbbr
      rGGbbrrGGbbr
      GbbrrGGbbrrG
      GbbrrGGbbrrG
  )"));

  // The uncovered L of the first scroll is painted as its box.
  const std::vector<Box> rects{{0, 0, 6, 12}, {1, 3, 7, 15}, {2, 5, 8, 17}, {2, 5, 4, 17}};
  ASSERT_EQ(gPaints.size(), rects.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "paint " << i);
    EXPECT_EQ(gPaints[i].rect, rects[i]);
    EXPECT_TRUE(gPaints[i].throughPaintDC) << "the window is the port, drawing into the paint's context";
  }
}

// The rects a window's update handler asks about, and the answers.
std::vector<Rect> gAsked;
std::vector<int32> gAnswers;

int32 AskingProc(WEventRec *event, intptr_t) {
  if (event->kind != kEvtUpdate) return 0;
  for (const Rect &r : gAsked) gAnswers.push_back(WNeedsDraw(&r));
  return 0;
}

TEST_F(WindowPortsTest, NeedsDrawAnswersWhatThePortCanShow) {
  TestDesktop &desktop = Desktop(100, 80);
  const WindHandle w = Make(Rect{20, 20, 60, 80}, true, AskingProc);  // 60 x 40
  WSetOrigin(w, Point{100, -30});                                     // content (-30, 100) to (30, 140)
  desktop.PumpUntilIdle();

  WDropLazyPort();
  ASSERT_EQ(WCurrentPortWindow(), 0);
  const Rect inside{110, -20, 120, 0};
  int32 answer = -1;
  const std::string out = CaptureDebugOutput([&] { answer = WNeedsDraw(&inside); });
  EXPECT_EQ(answer, 0);
  EXPECT_NE(out.find("WNeedsDraw without a port window"), std::string::npos) << out;

  const Rect clip{100, -30, 120, 0};
  const struct {
    const char *name;
    Rect rect;
    std::optional<Rect> clip;
    int32 answer;
  } cases[] = {
      {"inside", inside, std::nullopt, 1},
      {"touching a corner from outside", {90, -50, 100, -30}, std::nullopt, 0},
      {"over an edge", {130, 20, 150, 50}, std::nullopt, 1},
      {"far away", {200, 200, 210, 210}, std::nullopt, 0},
      {"empty inside", {110, -20, 110, 0}, std::nullopt, 0},
      {"inside the content, outside the clip", {125, 5, 135, 25}, clip, 0},
      {"inside the clip", {105, -25, 110, -20}, clip, 1},
  };
  WSetupRec setup;
  WSetup(w, &setup);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WClipState before;
    if (c.clip) WSetClipRect(&*c.clip, &before);
    EXPECT_EQ(WNeedsDraw(&c.rect), c.answer);
    if (c.clip) WRestoreClip(&before);
  }
  EXPECT_EQ(WNeedsDraw(nullptr), 0);
  WRestore(&setup);

  // While painting, what lies outside the part to paint is not drawn.
  gAsked = {{107, -20, 112, -10}, {125, 5, 135, 25}, {110, -10, 120, 10}};
  gAnswers.clear();
  const Rect invalid{105, -25, 115, -5};
  WInvalRect(w, &invalid);
  WUpdate(w);
  EXPECT_EQ(gAnswers, (std::vector<int32>{1, 0, 1}));
  gAsked.clear();
}
}  // namespace window_ports_test
