// Pending lists and threads: a handler runs on the thread that armed it,
// woken through its waker; aliases share a list; re-arming handlers loop
// instead of recursing.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "manager/threads/thread_internal.h"
#include "tests/manager/occurrences/occurrence_fixture.h"

namespace {
// A thread with a slot of its own that services its list whenever its
// waker signals.
class ServicingThread {
 public:
  ServicingThread() {
    thread_ = std::thread([this] { Loop(); });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return slot_ >= 0; });
  }
  ~ServicingThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  int32 slot() const { return slot_; }
  // Runs action on this thread and waits for it.
  template <typename Action>
  void Do(Action action) {
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = action;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !task_; });
  }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  static void Wake(void *self) {
    auto *t = static_cast<ServicingThread *>(self);
    std::lock_guard<std::mutex> lock(t->mutex_);
    t->woken_ = true;
    t->changed_.notify_all();
  }
  void Loop() {
    ThThread *record = nullptr;
    ASSERT_EQ(ThAttachCurrentThread(&record), 0);
    ASSERT_EQ(OccurSetThreadWaker(ThThreadGetIndex(record), Wake, this), 0);
    std::unique_lock<std::mutex> lock(mutex_);
    slot_ = ThThreadGetIndex(record);
    changed_.notify_all();
    while (!stop_) {
      changed_.wait(lock, [this] { return stop_ || woken_ || task_; });
      if (task_) {
        task_();
        task_ = nullptr;
        changed_.notify_all();
      }
      if (woken_) {
        woken_ = false;
        lock.unlock();
        EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
        lock.lock();
      }
    }
    lock.unlock();
    EXPECT_EQ(OccurSetThreadWaker(slot_, nullptr, nullptr), kErrNone);
    ThThreadDestroy(record);
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool woken_ = false;
  bool stop_ = false;
  int32 slot_ = -1;
};

struct ThreadRecorder {
  std::mutex mutex;
  std::condition_variable ran;
  std::vector<std::thread::id> threads;
  static void Run(void *self) {
    auto *r = static_cast<ThreadRecorder *>(self);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->threads.push_back(std::this_thread::get_id());
    r->ran.notify_all();
  }
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return ran.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() >= n; });
  }
};

TEST_F(OccurrenceTest, HandlerRunsOnTheThreadThatArmedIt) {
  ServicingThread t;
  const Occurrence occ = NewOcc();
  ThreadRecorder recorder;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, ThreadRecorder::Run, &recorder); });
  t.Do([&] { ASSERT_EQ(OnOccurrence(h, 0), 0); });
  ASSERT_EQ(Occur(occ), 0);  // fired from the main thread
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.threads[0], t.id());
  EXPECT_FALSE(OccurPendingFor(MyList()));
}

// A handler that re-arms itself from its callback on a servicing thread,
// fired again from this thread as soon as each run is seen: the firing,
// the servicing and the arming meet on the occurrence lock on every round,
// and no firing may be lost or leave a thread asleep on the lock.
TEST_F(OccurrenceTest, RoundTripsBetweenAFiringAndARearmingThreadAllArrive) {
  constexpr int32 kRounds = 2000;
  struct Rearming {
    OccurHdlr handler = 0;
    std::mutex mutex;
    std::condition_variable ran;
    int32 runs = 0;
    static void Run(void *self) {
      auto *r = static_cast<Rearming *>(self);
      EXPECT_EQ(OnOccurrence(r->handler, 0), kErrNone);
      std::lock_guard<std::mutex> lock(r->mutex);
      ++r->runs;
      r->ran.notify_all();
    }
  } rearming;
  ServicingThread t;
  const Occurrence occ = NewOcc();
  rearming.handler = Track([&] { return AllocOccurHdlr(occ, Rearming::Run, &rearming); });
  t.Do([&] { ASSERT_EQ(OnOccurrence(rearming.handler, 1), kErrNone); });
  for (int32 round = 1; round <= kRounds; ++round) {
    ASSERT_EQ(Occur(occ), kErrNone);
    std::unique_lock<std::mutex> lock(rearming.mutex);
    ASSERT_TRUE(rearming.ran.wait_for(lock, std::chrono::seconds(10), [&] { return rearming.runs >= round; }))
        << "firing " << round << " never ran its handler";
  }
  EXPECT_EQ(WithdrawOnOccur(rearming.handler), kErrNone);
  EXPECT_EQ(rearming.runs, kRounds);
}

