// The complex math routines of compiled code: reciprocal, trigonometric
// and hyperbolic functions and their inverses, sinc, sine and cosine
// together, addition and multiplication, for the complex single, double
// and extended forms.
#include <cmath>

#include "manager/math/math_internal.h"
#include "zr/math_routines.h"

namespace math_routines {
namespace {

constexpr Complex kOne{1, 0};
constexpr long double kPi = 3.14159265358979323846264338327950288L;

template <typename T>
Complex Load(const void *p) {
  const auto *bytes = static_cast<const uInt8 *>(p);
  return {RealForm<T>::Load(bytes), RealForm<T>::Load(bytes + RealForm<T>::kSize)};
}

template <typename T>
void Store(Complex z, void *p) {
  auto *bytes = static_cast<uInt8 *>(p);
  RealForm<T>::Store(z.re, bytes);
  RealForm<T>::Store(z.im, bytes + RealForm<T>::kSize);
}

// 1 - z*z and z*z - 1, under the square roots of the inverse functions.
Complex OneMinusSquare(Complex z) { return CxSubtract(kOne, CxMultiply(z, z)); }
Complex SquareMinusOne(Complex z) { return CxSubtract(CxMultiply(z, z), kOne); }

// Each function is a template on the working precision W of its square
// roots and logarithms, even where it has none, so that every group is put
// the same way.
template <typename W>
Complex Reciprocal(Complex z) {
  return CxReciprocal(z);
}

template <typename W>
Complex Sine(Complex z) {
  return {sinl(z.re) * coshl(z.im), cosl(z.re) * sinhl(z.im)};
}

template <typename W>
Complex Cosine(Complex z) {
  return {cosl(z.re) * coshl(z.im), -sinl(z.re) * sinhl(z.im)};
}

template <typename W>
Complex Tangent(Complex z) {
  const long double d = cosl(2 * z.re) + coshl(2 * z.im);
  return {sinl(2 * z.re) / d, sinhl(2 * z.im) / d};
}

template <typename W>
Complex Cotangent(Complex z) {
  return CxReciprocal(Tangent<W>(z));
}

// -i * ln(iz + sqrt(1 - z*z))
template <typename W>
Complex ArcSine(Complex z) {
  return CxTimesMinusI(CxLn<W>(CxAdd(CxTimesI(z), CxSqrt<W>(OneMinusSquare(z)))));
}

// -i * ln(z + i * sqrt(1 - z*z))
template <typename W>
Complex ArcCosine(Complex z) {
  return CxTimesMinusI(CxLn<W>(CxAdd(z, CxTimesI(CxSqrt<W>(OneMinusSquare(z))))));
}

// With a = ln(1 + iz) and b = ln(1 - iz): ((arg a - arg b) / 2,
// (ln |b| - ln |a|) / 2). A real part equal to 0 is taken as +0 first, so
// that -0 lands on the same side of the branch cut as +0.
template <typename W>
Complex ArcTangent(Complex z) {
  if (X87Equal(z.re, 0)) z.re = 0;
  const Complex iz = CxTimesI(z);
  const Complex a = CxLn<W>(CxAdd(kOne, iz));
  const Complex b = CxLn<W>(CxSubtract(kOne, iz));
  return {(a.im - b.im) / 2, (b.re - a.re) / 2};
}

template <typename W>
Complex HypSine(Complex z) {
  return {sinhl(z.re) * cosl(z.im), coshl(z.re) * sinl(z.im)};
}

template <typename W>
Complex HypCosine(Complex z) {
  return {coshl(z.re) * cosl(z.im), sinhl(z.re) * sinl(z.im)};
}

template <typename W>
Complex HypTangent(Complex z) {
  const long double d = coshl(2 * z.re) + cosl(2 * z.im);
  return {sinhl(2 * z.re) / d, sinl(2 * z.im) / d};
}

// i * arcsine(-iz)
template <typename W>
Complex ArcHypSine(Complex z) {
  return CxTimesI(ArcSine<W>(CxTimesMinusI(z)));
}

// w = ln(z + sqrt(z*z - 1)), turned to the principal branch: negated when
// its real part is negative, and its imaginary part negated when it is at
// most -pi or when the real part is (nearly) 0 and the imaginary part
// negative.
template <typename W>
Complex ArcHypCosine(Complex z) {
  Complex w = CxLn<W>(CxAdd(z, CxSqrt<W>(SquareMinusOne(z))));
  if (X87Less(w.re, 0)) w = {-w.re, -w.im};
  if (X87LessEqual(w.im, -kPi) || (X87Less(w.re, 2e-16L) && X87Less(w.im, 0))) w.im = -w.im;
  return w;
}

// (ln(1 + z) - ln(1 - z)) / 2
template <typename W>
Complex ArcHypTangent(Complex z) {
  const Complex d = CxSubtract(CxLn<W>(CxAdd(kOne, z)), CxLn<W>(CxSubtract(kOne, z)));
  return {d.re / 2, d.im / 2};
}

// sin z / z; (1, 0) when both parts test equal to 0, which a NaN part
// does too.
template <typename W>
Complex Sinc(Complex z) {
  if (X87Equal(z.re, 0) && X87Equal(z.im, 0)) return kOne;
  return CxDivide(Sine<W>(z), z);
}

using CxUnary = Complex (*)(Complex);

template <typename T, CxUnary F>
void OneComplex(const void *z, void *result) {
  Store<T>(F(Load<T>(z)), result);
}

template <typename T>
void SineCosine(const void *z, void *sine, void *cosine) {
  const Complex v = Load<T>(z);
  if (sine) Store<T>(Sine<long double>(v), sine);
  if (cosine) Store<T>(Cosine<long double>(v), cosine);
}

template <typename T>
void Add(const void *a, const void *b, void *result) {
  Store<T>(CxAdd(Load<T>(a), Load<T>(b)), result);
}

// A product of two values whose imaginary parts both test equal to 0 is
// the product of the real parts.
template <typename T>
void Multiply(const void *a, const void *b, void *result) {
  const Complex x = Load<T>(a), y = Load<T>(b);
  if (X87Equal(x.im, 0) && X87Equal(y.im, 0)) {
    Store<T>({x.re * y.re, 0}, result);
    return;
  }
  Store<T>(CxMultiply(x, y), result);
}

// Puts a group whose single and double forms use FDouble and whose
// extended form uses FExtended.
template <CxUnary FDouble, CxUnary FExtended>
void PutOneComplex(void **table, int32 slot) {
  PutGroup(table, slot, RoutineAddress(OneComplex<float, FDouble>), RoutineAddress(OneComplex<double, FDouble>),
           RoutineAddress(OneComplex<ExtReal, FExtended>));
}

}  // namespace

void FillComplexSlots(void **table) {
  PutOneComplex<Reciprocal<double>, Reciprocal<long double>>(table, kMathCxRecip);
  PutOneComplex<Sine<double>, Sine<long double>>(table, kMathCxSin);
  PutOneComplex<Cosine<double>, Cosine<long double>>(table, kMathCxCos);
  PutOneComplex<Tangent<double>, Tangent<long double>>(table, kMathCxTan);
  PutOneComplex<Cotangent<double>, Cotangent<long double>>(table, kMathCxCot);
  PutOneComplex<ArcSine<double>, ArcSine<long double>>(table, kMathCxASin);
  PutOneComplex<ArcCosine<double>, ArcCosine<long double>>(table, kMathCxACos);
  PutOneComplex<ArcTangent<double>, ArcTangent<long double>>(table, kMathCxATan);
  PutOneComplex<HypSine<double>, HypSine<long double>>(table, kMathCxSinh);
  PutOneComplex<HypCosine<double>, HypCosine<long double>>(table, kMathCxCosh);
  PutOneComplex<HypTangent<double>, HypTangent<long double>>(table, kMathCxTanh);
  PutOneComplex<ArcHypSine<double>, ArcHypSine<long double>>(table, kMathCxASinh);
  PutOneComplex<ArcHypCosine<double>, ArcHypCosine<long double>>(table, kMathCxACosh);
  PutOneComplex<ArcHypTangent<double>, ArcHypTangent<long double>>(table, kMathCxATanh);
  PutOneComplex<Sinc<double>, Sinc<long double>>(table, kMathCxSinc);
  PutGroup(table, kMathCxSinCos, RoutineAddress(SineCosine<float>), RoutineAddress(SineCosine<double>),
           RoutineAddress(SineCosine<ExtReal>));
  PutGroup(table, kMathCxAdd, RoutineAddress(Add<float>), RoutineAddress(Add<double>), RoutineAddress(Add<ExtReal>));
  PutGroup(table, kMathCxMultiply, RoutineAddress(Multiply<float>), RoutineAddress(Multiply<double>), RoutineAddress(Multiply<ExtReal>));
}

}  // namespace math_routines
