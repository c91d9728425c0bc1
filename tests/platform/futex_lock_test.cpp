// The futex lock: one holder at a time however many threads contend, and
// a thread asleep on a held lock goes on once it is let go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads/futex_lock.h"

namespace {
using platform::FutexLock;

// Threads take the lock in turn to add to a plain counter: no addition is
// lost and no thread finds another inside, for a few mixes of threads and
// takes, short holds (the free take) and holds that yield inside (so that
// others sleep on the lock).
TEST(FutexLockTest, HoldsOneThreadAtATime) {
  struct Case {
    int threads;
    int takes;
    bool yieldInside;
  } cases[] = {{2, 20000, false}, {4, 20000, false}, {3, 300, true}, {6, 200, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.takes << " takes, yield " << c.yieldInside);
    FutexLock lock;
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < c.threads; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < c.takes; ++i) {
          std::lock_guard<FutexLock> hold(lock);
          if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
          if (c.yieldInside) std::this_thread::yield();
          ++counter;
          inside.fetch_sub(1);
        }
      });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(counter, long(c.threads) * c.takes);
    EXPECT_EQ(overlaps.load(), 0);
  }
}

// A thread that finds the lock held waits until it is let go, then takes
// it.
TEST(FutexLockTest, WaiterGoesOnWhenLetGo) {
  FutexLock lock;
  std::atomic<bool> entered{false};
  lock.lock();
  std::thread waiter([&] {
    std::lock_guard<FutexLock> hold(lock);
    entered = true;
  });
  // Time for the waiter to reach its sleep; it must not pass meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(entered.load());
  lock.unlock();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!entered && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!entered) {
    waiter.detach();  // asleep for good: the let-go did not wake it
    FAIL() << "the waiter was not woken";
  }
  waiter.join();
}
}  // namespace
