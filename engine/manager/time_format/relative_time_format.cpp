// Relative time formats derived from a sample text or a value: as many
// fields (seconds, minutes, hours) as the sample or the value shows.
#include <cmath>
#include <string>

#include "manager/format/format_internal.h"
#include "manager/locale/locale_internal.h"
#include "manager/strings/sub_string_text.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {
// Builds a relative format with as many fields as a sample text or a number of seconds calls for.
// Both entry points reduce their input to a separator count from 0 to 2, and WriteFields turns
// that count into seconds, minutes and seconds, or all three fields, plus a fraction if the
// iterator has a precision. The locale's separator is fetched anew for each use, and its handle is
// freed once the bytes are copied.
std::string TimeSeparator() {
  LStrHandle h = nullptr;
  (void)LocaleInfo::Get().TimeSeparator(&h);  // without it the text is empty
  std::string text = h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : "";
  if (h) DSDisposeHandle(UHandle(h));
  return text;
}

// '%S', '%M<s>%S' or '%H<s>%M<s>%S', then the iterator's '#' and fraction.
MgErr WriteFields(int32 separators, const FormatCodeIter *iter, ZRSubString *out) {
  const std::string separator = TimeSeparator();
  // The '#' goes into the first field only.
  std::string format = iter && iter->Alternate() ? "%#" : "%";
  // The format ends in an open '%' here, and each branch leaves another one for the next field.
  // With two ':' separators, '#' and precision 3 the result is "%#H:%M:%S%3u".
  if (separators >= 2) {
    format += "H";
    AppendFormatLiteral(&format, separator);
    format += '%';
  }
  if (separators >= 1) {
    format += "M";
    AppendFormatLiteral(&format, separator);
    format += '%';
  }
  format += "S";
  const int32 precision = iter ? iter->Precision() : 0;
  if (precision > 0) {
    char digits[16];
    IntToDecStr(precision, digits);
    format += '%';
    format += digits;
    format += 'u';
  }
  return PutText(out, format, false);
}
}  // namespace

MgErr RelFormatFromSample(const ZRSubString &sample, int32 *offset, const FormatCodeIter *iter, ZRSubString *out) {
  if (!out) {
    DInternalWarn("Bad arg");
    return kErrArg;
  }
  // Gives an empty sample without data a real address, so that the pointer arithmetic below stays
  // valid.
  static const uInt8 kNoText = 0;
  const uInt8 *const text = sample.Data() ? sample.Data() : &kNoText;
  const int32 size = sample.Length();
  const int32 from = offset ? *offset : 0;
  if (from < 0 || from > size) return kErrArg;
  const uInt8 *p = text + from;
  const uInt8 *end = text + size;
  if (p < end && *p == '-') ++p;
  const std::string separator = TimeSeparator();
  const int32 sepLength = int32(separator.size());
  int32 separators = 0;
  while (separators < 2) {
    // The number's value is dropped; the call just moves p past the digits.
    if (p < end && *p >= '0' && *p <= '9') DecStrToNum(&p, int32(end - p), kNumInt32);
    // A separator counts when at least one more byte follows it: "1:30" gives one and thus
    // "%M:%S", while "1:" gives none and thus "%S". An empty separator has to stop the loop, as it
    // would match anywhere.
    if (sepLength == 0 || end - p < sepLength + 1 ||
        LStrBufCaseCmp(p, sepLength, reinterpret_cast<const uInt8 *>(separator.data()), sepLength) != 0)
      break;
    p += sepLength;
    ++separators;
  }
  if (offset) *offset = int32(p - text);
  return WriteFields(separators, iter, out);
}

MgErr RelFormatFromValue(double seconds, const FormatCodeIter *iter, ZRSubString *out) {
  if (!out) {
    DInternalWarn("Bad Arg");
    return kErrArg;
  }
  // The sign does not affect the choice: -90 gets minutes and seconds like 90, and 3600 is the
  // first value with hours.
  const double v = std::fabs(seconds);
  return WriteFields(v >= 3600 ? 2 : v >= 60 ? 1 : 0, iter, out);
}
