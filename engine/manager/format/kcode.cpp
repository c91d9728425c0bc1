// Families and precisions of display-format codes.
#include "manager/format/format_internal.h"
#include "zr/debug.h"

namespace {

// Sorts a code into its family by range, then takes the precision as its distance from that
// family's base. Family warns about a code in a gap, such as 69, and answers fixed; Precision uses
// the silent lookup and answers 0 there. The value here only has to differ from every family
// number.
constexpr int32 kBadFamily = -1000;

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

}  // namespace

int32 KCode::Family() const {
  const int32 family = FamilyOf(k_);
  if (family != kBadFamily) return family;
  DInternalWarn("Bad k_code: %d", int(k_));
  return kKFamilyFixed;
}

int32 KCode::Precision() const {
  switch (FamilyOf(k_)) {
    case kKFamilyFixed: return -k_;
    case kKFamilyExponent: return k_ - 1;
    case kKFamilySI: return k_ - 100;
    case kKFamilyEngineering: return k_ - 131;
    case kKFamilyRelativeTime: return k_ - 200;
    // Only the low four bits are digits: 515 gives 3.
    case kKFamilyAbsoluteTime: return (k_ - 512) & 0xF;
    case kKFamilyPolar: return k_ + 100;
    default: return 0;
  }
}
