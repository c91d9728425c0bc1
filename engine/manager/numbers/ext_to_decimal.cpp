// Extended value to decimal digits.
//
// The decimal exponent e of the value's first digit is estimated as
// floor(log10 |x|) on the unit. The value is then scaled by a power of ten
// from the table so that the wanted digits lie before the point, rounded to
// an integer (to nearest, ties to even) and stored as packed BCD. The
// estimate can be one off right next to a power of ten, and rounding can
// carry into one more digit (999.96 to 3 digits is 1000): both show in the
// rounded integer, which is then outside its decade, and the scaling is
// redone from the original value with the exponent moved by one, so the
// digits are always the correctly rounded ones of a single scaling.
#include <cstring>

#include "zr/fpu.h"

namespace {

// More digits after the point than the smallest denormal has leading zeros
// and significant digits together change nothing.
constexpr int32 kMaxPlaces = 5000;
constexpr int32 kMaxTopIndex = kDecimalMaxDigits - 1;

// floor(log10 a) for a > 0, with rounding towards minus infinity for this
// step only.
int32 DecimalExponentEstimate(long double a) {
  uInt16 saved;
  __asm__ __volatile__("fnstcw %0" : "=m"(saved));
  const uInt16 down = uInt16((saved & ~0x0C00) | 0x0400);
  long double e;
  __asm__ __volatile__("fldcw %2\n\tfldlg2\n\tfxch\n\tfyl2x\n\tfrndint\n\tfldcw %3"
                       : "=t"(e)
                       : "0"(a), "m"(down), "m"(saved));
  return int32(e);
}

// a * 10^-lastExponent rounded to an integer.
long double ScaledDigits(long double a, int32 lastExponent) {
  return FpuRoundToInteger(ScaleByPowerOfTen(a, -lastExponent));
}

void SetZero(PackedDecimal *out, int32 topIndex) {
  memset(out->bcd, 0, sizeof out->bcd);
  out->topIndex = int16(topIndex);
  out->exponent = int16(-topIndex);
}

void SetDigits(PackedDecimal *out, long double digits, bool negative, int32 lastExponent, int32 topIndex) {
  __asm__("fbstp %0" : "=m"(out->bcd) : "t"(digits) : "st");
  out->bcd[9] = negative ? 0x80 : 0;
  out->exponent = int16(lastExponent);
  out->topIndex = int16(topIndex);
}

// topIndex + 1 significant digits.
void Significant(PackedDecimal *out, long double a, bool negative, int32 firstExponent, int32 topIndex) {
  const long double decadeLow = ScaleByPowerOfTen(1, topIndex);
  const long double decadeHigh = ScaleByPowerOfTen(1, topIndex + 1);
  int32 lastExponent = firstExponent - topIndex;
  long double digits = ScaledDigits(a, lastExponent);
  // The estimate and the carry each move the digits out of their decade
  // by one step at most.
  for (int32 pass = 0; pass < 2; ++pass) {
    if (digits >= decadeHigh) {
      ++lastExponent;
    } else if (digits < decadeLow) {
      --lastExponent;
    } else {
      break;
    }
    digits = ScaledDigits(a, lastExponent);
  }
  SetDigits(out, digits, negative, lastExponent, topIndex);
}

}  // namespace

void ExtToDecimal(long double value, int32 digits, PackedDecimal *out) {
  ExtReal bits;
  ExtStore(value, &bits);
  const uInt16 signExponent = ExtSignExponent(bits);
  const bool negative = signExponent & kExtSignBit;
  memset(out, 0, sizeof *out);
  // An unnormal (a nonzero exponent without the integer bit, which no x87
  // operation produces but stored bytes can hold) is an invalid operand:
  // it is written as NaN, like the invalid results it would give.
  const bool unnormal = (signExponent & kExtExponentMask) != 0 && (ExtSignificand(bits) >> 63) == 0;
  if (unnormal) {
    out->exponent = kDecimalNaN;
    return;
  }
  if ((signExponent & kExtExponentMask) == kExtExponentMask) {
    if ((ExtSignificand(bits) << 1) == 0) {
      out->exponent = kDecimalInfinity;
      out->bcd[9] = negative ? 0x80 : 0;
    } else {
      out->exponent = kDecimalNaN;
    }
    return;
  }

  const bool significant = digits >= 1;
  const int32 topIndex = digits > kDecimalMaxDigits ? kMaxTopIndex : digits - 1;
  const int32 places = digits < -kMaxPlaces ? kMaxPlaces : -digits;
  const long double a = __builtin_fabsl(value);
  if (a == 0) {
    SetZero(out, significant ? topIndex : (places < kMaxTopIndex ? places : kMaxTopIndex));
    return;
  }
  const int32 e = DecimalExponentEstimate(a);
  if (significant) {
    Significant(out, a, negative, e, topIndex);
    return;
  }

  // Digits after the point: the last digit's exponent is -places, as long
  // as the value needs no more than 18 digits for it.
  if (e + places < -1) {
    SetZero(out, places < kMaxTopIndex ? places : kMaxTopIndex);
    return;
  }
  if (e + places > kDecimalMaxDigits) {
    Significant(out, a, negative, e, kMaxTopIndex);
    return;
  }
  const long double scaled = ScaledDigits(a, -places);
  if (scaled >= ScaleByPowerOfTen(1, kDecimalMaxDigits)) {
    Significant(out, a, negative, e, kMaxTopIndex);
    return;
  }
  if (scaled == 0) {
    SetZero(out, places < kMaxTopIndex ? places : kMaxTopIndex);
    out->bcd[9] = negative ? 0x80 : 0;
    return;
  }
  int32 top = 0;
  for (long double decade = 10; scaled >= decade; decade *= 10) ++top;
  SetDigits(out, scaled, negative, -places, top);
}
