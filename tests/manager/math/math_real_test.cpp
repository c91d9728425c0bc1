// The real math routines, called through their routine-table slots in the
// single, double and extended forms and compared with the long-double C
// library, plus the special values each one must give.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/manager/math/math_slot_call.h"
#include "zr/fpu.h"
#include "zr/math_routines.h"
#include "zr/run_time_routine_table.h"

namespace {

constexpr long double kMathRealInf = std::numeric_limits<long double>::infinity();
constexpr long double kMathRealNaN = std::numeric_limits<long double>::quiet_NaN();

// A NaN fails both comparisons and gives 0 here, while the routine must give NaN. So this
// reference suits ordinary inputs, and the NaN case is checked separately among the edges.
long double Sign(long double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
// At 0 this divides 0 by 0 and gives NaN, where the routine must give 1; keep 0 out of the inputs
// used with it.
long double Sinc(long double x) { return sinl(x) / x; }

// The group is the routine's slot number before the form is added. The reference is computed in
// long double, and the inputs must lie in the function's domain in the three forms, after rounding
// to single as well.
struct OneValueCase {
  const char *name;
  int32 group;
  long double (*reference)(long double);
  std::vector<long double> inputs;
};

const std::vector<long double> kAnyReal = {-7.25L, -1.5L, -0.3L, 1e-6L, 0.1L, 0.75L, 2.5L, 3.7L, 123.456L};
const std::vector<long double> kPositive = {1e-6L, 0.1L, 0.75L, 1.0L, 2.5L, 10.0L, 1000.0L, 12345.678L};
// Stays strictly inside -1 to 1, the domain of asin and acos.
const std::vector<long double> kUnit = {-0.9L, -0.5L, -1e-4L, 0.2L, 0.5L, 0.99L};

// The reference for round is rintl, which follows the current rounding mode; the expected results
// rely on the default, ties to even. The inputs of ln(1+x) and exp-1 include values near 0, where
// forming 1+x or e^x first would lose the digits: in double, 1 + 1e-12 keeps about four correct
// digits of the 1e-12.
const OneValueCase kOneValueCases[] = {
    {"abs", kMathAbs, [](long double x) { return fabsl(x); }, kAnyReal},
    {"round", kMathRound, [](long double x) { return rintl(x); }, {-3.5L, -2.5L, -0.5L, 0.5L, 1.5L, 2.4L, 2.6L, 1e10L + 0.5L}},
    {"negate", kMathNegate, [](long double x) { return -x; }, kAnyReal},
    {"sqrt", kMathSqrt, [](long double x) { return sqrtl(x); }, kPositive},
    {"ln", kMathLn, [](long double x) { return logl(x); }, kPositive},
    {"log10", kMathLog10, [](long double x) { return log10l(x); }, kPositive},
    {"log2", kMathLog2, [](long double x) { return log2l(x); }, kPositive},
    {"ln(1+x)", kMathLnP1, [](long double x) { return log1pl(x); }, {-0.5L, -1e-9L, 1e-12L, 0.3L, 2.0L, 100.0L}},
    {"exp", kMathExp, [](long double x) { return expl(x); }, kAnyReal},
    {"exp-1", kMathExpM1, [](long double x) { return expm1l(x); }, {-3.0L, -1e-9L, 1e-12L, 0.3L, 5.0L}},
    {"10^x", kMathPow10, [](long double x) { return powl(10, x); }, {-3.0L, -0.5L, 0.0L, 0.3L, 2.0L, 7.5L}},
    {"2^x", kMathPow2, [](long double x) { return powl(2, x); }, {-10.0L, -0.5L, 0.0L, 0.3L, 3.0L, 20.25L}},
    {"1/x", kMathRecip, [](long double x) { return 1 / x; }, kAnyReal},
    {"ceil", kMathCeil, [](long double x) { return ceill(x); }, kAnyReal},
    {"floor", kMathFloor, [](long double x) { return floorl(x); }, kAnyReal},
    {"x+1", kMathIncrement, [](long double x) { return x + 1; }, kAnyReal},
    {"x-1", kMathDecrement, [](long double x) { return x - 1; }, kAnyReal},
    {"sign", kMathSign, Sign, kAnyReal},
    {"sin", kMathSin, [](long double x) { return sinl(x); }, kAnyReal},
    {"cos", kMathCos, [](long double x) { return cosl(x); }, kAnyReal},
    {"tan", kMathTan, [](long double x) { return tanl(x); }, kAnyReal},
    {"sec", kMathSec, [](long double x) { return 1 / cosl(x); }, kAnyReal},
    {"csc", kMathCsc, [](long double x) { return 1 / sinl(x); }, kAnyReal},
    {"cot", kMathCot, [](long double x) { return 1 / tanl(x); }, kAnyReal},
    {"asin", kMathASin, [](long double x) { return asinl(x); }, kUnit},
    {"acos", kMathACos, [](long double x) { return acosl(x); }, kUnit},
    {"atan", kMathATan, [](long double x) { return atanl(x); }, kAnyReal},
    {"sinh", kMathSinh, [](long double x) { return sinhl(x); }, kAnyReal},
    {"cosh", kMathCosh, [](long double x) { return coshl(x); }, kAnyReal},
    {"tanh", kMathTanh, [](long double x) { return tanhl(x); }, kAnyReal},
    // Near 0 the inverse hyperbolic functions must keep their digits.
    {"asinh", kMathASinh, [](long double x) { return asinhl(x); }, {-50.0L, -1.5L, -1e-10L, 1e-10L, 0.5L, 3.0L, 1e6L}},
    {"acosh", kMathACosh, [](long double x) { return acoshl(x); }, {1.0L, 1.001L, 1.5L, 3.0L, 1e6L}},
    {"atanh", kMathATanh, [](long double x) { return atanhl(x); }, {-0.9L, -1e-10L, 1e-10L, 0.5L, 0.99L}},
    {"sinc", kMathSinc, Sinc, kAnyReal},
};

TEST(MathRoutines, EverySlotOfTheMathBlockIsFilled) {
  // Both ends belong to the block. EXPECT rather than ASSERT lets the loop go on, so one run names
  // each empty slot.
  for (int32 slot = 51; slot <= 287; ++slot) EXPECT_NE(RunTimeRoutineTable()[slot], nullptr) << slot;
}

TEST(MathRoutines, FunctionsOfOneValueMatchTheLibraryInEveryForm) {
  for (const OneValueCase &c : kOneValueCases) {
    for (MathForm form : kMathForms) {
      for (long double input : c.inputs) {
        // The input is brought to the form before the reference sees it, so both sides work on the
        // same number. Otherwise the rounding of an input such as 0.1 to single would be counted
        // as an error of the routine.
        const long double x = InForm(form, input);
        const long double expected = InForm(form, c.reference(x));
        EXPECT_TRUE(NearInForm(CallOneValue(c.group, form, x), expected, FormTolerance(form)))
            << c.name << " (" << FormName(form) << ") of " << double(x);
      }
    }
  }
}

TEST(MathRoutines, RoundingTiesGoToTheEvenNeighbour) {
  // These are compared exactly, without a tolerance. Halves tell the rounding rules apart:
  // rounding away from 0 would turn 2.5 into 3, and adding 0.5 and taking the floor would turn 0.5
  // into 1. For -0.5 the sign of the zero is not checked, since -0 equals 0.
  const struct {
    long double x, rounded;
  } kCases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {2.4L, 2}, {-0.5L, 0}, {0.5L, 0}, {1.5L, 2}};
  for (MathForm form : kMathForms)
    for (const auto &c : kCases) EXPECT_EQ(CallOneValue(kMathRound, form, c.x), c.rounded) << FormName(form) << c.x;
  // An odd extended integer above 2^63 stays itself (adding 0.5 there
  // would round to the next even integer).
  const long double big = 9223372036854775808.0L + 1;
  // Tested in the extended form alone because the others cannot hold the number: from 2^63 on,
  // neighbouring doubles are 2048 apart.
  EXPECT_EQ(CallOneValue(kMathRound, kFormExtended, big), big);
}

TEST(MathRoutines, NaturalLogarithmEdges) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallOneValue(kMathLn, form, 0), -kMathRealInf) << FormName(form);
    // The sign of a zero must not matter: -0 gives the limit at 0, not the NaN of a negative
    // argument.
    EXPECT_EQ(CallOneValue(kMathLn, form, -0.0L), -kMathRealInf) << FormName(form);
    EXPECT_TRUE(std::isnan(CallOneValue(kMathLn, form, -1))) << FormName(form);
    // A NaN compares equal to 0 on the x87 unit.
    EXPECT_EQ(CallOneValue(kMathLn, form, kMathRealNaN), -kMathRealInf) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathLn, form, kMathRealInf), kMathRealInf) << FormName(form);
  }
}

