// Objects of an object heap against the C library's allocator, in one run:
// the same fixed mix of allocations, resizes and disposals through
// NewObject, SetObjSize and DisposeObject and through malloc, realloc and
// free, with the ratio of their times. No goal is set: the heap's
// first-fit list is expected to cost more than the pool, and the ratio
// shows by how much.
#include <benchmark/benchmark.h>

#include "bench/allocation_mix.h"
#include "bench/ratio_main.h"
#include "zr/memory.h"
#include "zr/objheap.h"

namespace {

// Larger objects reach 2 KiB.
constexpr int32 kLargeLimit = 2048;

void ObjectMix(benchmark::State &state) {
  ObjHeap heap = NewObjHeap(2000, kObjHeapFrontPanel, 0, 0);
  allocation_mix::Run<int32>(
      state, kLargeLimit, [heap](int32 size) { return NewObject(heap, size, 1); },
      [heap](int32 &object, int32 size) { (void)SetObjSize(heap, &object, size); },
      [heap](int32 object) { DisposeObject(heap, object); });
  DisposeObjHeap(heap);
}

void MallocMix(benchmark::State &state) { allocation_mix::MallocMix(state, kLargeLimit); }

}  // namespace

BENCHMARK(ObjectMix);
BENCHMARK(MallocMix);

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = [] { return MemInit() == kErrNone; },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("heap objects / malloc time ratio", "ObjectMix", "MallocMix", 0);
                              },
                          .tearDown = [] { MemFinish(); }});
}
