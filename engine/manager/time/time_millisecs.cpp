// The millisecond clock: a monotonic clock cut to 32 bits, so that it
// never jumps with the wall clock and wraps about every 49.7 days.
#include "manager/time_format/time_format_internal.h"
#include "platform/time/clock.h"
#include "zr/time.h"

namespace {
uInt32 MonotonicMillis() { return uInt32(platform::MonotonicMilliseconds()); }

MilliSecsSource gSource = MonotonicMillis;
}  // namespace

void MilliSecsSetSource(MilliSecsSource source) {
  __atomic_store_n(&gSource, source ? source : MonotonicMillis, __ATOMIC_RELEASE);
}

uInt32 MilliSecs(void) { return __atomic_load_n(&gSource, __ATOMIC_ACQUIRE)(); }

int32 MillisecCmp(uInt32 a, uInt32 b) { return int32(a - b); }
