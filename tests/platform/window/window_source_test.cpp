// Message sources as messages of the thread that registered them: who sees
// them, what dispatching runs, their turns and their place in the order of
// retrieval, the status bits, waits, and filters.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/threads/message_sources.h"
#include "platform/threads/os_event.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/test_clock.h"

namespace window_test {
namespace {
using WindowSourceTest = WindowTest;

constexpr uint32_t kPostedBits = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;

// A pipe whose reading end is a message source of the thread that made the
// object, until the object goes. Its handler reads one byte and counts.
class SourcePipe {
 public:
  // With a check, the source answers that it may be ready while
  // SetMayBeReady last said so.
  explicit SourcePipe(bool withCheck = false) {
    ok_ = pipe(fds_) == 0 && AddMessageSource(fds_[0], ReadOneByte, this, withCheck ? MayBeReady : nullptr);
  }
  ~SourcePipe() {
    RemoveMessageSource(fds_[0]);
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  SourcePipe(const SourcePipe &) = delete;
  SourcePipe &operator=(const SourcePipe &) = delete;

  bool ok() const { return ok_; }
  int fd() const { return fds_[0]; }
  void Write(int bytes) {
    for (int i = 0; i < bytes; ++i) ASSERT_EQ(write(fds_[1], "s", 1), 1);
  }
  int handled() const { return handled_; }
  void SetMayBeReady(bool may) { mayBeReady_ = may; }
  int checks() const { return checks_; }

  static void ReadOneByte(int fd, void *context) {
    auto *self = static_cast<SourcePipe *>(context);
    char c;
    EXPECT_EQ(fd, self->fds_[0]);
    if (read(fd, &c, 1) == 1) ++self->handled_;
  }

  static bool MayBeReady(void *context) {
    auto *self = static_cast<SourcePipe *>(context);
    ++self->checks_;
    return self->mayBeReady_;
  }

 private:
  int fds_[2] = {-1, -1};
  bool ok_ = false;
  std::atomic<int> handled_{0};
  std::atomic<bool> mayBeReady_{true};
  std::atomic<int> checks_{0};
};

// Takes up to limit messages and answers their numbers, dispatching those
// of sources and noting their descriptors in *sources.
std::vector<UINT> TakeAndDispatchSources(std::vector<WPARAM> *sources = nullptr, size_t limit = 10) {
  std::vector<UINT> taken;
  MSG msg;
  while (taken.size() < limit && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    taken.push_back(msg.message);
    if (msg.message != WM_MESSAGESOURCE) continue;
    if (sources) sources->push_back(msg.wParam);
    EXPECT_EQ(DispatchMessage(&msg), 0);
  }
  return taken;
}

// Another thread with a queue neither retrieves the source, nor counts it,
// nor lists it or wakes for it; the owner does, and a retrieval with or
// without removing makes the message afresh while the input stays unread.
TEST_F(WindowSourceTest, AReadySourceIsAMessageOfItsOwnThreadOnly) {
  SourcePipe p;
  ASSERT_TRUE(p.ok());
  p.Write(1);
  OsEvent *never = OsEventCreate(false);
  ASSERT_NE(never, nullptr);
  std::thread([&] {
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetQueueStatus(kPostedBits), 0u);
    pollfd fds[4];
    EXPECT_EQ(CollectMessageFds(fds, 4), 0);
    EXPECT_EQ(OsWaitAny(&never, 1, 30, true, nullptr), WaitResult::kTimeout);
  }).join();

  for (UINT flags : {PM_NOREMOVE, PM_REMOVE, PM_REMOVE}) {
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, flags)) << flags;
    EXPECT_EQ((std::tuple{msg.hwnd, msg.message, msg.wParam}),
              (std::tuple{HWND(0), WM_MESSAGESOURCE, WPARAM(p.fd())}));
    EXPECT_NE(msg.lParam, 0);
  }
  EXPECT_EQ(p.handled(), 0);  // retrieving runs nothing
  pollfd fds[4];
  ASSERT_EQ(CollectMessageFds(fds, 4), 1);
  EXPECT_EQ(fds[0].fd, p.fd());
  // The queue was just looked at: only the source can end this wait.
  EXPECT_EQ(OsWaitAny(&never, 1, 20000, true, nullptr), WaitResult::kMessage);
  EXPECT_TRUE(OsEventClose(never));
}

// The handler runs for as long as it leaves input unread, once per message.
TEST_F(WindowSourceTest, DispatchRunsTheHandlerUntilTheInputIsRead) {
  SourcePipe p;
  ASSERT_TRUE(p.ok());
  p.Write(3);
  EXPECT_EQ(TakeAndDispatchSources(), (std::vector<UINT>{WM_MESSAGESOURCE, WM_MESSAGESOURCE, WM_MESSAGESOURCE}));
  EXPECT_EQ(p.handled(), 3);
}

