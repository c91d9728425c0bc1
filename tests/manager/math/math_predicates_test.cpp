// The tests among the math routines: NaN, comparisons with 0 and of two
// values, through their routine-table slots. The single and double forms
// follow the x87 compare (a NaN counts as equal and as less); the extended
// forms of the tests against 0 and of = and <> look at the bits.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/manager/math/math_slot_call.h"
#include "zr/fpu.h"
#include "zr/math_routines.h"
#include "zr/run_time_routine_table.h"

namespace {

constexpr long double kMathPredicatesInf = std::numeric_limits<long double>::infinity();
constexpr long double kMathPredicatesNaN = std::numeric_limits<long double>::quiet_NaN();

// The order is that of the fields of Answers: one index picks both the routine and its expected
// answer, so an entry moved here must move there and in kTestsOfTwo too.
constexpr int32 kTestsWithZero[] = {kMathIsZero,  kMathIsNotZero, kMathIsGEZero,
                                    kMathIsLEZero, kMathIsGTZero,  kMathIsLTZero};
constexpr int32 kTestsOfTwo[] = {kMathIsEqual,     kMathIsNotEqual, kMathIsGreaterEqual,
                                 kMathIsLessEqual, kMathIsGreater,  kMathIsLess};

// Expected answers of the six tests, in the order =, <>, >=, <=, >, <.
struct Answers {
  int32 eq, ne, ge, le, gt, lt;
  // Copies the fields into an array in declared order, so 0 gives eq and 5 gives lt. The index is
  // not checked and must stay within 0 to 5.
  int32 operator[](int32 i) const {
    const int32 all[] = {eq, ne, ge, le, gt, lt};
    return all[i];
  }
};

constexpr Answers kLess{0, 1, 0, 1, 0, 1};
constexpr Answers kEqual{1, 0, 1, 1, 0, 0};
constexpr Answers kGreater{0, 1, 1, 0, 1, 0};
// A NaN sets the equal and the less flag together. So =, < and <= answer 1, while >=, being the
// opposite of <, answers 0 although = answers 1.
constexpr Answers kUnordered{1, 0, 0, 1, 0, 1};  // the x87 compare with a NaN

TEST(MathPredicates, NaNTestInEveryForm) {
  for (MathForm form : kMathForms) {
    EXPECT_EQ(CallTestOne(kMathIsNaN, form, kMathPredicatesNaN), 1) << FormName(form);
    EXPECT_EQ(CallTestOne(kMathIsNaN, form, -kMathPredicatesNaN), 1) << FormName(form);
    // An infinity has the same exponent bits as a NaN and differs in the significand, so a test of
    // the exponent alone would fail here.
    EXPECT_EQ(CallTestOne(kMathIsNaN, form, kMathPredicatesInf), 0) << FormName(form);
    EXPECT_EQ(CallTestOne(kMathIsNaN, form, 0), 0) << FormName(form);
  }
}

TEST(MathPredicates, ComparisonsWithZeroOfSingleAndDouble) {
  const struct {
    long double x;
    Answers answers;
  } kCases[] = {{-2, kLess}, {-kMathPredicatesInf, kLess}, {0, kEqual}, {-0.0L, kEqual}, {1e-30L, kGreater},
                {kMathPredicatesInf, kGreater}, {kMathPredicatesNaN, kUnordered}};
  // The extended form is left out because its tests against 0 read the bits: there -0 is below 0
  // and a NaN goes by its sign, which contradicts the answers above.
  for (MathForm form : {kFormSingle, kFormDouble})
    for (const auto &c : kCases)
      for (int32 i = 0; i < 6; ++i)
        EXPECT_EQ(CallTestOne(kTestsWithZero[i], form, c.x), c.answers[i])
            << FormName(form) << " test " << i << " of " << double(c.x);
}

TEST(MathPredicates, ComparisonsOfTwoValuesOfSingleAndDouble) {
  // The NaN stands on the right, on the left and on both sides, since its place must not matter: x
  // counts as equal to y and as less than y in the three cases.
  const struct {
    long double x, y;
    Answers answers;
  } kCases[] = {{1, 2, kLess}, {2, 2, kEqual}, {0, -0.0L, kEqual}, {3, -kMathPredicatesInf, kGreater},
                {1, kMathPredicatesNaN, kUnordered}, {kMathPredicatesNaN, 1, kUnordered}, {kMathPredicatesNaN, kMathPredicatesNaN, kUnordered}};
  for (MathForm form : {kFormSingle, kFormDouble})
    for (const auto &c : kCases)
      for (int32 i = 0; i < 6; ++i)
        EXPECT_EQ(CallTestTwo(kTestsOfTwo[i], form, c.x, c.y), c.answers[i])
            << FormName(form) << " test " << i << " of " << double(c.x) << ", " << double(c.y);
}

TEST(MathPredicates, ExtendedComparisonsWithZeroLookAtTheSignAndExponentWord) {
  // The smallest denormal has the sign and exponent word 0x0000 just like +0, so it tests equal to
  // 0 although its value is not 0. The word 0x8000 of -0 has the sign bit set and tests as less.
  const ExtReal denormal = MakeExtReal(0x0000, 0x0000000000000001ull);
  const ExtReal negativeZero = MakeExtReal(0x8000, 0);
  const ExtReal nan = MakeExtReal(0x7FFF, 0xC000000000000000ull);
  const ExtReal negativeNaN = MakeExtReal(0xFFFF, 0xC000000000000000ull);
  const ExtReal one = MakeExtReal(0x3FFF, kExtIntegerBit);
  const struct {
    const char *name;
    ExtReal x;
    Answers answers;
  } kCases[] = {
      {"+0", MakeExtReal(0, 0), kEqual},
      {"a denormal counts as 0", denormal, kEqual},
      {"-0 is below 0", negativeZero, {0, 1, 0, 1, 0, 1}},
      {"1", one, kGreater},
      {"a NaN by its sign: positive", nan, kGreater},
      {"a NaN by its sign: negative", negativeNaN, kLess},
  };
  using TestOneFn = int32(const void *);
  // The slot is the group's number plus the form. The routine gets the address of the bytes built
  // above, so the denormal and the NaNs do not pass through a long double on the way.
  for (const auto &c : kCases)
    for (int32 i = 0; i < 6; ++i)
      EXPECT_EQ(reinterpret_cast<TestOneFn *>(RunTimeRoutineTable()[kTestsWithZero[i] + kFormExtended])(&c.x),
                c.answers[i])
          << c.name << " test " << i;
}

TEST(MathPredicates, ExtendedEqualityComparesAllTenBytes) {
  using TestTwoFn = int32(const void *, const void *);
  auto test = [](int32 group, const ExtReal &x, const ExtReal &y) {
    return reinterpret_cast<TestTwoFn *>(RunTimeRoutineTable()[group + kFormExtended])(&x, &y);
  };
  const ExtReal zero = MakeExtReal(0, 0), negativeZero = MakeExtReal(0x8000, 0);
  const ExtReal nan = MakeExtReal(0x7FFF, 0xC000000000000001ull);
  const ExtReal otherNaN = MakeExtReal(0x7FFF, 0xC000000000000002ull);
  const ExtReal two = MakeExtReal(0x4000, kExtIntegerBit);
  // Here +0 and -0 are unequal because their sign bits differ, and a NaN equals itself. The two
  // NaNs differ in their lowest significand bits, which the compare must still see.
  EXPECT_EQ(test(kMathIsEqual, zero, negativeZero), 0);
  EXPECT_EQ(test(kMathIsNotEqual, zero, negativeZero), 1);
  EXPECT_EQ(test(kMathIsEqual, nan, nan), 1);
  EXPECT_EQ(test(kMathIsEqual, nan, otherNaN), 0);
  EXPECT_EQ(test(kMathIsEqual, two, two), 1);
  EXPECT_EQ(test(kMathIsNotEqual, two, zero), 1);
}

TEST(MathPredicates, ExtendedOrderingComparesValues) {
  const struct {
    long double x, y;
    Answers answers;
  } kCases[] = {{1, 2, kLess}, {2, 2, kEqual}, {0, -0.0L, kEqual}, {3, -kMathPredicatesInf, kGreater}, {1, kMathPredicatesNaN, kUnordered}};
  // Starts at 2, past = and <>, because those compare bytes in this form: 0 and -0.0 would come
  // out unequal and contradict kEqual.
  for (const auto &c : kCases)
    for (int32 i = 2; i < 6; ++i)
      EXPECT_EQ(CallTestTwo(kTestsOfTwo[i], kFormExtended, c.x, c.y), c.answers[i])
          << "test " << i << " of " << double(c.x) << ", " << double(c.y);
}

}  // namespace
