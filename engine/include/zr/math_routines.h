// The math routines that compiled code calls through the routine table,
// one group of three consecutive slots per function: single at the group's
// first slot s, double at s + 1, extended at s + 2.
//
// Every routine is a plain C call (arguments on the stack, caller cleans
// up) that receives pointers to its operands and its results; compiled
// code keeps values unaligned, so the pointers may be too. A single is 4
// bytes, a double 8, an extended 10 (the x87 80-bit format); a complex
// value is its real part followed by its imaginary part. Outputs called
// optional below may be NULL.
//
// Shapes, with T the group's type:
//   one value       void (const T *x, T *result)
//   two outputs     void (const T *x, T *first, T *second)        optional outputs
//   two values      void (const T *x, const T *y, T *result)
//   two and two     void (const T *x, const T *y, T *first, T *second)
//   scale           void (const T *x, const int32 *n, T *result)
//   test of one     int32 (const T *x)
//   test of two     int32 (const T *x, const T *y)
//
// Comparisons follow the x87 compare: with a NaN on either side the pair
// counts as both equal and less. So the tests =, <= and < are true on a
// NaN, and <>, >= and > false. The extended forms of the tests against 0,
// and of x = y and x <> y, look at the bits instead (see each entry).
#pragma once

#include "zr/types.h"

enum MathSlot : int32 {
  // One value.
  kMathAbs = 51,        // extended: the sign bit cleared
  kMathRound = 54,      // to the nearest integer, ties to even
  kMathNegate = 57,     // extended: the sign bit flipped
  kMathSqrt = 60,
  kMathLn = 63,         // 0 (and, by the compare rule, a NaN) gives minus infinity
  kMathLog10 = 66,
  kMathLog2 = 69,
  kMathLnP1 = 72,       // ln(1 + x)
  kMathExp = 75,
  kMathExpM1 = 78,      // e^x - 1
  kMathPow10 = 81,
  kMathPow2 = 84,
  kMathRecip = 87,
  kMathCeil = 90,
  kMathFloor = 93,
  kMathIncrement = 96,
  kMathDecrement = 99,
  kMathSign = 102,      // NaN, 0, 1 or -1
  kMathSin = 105,
  kMathCos = 108,
  kMathTan = 111,
  kMathSec = 114,
  kMathCsc = 117,
  kMathCot = 120,
  kMathASin = 123,
  kMathACos = 126,
  kMathATan = 129,
  kMathSinh = 132,
  kMathCosh = 135,
  kMathTanh = 138,
  kMathASinh = 141,
  kMathACosh = 144,
  kMathATanh = 147,
  kMathSinc = 150,      // sin(x) / x, 1 at 0
  // Two outputs: mantissa m (1 <= |m| < 2, the sign of x) and exponent e,
  // x = m * 2^e; 0 and NaN give x twice, an infinity x and plus infinity.
  kMathMantExp = 153,
  kMathSinCos = 156,    // two outputs: sine, cosine
  // Two values.
  kMathRemainder = 159,  // x - floor(x / y) * y
  kMathRemainder2 = 162,
  // Complex, one value.
  kMathCxRecip = 165,
  kMathCxSin = 168,
  kMathCxCos = 171,
  kMathCxTan = 174,
  kMathCxCot = 177,
  kMathCxASin = 180,
  kMathCxACos = 183,
  kMathCxATan = 186,
  kMathCxSinh = 189,
  kMathCxCosh = 192,
  kMathCxTanh = 195,
  kMathCxASinh = 198,
  kMathCxACosh = 201,
  kMathCxATanh = 204,
  kMathCxSinc = 207,    // (1, 0) when both parts test equal to 0
  kMathCxSinCos = 210,  // two outputs: sine, cosine
  // Tests of one value.
  kMathIsNaN = 213,
  kMathIsZero = 216,          // extended: the sign and exponent word is 0
  kMathIsNotZero = 219,       // extended: that word is not 0
  kMathIsGEZero = 222,        // extended: sign clear
  kMathIsLEZero = 225,        // extended: sign set or the word 0
  kMathIsGTZero = 228,        // extended: sign clear and the word not 0
  kMathIsLTZero = 231,        // extended: sign set, so -0 is below 0
  // Two values.
  kMathAdd = 234,
  kMathSubtract = 237,
  kMathMultiply = 240,
  kMathDivide = 243,
  kMathLogXY = 246,     // logarithm of y to the base x
  kMathPower = 249,     // x to the power y
  kMathATan2 = 252,     // atan2(y, x)
  kMathScale2 = 255,    // the scale shape: x * 2^n
  kMathQuotRem = 258,   // two and two: q = floor(x / y), r = x - q * y
  // Complex, two values.
  kMathCxAdd = 261,
  kMathCxMultiply = 264,  // (x1 * x2, 0) when both imaginary parts test equal to 0
  // Tests of two values.
  kMathIsEqual = 267,         // extended: all ten bytes equal
  kMathIsNotEqual = 270,      // extended: any of the ten bytes differs
  kMathIsGreaterEqual = 273,
  kMathIsLessEqual = 276,
  kMathIsGreater = 279,
  kMathIsLess = 282,
  // Two and two: maximum (y when x < y, else x) and minimum (x when
  // x <= y, else y), both optional.
  kMathMaxMin = 285,
};

// Stores every math routine in its slot of the routine table.
void FillMathRoutineSlots(void **table);
// Puts the x87-stack routines and CheckFPStat into their slots.
void FillFpuStackRoutineSlots(void **table);
