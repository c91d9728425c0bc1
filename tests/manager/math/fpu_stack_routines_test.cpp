// The extended routines of the routine table, called the way compiled code
// calls them: operands on the x87 register stack, results left there.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "tests/manager/math/x87_stack_call.h"
#include "zr/fpu.h"
#include "zr/run_time_routine_table.h"

namespace {

using Cx = std::complex<long double>;
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kPi = 3.14159265358979323846264338327950288L;

void *Slot(int32 slot) { return RunTimeRoutineTable()[slot]; }

// Calls a slot and checks that the register stack stays balanced: no stack
// fault, the registers below the operands untouched, nothing left behind.
std::vector<long double> Call(int32 slot, const std::vector<long double> &operands, int32 results,
                              int32 sentinels = 2) {
  const StackCallResult r = CallOnStack(Slot(slot), operands, results, sentinels);
  EXPECT_EQ(r.statusWord & kFPStatStackFault, 0) << "slot " << slot;
  EXPECT_TRUE(r.sentinelsIntact) << "slot " << slot;
  EXPECT_TRUE(r.stackEmpty) << "slot " << slot;
  return r.results;
}

long double Real(int32 slot, long double x) { return Call(slot, {x}, 1)[0]; }

Cx Complex(int32 slot, Cx z) {
  const auto r = Call(slot, {z.real(), z.imag()}, 2);
  return {r[0], r[1]};
}

// Trigonometry under an emulator is only double-precision accurate.
constexpr long double kTolerance = 1e-14L;

::testing::AssertionResult Near(long double actual, long double expected) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (actual == expected) return ::testing::AssertionSuccess();
  const long double scale = std::fabs(expected) > 1 ? std::fabs(expected) : 1;
  if (std::fabs(actual - expected) <= kTolerance * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << double(actual) << " expected " << double(expected);
}

::testing::AssertionResult Near(Cx actual, Cx expected) {
  auto re = Near(actual.real(), expected.real());
  if (!re) return re << " (real part)";
  auto im = Near(actual.imag(), expected.imag());
  if (!im) return im << " (imaginary part)";
  return ::testing::AssertionSuccess();
}

TEST(FpuStackRoutines, EverySlotFromZeroToTwentyNineIsFilled) {
  for (int32 slot = 0; slot <= 29; ++slot) EXPECT_NE(Slot(slot), nullptr) << slot;
}

struct RealCase {
  int32 slot;
  long double x;
  long double expected;
};

TEST(FpuStackRoutines, RealFunctionsMatchTheMathLibrary) {
  const RealCase cases[] = {
      {kSlotExtSinh, 0.5L, sinhl(0.5L)},      {kSlotExtSinh, -3.0L, sinhl(-3.0L)},
      {kSlotExtSinh, 1e-10L, sinhl(1e-10L)},  {kSlotExtCosh, 0.5L, coshl(0.5L)},
      {kSlotExtCosh, -20.0L, coshl(-20.0L)},  {kSlotExtTanh, 0.5L, tanhl(0.5L)},
      {kSlotExtTanh, -2.0L, tanhl(-2.0L)},    {kSlotExtASinh, 0.75L, asinhl(0.75L)},
      {kSlotExtASinh, -1e6L, asinhl(-1e6L)},  {kSlotExtASinh, 1e12L, asinhl(1e12L)},
      {kSlotExtACosh, 1.5L, acoshl(1.5L)},    {kSlotExtACosh, 1e12L, acoshl(1e12L)},
      {kSlotExtATanh, 0.5L, atanhl(0.5L)},    {kSlotExtATanh, -0.999L, atanhl(-0.999L)},
      {kSlotExtLnP1, 0.25L, log1pl(0.25L)},   {kSlotExtLnP1, 1e-12L, log1pl(1e-12L)},
      {kSlotExtLnP1, 3.0L, log1pl(3.0L)},     {kSlotExtLnP1, -0.5L, log1pl(-0.5L)},
      {kSlotExtExp2, 0.5L, exp2l(0.5L)},      {kSlotExtExp2, -7.25L, exp2l(-7.25L)},
  };
  for (const RealCase &c : cases) EXPECT_TRUE(Near(Real(c.slot, c.x), c.expected)) << "slot " << c.slot << " x " << double(c.x);
}

TEST(FpuStackRoutines, RealFunctionsAtTheirEdges) {
  EXPECT_EQ(Real(kSlotExtSinh, kInf), kInf);
  EXPECT_EQ(Real(kSlotExtSinh, -kInf), -kInf);
  EXPECT_TRUE(std::signbit(Real(kSlotExtSinh, -0.0L)));
  EXPECT_EQ(Real(kSlotExtCosh, -kInf), kInf);
  EXPECT_EQ(Real(kSlotExtTanh, kInf), 1);
  EXPECT_EQ(Real(kSlotExtTanh, -kInf), -1);
  EXPECT_EQ(Real(kSlotExtExp2, kInf), kInf);
  EXPECT_EQ(Real(kSlotExtExp2, -kInf), 0);
  EXPECT_EQ(Real(kSlotExtExp2, 10), 1024);
  EXPECT_EQ(Real(kSlotExtExp2, -3), 0.125L);
  EXPECT_TRUE(std::isnan(Real(kSlotExtATanh, 2)));
  EXPECT_EQ(Real(kSlotExtATanh, 1), kInf);
  EXPECT_EQ(Real(kSlotExtATanh, -1), -kInf);
  EXPECT_TRUE(std::isnan(Real(kSlotExtACosh, 0.5L)));
  EXPECT_EQ(Real(kSlotExtLnP1, -1), -kInf);
  EXPECT_EQ(Real(kSlotExtLnP1, 0), 0);
}

// Where e^abs(x) - 1 overflows, the quotients of the textbook formulas are
// infinity over infinity; the routines give the limits instead of NaN.
TEST(FpuStackRoutines, HugeArgumentsGiveLimitsNotNaN) {
  EXPECT_EQ(Real(kSlotExtSinh, 12000), kInf);
  EXPECT_EQ(Real(kSlotExtSinh, -12000), -kInf);
  EXPECT_EQ(Real(kSlotExtTanh, 6000), 1);
  EXPECT_EQ(Real(kSlotExtTanh, -6000), -1);
  EXPECT_EQ(Real(kSlotExtCosh, 12000), kInf);
  EXPECT_EQ(Real(kSlotExtASinh, kInf), kInf);
  EXPECT_EQ(Real(kSlotExtASinh, -kInf), -kInf);
  EXPECT_EQ(Real(kSlotExtACosh, kInf), kInf);
  // Beyond 1e2466 the square of the argument overflows.
  EXPECT_TRUE(Near(Real(kSlotExtASinh, 1e3000L), logl(1e3000L) + logl(2)));
  EXPECT_TRUE(Near(Real(kSlotExtACosh, 1e3000L), logl(1e3000L) + logl(2)));
}

long double Pow(long double x, long double y) { return Call(kSlotExtPow, {x, y}, 1)[0]; }

TEST(FpuStackRoutines, PowerOfNegativeAndZeroBases) {
  EXPECT_EQ(Pow(-8, 3), -512);
  EXPECT_EQ(Pow(-2, 4), 16);
  EXPECT_EQ(Pow(-2, -1), -0.5L);
  EXPECT_TRUE(std::isnan(Pow(-8, 1.0L / 3)));
  EXPECT_TRUE(std::isnan(Pow(-8, 1e10L)));  // not a 32-bit integer
  EXPECT_EQ(Pow(0, 0), 1);
  EXPECT_EQ(Pow(0, -1), kInf);
  EXPECT_EQ(Pow(0, 2.5L), 0);
  EXPECT_TRUE(std::isnan(Pow(std::numeric_limits<long double>::quiet_NaN(), 0)));
  EXPECT_EQ(Pow(2, 10), 1024);
  EXPECT_TRUE(Near(Pow(10, 0.5L), sqrtl(10)));
  EXPECT_TRUE(Near(Pow(1.5L, -2.25L), powl(1.5L, -2.25L)));
}

TEST(FpuStackRoutines, CheckFPStatReportsTheUnitStatus) {
  // The helper clears the flags before the call; 0/0 raises invalid.
  volatile long double zero = 0;
  volatile long double nan = zero / zero;
  (void)nan;
  EXPECT_NE(CheckFPStat() & kFPStatInvalid, 0);
  const StackCallResult r = CallOnStack(Slot(kSlotCheckFPStat), {}, 0);
  EXPECT_EQ(r.statusWord & (kFPStatInvalid | kFPStatStackFault), 0);
  EXPECT_TRUE(r.sentinelsIntact);
  EXPECT_TRUE(r.stackEmpty);
  FPUReset();
}

struct ComplexCase {
  int32 slot;
  Cx z;
  Cx expected;
};

TEST(FpuStackRoutines, ComplexFunctionsMatchTheirDefinitions) {
  const Cx z(0.3L, 0.4L), w(1.5L, -0.7L), v(-0.8L, 1.1L);
  const Cx i(0, 1);
  const ComplexCase cases[] = {
      {kSlotCxACos, z, std::acos(z)},
      {kSlotCxACos, w, std::acos(w)},
      {kSlotCxACosh, z, i * std::acos(z)},
      {kSlotCxACosh, v, std::acosh(v)},
      {kSlotCxASin, z, std::asin(z)},
      {kSlotCxASin, v, std::asin(v)},
      {kSlotCxASinh, z, std::asinh(z)},
      {kSlotCxASinh, w, std::asinh(w)},
      {kSlotCxATan, z, std::atan(z)},
      {kSlotCxATan, v, std::atan(v)},
      {kSlotCxATanh, z, std::atanh(z)},
      {kSlotCxATanh, w, std::atanh(w)},
      {kSlotCxRecip, w, 1.0L / w},
      {kSlotCxSinc, v, std::sin(v) / v},
      {kSlotCxCot, z, 1.0L / std::tan(z)},
      {kSlotCxTan, w, std::tan(w)},
      {kSlotCxTanh, v, std::tanh(v)},
      {kSlotCxCos, w, std::cos(w)},
      {kSlotCxCosh, v, std::cosh(v)},
      {kSlotCxSin, w, std::sin(w)},
      {kSlotCxSinh, v, std::sinh(v)},
  };
  for (const ComplexCase &c : cases) {
    EXPECT_TRUE(Near(Complex(c.slot, c.z), c.expected)) << "slot " << c.slot;
  }
}

TEST(FpuStackRoutines, ComplexFunctionsAtTheirEdges) {
  EXPECT_EQ(Complex(kSlotCxSinc, {0, 0}), Cx(1, 0));
  EXPECT_EQ(Complex(kSlotCxSinc, {-0.0L, 0}), Cx(1, 0));
  // Where cosh 2y overflows tan z is i (and tanh z is 1) with the signs.
  EXPECT_EQ(Complex(kSlotCxTan, {1, 6000}).imag(), 1);
  EXPECT_EQ(Complex(kSlotCxTan, {1, -6000}).imag(), -1);
  EXPECT_EQ(Complex(kSlotCxTanh, {-6000, 1}).real(), -1);
  EXPECT_EQ(Complex(kSlotCxRecip, {2, 0}), Cx(0.5L, 0));
}

TEST(FpuStackRoutines, ComplexDivisionTakesFourValuesAndLeavesTwo) {
  // (-5 + 10i) / (1 + 2i) = 3 + 4i, divisor on top.
  const auto r = Call(kSlotCxDiv, {1, 2, -5, 10}, 2);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 4);
}

