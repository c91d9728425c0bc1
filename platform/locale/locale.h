// The user's locale texts that date, time and number formatting need: the
// date and time pictures, the day, month and AM/PM names, the time
// separator, the first day of the week and the decimal symbol, in the
// engine's code page. Read once from the C library's locale data of the
// environment's locale (LC_ALL, LC_TIME, LANG); tests put a fixture in
// their place.
//
// Pictures use the letters of the platform the engine comes from: d, dd
// (day), ddd, dddd (day name), M, MM (month), MMM, MMMM (month name), y,
// yy, yyyy (year), h, hh (12-hour), H, HH (24-hour), m, mm, s, ss, t, tt
// (AM/PM); text in single quotes is literal, '' is one quote.
#pragma once

#include <cstddef>
#include <string>

namespace platform {
struct LocaleTexts {
  std::string shortDate;   // empty: the locale gives none
  std::string longDate;
  std::string timeFormat;
  std::string am;
  std::string pm;
  std::string days[7];  // Sunday first
  std::string shortDays[7];
  std::string months[12];  // January first
  std::string shortMonths[12];
  std::string decimalSymbol;  // of numbers; empty: the locale gives none
  std::string timeSeparator;  // between hours and minutes; empty: the locale gives none
  // Counted from Monday as the system counts it: 0 Monday ... 6 Sunday;
  // -1: the locale gives none.
  int firstDayOfWeek = -1;
};

const LocaleTexts &LocaleGet();
// Reads the texts of the named locale ("" the environment's); false when
// that locale is not installed.
[[nodiscard]] bool LocaleRead(const char *name, LocaleTexts &out);
// Replaces the system's texts (NULL restores them). The fixture must
// outlive its use.
void LocaleSetFixture(const LocaleTexts *fixture);

// A date or time as the pictures see it.
struct PictureTime {
  int year;
  int month;    // 1-12
  int day;      // 1-31
  int weekDay;  // 0-6, 0 Sunday
  int hour;
  int minute;
  int second;
};

enum class PictureKind { kDate, kTime };

// The literal text between the first hour field of a time picture and the
// minute field right after it; empty when the picture has no such pair.
std::string LocaleTimeSeparator(const char *timePicture);

// Formats t with the picture: a date picture expands only its date
// letters, a time picture only its time letters; with noSeconds the
// seconds and the separator before them are left out. False when the
// result (with its NUL) does not fit size bytes.
[[nodiscard]] bool LocaleFormatPicture(const char *picture, PictureKind kind, bool noSeconds, const PictureTime &t,
                                       char *out, size_t size);
}  // namespace platform
