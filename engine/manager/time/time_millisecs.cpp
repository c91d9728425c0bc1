// The millisecond clock is the platform's tick clock: a monotonic clock cut
// to 32 bits, so that it never jumps with the wall clock and wraps about
// every 49.7 days. Tests replace its source; window messages, timers and
// timed waits then follow the same clock.
#include "manager/time_format/time_format_internal.h"
#include "platform/time/clock.h"
#include "zr/time.h"

void MilliSecsSetSource(MilliSecsSource source) { platform::SetTickSource(source); }

uInt32 MilliSecs(void) { return platform::TickCount(); }

int32 MillisecCmp(uInt32 a, uInt32 b) { return int32(a - b); }
