// Mouse tracking: the capture, wake mode and hook of a track; the tracking
// loop's events on the test's clock (the mouse at rest at the time-out,
// the tracking window's input turned into events, events sent to it taken
// from the tracking queue, other messages dispatched); the end of a track
// by abort, by the end of tracking and by a switch to another application;
// waiting for input or an event from another thread; and the tracker's
// getter that readdresses events to the subpanel child being set up.
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_input.h"
#include "ui/windows/window_record.h"
#include "zr/app.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace window_tracking_test {
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::MSG;
using platform::UINT;
using platform::WPARAM;

constexpr UINT kCancelMode = 0x001F;
constexpr UINT kSysChar = 0x0106;
constexpr UINT kTestMessage = platform::WM_USER + 77;
constexpr const char *kPlainClass = "ZRTrackTestWindow";

// The kinds the engine windows' event procedures got.
std::vector<int32> gKinds;
int32 Record(WEventRec *event, intptr_t) {
  gKinds.push_back(event->kind);
  return 0;
}

// The messages the plain OS windows of the tests got, and what a test
// does when one comes.
std::vector<UINT> gPlainMessages;
std::function<void(UINT)> gOnPlainMessage;
LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::WM_PAINT) {
    // Nothing to draw: the window is valid again.
    platform::PAINTSTRUCT paint{};
    (void)platform::BeginPaint(window, &paint);
    (void)platform::EndPaint(window, &paint);
    return 0;
  }
  if (message >= platform::WM_KEYFIRST) gPlainMessages.push_back(message);
  if (gOnPlainMessage) gOnPlainMessage(message);
  return platform::DefWindowProcA(window, message, wParam, lParam);
}

// Points as (v, h), the engine's order.
using VH = std::tuple<int, int>;
VH LocalOf(const WEventRec &e) { return {e.GetI16(16), e.GetI16(18)}; }
VH GlobalOf(const WEventRec &e) { return {e.GetI16(20), e.GetI16(22)}; }

float WheelOf(const WEventRec &e) {
  float notches;
  std::memcpy(&notches, reinterpret_cast<const uInt8 *>(&e) + 30, sizeof notches);
  return notches;
}

LPARAM KeyParam(int scan) { return LPARAM(1 | (scan << 16)); }

// The tracking window: its content at (h 120, v 100) on the screen, 160 x
// 100, its origin at (h 30, v -20). A screen point (x, y) is the local
// point (v y - 120, h x - 90).
constexpr Rect kPlace{100, 120, 200, 280};
constexpr Point kOrigin{-20, 30};
VH LocalAt(int x, int y) { return {y - 120, x - 90}; }

class WindowTrackingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WForgetHeldKeys();
    // A test that left the application in the back would keep shown
    // windows from being activated.
    WSetApplicationInactive(0);
    gKinds.clear();
    gPlainMessages.clear();
    gOnPlainMessage = nullptr;
    platform::WNDCLASSEXA wc{0, PlainProc, 0, nullptr, 0, 0, 0, kPlainClass};
    ASSERT_NE(platform::RegisterClassExA(&wc), 0);
    window_ = WCreate(kWStyleDocument, nullptr, Record, &kPlace, 0, 1, 0);
    ASSERT_NE(window_, 0);
    WSetOrigin(window_, kOrigin);
    os_ = WGetHWND(window_);
    Settle();
    gKinds.clear();
  }
  void TearDown() override {
    if (WTrackingState()) WEndTrack();
    (void)WSetTrackHook(nullptr);
    if (setupOpen_) WRestore(&setup_);
    WSetLazyPort(0);
    WSetLazyPort(1);
    WSetPort(0);
    WForgetHeldKeys();
    gOnPlainMessage = nullptr;
    for (HWND h : plain_)
      if (platform::IsWindow(h)) platform::DestroyWindow(h);
    WSetApplicationInactive(0);
    Settle();
    UiTest::TearDown();
    EXPECT_TRUE(platform::UnregisterClassA(kPlainClass, nullptr));
  }

  // Hands on whatever waits, so that a test starts with nothing queued.
  static void Settle() {
    for (int i = 0; i < 3; ++i) WMainLoop(0, 1);
  }

  // Sets the window up as the port and starts tracking: on the window,
  // or on the top-level host of a subpanel child.
  void Track(WindHandle window, int32 flag = kTrackingOn) {
    WSetup(window, &setup_);
    setupOpen_ = true;
    ASSERT_EQ(WStartTrack(flag), WGetTopLevelWindow(window));
  }

  HWND Plain(HWND parent = 0) {
    const uint32_t style = platform::WS_VISIBLE | (parent ? platform::WS_CHILD : platform::WS_POPUP);
    const HWND h = platform::CreateWindowExA(0, kPlainClass, "plain", style, 0, 0, 20, 20, parent, 0, nullptr, nullptr);
    EXPECT_NE(h, 0u);
    plain_.push_back(h);
    return h;
  }

  // Input of the display for the window at the screen point; mouse
  // messages carry it in the window's client coordinates, the wheel on
  // the screen.
  static void Input(HWND window, UINT message, WPARAM wParam, int x, int y) {
    platform::POINT client{x, y};
    if (message != platform::WM_MOUSEWHEEL) platform::ScreenToClient(window, &client);
    const LPARAM lParam = LPARAM((uint32_t(uint16_t(client.y)) << 16) | uint16_t(client.x));
    const MSG msg{window, message, wParam, lParam, TestClock::Now(), platform::POINT{x, y}};
    ASSERT_TRUE(platform::QueueInputMessage(&msg));
  }

  static WEventRec Next(int32 timeout) {
    WEventRec event{};
    event.kind = -77;
    WNextTrackEvent(&event, timeout);
    return event;
  }

  TestClock clock_{5000};
  WindHandle window_ = 0;
  HWND os_ = 0;
  WSetupRec setup_{};
  bool setupOpen_ = false;
  std::vector<HWND> plain_;
  // A desktop for the tests that move the pointer; it closes after the
  // window system has gone.
  std::optional<desktop_kit::TestDesktop> desktop_;
};

std::vector<int32> gHookCalls;
void NoteHook(int32 starting) { gHookCalls.push_back(starting); }

// A track holds the capture for the window's OS window and has the wakes
// served in mode 1; its end gives back the capture and the mode from
// before it, and the hook hears of both. Starting again while tracking is
// reported, and the end still puts back the mode from before the first
// start.
TEST_F(WindowTrackingTest, ATrackHoldsTheCaptureAndTheQuickWakeModeUntilItEnds) {
  gHookCalls.clear();
  (void)WSetTrackHook(NoteHook);
  const int32 before = WSetWakeMode(kWakeModePostedMessage);
  Track(window_);
  EXPECT_EQ(platform::GetCapture(), os_);
  EXPECT_EQ(WCurrentWakeMode(), kWakeModeQuick);
  EXPECT_EQ(WTrackingWindow(), window_);
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(WStartTrack(kTrackingOn), window_); });
  EXPECT_NE(output.find("already tracking"), std::string::npos) << output;
  EXPECT_EQ(WEndTrack(), 0);
  EXPECT_EQ(platform::GetCapture(), 0u);
  EXPECT_EQ(WCurrentWakeMode(), kWakeModePostedMessage);
  EXPECT_EQ(WTrackingState(), 0);
  EXPECT_EQ(WTrackingWindow(), 0);
  EXPECT_EQ(gHookCalls, (std::vector<int32>{1, 1, 0}));
  WSetWakeMode(before);
}

TEST_F(WindowTrackingTest, StartingOnAWindowBeingDestroyedIsReported) {
  WSetup(window_, &setup_);
  setupOpen_ = true;
  WDestroy(window_);
  ASSERT_TRUE(WIsDisposed(window_));
  const std::string output = CaptureDebugOutput([&] { (void)WStartTrack(kTrackingOn); });
  EXPECT_NE(output.find("Trying to start tracking loop on a window that's being destroyed."), std::string::npos)
      << output;
}