// A message taken before its registration ended, or on another thread,
// runs nothing when dispatched, even when the descriptor is registered
// anew.
TEST_F(WindowSourceTest, DispatchRunsTheHandlerOnlyWhileTheRegistrationStands) {
  struct Case {
    const char *what;
    std::function<void(SourcePipe &)> between;
    bool onAnotherThread;
    int runs;
  } const cases[] = {
      {"standing", [](SourcePipe &) {}, false, 1},
      {"removed", [](SourcePipe &p) { RemoveMessageSource(p.fd()); }, false, 0},
      {"its descriptor registered anew",
       [](SourcePipe &p) {
         RemoveMessageSource(p.fd());
         ASSERT_TRUE(AddMessageSource(p.fd(), SourcePipe::ReadOneByte, &p));
       },
       false, 0},
      {"dispatched on another thread", [](SourcePipe &) {}, true, 0},
  };
  for (const Case &c : cases) {
    SourcePipe p;
    ASSERT_TRUE(p.ok());
    p.Write(1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << c.what;
    c.between(p);
    LRESULT answer = -1;
    if (c.onAnotherThread)
      std::thread([&] { answer = DispatchMessage(&msg); }).join();
    else
      answer = DispatchMessage(&msg);
    EXPECT_EQ(answer, 0) << c.what;
    EXPECT_EQ(p.handled(), c.runs) << c.what;
  }
}

// What a thread knows of its own sources follows the table: after it
// looked at them, a source removed on its own thread or on another one is
// retrieved no more, and one it adds is; with few sources and with more.
TEST_F(WindowSourceTest, ALookAtTheSourcesFollowsTheirRegistrations) {
  struct Case {
    const char *what;
    bool onAnotherThread;
    int idle;  // sources that stay unready beside
  } const cases[] = {
      {"removed on its own thread", false, 0},
      {"removed on another thread", true, 0},
      {"removed on its own thread, among many", false, 5},
      {"removed on another thread, among many", true, 5},
  };
  for (const Case &c : cases) {
    std::vector<std::unique_ptr<SourcePipe>> idle;
    for (int i = 0; i < c.idle; ++i) {
      idle.push_back(std::make_unique<SourcePipe>());
      ASSERT_TRUE(idle.back()->ok()) << c.what;
    }
    SourcePipe p;
    ASSERT_TRUE(p.ok()) << c.what;
    p.Write(1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) << c.what;
    EXPECT_EQ(msg.wParam, WPARAM(p.fd())) << c.what;
    const auto remove = [&] { RemoveMessageSource(p.fd()); };
    if (c.onAnotherThread)
      std::thread(remove).join();
    else
      remove();
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) << c.what;
    SourcePipe added;
    ASSERT_TRUE(added.ok()) << c.what;
    added.Write(1);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) << c.what;
    EXPECT_EQ(msg.wParam, WPARAM(added.fd())) << c.what;
  }
}

// Two sources that stay ready take turns; looking without removing does
// not pass the turn on.
TEST_F(WindowSourceTest, ReadySourcesTakeTurns) {
  SourcePipe a, b;
  ASSERT_TRUE(a.ok() && b.ok());
  a.Write(3);
  b.Write(3);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
  const WPARAM first = msg.wParam;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, first);
  const WPARAM second = first == WPARAM(a.fd()) ? b.fd() : a.fd();
  std::vector<WPARAM> turns;
  TakeAndDispatchSources(&turns);
  EXPECT_EQ(turns, (std::vector<WPARAM>{first, second, first, second, first, second}));
}

// A source with a check is polled only while the check answers that it may
// be ready: answering no hides even readable input from the retrievals and
// the status, while the other sources are polled as before.
TEST_F(WindowSourceTest, ASourceIsPolledOnlyWhileItsCheckSaysItMayBeReady) {
  SourcePipe checked(true), plain;
  ASSERT_TRUE(checked.ok() && plain.ok());
  checked.Write(1);
  checked.SetMayBeReady(false);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), 0u);
  EXPECT_GE(checked.checks(), 2);
  plain.Write(1);
  std::vector<WPARAM> sources;
  EXPECT_EQ(TakeAndDispatchSources(&sources), (std::vector<UINT>{WM_MESSAGESOURCE}));
  EXPECT_EQ(sources, (std::vector<WPARAM>{WPARAM(plain.fd())}));
  checked.SetMayBeReady(true);
  sources.clear();
  EXPECT_EQ(TakeAndDispatchSources(&sources), (std::vector<UINT>{WM_MESSAGESOURCE}));
  EXPECT_EQ(sources, (std::vector<WPARAM>{WPARAM(checked.fd())}));
  EXPECT_EQ(checked.handled(), 1);
  EXPECT_EQ(plain.handled(), 1);
}

