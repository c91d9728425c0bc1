// Seams of the time manager for its tests.
#pragma once

#include "zr/types.h"

// Replaces the clock behind MilliSecs (NULL restores the monotonic clock),
// so that tests can drive time across the wrap of the 32-bit count.
typedef uInt32 (*MilliSecsSource)(void);
void MilliSecsSetSource(MilliSecsSource source);