TEST(FpuStackRoutines, ComplexMantissaAndExponent) {
  const auto r = Call(kSlotCxMantExp, {8, -0.75L}, 4);
  EXPECT_EQ(r[0], 3);      // exponent of the real part, on top
  EXPECT_EQ(r[1], -1);     // exponent of the imaginary part
  EXPECT_EQ(r[2], 1);      // significand of the real part
  EXPECT_EQ(r[3], -1.5L);  // significand of the imaginary part
  const auto zero = Call(kSlotCxMantExp, {0, 40}, 4);
  EXPECT_EQ(zero[0], 0);
  EXPECT_EQ(zero[1], 5);
  EXPECT_EQ(zero[2], 0);
  EXPECT_EQ(zero[3], 1.25L);
}

TEST(FpuStackRoutines, ComplexSineAndCosineTogether) {
  const Cx z(0.6L, -1.3L);
  const auto r = Call(kSlotCxSinCos, {z.real(), z.imag()}, 4);
  EXPECT_TRUE(Near(Cx(r[0], r[1]), std::cos(z)));
  EXPECT_TRUE(Near(Cx(r[2], r[3]), std::sin(z)));
}

TEST(FpuStackRoutines, PolarAndRectangularForms) {
  auto toRect = [](long double r, long double a) {
    const auto v = Call(kSlotPolarToRect, {r, a}, 2);
    return Cx(v[0], v[1]);
  };
  auto toPolar = [](long double x, long double y) {
    const auto v = Call(kSlotRectToPolar, {x, y}, 2);
    return Cx(v[0], v[1]);  // magnitude, angle
  };
  EXPECT_TRUE(Near(toRect(2, kPi / 3), Cx(1, sqrtl(3))));
  EXPECT_TRUE(Near(toPolar(-3, 4), Cx(5, atan2l(4, -3))));
  EXPECT_EQ(toPolar(0, -2), Cx(2, -kPi / 2));
  EXPECT_EQ(toPolar(0, 0), Cx(0, 0));
  EXPECT_TRUE(std::isnan(toPolar(std::nanl(""), 1).real()));
  EXPECT_TRUE(std::isnan(toPolar(0, std::nanl("")).imag()));
  // An infinite magnitude at angle 0: sine exactly 0 gives 0, not NaN.
  EXPECT_EQ(toRect(kInf, 0), Cx(kInf, 0));
  // Angles beyond the unit's direct range (2^63) are reduced first: the
  // point lands on the circle, not on NaN. (Such angles have no fraction
  // left, so which point is not meaningful.)
  const Cx far = toRect(1, 1e20L);
  EXPECT_TRUE(Near(std::abs(far), 1));
}

