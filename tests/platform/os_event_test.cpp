// Auto-reset events on their futex word: a signal kept for the next wait,
// waits that time out or are woken, one waiter per signal, and the hand-
// over between a futex sleeper and a waiter polling several events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/time/clock.h"
#include "platform/threads/os_event.h"

namespace {
using platform::OsEvent;
using platform::WaitResult;

class OsEventTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (OsEvent *e : events_) EXPECT_TRUE(platform::OsEventClose(e));
  }
  OsEvent *Make(bool signalled) {
    OsEvent *e = platform::OsEventCreate(signalled);
    EXPECT_NE(e, nullptr);
    events_.push_back(e);
    return e;
  }
  static WaitResult Wait(OsEvent *e, int ms) { return platform::OsWaitAny(&e, 1, ms, false, nullptr); }
  // Gives a thread that was just started time to reach its wait; the
  // results below hold whether it got there or not.
  static void LetWaitersSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

  std::vector<OsEvent *> events_;
};

// A set with nobody waiting is kept, however often it was made, for
// exactly one wait, which passes at once.
TEST_F(OsEventTest, SignalBeforeWaitIsKeptForOneWait) {
  struct Case {
    bool createdSignalled;
    int sets;
  } cases[] = {{true, 0}, {false, 1}, {false, 3}, {true, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.createdSignalled << " " << c.sets);
    OsEvent *e = Make(c.createdSignalled);
    for (int i = 0; i < c.sets; ++i) EXPECT_TRUE(platform::OsEventSet(e));
    EXPECT_EQ(Wait(e, 0), WaitResult::kSignalled);
    EXPECT_EQ(Wait(e, 0), WaitResult::kTimeout);
    // The poll path sees the same state.
    EXPECT_TRUE(platform::OsEventSet(e));
    int which = -1;
    EXPECT_EQ(platform::OsWaitAny(&e, 1, 0, true, &which), WaitResult::kSignalled);
    EXPECT_EQ(which, 0);
    EXPECT_EQ(platform::OsWaitAny(&e, 1, 0, true, &which), WaitResult::kTimeout);
  }
}

// A timed wait on an unset event times out no earlier than asked, on the
// futex and on the poll path alike.
TEST_F(OsEventTest, WaitWithTimeoutTimesOut) {
  OsEvent *e = Make(false);
  for (bool poll : {false, true}) {
    SCOPED_TRACE(poll);
    const int64_t start = platform::MonotonicMilliseconds();
    EXPECT_EQ(platform::OsWaitAny(&e, 1, 30, poll, nullptr), WaitResult::kTimeout);
    EXPECT_GE(platform::MonotonicMilliseconds() - start, 30);
  }
}

// A timed wait ends with the signal when one comes before the time-out.
TEST_F(OsEventTest, WaitWithTimeoutEndsOnSet) {
  OsEvent *e = Make(false);
  for (bool poll : {false, true}) {
    SCOPED_TRACE(poll);
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = int(platform::OsWaitAny(&e, 1, 20000, poll, nullptr)); });
    LetWaitersSleep();
    const int64_t set = platform::MonotonicMilliseconds();
    EXPECT_TRUE(platform::OsEventSet(e));
    waiter.join();
    EXPECT_EQ(result.load(), int(WaitResult::kSignalled));
    EXPECT_LT(platform::MonotonicMilliseconds() - set, 10000);  // woken, not timed out
    EXPECT_EQ(Wait(e, 0), WaitResult::kTimeout);  // the waiter took it
  }
}

// Each set lets exactly one of several sleepers through.
TEST_F(OsEventTest, EachSetReleasesOneSleeper) {
  constexpr int kWaiters = 3;
  OsEvent *e = Make(false);
  std::atomic<int> through{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i)
    waiters.emplace_back([&] {
      EXPECT_EQ(Wait(e, -1), WaitResult::kSignalled);
      ++through;
    });
  LetWaitersSleep();
  for (int i = 1; i <= kWaiters; ++i) {
    EXPECT_TRUE(platform::OsEventSet(e));
    while (through.load() < i) std::this_thread::yield();
    LetWaitersSleep();
    EXPECT_EQ(through.load(), i);
  }
  for (std::thread &t : waiters) t.join();
}

// A sleeper on one event and a poller on it and another: a set of the
// shared event reaches one of them, the other waits on until its own
// signal, and the poller is told which event it got.
TEST_F(OsEventTest, SleeperAndPollerShareAnEvent) {
  OsEvent *shared = Make(false), *own = Make(false);
  std::atomic<int> sleeper{-1}, poller{-1}, which{-1};
  std::thread s([&] { sleeper = int(Wait(shared, 20000)); });
  std::thread p([&] {
    OsEvent *both[2] = {shared, own};
    int w = -1;
    poller = int(platform::OsWaitAny(both, 2, 20000, false, &w));
    which = w;
  });
  LetWaitersSleep();
  EXPECT_TRUE(platform::OsEventSet(shared));
  while (sleeper.load() < 0 && poller.load() < 0) std::this_thread::yield();
  LetWaitersSleep();
  // Exactly one of them passed; the other still waits.
  const bool sleeperFirst = sleeper.load() >= 0;
  EXPECT_NE(sleeperFirst, poller.load() >= 0);
  EXPECT_TRUE(platform::OsEventSet(sleeperFirst ? own : shared));
  s.join();
  p.join();
  EXPECT_EQ(sleeper.load(), int(WaitResult::kSignalled));
  EXPECT_EQ(poller.load(), int(WaitResult::kSignalled));
  EXPECT_EQ(which.load(), sleeperFirst ? 1 : 0);
  EXPECT_EQ(Wait(shared, 0), WaitResult::kTimeout);
  EXPECT_EQ(Wait(own, 0), WaitResult::kTimeout);
}

