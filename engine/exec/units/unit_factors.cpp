// Factor blocks of unit type descriptors and their comparison.
#include <cstring>

#include "zr/units.h"

// Extracts the factor list of a unit type descriptor, refusing one whose count exceeds the record
// or the descriptor's own size, and compares two lists.
Bool32 UnitFactorsOfType(const TypeDesc *td, UnitFactors *out) {
  out->count = 0;
  td = TDPSkipNames(td);
  if (TDCode(td) < TypeCode::SGLUnit || TDCode(td) > TypeCode::CXTUnit || TDSize(td) < 6) return false;
  const int32 count = TDGetU16(td, 4);
  if (count > kUnitMaxFactors || 6 + 4 * count > TDSize(td)) return false;
  for (int32 i = 0; i < count; ++i) {
    const UnitFactor factor = {TDGetI16(td, 6 + 4 * i), TDGetI16(td, 8 + 4 * i)};
    // Codes must rise strictly, as in the parser's sorted lists; that lets equal units be compared
    // byte by byte.
    if (i > 0 && factor.code <= out->factor[i - 1].code) return false;
    out->factor[i] = factor;
  }
  out->count = int16(count);
  return true;
}

Bool32 UnitFactorsEqual(const UnitFactors *a, const UnitFactors *b) {
  return a->count == b->count &&
         std::memcmp(a->factor, b->factor, sizeof(UnitFactor) * size_t(a->count < 0 ? 0 : a->count)) == 0;
}
