// Sleeping until a time, and yielding while keeping the main thread's
// messages flowing.
#include "zr/events.h"
#include "zr/thread.h"
#include "zr/time.h"

// Sleeps 1 ms less than asked when it can, so that the caller wakes just
// before the target rather than a clock tick after it.
uInt32 ThSleepUntil(uInt32 target, uInt32 now) {
  const int32 left = MillisecCmp(target, now);
  if (left <= 0) return now;
  WSleep(left > 1 ? left - 1 : left);
  return MilliSecs();
}

// On the main thread one turn of the main loop, without blocking. Other
// threads have no window messages of their own on this platform.
void ThYield(int32 messages) {
  if (ThIsMainThread()) WMainLoop(0, messages);
}
