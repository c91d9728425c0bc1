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

// A thread remembers the units of the two refnums it used last. A close of
// either one, the one used last or the one before it, is seen by this
// thread's next operation on it, which holds no unit; the other stays
// usable and reaches its own queue.
TEST_F(UnitHazardsTest, ACloseOfEitherRememberedRefnumIsSeenByTheNextOperation) {
  for (const bool closeLastUsed : {false, true}) {
    SCOPED_TRACE(closeLastUsed ? "closing the refnum used last" : "closing the refnum used before it");
    const int32 first = OpenQueue(-1);
    const int32 second = OpenQueue(-1);
    for (int32 round = 0; round < 3; ++round) {
      Enqueue(first, round);
      Enqueue(second, 10 + round);
    }
    const int32 closed = closeLastUsed ? second : first;
    const int32 kept = closeLastUsed ? first : second;
    ASSERT_EQ(QueueClose(closed, 0, nullptr, nullptr, -1, nullptr), kErrNone);
    {
      HeldUnit unit(QueueFactory(), closed);
      EXPECT_FALSE(unit) << "an operation reached the unit of a closed refnum";
    }
    int32 value = 5;
    Waiter w;
    EXPECT_EQ(QueueInsert(closed, nullptr, kMechAtBack, &value, -1, &w.rec), kErrArg);
    Enqueue(kept, 99);
    const std::vector<int32> expected =
        closeLastUsed ? std::vector<int32>{0, 1, 2, 99} : std::vector<int32>{10, 11, 12, 99};
    EXPECT_EQ(Elements(kept), expected);
    ASSERT_EQ(QueueClose(kept, 0, nullptr, nullptr, -1, nullptr), kErrNone);
  }
}

// Refnums used in turn, more of them than a thread remembers: each
// operation reaches the queue of its own refnum, whichever ones the
// thread remembers at the moment.
TEST_F(UnitHazardsTest, OperationsOnRefnumsInTurnReachTheirOwnQueues) {
  for (const int32 queues : {1, 2, 3, 5}) {
    SCOPED_TRACE(queues);
    std::vector<int32> refnums;
    for (int32 q = 0; q < queues; ++q) refnums.push_back(OpenQueue(-1));
    // Orders that reuse the refnum used last, the one before, and others.
    const std::vector<int32> order = {0, 1, 0, 1, 2, 1, 2, 0, 3, 4, 3, 0, 4, 4, 2};
    std::vector<std::vector<int32>> expected(static_cast<size_t>(queues));
    int32 value = 0;
    for (const int32 pick : order) {
      const int32 q = pick % queues;
      Enqueue(refnums[size_t(q)], value);
      expected[size_t(q)].push_back(value++);
    }
    for (int32 q = 0; q < queues; ++q) {
      EXPECT_EQ(Elements(refnums[size_t(q)]), expected[size_t(q)]) << "queue " << q;
      ASSERT_EQ(QueueClose(refnums[size_t(q)], 0, nullptr, nullptr, -1, nullptr), kErrNone);
    }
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
