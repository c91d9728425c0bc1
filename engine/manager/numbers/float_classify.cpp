// Classification of single, double and extended values by their bits: all
// exponent bits set means infinite or NaN, and a zero fraction (for the
// extended format: a significand of exactly the integer bit) an infinity.
#include <cstring>

#include "zr/numeric.h"

int32 ClassifyFloatNumber(const void *value, int32 typeCode) {
  bool special = false, infinite = false, negative = false;
  switch (typeCode) {
    case kNumSingle: {
      uInt32 bits;
      memcpy(&bits, value, sizeof bits);
      special = (bits & 0x7F800000u) == 0x7F800000u;
      infinite = (bits & 0x007FFFFFu) == 0;
      negative = bits >> 31;
      break;
    }
    case kNumDouble: {
      uInt64 bits;
      memcpy(&bits, value, sizeof bits);
      special = (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
      infinite = (bits & 0x000FFFFFFFFFFFFFull) == 0;
      negative = bits >> 63;
      break;
    }
    case kNumExtended: {
      uInt64 significand;
      uInt16 signExponent;
      memcpy(&significand, value, sizeof significand);
      memcpy(&signExponent, static_cast<const uInt8 *>(value) + 8, sizeof signExponent);
      special = (signExponent & 0x7FFF) == 0x7FFF;
      infinite = significand == 0x8000000000000000ull;
      negative = signExponent >> 15;
      break;
    }
    default: return kFloatFinite;
  }
  if (!special) return kFloatFinite;
  if (!infinite) return kFloatNaN;
  return negative ? kFloatMinusInf : kFloatPlusInf;
}
