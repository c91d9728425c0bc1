// Objects of an object heap against the C library's allocator, in one run:
// the same fixed mix of allocations, resizes and disposals through
// NewObject, SetObjSize and DisposeObject and through malloc, realloc and
// free, with the ratio of their times. No goal is set: the heap's
// first-fit list is expected to cost more than the pool, and the ratio
// shows by how much.
//
// The pool under the zones replaces malloc in the whole program, so the C
// library's own allocator is called by its internal names.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/ratio_reporter.h"
#include "zr/memory.h"
#include "zr/objheap.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);
}

namespace {

constexpr int kSlots = 256;

// A fixed pseudo-random sequence of sizes, the same for both sides: mostly
// small objects, now and then a larger one.
struct SizeSequence {
  uInt32 state = 12345;
  int32 Next() {
    state = state * 1103515245u + 12345u;
    const uInt32 r = state >> 8;
    return (r & 15) == 0 ? int32(r % 2048) : int32(r % 96);
  }
};

void ObjectMix(benchmark::State &state) {
  ObjHeap heap = NewObjHeap(2000, kObjHeapFrontPanel, 0, 0);
  int32 slots[kSlots] = {};
  SizeSequence sizes;
  int i = 0;
  for (auto _ : state) {
    int32 &object = slots[i++ & (kSlots - 1)];
    const int32 size = sizes.Next();
    if (!object) {
      object = NewObject(heap, size, 1);
    } else if (size % 3 == 0) {
      DisposeObject(heap, object);
      object = 0;
    } else {
      (void)SetObjSize(heap, &object, size);
    }
    benchmark::DoNotOptimize(object);
  }
  DisposeObjHeap(heap);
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

}  // namespace

BENCHMARK(ObjectMix);
BENCHMARK(MallocMix);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("heap objects / malloc time ratio", "ObjectMix", "MallocMix", 0);
  MemFinish();
  benchmark::Shutdown();
  return 0;
}
