// Timers on the test's clock: due times across the wrap of the 32-bit tick
// count, replacing and killing, and waits that end when the clock reaches
// a timer or a message arrives.
#include <future>
#include <thread>

#include "platform/threads/os_event.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/test_clock.h"

namespace window_test {
namespace {
using WindowTimerTest = WindowTest;

// The timers that a retrieval hands out now, as (window, id).
std::vector<std::pair<HWND, uintptr_t>> DueTimers() {
  std::vector<std::pair<HWND, uintptr_t>> out;
  MSG msg;
  while (PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) out.emplace_back(msg.hwnd, msg.wParam);
  return out;
}

TEST_F(WindowTimerTest, FireAcrossTheWrapOfTheTickCount) {
  constexpr uint32_t kStart = 0xFFFFFFF0u;
  TestClock clock(kStart);
  HWND w = Make();
  ASSERT_EQ(SetTimer(w, 1, 10, nullptr), 1u);                // due 0xFFFFFFFA, then every 10
  const uintptr_t threadTimer = SetTimer(0, 0, 20, nullptr);  // due 0x00000004
  ASSERT_NE(threadTimer, 0u);
  ASSERT_EQ(SetTimer(w, 2, 30, nullptr), 2u);  // due 0x0000000E
  using Due = std::vector<std::pair<HWND, uintptr_t>>;
  struct Row {
    uint32_t now;
    Due due;
  } const rows[] = {
      {0xFFFFFFF9u, {}},
      {0xFFFFFFFAu, {{w, 1}}},
      {0x00000003u, {}},
      {0x00000004u, {{w, 1}, {0, threadTimer}}},  // equal due times: the older timer first
      {0x0000000Du, {}},
      {0x0000000Eu, {{w, 1}, {w, 2}}},  // timer 1 came due at 0x0E too, and was set first
  };
  for (const Row &row : rows) {
    clock.Set(row.now);
    EXPECT_EQ(DueTimers(), row.due) << std::hex << row.now;
  }
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_TRUE(KillTimer(w, 2));
  EXPECT_TRUE(KillTimer(0, threadTimer));
}

TEST_F(WindowTimerTest, SettingAgainReplacesAndKillingStops) {
  TestClock clock(100);
  HWND w = Make();
  ASSERT_EQ(SetTimer(w, 5, 10, nullptr), 5u);
  ASSERT_EQ(SetTimer(w, 5, 50, nullptr), 5u);  // one timer, now due at 150
  clock.Set(110);
  EXPECT_TRUE(DueTimers().empty());
  clock.Set(150);
  EXPECT_EQ(DueTimers().size(), 1u);
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
  clock.Set(500);
  EXPECT_TRUE(DueTimers().empty());

  const uintptr_t a = SetTimer(0, 0, 1, nullptr), b = SetTimer(0, 0, 1, nullptr);
  EXPECT_NE(a, b);  // thread timers get their own ids
  EXPECT_TRUE(KillTimer(0, a));
  EXPECT_TRUE(KillTimer(0, b));

  // A destroyed window's timers go with it.
  ASSERT_EQ(SetTimer(w, 6, 1, nullptr), 6u);
  ASSERT_TRUE(DestroyWindow(w));
  EXPECT_EQ(SetTimer(w, 6, 1, nullptr), 0u);
  EXPECT_FALSE(KillTimer(w, 6));
}

// A thread blocked in GetMessage gets its timer when the test's clock
// reaches it, and not before.
TEST_F(WindowTimerTest, AWaitForMessagesEndsWhenTheClockReachesATimer) {
  TestClock clock(0x7FFFFFF0u);
  std::atomic<bool> waiting{false}, got{false};
  std::promise<uintptr_t> id;
  std::thread waiter([&] {
    const uintptr_t timer = SetTimer(0, 0, 100, nullptr);
    waiting = true;
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 1);
    got = true;
    id.set_value(msg.message == WM_TIMER ? msg.wParam : 0);
    KillTimer(0, timer);
  });
  ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
  clock.Advance(99);
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(got);
  clock.Advance(1);
  EXPECT_NE(id.get_future().get(), 0u);
  waiter.join();
}

// Another thread sets a 0 ms timer on a waiting thread's window: the wait
// ends and the timer is the message.
TEST_F(WindowTimerTest, ATimerSetFromAnotherThreadWakesTheWindowsThread) {
  std::promise<HWND> made;
  std::promise<MSG> got;
  std::thread owner([&] {
    made.set_value(Make());
    MSG msg;
    GetMessage(&msg, 0, 0, 0);
    got.set_value(msg);
  });
  const HWND w = made.get_future().get();
  ASSERT_EQ(SetTimer(w, 768, 0, nullptr), 768u);
  const MSG msg = got.get_future().get();
  EXPECT_EQ((std::tuple{msg.hwnd, msg.message, msg.wParam}), (std::tuple{w, WM_TIMER, WPARAM(768)}));
  owner.join();
}

// A wait that watches messages ends with kMessage for a post to the thread
// and for a timer that comes due; a wait that does not watch them stays.
TEST_F(WindowTimerTest, WaitsThatWatchMessagesEndForMessagesAndTimers) {
  TestClock clock(1);
  OsEvent *never = OsEventCreate(false);
  ASSERT_NE(never, nullptr);
  std::promise<uint32_t> started;
  std::atomic<int> phase{0};
  std::vector<WaitResult> results;
  std::thread waiter([&] {
    GetQueueStatus(0);
    started.set_value(OsThreadId());
    results.push_back(OsWaitAny(&never, 1, 50, false, nullptr));  // a post does not end it
    phase = 1;
    results.push_back(OsWaitAny(&never, 1, -1, true, nullptr));  // the post does
    Drain();
    SetTimer(0, 0, 30, nullptr);
    phase = 2;
    results.push_back(OsWaitAny(&never, 1, -1, true, nullptr));  // the timer does
    Drain();
  });
  const uint32_t id = started.get_future().get();
  ASSERT_TRUE(PostThreadMessage(id, WM_USER, 0, 0));
  // The first wait's time-out runs from when it began: move the clock on
  // until it has passed.
  ASSERT_TRUE(Eventually([&] {
    clock.Advance(10);
    return phase.load() >= 1;
  }));
  ASSERT_TRUE(Eventually([&] { return phase.load() == 2; }));
  clock.Advance(30);
  waiter.join();
  EXPECT_EQ(results, (std::vector<WaitResult>{WaitResult::kTimeout, WaitResult::kMessage, WaitResult::kMessage}));
  EXPECT_TRUE(OsEventClose(never));
}
}  // namespace
}  // namespace window_test
