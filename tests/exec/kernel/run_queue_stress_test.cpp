// Many producers against four execution threads, and many elements woken
// by one occurrence: every element runs exactly once, and no thread stays
// asleep while work is queued (the waits are bounded; a lost wake-up
// leaves work behind and runs into the bound).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/exec/exec_fixture.h"

namespace {
using RunQueueStressTest = ExecTest;

TEST_F(RunQueueStressTest, EightProducersTwentyThousandElementsFourThreads) {
  constexpr int32 kProducers = 8;
  constexpr int32 kElements = 20000;
  Start("token139=4\n");
  ASSERT_EQ(ESysThreadCount(2), 4);
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  TestDataSpace ds(1, kElements);
  std::vector<std::atomic<int32>> runs(kElements);
  std::atomic<int32> total{0};
  ThEvent *done = nullptr;
  ASSERT_EQ(ThEventCreate(&done, nullptr, 0), kErrNone);
  gClumpStep = [&](QE *qe, ExecCtx *ctx) -> int32 {
    runs[size_t(qe->index - 3)].fetch_add(1);
    EXPECT_EQ(ctx->system, 2);
    if (total.fetch_add(1) + 1 == kElements) ThEventSignal(done);
    return 0;
  };
  PrEQ *preq = ESysPrEQ(2);
  std::vector<std::thread> producers;
  for (int32 p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int32 i = p; i < kElements; i += kProducers) EnQ(preq, WithCode(ds.Element(i), stepping_clump));
    });
  }
  for (std::thread &t : producers) t.join();
  const bool finished = ThEventWaitTimed(done, 120000);
  EXPECT_TRUE(finished) << total.load() << " of " << kElements << " ran; " << preq->main->count << " left queued";
  int32 wrong = 0;
  for (int32 i = 0; i < kElements; ++i) wrong += runs[size_t(i)].load() != 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(preq->main->count, 0);
  FinishExec();  // the threads are gone before the elements and the step
  gClumpStep = nullptr;
  ThEventDestroy(done);
}
}  // namespace

namespace {
using OccurrenceWakeStressTest = ExecTest;

void Schedule(void *element) { SchedQE(static_cast<QE *>(element)); }

// Sixteen elements of one system wait on one occurrence through handlers
// that schedule them; each firing queues all sixteen handlers on the
// system's list at once, and the thread woken to service it schedules
// every element onto its own queue. That thread takes one element and must
// pass the wake-up on for the others: none may wait for a later firing.
TEST_F(OccurrenceWakeStressTest, EveryElementWokenByOneFiringRunsBeforeTheNext) {
  constexpr int32 kElements = 16;
  constexpr int32 kFirings = 2000;
  Start("token139=4\n");
  ASSERT_EQ(ESysThreadCount(2), 4);
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  TestDataSpace ds(1, kElements);
  const Occurrence occ = AllocOccur();
  ASSERT_NE(occ, 0u);
  std::vector<OccurHdlr> handlers;
  for (int32 i = 0; i < kElements; ++i) {
    handlers.push_back(AllocOccurHdlr(occ, Schedule, WithCode(ds.Element(i), stepping_clump)));
    ASSERT_NE(handlers.back(), 0u);
  }
  std::atomic<int32> runs{0};
  ThEvent *roundDone = nullptr;
  ASSERT_EQ(ThEventCreate(&roundDone, nullptr, 0), kErrNone);
  // Each run waits for the next firing again before it counts, so that a
  // whole round counted means every handler is armed.
  gClumpStep = [&](QE *qe, ExecCtx *) -> int32 {
    const int32 done = runs.load() / kElements;
    if (done < kFirings) {
      EXPECT_EQ(OnOccurrence(handlers[size_t(qe->index - 3)], 1), kErrNone);
    }
    if ((runs.fetch_add(1) + 1) % kElements == 0) ThEventSignal(roundDone);
    return 0;
  };
  PrEQ *preq = ESysPrEQ(2);
  for (int32 i = 0; i < kElements; ++i) EnQ(preq, ds.Element(i));
  int32 firings = 0;
  for (; firings <= kFirings; ++firings) {
    if (!ThEventWaitTimed(roundDone, 60000) || runs.load() != (firings + 1) * kElements) break;
    if (firings < kFirings) {
      ASSERT_EQ(Occur(occ), kErrNone);
    }
  }
  EXPECT_EQ(firings, kFirings + 1) << runs.load() << " runs; " << preq->main->count << " elements left queued";
  FinishExec();  // the threads are gone before the handlers and the step
  for (OccurHdlr h : handlers) EXPECT_EQ(DeallocOccurHdlr(h), kErrNone);
  EXPECT_EQ(DeallocOccur(occ), kErrNone);
  gClumpStep = nullptr;
  ThEventDestroy(roundDone);
}
}  // namespace

