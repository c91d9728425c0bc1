// The earliest time stamp the engine allows: zero at start. Time stamps
// below it are clamped; the stamp of 0 seconds shows as one second before
// it.
#pragma once

#include "zr/time.h"

extern QJTime gMinTimeStamp;
