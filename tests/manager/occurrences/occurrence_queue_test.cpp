// The lock-free firing queue: four producers and two drainers lose no
// firing; a full queue refuses with 70 and asks the countdown to drain.
#include <chrono>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "tests/manager/occurrences/occurrence_fixture.h"

namespace {
// Each producer owns an occurrence and a handler for any thread (which
// runs on whichever drainer fires it). A producer posts a number, records
// a firing, and before its next post waits until the handler has seen
// that number: a lost or misdirected firing leaves it waiting.
struct Producer {
  Occurrence occ = 0;
  OccurHdlr h = 0;
  std::atomic<int> posted{0};
  std::atomic<int> seen{0};
  static void Run(void *self) {
    auto *p = static_cast<Producer *>(self);
    p->seen.store(p->posted.load());
    EXPECT_EQ(OnOccurrence(p->h, 0), kErrNone);  // a firing since the load runs this again
  }
};

TEST_F(OccurrenceTest, FourProducersTwoDrainersLoseNoFiring) {
  constexpr int kProducers = 4, kDrainers = 2, kPosts = 3000;
  Producer producers[kProducers];
  for (Producer &p : producers) {
    p.occ = NewOcc();
    p.h = Track([&] { return AllocOccurHdlrAnyThread(p.occ, Producer::Run, &p); });
    ASSERT_EQ(OnOccurrence(p.h, 0), 0);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> stuck{0};
  std::vector<std::thread> threads;
  for (int d = 0; d < kDrainers; ++d)
    threads.emplace_back([&] {
      while (!stop.load()) {
        if (!OccurPendingFor(kOccurAnyThreadList)) std::this_thread::yield();
        EXPECT_EQ(ServiceOccurrences(kOccurAnyThreadList), kErrNone);
      }
    });
  for (int k = 0; k < kProducers; ++k)
    threads.emplace_back([&p = producers[k], &stuck, k] {
      // Half the producers wait for every post to be seen, so that any one
      // lost firing shows; the others wait for every tenth only, so that
      // entries of several producers also sit behind one another.
      const int every = k % 2 ? 10 : 1;
      for (int i = 1; i <= kPosts; ++i) {
        p.posted.store(i);
        ASSERT_EQ(InterruptSafeOccur(p.occ), 0);
        if (i % every && i != kPosts) continue;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (p.seen.load() < i) {
          if (std::chrono::steady_clock::now() > deadline) {
            ++stuck;
            return;
          }
          std::this_thread::yield();
        }
      }
    });
  for (size_t i = kDrainers; i < threads.size(); ++i) threads[i].join();
  stop = true;
  for (int d = 0; d < kDrainers; ++d) threads[d].join();
  EXPECT_EQ(stuck.load(), 0);
  for (Producer &p : producers) EXPECT_EQ(p.seen.load(), kPosts);
  EXPECT_FALSE(OccurPendingFor(kOccurAnyThreadList));
}

// A producer that found the first entries busy publishes further on; if
// those entries are taken meanwhile, its entry waits behind free ones. It
// must still count as pending and be drained.
TEST_F(OccurrenceTest, EntryBehindFreeEntriesIsDrained) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlrAnyThread(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  __atomic_store_n(&gOcc.queue->entries[5], uInt64(occ) << 32 | 1, __ATOMIC_SEQ_CST);
  __atomic_add_fetch(&gOcc.queue->filled, 1, __ATOMIC_SEQ_CST);
  EXPECT_TRUE(OccurPendingFor(MyList()));
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_FALSE(OccurPendingFor(MyList()));
}

TEST_F(OccurrenceTest, FullQueueRefusesAndAsksForADrain) {
  int32 countdown = 5;
  OccurSetCountdownCounter(&countdown);
  std::vector<Occurrence> occs;
  for (int i = 0; i < kOccQueueEntries + 1; ++i) occs.push_back(NewOcc());
  for (int i = 0; i < 1013; ++i) ASSERT_EQ(InterruptSafeOccur(occs[i]), 0);
  EXPECT_EQ(countdown, 5);
  ASSERT_EQ(InterruptSafeOccur(occs[1013]), 0);
  EXPECT_EQ(countdown, 0);
  for (int i = 1014; i < kOccQueueEntries; ++i) ASSERT_EQ(InterruptSafeOccur(occs[i]), 0);
  EXPECT_EQ(InterruptSafeOccur(occs.back()), 70);
  EXPECT_EQ(InterruptSafeOccur(occs[7]), 0);  // still merges
  countdown = 5;
  EXPECT_EQ(InterruptSafeOccur(occs[1020]), 0);  // a merge near the end asks too
  EXPECT_EQ(countdown, 0);
  OccurSetCountdownCounter(nullptr);
  // One drain fires every waiting occurrence.
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlrAnyThread(occs[500], RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(ServiceOccurrences(MyList()), 0);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_FALSE(OccurPendingFor(MyList()));
}
}  // namespace
