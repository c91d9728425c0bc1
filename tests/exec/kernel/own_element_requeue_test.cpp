// A clump that puts an element back on the run queue it runs from, on a
// system of four threads. Its own element needs no other thread: the
// thread that runs it takes it again once the clump returns, or, when it
// leaves its loop instead, wakes another thread for it. Any other element
// wakes a thread at once, which runs it while the clump still runs.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/exec/exec_fixture.h"

namespace {
constexpr int32 kRequeueThreads = 4;
constexpr int32 kRequeueBoundMs = 10000;

enum class Requeued {
  kOwnElementThenReturns,     // every run puts its own element back, up to the last
  kOwnElementThenLeavesLoop,  // the first run puts it back and stops its thread's loop
  kOtherElement,              // the first run queues a second element and waits for its run
};

struct RequeueCase {
  Requeued what;
  const char *name;
};

class OwnElementRequeueTest : public ExecTest, public ::testing::WithParamInterface<RequeueCase> {};

// Every thread of the queue asleep in its dequeue, so that only a wake-up
// (or the thread that runs the clump) can take what comes next.
bool AllThreadsWait(PrEQ *preq) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequeueBoundMs);
  while (std::chrono::steady_clock::now() < until) {
    if (__atomic_load_n(&preq->waiting, __ATOMIC_ACQUIRE) == kRequeueThreads) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_P(OwnElementRequeueTest, TheElementRunsAgainOnTheThreadThatOwesIt) {
  constexpr int32 kRuns = 200;
  const Requeued what = GetParam().what;
  Start("token139=4\n");
  ASSERT_EQ(ESysThreadCount(2), kRequeueThreads);
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  PrEQ *preq = ESysPrEQ(2);
  ASSERT_TRUE(AllThreadsWait(preq));
  TestDataSpace ds(1, 2);
  QE *own = WithCode(ds.Element(0), stepping_clump);
  QE *other = WithCode(ds.Element(1), stepping_clump);
  ThEvent *done = nullptr, *otherRan = nullptr;
  ASSERT_EQ(ThEventCreate(&done, nullptr, 0), kErrNone);
  ASSERT_EQ(ThEventCreate(&otherRan, nullptr, 0), kErrNone);
  std::atomic<int32> runs{0};
  std::atomic<ThThread *> firstThread{nullptr}, laterThread{nullptr};
  std::atomic<bool> otherRanDuringClump{false};
  gClumpStep = [&](QE *qe, ExecCtx *ctx) -> int32 {
    ThThread *self = ThThreadGetCurrent();
    if (qe == other) {
      ThEventSignal(otherRan);
      return 0;
    }
    const int32 run = runs.fetch_add(1) + 1;
    if (run == 1) firstThread = self;
    const int32 last = what == Requeued::kOwnElementThenReturns ? kRuns : 2;
    if (run > 1 && self != firstThread.load()) laterThread = self;
    if (run == last) {
      ThEventSignal(done);
      return 0;
    }
    if (what == Requeued::kOtherElement) {
      EnQ(preq, other);
      otherRanDuringClump = ThEventWaitTimedAlone(otherRan, kRequeueBoundMs);
      ThEventSignal(done);
      return 0;
    }
    EnQ(preq, qe);
    if (what == Requeued::kOwnElementThenLeavesLoop) __atomic_store_n(&ctx->running, 0, __ATOMIC_RELEASE);
    return 0;
  };
  EnQ(preq, own);
  ASSERT_TRUE(ThEventWaitTimedAlone(done, kRequeueBoundMs)) << runs.load() << " runs; " << preq->main->count << " queued";
  switch (what) {
    case Requeued::kOwnElementThenReturns:
      EXPECT_EQ(runs.load(), kRuns);
      EXPECT_EQ(laterThread.load(), nullptr) << "another thread was woken for the element";
      break;
    case Requeued::kOwnElementThenLeavesLoop:
      EXPECT_EQ(runs.load(), 2);
      EXPECT_NE(laterThread.load(), nullptr) << "the thread that left ran it again";
      break;
    case Requeued::kOtherElement:
      EXPECT_EQ(runs.load(), 1);
      EXPECT_TRUE(otherRanDuringClump.load()) << "no thread was woken for the other element";
      break;
  }
  FinishExec();  // the threads are gone before the step and the events
  gClumpStep = nullptr;
  ThEventDestroy(done);
  ThEventDestroy(otherRan);
}

INSTANTIATE_TEST_SUITE_P(Requeues, OwnElementRequeueTest,
                         ::testing::Values(RequeueCase{Requeued::kOwnElementThenReturns, "OwnElementThenReturns"},
                                           RequeueCase{Requeued::kOwnElementThenLeavesLoop,
                                                       "OwnElementThenLeavesLoop"},
                                           RequeueCase{Requeued::kOtherElement, "OtherElement"}),
                         [](const ::testing::TestParamInfo<RequeueCase> &info) { return info.param.name; });
}  // namespace
