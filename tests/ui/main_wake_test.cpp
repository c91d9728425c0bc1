// Waking the main loop: in each wake mode many wakes between two idle
// steps make one delivery (a signal of the wake event, or one wake message
// or timer that reaches the root window), a change of mode delivers an
// outstanding wake again where the main thread now looks, and in mode 4
// waiting input goes before the wake.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/window/desktop.h"
#include "platform/window/window_internal.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/os_window_kit.h"
#include "zr/ui_loop.h"

namespace {
using namespace os_window_kit;
using namespace platform;

// Counts the wakes that reach the root window, then lets its own procedure
// serve them.
intptr_t gRootProc;
int gRootWakes;
std::atomic<bool> gWakeReachedRoot{false};  // for other threads to see
LRESULT CountingRootProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool wake = message == kWakeMessage || (message == WM_TIMER && wParam == kWakeTimerId);
  if (wake) {
    ++gRootWakes;
    gWakeReachedRoot = true;
    Log().push_back({window, message, wParam, lParam, WCurrentWakeMode()});
  }
  return CallWindowProc(reinterpret_cast<WNDPROC>(gRootProc), window, message, wParam, lParam);
}

class MainWakeTest : public OsWindowTest {
 protected:
  void SetUp() override {
    OsWindowTest::SetUp();
    gRootWakes = 0;
    gRootProc = SetWindowLongA(WRootOSWindow(), GWL_WNDPROC, reinterpret_cast<intptr_t>(CountingRootProc));
    DrainSignals();
  }
  void TearDown() override {
    SetWindowLongA(WRootOSWindow(), GWL_WNDPROC, gRootProc);
    WSetWakeMode(kWakeModePostedMessage);
    WClearWake();
    OsWindowTest::TearDown();
  }

  // Dispatches what the main thread's queue holds, serving sent messages,
  // for the given time at least.
  static void ServeMessages(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      MSG msg;
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
  }
  static int DrainSignals() {
    int signals = 0;
    while (ThEventWaitTimed(WGetWakeEvent(), 0)) ++signals;
    return signals;
  }
};

TEST_F(MainWakeTest, ManyWakesBetweenIdleStepsMakeOneDeliveryInEveryMode) {
  const struct {
    int32 mode;
    int signals;
    int rootWakes;
    UINT rootMessage;
  } cases[] = {
      {kWakeModeQuick, 1, 0, 0},
      {kWakeModeWakeThread, 0, 1, kWakeMessage},
      {kWakeModePostedMessage, 0, 1, kWakeMessage},
      {kWakeModeAfterInput, 0, 1, WM_TIMER},  // other threads wake by timer
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    WClearWake();
    ServeMessages(0);
    DrainSignals();
    Log().clear();
    gRootWakes = 0;
    WSetWakeMode(c.mode);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([] {
        for (int i = 0; i < 500; ++i) WWakeMainLoop();
      });
    for (auto &t : threads) t.join();
    EXPECT_TRUE(WWakePending());
    ServeMessages(c.mode == kWakeModeWakeThread ? 200 : 20);
    EXPECT_EQ(DrainSignals(), c.signals);
    EXPECT_EQ(gRootWakes, c.rootWakes);
    if (c.rootWakes) {
      EXPECT_EQ(Log()[0].message, c.rootMessage);
      EXPECT_FALSE(WWakePending()) << "the root window ran the idle step";
    }
    EXPECT_EQ(GetWindowObjectCounts().timers, 0) << "no wake timer is left";
    WSetWakeMode(kWakeModePostedMessage);
  }
}

