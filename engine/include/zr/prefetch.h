// Asking memory ahead for the bytes a loop will read at places the
// processor cannot foresee (blocks of handles made among other data), so
// that their fetches overlap instead of the loop waiting for each in turn.
#pragma once

// True when the processor has the prefetch instruction, which came with
// SSE; loops test it once, before they start.
inline bool CanPrefetch() { return __builtin_cpu_supports("sse"); }

// Asks memory for the cache line holding p without waiting for it; p need
// not be a valid address. Only where CanPrefetch() holds.
[[gnu::always_inline]] inline void PrefetchLine(const void *p) {
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
}
