// Timed occurrences and handler time-outs under a clock that the test
// drives across the wrap of the 32-bit millisecond count; callbacks on the
// timer thread that set times; stopping the timer thread.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "manager/threads/thread_internal.h"
#include "tests/manager/occurrences/occurrence_clock_fixture.h"
#include "zr/time.h"

namespace {

// Records the order of callbacks, which may run on the timer thread.
struct Order {
  std::mutex mutex;
  std::vector<char> fired;
  struct Tag {
    Order *order;
    char name;
  };
  static void Run(void *tag) {
    auto *t = static_cast<Tag *>(tag);
    std::lock_guard<std::mutex> lock(t->order->mutex);
    t->order->fired.push_back(t->name);
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return fired.size();
  }
};

TEST_F(OccurrenceClockTest, TimedOccurrencesFireInTimeOrderAcrossTheWrap) {
  Order order;
  Order::Tag tags[] = {{&order, 'A'}, {&order, 'B'}, {&order, 'C'}, {&order, 'D'}};
  Occurrence occ[4];
  OccurHdlr h[4];
  for (int i = 0; i < 4; ++i) {
    occ[i] = NewOcc();
    h[i] = Track([&] { return AllocOccurHdlr(occ[i], Order::Run, &tags[i]); });
    ASSERT_EQ(OnOccurrence(h[i], 0), 0);
  }
  ASSERT_EQ(OccurAtTime(occ[0], 0x80), 0);         // after the wrap
  ASSERT_EQ(OccurAtTime(occ[1], 0xFFFFFF40u), 0);  // before it
  ASSERT_EQ(OccurAtTime(occ[2], 0), 0);            // 0 counts as 1
  ASSERT_EQ(OccurAtTime(occ[3], 0x10), 0);
  ASSERT_EQ(OccurAtTime(occ[3], 0x200), 0);        // moved later
  AdvanceTo(0xFFFFFF3Fu);
  EXPECT_TRUE(order.fired.empty());
  AdvanceTo(0xFFFFFF40u);
  EXPECT_EQ(order.fired, std::vector<char>({'B'}));
  AdvanceTo(0x0);
  EXPECT_EQ(order.fired, std::vector<char>({'B'}));
  AdvanceTo(0x20);  // C at 1; D no longer at 0x10
  EXPECT_EQ(order.fired, std::vector<char>({'B', 'C'}));
  ASSERT_EQ(OccurCancelTime(occ[3]), 0);
  AdvanceTo(0x1000);
  EXPECT_EQ(order.fired, std::vector<char>({'B', 'C', 'A'}));
}

TEST_F(OccurrenceClockTest, SameTimeFiresTheLastSetFirst) {
  Order order;
  Order::Tag tags[] = {{&order, '1'}, {&order, '2'}, {&order, '3'}};
  for (int i = 0; i < 3; ++i) {
    const Occurrence o = NewOcc();
    ASSERT_EQ(OnOccurrence(Track([&] { return AllocOccurHdlrAnyThread(o, Order::Run, &tags[i]); }), 0), 0);
    ASSERT_EQ(OccurAtTime(o, 0x40), 0);
  }
  // Any-thread handlers run on whichever thread fires, so the test waits
  // on this thread for them by firing here.
  now_ = 0x40;
  for (int i = 0; i < 1000 && order.Count() < 3; ++i) {
    OccurTimerRearm();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(order.fired, std::vector<char>({'3', '2', '1'}));
}

TEST_F(OccurrenceClockTest, PastTimeFiresBeforeTheCallReturns) {
  const Occurrence o = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(o, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(OccurAtTime(o, 0xFFFFFE00u), 0);
  EXPECT_TRUE(OccurPendingFor(MyList()));
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
}

// The time the timer thread is to wake at, as the last change set it.
uInt32 TimerWakeTime() {
  std::lock_guard<std::mutex> hold(gOcc.timerEvent->section);
  return gOcc.timerEvent->wakeTime;
}

// Each change of a timed occurrence or a time-out leaves the timer thread's
// wake time at the earlier of the two heaps' heads, across the wrap; a
// time-out due while the timed head is still to come is timed out.
TEST_F(OccurrenceClockTest, WakeTimeFollowsTheEarlierHead) {
  const Occurrence later = NewOcc(), sooner = NewOcc(), waited = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(waited, RunCounter::Run, &counter); });
  ASSERT_EQ(OccurAtTime(later, 0x40), kErrNone);
  EXPECT_EQ(TimerWakeTime(), 0x40u);
  ASSERT_EQ(OccurAtTime(sooner, 0xFFFFFF80u), kErrNone);
  EXPECT_EQ(TimerWakeTime(), 0xFFFFFF80u);
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 0x20), kErrNone);  // deadline 0xFFFFFF20
  EXPECT_EQ(TimerWakeTime(), 0xFFFFFF20u);
  ASSERT_EQ(OccurCancelTime(sooner), kErrNone);
  EXPECT_EQ(TimerWakeTime(), 0xFFFFFF20u);
  AdvanceTo(0xFFFFFF20u);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_TRUE(HandlerTimedOut(h));
  EXPECT_EQ(TimerWakeTime(), 0x40u);
  ASSERT_EQ(OccurCancelTime(later), kErrNone);
  EXPECT_EQ(TimerWakeTime(), 0u);
}

