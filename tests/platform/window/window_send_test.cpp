// Messages sent across threads: run on the window's thread, answered to the
// sender, and never a deadlock when the receiver sends back or sits in a
// nested loop. A thread that ends lets its senders go.
#include <future>
#include <thread>

#include "platform/threads/os_event.h"
#include "tests/platform/window/window_test_kit.h"

namespace window_test {
namespace {
using WindowSendTest = WindowTest;

constexpr UINT kAsk = WM_USER + 20;
constexpr UINT kAskBack = WM_USER + 21;
constexpr UINT kEnterNestedLoop = WM_USER + 22;
constexpr UINT kLeaveNestedLoop = WM_USER + 23;

// A thread with one window that serves its queue until WM_QUIT.
class WindowThread {
 public:
  explicit WindowThread(std::function<HWND()> make) {
    thread_ = std::thread([this, make] {
      id_ = OsThreadId();
      window_.set_value(make());
      MSG msg;
      while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
    });
    hwnd_ = window_.get_future().get();
  }
  ~WindowThread() {
    PostThreadMessage(id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  uint32_t id() const { return id_; }

 private:
  std::promise<HWND> window_;
  std::thread thread_;
  std::atomic<uint32_t> id_{0};
  HWND hwnd_ = 0;
};

TEST_F(WindowSendTest, RunsOnTheWindowsThreadAndAnswers) {
  reaction() = [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT *answer) {
    if (m != kAsk) return false;
    *answer = LRESULT(w) * 10 + l;
    return true;
  };
  WindowThread other([this] { return Make(); });
  EXPECT_EQ(SendMessage(other.hwnd(), kAsk, 4, 2), 42);
  std::vector<Seen> asks;
  for (const Seen &s : log().All())
    if (s.message == kAsk) asks.push_back(s);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].thread, other.id());
}

// The receiver sends back to the sender while the sender waits for its
// answer: the sender runs that message inside its own send.
TEST_F(WindowSendTest, AReceiverThatSendsBackDoesNotDeadlock) {
  HWND mine = Make();
  reaction() = [mine](HWND, UINT m, WPARAM, LPARAM, LRESULT *answer) {
    if (m == kAskBack) {
      *answer = 5;
      return true;
    }
    if (m != kAsk) return false;
    *answer = SendMessage(mine, kAskBack, 0, 0) + 1;
    return true;
  };
  WindowThread other([this] { return Make(); });
  EXPECT_EQ(SendMessage(other.hwnd(), kAsk, 0, 0), 6);
  const std::vector<Seen> seen = log().All();
  const auto back = std::find_if(seen.begin(), seen.end(), [](const Seen &s) { return s.message == kAskBack; });
  ASSERT_NE(back, seen.end());
  EXPECT_EQ(back->thread, OsThreadId());
}

// The receiver sits in a loop of its own inside a procedure: a send still
// reaches it there.
TEST_F(WindowSendTest, ReachesAReceiverInANestedLoop) {
  static std::atomic<bool> nested;
  nested = false;
  reaction() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *answer) {
    if (m == kAsk) {
      *answer = nested ? 1 : -1;
      return true;
    }
    if (m != kEnterNestedLoop) return false;
    nested = true;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0 && msg.message != kLeaveNestedLoop) DispatchMessage(&msg);
    nested = false;
    *answer = 0;
    return true;
  };
  WindowThread other([this] { return Make(); });
  ASSERT_TRUE(PostMessage(other.hwnd(), kEnterNestedLoop, 0, 0));
  ASSERT_TRUE(Eventually([] { return nested.load(); }));
  EXPECT_EQ(SendMessage(other.hwnd(), kAsk, 0, 0), 1);
  ASSERT_TRUE(PostMessage(other.hwnd(), kLeaveNestedLoop, 0, 0));
}

// The receiving thread ends without looking at its queue: the sender gets 0
// and the procedure never runs. The receiver's wait that watches its
// messages ends when the send arrives.
TEST_F(WindowSendTest, AThreadThatEndsLetsItsSendersGo) {
  std::promise<HWND> made;
  std::atomic<bool> sending{false};
  std::thread receiver([&] {
    made.set_value(Make());
    ASSERT_TRUE(Eventually([&] { return sending.load(); }));
    EXPECT_EQ(OsWaitAny(nullptr, 0, -1, true, nullptr), WaitResult::kMessage);
  });
  const HWND target = made.get_future().get();
  std::thread sender([&] {
    sending = true;
    EXPECT_EQ(SendMessage(target, kAsk, 0, 0), 0);
  });
  receiver.join();
  sender.join();
  EXPECT_FALSE(IsWindow(target));  // dropped with its thread
  for (const Seen &s : log().All()) EXPECT_NE(s.message, kAsk);
}

TEST_F(WindowSendTest, ASendToAStaleWindowAnswersZero) {
  HWND w = Make();
  ASSERT_TRUE(DestroyWindow(w));
  log().Clear();
  EXPECT_EQ(SendMessage(w, kAsk, 1, 1), 0);
  EXPECT_TRUE(log().All().empty());
}
}  // namespace
}  // namespace window_test
