// Numeric type codes and the classification of floating-point values.
#pragma once

#include "zr/types.h"

// The low 4 bits of a type code; higher bits (units) are ignored here.
enum : int32 {
  kNumInt8 = 1,
  kNumInt16 = 2,
  kNumInt32 = 3,
  kNumInt64 = 4,
  kNumUInt8 = 5,
  kNumUInt16 = 6,
  kNumUInt32 = 7,
  kNumUInt64 = 8,
  kNumSingle = 9,
  kNumDouble = 10,
  kNumExtended = 11,  // the x87 80-bit format, 10 bytes in memory
  kNumComplexSingle = 12,
  kNumComplexDouble = 13,
  kNumComplexExtended = 14,  // real part first
};

// Classes of NumTypeClass.
enum : int32 {
  kNumClassSigned = 0,
  kNumClassUnsigned = 1,
  kNumClassFloat = 2,
  kNumClassComplex = 3,
  kNumClassNone = 0x40,
};

// Byte size and class of the numeric type in the low 4 bits of a code.
ZR_EXPORT int32 NumTypeSize(int32 typeCode);
ZR_EXPORT int32 NumTypeClass(int32 typeCode);

// Converts the value at p of type `from` into the type `to` at q.
// Integers convert to integers by their low bytes (wrapping); every other
// pair goes through extended precision and stores with rounding to nearest,
// ties to even, saturating at the limits of 8, 16 and 32-bit integers.
// A non-numeric type or a NULL pointer is a DAbort.
ZR_EXPORT void ConvertNum(int32 from, const void *p, int32 to, void *q);
// The value at p in extended precision; for a complex type the imaginary
// part goes to *imaginary (when given), for a real type 0 does.
ZR_EXPORT long double LoadNumAsExtended(int32 typeCode, const void *p, long double *imaginary);
// Stores real (and, for a complex type, imaginary) in the type at q.
// 1, or 0 when a 64-bit integer store failed.
ZR_EXPORT int32 StoreExtendedAs(int32 typeCode, void *q, long double real, long double imaginary);

// Doubles rounded to 32-bit integers, ties to even, saturating.
ZR_EXPORT int32 RndToNearest(double x);
ZR_EXPORT uInt32 RndToNearestU32(double x);

// A uniform random number in [0, 1) (Wichmann and Hill's generator).
ZR_EXPORT void RandomGen(double *out);
// Seeds the generator from a millisecond count (support start-up seeds it
// from MilliSecs).
void RandomGenSeed(uInt32 milliseconds);
// Seeds from MilliSecs and creates the generator's lock; RandomGenFini
// destroys the lock.
[[nodiscard]] MgErr RandomGenInit(void);
void RandomGenFini(void);

enum : int32 {
  kFloatFinite = 0,
  kFloatMinusInf = 1,
  kFloatPlusInf = 2,
  kFloatNaN = 3,
};

// The class of the value of that type code; 0 for any code but single,
// double and extended.
ZR_EXPORT int32 ClassifyFloatNumber(const void *value, int32 typeCode);
