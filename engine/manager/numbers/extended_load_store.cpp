// Loading integers onto the unit and storing values from it into every
// numeric type. Integer stores round to nearest with ties to even, the
// unit's own rounding under the engine's control word.
#include <cstring>

#include "zr/fpu.h"

namespace {

constexpr long double kTwo63 = 9223372036854775808.0L;
constexpr long double kTwo64 = 18446744073709551616.0L;
constexpr uInt16 kTwo63SignExponent = 0x3FFF + 63;

// The unit's integer stores, rounding under the control word. A value that
// does not fit leaves the integer-indefinite value and raises the invalid
// flag.
int32 FistI32(long double v) {
  int32 r;
  __asm__("fistpl %0" : "=m"(r) : "t"(v) : "st");
  return r;
}
int64 FistI64(long double v) {
  int64 r;
  __asm__("fistpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
}

template <typename T>
void StoreInteger(void *q, T value) {
  memcpy(q, &value, sizeof value);
}

// Saturating store of a signed integer of at most 32 bits.
template <typename T>
int32 StoreSaturated(long double x, void *q, long double low, long double high) {
  T value;
  if (x != x || x < low) {
    value = T(low);
  } else if (x > high) {
    value = T(high);
  } else {
    value = T(FistI32(x));
  }
  StoreInteger(q, value);
  return 1;
}

}  // namespace

long double LoadU64AsExt(uInt64 v) {
  if (int64(v) >= 0) return (long double)int64(v);
  const ExtReal x = MakeExtReal(kTwo63SignExponent, v);
  return ExtLoad(&x);
}

int32 StoreExtI8(long double x, void *q) { return StoreSaturated<int8>(x, q, -128, 127); }
int32 StoreExtI16(long double x, void *q) { return StoreSaturated<int16>(x, q, -32768, 32767); }
int32 StoreExtI32(long double x, void *q) { return StoreSaturated<int32>(x, q, -2147483648.0L, 2147483647.0L); }

int32 StoreExtU32(long double x, void *q) {
  uInt32 value;
  if (x != x || x < 0) {
    value = 0;
  } else if (x > 4294967295.0L) {
    value = 0xFFFFFFFFu;
  } else {
    value = uInt32(uInt64(FistI64(x)));
  }
  StoreInteger(q, value);
  return 1;
}

int32 StoreExtI64(long double x, void *q) {
  const long double r = FpuRoundToInteger(x);
  StoreInteger(q, FistI64(x));
  return r >= -kTwo63 && r < kTwo63;
}

// Whether a value fits is decided on the rounded value, so 2^63 - 0.5
// (which rounds to 2^63) takes the unsigned path like 2^63 itself.
int32 StoreExtU64(long double x, void *q) {
  const long double r = FpuRoundToInteger(x);
  if (r < 0) {
    StoreInteger<uInt64>(q, 0);
    return 0;
  }
  if (r >= kTwo63 && r < kTwo64) {
    ExtReal bits;
    ExtStore(r, &bits);
    StoreInteger(q, ExtSignificand(bits));
    return 1;
  }
  return StoreExtI64(x, q);
}

int32 StoreExtSingle(long double x, void *q) {
  float value;
  __asm__("fstps %0" : "=m"(value) : "t"(x) : "st");
  StoreInteger(q, value);
  return 1;
}

int32 StoreExtDouble(long double x, void *q) {
  double value;
  __asm__("fstpl %0" : "=m"(value) : "t"(x) : "st");
  StoreInteger(q, value);
  return 1;
}

int32 StoreExtExtended(long double x, void *q) {
  ExtStore(x, q);
  return 1;
}
