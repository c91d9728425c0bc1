// Complex arithmetic under the math routines of compiled code. Values are
// held at extended precision; the square root and the logarithm go through
// polar form in the working precision W of the routine's form (double for
// the single and double forms, long double for the extended one).
#pragma once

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