// The waiter a set wakes may close the event at once, as a lock's waiter
// does that takes the lock and disposes of it, while the set still looks
// at the event (a futex sleeper's wake; a poller's eventfd, written after
// the counts are read). Rounds of both kinds: the sanitizer build reports
// a set that reads or writes the event after its close.
TEST_F(OsEventTest, AWaiterMayCloseTheEventThatWokeIt) {
  constexpr int kRounds = 300;
  OsEvent *other = Make(false);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    OsEvent *e = platform::OsEventCreate(false);
    ASSERT_NE(e, nullptr);
    const bool polls = round % 2 != 0;
    std::atomic<int> result{-1};
    std::atomic<bool> closed{false};
    std::thread waiter([&] {
      OsEvent *both[2] = {e, other};
      result = int(polls ? platform::OsWaitAny(both, 2, 20000, false, nullptr) : Wait(e, 20000));
      closed = platform::OsEventClose(e);
    });
    EXPECT_TRUE(platform::OsEventSet(e));
    waiter.join();
    EXPECT_EQ(result.load(), int(WaitResult::kSignalled));
    EXPECT_TRUE(closed.load());
  }
}

// The process's open descriptors.
long OpenDescriptors() {
  std::error_code error;
  std::filesystem::directory_iterator fds("/proc/self/fd", error);
  return error ? -1 : long(std::distance(fds, std::filesystem::directory_iterator()));
}

// Events waited on alone hold no system descriptor: only a wait that
// watches several events (or the message sources) gives each of them one,
// once, and closing the events gives them back.
TEST_F(OsEventTest, OnlyWaitsOnSeveralEventsTakeDescriptors) {
  const long before = OpenDescriptors();
  ASSERT_GT(before, 0);
  std::vector<OsEvent *> events;
  for (int i = 0; i < 40; ++i) events.push_back(Make(i % 2 == 0));
  for (OsEvent *e : events) {
    EXPECT_TRUE(platform::OsEventSet(e));
    EXPECT_EQ(Wait(e, 0), WaitResult::kSignalled);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  OsEvent *pair[2] = {events[0], events[1]};
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(platform::OsWaitAny(pair, 2, 0, false, nullptr), WaitResult::kTimeout);
  EXPECT_EQ(OpenDescriptors(), before + 2);
  // A set made while nobody polls is found by the next poll, once.
  EXPECT_TRUE(platform::OsEventSet(events[1]));
  int which = -1;
  EXPECT_EQ(platform::OsWaitAny(pair, 2, 0, false, &which), WaitResult::kSignalled);
  EXPECT_EQ(which, 1);
  EXPECT_EQ(platform::OsWaitAny(pair, 2, 0, false, nullptr), WaitResult::kTimeout);
  for (OsEvent *e : events) EXPECT_TRUE(platform::OsEventClose(e));
  events_.clear();
  EXPECT_EQ(OpenDescriptors(), before);
}

// A wait without a time limit never reads the tick clock, whether it
// passes at once or sleeps until a set, alone or over several events; a
// wait with one reads it.
std::atomic<int> gClockReads{0};
uint32_t CountedTicks() {
  ++gClockReads;
  return 5000;
}

TEST_F(OsEventTest, OnlyTimedWaitsReadTheClock) {
  OsEvent *e = Make(false), *other = Make(false);
  platform::SetTickSource(CountedTicks);
  struct Case {
    bool poll;
    bool setFirst;
  } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.poll << " " << c.setFirst);
    gClockReads = 0;
    if (c.setFirst) {
      EXPECT_TRUE(platform::OsEventSet(e));
    }
    std::thread setter([&] {
      if (c.setFirst) return;
      LetWaitersSleep();
      EXPECT_TRUE(platform::OsEventSet(e));
    });
    OsEvent *both[2] = {other, e};
    int which = -1;
    EXPECT_EQ(c.poll ? platform::OsWaitAny(both, 2, -1, false, &which) : Wait(e, -1), WaitResult::kSignalled);
    setter.join();
    if (c.poll) {
      EXPECT_EQ(which, 1);
    }
    EXPECT_EQ(gClockReads.load(), 0);
    EXPECT_TRUE(platform::OsEventSet(e));
    EXPECT_EQ(c.poll ? platform::OsWaitAny(both, 2, 10, false, nullptr) : Wait(e, 10), WaitResult::kSignalled);
    EXPECT_GT(gClockReads.load(), 0);
  }
  platform::SetTickSource(nullptr);
}

TEST_F(OsEventTest, BadArgumentsFail) {
  OsEvent *none = nullptr;
  EXPECT_EQ(platform::OsWaitAny(&none, 1, 0, false, nullptr), WaitResult::kFailed);
  EXPECT_EQ(platform::OsWaitAny(nullptr, 0, -1, false, nullptr), WaitResult::kFailed);  // would never end
  EXPECT_FALSE(platform::OsEventSet(nullptr));
}
}  // namespace
