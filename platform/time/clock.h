// The system's clocks: a monotonic one, which never jumps when the wall
// clock is set, for time-outs and intervals; and the wall clock.
#pragma once

#include <cstdint>

namespace platform {
// Milliseconds of the monotonic clock since an arbitrary start.
int64_t MonotonicMilliseconds();

struct WallTime {
  int64_t seconds;      // since 1970-01-01 00:00 UTC
  int32_t nanoseconds;  // 0 ... 999999999
};
WallTime WallClockNow();
}  // namespace platform
