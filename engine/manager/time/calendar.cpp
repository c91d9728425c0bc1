// Day numbers of the proleptic Gregorian calendar. The year is shifted to
// start in March, so that the leap day is the last day of the shifted
// year; a 400-year era then has a fixed length of 146097 days.
#include "manager/time/calendar.h"

const int32 kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int32 kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

namespace {
int64 FloorDiv(int64 a, int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

bool IsLeapYear(int64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32 DaysInMonth(int64 year, int32 month) {
  return month == 2 && IsLeapYear(year) ? 29 : kDaysInMonth[month - 1];
}

int64 DaysFromCivil(int64 year, int32 month, int32 day) {
  year -= month <= 2;
  const int64 era = FloorDiv(year, 400);
  const int64 yearOfEra = year - era * 400;                                        // 0-399
  const int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0-365
  const int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64 days, int64 *year, int32 *month, int32 *day) {
  days += 719468;
  const int64 era = FloorDiv(days, 146097);
  const int64 dayOfEra = days - era * 146097;
  const int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64 shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  *day = int32(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  *month = int32(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  *year = yearOfEra + era * 400 + (*month <= 2);
}

int32 WeekDayFromDays(int64 days) { return int32(((days % 7) + 11) % 7); }  // 1970-01-01 was a Thursday

int32 YearDay(int64 year, int32 month, int32 day) {
  return kDaysBeforeMonth[month - 1] + day - 1 + (month > 2 && IsLeapYear(year) ? 1 : 0);
}
