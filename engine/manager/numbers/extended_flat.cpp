// The stored form of an extended value: 16 big-endian bytes, the sign and
// exponent word, then the significand shifted left by one bit (the
// explicit integer bit of a normal value is implied by its exponent), then
// six zero bytes.
//
// A value whose exponent field is 0 (a zero or a denormal, of either sign)
// has no integer bit to drop and keeps all 64 significand bits unshifted.
// Testing the exponent field rather than the whole word keeps -0 and the
// negative denormals intact through a store and a load.
#include <cstring>

#include "zr/fpu.h"

void ExtToFlatExt(const ExtReal *x, uInt8 *flat) {
  const uInt16 signExponent = ExtSignExponent(*x);
  uInt64 significand = ExtSignificand(*x);
  if (signExponent & kExtExponentMask) significand <<= 1;
  flat[0] = uInt8(signExponent >> 8);
  flat[1] = uInt8(signExponent);
  for (int32 i = 0; i < 8; ++i) flat[2 + i] = uInt8(significand >> (56 - 8 * i));
  memset(flat + 10, 0, kFlatExtSize - 10);
}

void FlatExtToExt(const uInt8 *flat, ExtReal *x) {
  const uInt16 signExponent = uInt16(flat[0] << 8 | flat[1]);
  uInt64 significand = 0;
  for (int32 i = 0; i < 8; ++i) significand = significand << 8 | flat[2 + i];
  if (signExponent & kExtExponentMask) significand = significand >> 1 | kExtIntegerBit;
  *x = MakeExtReal(signExponent, significand);
}