// With time-out 0 the tracker gets the mouse at rest at once: the last
// mouse point in the window's coordinates. A message the loop took for
// another window meanwhile was dispatched, and its point is the last
// mouse point.
TEST_F(WindowTrackingTest, TimeOutZeroGivesTheMouseAtRestAtOnce) {
  const HWND other = Plain();
  Settle();
  gPlainMessages.clear();
  Track(window_);
  Input(other, platform::WM_MOUSEMOVE, 0, 200, 150);
  const WEventRec event = Next(0);
  EXPECT_EQ(event.kind, kEvtMouseIdle);
  EXPECT_EQ(event.window, window_);
  EXPECT_EQ(event.source, kEventSourceInput);
  EXPECT_EQ(GlobalOf(event), (VH{150, 200}));
  EXPECT_EQ(LocalOf(event), LocalAt(200, 150));
  EXPECT_EQ(event.GetI32(24), WGetModifiers());
  EXPECT_EQ(gPlainMessages, std::vector<UINT>{platform::WM_MOUSEMOVE});
  EXPECT_TRUE(gKinds.empty());
}

// The tracking window's own input becomes the tracker's event at once, in
// the window's coordinates. Key-ups, modifier keys alone and the window
// system's cancel bring nothing (the time-out's mouse at rest comes
// instead), nor does the middle button, which is dispatched.
TEST_F(WindowTrackingTest, TheTrackingWindowsInputBecomesEventsAtOnce) {
  Track(window_);
  struct Row {
    const char *name;
    UINT message;
    WPARAM wParam;
    int x, y;      // a screen point for mouse messages; keys: lParam's scan code in x
    int32 kind;    // 4: nothing but the time-out
    int16 button;  // or the key code
    int32 character;
  };
  const Row rows[] = {
      {"left press", platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 130, 110, kEvtMouseDown, 1, 0},
      {"left release", platform::WM_LBUTTONUP, 0, 140, 112, kEvtMouseUp, 1, 0},
      {"right press", platform::WM_RBUTTONDOWN, platform::MK_RBUTTON, 160, 130, kEvtRightMouseDown, 2, 0},
      {"right release", platform::WM_RBUTTONUP, 0, 170, 131, kEvtMouseUp, 2, 0},
      {"a move", platform::WM_MOUSEMOVE, 0, 180, 140, kEvtMouseMoved, 0, 0},
      {"a move to the same point", platform::WM_MOUSEMOVE, 0, 180, 140, kEvtMouseIdle, 0, 0},
      {"the middle button", platform::WM_MBUTTONDOWN, 0, 190, 150, kEvtMouseIdle, 0, 0},
      {"the wheel", platform::WM_MOUSEWHEEL, WPARAM(120) << 16, 200, 160, kEvtWheel, 0, 0},
      {"a cursor key", platform::WM_KEYDOWN, 0x25, 0x4B, 0, kEvtKeyDown, kKeyLeft, 0},
      {"the cursor key let go", platform::WM_KEYUP, 0x25, 0x4B, 0, kEvtMouseIdle, 0, 0},
      {"shift alone", platform::WM_KEYDOWN, 0x10, 0x2A, 0, kEvtMouseIdle, 0, 0},
      {"shift let go", platform::WM_KEYUP, 0x10, 0x2A, 0, kEvtMouseIdle, 0, 0},
      {"a character", platform::WM_CHAR, 'a', 0x1E, 0, kEvtKeyDown, kKeyCharacter, 'a'},
      {"a character with Alt", kSysChar, 'f', 0x21, 0, kEvtKeyDown, kKeyMenu, 'f'},
      {"the window system's cancel", kCancelMode, 0, 0, 0, kEvtMouseIdle, 0, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const bool mouse = row.message >= platform::WM_MOUSEFIRST && row.message <= platform::WM_MOUSELAST;
    if (mouse) {
      Input(os_, row.message, row.wParam, row.x, row.y);
    } else {
      ASSERT_TRUE(platform::PostMessage(os_, row.message, row.wParam, KeyParam(row.x)));
    }
    const WEventRec event = Next(0);
    EXPECT_EQ(event.kind, row.kind);
    EXPECT_EQ(event.window, window_);
    EXPECT_EQ(event.source, kEventSourceInput);
    if (mouse) {
      EXPECT_EQ(GlobalOf(event), (VH{row.y, row.x}));
      EXPECT_EQ(LocalOf(event), LocalAt(row.x, row.y));
    }
    switch (row.kind) {
      case kEvtMouseDown:
      case kEvtRightMouseDown:
        EXPECT_EQ(event.GetI16(28), row.button);
        EXPECT_EQ(event.GetI32(24) & (kModLeftButton | kModDoubleClick), kModLeftButton) << "a first click";
        break;
      case kEvtMouseUp: EXPECT_EQ(event.GetI16(28), row.button); break;
      case kEvtWheel: EXPECT_EQ(WheelOf(event), 1.0f); break;
      case kEvtKeyDown:
        EXPECT_EQ(event.GetI16(32), row.button);
        EXPECT_EQ(event.GetI32(28), row.character);
        EXPECT_EQ(event.GetI16(34), row.x) << "the scan code";
        break;
      default: break;
    }
  }
  EXPECT_TRUE(gKinds.empty()) << "nothing reached the window's event procedure";
}

// A key for an OS window inside the tracking window goes to the tracker
// as the tracking window's, and the child window does not get it.
// The pointer as the user moves it: under the track's capture the
// tracking window gets the mouse outside it too, and the button pressed
// there; once the track is over the capture is gone.
TEST_F(WindowTrackingTest, UnderTheCaptureTheMouseOutsideTheWindowIsTracked) {
  desktop_.emplace(400, 300);
  desktop_->PumpUntilIdle();
  Track(window_);
  desktop_->MovePointer(350, 250);
  WEventRec event = Next(-1);
  EXPECT_EQ(event.kind, kEvtMouseMoved);
  EXPECT_EQ(event.window, window_);
  EXPECT_EQ(GlobalOf(event), (VH{250, 350}));
  EXPECT_EQ(LocalOf(event), LocalAt(350, 250));
  desktop_->Button(platform::InputEvent::kLeft, true);
  event = Next(-1);
  EXPECT_EQ(event.kind, kEvtMouseDown);
  EXPECT_EQ(event.GetI32(24) & kModLeftButton, kModLeftButton);
  desktop_->Button(platform::InputEvent::kLeft, false);
  EXPECT_EQ(Next(-1).kind, kEvtMouseUp);
  WEndTrack();
  EXPECT_EQ(platform::GetCapture(), 0u);
}

TEST_F(WindowTrackingTest, AKeyForAChildOSWindowIsTheTrackingWindows) {
  const HWND child = Plain(os_);
  Settle();
  gPlainMessages.clear();
  Track(window_);
  ASSERT_TRUE(platform::PostMessage(child, platform::WM_KEYDOWN, 0x27, KeyParam(0x4D)));
  const WEventRec event = Next(0);
  EXPECT_EQ(event.kind, kEvtKeyDown);
  EXPECT_EQ(event.window, window_);
  EXPECT_EQ(event.GetI16(32), kKeyRight);
  EXPECT_TRUE(gPlainMessages.empty());
}

// Events sent to the tracking window while the track runs wait in the
// tracking queue and come before the window messages, in the order sent.
TEST_F(WindowTrackingTest, EventsSentToTheTrackingWindowComeFirst) {
  Track(window_);
  Input(os_, platform::WM_MOUSEMOVE, 0, 150, 150);
  for (int32 kind : {kEvtKeyDown, kEvtMouseMoved}) {
    WEventRec sent = Event(kind, window_);
    sent.SetI32(24, 0x5A5A);
    EXPECT_EQ(WSendEvent(&sent), 0);
  }
  std::vector<std::tuple<int32, int32>> got;
  for (int i = 0; i < 3; ++i) {
    const WEventRec event = Next(0);
    got.emplace_back(event.kind, event.GetI32(24));
  }
  EXPECT_EQ(got, (std::vector<std::tuple<int32, int32>>{
                     {kEvtKeyDown, 0x5A5A}, {kEvtMouseMoved, 0x5A5A}, {kEvtMouseMoved, WGetModifiers()}}));
  EXPECT_TRUE(gKinds.empty());
}

// What ends a track, before a call or while a dispatched message is
// handled: the tracker gets kind 5 and the abort state records that it
// was told. A tracker that asks again is reported; after an abort the
// loop then runs on (the time-out comes), after the end of tracking or
// with the application in the back it is kind 5 again.
TEST_F(WindowTrackingTest, AbortsAndEndsGiveKindFive) {
  const struct {
    const char *name;
    std::function<void(HWND os)> end;
    bool duringDispatch;
    int32 next;
  } cases[] = {
      {"an abort asked for", [](HWND) { WRequestTrackAbort(); }, false, kEvtMouseIdle},
      {"an abort for the tracking window's OS window", [](HWND os) { EXPECT_EQ(WAbortIfTracking(os), 1); }, false,
       kEvtMouseIdle},
      {"the track ended", [](HWND) { WEndTrack(); }, false, kEvtTrackEnded},
      {"the application in the back", [](HWND) { WSetApplicationInactive(1); }, false, kEvtTrackEnded},
      {"an abort asked for by a dispatched message", [](HWND) { WRequestTrackAbort(); }, true, kEvtMouseIdle},
      {"the track ended by a dispatched message", [](HWND) { WEndTrack(); }, true, kEvtTrackEnded},
  };
  const HWND plain = Plain();
  Settle();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Track(window_);
    if (c.duringDispatch) {
      gOnPlainMessage = [&](UINT message) {
        if (message == kTestMessage) c.end(os_);
      };
      ASSERT_TRUE(platform::PostMessage(plain, kTestMessage, 0, 0));
    } else {
      c.end(os_);
    }
    EXPECT_EQ(Next(0).kind, kEvtTrackEnded);
    EXPECT_EQ(WTrackAbortState(), kTrackAbortReported);
    WEventRec again{};
    const std::string output = CaptureDebugOutput([&] { again = Next(0); });
    EXPECT_EQ(again.kind, c.next);
    EXPECT_NE(output.find("weAbort not being paid attention to"), std::string::npos) << output;
    gOnPlainMessage = nullptr;
    WSetApplicationInactive(0);
    WEndTrack();
    WRestore(&setup_);
    setupOpen_ = false;
  }
}