TEST(MathRoutines, SignSincAndReciprocalEdges) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallOneValue(kMathSign, form, -0.0L), 0) << FormName(form);
    // Sign passes a NaN through, while sinc below answers 1 for it, because its test for 0 takes a
    // NaN as equal.
    EXPECT_TRUE(std::isnan(CallOneValue(kMathSign, form, kMathRealNaN))) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathSign, form, -kMathRealInf), -1) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathSinc, form, 0), 1) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathSinc, form, kMathRealNaN), 1) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathRecip, form, 0), kMathRealInf) << FormName(form);
    // Here the sign of the zero does count, unlike for sign and ln: 1 / -0 is minus infinity.
    EXPECT_EQ(CallOneValue(kMathRecip, form, -0.0L), -kMathRealInf) << FormName(form);
  }
}

TEST(MathRoutines, ExponentialsReachTheirLimitsAtTheInfinities) {
  for (MathForm form : kMathForms) {
    // The infinities need care in a routine that splits the exponent into a whole and a fractional
    // part, since infinity minus infinity is NaN.
    EXPECT_EQ(CallOneValue(kMathExp, form, kMathRealInf), kMathRealInf) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathExp, form, -kMathRealInf), 0) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathExpM1, form, kMathRealInf), kMathRealInf) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathExpM1, form, -kMathRealInf), -1) << FormName(form);
    EXPECT_TRUE(std::isnan(CallOneValue(kMathExp, form, kMathRealNaN))) << FormName(form);
  }
  // Overflow of the stored form gives an infinity.
  EXPECT_EQ(CallOneValue(kMathExp, kFormSingle, 100), kMathRealInf);
  // e^1000 is about 2e434, above the double limit of about 1.8e308 but well within the extended
  // range, so the same argument must stay finite in the next check. For single, e^100 is about
  // 2.7e43 against a limit of about 3.4e38.
  EXPECT_EQ(CallOneValue(kMathExp, kFormDouble, 1000), kMathRealInf);
  EXPECT_TRUE(std::isfinite(CallOneValue(kMathExp, kFormExtended, 1000)));
}

