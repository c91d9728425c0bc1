// Numeric type codes and the classification of floating-point values.
#pragma once

#include "zr/types.h"

enum : int32 {
  kNumSingle = 9,
  kNumDouble = 10,
  kNumExtended = 11,  // the x87 80-bit format, 10 bytes in memory
};

enum : int32 {
  kFloatFinite = 0,
  kFloatMinusInf = 1,
  kFloatPlusInf = 2,
  kFloatNaN = 3,
};

// The class of the value of that type code; 0 for any code but single,
// double and extended.
ZR_EXPORT int32 ClassifyFloatNumber(const void *value, int32 typeCode);
