// The entry-point pool's reservations: instances claimed in order, a
// reservation beyond the 40 instances waiting for a release, the sticky
// pool error, closing with reservations outstanding and the argument
// checks. The pools are laid out here with instances whose references the
// pool never opened (reference 0), so no VI server is involved; growth is
// the only step that opens references, and its failure is what records
// the pool error.
#include <atomic>
#include <thread>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/support/leak_check.h"
#include "tests/support/live_memory.h"
#include "tests/support/posted_calls.h"
#include "zr/memory.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_refs.h"

namespace {
// An id that names no VI reference.
constexpr uInt32 kUnknownVIRef = 0x7FFF0001;

// A pool of count free instances, allocated as the pool itself allocates.
EPPool *LaidOutPool(int32 count, uInt32 viRef, std::vector<void *> &records) {
  auto *pool = reinterpret_cast<EPPool *>(DSNewPClr(sizeof(EPPool)));
  pool->viRef = viRef;
  pool->instances = reinterpret_cast<EPInstance *>(DSNewPClr(sizeof(EPInstance) * kEPPoolMaxInstances));
  EXPECT_EQ(ThEventCreate(&pool->event, nullptr, 0), kErrNone);
  EXPECT_EQ(ThMutexCreate(&pool->mutex, "testPool"), kErrNone);
  records.assign(size_t(count), nullptr);
  for (int32 i = 0; i < count; ++i) {
    pool->instances[i].proxyCaller = &records[size_t(i)];
    pool->instances[i].free = 1;
  }
  pool->count = count;
  pool->firstTable = pool->instances[0].proxyCaller;
  return pool;
}

// Runs the main thread's posted calls until done is set; false when it
// never is (a deadlock).
bool ServeUntil(const std::atomic<bool> &done) {
  for (int64_t i = 0; i < 50000000 && !done.load(); ++i) {
    (void)RunPostedCalls();
    std::this_thread::yield();
  }
  return done.load();
}

class EPPoolTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start();
  }
  void TearDown() override {
    (void)RunPostedCalls();
    ExecTest::TearDown();
  }
  std::vector<void *> records_;
};

TEST_F(EPPoolTest, ReservationsTakeTheFirstFreeInstanceAndReleasesGiveItBack) {
  EPPool *pool = LaidOutPool(3, kUnknownVIRef, records_);
  for (int32 expected : {0, 1, 2}) {
    void *record = nullptr;
    int32 index = -1;
    ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
    EXPECT_EQ(index, expected);
    EXPECT_EQ(record, &records_[size_t(expected)]);
  }
  EXPECT_EQ(pool->reservations, 3);
  EXPECT_EQ(EPPoolRelease(pool, &records_[1], 1), kErrNone);
  void *record = nullptr;
  int32 index = -1;
  ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
  EXPECT_EQ(index, 1) << "the released instance is taken again";
  for (int32 i = 0; i < 3; ++i) EXPECT_EQ(EPPoolRelease(pool, &records_[size_t(i)], i), kErrNone);
  EXPECT_EQ(pool->reservations, 0);
  EXPECT_EQ(EPPoolClose(&pool), kErrNone);
  EXPECT_EQ(pool, nullptr) << "nothing reserved: disposed at once";
}

TEST_F(EPPoolTest, ArgumentsClosingAndEmptyPoolsAreRefused) {
  EPPool *pool = LaidOutPool(2, kUnknownVIRef, records_);
  void *record = nullptr;
  int32 index = 0;
  const struct {
    const char *what;
    EPPool *pool;
    void **record;
    int32 *index;
  } reserves[] = {{"no pool", nullptr, &record, &index},
                  {"no record out", pool, nullptr, &index},
                  {"no index out", pool, &record, nullptr}};
  for (const auto &c : reserves) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EPPoolReserve(c.pool, c.record, c.index), kErrNotAClient);
  }
  const struct {
    const char *what;
    EPPool *pool;
    void *record;
    int32 index;
  } releases[] = {{"no pool", nullptr, &records_[0], 0},
                  {"no record", pool, nullptr, 0},
                  {"index -1", pool, &records_[0], -1},
                  {"index beyond the count", pool, &records_[0], 2}};
  for (const auto &c : releases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EPPoolRelease(c.pool, c.record, c.index), kErrNotAClient);
  }
  pool->count = 0;
  EXPECT_EQ(EPPoolReserve(pool, &record, &index), kErrNotAClient) << "no instances";
  EXPECT_EQ(EPPoolRelease(pool, &records_[0], 0), kErrNotAClient);
  pool->count = 2;
  pool->closing = 1;
  EXPECT_TRUE(EPPoolIsClosing(pool));
  EXPECT_EQ(EPPoolReserve(pool, &record, &index), kErrNotAClient) << "closing";
  EXPECT_EQ(EPPoolClose(&pool), kErrNone);
  EXPECT_EQ(EPPoolClose(&pool), kErrNotAClient);
}

