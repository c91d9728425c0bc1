// Calling the math routines of the routine table the way compiled code
// does: by slot, with pointers to operands and results held in the
// single, double or extended form at unaligned addresses.
#pragma once

#include <complex>
#include <utility>

#include <gtest/gtest.h>

#include "zr/types.h"

// A form is the offset of its routine from the group's first slot.
using MathForm = int32;
constexpr MathForm kFormSingle = 0, kFormDouble = 1, kFormExtended = 2;
constexpr MathForm kMathForms[] = {kFormSingle, kFormDouble, kFormExtended};

const char *FormName(MathForm form);
// The value rounded to the form (through memory, so the x87 registers'
// extra precision cannot hide the rounding).
long double InForm(MathForm form, long double v);

using Cx = std::complex<long double>;

long double CallOneValue(int32 group, MathForm form, long double x);
// Outputs whose flag is false are passed as NULL.
std::pair<long double, long double> CallTwoOutputs(int32 group, MathForm form, long double x, bool first = true,
                                                   bool second = true);
long double CallTwoValues(int32 group, MathForm form, long double x, long double y);
std::pair<long double, long double> CallTwoValuesTwoOutputs(int32 group, MathForm form, long double x,
                                                            long double y, bool first = true, bool second = true);
long double CallScale(int32 group, MathForm form, long double x, int32 n);
int32 CallTestOne(int32 group, MathForm form, long double x);
int32 CallTestTwo(int32 group, MathForm form, long double x, long double y);
Cx CallComplexOne(int32 group, MathForm form, Cx z);
std::pair<Cx, Cx> CallComplexTwoOutputs(int32 group, MathForm form, Cx z, bool first = true, bool second = true);
Cx CallComplexTwo(int32 group, MathForm form, Cx a, Cx b);

// Relative tolerance of a result in the form: a few units in the last
// place for single and double. The extended form is held to double
// accuracy: under the emulator the x87 transcendental instructions are
// computed in double precision.
long double FormTolerance(MathForm form);

// actual within tolerance * |expected| of expected (NaN matches NaN, an
// infinity or a zero must match exactly).
::testing::AssertionResult NearInForm(long double actual, long double expected, long double tolerance);
::testing::AssertionResult NearInForm(Cx actual, Cx expected, long double tolerance);
