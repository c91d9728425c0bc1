// Complex arithmetic and the polar form behind the complex square root and
// logarithm.
#include "manager/math/math_internal.h"
#include <cmath>

namespace math_routines {
namespace {

template <typename W>
struct Polar {
  W magnitude;
  W angle;
};

// Rectangular to polar, with the edges of the engine's polar conversion: a
// NaN real part gives (x, x); a real part of 0 gives (y, y) when y is 0 or
// NaN, else (|y|, pi/2 with the sign of y); a NaN angle gives it twice.
template <typename W>
Polar<W> ToPolar(W x, W y) {
  constexpr W kHalfPi = W(1.57079632679489661923132169163975144L);
  if (__builtin_isnan(x)) return {x, x};
  if (X87Equal(x, 0)) {
    if (X87Equal(y, 0)) return {y, y};
    return {std::fabs(y), std::copysign(kHalfPi, y)};
  }
  const W angle = std::atan2(y, x);
  if (__builtin_isnan(angle)) return {angle, angle};
  return {std::hypot(x, y), angle};
}

// Polar to rectangular. With an infinite magnitude a component whose
// cosine or sine is exactly 0 stays 0 instead of becoming a NaN.
template <typename W>
Complex FromPolar(W magnitude, W angle) {
  const W c = std::cos(angle), s = std::sin(angle);
  const bool infinite = __builtin_isinf(magnitude);
  return {infinite && c == 0 ? 0 : magnitude * c, infinite && s == 0 ? 0 : magnitude * s};
}

}  // namespace

Complex CxAdd(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex CxSubtract(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }

Complex CxMultiply(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

Complex CxDivide(Complex a, Complex b) {
  const long double d = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

Complex CxReciprocal(Complex z) {
  const long double d = z.re * z.re + z.im * z.im;
  return {z.re / d, -z.im / d};
}

template <typename W>
Complex CxSqrt(Complex z) {
  const Polar<W> p = ToPolar<W>(W(z.re), W(z.im));
  return FromPolar<W>(std::sqrt(p.magnitude), p.angle / 2);
}

template <typename W>
Complex CxLn(Complex z) {
  const Polar<W> p = ToPolar<W>(W(z.re), W(z.im));
  return {std::log(p.magnitude), p.angle};
}

template Complex CxSqrt<double>(Complex);
template Complex CxSqrt<long double>(Complex);
template Complex CxLn<double>(Complex);
template Complex CxLn<long double>(Complex);

}  // namespace math_routines
