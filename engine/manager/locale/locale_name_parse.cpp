// Reading the locale's names at a cursor, without regard to case.
#include "manager/locale/locale_internal.h"
#include "zr/debug.h"
#include "zr/sub_string.h"
#include "zr/ui_services.h"

namespace {
// The name matches when the text at the cursor, over the name's length (or
// up to the end when shorter), equals it. An empty name matches at once.
bool MatchesAt(LStrHandle name, const uInt8 *cursor, const uInt8 *end, int32 *length) {
  const int32 n = name ? (*name)->cnt : 0;
  const int32 available = int32(end - cursor);
  const int32 count = n < available ? n : available;
  if (count < n && count == 0) return false;
  if (LStrBufCaseCmp(name ? LStrBuf(*name) : nullptr, count, cursor, count) != 0) return false;
  *length = count;
  return true;
}

// The first name of the list that the text at the cursor begins with.
int32 MatchNameList(LStrHandle const *names, int32 count, const uInt8 **cursor, const uInt8 *end) {
  int32 offset = 0;
  const int32 found = TMatchNameList(names, count, ZRStrSpan(*cursor, int32(end - *cursor)), &offset);
  *cursor += offset;
  return found;
}
}  // namespace

int32 LocaleInfo::ParseLongDayName(const uInt8 **cursor, const uInt8 *end) const {
  return record_ ? MatchNameList(record_->longDays, 7, cursor, end) : -1;
}

int32 LocaleInfo::ParseShortDayName(const uInt8 **cursor, const uInt8 *end) const {
  return record_ ? MatchNameList(record_->shortDays, 7, cursor, end) : -1;
}

int32 LocaleInfo::ParseLongMonthName(const uInt8 **cursor, const uInt8 *end) const {
  return record_ ? MatchNameList(record_->longMonths, 12, cursor, end) : -1;
}

int32 LocaleInfo::ParseShortMonthName(const uInt8 **cursor, const uInt8 *end) const {
  if (!record_) return -1;
  const int32 found = MatchNameList(record_->shortMonths, 12, cursor, end);
  if (found < 0) DPrintf("found == kNotAMonth: %d", int(found));
  return found;
}

int32 LocaleInfo::ParseAmPm(const uInt8 **cursor, const uInt8 *end, bool twentyFourHour) const {
  if (!record_) return -1;
  LStrHandle const *pair = twentyFourHour ? record_->amPm24 : record_->amPm12;
  const int32 amLength = pair[0] ? (*pair[0])->cnt : 0;
  const int32 pmLength = pair[1] ? (*pair[1])->cnt : 0;
  const int32 first = pmLength > amLength ? 1 : 0;
  for (int32 index : {first, 1 - first}) {
    int32 length;
    if (MatchesAt(pair[index], *cursor, end, &length)) {
      *cursor += length;
      return index;
    }
  }
  return -1;
}

int32 LocaleInfo::ParseZoneName(const uInt8 **cursor, const uInt8 *end) const {
  if (!record_) return -1;
  for (int32 index = 0; index < 2; ++index) {
    LStrHandle name = record_->zoneNames[index];
    const int32 n = name ? (*name)->cnt : 0;
    if (n == 0 || n > end - *cursor) continue;
    if (LStrBufCaseCmp(LStrBuf(*name), n, *cursor, n) == 0) {
      *cursor += n;
      return index;
    }
  }
  return -1;
}
