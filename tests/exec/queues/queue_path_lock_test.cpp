// The inline lock of the queue paths: it excludes holders of the exported
// acquire on the same lock, and two threads sharing one processor that
// hammer it do not pass it to each other through sleeps.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "exec/queues/queues_lock.h"
#include "tests/support/engine_setup.h"
#include "zr/thread.h"

namespace {
class QueuePathLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(ThMutexCreate(&mutex_, "queue path test"), kErrNone);
  }
  void TearDown() override { ThMutexDestroy(mutex_); }
  ThMutex *mutex_ = nullptr;
};

TEST_F(QueuePathLockTest, ExcludesTheExportedAcquireOnTheSameLock) {
  constexpr int kRounds = 20000;
  int32 shared = 0;  // changed only under the lock, by a read and a later write
  auto bump = [&] {
    const int32 seen = shared;
    __builtin_ia32_pause();
    shared = seen + 1;
  };
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      ThMutexAcquire(mutex_);
      bump();
      ThMutexRelease(mutex_);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    QueuePathLock hold(mutex_);
    bump();
  }
  other.join();
  EXPECT_EQ(shared, 2 * kRounds);
  EXPECT_EQ(mutex_->count, -1) << "the lock is left taken or with a waiter counted";
}

// A lock held by the exported acquire, with or without a waiter counted,
// is not taken until every earlier holder let it go, and the take leaves
// the word as the exported calls expect it.
TEST_F(QueuePathLockTest, TakesAHeldLockOnlyAfterItsRelease) {
  struct Case {
    const char *name;
    int32 earlierHolders;  // 1: held; 2: held and another thread waits for it
  };
  for (const Case &c : {Case{"held", 1}, Case{"held with a waiter", 2}}) {
    SCOPED_TRACE(c.name);
    ThMutexAcquire(mutex_);
    std::atomic<int32> released{0}, insideAfter{-1};
    std::thread waiter;
    if (c.earlierHolders == 2) {
      waiter = std::thread([&] {
        ThMutexAcquire(mutex_);
        released.fetch_add(1);
        ThMutexRelease(mutex_);
      });
      while (__atomic_load_n(&mutex_->count, __ATOMIC_SEQ_CST) < 1) std::this_thread::yield();
    }
    std::thread taker([&] {
      QueuePathLock hold(mutex_);
      insideAfter = released.load();
    });
    // Long enough for a wrong take to have happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(insideAfter.load(), -1) << "taken while held";
    released.fetch_add(1);
    ThMutexRelease(mutex_);
    taker.join();
    if (waiter.joinable()) waiter.join();
    EXPECT_GE(insideAfter.load(), 1);
    EXPECT_EQ(released.load(), c.earlierHolders);
    EXPECT_EQ(mutex_->count, -1) << "the lock is left taken or with a waiter counted";
  }
}

// Both threads run on one processor, so a holder is regularly preempted
// inside its hold. A thread that then slept on the lock would get it
// handed over on release while it is not running, and the releaser would
// sleep on its next acquire: from there on every hold would find a waiter
// counted. Giving the processor away instead lets the holder finish.
TEST_F(QueuePathLockTest, ThreadsOnOneProcessorDoNotHandTheLockOverThroughSleeps) {
  constexpr int kRounds = 30000;
  const int processor = sched_getcpu();
  ASSERT_GE(processor, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);

  int otherPinned = -1;
  int32 handedOver[2] = {0, 0};
  int32 holds = 0;
  auto hammer = [&](int side) {
    for (int i = 0; i < kRounds; ++i) {
      QueuePathLock hold(mutex_);
      // A hold long enough to be preempted in now and then.
      for (int k = 0; k < 50; ++k) __builtin_ia32_pause();
      if (__atomic_load_n(&mutex_->count, __ATOMIC_SEQ_CST) > 0) ++handedOver[side];
      ++holds;
    }
  };
  std::thread other([&] {
    otherPinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    hammer(1);
  });
  hammer(0);
  other.join();
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof before, &before), 0);

  ASSERT_EQ(otherPinned, 0);
  EXPECT_EQ(holds, 2 * kRounds);
  EXPECT_EQ(mutex_->count, -1);
  // A wait is possible when something else keeps the processor for all
  // the yields; sleeping whenever the holder was preempted (some tens of
  // times here) is the fault.
  EXPECT_LT(handedOver[0] + handedOver[1], 10)
      << "holds that found a sleeping waiter: " << handedOver[0] << " + " << handedOver[1];
}
}  // namespace
