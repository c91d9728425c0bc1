/*
 * Runs a routine-table entry on test values and reads back what it wrote, then compares results by
 * relative tolerance. Each Call function encodes its arguments into Operand buffers in the chosen
 * form, looks up the routine at group + form, calls it through a function type matching its
 * pointer arguments, and decodes the output buffers to long double. Complex calls follow the same
 * path with two adjacent values behind one pointer. NearInForm then judges the decoded value,
 * usually against a tolerance such as FormTolerance gives.
 */
#include "tests/manager/math/math_slot_call.h"

#include <cmath>
#include <cstring>

#include "zr/fpu.h"
#include "zr/run_time_routine_table.h"

namespace {

// Also the distance from the real to the imaginary part of a complex operand, so it must equal the
// bytes Put writes for the form.
int32 FormSize(MathForm form) {
  switch (form) {
    case kFormSingle: return 4;
    case kFormDouble: return 8;
    default: return kExtSize;
  }
}

// An operand slot one byte into a buffer, so that every value sits at an
// odd address as it may in compiled code's data.
struct Operand {
  // Must hold the skipped byte plus two values of the widest form, 1 + 2 * kExtSize. Zero filling
  // gives an output the routine never writes a defined content when it is read back.
  uInt8 buffer[24] = {};
  void *At() { return buffer + 1; }
};

// Goes through a local and memcpy because p need not be aligned for float or double; the
// conversion to the local does the rounding.
void Put(MathForm form, long double v, void *p) {
  switch (form) {
    case kFormSingle: {
      const float f = float(v);
      memcpy(p, &f, sizeof f);
      break;
    }
    case kFormDouble: {
      const double d = double(v);
      memcpy(p, &d, sizeof d);
      break;
    }
    case kFormExtended: ExtStore(v, p); break;
  }
}

long double Get(MathForm form, const void *p) {
  switch (form) {
    case kFormSingle: {
      float f;
      memcpy(&f, p, sizeof f);
      return f;
    }
    case kFormDouble: {
      double d;
      memcpy(&d, p, sizeof d);
      return d;
    }
    case kFormExtended: return ExtLoad(p);
  }
  // Reached only for a value outside the three forms, which the int32 alias MathForm permits.
  return 0;
}

Operand Value(MathForm form, long double v) {
  Operand o;
  Put(form, v, o.At());
  return o;
}

Operand ComplexValue(MathForm form, Cx z) {
  Operand o;
  Put(form, z.real(), o.At());
  Put(form, z.imag(), static_cast<uInt8 *>(o.At()) + FormSize(form));
  return o;
}

Cx GetComplex(MathForm form, Operand &o) {
  return {Get(form, o.At()), Get(form, static_cast<uInt8 *>(o.At()) + FormSize(form))};
}

// The three forms of a routine sit in consecutive slots, so the extended one is at group + 2. A
// null entry is recorded as a test failure naming the slot.
void *Routine(int32 group, MathForm form) {
  void *routine = RunTimeRoutineTable()[group + form];
  EXPECT_NE(routine, nullptr) << "slot " << group + form;
  return routine;
}

// Nothing checks F against the routine: the caller must pick the type whose arguments and result
// fit the group.
template <typename F>
F *As(int32 group, MathForm form) {
  return reinterpret_cast<F *>(Routine(group, form));
}

using OneValueFn = void(const void *, void *);
using TwoOutputsFn = void(const void *, void *, void *);
using TwoValuesFn = void(const void *, const void *, void *);
using TwoValuesTwoOutputsFn = void(const void *, const void *, void *, void *);
using TestOneFn = int32(const void *);
using TestTwoFn = int32(const void *, const void *);

}  // namespace

const char *FormName(MathForm form) {
  switch (form) {
    case kFormSingle: return "single";
    case kFormDouble: return "double";
    default: return "extended";
  }
}

// In single, 16777217 (2^24 + 1) comes back as 16777216 under round-to-nearest, as a float has 24
// significant bits.
long double InForm(MathForm form, long double v) {
  Operand o = Value(form, v);
  return Get(form, o.At());
}

long double CallOneValue(int32 group, MathForm form, long double x) {
  Operand in = Value(form, x), out;
  As<OneValueFn>(group, form)(in.At(), out.At());
  return Get(form, out.At());
}

std::pair<long double, long double> CallTwoOutputs(int32 group, MathForm form, long double x, bool first,
                                                   bool second) {
  Operand in = Value(form, x), a, b;
  // Both buffers are decoded below even when null was passed, so the member for an omitted output
  // just reflects its zeroed buffer.
  As<TwoOutputsFn>(group, form)(in.At(), first ? a.At() : nullptr, second ? b.At() : nullptr);
  return {Get(form, a.At()), Get(form, b.At())};
}

