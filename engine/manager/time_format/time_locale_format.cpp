// The locale's own formats behind the codes 'X', 'x' and 'c', rewritten so
// that the outer code's '#' and fraction digits reach their fields.
#include <string>

#include "manager/locale/locale_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/number_text.h"

namespace {
bool IsLocaleCode(uInt8 code) { return code == 'X' || code == 'x' || code == 'c'; }

std::string LocaleFormat(uInt8 code) {
  LStrHandle h = nullptr;
  (void)LocaleInfo::Get().GetDateTimeFormat(code, &h);  // without it the text is empty
  std::string text = h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : "";
  if (h) DSDisposeHandle(UHandle(h));
  return text;
}
}  // namespace

// "%S" followed by the fraction code of the digit count, as '%S%3u'.
void AppendSecondsWithFraction(std::string *format, int32 digits) {
  char number[16];
  IntToDecStr(digits, number);
  *format += "%S%";
  *format += number;
  *format += 'u';
}

int32 TimeFormatParser::GetOSTimeFormat(ZRSubString *out) {
  if (!out || !IsCode() || !IsLocaleCode(Code())) {
    DInternalWarn("GetOSTimeFormat bad Arg");
    return kTimeNoLocaleFormat;
  }
  if (out->SetLength(0) != kErrNone) return kTimeNoLocaleFormat;
  const std::string format = LocaleFormat(Code());
  if (format.empty()) return kTimeNoLocaleFormat;
  TimeFormatParser inner(format);
  if (!inner.AllTokensParse(true)) {
    DPrintf("Invalid tfp");
    return kTimeNoLocaleFormat;
  }
  std::string written;
  for (int32 r = inner.Rewind(); r >= 0 && inner.More(); r = inner.Next()) {
    if (!inner.IsCode()) {
      AppendFormatLiteral(&written, inner.TokenText());
      continue;
    }
    switch (const uInt8 code = inner.Code()) {
      case 'H': case 'I': case 'd': case 'j': case 'm':
        if (NoLeadingZeros() && !inner.NoLeadingZeros()) {
          written += "%#";
          written += char(code);
        } else {
          written += inner.TokenText();
        }
        break;
      case 'S':
        if (Value() < 1)
          written += "%S";
        else
          AppendSecondsWithFraction(&written, Value());
        break;
      case 'X': case 'x': case 'c':
        // A locale format that names a locale format would expand forever.
        DInternalWarn("Infinite Loop seems likely.");
        return kTimeNoLocaleFormat;
      default:
        written += inner.TokenText();
        break;
    }
  }
  return out->Set(written.data(), int32(written.size())) == kErrNone ? 0 : kTimeNoLocaleFormat;
}