TEST_F(OccurrenceClockTest, TimeoutsComeAtTheirDeadlineAcrossTheWrap) {
  const Occurrence o = NewOcc();
  RunCounter early, late;
  const OccurHdlr a = Track([&] { return AllocOccurHdlr(o, RunCounter::Run, &late); });
  const OccurHdlr b = Track([&] { return AllocOccurHdlr(o, RunCounter::Run, &early); });
  ASSERT_EQ(OnOccurrenceWithTimeout(a, 0, 0x180), 0);  // deadline 0x80
  ASSERT_EQ(OnOccurrenceWithTimeout(b, 0, 0x80), 0);   // deadline 0xFFFFFF80
  AdvanceTo(0xFFFFFF7Fu);
  EXPECT_EQ(early.runs + late.runs, 0);
  AdvanceTo(0xFFFFFF80u);
  EXPECT_EQ(early.runs.load(), 1);
  EXPECT_TRUE(HandlerTimedOut(b));
  AdvanceTo(0x7F);
  EXPECT_EQ(late.runs.load(), 0);
  AdvanceTo(0x80);
  EXPECT_EQ(late.runs.load(), 1);
  EXPECT_TRUE(HandlerTimedOut(a));
}

TEST_F(OccurrenceClockTest, DisarmedHandlerDoesNotTimeOut) {
  const Occurrence o = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(o, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 0x40), 0);
  ASSERT_EQ(CancelOnOccur(h), 0);
  AdvanceTo(0xFFFFFF80u);
  EXPECT_EQ(counter.runs.load(), 0);
  // Arming again with a new time-out replaces the old deadline.
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 0x100), 0);
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 0x200), 0);
  AdvanceTo(0x7F);  // first deadline would have been 0x80
  AdvanceTo(0x90);
  EXPECT_EQ(counter.runs.load(), 0);
  AdvanceTo(0x180);
  EXPECT_EQ(counter.runs.load(), 1);
}

// A handler for any thread runs on the timer thread; its callback sets
// another timed occurrence and cancels one, which takes the timer lock.
struct TimerCallback {
  Occurrence other = 0;
  std::atomic<int> runs{0};
  static void Run(void *self) {
    auto *t = static_cast<TimerCallback *>(self);
    EXPECT_EQ(OccurAtTime(t->other, MilliSecs() + 60000), kErrNone);
    OccurCancelTime(t->other);
    ++t->runs;
  }
};

