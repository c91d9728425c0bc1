// Families and precisions of display-format codes.
#include "zr/debug.h"
#include "zr/kcode.h"

namespace {

constexpr int32 kBadFamily = -1000;

// Sorts a code into its family by range. The signed to binary codes are their own family numbers,
// so k is returned as it is. Codes in the gaps, such as -64 or 163, give kBadFamily.
int32 FamilyOf(int32 k) {
  if (k >= -63 && k <= 0) return kKFamilyFixed;
  if (k >= 1 && k <= 63) return kKFamilyExponent;
  if (k >= kKFamilySigned && k <= kKFamilyBinary) return k;
  if (k >= 100 && k <= 130) return kKFamilySI;
  if (k >= 131 && k <= 162) return kKFamilyEngineering;
  if (k >= 200 && k <= 299) return kKFamilyRelativeTime;
  if (k >= 512 && k <= 16895) return kKFamilyAbsoluteTime;
  if (k < -64) return kKFamilyPolar;
  return kBadFamily;
}

int32 Limit(int32 value, int32 low, int32 high) { return value < low ? low : value > high ? high : value; }

}  // namespace

int32 KCode::Family() const {
  const int32 family = FamilyOf(k_);
  if (family != kBadFamily) return family;
  DInternalWarn("Bad k_code: %d", int(k_));
  return kKFamilyFixed;
}

// Undoes the offset of each range: -3 is fixed with precision 3, and 103 is SI with precision 3.
// Absolute time keeps it in the low four bits, so 530 gives 2. Other codes give 0 without a
// warning.
int32 KCode::Precision() const {
  switch (FamilyOf(k_)) {
    case kKFamilyFixed: return -k_;
    case kKFamilyExponent: return k_ - 1;
    case kKFamilySI: return k_ - 100;
    case kKFamilyEngineering: return k_ - 131;
    case kKFamilyRelativeTime: return k_ - 200;
    case kKFamilyAbsoluteTime: return (k_ - 512) & 0xF;
    case kKFamilyPolar: return k_ + 100;
    default: return 0;
  }
}

void KCode::SetFormat(int32 family) {
  int32 a = 0;
  const int32 old = FamilyOf(k_);
  if (old == kBadFamily) {
    DInternalWarn("Wrong k-code in SetFormat function %d", int(k_));
  } else {
    // Read before k_ changes, so the old precision carries over: from -3, the SI family gives 103
    // and the exponent family 4.
    a = Precision();
  }
  int32 k;
  switch (family) {
    // A precision above 63 falls back to 0 here, while the neighbouring families limit it to their
    // range.
    case kKFamilyFixed: k = a > 63 ? 0 : -a; break;
    case kKFamilyExponent: k = Limit(a + 1, 1, 63); break;
    case kKFamilySI: k = Limit(a + 100, 100, 130); break;
    case kKFamilyEngineering: k = Limit(a + 131, 131, 162); break;
    case kKFamilyRelativeTime: k = Limit(a + 200, 200, 299); break;
    case kKFamilyAbsoluteTime: k = Limit(a + 512, 512, 16895); break;
    case kKFamilyPolar: k = a - 100 > -64 ? -100 : a - 100; break;
    case kKFamilySigned:
    case kKFamilyUnsigned:
    case kKFamilyHex:
    case kKFamilyOctal:
    case kKFamilyBinary: k = family; break;
    default:
      // A value in the absolute-time range is taken as a complete code, so its own low bits set
      // the precision and the old one is dropped.
      if (family > 512 && family <= 16895) {
        k = family;
      } else {
        DInternalWarn("Wrong output k-code in SetFormat function:%d", int(family));
        k = 0;
      }
  }
  k_ = int16(k);
}
