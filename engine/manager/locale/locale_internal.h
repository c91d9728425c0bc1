// Private declarations of the locale files: the record behind LocaleInfo
// and the loading of the user's locale into it.
#pragma once

#include <string>

#include "zr/strings.h"
#include "zr/types.h"

// The locale record behind LocaleInfo: every text is a DS long-string
// handle owned by the record, NULL while empty.
struct LocaleRecord {
  LStrHandle longDays[7] = {};  // Sunday first
  LStrHandle shortDays[7] = {};
  LStrHandle longMonths[12] = {};  // January first
  LStrHandle shortMonths[12] = {};
  LStrHandle amPm12[2] = {};
  LStrHandle amPm24[2] = {};
  LStrHandle zoneNames[2] = {};  // standard, daylight
  LStrHandle dateFormat = nullptr;
  LStrHandle timeFormat = nullptr;
  LStrHandle dateTimeFormat = nullptr;
  LStrHandle timeSeparator = nullptr;
  int32 firstDayOfWeek = 0;  // 0 Sunday
};

// Stores text into *entry when it differs; *changed is set when it did.
[[nodiscard]] MgErr LocaleStore(LStrHandle *entry, const uInt8 *text, int32 length, bool *changed);

// The user's locale as time formats need it: day and month names, AM/PM
// designators, time-zone names, the time separator, the first day of the
// week and the date, time and date-and-time formats (in the engine's time
// codes). One record for the whole engine, filled from platform/locale
// and the C library's zone names; the time manager loads it when it starts
// and disposes it when it stops.
//
// Outputs are DS long-string handles: a held handle is resized, a NULL one
// created; an empty text leaves the handle NULL.

struct LocaleRecord;

class LocaleInfo {
 public:
  static LocaleInfo &Get();

  // Creates the record with English defaults when there is none, then
  // reads the system locale and, when that succeeded, the zone names.
  // Returns 1 when any entry changed, else 0; a failed store of the time
  // format gives its error.
  int32 Load();
  void Dispose();

  // 0 done; 1 bad arguments; 2 no record (the output is made empty).
  [[nodiscard]] MgErr LongDayName(LStrHandle *out, int32 day) const;  // 0 Sunday
  [[nodiscard]] MgErr ShortDayName(LStrHandle *out, int32 day) const;
  [[nodiscard]] MgErr LongMonthName(LStrHandle *out, int32 month) const;  // 0 January
  [[nodiscard]] MgErr ShortMonthName(LStrHandle *out, int32 month) const;
  [[nodiscard]] MgErr AmPmName(LStrHandle *out, int32 index, bool twentyFourHour) const;  // 0 AM, 1 PM
  [[nodiscard]] MgErr ZoneName(LStrHandle *out, int32 index) const;                       // 0 standard, 1 daylight
  // code 'x' (date), 'X' (time) or 'c' (both): 0 when the format is not
  // empty, 1 when it is or the code is another.
  [[nodiscard]] MgErr GetDateTimeFormat(int32 code, LStrHandle *out) const;
  [[nodiscard]] MgErr TimeSeparator(LStrHandle *out) const;
  // Replaces the format of code 'x', 'X' or 'c' (1 for another code, 2
  // without a record): for tests that need a format no system picture
  // gives.
  [[nodiscard]] MgErr SetDateTimeFormatForTest(int32 code, const char *format);
  int32 FirstDayOfWeek() const;  // 0 Sunday; 0 without a record

  // The index of the name the text at *cursor begins with (compared without
  // case); the cursor moves past it. -1 when none.
  int32 ParseLongDayName(const uInt8 **cursor, const uInt8 *end) const;
  int32 ParseShortDayName(const uInt8 **cursor, const uInt8 *end) const;
  int32 ParseLongMonthName(const uInt8 **cursor, const uInt8 *end) const;
  int32 ParseShortMonthName(const uInt8 **cursor, const uInt8 *end) const;
  int32 ParseAmPm(const uInt8 **cursor, const uInt8 *end, bool twentyFourHour) const;
  int32 ParseZoneName(const uInt8 **cursor, const uInt8 *end) const;

  // Translates a system picture ('hh:mm:ss tt', 'M/d/yyyy') into the
  // engine's time codes. Text in single quotes is literal ('' is one quote).
  static std::string PictureToFormat(const std::string &picture);

 private:
  LocaleInfo() = default;
  LocaleRecord *record_ = nullptr;
};
