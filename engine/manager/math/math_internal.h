// Private declarations of the math files: the x87-stack routines, the
// complex core and the operand adapters that fill the routine table.
#pragma once

#include <cstring>

#include "zr/fpu.h"
#include "zr/routine_slots.h"

// Entry points of the extended-precision routines that take their operands
// on the x87 register stack and leave their results there (see
// fpu_stack_routines.S for each one's stack effect). They are reached
// through the routine table of compiled code and cannot be called as C
// functions; only their addresses are taken.
extern "C" {
void ExtSinh(void);
void ExtCosh(void);
void ExtTanh(void);
void ExtASinh(void);
void ExtACosh(void);
void ExtATanh(void);
void ExtLnP1(void);
void ExtPow(void);
void ExtExp2(void);
void CxACos(void);
void CxACosh(void);
void CxASin(void);
void CxASinh(void);
void CxATan(void);
void CxATanh(void);
void ExtPolarToRect(void);
void ExtRectToPolar(void);
void CxRecip(void);
void CxSinc(void);
void CxCot(void);
void CxTan(void);
void CxTanh(void);
void CxCos(void);
void CxCosh(void);
void CxDiv(void);
void CxMantExp(void);
void CxSin(void);
void CxSinCos(void);
void CxSinh(void);
}

// Complex arithmetic under the math routines of compiled code. Values are
// held at extended precision; the square root and the logarithm go through
// polar form in the working precision W of the routine's form (double for
// the single and double forms, long double for the extended one).

namespace math_routines {

struct Complex {
  long double re;
  long double im;
};

Complex CxAdd(Complex a, Complex b);
Complex CxSubtract(Complex a, Complex b);
// The full product.
Complex CxMultiply(Complex a, Complex b);
// ((x1*x2 + y1*y2) + i(y1*x2 - x1*y2)) / (x2*x2 + y2*y2).
Complex CxDivide(Complex a, Complex b);
// (x, -y) / (x*x + y*y).
Complex CxReciprocal(Complex z);
inline Complex CxTimesI(Complex z) { return {-z.im, z.re}; }
inline Complex CxTimesMinusI(Complex z) { return {z.im, -z.re}; }

// The square root of the magnitude with half the angle.
template <typename W>
Complex CxSqrt(Complex z);
// (ln of the magnitude, angle).
template <typename W>
Complex CxLn(Complex z);

}  // namespace math_routines

// Operands of the math routines of compiled code (zr/math_routines.h):
// loading and storing the three real forms, the x87 compare rules written
// out, and the templates that turn one computation on long doubles into
// the three routines of a group.
//
// Every form is loaded onto the x87 unit, computed at extended precision
// and rounded once when the result is stored. Operands sit unaligned in
// compiled code's data, so they are reached through byte copies.

namespace math_routines {

// The three real forms. Work is the precision of the square roots and
// logarithms inside the complex functions: double for the single and
// double forms, extended for the extended one.
template <typename T>
struct RealForm;

template <>
struct RealForm<float> {
  using Work = double;
  static constexpr int32 kSize = 4;
  static long double Load(const void *p) {
    float v;
    memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(long double v, void *p) { StoreExtSingle(v, p); }
};

template <>
struct RealForm<double> {
  using Work = double;
  static constexpr int32 kSize = 8;
  static long double Load(const void *p) {
    double v;
    memcpy(&v, p, sizeof v);
    return v;
  }
  static void Store(long double v, void *p) { StoreExtDouble(v, p); }
};

template <>
struct RealForm<ExtReal> {
  using Work = long double;
  static constexpr int32 kSize = kExtSize;
  static long double Load(const void *p) { return ExtLoad(p); }
  static void Store(long double v, void *p) { ExtStore(v, p); }
};

// The x87 compare: an unordered pair (a NaN on either side) counts as both
// equal and less.
inline bool X87Equal(long double a, long double b) { return a == b || __builtin_isunordered(a, b); }
inline bool X87Less(long double a, long double b) { return a < b || __builtin_isunordered(a, b); }
inline bool X87LessEqual(long double a, long double b) { return X87Less(a, b) || X87Equal(a, b); }

// Stores the three routines of the group at slot, slot + 1, slot + 2.
inline void PutGroup(void **table, int32 slot, void *single, void *dbl, void *extended) {
  table[slot] = single;
  table[slot + 1] = dbl;
  table[slot + 2] = extended;
}

// Computations shared by the three forms.
using Unary = long double (*)(long double);
using Binary = long double (*)(long double, long double);
struct TwoResults {
  long double first;
  long double second;
};
using UnaryTwoResults = TwoResults (*)(long double);
using BinaryTwoResults = TwoResults (*)(long double, long double);

template <typename T, Unary F>
void OneValue(const void *x, void *result) {
  RealForm<T>::Store(F(RealForm<T>::Load(x)), result);
}

template <typename T, UnaryTwoResults F>
void TwoOutputs(const void *x, void *first, void *second) {
  const TwoResults r = F(RealForm<T>::Load(x));
  if (first) RealForm<T>::Store(r.first, first);
  if (second) RealForm<T>::Store(r.second, second);
}

template <typename T, Binary F>
void TwoValues(const void *x, const void *y, void *result) {
  RealForm<T>::Store(F(RealForm<T>::Load(x), RealForm<T>::Load(y)), result);
}

template <typename T, BinaryTwoResults F>
void TwoValuesTwoOutputs(const void *x, const void *y, void *first, void *second) {
  const TwoResults r = F(RealForm<T>::Load(x), RealForm<T>::Load(y));
  if (first) RealForm<T>::Store(r.first, first);
  if (second) RealForm<T>::Store(r.second, second);
}

template <Unary F>
void PutOneValue(void **table, int32 slot) {
  PutGroup(table, slot, RoutineAddress(OneValue<float, F>), RoutineAddress(OneValue<double, F>), RoutineAddress(OneValue<ExtReal, F>));
}

template <UnaryTwoResults F>
void PutTwoOutputs(void **table, int32 slot) {
  PutGroup(table, slot, RoutineAddress(TwoOutputs<float, F>), RoutineAddress(TwoOutputs<double, F>),
           RoutineAddress(TwoOutputs<ExtReal, F>));
}

template <Binary F>
void PutTwoValues(void **table, int32 slot) {
  PutGroup(table, slot, RoutineAddress(TwoValues<float, F>), RoutineAddress(TwoValues<double, F>), RoutineAddress(TwoValues<ExtReal, F>));
}

template <BinaryTwoResults F>
void PutTwoValuesTwoOutputs(void **table, int32 slot) {
  PutGroup(table, slot, RoutineAddress(TwoValuesTwoOutputs<float, F>), RoutineAddress(TwoValuesTwoOutputs<double, F>),
           RoutineAddress(TwoValuesTwoOutputs<ExtReal, F>));
}

// The slots of each family of routines.
void FillRealBasicSlots(void **table);
void FillRealLogExpSlots(void **table);
void FillRealTrigSlots(void **table);
void FillRealBinarySlots(void **table);
void FillRealTestSlots(void **table);
void FillComplexSlots(void **table);

}  // namespace math_routines
