// Changing the precision or the family of a display-format code.
#include "manager/format/format_internal.h"
#include "zr/debug.h"

namespace {
// Re-encodes the code in place: SetPrec changes the precision inside the present family, while
// SetFormat decodes the old precision and adds it to another family's base. Both start from
// Family(), so a code in no family is warned about and handled as fixed. An absolute-time code
// also packs display flags above its four digit bits, and SetPrec filters these before storing
// them again.
constexpr int32 kTimeDigits = 0xF;
constexpr int32 kShowTime = 0x10, kSeconds = 0x40, kShowDate = 0x80, kYear = 0x200;
constexpr int32 kLocaleTime = 0x1000, kLocaleDate = 0x2000;
// Bits kept unconditionally. Seconds, year and the two locale bits are absent because they depend
// on the time or date bit; SetPrec puts the digits back itself.
constexpr int32 kKeptTimeBits = 0x10 | 0x20 | 0x80 | 0x100 | 0x400 | 0x800;

int32 AtMost(int32 value, int32 limit) { return value < limit ? value : limit; }

// Time bits that mean something only with the time or the date shown.
int32 ConsistentTimeBits(int32 bits) {
  int32 out = bits & kKeptTimeBits;
  // For 0x250 the time bit lets seconds through, but the year is dropped because no date is shown:
  // the result is 0x50.
  if (bits & kShowTime) out |= bits & (kSeconds | kLocaleTime);
  if (bits & kShowDate) out |= bits & (kYear | kLocaleDate);
  return out;
}
}  // namespace

void KCode::SetPrec(int32 precision) {
  // A negative precision turns into a large one here: -1 becomes 65535 and takes the out-of-range
  // path of its family.
  const int32 p = int32(uInt16(precision));
  const int32 family = Family();
  switch (family) {
    // Too many digits reset fixed to 0, whereas exponent below stops at its limit of 63.
    case kKFamilyFixed: k_ = int16(p < 64 ? -p : 0); break;
    case kKFamilyExponent: k_ = int16(AtMost(p + 1, 63)); break;
    case kKFamilySigned: case kKFamilyUnsigned: case kKFamilyHex: case kKFamilyOctal: case kKFamilyBinary: break;
    case kKFamilySI: k_ = int16(p < 30 ? p + 100 : 130); break;
    case kKFamilyEngineering: k_ = int16(p < 31 ? p + 131 : 162); break;
    case kKFamilyRelativeTime: k_ = int16(p < 99 ? p + 200 : 299); break;
    case kKFamilyPolar: k_ = int16(p < 37 ? p - 100 : -100); break;
    case kKFamilyAbsoluteTime: {
      const int32 bits = TimeFlags();
      // A precision that does not fit in four bits leaves the present digits as they were.
      const int32 digits = p < 16 ? p : bits & kTimeDigits;
      k_ = int16(kKFamilyAbsoluteTime + (ConsistentTimeBits(bits) | digits));
      break;
    }
    default: DInternalWarn("Wrong k-code in SetPrec function: %d", int(family));
  }
}

void KCode::SetFormat(int32 family) {
  int32 a = 0;
  switch (const int32 old = Family()) {
    case kKFamilyFixed: case kKFamilyExponent: case kKFamilySI: case kKFamilyEngineering:
    case kKFamilyRelativeTime: case kKFamilyAbsoluteTime: case kKFamilyPolar:
      a = Precision();
      break;
    case kKFamilySigned: case kKFamilyUnsigned: case kKFamilyHex: case kKFamilyOctal: case kKFamilyBinary: break;
    default: DInternalWarn("Wrong k-code in SetFormat function %d", int(old));
  }
  switch (family) {
    case kKFamilyFixed: k_ = int16(a > 63 ? 0 : -a); return;
    case kKFamilyExponent: k_ = int16(AtMost(a + 1, 63)); return;
    case kKFamilySI: k_ = int16(AtMost(a + 100, 130)); return;
    case kKFamilyEngineering: k_ = int16(AtMost(a + 131, 162)); return;
    case kKFamilyRelativeTime: k_ = int16(AtMost(a + 200, 299)); return;
    case kKFamilyAbsoluteTime: k_ = int16(AtMost(a + 512, 16895)); return;
    case kKFamilyPolar: k_ = int16(a - 100 > -64 ? -100 : a - 100); return;
    case kKFamilySigned: case kKFamilyUnsigned: case kKFamilyHex: case kKFamilyOctal: case kKFamilyBinary:
      k_ = int16(family);
      return;
    default: break;
  }
  // Such a value is a complete absolute-time code with its own flags and digits, so the old
  // precision is not used.
  if (family > 512 && family <= 16895) {
    k_ = int16(family);
    return;
  }
  DInternalWarn("Wrong output k-code in SetFormat function:%d", int(family));
  k_ = 0;
}