TEST_F(MainWakeTest, InModeFourWaitingInputGoesBeforeTheWake) {
  const HWND window = TopLevel(0, 0, 20, 20);
  const struct {
    const char *name;
    bool input;
    std::vector<UINT> order;
  } cases[] = {
      {"input waits", true, {WM_KEYDOWN, WM_TIMER}},
      {"nothing waits", false, {kWakeMessage}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WClearWake();
    ServeMessages(0);
    Log().clear();
    WSetWakeMode(kWakeModeAfterInput);
    if (c.input) {
      const MSG key{window, WM_KEYDOWN, 0x41, 0, 0, {0, 0}};
      ASSERT_TRUE(QueueInputMessage(&key));
    }
    WWakeMainLoop();
    ServeMessages(0);
    std::vector<UINT> order;
    for (const SeenMessage &s : Log())
      if (s.message >= WM_KEYFIRST) order.push_back(s.message);
    EXPECT_EQ(order, c.order);
    WSetWakeMode(kWakeModePostedMessage);
  }
}

TEST_F(MainWakeTest, ChangingTheModeDeliversAnOutstandingWakeAgain) {
  WClearWake();
  ServeMessages(0);
  WSetWakeMode(kWakeModeQuick);
  WWakeMainLoop();
  EXPECT_EQ(DrainSignals(), 1);
  EXPECT_EQ(WSetWakeMode(kWakeModePostedMessage), kWakeModeQuick);
  EXPECT_EQ(WSetWakeMode(kWakeModePostedMessage), 0) << "the same mode changes nothing";
  EXPECT_EQ(WSetWakeMode(kWakeModeQuick), kWakeModePostedMessage);
  EXPECT_EQ(DrainSignals(), 1);
  WSetWakeMode(kWakeModePostedMessage);  // the wake message is outstanding already
  MSG msg;
  int wakeMessages = 0;
  while (PeekMessage(&msg, WRootOSWindow(), kWakeMessage, kWakeMessage, PM_REMOVE)) ++wakeMessages;
  EXPECT_EQ(wakeMessages, 1);
}

TEST_F(MainWakeTest, ANativeDialogDisablesTheRootWindowAndForADialogOfTheUserInterfaceAddsAModalLevel) {
  const int32 level = WGetEventLevel();
  const struct {
    const char *name;
    int32 (*setup)(void);
    int32 (*restore)(void);
    int32 levelInside;
    int32 modeInside;
  } cases[] = {
      {"user interface", WNativeDialogSetup, WNativeDialogRestore, level + 1, kWakeModePostedMessage},
      {"not of the user interface", WNativeNonUIDialogSetup, WNativeNonUIDialogRestore, level, kWakeModeQuick},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WSetWakeMode(kWakeModeQuick);
    c.setup();
    EXPECT_EQ(WNativeDialogCount(), 1);
    EXPECT_EQ(WGetEventLevel(), c.levelInside);
    EXPECT_EQ(WCurrentWakeMode(), c.modeInside);
    EXPECT_FALSE(IsWindowEnabled(WRootOSWindow()));
    c.restore();
    EXPECT_EQ(WNativeDialogCount(), 0);
    EXPECT_EQ(WGetEventLevel(), level);
    EXPECT_EQ(WCurrentWakeMode(), kWakeModeQuick);
    EXPECT_TRUE(IsWindowEnabled(WRootOSWindow()));
  }
}

// The end of the window system while the wake thread sends a wake to the
// root window: the end serves the send, waits for the thread and returns
// with the thread gone (its message queue, which goes when the thread
// ends, is gone too); it neither deadlocks nor leaves the thread running.
TEST_F(MainWakeTest, TheEndOfTheWindowSystemServesTheWakeThreadAndWaitsForIt) {
  const int queuesBefore = window_detail::QueueCount();
  WSetWakeMode(kWakeModeWakeThread);
  WWakeMainLoop();
  // The wake thread makes its queue when it sends, and then waits for the
  // main thread, which serves nothing until the end of the window system.
  for (int i = 0; i < 20000 && window_detail::QueueCount() == queuesBefore; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(window_detail::QueueCount(), queuesBefore + 1);
  EXPECT_EQ(gRootWakes, 0);
  WTermWindowSystem();
  EXPECT_EQ(window_detail::QueueCount(), queuesBefore) << "the wake thread ended";
  EXPECT_EQ(gRootWakes, 1) << "the wake was served during the end";
  // Started again for the fixture's end.
  ASSERT_EQ(WInitWindowSystem(), kErrNone);
  gRootProc = SetWindowLongA(WRootOSWindow(), GWL_WNDPROC, reinterpret_cast<intptr_t>(CountingRootProc));
}

// A drag of a window's caption runs the window system's own loop inside
// the pump's dispatch; a wake from another thread meanwhile reaches the
// root window through the wake thread, in mode 2, before the drag ends.
TEST_F(MainWakeTest, AWakeDuringACaptionDragIsServedThroughTheWakeThread) {
  desktop_kit::TestDesktop desktop(640, 480);
  const HWND window = CreateWindowExA(0, kClass, "dragged", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100,
                                      100, 60, WRootOSWindow(), 0, nullptr, nullptr);
  ASSERT_NE(window, 0u);
  ServeMessages(0);
  Log().clear();
  gWakeReachedRoot = false;
  desktop.MovePointer(150, 110);
  desktop.Button(InputEvent::kLeft, true);
  std::atomic<bool> released{false};
  std::thread waker([&] {
    // Once the drag holds the capture, wake the main loop; once the wake
    // has reached the root window, end the drag.
    for (int i = 0; i < 20000 && GetCapture() != window; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WWakeMainLoop();
    for (int i = 0; i < 20000 && !gWakeReachedRoot; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    desktop.MovePointer(170, 130);
    desktop.Button(InputEvent::kLeft, false);
    released = true;
  });
  // The pass that dispatches the press runs the drag to its end.
  for (int i = 0; i < 20 && !released; ++i) WMainLoop(0, 1);
  waker.join();
  RECT place;
  ASSERT_TRUE(GetWindowRect(window, &place));
  EXPECT_EQ((std::tuple{place.left, place.top}), (std::tuple{120, 120})) << "the drag ended where the pointer did";
  std::vector<int32> modes;
  for (const SeenMessage &s : Log())
    if (s.hwnd == WRootOSWindow() && s.message == kWakeMessage) modes.push_back(s.wakeMode);
  EXPECT_EQ(modes, std::vector<int32>{kWakeModeWakeThread});
  DestroyWindow(window);
}
}  // namespace
