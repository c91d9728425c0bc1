// Time: the wrapping millisecond clock, the engine's 128-bit time stamp
// (QJTime, counted from 1904-01-01 00:00:00 UTC), conversions to file
// times, doubles, date records and local calendar fields, and date and
// time texts in the user's locale format.
#pragma once

#include "zr/types.h"

// Milliseconds from a monotonic clock, wrapping at 2^32.
ZR_EXPORT uInt32 MilliSecs(void);
// Signed difference a - b of two millisecond counts, right across the
// wrap of the 32-bit count as long as they are less than 2^31 ms apart:
// below 0 when a is earlier than b.
ZR_EXPORT int32 MillisecCmp(uInt32 a, uInt32 b);

// Seconds from 1904-01-01 00:00:00 UTC, where the engine counts from, to
// 1970-01-01 00:00:00 UTC, where the host counts from.
constexpr int64 kSeconds1904To1970 = 2082844800;
// A host time in seconds as the engine's unsigned 32-bit seconds,
// clamped to their range.
inline uInt32 EngineSeconds32(int64 unixSeconds) {
  const int64 s = unixSeconds + kSeconds1904To1970;
  return s < 0 ? 0 : s > int64(0xFFFFFFFFu) ? 0xFFFFFFFFu : uInt32(s);
}

// Time stamp: an unsigned 64-bit binary fraction of a second (value /
// 2^64), then a signed 64-bit count of seconds since 1904-01-01 00:00:00
// UTC, as four 32-bit words in this order. A negative time is the 128-bit
// two's complement of the positive one.
struct QJTime {
  uInt32 fractionLow;
  uInt32 fractionHigh;
  uInt32 secondsLow;
  uInt32 secondsHigh;
};
static_assert(sizeof(QJTime) == 16);

inline int64 QJTimeSeconds(const QJTime &t) { return int64(uInt64(t.secondsHigh) << 32 | t.secondsLow); }
inline uInt64 QJTimeFraction(const QJTime &t) { return uInt64(t.fractionHigh) << 32 | t.fractionLow; }
inline void QJTimeSetSeconds(QJTime &t, int64 seconds) {
  t.secondsLow = uInt32(uInt64(seconds));
  t.secondsHigh = uInt32(uInt64(seconds) >> 32);
}
inline void QJTimeSetFraction(QJTime &t, uInt64 fraction) {
  t.fractionLow = uInt32(fraction);
  t.fractionHigh = uInt32(fraction >> 32);
}
inline double QJTimeSecondsAsDouble(const QJTime &t) { return double(QJTimeSeconds(t)); }
inline double QJTimeFractionAsDouble(const QJTime &t) { return double(QJTimeFraction(t)) * 0x1p-64; }

// File time: 100-ns units since 1601-01-01 00:00:00 UTC, low word first.
struct FileTime {
  uInt32 low;
  uInt32 high;
};
static_assert(sizeof(FileTime) == 8);

// Local calendar fields: second, minute, hour, day of month 1-31, month
// 0-11, years since 1900, day of week 0-6 (0 Sunday), day of year 0-365,
// daylight-saving flag (-1 unknown).
struct LocalTimeFields {
  int32 second;
  int32 minute;
  int32 hour;
  int32 day;
  int32 month;
  int32 year;
  int32 weekDay;
  int32 yearDay;
  int32 dst;
};
static_assert(sizeof(LocalTimeFields) == 36);

// Date record: second, minute, hour, day 1-31, month 1-12, year, day of
// week 1-7 (1 Sunday), day of year 1-366, daylight-saving flag.
struct DateRec {
  int32 second;
  int32 minute;
  int32 hour;
  int32 day;
  int32 month;
  int32 year;
  int32 weekDay;
  int32 yearDay;
  int32 dst;
};
static_assert(sizeof(DateRec) == 36);

struct SecsAndMillis {
  uInt32 seconds;
  int32 millis;
};
static_assert(sizeof(SecsAndMillis) == 8);

// Texts of this family hold at most this many bytes, the final NUL
// included.
constexpr int32 kTimeTextSize = 128;

// Time stamps.
ZR_EXPORT Bool32 QJTimeLess(QJTime a, QJTime b);
ZR_EXPORT void QJTimeAdd(QJTime *a, QJTime b);
// Adds the 64-bit value {high, low} to the 64-bit word at words (low
// 32-bit word first) and carries into up to count further 64-bit words,
// each stride 32-bit words after the one before.
ZR_EXPORT void AddCarry64(uInt32 *words, int32 stride, uInt32 low, uInt32 high, int32 count);
ZR_EXPORT void QJTimeFromDouble(double seconds, QJTime *out);
ZR_EXPORT double QJTimeToDouble(QJTime t);
ZR_EXPORT void FileTimeToQJTime(QJTime *out, const FileTime *fileTime);
ZR_EXPORT uInt64 QJTimeToFileTime(QJTime t);
ZR_EXPORT void QJTimeNow(QJTime *out);
ZR_EXPORT void GetFloat64Time(double *out);
ZR_EXPORT uInt32 TimeInSecs(void);
ZR_EXPORT void GetSecsAndMillis(SecsAndMillis *out);
ZR_EXPORT void SecsToWin32FileTime(double seconds, FileTime *out);
ZR_EXPORT void FileTimeToSecs(const FileTime *fileTime, uInt32 *out);

// Local time.
ZR_EXPORT void QJTimeToLocalFields(QJTime t, LocalTimeFields *out, double *fraction);
ZR_EXPORT [[nodiscard]] MgErr LocalFieldsToQJTime(const LocalTimeFields *fields, const double *fraction, QJTime *out);
ZR_EXPORT Bool32 QJTimeClampToTimeT(QJTime *t);
ZR_EXPORT void SecsToDate(uInt32 seconds, DateRec *out);
ZR_EXPORT [[nodiscard]] MgErr QJTimeToDateRec(QJTime t, DateRec *out);
ZR_EXPORT uInt32 DateToSecs(const DateRec *date);

// Texts in the user's locale format (kTimeTextSize bytes at most; empty
// when the locale gives no format). Styles: 0 short date, 1 long date,
// 2 long date with abbreviated day and month names.
ZR_EXPORT void DateStringByStyle(uInt32 seconds, int32 style, char *out);
ZR_EXPORT void TimeString(uInt32 seconds, int32 withSeconds, char *out);
ZR_EXPORT void DateTimeString(uInt32 seconds, char *out);
ZR_EXPORT void TimeStringWithMillis(const SecsAndMillis *time, char *out);
// The same into static buffers, for the main thread only.
ZR_EXPORT const char *DateCString(uInt32 seconds, int32 style);
ZR_EXPORT const char *TimeCString(uInt32 seconds, int32 withSeconds);
ZR_EXPORT const char *ASCIITime(uInt32 seconds);
// Reads a date ('x'), a time ('X') or a date, one character and a time
// ('c') written in the locale's format from *position into the fields it
// names, advancing *position. False when the text does not match or when
// the position ends up beyond end.
ZR_EXPORT [[nodiscard]] Bool32 ReadOSDateTimeText(const uInt8 **position, const uInt8 *end, LocalTimeFields *fields,
                                                  char kind);

// Start-up and shutdown (support start-up).
[[nodiscard]] MgErr TimeMgrInit(void);
void TimeMgrFinish(void);