TEST_F(OccurrenceTest, AliasedSlotsShareOnePendingList) {
  ServicingThread t, u;
  ASSERT_EQ(OccurAliasThread(u.slot(), t.slot()), 0);
  const Occurrence occ = NewOcc();
  ThreadRecorder recorder;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, ThreadRecorder::Run, &recorder); });
  // Armed on u, queued on the list u shares with t, run by t.
  u.Do([&] { ASSERT_EQ(OnOccurrence(h, 0), 0); });
  ASSERT_EQ(Occur(occ), 0);
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.threads[0], t.id());
  // Aliasing a slot to itself gives it its own list back, so a thread
  // that later takes the slot does not inherit the alias.
  ASSERT_EQ(OccurAliasThread(u.slot(), u.slot()), 0);
  ASSERT_EQ(OccurSetThreadWaker(u.slot(), nullptr, nullptr), 0);
  u.Do([&] { ASSERT_EQ(OnOccurrence(h, 0), 0); });
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_TRUE(OccurPendingFor(u.slot()));
  EXPECT_FALSE(OccurPendingFor(t.slot()));
  u.Do([&] { EXPECT_EQ(ServiceMyOccurrences(), kErrNone); });
  ASSERT_TRUE(recorder.WaitFor(2));
  EXPECT_EQ(recorder.threads[1], u.id());
}

// A thread the engine does not know has no list of its own: what it arms
// runs on the firing thread. That arming must not make the handler one for
// any thread: armed later on this thread, it queues here again.
TEST_F(OccurrenceTest, ArmingFromAThreadWithoutASlotIsForThatArmingOnly) {
  const Occurrence occ = NewOcc();
  ThreadRecorder recorder;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, ThreadRecorder::Run, &recorder); });
  std::thread stranger([&] { ASSERT_EQ(OnOccurrence(h, 0), 0); });
  stranger.join();
  ASSERT_EQ(Occur(occ), 0);  // runs here, inside Occur
  ASSERT_EQ(recorder.threads.size(), 1u);
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_EQ(recorder.threads.size(), 1u);
  EXPECT_TRUE(OccurPendingFor(MyList()));
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(recorder.threads.size(), 2u);
}

// A handler for any thread that re-arms and fires itself from its own
// callback, many times over: servicing must not nest once per firing.
struct SelfFiring {
  Occurrence occ = 0;
  OccurHdlr h = 0;
  int runs = 0;
  int limit = 0;
  static void Run(void *self) {
    auto *s = static_cast<SelfFiring *>(self);
    if (++s->runs >= s->limit) return;
    EXPECT_EQ(OnOccurrence(s->h, 0), kErrNone);
    EXPECT_EQ(Occur(s->occ), kErrNone);
  }
};

TEST_F(OccurrenceTest, SelfFiringHandlerLoopsInsteadOfRecursing) {
  SelfFiring s;
  s.limit = 200000;  // far deeper than the stack would allow
  s.occ = NewOcc();
  s.h = Track([&] { return AllocOccurHdlrAnyThread(s.occ, SelfFiring::Run, &s); });
  ASSERT_EQ(OnOccurrence(s.h, 0), 0);
  ASSERT_EQ(Occur(s.occ), 0);
  EXPECT_EQ(s.runs, s.limit);
}

// A counting handler with many missed firings that re-arms from its
// callback: each arming runs the callback at once.
struct Rearming {
  OccurHdlr h = 0;
  int runs = 0;
  static void Run(void *self) {
    auto *r = static_cast<Rearming *>(self);
    ++r->runs;
    EXPECT_EQ(OnOccurrence(r->h, 0), kErrNone);
  }
};

TEST_F(OccurrenceTest, CountingHandlerCatchesUpWithoutRecursing) {
  const Occurrence occ = NewOcc();
  Rearming r;
  r.h = Track([&] { return AllocCountingOccurHdlr(occ, Rearming::Run, &r); });
  constexpr int kFirings = 200000;
  for (int i = 0; i < kFirings; ++i) EXPECT_EQ(Occur(occ), kErrNone);
  ASSERT_EQ(OnOccurrence(r.h, 0), 0);
  EXPECT_EQ(r.runs, kFirings);
  // It is armed again now and waits for the next firing.
  EXPECT_EQ(Occur(occ), kErrNone);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(r.runs, kFirings + 1);
}

