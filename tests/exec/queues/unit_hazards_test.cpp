// Units held by operations without a lock: a close never frees a unit that
// an operation on another thread still holds, and operations racing the
// close of their refnum answer either as before the close or as after it.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "tests/exec/queues/queues_fixture.h"
#include "tests/support/live_memory.h"

namespace {
using UnitHazardsTest = QueuesTest;

constexpr auto kBound = std::chrono::seconds(60);  // only a hang runs into it

// The unit's destroyed flag, read under its mutex.
bool Destroyed(MechUnit *unit) {
  QueuePathLock hold(unit->mutex);
  return unit->destroyed != 0;
}

TEST_F(UnitHazardsTest, ARefnumClosedOrNeverOpenedHoldsNoUnit) {
  const int32 refnum = OpenQueue(-1);
  ASSERT_EQ(QueueClose(refnum, 0, nullptr, nullptr, -1, nullptr), kErrNone);
  for (int32 r : {refnum, 0, 0x7654321}) {
    SCOPED_TRACE(r);
    HeldUnit unit(QueueFactory(), r);
    EXPECT_FALSE(unit);
  }
}

// Records are never freed: a thread that ends must give its record back,
// or a program that starts threads one after another grows without end.
TEST_F(UnitHazardsTest, ThreadsOneAfterAnotherShareOneRecord) {
  const int32 refnum = OpenQueue(-1);
  std::vector<const UnitHazardRecord *> records;
  for (int32 t = 0; t < 20; ++t) {
    std::thread([&] {
      Enqueue(refnum, t);
      records.push_back(UnitHazardRecordOfThread());
    }).join();
  }
  for (const UnitHazardRecord *r : records) EXPECT_EQ(r, records[0]);
  EXPECT_EQ(Elements(refnum).size(), 20u);
}

// A close on another thread marks the held unit destroyed, then waits: the
// unit stays readable (a sanitizer build reports a read of a freed unit)
// until the operation lets it go, and only then does the close return.
TEST_F(UnitHazardsTest, ACloseWaitsForTheOperationThatHoldsTheUnit) {
  const int32 refnum = OpenQueue(-1);
  Enqueue(refnum, 7);
  std::optional<HeldUnit> held(std::in_place, QueueFactory(), refnum);
  ASSERT_TRUE(*held);
  MechUnit *unit = held->Get();
  std::atomic<bool> returned{false};
  MgErr closeErr = -1;
  std::thread closer([&] {
    closeErr = QueueClose(refnum, 0, nullptr, nullptr, -1, nullptr);
    returned.store(true);
  });
  const auto giveUp = std::chrono::steady_clock::now() + kBound;
  while (!Destroyed(unit) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_TRUE(Destroyed(unit));
  EXPECT_EQ(unit->buffer.Count(), 0) << "the close emptied the unit it could not free yet";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load()) << "the close freed a unit still held";
  held.reset();
  closer.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(closeErr, kErrNone);
}

// Threads insert, remove and ask the status of the queue that is open at
// the moment, while this thread opens and closes queue after queue. Each
// call answers as on a live queue or as on a closed refnum (1); nothing
// reads a freed unit, and every unit is freed once its queue is closed.
TEST_F(UnitHazardsTest, OperationsRacingClosesSeeALiveOrAClosedQueue) {
  constexpr int32 kQueues = 300;
  constexpr int32 kWorkers = 3;
  const LiveMemory before = ReadLiveMemory();
  std::atomic<int32> current{0};
  std::atomic<bool> stop{false};
  std::atomic<int32> onLive{0}, onClosed{0}, unexpected{0};
  auto worker = [&](int32 seed) {
    Waiter inserter, remover;
    int32 step = seed;
    while (!stop.load()) {
      const int32 refnum = current.load();
      if (!refnum) continue;
      MgErr err;
      bool live;
      switch (step++ % 3) {
        case 0: {
          int32 value = step;
          err = QueueInsert(refnum, nullptr, kMechAtBack, &value, -1, &inserter.rec);
          live = err == kErrCompletedWithoutWait;
          break;
        }
        case 1:
          // Finds an element, or waits until the close releases it.
          err = QueueRemove(refnum, &remover.buffer, -1, &remover.rec, nullptr, 0);
          live = err == kErrCompletedWithoutWait || err == kErrNone;
          break;
        default: {
          int32 count = -1;
          err = QueueStatus(refnum, nullptr, nullptr, nullptr, &count, nullptr, nullptr, -1, nullptr, 0);
          live = err == kErrNone && count >= 0;
          break;
        }
      }
      if (live)
        onLive.fetch_add(1);
      else if (err == kErrArg)
        onClosed.fetch_add(1);
      else
        unexpected.fetch_add(1);
    }
  };
  std::vector<std::thread> workers;
  for (int32 w = 0; w < kWorkers; ++w) workers.emplace_back(worker, w);
  for (int32 q = 0; q < kQueues; ++q) {
    const int32 refnum = OpenQueue(-1);
    ASSERT_NE(refnum, 0);
    current.store(refnum);
    const int32 seen = onLive.load();
    const auto giveUp = std::chrono::steady_clock::now() + kBound;
    while (onLive.load() - seen < 3 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    EXPECT_EQ(QueueClose(refnum, 0, nullptr, nullptr, -1, nullptr), kErrNone);
  }
  stop.store(true);
  for (std::thread &t : workers) t.join();
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_GE(onLive.load(), 3 * kQueues);
  EXPECT_GT(onClosed.load(), 0) << "no operation met a closed refnum: the race was not run";
  const LiveMemory after = ReadLiveMemory();
  EXPECT_EQ(after.azHandles, before.azHandles);
  EXPECT_EQ(after.dsHandles, before.dsHandles);
}
}  // namespace