namespace {
// The work comes as an element queued from outside or as an occurrence
// fired from outside, to a system of one thread or of four.
struct WakeCase {
  bool viaOccurrence;
  int32 threads;
};
class LoneThreadWakeTest : public ExecTest, public ::testing::WithParamInterface<WakeCase> {};

void SpinFor(int32 microseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}

void ScheduleAgain(void *element) { SchedQE(static_cast<QE *>(element)); }

// One piece of work at a time, so that nothing but the wake-up for that
// work can end the threads' wait. Each piece comes a varying moment after
// the last one ran: before the thread looks at its queue again, while it
// looks without sleeping, as it goes to sleep and once it sleeps. With
// four threads, the others sleep meanwhile: a wake-up that finds the
// thread that just ran still awake must reach a sleeping one, or the work
// must be taken by the one awake. The work is an element queued
// from outside, or an occurrence fired from outside whose handler, on the
// system's own list, schedules the element. Two elements take turns, so
// that the one queued has finished its last run.
TEST_P(LoneThreadWakeTest, WorkArrivingAtAnyMomentOfTheWaitIsTaken) {
  constexpr int32 kDelaysUs[] = {0, 1, 2, 3, 5, 8, 12, 20, 35, 60, 150};
  constexpr int32 kRounds = 1100;
  const bool viaOccurrence = GetParam().viaOccurrence;
  const int32 threads = GetParam().threads;
  Start("token139=" + std::to_string(threads) + "\n");
  ASSERT_EQ(ESysThreadCount(2), threads);
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  TestDataSpace ds(1, 2);
  const Occurrence occ = AllocOccur();
  ASSERT_NE(occ, 0u);
  OccurHdlr handlers[2];
  for (int32 i = 0; i < 2; ++i) {
    handlers[i] = AllocOccurHdlr(occ, ScheduleAgain, WithCode(ds.Element(i), stepping_clump));
    ASSERT_NE(handlers[i], 0u);
  }
  ThEvent *ran = nullptr;
  ASSERT_EQ(ThEventCreate(&ran, nullptr, 0), kErrNone);
  std::atomic<int32> runs{0};
  // A run arms the other element's handler, on this thread's list, before
  // it tells the test that it ran.
  gClumpStep = [&](QE *qe, ExecCtx *) -> int32 {
    if (viaOccurrence) {
      EXPECT_EQ(OnOccurrence(handlers[1 - (qe->index - 3)], 1), kErrNone);
    }
    runs.fetch_add(1);
    ThEventSignal(ran);
    return 0;
  };
  PrEQ *preq = ESysPrEQ(2);
  int32 round = 0;
  for (; round < kRounds; ++round) {
    SpinFor(kDelaysUs[round % std::size(kDelaysUs)]);
    if (round == 0 || !viaOccurrence) {
      EnQ(preq, ds.Element(round % 2));
    } else {
      ASSERT_EQ(Occur(occ), kErrNone);
    }
    if (!ThEventWaitTimedAlone(ran, 10000)) break;
  }
  EXPECT_EQ(round, kRounds) << "no run within 10 s after a wait of "
                            << kDelaysUs[round % std::size(kDelaysUs)] << " us; " << runs.load() << " runs, "
                            << preq->main->count << " elements queued";
  FinishExec();  // the thread is gone before the handlers and the step
  for (OccurHdlr h : handlers) EXPECT_EQ(DeallocOccurHdlr(h), kErrNone);
  EXPECT_EQ(DeallocOccur(occ), kErrNone);
  gClumpStep = nullptr;
  ThEventDestroy(ran);
}

INSTANTIATE_TEST_SUITE_P(Work, LoneThreadWakeTest,
                         ::testing::Values(WakeCase{false, 1}, WakeCase{true, 1}, WakeCase{false, 4},
                                           WakeCase{true, 4}),
                         [](const ::testing::TestParamInfo<WakeCase> &info) {
                           return std::string(info.param.viaOccurrence ? "FiredOccurrence" : "QueuedElement") +
                                  (info.param.threads == 1 ? "" : "FourThreads");
                         });
}  // namespace
