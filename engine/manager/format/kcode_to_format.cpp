// Writing a display-format code back as a format string.
#include <string>

#include "manager/format/format_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"

namespace {
// The application's time and date separator preferences are not kept yet;
// the defaults stand for them.
constexpr char kTimeSeparator = ':';
constexpr char kDateSeparator = '/';

// Writes the time part first, then the date on a new line if both are shown; with neither flag the
// result is '%<>T'. For example 0x73 (time, 24-hour, seconds, 3 digits) gives '%<%H:%M:%S%3u>T'.
std::string TimeFlagsToFormat(int32 bits) {
  const int32 digits = bits & 0xF;
  std::string f = "%<";
  const bool time = bits & 0x10;
  if (time) {
    if (bits & 0x1000) {
      f += "%X";
      if (digits) f += '%', AppendDecimal(f, digits), f += 'u';
    } else {
      const bool hours24 = bits & 0x20;
      f += hours24 ? "%H" : "%I";
      f += kTimeSeparator;
      f += "%M";
      if (bits & 0x40) f += kTimeSeparator, f += "%S";
      if (digits) f += '%', AppendDecimal(f, digits), f += 'u';
      if (!hours24) f += " %p";
    }
  }
  if (bits & 0x80) {
    if (time) f += '\n';
    if (bits & 0x2000) {
      f += "%x";
    } else {
      const char *year = (bits & 0x800) ? "%Y" : "%y";
      const bool showYear = bits & 0x200;
      // The year-first bit counts only when the year is shown; 0x100 separately puts the day
      // before the month. So 0xE80 gives '%Y/%m/%d'.
      const bool yearFirst = showYear && (bits & 0x400);
      if (yearFirst) f += year, f += kDateSeparator;
      f += (bits & 0x100) ? "%d" : "%m";
      f += kDateSeparator;
      f += (bits & 0x100) ? "%m" : "%d";
      if (showYear && !yearFirst) f += kDateSeparator, f += year;
    }
  }
  f += ">T";
  return f;
}

// Families can share a letter: fixed and polar both give 'f', which FromCode reads back as fixed.
char LetterOf(int32 family) {
  switch (family) {
    case kKFamilyFixed: case kKFamilyPolar: return 'f';
    case kKFamilyExponent: case kKFamilyEngineering: return 'e';
    case kKFamilySigned: return 'd';
    case kKFamilyUnsigned: return 'u';
    case kKFamilyHex: return 'x';
    case kKFamilyOctal: return 'o';
    case kKFamilyBinary: return 'b';
    case kKFamilySI: return 'p';
    default:
      DWarn("Wrong k-code in ToBase function");
      return 'f';
  }
}
}  // namespace

// Time codes need a bracketed sub-format, built here as text; the other families go through
// FmtSpec. There is no result, so a failure shows at most as a warning.
void KCode::ToFormatHandle(LStrHandle *out) const {
  const int32 family = Family();
  if (family == kKFamilyRelativeTime || family == kKFamilyAbsoluteTime) {
    std::string f;
    if (family == kKFamilyRelativeTime) {
      // All three fields and the digit count are written even for precision 0; code 203 gives
      // '%<%H:%M:%S%3u>t'.
      f = "%<%H:%M:%S%";
      AppendDecimal(f, Precision());
      f += "u>t";
    } else {
      f = TimeFlagsToFormat(TimeFlags());
    }
    if (LStrFromPtr(out, int32(f.size()), f.data()) != kErrNone && family == kKFamilyAbsoluteTime)
      DWarn("Bad Time FormatString created from KCode");
    return;
  }
  FmtSpec spec;
  spec.precision = Precision();
  spec.code = uInt8(LetterOf(family));
  // Exponent and engineering share 'e'; the caret tells them apart, and FromCode tests it before
  // the letter.
  spec.caret = family == kKFamilyEngineering;
  ZRSubString text = ZRSubString::OverLStr(out);
  if (!FmtSpecToText(spec, &text)) DWarn("Bad DisplayFormat from KCode");
}