TEST(MathRoutines, InverseHyperbolicEdges) {
  for (MathForm form : kMathForms) {
    // 1 and -1 are the poles and give infinities; beyond them, as below 1 for acosh, there is no
    // real result and the answer is NaN.
    EXPECT_EQ(CallOneValue(kMathATanh, form, 1), kMathRealInf) << FormName(form);
    EXPECT_EQ(CallOneValue(kMathATanh, form, -1), -kMathRealInf) << FormName(form);
    EXPECT_TRUE(std::isnan(CallOneValue(kMathATanh, form, 2))) << FormName(form);
    EXPECT_TRUE(std::isnan(CallOneValue(kMathACosh, form, 0.5L))) << FormName(form);
    // The formula ln(x + sqrt(x^2 + 1)) would add minus infinity and infinity here and give NaN,
    // so the sign has to be handled apart.
    EXPECT_EQ(CallOneValue(kMathASinh, form, -kMathRealInf), -kMathRealInf) << FormName(form);
  }
}

TEST(MathRoutines, MantissaAndExponent) {
  // The mantissa has a magnitude from 1 up to but not including 2, unlike that of frexp: 12 is 1.5
  // * 2^3, not 0.75 * 2^4. The sign stays with the mantissa, so minus infinity still has the
  // exponent plus infinity. Zero gives 0 for both. 2^-140 is a denormal in single, yet must come
  // out normalized as 1 and -140.
  const struct {
    long double x, mantissa, exponent;
  } kCases[] = {{12, 1.5L, 3}, {-0.75L, -1.5L, -1}, {1, 1, 0}, {kMathRealInf, kMathRealInf, kMathRealInf}, {-kMathRealInf, -kMathRealInf, kMathRealInf},
                {0, 0, 0}, {0x1p-140L, 1, -140}};
  for (MathForm form : kMathForms) {
    for (const auto &c : kCases) {
      const auto [m, e] = CallTwoOutputs(kMathMantExp, form, c.x);
      EXPECT_EQ(m, c.mantissa) << FormName(form) << " " << double(c.x);
      EXPECT_EQ(e, c.exponent) << FormName(form) << " " << double(c.x);
    }
    const auto [m, e] = CallTwoOutputs(kMathMantExp, form, kMathRealNaN);
    EXPECT_TRUE(std::isnan(m) && std::isnan(e)) << FormName(form);
    // Either output may be left out.
    EXPECT_EQ(CallTwoOutputs(kMathMantExp, form, 12, false, true).second, 3);
    // The two flags say which outputs are asked for, in the order mantissa, exponent; the one
    // asked for must be right without the other.
    EXPECT_EQ(CallTwoOutputs(kMathMantExp, form, 12, true, false).first, 1.5L);
  }
  // Just below a power of two the exponent is the lower one.
  const long double justBelow = 18446744073709551615.0L;  // 2^64 - 1
  // An exponent taken from a rounded logarithm would be 64 here, as the logarithm of 2^64 - 1
  // rounds to that of 2^64. Scaling the mantissa back by 2^63 must restore the number exactly,
  // which shows that no bit was lost.
  const auto [m, e] = CallTwoOutputs(kMathMantExp, kFormExtended, justBelow);
  EXPECT_EQ(e, 63);
  EXPECT_EQ(ldexpl(m, 63), justBelow);
}

