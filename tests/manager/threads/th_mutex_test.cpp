// ThMutex: exclusion under contention, the release-before-wait hand-over,
// NULL and bad records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "manager/threads/thread_internal.h"
#include "platform/process/debug_output.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
class ThMutexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
};

TEST_F(ThMutexTest, NewMutexIsFreeAndComesBackFree) {
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "test"), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->tag, FourCharTag("Mutx"));
  EXPECT_EQ(m->count, -1);
  ThMutexAcquire(m);
  EXPECT_EQ(m->count, 0);
  ThMutexRelease(m);
  EXPECT_EQ(m->count, -1);
  EXPECT_EQ(ThMutexDestroy(m), 0);
}

// An uncontended lock never touches the OS event: no signal is left on it.
TEST_F(ThMutexTest, UncontendedUseLeavesEventQuiet) {
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "quiet"), 0);
  for (int i = 0; i < 1000; ++i) {
    ThMutexAcquire(m);
    ThMutexRelease(m);
  }
  EXPECT_EQ(platform::OsWaitAny(&m->event->os, 1, 0, false, nullptr), platform::WaitResult::kTimeout);
  EXPECT_EQ(m->event->waiters, 0);
  ThMutexDestroy(m);
}

// Guards against lost wake-ups and double ownership: eight threads add to a
// plain counter under the lock, and no increment may go missing.
TEST_F(ThMutexTest, EightThreadsCountExactly) {
  constexpr int kThreads = 8;
  constexpr int kIterations = 20000;
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "counter"), 0);
  long counter = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIterations; ++i) {
        ThMutexLock hold(m);
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++counter;
        inside.fetch_sub(1);
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, long(kThreads) * kIterations);
  EXPECT_EQ(m->count, -1);
  ThMutexDestroy(m);
}

// A release that lands between a contender's increment and its wait leaves
// the event free: the contender's wait then passes without blocking.
TEST_F(ThMutexTest, ReleaseBeforeWaitLetsAcquirerThrough) {
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "handover"), 0);
  ThMutexAcquire(m);                               // the owner
  ASSERT_NE(__atomic_fetch_add(&m->count, 1, __ATOMIC_SEQ_CST), -1);  // the contender's step 1
  ThMutexRelease(m);                               // the owner leaves first
  auto waited = std::async(std::launch::async, [m] { ThEventWait(m->event); });
  if (waited.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ThEventSignal(m->event);  // unblock the helper before failing
    waited.wait();
    FAIL() << "the contender blocked although the lock was released";
  }
  ThMutexRelease(m);  // the contender, now owner, leaves
  EXPECT_EQ(m->count, -1);
  ThMutexDestroy(m);
}

// A contender that really sleeps is woken by the release.
TEST_F(ThMutexTest, SleepingAcquirerIsWokenByRelease) {
  ThMutex *m = nullptr;
  ASSERT_EQ(ThMutexCreate(&m, "sleeper"), 0);
  ThMutexAcquire(m);
  std::atomic<bool> got{false};
  std::thread contender([&] {
    ThMutexAcquire(m);
    got = true;
    ThMutexRelease(m);
  });
  while (__atomic_load_n(&m->event->waiters, __ATOMIC_SEQ_CST) == 0) std::this_thread::yield();
  EXPECT_FALSE(got);
  ThMutexRelease(m);
  contender.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(m->count, -1);
  ThMutexDestroy(m);
}

// A mutex made in storage of the caller's starts free, excludes like an
// allocated one, and is finished once: a second finish finds no live mutex.
TEST_F(ThMutexTest, MutexMadeInPlaceExcludesAndFinishesOnce) {
  ThMutex m{};
  ASSERT_EQ(ThMutexInitAt(&m), 0);
  EXPECT_EQ(m.tag, FourCharTag("Mutx"));
  EXPECT_EQ(m.count, -1);
  ASSERT_NE(m.event, nullptr);
  constexpr int kThreads = 4;
  constexpr int kIterations = 20000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIterations; ++i) {
        ThMutexLock hold(&m);
        ++counter;
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(counter, long(kThreads) * kIterations);
  EXPECT_EQ(m.count, -1);
  EXPECT_TRUE(ThMutexFinishAt(&m));
  EXPECT_EQ(m.tag, 0u);
  std::string text = CaptureDebugOutput([&] { EXPECT_FALSE(ThMutexFinishAt(&m)); });
  EXPECT_NE(text.find("bad mutex verifier"), std::string::npos) << text;
}

TEST_F(ThMutexTest, NullMutexIsIgnored) {
  ThMutexAcquire(nullptr);
  ThMutexRelease(nullptr);
  EXPECT_EQ(ThMutexDestroy(nullptr), 0);
  ThMutexLock hold(nullptr);
}

TEST_F(ThMutexTest, DestroyWithWrongTagWarnsAndLeavesRecord) {
  ThMutex fake{};
  fake.count = -1;
  fake.tag = FourCharTag("Evnt");
  std::string text = CaptureDebugOutput([&] { EXPECT_EQ(ThMutexDestroy(&fake), 0); });
  EXPECT_NE(text.find("bad mutex verifier in ThMutexDestroy"), std::string::npos) << text;
  EXPECT_EQ(fake.tag, FourCharTag("Evnt"));
}
}  // namespace