TEST_F(OccurrenceTest, TimerCallbackMaySetTimes) {
  TimerCallback callback;
  callback.other = NewOcc();
  const Occurrence o = NewOcc();
  const OccurHdlr h = Track([&] { return AllocOccurHdlrAnyThread(o, TimerCallback::Run, &callback); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(OccurAtTime(o, MilliSecs() + 20), 0);
  for (int i = 0; i < 5000 && callback.runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(callback.runs.load(), 1);
}

// A handler for any thread that sets its own occurrence to fire now, again
// and again, from inside the firing.
struct TimedSelfFiring {
  Occurrence occ = 0;
  OccurHdlr h = 0;
  std::atomic<int> runs{0};
  int limit = 0;
  static void Run(void *self) {
    auto *s = static_cast<TimedSelfFiring *>(self);
    if (++s->runs >= s->limit) return;
    EXPECT_EQ(OnOccurrence(s->h, 0), kErrNone);
    EXPECT_EQ(OccurAtTime(s->occ, MilliSecs()), kErrNone);
  }
};

TEST_F(OccurrenceTest, TimedSelfFiringHandlerDoesNotRecurse) {
  TimedSelfFiring s;
  s.limit = 50000;
  s.occ = NewOcc();
  s.h = Track([&] { return AllocOccurHdlrAnyThread(s.occ, TimedSelfFiring::Run, &s); });
  ASSERT_EQ(OnOccurrence(s.h, 0), 0);
  ASSERT_EQ(OccurAtTime(s.occ, MilliSecs() - 1), 0);
  for (int i = 0; i < 20000 && s.runs < s.limit; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(s.runs.load(), s.limit);
}

// Shutdown stops the timer thread within a second even while it sleeps
// towards a far time; the manager starts again afterwards.
TEST_F(OccurrenceTest, ShutdownStopsTheTimerThreadQuickly) {
  const Occurrence o = AllocOccur();
  ASSERT_EQ(OccurAtTime(o, MilliSecs() + 3600000), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = std::chrono::steady_clock::now();
  EndOccurrences();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(Occur(o), 1);
  ASSERT_EQ(OccurInit(), 0);
}

// A callback that holds the timer thread for a moment when shutdown
// comes: the thread it runs on, and whether it has begun and ended.
struct HeldCallback {
  std::atomic<ThThread *> thread{nullptr};
  std::atomic<bool> entered{false}, returned{false};
  static void Run(void *self) {
    auto *h = static_cast<HeldCallback *>(self);
    h->thread = ThThreadGetCurrent();
    h->entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    h->returned = true;
  }
  // Lets the timer thread fire it (a time already due would fire on the
  // caller) and waits until it runs there.
  void StartOnTimerThread(Occurrence o) {
    const OccurHdlr h = AllocOccurHdlrAnyThread(o, Run, this);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(OnOccurrence(h, 0), 0);
    ASSERT_EQ(OccurAtTime(o, MilliSecs() + 10), 0);
    for (int i = 0; i < 5000 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(entered);
    ASSERT_EQ(thread.load(), gOcc.timerThread);
  }
};

// Shutdown during a callback on the timer thread waits for the callback
// to return and for the thread's end, then frees what the thread used.
TEST_F(OccurrenceTest, ShutdownWaitsForTheTimerThreadsEnd) {
  HeldCallback held;
  held.StartOnTimerThread(AllocOccur());
  EndOccurrences();
  EXPECT_TRUE(held.returned) << "shutdown returned while the timer thread ran the callback";
  EXPECT_EQ(gOcc.timerThread, nullptr);
  EXPECT_EQ(gOcc.timerEvent, nullptr);
  ASSERT_EQ(OccurInit(), 0);
}

// A timer thread told to end ahead of the shutdown fires nothing more; a
// far time set between the request and the shutdown does not keep it
// asleep, and the shutdown still waits for its end and frees what it used.
TEST_F(OccurrenceTest, ATimerToldToEndAheadFiresNothingAndShutdownStillEndsIt) {
  Order order;
  Order::Tag tag{&order, 'A'};
  const Occurrence soon = AllocOccur();
  const OccurHdlr h = AllocOccurHdlrAnyThread(soon, Order::Run, &tag);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  OccurAskTimerToStop();
  ASSERT_EQ(OccurAtTime(soon, MilliSecs() + 5), 0);
  ASSERT_EQ(OccurAtTime(AllocOccur(), MilliSecs() + 3600000), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(order.Count(), 0u) << "the timer thread fired after it was told to end";
  EndOccurrences();
  EXPECT_EQ(gOcc.timerThread, nullptr) << "the timer thread was left running";
  EXPECT_EQ(gOcc.timerEvent, nullptr);
  ASSERT_EQ(OccurInit(), 0);
}

// Told to end while a callback holds it, the timer thread still finishes
// the callback before the shutdown frees what it uses.
TEST_F(OccurrenceTest, ATimerToldToEndDuringACallbackIsWaitedForAtShutdown) {
  HeldCallback held;
  held.StartOnTimerThread(AllocOccur());
  OccurAskTimerToStop();
  EndOccurrences();
  EXPECT_TRUE(held.returned) << "shutdown returned while the timer thread ran the callback";
  EXPECT_EQ(gOcc.timerThread, nullptr);
  EXPECT_EQ(gOcc.timerEvent, nullptr);
  ASSERT_EQ(OccurInit(), 0);
}
}  // namespace