// The polar conversions save the whole unit, so they work with only their
// two operands' registers free.
TEST(FpuStackRoutines, PolarFormsWorkOnANearlyFullStack) {
  const auto rect = CallOnStack(Slot(kSlotPolarToRect), {2, 0}, 2, 6);
  EXPECT_EQ(rect.results[0], 2);
  EXPECT_EQ(rect.results[1], 0);
  EXPECT_TRUE(rect.sentinelsIntact);
  EXPECT_EQ(rect.statusWord & kFPStatStackFault, 0);
  const auto polar = CallOnStack(Slot(kSlotRectToPolar), {3, 4}, 2, 6);
  EXPECT_EQ(polar.results[0], 5);
  EXPECT_TRUE(polar.sentinelsIntact);
  EXPECT_TRUE(polar.stackEmpty);
  EXPECT_EQ(polar.statusWord & kFPStatStackFault, 0);
}

// Each routine replaces exactly its operands by its results and runs with
// only the free registers it states (four for the real routines, two for
// the complex ones): every other register is filled with a known value.
TEST(FpuStackRoutines, EveryRoutineRunsInItsStatedRegisters) {
  const struct {
    int32 slot;
    std::vector<long double> operands;
    int32 results;
    int32 freeRegisters;
  } cases[] = {
      {kSlotExtSinh, {0.7L}, 1, 4},          {kSlotExtCosh, {0.7L}, 1, 4},
      {kSlotExtTanh, {0.7L}, 1, 4},          {kSlotExtASinh, {0.7L}, 1, 4},
      {kSlotExtACosh, {1.7L}, 1, 4},         {kSlotExtATanh, {0.7L}, 1, 4},
      {kSlotExtLnP1, {0.7L}, 1, 4},          {kSlotExtPow, {-1.5L, 3}, 1, 4},
      {kSlotExtExp2, {0.7L}, 1, 4},          {kSlotCheckFPStat, {}, 0, 0},
      {kSlotCxACos, {0.3L, 0.4L}, 2, 2},     {kSlotCxACosh, {0.3L, 0.4L}, 2, 2},
      {kSlotCxASin, {0.3L, 0.4L}, 2, 2},     {kSlotCxASinh, {0.3L, 0.4L}, 2, 2},
      {kSlotCxATan, {0.3L, 0.4L}, 2, 2},     {kSlotCxATanh, {0.3L, 0.4L}, 2, 2},
      {kSlotPolarToRect, {2, 0.5L}, 2, 0},   {kSlotRectToPolar, {0.3L, 0.4L}, 2, 0},
      {kSlotCxRecip, {0.3L, 0.4L}, 2, 2},    {kSlotCxSinc, {0.3L, 0.4L}, 2, 2},
      {kSlotCxCot, {0.3L, 0.4L}, 2, 2},      {kSlotCxTan, {0.3L, 0.4L}, 2, 2},
      {kSlotCxTanh, {0.3L, 0.4L}, 2, 2},     {kSlotCxCos, {0.3L, 0.4L}, 2, 2},
      {kSlotCxCosh, {0.3L, 0.4L}, 2, 2},     {kSlotCxDiv, {1, 2, 3, 4}, 2, 0},
      {kSlotCxMantExp, {0.3L, 0.4L}, 4, 2},  {kSlotCxSin, {0.3L, 0.4L}, 2, 2},
      {kSlotCxSinCos, {0.3L, 0.4L}, 4, 2},   {kSlotCxSinh, {0.3L, 0.4L}, 2, 2},
  };
  for (const auto &c : cases) {
    const int32 sentinels = 8 - int32(c.operands.size()) - c.freeRegisters;
    const StackCallResult r = CallOnStack(Slot(c.slot), c.operands, c.results, sentinels);
    EXPECT_EQ(r.statusWord & kFPStatStackFault, 0) << "slot " << c.slot;
    EXPECT_TRUE(r.sentinelsIntact) << "slot " << c.slot;
    EXPECT_TRUE(r.stackEmpty) << "slot " << c.slot;
    for (long double v : r.results) EXPECT_FALSE(std::isnan(v)) << "slot " << c.slot;
  }
}

TEST(FpuStackRoutines, FpuResetEmptiesTheStackAndSetsTheControlWord) {
  // Leave two registers in use and a different rounding and precision.
  const uInt16 otherControl = 0x0F7F;
  __asm__ __volatile__("fld1\n\tfldz\n\tfldcw %0" : : "m"(otherControl));
  FPUReset();
  uInt16 control;
  uInt16 environment[14];
  __asm__ __volatile__("fnstcw %0\n\tfnstenv %1\n\tfldcw %0" : "=m"(control), "=m"(environment));
  EXPECT_EQ(control, kFPUControlWord);
  EXPECT_EQ(environment[4], 0xFFFF);  // tag word: every register empty
  EXPECT_EQ(environment[2] & 0x3800, 0);
}

}  // namespace
