// Math routines of one real value that need no elementary function:
// absolute value, rounding, negation, reciprocal, ceiling, floor,
// increment, decrement, sign and the split into mantissa and exponent.
#include <cmath>

#include "manager/math/math_internal.h"
#include "zr/math_routines.h"

namespace math_routines {
namespace {

long double AbsoluteValue(long double x) { return fabsl(x); }
long double Negate(long double x) { return -x; }
long double Reciprocal(long double x) { return 1 / x; }
long double Ceiling(long double x) { return ceill(x); }
long double Floor(long double x) { return floorl(x); }
long double Increment(long double x) { return x + 1; }
long double Decrement(long double x) { return x - 1; }

// Ties to even: r = floor(x + 0.5), and when r lies exactly half way from
// x it is replaced by the even neighbour 2 * floor(r / 2). From 2^63 on
// every extended value is an integer already, and adding 0.5 there could
// round up to the next one, so such values are returned as they are (for
// the single and double forms this changes nothing).
long double RoundToEven(long double x) {
  constexpr long double kTwo63 = 9223372036854775808.0L;
  if (fabsl(x) >= kTwo63) return x;
  const long double r = floorl(x + 0.5L);
  if (X87Equal(fabsl(r - x), 0.5L)) return 2 * floorl(r / 2);
  return r;
}

long double Sign(long double x) {
  if (__builtin_isnan(x)) return x;
  if (X87Equal(x, 0)) return 0;
  return x > 0 ? 1 : -1;
}

// x = m * 2^e with 1 <= |m| < 2. The exponent is taken exactly from the
// value's binary form rather than from a rounded log2, which near a power
// of two could be off by one for the extended form.
TwoResults MantissaExponent(long double x) {
  constexpr long double kInf = __builtin_infl();
  if (X87Equal(x, 0)) return {x, x};  // 0 and, by the compare rule, NaN
  if (__builtin_isinf(x)) return {x, kInf};
  const int exponent = ilogbl(x);
  return {scalbnl(x, -exponent), (long double)exponent};
}

// The extended absolute value and negation change only the sign bit.
void ExtAbs(const void *x, void *result) {
  ExtReal v;
  memcpy(&v, x, sizeof v);
  v.bytes[9] &= 0x7F;
  memcpy(result, &v, sizeof v);
}

void ExtNegate(const void *x, void *result) {
  ExtReal v;
  memcpy(&v, x, sizeof v);
  v.bytes[9] ^= 0x80;
  memcpy(result, &v, sizeof v);
}

}  // namespace

void FillRealBasicSlots(void **table) {
  PutGroup(table, kMathAbs, RoutineAddress(OneValue<float, AbsoluteValue>), RoutineAddress(OneValue<double, AbsoluteValue>),
           RoutineAddress(ExtAbs));
  PutOneValue<RoundToEven>(table, kMathRound);
  PutGroup(table, kMathNegate, RoutineAddress(OneValue<float, Negate>), RoutineAddress(OneValue<double, Negate>),
           RoutineAddress(ExtNegate));
  PutOneValue<Reciprocal>(table, kMathRecip);
  PutOneValue<Ceiling>(table, kMathCeil);
  PutOneValue<Floor>(table, kMathFloor);
  PutOneValue<Increment>(table, kMathIncrement);
  PutOneValue<Decrement>(table, kMathDecrement);
  PutOneValue<Sign>(table, kMathSign);
  PutTwoOutputs<MantissaExponent>(table, kMathMantExp);
}

}  // namespace math_routines