TEST_F(EPPoolTest, The41stReservationWaitsUntilAnInstanceIsReleased) {
  EPPool *pool = LaidOutPool(kEPPoolMaxInstances, kUnknownVIRef, records_);
  for (int32 i = 0; i < kEPPoolMaxInstances; ++i) {
    void *record = nullptr;
    int32 index = -1;
    ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
  }
  std::atomic<bool> posted{false}, done{false};
  int32 index = -1;
  MgErr result = -1;
  std::thread foreign([&] {
    void *record = nullptr;
    result = EPPoolReserve(pool, &record, &index);
    MaybeReleaseExtraEC(1);
    done = true;
  });
  // The thread asks the main thread to grow the pool; a pool of 40 cannot
  // grow, so the thread goes on waiting.
  for (int64_t i = 0; i < 50000000 && WCountPendingEvents() == 0; ++i) std::this_thread::yield();
  ASSERT_GT(WCountPendingEvents(), 0) << "the growth was posted";
  EXPECT_GE(RunPostedCalls(), 1);
  EXPECT_EQ(pool->count, kEPPoolMaxInstances);
  EXPECT_FALSE(done.load()) << "no instance is free";
  EXPECT_EQ(EPPoolRelease(pool, &records_[7], 7), kErrNone);
  EXPECT_TRUE(ServeUntil(done));
  foreign.join();
  EXPECT_EQ(result, kErrNone);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(pool->waiting, 0);
  EXPECT_EQ(pool->error, kErrNone);
  for (int32 i = 0; i < kEPPoolMaxInstances; ++i) EXPECT_EQ(EPPoolRelease(pool, &records_[size_t(i)], i), kErrNone);
  EXPECT_EQ(EPPoolClose(&pool), kErrNone);
}

TEST_F(EPPoolTest, AGrowthPostedForAThreadThatAReleaseServedHoldsTheClosedPoolUntilItRuns) {
  // The thread posts a growth and is then served by a release before the
  // main thread runs the posted call; the pool is closed meanwhile. The
  // posted call still finds the pool, and disposing it is left to that call.
  EPPool *pool = LaidOutPool(kEPPoolMaxInstances, kUnknownVIRef, records_);
  for (int32 i = 0; i < kEPPoolMaxInstances; ++i) {
    void *record = nullptr;
    int32 index = -1;
    ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
  }
  std::atomic<bool> done{false};
  int32 index = -1;
  MgErr result = -1;
  std::thread foreign([&] {
    void *record = nullptr;
    result = EPPoolReserve(pool, &record, &index);
    MaybeReleaseExtraEC(1);
    done = true;
  });
  for (int64_t i = 0; i < 50000000 && WCountPendingEvents() == 0; ++i) std::this_thread::yield();
  ASSERT_GT(WCountPendingEvents(), 0) << "the growth was posted";
  EXPECT_EQ(EPPoolRelease(pool, &records_[3], 3), kErrNone);
  for (int64_t i = 0; i < 50000000 && !done.load(); ++i) std::this_thread::yield();
  ASSERT_TRUE(done.load()) << "the release served the thread without the posted growth";
  foreign.join();
  EXPECT_EQ(result, kErrNone);
  EXPECT_EQ(index, 3);
  for (int32 i = 0; i < kEPPoolMaxInstances; ++i) EXPECT_EQ(EPPoolRelease(pool, &records_[size_t(i)], i), kErrNone);
  EXPECT_EQ(EPPoolClose(&pool), kErrNone);
  EXPECT_EQ(pool, nullptr) << "nothing reserved: the holder is done with the pool";
  // The posted growth runs now, on a pool nobody else holds: it must find
  // the pool still there (a freed one is what the sanitizer build reports)
  // and dispose of it. Where the allocator's live bytes are known (the
  // sanitizer build; the optimised build's pool keeps what is freed), the
  // run must lower them.
  const LiveMemory closed = ReadLiveMemory();
  EXPECT_GE(RunPostedCalls(), 1);
  const LiveMemory after = ReadLiveMemory();
  if (closed.heapBytes) {
    EXPECT_LT(after.heapBytes, closed.heapBytes) << "the posted growth freed the pool";
  }
}

