// Internals of the time manager: the C library's calendar record, and
// seams for its tests.
#pragma once

#include <ctime>

#include "zr/time.h"
#include "zr/types.h"

// The C library's calendar record of local calendar fields.
tm TmFromLocalFields(const LocalTimeFields &f);

// Replaces the clock behind MilliSecs (NULL restores the monotonic clock),
// so that tests can drive time across the wrap of the 32-bit count.
typedef uInt32 (*MilliSecsSource)(void);
void MilliSecsSetSource(MilliSecsSource source);
