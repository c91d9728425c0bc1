// The pump's handling of window messages: keyboard and mouse messages go to
// the top-level window and then, unclaimed, to the child they came to;
// messages that may run a loop of the window system's own get the wake
// mode such a loop serves; a non-blocking pass ends after a timer message
// and runs at most one idle step.
#include <atomic>
#include <thread>

#include "tests/ui/os_window_kit.h"
#include "zr/ui_loop.h"

namespace {
using namespace os_window_kit;
using namespace platform;

constexpr UINT kNonClientLeftDown = 0xA1;

using MessagePumpTest = OsWindowTest;

struct RetargetCase {
  const char *name;
  UINT message;
  bool toChild;
  LPARAM lParam;
  bool topClaims;  // the top-level window's procedure resets the message state
  int topGets;     // -1: nothing, else the number of times
  LPARAM topLParam;
  bool childGets;
};

TEST_F(MessagePumpTest, KeyboardAndMouseMessagesGoToTheTopLevelWindowFirst) {
  const RetargetCase cases[] = {
      {"key to a child", WM_KEYDOWN, true, 7, false, 1, 7, true},
      {"key claimed by the top", WM_KEYDOWN, true, 7, true, 1, 7, false},
      {"click in a child moves its point", WM_LBUTTONDOWN, true, ClientPoint(5, 5), false, 1, ClientPoint(15, 25), true},
      {"wheel stays with the child", WM_MOUSEWHEEL, true, ClientPoint(5, 5), false, 0, 0, true},
      {"other messages stay", WM_USER + 5, true, 3, false, 0, 0, true},
      {"key to the top itself", WM_KEYDOWN, false, 7, false, 1, 7, false},
  };
  for (const RetargetCase &c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    const HWND top = TopLevel(100, 100, 200, 150);
    const HWND child = Child(top, 10, 20, 50, 40);
    React() = [&](HWND window, UINT message, WPARAM, LPARAM) {
      if (window == top && message == c.message && c.topClaims) WResetMessageState();
      return false;
    };
    ASSERT_TRUE(PostMessage(c.toChild ? child : top, c.message, 0, c.lParam));
    WMainLoop(0, 1);
    const std::vector<SeenMessage> atTop = Handed(top);
    ASSERT_EQ(int(atTop.size()), c.topGets);
    if (c.topGets) {
      EXPECT_EQ(atTop[0].message, c.message);
      EXPECT_EQ(atTop[0].lParam, c.topLParam);
    }
    const std::vector<SeenMessage> atChild = Handed(child);
    ASSERT_EQ(atChild.size(), c.childGets ? 1u : 0u);
    if (c.childGets) {
      EXPECT_EQ(atChild[0].lParam, c.lParam) << "the child gets the message as it came";
      if (c.topGets) {
        // The top's entry comes first in the log.
        size_t topAt = 0, childAt = 0;
        for (size_t i = 0; i < Log().size(); ++i) {
          if (Log()[i].hwnd == top && Log()[i].message == c.message) topAt = i;
          if (Log()[i].hwnd == child && Log()[i].message == c.message) childAt = i;
        }
        EXPECT_LT(topAt, childAt);
      }
    }
    DestroyWindow(top);
  }
}

// A child window that holds the capture takes its mouse input itself: a
// drag inside it stays with it, the top-level window gets nothing.
TEST_F(MessagePumpTest, AWindowHoldingTheCaptureKeepsItsMouseInput) {
  const HWND top = TopLevel(100, 100, 200, 150);
  const HWND child = Child(top, 10, 20, 50, 40);
  SetCapture(child);
  ASSERT_TRUE(PostMessage(child, WM_MOUSEMOVE, 0, ClientPoint(5, 5)));
  WMainLoop(0, 1);
  ReleaseCapture();
  EXPECT_TRUE(Handed(top).empty());
  std::vector<LPARAM> moves;
  for (const SeenMessage &m : Handed(child))
    if (m.message == WM_MOUSEMOVE) moves.push_back(m.lParam);
  EXPECT_EQ(moves, std::vector<LPARAM>{ClientPoint(5, 5)});
}

TEST_F(MessagePumpTest, WhileAMessageIsHandledItIsTheCurrentMessageAndItsPointTheLastMousePoint) {
  const HWND top = TopLevel(100, 100, 200, 150);
  const HWND child = Child(top, 10, 20, 50, 40);
  MSG seen{};
  int32 point = 0;
  React() = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (window == top && message == WM_LBUTTONDOWN) {
      seen = *WCurrentMessage();
      WGetLastMousePoint(&point);
    }
    return false;
  };
  MSG msg{};
  msg.hwnd = child;
  msg.message = WM_LBUTTONDOWN;
  msg.lParam = ClientPoint(5, 5);
  msg.pt.x = 300;
  msg.pt.y = -2;
  WHandleMessage(msg, 0);
  // The current message is the one taken from the queue, before it went to
  // the top-level window.
  EXPECT_EQ(seen.hwnd, child);
  EXPECT_EQ(seen.message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(seen.lParam, ClientPoint(5, 5));
  // Vertical in the low half, horizontal in the high half.
  EXPECT_EQ(point, int32((300u << 16) | 0xFFFEu));
  WGetLastMousePoint(nullptr);
}

TEST_F(MessagePumpTest, MessagesThatMayRunAnOutsideLoopChangeTheWakeModeForTheirDuration) {
  const HWND top = TopLevel(0, 0, 100, 100);
  const struct {
    const char *name;
    UINT message;
    int32 mode;
  } cases[] = {
      {"a window of no engine record", WM_USER + 1, kWakeModePostedMessage},
      {"a mouse-down on the frame", kNonClientLeftDown, kWakeModeWakeThread},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    ASSERT_TRUE(PostMessage(top, c.message, 0, 0));
    WMainLoop(0, 1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].wakeMode, c.mode);
  }
  EXPECT_EQ(WCurrentWakeMode(), kWakeModePostedMessage) << "outside the pump the mode is back";
}