TEST_F(EPPoolTest, AGrowthThatAddsNothingWakesNoWaiter) {
  // A full pool cannot grow. Were the pool event signalled all the same, a
  // waiting thread would wake, find nothing free and post another growth
  // at once, and the main thread would spin with it until a release; the
  // main thread itself, waiting for a release, would never sleep.
  EPPool *pool = LaidOutPool(kEPPoolMaxInstances, kUnknownVIRef, records_);
  for (int32 i = 0; i < kEPPoolMaxInstances; ++i) {
    void *record = nullptr;
    int32 index = -1;
    ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
  }
  EPPoolGrow(pool);
  EXPECT_EQ(pool->count, kEPPoolMaxInstances);
  EXPECT_EQ(pool->error, kErrNone);
  EXPECT_FALSE(ThEventWaitTimed(pool->event, 0)) << "the pool event was signalled for nothing";
  for (int32 i = 0; i < kEPPoolMaxInstances; ++i) EXPECT_EQ(EPPoolRelease(pool, &records_[size_t(i)], i), kErrNone);
  EXPECT_EQ(EPPoolClose(&pool), kErrNone);
}

TEST_F(EPPoolTest, AThreadWaitingForAnInstanceGivesUpWhenThePoolCloses) {
  // The thread waits in a full pool; the pool is closed meanwhile. It is
  // woken and answers 1018, and the pool stays until the last release,
  // not freed under the waiting thread.
  EPPool *pool = LaidOutPool(2, kUnknownVIRef, records_);
  for (int32 i = 0; i < 2; ++i) {
    void *record = nullptr;
    int32 index = -1;
    ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
  }
  std::atomic<bool> done{false};
  MgErr result = -1;
  void *record = &records_;
  int32 index = 5;
  std::thread foreign([&] {
    result = EPPoolReserve(pool, &record, &index);
    MaybeReleaseExtraEC(1);
    done = true;
  });
  for (int64_t i = 0; i < 50000000 && WCountPendingEvents() == 0; ++i) std::this_thread::yield();
  ASSERT_GT(WCountPendingEvents(), 0) << "the thread found the pool full and asked for a growth";
  EPPool *holder = pool;
  EXPECT_EQ(EPPoolClose(&holder), kErrNone);
  EXPECT_EQ(holder, pool) << "reservations outstanding: the pool lives on";
  const bool gaveUp = ServeUntil(done);
  EXPECT_TRUE(gaveUp) << "the waiting thread was never woken";
  if (!gaveUp) (void)EPPoolRelease(pool, &records_[0], 0);  // lets the thread end
  foreign.join();
  if (!gaveUp) return;
  EXPECT_EQ(result, kErrNotAClient);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(pool->waiting, 0);
  EXPECT_EQ(EPPoolRelease(pool, &records_[0], 0), kErrNone);
  EXPECT_EQ(EPPoolRelease(pool, &records_[1], 1), kErrEPPoolClosed) << "the last release disposes the pool";
}

// Threads reserve and release without pause while the main thread closes
// the pool. Releases take no lock while the pool is open, so the close and
// the releases racing with it must agree through the one word that holds
// both the reservation count and the closing flag: the pool is disposed
// exactly once, by the close (nothing reserved any more) or by the one
// release that answers 1122 (the sanitizer build reports a second disposal
// or a use after it). The threads stop reserving before the close, since
// reserving from a pool that may be gone is the caller's fault; what they
// hold at the close they release after it.
TEST_F(EPPoolTest, ReleasesRacingTheCloseDisposeThePoolOnce) {
  constexpr int kThreads = 4;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    EPPool *pool = LaidOutPool(2 * kThreads, kUnknownVIRef, records_);
    std::atomic<bool> stop{false};
    std::atomic<int> reserving{0}, rounds{0}, closedAnswers{0}, otherAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (;;) {
          ++reserving;
          if (stop.load()) {
            --reserving;
            break;
          }
          void *record = nullptr;
          int32 index = -1;
          const MgErr reserved = EPPoolReserve(pool, &record, &index);
          --reserving;
          if (reserved != kErrNone || !record) {
            ++otherAnswers;
            break;
          }
          ++rounds;
          for (int spin = 0; spin < (round % 4) * 50; ++spin) std::this_thread::yield();
          const MgErr released = EPPoolRelease(pool, record, index);
          if (released == kErrEPPoolClosed) ++closedAnswers;
          if (released != kErrNone && released != kErrEPPoolClosed) ++otherAnswers;
          if (released != kErrNone) break;
        }
        MaybeReleaseExtraEC(1);
      });
    }
    for (int64_t i = 0; i < 50000000 && rounds.load() < 20 * kThreads; ++i) std::this_thread::yield();
    stop = true;
    for (int64_t i = 0; i < 50000000 && reserving.load() > 0; ++i) std::this_thread::yield();
    EPPool *holder = pool;
    EXPECT_EQ(EPPoolClose(&holder), kErrNone);
    for (std::thread &t : threads) t.join();
    EXPECT_GE(rounds.load(), 20 * kThreads);
    EXPECT_EQ(otherAnswers.load(), 0);
    EXPECT_EQ(closedAnswers.load() + (holder == nullptr ? 1 : 0), 1) << "disposed once";
  }
}

