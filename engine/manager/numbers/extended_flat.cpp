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

#include "platform/big_endian.h"
#include "zr/fpu.h"

void ExtToFlatExt(const ExtReal *x, uInt8 *flat) {
  const uInt16 signExponent = ExtSignExponent(*x);
  uInt64 significand = ExtSignificand(*x);
  if (signExponent & kExtExponentMask) significand <<= 1;
  platform::StoreBig16(flat, signExponent);
  platform::StoreBig64(flat + 2, significand);
  memset(flat + 10, 0, kFlatExtSize - 10);
}

void FlatExtToExt(const uInt8 *flat, ExtReal *x) {
  const uInt16 signExponent = platform::LoadBig16(flat);
  uInt64 significand = platform::LoadBig64(flat + 2);
  if (signExponent & kExtExponentMask) significand = significand >> 1 | kExtIntegerBit;
  *x = MakeExtReal(signExponent, significand);
}