TEST(MathRoutines, SineAndCosineTogether) {
  for (MathForm form : kMathForms) {
    for (long double input : kAnyReal) {
      const long double x = InForm(form, input);
      // The sine comes first and the cosine second; the checks with one output left out rely on
      // the same order.
      const auto [s, c] = CallTwoOutputs(kMathSinCos, form, x);
      EXPECT_TRUE(NearInForm(s, InForm(form, sinl(x)), FormTolerance(form))) << FormName(form);
      EXPECT_TRUE(NearInForm(c, InForm(form, cosl(x)), FormTolerance(form))) << FormName(form);
    }
    EXPECT_EQ(CallTwoOutputs(kMathSinCos, form, 0, false, true).second, 1);
    EXPECT_EQ(CallTwoOutputs(kMathSinCos, form, 0, true, false).first, 0);
  }
}

// The reference takes x and y in the order in which the routine gets them, even where the C
// function has them the other way round, as atan2l does.
struct TwoValueCase {
  const char *name;
  int32 group;
  long double (*reference)(long double, long double);
};

// The remainder is the floored one and takes the sign of y, unlike fmodl: for 1.5 and -4 the
// quotient -0.375 goes down to -1 and the result is 1.5 - 4 = -2.5, where fmodl gives 1.5.
const TwoValueCase kTwoValueCases[] = {
    {"remainder", kMathRemainder, [](long double x, long double y) { return x - floorl(x / y) * y; }},
    {"remainder (second group)", kMathRemainder2, [](long double x, long double y) { return x - floorl(x / y) * y; }},
    {"add", kMathAdd, [](long double x, long double y) { return x + y; }},
    {"subtract", kMathSubtract, [](long double x, long double y) { return x - y; }},
    {"multiply", kMathMultiply, [](long double x, long double y) { return x * y; }},
    {"divide", kMathDivide, [](long double x, long double y) { return x / y; }},
    {"log of y to base x", kMathLogXY, [](long double x, long double y) { return logl(y) / logl(x); }},
    {"power", kMathPower, [](long double x, long double y) { return powl(x, y); }},
    {"atan2(y, x)", kMathATan2, [](long double x, long double y) { return atan2l(y, x); }},
};

