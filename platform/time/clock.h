// The system's clocks: a monotonic one, which never jumps when the wall
// clock is set, for time-outs and intervals; the tick clock read by
// message times, window timers and timed waits; and the wall clock.
#pragma once

#include <cstdint>

namespace platform {
// Milliseconds of the monotonic clock since an arbitrary start.
int64_t MonotonicMilliseconds();
// The same clock in nanoseconds, for intervals shorter than a millisecond.
int64_t MonotonicNanoseconds();

// The tick clock: milliseconds cut to 32 bits, so it wraps about every
// 49.7 days and is compared by difference. Its source is the monotonic
// clock unless a test installs its own (null puts the monotonic one back);
// timed waits then look at the installed clock at least every millisecond,
// so a test moves time on instead of sleeping.
using TickSource = uint32_t (*)();
uint32_t TickCount();
void SetTickSource(TickSource source);
bool TickSourceReplaced();

struct WallTime {
  int64_t seconds;      // since 1970-01-01 00:00 UTC
  int32_t nanoseconds;  // 0 ... 999999999
};
WallTime WallClockNow();
}  // namespace platform
