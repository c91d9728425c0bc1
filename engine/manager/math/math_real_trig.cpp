// Math routines of one real value: trigonometric and hyperbolic functions,
// their inverses and reciprocals, sinc, and sine and cosine together.
#include <cmath>

#include "manager/math/math_internal.h"
#include "zr/math_routines.h"

namespace math_routines {
namespace {

long double Sine(long double x) { return sinl(x); }
long double Cosine(long double x) { return cosl(x); }
long double Tangent(long double x) { return tanl(x); }
long double Secant(long double x) { return 1 / cosl(x); }
long double Cosecant(long double x) { return 1 / sinl(x); }
long double Cotangent(long double x) { return 1 / tanl(x); }
long double ArcSine(long double x) { return asinl(x); }
long double ArcCosine(long double x) { return acosl(x); }
long double ArcTangent(long double x) { return atan2l(x, 1); }
long double HypSine(long double x) { return sinhl(x); }
long double HypCosine(long double x) { return coshl(x); }
long double HypTangent(long double x) { return tanhl(x); }

// The inverse hyperbolic functions are ln(x + sqrt(x*x + 1)) (odd in x),
// ln(x + sqrt(x*x - 1)) and 0.5 * ln((1 + x) / (1 - x)). Written that way
// they lose most digits near 0, where 1 + tiny is rounded before the
// logarithm, and x*x overflows for large extended values; the library's
// functions give the same values and limits without those losses.
long double ArcHypSine(long double x) { return asinhl(x); }
long double ArcHypCosine(long double x) { return acoshl(x); }
long double ArcHypTangent(long double x) { return atanhl(x); }

// 1 at 0; a NaN compares equal to 0 and also gives 1.
long double Sinc(long double x) {
  if (X87Equal(x, 0)) return 1;
  return sinl(x) / x;
}

TwoResults SineCosine(long double x) { return {sinl(x), cosl(x)}; }

}  // namespace

void FillRealTrigSlots(void **table) {
  PutOneValue<Sine>(table, kMathSin);
  PutOneValue<Cosine>(table, kMathCos);
  PutOneValue<Tangent>(table, kMathTan);
  PutOneValue<Secant>(table, kMathSec);
  PutOneValue<Cosecant>(table, kMathCsc);
  PutOneValue<Cotangent>(table, kMathCot);
  PutOneValue<ArcSine>(table, kMathASin);
  PutOneValue<ArcCosine>(table, kMathACos);
  PutOneValue<ArcTangent>(table, kMathATan);
  PutOneValue<HypSine>(table, kMathSinh);
  PutOneValue<HypCosine>(table, kMathCosh);
  PutOneValue<HypTangent>(table, kMathTanh);
  PutOneValue<ArcHypSine>(table, kMathASinh);
  PutOneValue<ArcHypCosine>(table, kMathACosh);
  PutOneValue<ArcHypTangent>(table, kMathATanh);
  PutOneValue<Sinc>(table, kMathSinc);
  PutTwoOutputs<SineCosine>(table, kMathSinCos);
}

}  // namespace math_routines