long double CallTwoValues(int32 group, MathForm form, long double x, long double y) {
  Operand a = Value(form, x), b = Value(form, y), out;
  As<TwoValuesFn>(group, form)(a.At(), b.At(), out.At());
  return Get(form, out.At());
}

std::pair<long double, long double> CallTwoValuesTwoOutputs(int32 group, MathForm form, long double x,
                                                            long double y, bool first, bool second) {
  Operand a = Value(form, x), b = Value(form, y), r1, r2;
  As<TwoValuesTwoOutputsFn>(group, form)(a.At(), b.At(), first ? r1.At() : nullptr, second ? r2.At() : nullptr);
  return {Get(form, r1.At()), Get(form, r2.At())};
}

long double CallScale(int32 group, MathForm form, long double x, int32 n) {
  Operand a = Value(form, x), power, out;
  // The power is a 4-byte integer in every form, so it bypasses Put; TwoValuesFn still fits
  // because its parameters are untyped pointers.
  memcpy(power.At(), &n, sizeof n);
  As<TwoValuesFn>(group, form)(a.At(), power.At(), out.At());
  return Get(form, out.At());
}

int32 CallTestOne(int32 group, MathForm form, long double x) {
  Operand a = Value(form, x);
  // Tests return their answer as the function result, so there is no output buffer to decode.
  return As<TestOneFn>(group, form)(a.At());
}

int32 CallTestTwo(int32 group, MathForm form, long double x, long double y) {
  Operand a = Value(form, x), b = Value(form, y);
  return As<TestTwoFn>(group, form)(a.At(), b.At());
}

Cx CallComplexOne(int32 group, MathForm form, Cx z) {
  Operand in = ComplexValue(form, z), out;
  As<OneValueFn>(group, form)(in.At(), out.At());
  return GetComplex(form, out);
}

std::pair<Cx, Cx> CallComplexTwoOutputs(int32 group, MathForm form, Cx z, bool first, bool second) {
  Operand in = ComplexValue(form, z), a, b;
  As<TwoOutputsFn>(group, form)(in.At(), first ? a.At() : nullptr, second ? b.At() : nullptr);
  return {GetComplex(form, a), GetComplex(form, b)};
}

Cx CallComplexTwo(int32 group, MathForm form, Cx a, Cx b) {
  Operand x = ComplexValue(form, a), y = ComplexValue(form, b), out;
  As<TwoValuesFn>(group, form)(x.At(), y.At(), out.At());
  return GetComplex(form, out);
}

long double FormTolerance(MathForm form) {
  // Four times the spacing of values just above 1: 2^-23 for single gives 2^-21, and 2^-52 for
  // double gives 2^-50.
  return form == kFormSingle ? 0x1p-21L : 0x1p-50L;
}

::testing::AssertionResult NearInForm(long double actual, long double expected, long double tolerance) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  // Settles equal infinities and zeros, for which the relative check below is skipped; zeros of
  // opposite sign also compare equal.
  if (actual == expected) return ::testing::AssertionSuccess();
  // Without the infinity check, an expected infinity would make both the difference and the bound
  // infinite and accept any finite result. A NaN on one side only fails every comparison and falls
  // through to the failure.
  if (!std::isinf(expected) && expected != 0 &&
      std::fabs(actual - expected) <= tolerance * std::fabs(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << double(actual) << " expected " << double(expected)
                                       << " (difference " << double(actual - expected) << ")";
}

::testing::AssertionResult NearInForm(Cx actual, Cx expected, long double tolerance) {
  // Parts are measured against the modulus, not against themselves, so a tiny part may lose its
  // own relative accuracy: expected (1, 1e-30) accepts an imaginary part of 0. If the modulus is
  // infinite or NaN, each part must be equal or NaN on both sides.
  const long double scale = std::abs(expected);
  for (int32 part = 0; part < 2; ++part) {
    const long double a = part ? actual.imag() : actual.real(), e = part ? expected.imag() : expected.real();
    if (std::isnan(a) && std::isnan(e)) continue;
    if (a == e) continue;
    if (std::isfinite(scale) && scale > 0 && std::fabs(a - e) <= tolerance * scale) continue;
    return ::testing::AssertionFailure() << "got (" << double(actual.real()) << ", " << double(actual.imag())
                                         << ") expected (" << double(expected.real()) << ", "
                                         << double(expected.imag()) << ")";
  }
  return ::testing::AssertionSuccess();
}
