// A subVI call against plain C++ doing the same copies under a mutex, in
// one run, with the ratio of their times.
//
// SubVI call: a free callee of the caller's own system, one I32 in and
// out. The caller's clump enters the callee (VIEntrance), the thread runs
// the callee's clump, which copies the value in, adds one, copies it out
// and leaves (VIExit), and the caller's clump goes on: three clump calls
// as the dispatch loop makes them. Against it: a function that copies the
// value in, adds one and copies it out under a std::mutex. Goal: at most 8.
#include <benchmark/benchmark.h>

#include <mutex>

#include "bench/exec_bench_support.h"
#include "bench/ratio_reporter.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/subvi.h"
#include "zr/thread.h"

extern "C" uInt8 bench_caller_clump[], bench_callee_clump[];
extern "C" VIEntryRec *gBenchRecord;
extern "C" uintptr_t gBenchEntryCode;
extern "C" int32 gBenchIn, gBenchResult;

namespace {
// A subVI's data space runs in its caller's execution system.
struct SubVIDataSpace : BenchDataSpace {
  SubVIDataSpace() { DSField<uInt8>(bytes, ZR_DS_EXEC_SYSTEM) = kDSSameAsCaller; }
};

void SubVICall(benchmark::State &state) {
  ExecCtx *ctx = ExecUIContext();
  SubVIDataSpace caller, callee;
  VIEntryRec *record = DSEntryRecord(callee.bytes);
  if (InitVIEntryRec(record, false, false) != kErrNone) {
    state.SkipWithError("no entry record");
    return;
  }
  record->entry.dataSpace = callee.bytes;
  record->entry.index = 2;
  gBenchRecord = record;
  gBenchEntryCode = uintptr_t(bench_callee_clump);
  QE *qe = DSRootElement(caller.bytes);
  qe->runningCtx = ctx;
  for (auto _ : state) {
    ++gBenchIn;
    const uintptr_t entry = zr_call_clump(uintptr_t(bench_caller_clump), qe, caller.bytes, ctx, 0);
    const uintptr_t resume = zr_call_clump(entry, ctx->current, callee.bytes, ctx, 0);
    (void)zr_call_clump(resume, ctx->current, caller.bytes, ctx, 0);
    benchmark::DoNotOptimize(gBenchResult);
  }
  if (gBenchResult != gBenchIn + 1) state.SkipWithError("the call did not return its result");
  ctx->current = nullptr;
  DisposeVIEntryRec(record);
}

std::mutex gCalleeLock;
int32 gCalleeValue = 0;

[[gnu::noinline]] int32 MutexCall(int32 in) {
  std::lock_guard<std::mutex> hold(gCalleeLock);
  gCalleeValue = in;
  const int32 out = gCalleeValue + 1;
  benchmark::DoNotOptimize(gCalleeValue);
  return out;
}

void DirectCallUnderMutex(benchmark::State &state) {
  int32 in = 0;
  for (auto _ : state) {
    const int32 out = MutexCall(++in);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(SubVICall);
BENCHMARK(DirectCallUnderMutex);
}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartExecManagers()) return 1;
  if (InitExec() != kErrNone) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("subVI call / direct call under a mutex ratio", "SubVICall", "DirectCallUnderMutex", 8.0);
  FinishExec();
  return 0;
}
