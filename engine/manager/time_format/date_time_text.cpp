// Date and time texts in the user's locale format.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/locale/locale.h"
#include "zr/time.h"

namespace {
// The long-date picture when the locale gives none.
constexpr char kDefaultLongDate[] = "dddd', 'MMMM' 'd', 'yyyy";

// LocalTimeFields counts years from 1900 and months from 0, while the picture takes the full year
// and months from 1, so year 124 and month 0 go out as 2024 and 1.
platform::PictureTime PictureTimeOf(uInt32 seconds) {
  LocalTimeFields f;
  QJTimeToLocalFields({0, 0, seconds, 0}, &f, nullptr);
  return {f.year + 1900, f.month + 1, f.day, f.weekDay, f.hour, f.minute, f.second};
}

// Drops every fourth 'M' or 'd' of a run outside quotes, so that full day
// and month names become abbreviated ones.
std::string AbbreviateNames(const std::string &picture) {
  std::string out;
  bool quoted = false;
  char previous = 0;
  int run = 0;
  for (const char c : picture) {
    // The state flips before the test below, so both quotes of a pair take the else branch and are
    // copied. A doubled quote flips it twice and changes nothing.
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == 'M' || c == 'd')) {
      run = c == previous ? run + 1 : 1;
      previous = c;
      // The fourth letter of a run is left out: "dddd', 'MMMM" becomes "ddd', 'MMM", while the
      // one- to three-letter forms pass unchanged.
      if (run % 4 == 0) continue;
    } else {
      // Any other character ends the run, so "dd dd" counts as two runs of two and keeps all four
      // letters.
      run = 0;
      previous = 0;
    }
    out += c;
  }
  return out;
}

// An empty text when the locale has no picture or memory runs out.
void Format(const std::string &picture, platform::PictureKind kind, bool noSeconds, uInt32 seconds, char *out) {
  out[0] = '\0';
  try {
    if (picture.empty() ||
        !platform::LocaleFormatPicture(picture.c_str(), kind, noSeconds, PictureTimeOf(seconds), out, kTimeTextSize))
      out[0] = '\0';
  } catch (...) {
    out[0] = '\0';
  }
}

// The buffer must already hold terminated text and be kTimeTextSize bytes long; a text that does
// not fit is cut at its end.
void Append(char *out, const char *text) {
  const size_t used = std::strlen(out);
  std::snprintf(out + used, size_t(kTimeTextSize) - used, "%s", text);
}
}  // namespace

void DateStringByStyle(uInt32 seconds, int32 style, char *out) {
  // This has to come before the upper clamp, which would turn 3 into the abbreviated style 2
  // instead of the short date.
  if (style == 3) style = 0;
  if (style < 0) style = 0;
  if (style > 2) style = 2;
  out[0] = '\0';
  try {
    const platform::LocaleTexts &locale = platform::LocaleGet();
    const std::string longDate = locale.longDate.empty() ? kDefaultLongDate : locale.longDate;
    const std::string picture = style == 0 ? locale.shortDate : style == 1 ? longDate : AbbreviateNames(longDate);
    Format(picture, platform::PictureKind::kDate, false, seconds, out);
  } catch (...) {
    out[0] = '\0';
  }
}

void TimeString(uInt32 seconds, int32 withSeconds, char *out) {
  Format(platform::LocaleGet().timeFormat, platform::PictureKind::kTime, !withSeconds, seconds, out);
}

void DateTimeString(uInt32 seconds, char *out) {
  char time[kTimeTextSize];
  DateStringByStyle(seconds, 2, out);
  // The time needs a buffer of its own, because TimeString writes from the start of its output and
  // would replace the date.
  TimeString(seconds, 1, time);
  Append(out, " ");
  Append(out, time);
}

void TimeStringWithMillis(const SecsAndMillis *time, char *out) {
  TimeString(time->seconds, 1, out);
  char millis[16];
  // Padded to three digits, so 7 milliseconds give ".007" and not ".7".
  std::snprintf(millis, sizeof millis, ".%03d", int(time->millis));
  Append(out, millis);
}

const char *DateCString(uInt32 seconds, int32 style) {
  // Shared by all calls of this function: the next call overwrites the returned text, so a caller
  // that keeps it must copy it first.
  static char text[kTimeTextSize];
  DateStringByStyle(seconds, style, text);
  return text;
}

const char *TimeCString(uInt32 seconds, int32 withSeconds) {
  static char text[kTimeTextSize];
  TimeString(seconds, withSeconds, text);
  return text;
}

const char *ASCIITime(uInt32 seconds) {
  static char text[kTimeTextSize];
  DateTimeString(seconds, text);
  return text;
}
