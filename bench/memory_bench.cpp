// DS handles against the C library's allocator, in one run, with the ratio
// of their times (goals for a build without sanitizers):
//  - a mix of allocations, resizes and disposals through DSNewHandle,
//    DSSetHandleSize and DSDisposeHandle and through malloc, realloc and
//    free: at most 1.5;
//  - one handle grown 8 bytes at a time, and a block grown the same way by
//    realloc: at most 1.5;
//  - DSGetHandleSize with 1 000 000 live handles against 1 000: at most
//    1.5, validation staying flat however many handles there are.
//
// The pool under the zones replaces malloc in the whole program, so the C
// library's own allocator is called by its internal names: measured
// through malloc, the pool would be compared with itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/ratio_reporter.h"
#include "zr/memory.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);
}

namespace {

constexpr int kSlots = 256;

// A fixed pseudo-random sequence of sizes, the same for both sides.
struct SizeSequence {
  uInt32 state = 12345;
  int32 Next() {
    state = state * 1103515245u + 12345u;
    const uInt32 r = state >> 8;
    // Mostly small values, now and then a larger array.
    return (r & 15) == 0 ? int32(r % 4096) : int32(r % 96);
  }
};

void DSHandleMix(benchmark::State &state) {
  UHandle slots[kSlots] = {};
  SizeSequence sizes;
  int i = 0;
  for (auto _ : state) {
    UHandle &h = slots[i++ & (kSlots - 1)];
    const int32 size = sizes.Next();
    if (!h) {
      h = DSNewHandle(size_t(size));
    } else if (size % 3 == 0) {
      DSDisposeHandle(h);
      h = nullptr;
    } else {
      (void)DSSetHandleSize(h, size);
    }
    benchmark::DoNotOptimize(h);
  }
  for (UHandle h : slots) DSDisposeHandle(h);
}

void MallocMix(benchmark::State &state) {
  void *slots[kSlots] = {};
  SizeSequence sizes;
  int i = 0;
  for (auto _ : state) {
    void *&p = slots[i++ & (kSlots - 1)];
    const int32 size = sizes.Next();
    if (!p) {
      p = __libc_malloc(size_t(size));
    } else if (size % 3 == 0) {
      __libc_free(p);
      p = nullptr;
    } else {
      void *grown = __libc_realloc(p, size_t(size));
      if (grown || size == 0) p = grown;
    }
    benchmark::DoNotOptimize(p);
  }
  for (void *p : slots) __libc_free(p);
}

// Growth by small steps, as appending to a handle does: 8 bytes at a time
// up to kGrowthLimit, then back to 8 bytes and up again.
constexpr int32 kGrowthStep = 8;
constexpr int32 kGrowthLimit = 64 << 10;

int32 NextGrowthSize(int32 size) { return size < kGrowthLimit ? size + kGrowthStep : kGrowthStep; }

void DSHandleGrowth(benchmark::State &state) {
  UHandle h = DSNewHandle(0);
  int32 size = 0;
  for (auto _ : state) {
    size = NextGrowthSize(size);
    (void)DSSetHandleSize(h, size);
    benchmark::DoNotOptimize(*h);
  }
  DSDisposeHandle(h);
}

void ReallocGrowth(benchmark::State &state) {
  void *p = __libc_malloc(0);
  int32 size = 0;
  for (auto _ : state) {
    size = NextGrowthSize(size);
    if (void *grown = __libc_realloc(p, size_t(size))) p = grown;
    benchmark::DoNotOptimize(p);
  }
  __libc_free(p);
}

// DSGetHandleSize over a sample of live handles: kSampleRuns runs of
// kSampleRunLength neighbours (by address), the runs spread evenly over
// all live handles and visited in turn, so that consecutive checks land
// far apart, in different master-pointer blocks once there are many. The
// sample is the same size whatever the number of live handles, so the
// memory caches hold the same amount of what the checks read; what changes
// is only how many handles, and master-pointer blocks, the zone has.
constexpr size_t kSampleRuns = 100;
constexpr size_t kSampleRunLength = 10;
constexpr int32 kCheckedHandleSize = 16;

std::vector<UHandle> SpreadSample(std::vector<UHandle> live) {
  std::sort(live.begin(), live.end());
  const size_t stride = live.size() / kSampleRuns;
  std::vector<UHandle> sample;
  for (size_t offset = 0; offset < kSampleRunLength; ++offset)
    for (size_t run = 0; run < kSampleRuns; ++run) sample.push_back(live[run * stride + offset]);
  return sample;
}

void DSHandleCheck(benchmark::State &state) {
  std::vector<UHandle> live(size_t(state.range(0)));
  for (UHandle &h : live) h = DSNewHandle(kCheckedHandleSize);
  const std::vector<UHandle> sample = SpreadSample(live);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DSGetHandleSize(sample[i]));
    if (++i == sample.size()) i = 0;
  }
  for (UHandle h : live) DSDisposeHandle(h);
}

BENCHMARK(DSHandleMix);
BENCHMARK(MallocMix);
BENCHMARK(DSHandleGrowth);
BENCHMARK(ReallocGrowth);
BENCHMARK(DSHandleCheck)->Arg(1000)->Arg(1000000);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("DS handles / malloc time ratio", "DSHandleMix", "MallocMix", 1.5);
  reporter.PrintRatio("DS handle growth / realloc time ratio", "DSHandleGrowth", "ReallocGrowth", 1.5);
  reporter.PrintRatio("DS handle checks, 1 000 000 / 1 000 live handles, time ratio", "DSHandleCheck/1000000",
                      "DSHandleCheck/1000", 1.5);
  MemFinish();
  benchmark::Shutdown();
  return 0;
}
