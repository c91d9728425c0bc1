// Date records: local calendar fields with 1-based month, day of week and
// day of year, and the full year.
#include "zr/time.h"

namespace {
QJTime StampOfSeconds(uInt32 seconds) { return {0, 0, seconds, 0}; }
}  // namespace

MgErr QJTimeToDateRec(QJTime t, DateRec *out) {
  LocalTimeFields f;
  QJTimeToLocalFields(t, &f, nullptr);
  *out = {f.second, f.minute, f.hour, f.day, f.month + 1, f.year + 1900, f.weekDay + 1, f.yearDay + 1, f.dst};
  return kErrNone;
}

void SecsToDate(uInt32 seconds, DateRec *out) {
  if (QJTimeToDateRec(StampOfSeconds(seconds), out) != kErrNone) *out = DateRec{};
}

uInt32 DateToSecs(const DateRec *date) {
  const LocalTimeFields f = {date->second, date->minute, date->hour, date->day, date->month - 1,
                             date->year - 1900, 0, 0, -1};
  QJTime t{};
  if (LocalFieldsToQJTime(&f, nullptr, &t) != kErrNone) return 0;
  return t.secondsLow;
}
