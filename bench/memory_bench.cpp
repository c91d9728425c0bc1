// DS handles against the C library: the same mix of allocations, resizes
// and disposals through DSNewHandle/DSSetHandleSize/DSDisposeHandle and
// through malloc/realloc/free, in one run, with the ratio of their times.
// The goal is a ratio of at most 1.5 in a build without sanitizers.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/ratio_reporter.h"
#include "zr/memory.h"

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
      p = malloc(size_t(size));
    } else if (size % 3 == 0) {
      free(p);
      p = nullptr;
    } else {
      void *grown = realloc(p, size_t(size));
      if (grown || size == 0) p = grown;
    }
    benchmark::DoNotOptimize(p);
  }
  for (void *p : slots) free(p);
}

BENCHMARK(DSHandleMix);
BENCHMARK(MallocMix);


}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("DS handles / malloc time ratio", "DSHandleMix", "MallocMix", 1.5);
  MemFinish();
  benchmark::Shutdown();
  return 0;
}
