// Conversion between the fourteen numeric types. Integer to integer keeps
// the low bytes of the 64-bit value; every other pair is loaded onto the
// unit in extended precision and stored in the target type.
#include <cstring>

#include "zr/debug.h"
#include "zr/fpu.h"
#include "zr/numeric.h"

namespace {

struct NumTypeInfo {
  int32 size;
  int32 numClass;
};

// Indexed by the low four bits of a type code. A complex size covers both parts, so half of it is
// the offset of the imaginary part: 4, 8 or 10 bytes.
constexpr NumTypeInfo kNumTypes[16] = {
    {0, kNumClassNone},      {1, kNumClassSigned},   {2, kNumClassSigned},   {4, kNumClassSigned},
    {8, kNumClassSigned},    {1, kNumClassUnsigned}, {2, kNumClassUnsigned}, {4, kNumClassUnsigned},
    {8, kNumClassUnsigned},  {4, kNumClassFloat},    {8, kNumClassFloat},    {10, kNumClassFloat},
    {8, kNumClassComplex},   {16, kNumClassComplex}, {20, kNumClassComplex}, {0, kNumClassNone},
};

template <typename T>
T Get(const void *p) {
  // Copied bytewise, so p needs no alignment for T.
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void StoreValue(void *q, T value) {
  memcpy(q, &value, sizeof value);
}

// Relies on the order of the class constants: the float and complex classes must lie above
// kNumClassUnsigned.
bool IsInteger(int32 code) { return NumTypeClass(code) <= kNumClassUnsigned; }

// The integer at p widened to 64 bits by its signedness.
int64 LoadInteger(int32 code, const void *p) {
  switch (code & 0xF) {
    case kNumInt8: return Get<int8>(p);
    case kNumInt16: return Get<int16>(p);
    case kNumInt32: return Get<int32>(p);
    case kNumUInt8: return Get<uInt8>(p);
    case kNumUInt16: return Get<uInt16>(p);
    case kNumUInt32: return Get<uInt32>(p);
    default: return Get<int64>(p);  // both 64-bit types
  }
}

long double LoadReal(int32 code, const void *p) {
  switch (code & 0xF) {
    // Kept apart from the default case, where LoadInteger would hand back values from 2^63 up as
    // negative int64.
    case kNumUInt64: return LoadU64AsExt(Get<uInt64>(p));
    case kNumSingle:
    case kNumComplexSingle: return Get<float>(p);
    case kNumDouble:
    case kNumComplexDouble: return Get<double>(p);
    case kNumExtended:
    case kNumComplexExtended: return ExtLoad(p);
    default: return (long double)LoadInteger(code, p);
  }
}

int32 StoreReal(int32 code, void *q, long double x) {
  switch (code & 0xF) {
    case kNumInt8: return StoreExtI8(x, q);
    case kNumInt16: return StoreExtI16(x, q);
    case kNumInt32: return StoreExtI32(x, q);
    case kNumInt64: return StoreExtI64(x, q);
    case kNumUInt8:
    case kNumUInt16: {
      // Goes through a signed 32-bit value and is then clamped to the target's range: 300 becomes
      // 255 for uInt8, and -5 becomes 0. The result is 1 even when the value was clamped.
      int32 wide;
      StoreExtI32(x, &wide);
      const int32 high = (code & 0xF) == kNumUInt8 ? 0xFF : 0xFFFF;
      wide = wide < 0 ? 0 : wide > high ? high : wide;
      if ((code & 0xF) == kNumUInt8) {
        StoreValue(q, uInt8(wide));
      } else {
        StoreValue(q, uInt16(wide));
      }
      return 1;
    }
    case kNumUInt32: return StoreExtU32(x, q);
    case kNumUInt64: return StoreExtU64(x, q);
    case kNumSingle:
    case kNumComplexSingle: return StoreExtSingle(x, q);
    case kNumDouble:
    case kNumComplexDouble: return StoreExtDouble(x, q);
    default: return StoreExtExtended(x, q);  // extended, complex extended
  }
}

}  // namespace

int32 NumTypeSize(int32 typeCode) { return kNumTypes[typeCode & 0xF].size; }
int32 NumTypeClass(int32 typeCode) { return kNumTypes[typeCode & 0xF].numClass; }

long double LoadNumAsExtended(int32 typeCode, const void *p, long double *imaginary) {
  const bool complex = NumTypeClass(typeCode) == kNumClassComplex;
  if (imaginary) *imaginary = complex ? LoadReal(typeCode, static_cast<const uInt8 *>(p) + NumTypeSize(typeCode) / 2) : 0;
  return LoadReal(typeCode, p);
}

// The result tells of the real part's store alone; a target that isn't complex drops the imaginary
// part.
int32 StoreExtendedAs(int32 typeCode, void *q, long double real, long double imaginary) {
  const int32 stored = StoreReal(typeCode, q, real);
  if (NumTypeClass(typeCode) == kNumClassComplex) {
    StoreReal(typeCode, static_cast<uInt8 *>(q) + NumTypeSize(typeCode) / 2, imaginary);
  }
  return stored;
}

void ConvertNum(int32 from, const void *p, int32 to, void *q) {
  // Codes whose low byte is a numeric type, possibly with units; the low
  // nibbles 0 and 15 name no numeric type either.
  auto numeric = [](int32 code) {
    const int32 low = code & 0xFF;
    // Accepts 1 to 14 and 17 to 30: 27 (0x1B) has low nibble 11 and so counts as type 11, while 16
    // has nibble 0 and is refused.
    return low != 0 && low <= 30 && NumTypeClass(code) != kNumClassNone;
  };
  if (!numeric(from) || !numeric(to)) DAbort("ConvertNum called with non-numeric");
  if (!p || !q) DAbort("ConvertNum called with Empty Data");

  // Integer pairs wrap instead of clamping: int32 300 (0x12C) stored as uInt8 gives 44 (0x2C),
  // where a float 300 gives 255. Widening follows the source's signedness, so int8 -1 becomes
  // 0xFFFFFFFF as uInt32.
  if (IsInteger(from) && IsInteger(to)) {
    const int64 value = LoadInteger(from, p);
    memcpy(q, &value, size_t(NumTypeSize(to)));  // the low bytes: this target is little-endian
    return;
  }
  // Both parts are loaded before anything is stored, so q may overlap p even when the target type
  // is larger.
  long double imaginary;
  const long double real = LoadNumAsExtended(from, p, &imaginary);
  StoreExtendedAs(to, q, real, imaginary);
}
