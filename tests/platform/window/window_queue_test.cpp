// A thread's message queue: the order of retrieval, filters, WM_QUIT, the
// status bits, thread messages, and input coalescing.
#include <chrono>
#include <thread>
#include <tuple>

#include "platform/threads/os_event.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/test_clock.h"

namespace window_test {
namespace {
using WindowQueueTest = WindowTest;

// Differs from the numbers posted in the queue-order test, so that finding it last in the window's
// log there can only mean the sent message ran.
constexpr UINT kSentFromThread = WM_USER + 9;

// wParam, lParam and the time stay 0; the position travels only in pt, which is where the tests
// read it back.
MSG Input(HWND h, UINT message, int32_t x = 0, int32_t y = 0) { return MSG{h, message, 0, 0, 0, POINT{x, y}}; }

// Sent messages run first (they are never returned), then posted ones, then
// input with its pointer moves coalesced, WM_QUIT, and a due timer last.
TEST_F(WindowQueueTest, RetrievesInQueueOrder) {
  // Timers here run on this clock, so the 5-tick timer falls due exactly when the clock is
  // advanced from 1000 to 1005.
  TestClock clock(1000);
  HWND w = Make();
  ASSERT_NE(SetTimer(w, 7, 5, nullptr), 0u);
  clock.Advance(5);
  // The quit is asked for before any input or post is queued, yet is expected after them: the
  // order below goes by kind of message, not by arrival.
  PostQuitMessage(4);
  MSG key = Input(w, WM_KEYDOWN);
  MSG move1 = Input(w, WM_MOUSEMOVE, 1, 1), move2 = Input(w, WM_MOUSEMOVE, 2, 3);
  ASSERT_TRUE(QueueInputMessage(&key));
  ASSERT_TRUE(QueueInputMessage(&move1));
  ASSERT_TRUE(QueueInputMessage(&move2));
  ASSERT_TRUE(PostMessage(w, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessage(0, WM_USER + 2, 0, 0));
  // SendMessage blocks its thread until this one runs the window procedure, which happens inside
  // the first PeekMessage below. The sender can therefore be joined only after the loop.
  std::thread sender([w] { EXPECT_EQ(SendMessage(w, kSentFromThread, 0, 0), 0); });
  // The peeks must not start before the send is pending. A send arriving after the last of them
  // would never be answered, and the join would hang.
  ASSERT_TRUE(Eventually([] { return GetQueueStatus(QS_SENDMESSAGE) >> 16 != 0; }));

  struct Expected {
    UINT message;
    HWND hwnd;
  } const expected[] = {{WM_USER + 1, w}, {WM_USER + 2, 0}, {WM_KEYDOWN, w},
                        {WM_MOUSEMOVE, w}, {WM_QUIT, 0},    {WM_TIMER, w}};
  for (const Expected &e : expected) {
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << e.message;
    EXPECT_EQ(msg.message, e.message);
    EXPECT_EQ(msg.hwnd, e.hwnd);
    if (msg.message == WM_MOUSEMOVE) {
      EXPECT_EQ((std::pair{msg.pt.x, msg.pt.y}), (std::pair{2, 3}));
    }
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 4u);
    }
    if (msg.message == WM_TIMER) {
      EXPECT_EQ(msg.wParam, 7u);
    }
  }
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));  // the timer is due again in 5 ticks
  sender.join();
  // The posted messages were retrieved but not dispatched, so they never reached the window
  // procedure and the sent one is its latest entry.
  EXPECT_EQ(log().MessagesOf(w).back(), kSentFromThread);
}

