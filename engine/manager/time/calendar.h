// Gregorian calendar arithmetic shared by the time conversions: day
// numbers, leap years and the month tables.
#pragma once

#include "zr/types.h"

extern const int32 kDaysInMonth[12];
extern const int32 kDaysBeforeMonth[12];

bool IsLeapYear(int64 year);
int32 DaysInMonth(int64 year, int32 month);  // month 1-12
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (month 1-12, day 1-31).
int64 DaysFromCivil(int64 year, int32 month, int32 day);
void CivilFromDays(int64 days, int64 *year, int32 *month, int32 *day);
// 0 Sunday ... 6 Saturday.
int32 WeekDayFromDays(int64 days);
// 0-365, from the days-before-month table and the leap rule.
int32 YearDay(int64 year, int32 month, int32 day);
