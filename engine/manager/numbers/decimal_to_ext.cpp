// The value of a decimal record: its 18 packed digits loaded as an integer
// with the unit's packed decimal load, scaled by the power of ten of its
// exponent.
#include "zr/fpu.h"

long double DecimalToExt(const PackedDecimal *record) {
  const bool negative = record->bcd[9] & 0x80;
  if (record->exponent == kDecimalInfinity || record->exponent == kDecimalNaN) {
    const uInt64 significand = record->exponent == kDecimalInfinity ? kExtIntegerBit : ~uInt64(0);
    const ExtReal special = MakeExtReal(uInt16(kExtExponentMask | (negative ? kExtSignBit : 0)), significand);
    return ExtLoad(&special);
  }
  long double digits;
  __asm__("fbld %1" : "=t"(digits) : "m"(*reinterpret_cast<const uInt8(*)[10]>(record->bcd)));
  return ScaleByPowerOfTen(digits, record->exponent);
}