TEST_F(WindowQueueTest, FiltersByWindowAndRange) {
  HWND a = Make(WS_POPUP), b = Make(WS_POPUP);
  HWND child = Make(WS_CHILD, a);
  // A filter of 0 takes any window, and a range of 0 to 0 takes any message number.
  struct Row {
    const char *what;
    HWND filter;
    UINT first, last;
    std::vector<UINT> taken;
  } const rows[] = {
      {"any", 0, 0, 0, {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}},
      {"window a and its child", a, 0, 0, {WM_USER + 1, WM_USER + 3}},
      {"thread messages only", kThreadMessagesOnly, 0, 0, {WM_USER + 4}},
      {"range", 0, WM_USER + 2, WM_USER + 3, {WM_USER + 2, WM_USER + 3}},
      {"window b in a range that misses it", b, WM_USER + 3, WM_USER + 4, {}},
  };
  for (const Row &row : rows) {
    ASSERT_TRUE(PostMessage(a, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessage(b, WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostMessage(child, WM_USER + 3, 0, 0));
    ASSERT_TRUE(PostThreadMessage(OsThreadId(), WM_USER + 4, 0, 0));
    EXPECT_EQ(Drain(row.filter, row.first, row.last), row.taken) << row.what;
    // Takes what the row's filter left behind; otherwise the next row would find those messages
    // besides its own four.
    Drain();
  }
  // WM_QUIT passes any filter.
  PostQuitMessage(0);
  // The quit belongs to no window and its number lies outside the range, so both parts of the
  // filter would have excluded it.
  EXPECT_EQ(Drain(b, WM_USER, WM_USER), std::vector<UINT>{WM_QUIT});
}

// The high word tells what the queue holds, the low word what arrived since
// the queue was last looked at.
TEST_F(WindowQueueTest, StatusBitsFollowTheQueue) {
  TestClock clock(50);
  HWND w = Make();
  constexpr UINT kPost = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  constexpr UINT kAll = 0x1FF;
  // The steps build on each other: each starts from the queue the last one left, and reading the
  // status clears the low word. That is why "asked again", which does nothing, still sees the post
  // in the high word but no longer in the low one.
  struct Step {
    const char *what;
    std::function<void()> act;
    uint32_t status;
  } const steps[] = {
      {"empty", [] {}, 0},
      {"posted", [&] { PostMessage(w, WM_USER, 0, 0); }, kPost << 16 | kPost},
      {"asked again", [] {}, kPost << 16},
      {"taken", [] { Drain(); }, 0},
      {"a key", [&] { MSG m = Input(w, WM_KEYDOWN); QueueInputMessage(&m); }, QS_KEY << 16 | QS_KEY},
      {"a move and a button",
       [&] {
         // The key of the step before is still queued, so QS_KEY shows in the high word only,
         // while the move and the button show in both.
         MSG m = Input(w, WM_MOUSEMOVE), b = Input(w, WM_LBUTTONDOWN);
         QueueInputMessage(&m);
         QueueInputMessage(&b);
       },
       (QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON) << 16 | QS_MOUSEMOVE | QS_MOUSEBUTTON},
      {"looked at without taking",
       [] {
         MSG m;
         // Peeking counts as looking at the queue even with PM_NOREMOVE: the low word is cleared
         // and the high word stays.
         PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
       },
       (QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON) << 16},
      {"input taken", [] { Drain(); }, 0},
      {"a timer not due", [&] { SetTimer(w, 1, 10, nullptr); }, 0},
      {"the timer due", [&] { clock.Advance(10); }, QS_TIMER << 16 | QS_TIMER},
      {"the timer taken", [] { Drain(); }, 0},
      {"quit", [] { PostQuitMessage(1); }, kPost << 16 | kPost},
  };
  for (const Step &s : steps) {
    s.act();
    EXPECT_EQ(GetQueueStatus(kAll), s.status) << s.what;
  }
  MSG msg;
  // GetMessage returns 0 for WM_QUIT and takes it, so the status read afterwards is empty.
  EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(GetQueueStatus(kAll), 0u);
  KillTimer(w, 1);
}

TEST_F(WindowQueueTest, ThreadMessagesNeedAQueue) {
  std::atomic<uint32_t> id{0};
  std::atomic<bool> go{false};
  std::thread bare([&] {
    // After giving its id the thread stays alive until told to go, so the post fails for want of a
    // queue and not because the thread has ended.
    id = OsThreadId();
    while (!go) std::this_thread::yield();
  });
  ASSERT_TRUE(Eventually([&] { return id != 0; }));
  EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));  // that thread never asked for a queue
  go = true;
  bare.join();

  ASSERT_TRUE(PostThreadMessage(OsThreadId(), WM_USER, 5, 6));
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
  EXPECT_EQ((std::tuple{msg.hwnd, msg.message, msg.wParam, msg.lParam}),
            (std::tuple{HWND(0), WM_USER, WPARAM(5), LPARAM(6)}));
}

