#include "platform/time/clock.h"

#include <ctime>

namespace platform {
int64_t MonotonicMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

WallTime WallClockNow() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return WallTime{int64_t(ts.tv_sec), int32_t(ts.tv_nsec)};
}
}  // namespace platform
