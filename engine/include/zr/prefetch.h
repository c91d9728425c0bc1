// Asking memory ahead for the bytes a loop will read at places the
// processor cannot foresee (blocks of handles made among other data), so
// that their fetches overlap instead of the loop waiting for each in turn.
#pragma once

#include <cpuid.h>

// True when the processor has the prefetch instruction, which came with
// SSE; loops test it once, before they start.
inline bool CanPrefetch() { return __builtin_cpu_supports("sse"); }

// Asks memory for the cache line holding p without waiting for it; p need
// not be a valid address. Only where CanPrefetch() holds.
[[gnu::always_inline]] inline void PrefetchLine(const void *p) {
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
}

// Whether the processor can ask for a line it is about to write
// (prefetchw), as its extended feature bits say (not every compiler's
// __builtin_cpu_supports knows the feature). Read once, when the program
// loads, so that a lock's take tests a plain flag; one taken before then
// reads false and only goes without the prefetch.
inline const bool kCanPrefetchForWrite = [] {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(0x80000001, &a, &b, &c, &d) != 0 && (c & bit_PRFCHW) != 0;
}();
inline bool CanPrefetchForWrite() { return kCanPrefetchForWrite; }

// Asks memory for the cache line holding p, owned by this processor as for
// a write, without waiting for it; p need not be a valid address. Only
// where CanPrefetchForWrite() holds.
[[gnu::always_inline]] inline void PrefetchLineForWrite(const void *p) {
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char *>(p)));
}

// A block need not start on a cache line, so the count and letters of a
// short string may straddle two: loops over strings ask for the line
// holding the string's first byte and the one holding byte kShortString,
// the last of a string of up to 28 letters.
constexpr int kShortString = 31;