TEST(MathRoutines, FunctionsOfTwoValuesMatchTheLibraryInEveryForm) {
  // x is positive and not 1 in each pair, because the power has fractional exponents and the
  // logarithm divides by ln x. With y = -4 the logarithm's reference is NaN.
  const std::pair<long double, long double> kInputs[] = {{2.5L, 0.75L}, {7, 3}, {0.3L, 1.7L}, {10, 2}, {1.5L, -4}};
  for (const TwoValueCase &c : kTwoValueCases) {
    for (MathForm form : kMathForms) {
      for (const auto &[xi, yi] : kInputs) {
        const long double x = InForm(form, xi), y = InForm(form, yi);
        EXPECT_TRUE(NearInForm(CallTwoValues(c.group, form, x, y), InForm(form, c.reference(x, y)),
                               FormTolerance(form)))
            << c.name << " (" << FormName(form) << ") of " << double(x) << ", " << double(y);
      }
    }
  }
}

TEST(MathRoutines, ArgumentOrderOfTwoValueFunctions) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallTwoValues(kMathRemainder, form, -7, 3), 2) << FormName(form);
    EXPECT_EQ(CallTwoValues(kMathRemainder2, form, 7, -3), -2) << FormName(form);
    EXPECT_EQ(CallTwoValues(kMathSubtract, form, 10, 4), 6) << FormName(form);
    EXPECT_EQ(CallTwoValues(kMathDivide, form, 1, 4), 0.25L) << FormName(form);
    EXPECT_EQ(CallTwoValues(kMathLogXY, form, 2, 8), 3) << FormName(form);
    EXPECT_EQ(CallTwoValues(kMathPower, form, 2, 10), 1024) << FormName(form);
    // x is the first argument: the point (1, 0) lies at angle 0 and the point (0, 1) at a quarter
    // turn. Swapped arguments would exchange the two answers.
    EXPECT_EQ(CallTwoValues(kMathATan2, form, 1, 0), 0) << FormName(form);
    EXPECT_EQ(CallTwoValues(kMathATan2, form, 0, 1), InForm(form, atan2l(1, 0))) << FormName(form);
  }
}

TEST(MathRoutines, ScaleByAPowerOfTwo) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallScale(kMathScale2, form, 3, 4), 48) << FormName(form);
    EXPECT_EQ(CallScale(kMathScale2, form, 3, -1), 1.5L) << FormName(form);
    // A scale of 20000 is beyond the exponent range of the extended form too, so the three forms
    // overflow to an infinity that keeps the sign, and underflow to 0 at -20000.
    EXPECT_EQ(CallScale(kMathScale2, form, -1, 20000), -kMathRealInf) << FormName(form);
    EXPECT_EQ(CallScale(kMathScale2, form, 1, -20000), 0) << FormName(form);
  }
}

