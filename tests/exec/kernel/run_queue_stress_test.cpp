// Many producers against four execution threads: every element runs
// exactly once, and no thread stays asleep while work is queued (the wait
// for the last element is bounded; a lost wake-up leaves work behind and
// runs into the bound).
#include <atomic>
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
