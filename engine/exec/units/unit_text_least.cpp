// Unit texts before the unit table exists: no text names a unit, so the
// format engine writes every unit text it is given as not understood.
#include "zr/units.h"

int32 UnitTextToFactor(ConstPStr /*unitText*/, double *offset, double *scale, const TypeDesc * /*td*/,
                       int32 *prefixExponent) {
  if (offset) *offset = 0;
  if (scale) *scale = 0;
  if (prefixExponent) *prefixExponent = 100;
  return 0;
}
