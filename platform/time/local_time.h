// The system's local time: the C library's conversions between instants and
// local calendar fields, over the time zone the environment names (TZ, else
// the system's zone).
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {
// Reads the time zone afresh.
void LoadTimeZone();
// The local fields of the instant (seconds since 1970-01-01 UTC), with the
// zone's offset and daylight flag; false when the C library cannot convert.
bool LocalTimeAt(int64_t seconds, tm *out);
// The instant of the local fields, which are normalised as a calendar
// would (day 32 is the next month's first); -1 when there is none.
int64_t InstantOfLocalTime(tm *fields);
}  // namespace platform
