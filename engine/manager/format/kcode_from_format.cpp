// A display-format code from the first conversion code of a format string.
#include <string>

#include "manager/format/format_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"

namespace {
int32 Clamp(int32 value, int32 low, int32 high) { return value < low ? low : value > high ? high : value; }

// The time-field bits that the codes of a time sub-format ask for.
int32 TimeBitsOf(const std::string &subFormat) {
  int32 bits = 0;
  TimeFormatParser parser(subFormat);
  for (int32 r = parser.Rewind(); r >= 0 && parser.More(); r = parser.Next()) {
    if (!parser.IsCode()) continue;
    switch (parser.Code()) {
      case 'A': case 'B': case 'U': case 'W': case 'a': case 'b': case 'd': case 'j': case 'm': case 'w':
        bits |= 0x80;
        break;
      case 'H': bits |= 0x30; break;
      case 'I': case 'M': bits |= 0x10; break;
      case 'S': bits |= 0x50; break;
      case 'X': bits |= 0x1010; break;
      case 'x': bits |= 0x2080; break;
      case 'Y': bits |= 0xA80; break;
      case 'y': bits |= 0x280; break;
      case 'c': bits |= 0x3000; break;
      case 'u': bits = (bits & ~0xF) | (parser.Value() & 0xF); break;
      default: break;
    }
  }
  return bits;
}
}  // namespace

void KCode::FromCode(const FormatCodeIter &iter) {
  // Precisions are held to each family's range before they are added, as
  // SetPrec holds them: a format may ask for any number of digits.
  const int32 p = iter.Precision();
  if (iter.Caret()) {
    k_ = int16(kKFamilyEngineering + Clamp(p, 0, 31));
    return;
  }
  switch (const uInt8 letter = iter.Code()) {
    case 'b': k_ = kKFamilyBinary; break;
    case 'd': k_ = kKFamilySigned; break;
    case 'h': case 'x': k_ = kKFamilyHex; break;
    case 'o': k_ = kKFamilyOctal; break;
    case 'u': k_ = kKFamilyUnsigned; break;
    case 'e': case 'g': k_ = int16(Clamp(p, 0, 62) + 1); break;
    case 'f': k_ = int16(-Clamp(p, 0, 63)); break;
    case 'p': k_ = int16(Clamp(p, 0, 30) + 100); break;
    case 't': k_ = int16(kKFamilyRelativeTime + Clamp(p, 0, 99)); break;
    case 'T': k_ = int16(kKFamilyAbsoluteTime + (iter.HasInnerText() ? TimeBitsOf(iter.InnerText()) : 0)); break;
    default: DWarn("unknown percentChar: [%c]", letter);
  }
}

void KCode::FromFormat(const uInt8 *format, int32 length) {
  FormatCodeIter iter(format, length);
  bool found = false;
  for (; iter.More(); iter.Next()) {
    if (!iter.AtCode()) continue;
    found = true;
    FromCode(iter);
    break;
  }
  if (!found || iter.CodeCount() != 1) {
    const std::string shown(reinterpret_cast<const char *>(format), format && length > 0 ? size_t(length < 100 ? length : 100) : 0);
    DPrintf("FormatInfo called with bad KCode: %s", shown.c_str());
  }
}
