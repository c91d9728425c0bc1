// The locale record behind LocaleInfo: every text is a DS long-string
// handle owned by the record, NULL while empty.
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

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
