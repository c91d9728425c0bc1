// The tests of the math routines: a NaN test, the six comparisons with 0
// and the six comparisons of two values; each answers a 32-bit truth
// value.
//
// The single and double forms compare on the x87 unit, where a NaN on
// either side counts as both equal and less. The extended forms of the
// tests against 0 and of = and <> look at the bits instead: against 0 only
// the 16-bit word of sign and exponent counts (a denormal is 0, -0 is
// below 0), and two values are equal when all ten bytes are.
#include "manager/math/math_internal.h"
#include "zr/math_routines.h"
#include "zr/numeric.h"

namespace math_routines {
namespace {

using Compare = bool (*)(long double, long double);

bool Equal(long double x, long double y) { return X87Equal(x, y); }
bool NotEqual(long double x, long double y) { return !X87Equal(x, y); }
bool GreaterEqual(long double x, long double y) { return !X87Less(x, y); }
bool LessEqual(long double x, long double y) { return X87LessEqual(x, y); }
bool Greater(long double x, long double y) { return !X87LessEqual(x, y); }
bool Less(long double x, long double y) { return X87Less(x, y); }

template <typename T, Compare C>
int32 WithZero(const void *x) {
  return C(RealForm<T>::Load(x), 0);
}

template <typename T, Compare C>
int32 OfTwo(const void *x, const void *y) {
  return C(RealForm<T>::Load(x), RealForm<T>::Load(y));
}

template <int32 kTypeCode>
int32 IsNaN(const void *x) {
  return ClassifyFloatNumber(x, kTypeCode) == kFloatNaN;
}

uInt16 SignExponent(const void *x) {
  ExtReal v;
  memcpy(&v, x, sizeof v);
  return ExtSignExponent(v);
}

int32 ExtIsZero(const void *x) { return SignExponent(x) == 0; }
int32 ExtIsNotZero(const void *x) { return SignExponent(x) != 0; }
int32 ExtIsGEZero(const void *x) { return (SignExponent(x) & kExtSignBit) == 0; }
int32 ExtIsLEZero(const void *x) {
  const uInt16 word = SignExponent(x);
  return (word & kExtSignBit) != 0 || word == 0;
}
int32 ExtIsGTZero(const void *x) {
  const uInt16 word = SignExponent(x);
  return (word & kExtSignBit) == 0 && word != 0;
}
int32 ExtIsLTZero(const void *x) { return (SignExponent(x) & kExtSignBit) != 0; }

int32 ExtIsEqual(const void *x, const void *y) { return memcmp(x, y, kExtSize) == 0; }
int32 ExtIsNotEqual(const void *x, const void *y) { return memcmp(x, y, kExtSize) != 0; }

template <Compare C>
void PutWithZero(void **table, int32 slot, void *extended) {
  PutGroup(table, slot, RoutineAddress(WithZero<float, C>), RoutineAddress(WithZero<double, C>), extended);
}

template <Compare C>
void PutOfTwo(void **table, int32 slot, void *extended) {
  PutGroup(table, slot, RoutineAddress(OfTwo<float, C>), RoutineAddress(OfTwo<double, C>), extended);
}

}  // namespace

void FillRealTestSlots(void **table) {
  PutGroup(table, kMathIsNaN, RoutineAddress(IsNaN<kNumSingle>), RoutineAddress(IsNaN<kNumDouble>), RoutineAddress(IsNaN<kNumExtended>));
  PutWithZero<Equal>(table, kMathIsZero, RoutineAddress(ExtIsZero));
  PutWithZero<NotEqual>(table, kMathIsNotZero, RoutineAddress(ExtIsNotZero));
  PutWithZero<GreaterEqual>(table, kMathIsGEZero, RoutineAddress(ExtIsGEZero));
  PutWithZero<LessEqual>(table, kMathIsLEZero, RoutineAddress(ExtIsLEZero));
  PutWithZero<Greater>(table, kMathIsGTZero, RoutineAddress(ExtIsGTZero));
  PutWithZero<Less>(table, kMathIsLTZero, RoutineAddress(ExtIsLTZero));
  PutOfTwo<Equal>(table, kMathIsEqual, RoutineAddress(ExtIsEqual));
  PutOfTwo<NotEqual>(table, kMathIsNotEqual, RoutineAddress(ExtIsNotEqual));
  PutOfTwo<GreaterEqual>(table, kMathIsGreaterEqual, RoutineAddress(OfTwo<ExtReal, GreaterEqual>));
  PutOfTwo<LessEqual>(table, kMathIsLessEqual, RoutineAddress(OfTwo<ExtReal, LessEqual>));
  PutOfTwo<Greater>(table, kMathIsGreater, RoutineAddress(OfTwo<ExtReal, Greater>));
  PutOfTwo<Less>(table, kMathIsLess, RoutineAddress(OfTwo<ExtReal, Less>));
}

}  // namespace math_routines
