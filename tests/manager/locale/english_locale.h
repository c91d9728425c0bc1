// A fixture locale's English names: AM/PM designators, day and month names
// and their three-letter short forms. Tests add the pictures they need.
#pragma once

#include <string>

#include "platform/locale/locale.h"

inline platform::LocaleTexts EnglishNames() {
  platform::LocaleTexts t;
  t.am = "AM";
  t.pm = "PM";
  const char *days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const char *months[12] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
  for (int i = 0; i < 7; ++i) {
    t.days[i] = days[i];
    t.shortDays[i] = std::string(days[i], 3);
  }
  for (int i = 0; i < 12; ++i) {
    t.months[i] = months[i];
    t.shortMonths[i] = std::string(months[i], 3);
  }
  return t;
}
