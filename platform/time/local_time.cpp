/*
 * Converts between instants and local fields; localtime_r need not reread the zone, so
 * LoadTimeZone comes first.
 */
#include "platform/time/local_time.h"

namespace platform {
void LoadTimeZone() { tzset(); }

bool LocalTimeAt(int64_t seconds, tm *out) {
  const time_t t = time_t(seconds);
  return localtime_r(&t, out) != nullptr;
}

int64_t InstantOfLocalTime(tm *fields) { return int64_t(mktime(fields)); }
}  // namespace platform
