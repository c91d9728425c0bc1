// Local time. Inside the range of 32-bit C times (after 1970-01-01, up to
// 2038-01-19 03:14:07 UTC) the C library's local-time functions convert,
// with their daylight-saving flag. Outside it the seconds go through the
// Gregorian calendar shifted by the zone offset in force at that instant
// (the daylight flag then reads 0); stamps outside the file-time range
// (before 1601, after 30827) give Friday 1904-01-01 00:00:00.
#include <cstdint>

#include "manager/locale/locale_internal.h"
#include "manager/time/calendar.h"
#include "manager/time_format/time_format_internal.h"
#include "platform/time/local_time.h"
#include "zr/debug.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
constexpr int64 kConvertibleLimit = kSeconds1904To1970 + 0x7FFFFFFF;
constexpr int64 kFileTimeEpoch = -9561628800;   // 1601-01-01
constexpr int64 kFileTimeEnd = 912550838400;    // 30828-01-01
constexpr uInt64 kRoundUpFraction = 0xFFFFFFFFFFFFDC00ull;
constexpr int64 kSecondsPerDay = 86400;

ThMutex *gLocalTimeRights = nullptr;

bool InCRange(int64 seconds, uInt64 fraction) {
  const bool afterEpoch = seconds > kSeconds1904To1970 || (seconds == kSeconds1904To1970 && fraction > 0);
  const bool notAfterLimit = seconds < kConvertibleLimit || (seconds == kConvertibleLimit && fraction == 0);
  return afterEpoch && notAfterLimit;
}

bool CLocalTime(int64 seconds, tm *out) {
  ThMutexLock hold(gLocalTimeRights);
  return platform::LocalTimeAt(seconds - kSeconds1904To1970, out);
}

// Offset of local time from UTC at that instant, in seconds.
bool ZoneOffsetAt(int64 seconds, int64 *offset) {
  tm local;
  if (!CLocalTime(seconds, &local)) return false;
  *offset = local.tm_gmtoff;
  return true;
}

void FieldsFromTm(const tm &t, LocalTimeFields *out) {
  *out = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

bool FieldsFromCalendar(int64 seconds, LocalTimeFields *out) {
  int64 offset;
  if (seconds < kFileTimeEpoch || seconds >= kFileTimeEnd || !ZoneOffsetAt(seconds, &offset)) return false;
  const int64 local = seconds + offset - kSeconds1904To1970;
  int64 days = local / kSecondsPerDay;
  int64 rest = local % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int64 year;
  int32 month, day;
  CivilFromDays(days, &year, &month, &day);
  *out = {int32(rest % 60), int32(rest / 60 % 60), int32(rest / 3600), day,  month - 1, int32(year - 1900),
          WeekDayFromDays(days), YearDay(year, month, day), 0};
  return true;
}

QJTime StampOf(int64 seconds, uInt64 fraction) {
  QJTime t;
  QJTimeSetSeconds(t, seconds);
  QJTimeSetFraction(t, fraction);
  return t;
}
}  // namespace

tm TmFromLocalFields(const LocalTimeFields &f) {
  tm t = {};
  t.tm_sec = f.second;
  t.tm_min = f.minute;
  t.tm_hour = f.hour;
  t.tm_mday = f.day;
  t.tm_mon = f.month;
  t.tm_year = f.year;
  t.tm_wday = f.weekDay;
  t.tm_yday = f.yearDay;
  t.tm_isdst = f.dst;
  return t;
}

MgErr TimeMgrInit(void) {
  if (gLocalTimeRights) return kErrNone;
  if (ThMutexCreate(&gLocalTimeRights, "gLocalTimeRights") != kErrNone)
    DInternalWarn("Couldn't create gLocalTimeRights");
  platform::LoadTimeZone();
  LocaleInfo::Get().Load();
  return kErrNone;
}

void TimeMgrFinish(void) {
  LocaleInfo::Get().Dispose();
  ThMutexDestroy(gLocalTimeRights);
  gLocalTimeRights = nullptr;
}

void QJTimeToLocalFields(QJTime t, LocalTimeFields *out, double *fraction) {
  int64 seconds = QJTimeSeconds(t);
  uInt64 rest = QJTimeFraction(t);
  // Within 9216 * 2^-64 s of the next second counts as that second (the
  // last second of the stamp's range has no next one: it is out of range
  // either way).
  if (rest >= kRoundUpFraction && seconds < INT64_MAX) {
    ++seconds;
    rest = 0;
  }
  tm local;
  if (!(InCRange(seconds, rest) && CLocalTime(seconds, &local) && (FieldsFromTm(local, out), true)) &&
      !FieldsFromCalendar(seconds, out)) {
    *out = {0, 0, 0, 1, 0, 4, 5, 0, 0};  // Friday 1904-01-01 00:00:00
  }
  if (fraction) *fraction = double(rest) * 0x1p-64;
}

MgErr LocalFieldsToQJTime(const LocalTimeFields *fields, const double *fraction, QJTime *out) {
  int64 year = int64(fields->year) + 1900;
  int32 month = fields->month + 1;
  int32 day = fields->day;
  // An impossible date goes through the day number and back, so that
  // February 30 becomes March 2 (March 1 in a leap year).
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    const int64 shift = (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    year += shift;
    month -= int32(shift * 12);
    CivilFromDays(DaysFromCivil(year, month, 1) + day - 1, &year, &month, &day);
  }
  const bool timeValid = fields->hour >= 0 && fields->hour <= 23 && fields->minute >= 0 && fields->minute <= 59 &&
                         fields->second >= 0 && fields->second <= 59;
  *out = StampOf(0, 0);
  if (!timeValid || year < 1601 || year > 30827) return kErrArg;
  const int64 local = DaysFromCivil(year, month, day) * kSecondsPerDay + fields->hour * 3600 + fields->minute * 60 +
                      fields->second + kSeconds1904To1970;
  // The offset in force at the instant: guessed from the local time read
  // as UTC, then taken at the instant that guess gives.
  int64 offset;
  if (!ZoneOffsetAt(local, &offset) || !ZoneOffsetAt(local - offset, &offset)) return kErrArg;
  int64 seconds = local - offset;
  if (InCRange(seconds, 0)) {
    tm copy = TmFromLocalFields(*fields);
    int64 made;
    {
      ThMutexLock hold(gLocalTimeRights);
      made = platform::InstantOfLocalTime(&copy);
    }
    if (made > 0) seconds = kSeconds1904To1970 + int64(made);
  }
  QJTime part = StampOf(0, 0);
  if (fraction && *fraction > 0.0 && *fraction < 1.0) QJTimeFromDouble(*fraction, &part);
  *out = StampOf(seconds, QJTimeFraction(part));
  return kErrNone;
}

Bool32 QJTimeClampToTimeT(QJTime *t) {
  if (QJTimeSeconds(*t) < 0) {
    *t = StampOf(0, 0);
    return true;
  }
  if (QJTimeLess(StampOf(kConvertibleLimit, 0), *t)) {
    *t = StampOf(kConvertibleLimit, 0);
    return true;
  }
  return false;
}