TEST_F(EPPoolTest, AFailedGrowthIsAStickyPoolError) {
  // The pool's reference names no VI, so growing fails with 1026; the
  // error then answers every reservation, free instances or not.
  EPPool *pool = LaidOutPool(1, kUnknownVIRef, records_);
  void *record = nullptr;
  int32 index = -1;
  ASSERT_EQ(EPPoolReserve(pool, &record, &index), kErrNone);
  std::atomic<bool> done{false};
  MgErr result = -1;
  void *foreignRecord = &record;
  int32 foreignIndex = 5;
  std::thread foreign([&] {
    result = EPPoolReserve(pool, &foreignRecord, &foreignIndex);
    MaybeReleaseExtraEC(1);
    done = true;
  });
  EXPECT_TRUE(ServeUntil(done)) << "the posted growth failed and woke the thread";
  foreign.join();
  EXPECT_EQ(result, kErrBadVIRef);
  EXPECT_EQ(foreignRecord, nullptr);
  EXPECT_EQ(foreignIndex, -1);
  EXPECT_EQ(pool->count, 1);
  EXPECT_EQ(EPPoolRelease(pool, record, index), kErrNone);
  for (int32 round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(EPPoolReserve(pool, &record, &index), kErrBadVIRef) << "an instance is free, the error stays";
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(index, -1);
  }
  EXPECT_EQ(EPPoolClose(&pool), kErrNone);
}

TEST_F(EPPoolTest, TheLastReleaseOfAClosingPoolDisposesItAndAnswers1122) {
  // The second round is measured: the first may leave the thread layer's
  // one-time records behind.
  for (int32 round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    MemStatRec before, after;
    ASSERT_EQ(DSMemStats(&before), kErrNone);
    EPPool *pool = LaidOutPool(2, kUnknownVIRef, records_);
    void *records[2];
    int32 indices[2];
    for (int32 i = 0; i < 2; ++i) ASSERT_EQ(EPPoolReserve(pool, &records[i], &indices[i]), kErrNone);
    EPPool *holder = pool;
    EXPECT_EQ(EPPoolClose(&holder), kErrNone);
    EXPECT_EQ(holder, pool) << "reservations outstanding: the pool lives on";
    EXPECT_TRUE(EPPoolIsClosing(pool));
    void *record = nullptr;
    int32 index = -1;
    EXPECT_EQ(EPPoolReserve(pool, &record, &index), kErrNotAClient);
    EXPECT_EQ(EPPoolRelease(pool, records[0], indices[0]), kErrNone);
    EXPECT_EQ(EPPoolRelease(pool, records[1], indices[1]), kErrEPPoolClosed);
    ASSERT_EQ(DSMemStats(&after), kErrNone);
    if (round == 1) {
      EXPECT_EQ(after.totAllocSize, before.totAllocSize) << "the pool, its instances, event and mutex are freed";
    }
  }
}
}  // namespace

namespace {
TEST_F(EPPoolTest, APoolIsRefusedForAReferenceThatNamesNoVIAndLeavesNothingBehind) {
  const struct {
    const char *what;
    uInt32 viRef;
    MgErr error;
  } cases[] = {{"reference 0", 0, kErrArg}, {"an unknown reference", kUnknownVIRef, kErrBadVIRef}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Another thread (one started for the test taking its first steps, one
    // an earlier test stopped ending) may make or free a block between the
    // two readings, once; a refusal that leaves a block behind changes the
    // data space in every run.
    bool changed = true;
    for (int run = 0; run < kLeakCheckRuns && changed; ++run) {
      MemStatRec before, after;
      ASSERT_EQ(DSMemStats(&before), kErrNone);
      EPPool *pool = reinterpret_cast<EPPool *>(uintptr_t(1));
      EXPECT_EQ(NewEPPool(&pool, c.viRef), c.error);
      EXPECT_EQ(pool, nullptr);
      ASSERT_EQ(DSMemStats(&after), kErrNone);
      changed = after.totAllocSize != before.totAllocSize;
    }
    EXPECT_FALSE(changed) << "the data space's allocations changed in every run";
  }
  EXPECT_EQ(NewEPPool(nullptr, kUnknownVIRef), kErrArg);
}
}  // namespace
