// Translating the system's date and time pictures into time codes: a run
// of one picture letter becomes one code, text in single quotes and every
// other character stay as they are ('%' doubled so it prints as itself).
#include "manager/locale/locale_internal.h"
namespace {
// Codes by run length 1, 2, 3, 4 or more.
const char *const *CodesOf(char letter) {
  static const char *const kH[4] = {"%#H", "%H", "%H", "%H"};
  static const char *const kI[4] = {"%#I", "%I", "%I", "%I"};
  static const char *const kM[4] = {"%#M", "%M", "%M", "%M"};
  static const char *const kS[4] = {"%#S", "%S", "%S", "%S"};
  static const char *const kP[4] = {"%p", "%p", "%p", "%p"};
  static const char *const kD[4] = {"%#d", "%d", "%a", "%A"};
  static const char *const kMonth[4] = {"%#m", "%m", "%b", "%B"};
  static const char *const kY[4] = {"%#y", "%y", "%Y", "%Y"};
  switch (letter) {
    case 'H': return kH;
    case 'h': return kI;
    case 'm': return kM;
    case 's': return kS;
    case 't': return kP;
    case 'd': return kD;
    case 'M': return kMonth;
    case 'y': return kY;
    default: return nullptr;
  }
}

void AppendLiteral(std::string &out, char c) {
  if (c == '%') out += '%';
  out += c;
}
}  // namespace

std::string LocaleInfo::PictureToFormat(const std::string &picture) {
  std::string out;
  const size_t n = picture.size();
  for (size_t i = 0; i < n;) {
    const char c = picture[i];
    if (c == '\'' && i + 1 < n && picture[i + 1] == '\'') {
      out += '\'';
      i += 2;
      continue;
    }
    if (c == '\'') {
      // Quoted text up to the closing quote; '' inside or alone is a quote.
      ++i;
      while (i < n) {
        if (picture[i] == '\'') {
          if (i + 1 < n && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        AppendLiteral(out, picture[i++]);
      }
      continue;
    }
    const char *const *codes = CodesOf(c);
    if (!codes) {
      AppendLiteral(out, c);
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < n && picture[i + run] == c) ++run;
    out += codes[run < 4 ? run - 1 : 3];
    i += run;
  }
  return out;
}
