// A window class whose procedure writes down what it is told, and a
// fixture that registers it, destroys what a test left, and checks that
// the window layer then holds what it held before the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads/os_thread.h"
#include "platform/window/window.h"

namespace window_test {
using namespace platform;

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t thread;
};

// What every window of the class was told, in order, from any thread.
class MessageLog {
 public:
  void Add(const Seen &seen) {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.push_back(seen);
  }
  std::vector<Seen> All() const {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }
  // The messages of the window, in order.
  std::vector<UINT> MessagesOf(HWND window) const {
    std::vector<UINT> out;
    for (const Seen &s : All())
      if (s.hwnd == window) out.push_back(s.message);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<Seen> seen_;
};

// Answers a message instead of the default procedure; not answering
// (returning false) lets the default procedure answer.
using Reaction = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)>;

class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char *kClassName = "ZRTestWindow";

  void SetUp() override {
    log().Clear();
    reaction() = nullptr;
    GetQueueStatus(0);  // the test thread's queue exists before the counts are taken
    before_ = GetWindowObjectCounts();
    WNDCLASSEXA wc{0, RecordingProc, 8, nullptr, 0, 0, 0, kClassName};
    atom_ = RegisterClassExA(&wc);
    ASSERT_NE(atom_, 0);
  }

  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(UnregisterClassA(kClassName, nullptr));
    reaction() = nullptr;
    const WindowObjectCounts after = GetWindowObjectCounts();
    EXPECT_EQ(after.windows, before_.windows);
    EXPECT_EQ(after.classes, before_.classes);
    EXPECT_EQ(after.queues, before_.queues);
    EXPECT_EQ(after.timers, before_.timers);
    EXPECT_EQ(after.properties, before_.properties);
  }

  HWND Make(uint32_t style, RECT r, HWND parent = 0, uint32_t exStyle = 0) {
    HWND h = CreateWindowExA(exStyle, kClassName, "test", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             parent, 0, nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  HWND Make(uint32_t style = WS_POPUP, HWND parent = 0, uint32_t exStyle = 0) {
    return Make(style, RECT{0, 0, 10, 10}, parent, exStyle);
  }

  static MessageLog &log() {
    static MessageLog log;
    return log;
  }
  static Reaction &reaction() {
    static Reaction reaction;
    return reaction;
  }

  static LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().Add(Seen{h, m, w, l, OsThreadId()});
    LRESULT answer = 0;
    if (reaction() && reaction()(h, m, w, l, &answer)) return answer;
    return DefWindowProcA(h, m, w, l);
  }

  ATOM atom_ = 0;
  std::vector<HWND> made_;
  WindowObjectCounts before_{};
};

// Waits, yielding, until the condition holds (false after many rounds: the
// caller's expectation then fails instead of hanging).
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 2000000; ++i) {
    if (condition()) return true;
    std::this_thread::yield();
  }
  return condition();
}

// Takes every message the filter lets through, and answers their numbers.
inline std::vector<UINT> Drain(HWND filter = 0, UINT first = 0, UINT last = 0) {
  std::vector<UINT> out;
  MSG msg;
  while (PeekMessage(&msg, filter, first, last, PM_REMOVE)) {
    out.push_back(msg.message);
    if (msg.message == WM_QUIT) break;
  }
  return out;
}
}  // namespace window_test