// A thread that takes a slot, gives it the waker, arms a handler there,
// and keeps the slot until it is destroyed.
class ArmingThread {
 public:
  ArmingThread(OccurWakerProc waker, void *argument, std::function<void()> arm) {
    thread_ = std::thread([this, waker, argument, arm] {
      ThThread *record = nullptr;
      ASSERT_EQ(ThAttachCurrentThread(&record), 0);
      EXPECT_EQ(OccurSetThreadWaker(ThThreadGetIndex(record), waker, argument), kErrNone);
      arm();
      std::unique_lock<std::mutex> lock(mutex_);
      slot_ = ThThreadGetIndex(record);
      changed_.notify_all();
      changed_.wait(lock, [this] { return stop_; });
      lock.unlock();
      ThThreadDestroy(record);
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return slot_ >= 0; });
  }
  ~ArmingThread() {
    EXPECT_EQ(OccurSetThreadWaker(slot_, nullptr, nullptr), kErrNone);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  int32 slot() const { return slot_; }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  int32 slot_ = -1;
};

// Notes whether the occurrence lock was free when the waker ran.
struct LockWatcher {
  std::atomic<int> calls{0};
  std::atomic<bool> lockWasFree{true};
  static void Wake(void *self) {
    auto *w = static_cast<LockWatcher *>(self);
    if (__atomic_load_n(&gOcc.occMutex->count, __ATOMIC_SEQ_CST) != -1) w->lockWasFree = false;
    ++w->calls;
  }
  bool WaitForCall() {
    for (int waited = 0; calls == 0 && waited < 10000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return calls > 0;
  }
};

// A thread woken while the firing still holds the occurrence lock finds it
// taken as soon as it services its list, and sleeps on it once more: every
// way of firing a handler wakes its thread after releasing the lock.
TEST_F(OccurrenceTest, WakersRunOnceTheFiringHasReleasedTheOccurrenceLock) {
  const struct {
    const char *what;
    int32 timeout;  // of the arming, -1: none
    std::function<MgErr(Occurrence, OccurHdlr)> fire;
  } cases[] = {
      {"fired", -1, [](Occurrence occ, OccurHdlr) { return Occur(occ); }},
      {"timed out by a call", -1, [](Occurrence, OccurHdlr h) { return OccurFireHandlerTimeout(h); }},
      {"timed out when its time came", 20, [](Occurrence, OccurHdlr) { return kErrNone; }},
      {"occurrence released", -1, [](Occurrence occ, OccurHdlr) { return DeallocOccur(occ); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Occurrence occ = NewOcc();
    RunCounter counter;
    const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
    LockWatcher watcher;
    ArmingThread armer(LockWatcher::Wake, &watcher, [&] { EXPECT_EQ(OnOccurrenceWithTimeout(h, 1, c.timeout), kErrNone); });
    ASSERT_EQ(c.fire(occ, h), kErrNone);
    ASSERT_TRUE(watcher.WaitForCall());
    EXPECT_TRUE(watcher.lockWasFree);
    EXPECT_TRUE(OccurPendingFor(armer.slot()));
  }
}

// A waker that blocks until released.
struct BlockingWaker {
  std::atomic<bool> inside{false}, release{false};
  static void Wake(void *self) {
    auto *w = static_cast<BlockingWaker *>(self);
    w->inside = true;
    while (!w->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// The waker runs outside the lock, so a change of the waker can come while
// a firing calls the old one: the change returns only once that call has,
// since its caller may then free what the old waker signals.
TEST_F(OccurrenceTest, ChangingAWakerWaitsForTheCallUnderWay) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  BlockingWaker waker;
  ArmingThread armer(BlockingWaker::Wake, &waker, [&] { EXPECT_EQ(OnOccurrence(h, 1), kErrNone); });
  std::thread firer([&] { EXPECT_EQ(Occur(occ), kErrNone); });
  while (!waker.inside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<bool> changed{false};
  std::thread changer([&] {
    EXPECT_EQ(OccurSetThreadWaker(armer.slot(), nullptr, nullptr), kErrNone);
    changed = true;
  });
  // Meanwhile the occurrences stay usable: the lock is not held.
  const Occurrence other = NewOcc();
  EXPECT_EQ(Occur(other), kErrNone);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(changed) << "the waker was changed while its call was under way";
  waker.release = true;
  firer.join();
  changer.join();
  EXPECT_TRUE(changed);
}
}  // namespace
