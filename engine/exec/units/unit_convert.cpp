// Conversion between a unit and base units, and unit texts of the format
// engine's conversions.
#include "zr/numeric.h"
#include "zr/units.h"

namespace {

// Applies an offset and a scale to numbers, and turns a unit text into such a pair. The offset is
// added before scaling, so 25 degC, with offset 273.15 and scale 1, becomes 298.15 K, and the way
// back divides first and then subtracts. The text side accepts a unit only if its factors match
// those of the value type.
double ToBase(double x, double offset, double scale) { return scale * (x + offset); }
double FromBase(double x, double offset, double scale) { return x / scale - offset; }

}  // namespace

void UnitApplyScaleOffset(const void *source, Bool32 direction, void *dest, int32 typeCode, double offset,
                          double scale) {
  double (*const convert)(double, double, double) = direction ? ToBase : FromBase;
  const int32 code = typeCode & 0x0F;
  if (code == kNumDouble) {
    *static_cast<double *>(dest) = convert(*static_cast<const double *>(source), offset, scale);
    return;
  }
  if (NumTypeClass(code) == kNumClassComplex) {
    double parts[2];
    ConvertNum(code, source, kNumComplexDouble, parts);
    parts[0] = convert(parts[0], offset, scale);
    parts[1] = convert(parts[1], offset, scale);
    ConvertNum(kNumComplexDouble, parts, code, dest);
    return;
  }
  double value;
  ConvertNum(code, source, kNumDouble, &value);
  value = convert(value, offset, scale);
  ConvertNum(kNumDouble, &value, code, dest);
}

Bool32 UnitTextToFactor(ConstPStr unitText, double *offset, double *scale, const TypeDesc *valueType,
                        int32 *prefixExponent) {
  *offset = 0;
  *scale = 0;
  UnitRecord record;
  UnitFactors typeFactors;
  const uInt8 *cursor = unitText + 1;
  // The cursor starts past the length byte. The prefix exponent is written even when the result is
  // false, while offset and scale then stay 0.
  if (UnitParse(&cursor, cursor + unitText[0], &record, false, prefixExponent) != 0) return false;
  if (!UnitFactorsOfType(valueType, &typeFactors) || !UnitFactorsEqual(&record.factors, &typeFactors)) return false;
  *offset = record.offset;
  *scale = record.scale;
  return true;
}
