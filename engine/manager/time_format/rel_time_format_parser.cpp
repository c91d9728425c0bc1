// Relative time sub-formats: durations in days, hours, minutes, seconds
// and fractions, with an optional leading '-'.
#include <cctype>
#include <cstring>

#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {
// Narrows the general sub-format parser to durations. Next refuses codes outside the set tested
// here, TextIter reads the text of the current token, and IsValidFormat walks the whole format to
// judge it. A '-' met while reading is remembered in the parser and negates that value and the
// later ones, so a new reading has to start with Rewind. The null test matters because strchr also
// finds the terminator.
bool IsRelativeCode(uInt8 c) { return c && std::strchr("DHMSWdu", c) != nullptr; }
}  // namespace

int32 RelTimeFormatParser::Rewind() {
  negative_ = false;
  return TimeFormatParser::Rewind();
}

int32 RelTimeFormatParser::Next() {
  const int32 result = TimeFormatParser::Next();
  // The base class has already moved to the token when it is refused, so a further call goes on
  // with the one after it.
  if (result >= 0 && IsCode() && !IsRelativeCode(Code())) return kTimeNotRelativeCode;
  return result;
}

int32 RelTimeFormatParser::TextIter(const uInt8 **cursor, const uInt8 *end, uInt8 *code, double *value) {
  if (!cursor || !*cursor || !end || !code || !value || *cursor > end) {
    DInternalWarn("Bad Arg");
    return kTimeBadArgs;
  }
  *code = IsCode() ? Code() : 0;
  *value = 0;
  if (!IsCode()) return ReadLiteral(cursor, end);
  const uInt8 *p = *cursor;
  while (p < end && std::isspace(*p)) ++p;
  if (p < end && *p == '-') {
    // The sign holds for the rest of the walk: "-1:30" read by "%H:%M" gives -1 and then -30.
    negative_ = true;
    ++p;
  }
  int32 result = 0;
  switch (Code()) {
    case 'D': case 'H': case 'M': case 'S': {
      const uInt8 *number = p;
      const int32 read = int32(DecStrToNum(&p, int32(end - p), kNumInt32));
      // The sign was taken above, so a number that is still negative here counts as unreadable.
      // The cursor stays where it was on this return.
      if (p == number || read < 0) {
        return Code() == 'D' ? -134 : Code() == 'H' ? -130 : Code() == 'M' ? -132 : -133;
      }
      *value = read;
      break;
    }
    case 'u':
      // A fraction outside [0, 1) is kept but reported.
      if (!ReadFraction(&p, end, value) || *value >= 1.0) result = kTimeRelFractionUnread;
      break;
    default:
      DInternalWarn("Don't know symbol to parse in RelTimeFormatParser::TextIter");
      return kTimeNoReader;
  }
  if (negative_) *value = -*value;
  *cursor = p;
  return result;
}

bool RelTimeFormatParser::IsValidFormat() {
  int32 fields = 0;
  int32 fractions = 0;
  for (int32 r = Rewind();; r = Next()) {
    if (r < 0) return false;
    if (!More()) break;
    if (!IsCode()) continue;
    switch (Code()) {
      case 'D': case 'H': case 'M': case 'S': case 'W': ++fields; break;
      case 'u': ++fractions; break;
      default: return false;
    }
  }
  // "%M:%S%3u" passes, while a fraction alone or two fractions do not. 'd' gets through Next but
  // fails in the switch above.
  return fields > 0 && fractions <= 1;
}
