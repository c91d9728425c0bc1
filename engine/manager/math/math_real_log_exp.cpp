// Math routines of one real value: square root, logarithms and
// exponentials.
#include <cmath>

#include "manager/math/math_internal.h"
#include "zr/math_routines.h"
#include "zr/strings.h"

namespace math_routines {
namespace {

long double SquareRoot(long double x) { return sqrtl(x); }

// 0 gives minus infinity; so does a NaN, which compares equal to 0.
long double NaturalLog(long double x) {
  if (X87Equal(x, 0)) return -__builtin_infl();
  return logl(x);
}

long double Log10(long double x) {
  constexpr long double kLog10Of2 = 0.301029995663981195213738894724493027L;
  return log2l(x) * kLog10Of2;
}

long double Log2(long double x) { return log2l(x); }

// The single and double forms use the engine's double ln(1 + x); their
// operands are exact as doubles.
long double LnP1Double(long double x) { return Log1P(double(x)); }
long double LnP1Extended(long double x) { return log1pl(x); }

// e^x and e^x - 1 keep the limits of the functions at the infinities:
// e^(+inf) is +inf, e^(-inf) is 0 and e^(-inf) - 1 is -1.
long double Exp(long double x) { return expl(x); }
long double ExpM1(long double x) { return expm1l(x); }

long double Pow10(long double x) { return powl(10, x); }
long double Pow2(long double x) { return powl(2, x); }

}  // namespace

void FillRealLogExpSlots(void **table) {
  PutOneValue<SquareRoot>(table, kMathSqrt);
  PutOneValue<NaturalLog>(table, kMathLn);
  PutOneValue<Log10>(table, kMathLog10);
  PutOneValue<Log2>(table, kMathLog2);
  PutGroup(table, kMathLnP1, RoutineAddress(OneValue<float, LnP1Double>), RoutineAddress(OneValue<double, LnP1Double>),
           RoutineAddress(OneValue<ExtReal, LnP1Extended>));
  PutOneValue<Exp>(table, kMathExp);
  PutOneValue<ExpM1>(table, kMathExpM1);
  PutOneValue<Pow10>(table, kMathPow10);
  PutOneValue<Pow2>(table, kMathPow2);
}

}  // namespace math_routines
