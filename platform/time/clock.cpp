/*
 * Reads the system clocks and serves 32-bit ticks through a replaceable function pointer, which
 * threads share through atomic access.
 */
#include "platform/time/clock.h"

#include <ctime>

namespace platform {
namespace {
// The cast keeps the low 32 bits, so unsigned differences survive a wrap: from 4294967290 to 5 is
// 11 ticks.
uint32_t MonotonicTicks() { return uint32_t(MonotonicMilliseconds()); }

TickSource gTickSource = MonotonicTicks;
}  // namespace

namespace {
timespec MonotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts;
}
}  // namespace

int64_t MonotonicMilliseconds() {
  const timespec ts = MonotonicNow();
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t MonotonicNanoseconds() {
  const timespec ts = MonotonicNow();
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Acquire pairs with the release in SetTickSource: a caller of a new source sees what its
// installer wrote beforehand.
uint32_t TickCount() { return __atomic_load_n(&gTickSource, __ATOMIC_ACQUIRE)(); }

void SetTickSource(TickSource source) {
  __atomic_store_n(&gTickSource, source ? source : MonotonicTicks, __ATOMIC_RELEASE);
}

bool TickSourceReplaced() { return __atomic_load_n(&gTickSource, __ATOMIC_ACQUIRE) != MonotonicTicks; }

WallTime WallClockNow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return WallTime{int64_t(ts.tv_sec), int32_t(ts.tv_nsec)};
}
}  // namespace platform
