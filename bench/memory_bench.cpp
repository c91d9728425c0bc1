// DS handles against the C library's allocator, in one run, with the ratio
// of their times (goals for a build without sanitizers):
//  - a mix of allocations, resizes and disposals through DSNewHandle,
//    DSSetHandleSize and DSDisposeHandle and through malloc, realloc and
//    free: at most 1.5;
//  - one handle grown 8 bytes at a time, and a block grown the same way by
//    realloc: at most 1.5;
//  - DSGetHandleSize with 1 000 000 live handles against 1 000: at most
//    1.5, validation staying flat however many handles there are;
//  - a million string handles of 4 to 27 bytes made by DSNewHandles in
//    batches of 256, as a reader of a string array into an empty value
//    makes them, and the same blocks made one by one by malloc: at most
//    1.5. Both are freed outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/allocation_mix.h"
#include "bench/ratio_main.h"
#include "zr/memory.h"

namespace {

// Larger arrays reach 4 KiB.
constexpr int32 kLargeLimit = 4096;

void DSHandleMix(benchmark::State &state) {
  allocation_mix::Run<UHandle>(
      state, kLargeLimit, [](int32 size) { return DSNewHandle(size_t(size)); },
      [](UHandle h, int32 size) { (void)DSSetHandleSize(h, size); }, [](UHandle h) { DSDisposeHandle(h); });
}

void MallocMix(benchmark::State &state) { allocation_mix::MallocMix(state, kLargeLimit); }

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
  const allocation_mix::LibcAllocator &libc = allocation_mix::Libc();
  void *p = libc.malloc(0);
  int32 size = 0;
  for (auto _ : state) {
    size = NextGrowthSize(size);
    if (void *grown = libc.realloc(p, size_t(size))) p = grown;
    benchmark::DoNotOptimize(p);
  }
  libc.free(p);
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

// The million string handles made together, and the same blocks through
// malloc.
constexpr int32 kStrings = 1000000;
constexpr int32 kStringBatch = 256;

std::vector<int32> StringSizes() {
  std::vector<int32> sizes(static_cast<size_t>(kStrings));
  for (int32 i = 0; i < kStrings; ++i) sizes[size_t(i)] = 4 + (i * 7) % 24;
  return sizes;
}

void DSHandlesTogether(benchmark::State &state) {
  const std::vector<int32> sizes = StringSizes();
  std::vector<UHandle> handles(sizes.size());
  for (auto _ : state) {
    for (int32 i = 0; i < kStrings; i += kStringBatch)
      if (!DSNewHandles(std::min(kStringBatch, kStrings - i), &sizes[size_t(i)], &handles[size_t(i)]))
        state.SkipWithError("DSNewHandles failed");
    state.PauseTiming();
    for (UHandle h : handles) DSDisposeHandle(h);
    state.ResumeTiming();
  }
}

void MallocEach(benchmark::State &state) {
  const std::vector<int32> sizes = StringSizes();
  std::vector<void *> blocks(sizes.size());
  const allocation_mix::LibcAllocator &libc = allocation_mix::Libc();
  for (auto _ : state) {
    for (size_t i = 0; i < sizes.size(); ++i) blocks[i] = libc.malloc(size_t(sizes[i]));
    benchmark::DoNotOptimize(blocks.data());
    state.PauseTiming();
    for (void *block : blocks) libc.free(block);
    state.ResumeTiming();
  }
}

BENCHMARK(DSHandleMix);
BENCHMARK(MallocMix);
BENCHMARK(DSHandleGrowth);
BENCHMARK(ReallocGrowth);
BENCHMARK(DSHandleCheck)->Arg(1000)->Arg(1000000);
BENCHMARK(DSHandlesTogether);
BENCHMARK(MallocEach);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = [] { return MemInit() == kErrNone; },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("DS handles / malloc time ratio", "DSHandleMix", "MallocMix", 1.5);
                                reporter.PrintRatio("DS handle growth / realloc time ratio", "DSHandleGrowth",
                                                    "ReallocGrowth", 1.5);
                                reporter.PrintRatio("DS handle checks, 1 000 000 / 1 000 live handles, time ratio",
                                                    "DSHandleCheck/1000000", "DSHandleCheck/1000", 1.5);
                                reporter.PrintRatio("DS handles made together / malloc time ratio",
                                                    "DSHandlesTogether", "MallocEach", 1.5);
                              },
                          .tearDown = [] { MemFinish(); }});
}