TEST_F(WindowTrackingTest, AnAbortForAnotherOSWindowLeavesTheTrackRunning) {
  const HWND plain = Plain();
  Settle();
  Track(window_);
  EXPECT_EQ(WAbortIfTracking(plain), kTrackingOn);
  EXPECT_EQ(WTrackAbortState(), kTrackAbortNone);
  EXPECT_EQ(Next(0).kind, kEvtMouseIdle);
  WEndTrack();
  EXPECT_EQ(WAbortIfTracking(os_), 0) << "no track: nothing to abort";
  EXPECT_EQ(WTrackAbortState(), kTrackAbortNone);
}

// Without a time-out the loop waits until something comes for it: input
// for the tracking window, or an engine event that another thread posts
// for it, which the wake has the loop's idle step deliver into the
// tracking queue.
TEST_F(WindowTrackingTest, WithoutATimeOutTheLoopWaitsForInputOrAnEventFromAnotherThread) {
  Track(window_);
  const WindHandle window = window_;
  const HWND os = os_;
  const struct {
    const char *name;
    std::function<void()> act;
    int32 kind;
    int32 modifiers;
  } cases[] = {
      {"input for the tracking window", [os] { Input(os, platform::WM_MOUSEMOVE, 0, 210, 170); }, kEvtMouseMoved, 0},
      {"an engine event posted for the tracking window",
       [window] {
         WEventRec posted = Event(kEvtKeyDown, window);
         posted.SetI32(24, 0x3C3C);
         EXPECT_EQ(WPostEvent(&posted, 0, kLevelAnyDepth), kErrNone);
       },
       kEvtKeyDown, 0x3C3C},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      c.act();
    });
    const WEventRec event = Next(-1);
    other.join();
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.window, window_);
    EXPECT_EQ(event.GetI32(24), c.modifiers);
  }
}