// A post to a window of this thread from another thread, whether that
// thread has a queue of its own or none, is queued here and ends a wait of
// this thread on its queue.
TEST_F(WindowQueueTest, PostsFromOtherThreadsEndTheOwnersWait) {
  HWND w = Make();
  for (bool posterHasQueue : {false, true}) {
    SCOPED_TRACE(posterHasQueue ? "poster with a queue" : "poster without a queue");
    Drain();  // the queue's event is taken: only the post can end the wait
    std::thread poster([&] {
      if (posterHasQueue) {
        // With a queue of its own, the poster could expose a post that lands in the caller's queue
        // instead of that of the window's owner.
        MSG none;
        EXPECT_FALSE(PeekMessage(&none, 0, 0, 0, PM_REMOVE));  // makes its queue
      }
      // Time for the owner to reach its wait; the wait ends either way.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_TRUE(PostMessage(w, WM_USER + 5, 11, 12));
    });
    // There are no handles to wait for, so only the queue can end this before the timeout, and
    // kMessage tells the two apart.
    EXPECT_EQ(OsWaitAny(nullptr, 0, 5000, true, nullptr), WaitResult::kMessage);
    poster.join();
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ((std::tuple{msg.hwnd, msg.message, msg.wParam, msg.lParam}),
              (std::tuple{w, WM_USER + 5, WPARAM(11), LPARAM(12)}));
  }
}

TEST_F(WindowQueueTest, DispatchRunsTheWindowProcedureOrTheTimerProcedure) {
  HWND w = Make();
  // These are static because a lambda passed as a plain function pointer cannot capture locals.
  static HWND timerWindow;
  static uintptr_t timerId;
  timerWindow = 0;
  ASSERT_TRUE(PostMessage(w, WM_USER + 3, 8, 9));
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
  // Drops what creating the window logged, so that the single entry checked below comes from the
  // dispatch.
  log().Clear();
  DispatchMessage(&msg);
  ASSERT_EQ(log().All().size(), 1u);
  EXPECT_EQ(log().All()[0].message, WM_USER + 3);
  EXPECT_EQ(log().All()[0].lParam, 9);

  TIMERPROC proc = [](HWND h, UINT, uintptr_t id, uint32_t) {
    timerWindow = h;
    timerId = id;
  };
  ASSERT_EQ(SetTimer(w, 3, 0, proc), 3u);
  ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
  log().Clear();
  // The message carries the timer's procedure, which is called in place of the window procedure;
  // hence the log stays empty.
  DispatchMessage(&msg);
  EXPECT_EQ(timerWindow, w);
  EXPECT_EQ(timerId, 3u);
  EXPECT_TRUE(log().All().empty());
  EXPECT_TRUE(KillTimer(w, 3));
}

TEST_F(WindowQueueTest, MovesCoalesceOnlyWhenLastAndForTheSameWindow) {
  HWND a = Make(), b = Make();
  // The x values tell the messages apart. 2 replaces 1, as the last entry is a move for the same
  // window. 3 is for b, 4 follows b's move and 6 follows a button, so none of these merges and 2,
  // 3, 4, 5, 6 remain.
  const MSG queued[] = {Input(a, WM_MOUSEMOVE, 1), Input(a, WM_MOUSEMOVE, 2), Input(b, WM_MOUSEMOVE, 3),
                        Input(a, WM_MOUSEMOVE, 4), Input(a, WM_LBUTTONDOWN, 5), Input(a, WM_MOUSEMOVE, 6)};
  for (const MSG &m : queued) ASSERT_TRUE(QueueInputMessage(&m));
  std::vector<int32_t> xs;
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) xs.push_back(msg.pt.x);
  EXPECT_EQ(xs, (std::vector<int32_t>{2, 3, 4, 5, 6}));
}

TEST_F(WindowQueueTest, RegisteredMessagesShareOneNumberPerName) {
  const UINT wheel = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  EXPECT_GE(wheel, kFirstRegisteredMessage);
  // Names are compared without regard to case.
  EXPECT_EQ(RegisterWindowMessageA("mswheel_rollmsg"), wheel);
  EXPECT_NE(RegisterWindowMessageA("another message"), wheel);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}
}  // namespace
}  // namespace window_test
