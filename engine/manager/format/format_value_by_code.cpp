// Expanding a time code of a display format into the explicit time
// sub-format it stands for, and the default format of a time stamp.
#include <string>

#include "manager/format/format_internal.h"
#include "manager/strings/sub_string_text.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"

namespace {
// Writes the tokens of the sub-format out, with the locale's formats in
// place of 'X', 'x' and 'c' and '%3S' as '%S%3u'.
MgErr ExpandSubFormat(std::string_view subFormat, ZRSubString *out) {
  TimeFormatParser parser(subFormat);
  if (!parser.AllTokensParse(true)) return kErrArg;
  std::string expanded;
  for (int32 r = parser.Rewind(); r >= 0 && parser.More(); r = parser.Next()) {
    if (!parser.IsCode()) {
      AppendFormatLiteral(&expanded, parser.TokenText());
      continue;
    }
    switch (parser.Code()) {
      case 'X': case 'x': case 'c': {
        ZRInlineSubString locale;
        const int32 err = parser.GetOSTimeFormat(&locale);
        if (err != 0) return err;
        expanded += TextOf(locale);
        break;
      }
      case 'S':
        if (parser.Value() > 0) {
          AppendSecondsWithFraction(&expanded, parser.Value());
          break;
        }
        expanded += parser.TokenText();
        break;
      default:
        expanded += parser.TokenText();
        break;
    }
  }
  return PutText(out, expanded, false);
}

// The 'T' code's own format without a sub-format: the locale's time with
// the code's precision, a blank and the locale's date ('%.3X %x').
std::string DefaultAbsoluteFormat(int32 precision) {
  char digits[16];
  IntToDecStr(precision, digits);
  return std::string("%.") + digits + "X %x";
}
}  // namespace

MgErr FormatValueByCode(const FormatCodeIter *iter, const ZRSubString *format, double seconds, ZRSubString *out) {
  if (!out) {
    DInternalWarn("Bad Arg/Unhandled Case");
    return kErrArg;
  }
  if (iter && iter->Code() == 't') {
    if (iter->HasInnerText()) return PutText(out, iter->InnerText(), false);
    if (format) return RelFormatFromSample(*format, nullptr, iter, out);
    return RelFormatFromValue(seconds, iter, out);
  }
  std::string subFormat;
  if (iter && iter->Code() == 'T') {
    subFormat = iter->HasInnerText() ? iter->InnerText() : DefaultAbsoluteFormat(iter->Precision());
  } else if (!iter && format) {
    subFormat = TextOf(*format);
  } else {
    DInternalWarn("Bad Arg/Unhandled Case");
    return kErrArg;
  }
  return ExpandSubFormat(subFormat, out);
}

MgErr SetDefaultTimeFormat(LStrHandle *h, int32 digits) {
  if (!h) return kErrArg;
  char count[16];
  IntToDecStr(digits == -1 ? 3 : digits, count);
  const std::string format = std::string("%<%.") + count + "X\n%x>T";
  return LStrFromPtr(h, int32(format.size()), format.data());
}
