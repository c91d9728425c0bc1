// The allocation mix the memory benchmarks share, and the C library's own
// allocator as its reference.
//
// The pool's allocator replaces malloc in the whole program, and it also
// defines the C library's internal names (__libc_malloc and the like), so
// calls by either name reach the allocator under the pool. The C
// library's own functions are looked up in the C library itself.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "zr/types.h"

namespace allocation_mix {

// malloc, realloc and free of the C library.
struct LibcAllocator {
  void *(*malloc)(size_t);
  void *(*realloc)(void *, size_t);
  void (*free)(void *);
};

inline const LibcAllocator &Libc() {
  static const LibcAllocator libc = [] {
    void *library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    LibcAllocator found{};
    if (library) {
      found.malloc = reinterpret_cast<void *(*)(size_t)>(dlsym(library, "malloc"));
      found.realloc = reinterpret_cast<void *(*)(void *, size_t)>(dlsym(library, "realloc"));
      found.free = reinterpret_cast<void (*)(void *)>(dlsym(library, "free"));
    }
    if (!found.malloc || !found.realloc || !found.free) {
      std::fputs("the C library's malloc, realloc and free were not found\n", stderr);
      std::abort();
    }
    return found;
  }();
  return libc;
}

constexpr int kSlots = 256;

// A fixed pseudo-random sequence of sizes, the same for every side: mostly
// small values, now and then a larger one below largeLimit.
class SizeSequence {
 public:
  explicit SizeSequence(int32 largeLimit) : largeLimit_(uInt32(largeLimit)) {}
  int32 Next() {
    state_ = state_ * 1103515245u + 12345u;
    const uInt32 r = state_ >> 8;
    return (r & 15) == 0 ? int32(r % largeLimit_) : int32(r % 96);
  }

 private:
  uInt32 state_ = 12345;
  uInt32 largeLimit_;
};

// The mix over kSlots slots, visited in turn: an empty slot (a
// value-initialised Slot) is filled with make(size); a full one is disposed
// for one size in three and resized to the size otherwise. What is left
// is disposed after the timed loop.
template <typename Slot, typename Make, typename Resize, typename Dispose>
void Run(benchmark::State &state, int32 largeLimit, Make make, Resize resize, Dispose dispose) {
  Slot slots[kSlots] = {};
  SizeSequence sizes(largeLimit);
  int i = 0;
  for (auto _ : state) {
    Slot &slot = slots[i++ & (kSlots - 1)];
    const int32 size = sizes.Next();
    if (!slot) {
      slot = make(size);
    } else if (size % 3 == 0) {
      dispose(slot);
      slot = Slot();
    } else {
      resize(slot, size);
    }
    benchmark::DoNotOptimize(slot);
  }
  for (Slot &slot : slots)
    if (slot) dispose(slot);
}

// The same mix through the C library's malloc, realloc and free.
inline void MallocMix(benchmark::State &state, int32 largeLimit) {
  Run<void *>(
      state, largeLimit, [](int32 size) { return Libc().malloc(size_t(size)); },
      [](void *&block, int32 size) {
        void *grown = Libc().realloc(block, size_t(size));
        if (grown || size == 0) block = grown;
      },
      [](void *block) { Libc().free(block); });
}

}  // namespace allocation_mix
