// The x87 floating-point unit and the extended real.
//
// The engine computes on the x87 unit and offers its 80-bit format as the
// extended real. In memory an extended value is 10 bytes: the 64-bit
// significand with an explicit integer bit (low 32 bits first), then a
// 16-bit word holding the sign (bit 15) and the biased 15-bit exponent. In
// stored data it is 16 big-endian bytes (ExtToFlatExt). A value "on the
// unit" is a long double: the compiler keeps those in the unit's registers,
// but its 12-byte memory layout is never used for engine data; the 10
// bytes are read and written with the unit's own 80-bit load and store.
#pragma once

#include "zr/types.h"

// The engine's control word: all exceptions masked, 64-bit precision,
// round to nearest.
constexpr uInt16 kFPUControlWord = 0x037F;

// Initialises the unit (registers empty, exceptions cleared) and loads
// kFPUControlWord: at thread start and after every call into outside code.
ZR_EXPORT void FPUReset(void);
// Clears the pending exceptions and masks all of them, rounding to
// nearest: the state that outside code, and the window system's own loops
// that may run it, are entered with.
void FPUPrepareOutsideCode(void);
// The unit's status word: exception flags, condition codes, stack top.
ZR_EXPORT uInt16 CheckFPStat(void);

// Status-word exception flags.
enum : uInt16 {
  kFPStatInvalid = 0x0001,
  kFPStatDenormal = 0x0002,
  kFPStatZeroDivide = 0x0004,
  kFPStatOverflow = 0x0008,
  kFPStatUnderflow = 0x0010,
  kFPStatPrecision = 0x0020,
};

// An extended value in memory.
struct ExtReal {
  uInt8 bytes[10];
};
static_assert(sizeof(ExtReal) == 10 && alignof(ExtReal) == 1);

constexpr int32 kExtSize = 10;
constexpr int32 kFlatExtSize = 16;
constexpr uInt16 kExtExponentMask = 0x7FFF;
constexpr uInt16 kExtSignBit = 0x8000;
constexpr uInt64 kExtIntegerBit = 0x8000000000000000ull;

inline uInt64 ExtSignificand(const ExtReal &x) {
  uInt64 s = 0;
  for (int32 i = 7; i >= 0; --i) s = s << 8 | x.bytes[i];
  return s;
}
inline uInt16 ExtSignExponent(const ExtReal &x) { return uInt16(x.bytes[8] | x.bytes[9] << 8); }
inline ExtReal MakeExtReal(uInt16 signExponent, uInt64 significand) {
  ExtReal x;
  for (int32 i = 0; i < 8; ++i) x.bytes[i] = uInt8(significand >> (8 * i));
  x.bytes[8] = uInt8(signExponent);
  x.bytes[9] = uInt8(signExponent >> 8);
  return x;
}

// The unit's 80-bit load and store of 10 bytes at any address.
inline long double ExtLoad(const void *p) {
  long double v;
  __asm__("fldt %1" : "=t"(v) : "m"(*static_cast<const ExtReal *>(p)));
  return v;
}
inline void ExtStore(long double v, void *p) {
  __asm__("fstpt %0" : "=m"(*static_cast<ExtReal *>(p)) : "t"(v) : "st");
}

// v rounded to an integer by the unit, under its control word.
inline long double FpuRoundToInteger(long double v) {
  long double r;
  __asm__("frndint" : "=t"(r) : "0"(v));
  return r;
}

// Stored (flattened) form: the sign and exponent word, the significand
// shifted left by one bit so that the integer bit is dropped, six zero
// bytes; all big-endian. A value whose exponent field is 0 (zero or
// denormal) keeps its significand unshifted.
ZR_EXPORT void ExtToFlatExt(const ExtReal *x, uInt8 *flat);
ZR_EXPORT void FlatExtToExt(const uInt8 *flat, ExtReal *x);

// Decimal digits of a value, exchanged between the extended routines and
// number text: 18 packed BCD digits as the unit's packed decimal store
// writes them (two per byte, least significant first, the sign in bit 7 of
// byte 9), the decimal exponent of the least significant digit and the
// index of the most significant digit (the number of digits minus 1).
struct PackedDecimal {
  uInt8 bcd[10];
  int16 exponent;
  int16 topIndex;
};
static_assert(sizeof(PackedDecimal) == 14);
static_assert(__builtin_offsetof(PackedDecimal, exponent) == 10);
static_assert(__builtin_offsetof(PackedDecimal, topIndex) == 12);

constexpr int16 kDecimalInfinity = 0x7FFF;
constexpr int16 kDecimalNaN = 0x7FFE;
constexpr int32 kDecimalMaxDigits = 18;

// The value as decimal digits: digits >= 1 asks for that many significant
// digits (at most 18), digits <= 0 for -digits digits after the point.
ZR_EXPORT void ExtToDecimal(long double value, int32 digits, PackedDecimal *out);
// The value of a decimal record (an infinity or a NaN for the two special
// exponents; beyond the extended range an infinity or a zero).
ZR_EXPORT long double DecimalToExt(const PackedDecimal *record);

// The powers-of-ten table: 10^0 and 10^(2^b) for b = 0 to 12, filled once
// at support start-up (and by any first use before that).
constexpr int32 kPowersOfTenCount = 14;
void PowersOfTenInit(void);
// x times 10^exponent, through the table; far outside the extended range
// the product is an infinity or a zero of x's sign.
long double ScaleByPowerOfTen(long double x, int32 exponent);

// A 128-bit integer: low 64 bits, then high 64 bits.
struct Int128 {
  uInt64 low;
  uInt64 high;
};
static_assert(sizeof(Int128) == 16);

// Shifts right by a positive count, left by a negative one; the bits
// entering at the top are the fill (all ones when signFill is set and the
// value is negative, else zeros). |count| >= 128 (or < -127) fills all.
ZR_EXPORT void Int128Shift(Int128 *value, int32 count, Bool32 signFill);

// Exchanges the bytes of two blocks that do not overlap.
ZR_EXPORT void SwapBlock(void *a, void *b, int32 count);
// Sets the bytes of a block to 0.
ZR_EXPORT void ClearMem(void *block, int32 count);

// Loads onto the unit: exact for every integer type. An unsigned 64-bit
// value of 2^63 or more becomes the significand of an extended value.
long double LoadU64AsExt(uInt64 v);

// Stores of a value on the unit, rounding to nearest (ties to even). The
// signed 8, 16 and 32-bit stores and the unsigned 32-bit store saturate at
// the type's limits (a NaN stores the minimum). The signed 64-bit store
// leaves 0x8000000000000000 and reports failure for a value that does not
// fit; the unsigned one stores values up to 2^64 - 1 exactly and reports
// failure for a negative value (storing 0) or one that does not fit.
// Result 1, or 0 on failure.
int32 StoreExtI8(long double x, void *q);
int32 StoreExtI16(long double x, void *q);
int32 StoreExtI32(long double x, void *q);
int32 StoreExtU32(long double x, void *q);
int32 StoreExtI64(long double x, void *q);
int32 StoreExtU64(long double x, void *q);
int32 StoreExtSingle(long double x, void *q);
int32 StoreExtDouble(long double x, void *q);
int32 StoreExtExtended(long double x, void *q);

// The polar conversions of the register-stack routines, for C callers:
// rectangular (x, y) to magnitude and angle, and back.
void ExtRectToPolarPair(long double x, long double y, long double *magnitude, long double *angle);
void ExtPolarToRectPair(long double magnitude, long double angle, long double *x, long double *y);
