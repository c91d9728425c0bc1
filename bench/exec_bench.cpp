// The execution kernel against plain C++ doing the same hand-overs, in one
// run, with the ratio of their times.
//
// Yield round trip: two clumps of the user-interface system run by the
// idle step, each yielding at every step so that the dispatch loop swaps
// them (YieldSwap), against two function
// pointers taken in turn from a mutex-guarded deque. Goal: at most 2.
//
// Hand-off: an element enqueued for an execution thread whose clump
// signals back, against a condition-variable ping-pong between two
// threads. Goal: at most 1.5.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/exec_bench_support.h"
#include "bench/ratio_reporter.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

extern "C" uInt8 bench_yield_clump[], bench_signal_clump[];
extern "C" int32 gBenchSteps, gBenchStepLimit;

namespace {
constexpr int32 kSwitchesPerIteration = 1000;
ThEvent *gHandBack = nullptr;

void ClumpYieldRoundTrip(benchmark::State &state) {
  ExecCtx *ui = ExecUIContext();
  BenchDataSpace a, b;
  for (auto _ : state) {
    gBenchSteps = 0;
    gBenchStepLimit = kSwitchesPerIteration;
    a.Root()->code = uintptr_t(bench_yield_clump);
    b.Root()->code = uintptr_t(bench_yield_clump);
    EnQ(ui->preq, a.Root());
    EnQ(ui->preq, b.Root());
    WBackground(0);  // the main loop's idle step runs the two to their end
  }
  state.SetItemsProcessed(state.iterations() * kSwitchesPerIteration);
}

int32 gDequeSteps = 0;
int32 DequeStep() { return ++gDequeSteps; }

void DequeYieldRoundTrip(benchmark::State &state) {
  std::mutex lock;
  std::deque<int32 (*)()> queue;
  for (auto _ : state) {
    gDequeSteps = 0;
    queue.push_back(DequeStep);
    queue.push_back(DequeStep);
    for (;;) {
      int32 (*step)();
      {
        std::lock_guard<std::mutex> hold(lock);
        if (queue.empty()) break;
        step = queue.front();
        queue.pop_front();
      }
      if (step() >= kSwitchesPerIteration) {
        std::lock_guard<std::mutex> hold(lock);
        queue.clear();
        continue;
      }
      std::lock_guard<std::mutex> hold(lock);
      queue.push_back(step);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSwitchesPerIteration);
}

void ExecThreadHandOff(benchmark::State &state) {
  PrEQ *preq = ESysPrEQ(2);
  if (!preq || StartESysThreads(2) != kErrNone) {
    state.SkipWithError("no execution thread");
    return;
  }
  BenchDataSpace ds;
  for (auto _ : state) {
    ds.Root()->code = uintptr_t(bench_signal_clump);
    EnQ(preq, ds.Root());
    ThEventWait(gHandBack);
  }
}

void CondVarHandOff(benchmark::State &state) {
  std::mutex lock;
  std::condition_variable toWorker, toMain;
  bool request = false, reply = false, stop = false;
  std::thread worker([&] {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      toWorker.wait(hold, [&] { return request || stop; });
      if (stop) return;
      request = false;
      reply = true;
      toMain.notify_one();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> hold(lock);
    request = true;
    toWorker.notify_one();
    toMain.wait(hold, [&] { return reply; });
    reply = false;
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  toWorker.notify_one();
  worker.join();
}

BENCHMARK(ClumpYieldRoundTrip)->UseRealTime();
BENCHMARK(DequeYieldRoundTrip)->UseRealTime();
BENCHMARK(ExecThreadHandOff)->UseRealTime();
BENCHMARK(CondVarHandOff)->UseRealTime();
}  // namespace

extern "C" void BenchClumpDone(void) { ThEventSignal(gHandBack); }

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartExecManagers()) return 1;
  if (ThEventCreate(&gHandBack, nullptr, 0) != kErrNone || InitExec() != kErrNone) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("clump yield / deque of function pointers ratio", "ClumpYieldRoundTrip/real_time",
                      "DequeYieldRoundTrip/real_time", 2.0);
  reporter.PrintRatio("execution-thread hand-off / condition variable ratio", "ExecThreadHandOff/real_time",
                      "CondVarHandOff/real_time", 1.5);
  FinishExec();
  ThEventDestroy(gHandBack);
  return 0;
}
