// Floating-point helpers on doubles.
#include <cmath>
#include <limits>

#include "zr/numeric.h"
#include "zr/strings.h"

void SinCos(double angle, double *sine, double *cosine) {
  *sine = sin(angle);
  *cosine = cos(angle);
}

// Either infinity; a NaN is not infinite.
Bool32 IsInf(double x) {
  constexpr double kPlusInf = std::numeric_limits<double>::infinity();
  return x == kPlusInf || -x == kPlusInf;
}

Bool32 IsNaN(double x) { return ClassifyFloatNumber(&x, kNumDouble) == kFloatNaN; }

// ln(1 + x) without losing small x: the logarithm of the rounded 1 + x is
// scaled by how much the rounding changed x. The sum is stored as a double
// so that the x87 unit's wider registers do not hide the rounding.
double Log1P(double x) {
  volatile double u = 1.0 + x;
  double onePlusX = u;
  if (onePlusX == 1.0) return x;
  if (fabs(x) > 0.75) return log(onePlusX);
  return log(onePlusX) * x / (onePlusX - 1.0);
}
