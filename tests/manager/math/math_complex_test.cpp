// The complex math routines, called through their routine-table slots in
// the complex single, double and extended forms and compared with the
// long-double complex functions of the C++ library.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/manager/math/math_slot_call.h"
#include "zr/math_routines.h"

namespace {

constexpr long double kMathComplexInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

Cx CxInForm(MathForm form, Cx z) { return {InForm(form, z.real()), InForm(form, z.imag())}; }

// The square roots and logarithms inside the single and double forms are
// computed in double precision, and several formulas cancel digits; so
// these are checked relative to the result's magnitude, to 2^-20 for the
// single form and 1e-13 otherwise.
long double ComplexTolerance(MathForm form) { return form == kFormSingle ? 0x1p-20L : 1e-13L; }

struct MathComplexComplexCase {
  const char *name;
  int32 group;
  Cx (*reference)(Cx);
};

const MathComplexComplexCase kCases[] = {
    {"reciprocal", kMathCxRecip, [](Cx z) { return Cx(1) / z; }},
    {"sin", kMathCxSin, [](Cx z) { return std::sin(z); }},
    {"cos", kMathCxCos, [](Cx z) { return std::cos(z); }},
    {"tan", kMathCxTan, [](Cx z) { return std::tan(z); }},
    {"cot", kMathCxCot, [](Cx z) { return Cx(1) / std::tan(z); }},
    {"asin", kMathCxASin, [](Cx z) { return std::asin(z); }},
    {"acos", kMathCxACos, [](Cx z) { return std::acos(z); }},
    {"atan", kMathCxATan, [](Cx z) { return std::atan(z); }},
    {"sinh", kMathCxSinh, [](Cx z) { return std::sinh(z); }},
    {"cosh", kMathCxCosh, [](Cx z) { return std::cosh(z); }},
    {"tanh", kMathCxTanh, [](Cx z) { return std::tanh(z); }},
    {"asinh", kMathCxASinh, [](Cx z) { return std::asinh(z); }},
    {"acosh", kMathCxACosh, [](Cx z) { return std::acosh(z); }},
    {"atanh", kMathCxATanh, [](Cx z) { return std::atanh(z); }},
    {"sinc", kMathCxSinc, [](Cx z) { return std::sin(z) / z; }},
};

// Points in all four quadrants, away from the branch cuts.
const Cx kPoints[] = {{0.5L, 0.25L}, {1.5L, -0.75L}, {-0.8L, 1.2L}, {-2, -0.5L}, {2, 1}, {0.25L, -3}};

TEST(MathComplex, FunctionsMatchTheLibraryInEveryForm) {
  for (const MathComplexComplexCase &c : kCases) {
    for (MathForm form : kMathForms) {
      for (Cx point : kPoints) {
        const Cx z = CxInForm(form, point);
        EXPECT_TRUE(NearInForm(CallComplexOne(c.group, form, z), c.reference(z), ComplexTolerance(form)))
            << c.name << " (" << FormName(form) << ") of (" << double(z.real()) << ", " << double(z.imag())
            << ")";
      }
    }
  }
}

TEST(MathComplex, SineAndCosineTogether) {
  for (MathForm form : kMathForms) {
    for (Cx point : kPoints) {
      const Cx z = CxInForm(form, point);
      const auto [s, c] = CallComplexTwoOutputs(kMathCxSinCos, form, z);
      EXPECT_TRUE(NearInForm(s, std::sin(z), ComplexTolerance(form))) << FormName(form);
      EXPECT_TRUE(NearInForm(c, std::cos(z), ComplexTolerance(form))) << FormName(form);
    }
    EXPECT_EQ(CallComplexTwoOutputs(kMathCxSinCos, form, 0, false, true).second, Cx(1));
    EXPECT_EQ(CallComplexTwoOutputs(kMathCxSinCos, form, 0, true, false).first, Cx(0));
  }
}

TEST(MathComplex, SincIsOneAtZeroAndWhereAPartIsNaN) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallComplexOne(kMathCxSinc, form, 0), Cx(1, 0)) << FormName(form);
    // A NaN part compares equal to 0 on the x87 unit.
    EXPECT_EQ(CallComplexOne(kMathCxSinc, form, Cx(kNaN, 0)), Cx(1, 0)) << FormName(form);
    EXPECT_EQ(CallComplexOne(kMathCxSinc, form, Cx(0, kNaN)), Cx(1, 0)) << FormName(form);
  }
}

TEST(MathComplex, AdditionAndMultiplication) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallComplexTwo(kMathCxAdd, form, Cx(1, 2), Cx(0.5L, -4)), Cx(1.5L, -2)) << FormName(form);
    EXPECT_EQ(CallComplexTwo(kMathCxMultiply, form, Cx(1, 2), Cx(3, -1)), Cx(5, 5)) << FormName(form);
    // With both imaginary parts 0 the product is that of the real parts:
    // an infinity times a real number stays free of NaN.
    EXPECT_EQ(CallComplexTwo(kMathCxMultiply, form, Cx(kMathComplexInf, 0), Cx(2, 0)), Cx(kMathComplexInf, 0)) << FormName(form);
  }
}

TEST(MathComplex, ArcTangentTakesANegativeZeroRealPartAsPositive) {
  for (MathForm form : kMathForms) {
    const Cx plus = CallComplexOne(kMathCxATan, form, Cx(0.0L, 2));
    const Cx minus = CallComplexOne(kMathCxATan, form, Cx(-0.0L, 2));
    EXPECT_EQ(plus, minus) << FormName(form);
    EXPECT_GT(plus.real(), 0) << FormName(form);
  }
}

}  // namespace
