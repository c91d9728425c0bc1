// Millisecond clock.
#pragma once

#include "zr/types.h"

// Milliseconds from a monotonic clock, wrapping at 2^32.
ZR_EXPORT uInt32 MilliSecs(void);
// Signed difference a - b of two millisecond counts, right across the
// wrap of the 32-bit count as long as they are less than 2^31 ms apart:
// below 0 when a is earlier than b.
ZR_EXPORT int32 MillisecCmp(uInt32 a, uInt32 b);
