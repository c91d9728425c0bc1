// The millisecond clock: a monotonic clock cut to 32 bits, so that it
// never jumps with the wall clock and wraps about every 49.7 days.
#include <ctime>

#include "zr/time.h"

uInt32 MilliSecs(void) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uInt32(uInt64(ts.tv_sec) * 1000u + uInt64(ts.tv_nsec) / 1000000u);
}

int32 MillisecCmp(uInt32 a, uInt32 b) { return int32(a - b); }