TEST_F(MessagePumpTest, TheRootWindowsMessagesRunInThePumpsOwnMode) {
  const HWND root = WRootOSWindow();
  const intptr_t original = SetWindowLongA(root, GWL_WNDPROC, reinterpret_cast<intptr_t>(RecordingProc));
  ASSERT_TRUE(PostMessage(root, WM_USER + 20, 0, 0));
  WMainLoop(0, 1);
  SetWindowLongA(root, GWL_WNDPROC, original);
  ASSERT_EQ(Handed(root).size(), 1u);
  EXPECT_EQ(Handed(root)[0].wakeMode, kWakeModeQuick);
}

TEST_F(MessagePumpTest, ANonBlockingPassEndsAfterTheFirstTimerMessage) {
  const HWND first = TopLevel(0, 0, 10, 10);
  const HWND second = TopLevel(20, 0, 10, 10);
  ASSERT_NE(SetTimer(first, 1, 0, nullptr), 0u);
  ASSERT_NE(SetTimer(second, 2, 0, nullptr), 0u);
  WMainLoop(0, 1);
  int timers = 0;
  for (const SeenMessage &s : Log()) timers += s.message == WM_TIMER;
  EXPECT_EQ(timers, 1);
  KillTimer(first, 1);
  KillTimer(second, 2);
}

int gPassCalls;
void CountCall(intptr_t, intptr_t, intptr_t, intptr_t) { ++gPassCalls; }
void CountAndPostAnother(intptr_t, intptr_t, intptr_t, intptr_t) {
  ++gPassCalls;
  EXPECT_EQ(WPostCallEvent(CountCall, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
}

TEST_F(MessagePumpTest, ANonBlockingPassOnAnEmptyQueueRunsAtMostOneIdleStep) {
  const int32 kept = WSetWakeMode(kWakeModeQuick);
  gPassCalls = 0;
  ASSERT_EQ(WPostCallEvent(CountAndPostAnother, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  EXPECT_EQ(WMainLoop(0, 1), 0);
  EXPECT_EQ(gPassCalls, 1) << "the event posted by the idle step waits for the next pass";
  EXPECT_EQ(WCountPendingEvents(), 1);
  WMainLoop(0, 1);
  EXPECT_EQ(gPassCalls, 2);
  WSetWakeMode(kept);
}

std::atomic<bool> gNestedLoopEnded;
HWND gNestedWindow;
int32 gNestingSeen;
void EndNestedLoop(intptr_t, intptr_t, intptr_t, intptr_t) {
  gNestingSeen = WCurrentWakeMode();
  gNestedLoopEnded = true;
  PostMessage(gNestedWindow, WM_USER + 9, 0, 0);
}

TEST_F(MessagePumpTest, AWakeReachesTheRootWindowWhileTheWindowSystemRunsALoopOfItsOwn) {
  gNestedWindow = TopLevel(0, 0, 50, 50);
  gNestedLoopEnded = false;
  std::atomic<bool> rescued{false};
  React() = [&](HWND window, UINT message, WPARAM, LPARAM) {
    if (window != gNestedWindow || message != kNonClientLeftDown) return false;
    // Like a move or size loop: it takes messages but runs no idle step.
    std::thread poster([&] {
      EXPECT_EQ(WPostCallEvent(EndNestedLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
      for (int i = 0; i < 500 && !gNestedLoopEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!gNestedLoopEnded) {
        rescued = true;
        PostMessage(gNestedWindow, WM_USER + 9, 0, 0);
      }
    });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
      if (msg.message == WM_USER + 9) break;
      DispatchMessage(&msg);
    }
    poster.join();
    return true;
  };
  ASSERT_TRUE(PostMessage(gNestedWindow, kNonClientLeftDown, 0, 0));
  WMainLoop(0, 1);
  EXPECT_FALSE(rescued) << "the posted event was not delivered inside the loop";
  EXPECT_TRUE(gNestedLoopEnded);
  EXPECT_EQ(gNestingSeen, kWakeModeWakeThread);
}
}  // namespace
