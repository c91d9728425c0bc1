// The event queue's size, for tests and diagnostics.
#pragma once

#include "zr/types.h"

// Entries in use (held and null entries included) and the capacity.
void WEventQueueStats(int32 *count, int32 *capacity);
