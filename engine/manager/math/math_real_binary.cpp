// Math routines of two real values: arithmetic, remainder, logarithm to a
// base, power, atan2, scaling by a power of two, quotient and remainder,
// maximum and minimum.
#include <cmath>

#include "manager/math/math_internal.h"
#include "zr/math_routines.h"

namespace math_routines {
namespace {

long double Add(long double x, long double y) { return x + y; }
long double Subtract(long double x, long double y) { return x - y; }
long double Multiply(long double x, long double y) { return x * y; }
long double Divide(long double x, long double y) { return x / y; }
long double Remainder(long double x, long double y) { return x - floorl(x / y) * y; }
long double LogXY(long double x, long double y) { return logl(y) / logl(x); }
long double Power(long double x, long double y) { return powl(x, y); }
long double ArcTangent2(long double x, long double y) { return atan2l(y, x); }

TwoResults QuotientRemainder(long double x, long double y) {
  const long double q = floorl(x / y);
  return {q, x - q * y};
}

// With a NaN on either side x counts as less than y: the maximum is y and
// the minimum x.
TwoResults MaximumMinimum(long double x, long double y) {
  return {X87Less(x, y) ? y : x, X87LessEqual(x, y) ? x : y};
}

// x * 2^n; n is a signed 32-bit integer.
template <typename T>
void Scale2(const void *x, const void *n, void *result) {
  int32 power;
  memcpy(&power, n, sizeof power);
  RealForm<T>::Store(scalbnl(RealForm<T>::Load(x), power), result);
}

}  // namespace

void FillRealBinarySlots(void **table) {
  PutTwoValues<Remainder>(table, kMathRemainder);
  PutTwoValues<Remainder>(table, kMathRemainder2);
  PutTwoValues<Add>(table, kMathAdd);
  PutTwoValues<Subtract>(table, kMathSubtract);
  PutTwoValues<Multiply>(table, kMathMultiply);
  PutTwoValues<Divide>(table, kMathDivide);
  PutTwoValues<LogXY>(table, kMathLogXY);
  PutTwoValues<Power>(table, kMathPower);
  PutTwoValues<ArcTangent2>(table, kMathATan2);
  PutGroup(table, kMathScale2, RoutineAddress(Scale2<float>), RoutineAddress(Scale2<double>), RoutineAddress(Scale2<ExtReal>));
  PutTwoValuesTwoOutputs<QuotientRemainder>(table, kMathQuotRem);
  PutTwoValuesTwoOutputs<MaximumMinimum>(table, kMathMaxMin);
}

}  // namespace math_routines