// Another application's window taking the activation ends the track: the
// loop, waiting without a time-out, returns kind 5, and the application
// is in the back.
TEST_F(WindowTrackingTest, SwitchingToAnotherApplicationEndsTheTrack) {
  Track(window_);
  std::atomic<bool> activated{false}, finished{false};
  std::promise<void> done;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const HWND theirs = platform::CreateWindowExA(0, kPlainClass, "theirs", platform::WS_POPUP | platform::WS_VISIBLE,
                                                  400, 400, 20, 20, 0, 0, nullptr, nullptr);
    EXPECT_NE(theirs, 0u);
    platform::SetActiveWindow(theirs);
    activated = true;
    done.get_future().wait();
    platform::DestroyWindow(theirs);
    finished = true;
  });
  // Serves what the other thread sends until the flag is up.
  const auto serveUntil = [](const std::atomic<bool> &flag) {
    while (!flag) {
      MSG msg;
      while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  const WEventRec event = Next(-1);
  serveUntil(activated);
  EXPECT_EQ(event.kind, kEvtTrackEnded);
  EXPECT_EQ(WApplicationInactive(), 1);
  done.set_value();
  serveUntil(finished);
  other.join();
}

// The tracker's getter takes the loop's event with the inside-tracking
// flag down; for a subpanel child being set up, events with a point come
// in the child's coordinates, addressed to it. The child of the nesting
// of window_ports_test: bounds (70, 50) to (120, 80) of its host, content
// at (200, 100), scrolled by (4, 3); a point of the host's lies in the
// child at (v + 53, h + 134).
TEST_F(WindowTrackingTest, TheGetterReaddressesEventsToTheSubpanelChildBeingSetUp) {
  WSetOrigin(window_, Point{0, 0});
  const WindHandle child = WCreate(kWStyleDocument, nullptr, Record, &kPlace, 0, 0, 0);
  ASSERT_NE(child, 0);
  const Rect bounds{50, 70, 80, 120}, content{100, 200, 130, 250};
  WMakeSubpanel(child, window_, &bounds, &content, 0, 0);
  WSetSubpanelOffset(child, 4, 3);
  Settle();
  Track(child);
  EXPECT_EQ(WTrackingWindow(), window_) << "the track runs on the host";
  WSetInsideTracking(1);
  Input(os_, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, 200, 160);
  WEventRec event{};
  WGetTrackEvent(&event, 0);
  EXPECT_EQ(WInsideTracking(), 1) << "put back";
  EXPECT_EQ(event.kind, kEvtMouseDown);
  EXPECT_EQ(event.window, child);
  EXPECT_EQ(LocalOf(event), (VH{160 - 100 + 53, 200 - 120 + 134}));
  EXPECT_EQ(GlobalOf(event), (VH{160, 200}));

  WGetTrackEvent(&event, 0);
  EXPECT_EQ(event.kind, kEvtMouseIdle) << "the time-out";
  EXPECT_EQ(event.window, child);

  WRequestTrackAbort();
  WGetTrackEvent(&event, 0);
  EXPECT_EQ(event.kind, kEvtTrackEnded);
  EXPECT_EQ(event.window, window_) << "kind 5 carries no point";
}

// An event that another window got while a child of some other host is
// set up: the host it came from is reported unless it is a floater or a
// modal window; the event is the child's all the same.
TEST_F(WindowTrackingTest, TheGetterReportsAnEventFromAnotherHost) {
  const struct {
    const char *name;
    int32 style;
    bool reported;
  } cases[] = {{"a document", kWStyleDocument, true}, {"a floater", kWStyleDocument | 0x2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const WindHandle tracked = WCreate(c.style, nullptr, Record, &kPlace, 0, 1, 0);
    const WindHandle host = WCreate(kWStyleDocument, nullptr, Record, &kPlace, 0, 1, 0);
    const WindHandle child = WCreate(kWStyleDocument, nullptr, Record, &kPlace, 0, 0, 0);
    const Rect bounds{0, 0, 20, 20};
    WMakeSubpanel(child, host, &bounds, &bounds, 0, 0);
    Settle();
    Track(tracked);
    WEventRec sent = Event(kEvtMouseMoved, tracked);
    EXPECT_EQ(WSendEvent(&sent), 0);
    WSetupRec inner;
    WSetup(child, &inner);
    WEventRec event{};
    const std::string output = CaptureDebugOutput([&] { WGetTrackEvent(&event, 0); });
    WRestore(&inner);
    EXPECT_EQ(event.kind, kEvtMouseMoved);
    EXPECT_EQ(event.window, child);
    EXPECT_EQ(
        output.find("Hey, the parent of this fake child isn't the guy that got this track event!") != std::string::npos,
        c.reported)
        << output;
    WEndTrack();
    WRestore(&setup_);
    setupOpen_ = false;
  }
}
}  // namespace window_tracking_test