// Posted messages and input come before a ready source; WM_QUIT and a due
// timer after it.
TEST_F(WindowSourceTest, ComesAfterPostsAndInputAndBeforeQuitAndTimers) {
  TestClock clock(1000);
  HWND w = Make();
  ASSERT_NE(SetTimer(w, 7, 5, nullptr), 0u);
  clock.Advance(5);
  PostQuitMessage(2);
  SourcePipe p;
  ASSERT_TRUE(p.ok());
  p.Write(1);
  const MSG key{w, WM_KEYDOWN, 0, 0, 0, POINT{0, 0}};
  ASSERT_TRUE(QueueInputMessage(&key));
  ASSERT_TRUE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_EQ(TakeAndDispatchSources(), (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_MESSAGESOURCE, WM_QUIT, WM_TIMER}));
  EXPECT_TRUE(KillTimer(w, 7));
}

// A ready source of the thread is a posted message that is held and new for
// as long as it is ready, whether the thread looked before it had one or
// another thread ends its registration.
TEST_F(WindowSourceTest, AReadySourceCountsAsPosted) {
  constexpr UINT kAll = 0x1FF;
  EXPECT_EQ(GetQueueStatus(kAll), 0u);
  SourcePipe p;
  ASSERT_TRUE(p.ok());
  struct Step {
    const char *what;
    std::function<void()> act;
    UINT flags;
    uint32_t status;
  } const steps[] = {
      {"nothing to read", [] {}, kAll, 0},
      {"ready", [&] { p.Write(2); }, kAll, kPostedBits << 16 | kPostedBits},
      {"asked again", [] {}, kAll, kPostedBits << 16 | kPostedBits},
      {"asked for keys", [] {}, QS_KEY, 0},
      {"looked at without taking",
       [] {
         MSG m;
         PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
       },
       kAll, kPostedBits << 16 | kPostedBits},
      {"one byte read", [] { TakeAndDispatchSources(nullptr, 1); }, kAll, kPostedBits << 16 | kPostedBits},
      {"its registration ended by another thread", [&] { std::thread([&] { RemoveMessageSource(p.fd()); }).join(); },
       kAll, 0},
  };
  for (const Step &s : steps) {
    s.act();
    EXPECT_EQ(GetQueueStatus(s.flags), s.status) << s.what;
  }
}

TEST_F(WindowSourceTest, GetMessageWakesForASource) {
  SourcePipe p;
  ASSERT_TRUE(p.ok());
  const uint32_t self = OsThreadId();
  std::promise<void> done;
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    p.Write(1);
    // Should the wait not end for the source, a post ends it, and the test fails.
    if (done.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
      PostThreadMessage(self, WM_USER, 0, 0);
  });
  MSG msg{};
  EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 1);
  done.set_value();
  writer.join();
  EXPECT_EQ((std::tuple{msg.message, msg.wParam}), (std::tuple{WM_MESSAGESOURCE, WPARAM(p.fd())}));
  DispatchMessage(&msg);
  EXPECT_EQ(p.handled(), 1);
}

// Only a retrieval of thread messages whose range holds WM_MESSAGESOURCE
// takes a source; GetMessage of another window waits on past it for that
// window's message.
TEST_F(WindowSourceTest, FiltersOfAWindowOrAnotherRangeTakeNone) {
  HWND w = Make();
  SourcePipe p;
  ASSERT_TRUE(p.ok());
  p.Write(1);
  struct Row {
    const char *what;
    HWND filter;
    UINT first, last;
    bool takes;
  } const rows[] = {
      {"any", 0, 0, 0, true},
      {"thread messages only", kThreadMessagesOnly, 0, 0, true},
      {"its own number", 0, WM_MESSAGESOURCE, WM_MESSAGESOURCE, true},
      {"a window", w, 0, 0, false},
      {"a range below", 0, WM_NULL, WM_TIMER, false},
      {"a range above", 0, WM_USER, 0xFFFF, false},
  };
  for (const Row &row : rows) {
    MSG msg{};
    EXPECT_EQ(PeekMessage(&msg, row.filter, row.first, row.last, PM_REMOVE), row.takes) << row.what;
    if (row.takes) {
      EXPECT_EQ(msg.message, WM_MESSAGESOURCE) << row.what;
    }
  }

  std::thread poster([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, WM_USER + 1, 0, 0);
  });
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, w, 0, 0), 1);
  poster.join();
  EXPECT_EQ((std::tuple{msg.hwnd, msg.message}), (std::tuple{w, WM_USER + 1}));
  EXPECT_EQ(p.handled(), 0);
}
}  // namespace
}  // namespace window_test