TEST(MathRoutines, QuotientAndRemainder) {
  for (MathForm form : kMathForms) {
    // The quotient is rounded down, not toward 0: 7 / -2 = -3.5 gives -4, and the remainder is 7 -
    // (-4 * -2) = -1. Truncation would give -3 and 1.
    auto [q, r] = CallTwoValuesTwoOutputs(kMathQuotRem, form, 7, -2);
    EXPECT_EQ(q, -4) << FormName(form);
    EXPECT_EQ(r, -1) << FormName(form);
    std::tie(q, r) = CallTwoValuesTwoOutputs(kMathQuotRem, form, 7.5L, 2);
    EXPECT_EQ(q, 3) << FormName(form);
    EXPECT_EQ(r, 1.5L) << FormName(form);
    EXPECT_EQ(CallTwoValuesTwoOutputs(kMathQuotRem, form, 7, 2, false, true).second, 1);
    EXPECT_EQ(CallTwoValuesTwoOutputs(kMathQuotRem, form, 7, 2, true, false).first, 3);
  }
}

TEST(MathRoutines, MaximumAndMinimumTakeNaNAsLess) {
  for (MathForm form : kMathForms) {
    // The maximum is the first output and the minimum the second, whichever argument is larger.
    auto [mx, mn] = CallTwoValuesTwoOutputs(kMathMaxMin, form, 1, 2);
    EXPECT_EQ(mx, 2);
    EXPECT_EQ(mn, 1);
    std::tie(mx, mn) = CallTwoValuesTwoOutputs(kMathMaxMin, form, 2, 1);
    EXPECT_EQ(mx, 2);
    EXPECT_EQ(mn, 1);
    // With a NaN x counts as less than y: maximum y, minimum x.
    std::tie(mx, mn) = CallTwoValuesTwoOutputs(kMathMaxMin, form, 1, kMathRealNaN);
    EXPECT_TRUE(std::isnan(mx)) << FormName(form);
    EXPECT_EQ(mn, 1) << FormName(form);
    // With the NaN as x the outputs change places compared with the case before: x still counts as
    // less, so the maximum is y = 1 and the minimum is the NaN. The result thus depends on the
    // side the NaN is on.
    std::tie(mx, mn) = CallTwoValuesTwoOutputs(kMathMaxMin, form, kMathRealNaN, 1);
    EXPECT_EQ(mx, 1) << FormName(form);
    EXPECT_TRUE(std::isnan(mn)) << FormName(form);
    EXPECT_EQ(CallTwoValuesTwoOutputs(kMathMaxMin, form, 3, 4, false, true).second, 3);
    EXPECT_EQ(CallTwoValuesTwoOutputs(kMathMaxMin, form, 3, 4, true, false).first, 4);
  }
}

TEST(MathRoutines, ExtendedAbsoluteValueAndNegationChangeOnlyTheSignBit) {
  // A NaN with a payload keeps every other bit.
  const ExtReal nan = MakeExtReal(0xFFFF, 0xC000000000001234ull);
  ExtReal out;
  using OneValueFn = void(const void *, void *);
  // The slot is called directly with the addresses of the ten-byte values, so the bits can be
  // compared one by one. Comparing as numbers would not do, since a NaN is unequal to itself in
  // C++.
  reinterpret_cast<OneValueFn *>(RunTimeRoutineTable()[kMathAbs + kFormExtended])(&nan, &out);
  EXPECT_EQ(ExtSignExponent(out), 0x7FFF);
  EXPECT_EQ(ExtSignificand(out), 0xC000000000001234ull);
  // Input and output are the same object here, so the routine must also work in place. The sign
  // bit goes from 0 back to 1, which restores the word 0xFFFF of the start.
  reinterpret_cast<OneValueFn *>(RunTimeRoutineTable()[kMathNegate + kFormExtended])(&out, &out);
  EXPECT_EQ(ExtSignExponent(out), 0xFFFF);
  EXPECT_EQ(ExtSignificand(out), 0xC000000000001234ull);
}

}  // namespace
