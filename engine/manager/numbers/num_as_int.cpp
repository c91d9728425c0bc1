// A value of any numeric type as a 32-bit integer.
#include <cstring>

#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

// Reads a number of a type known only at run time as 32 bits: integers are copied out and widened
// or cut, the other types go through ConvertNum.
template <typename T>
T Get(const void *p) {
  T value;
  // Copying the bytes lets p have any alignment.
  memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

int32 NumAsI32(int32 typeCode, const void *value) {
  if (!value) return 0;
  switch (typeCode & 0xF) {
    case kNumInt8: return Get<int8>(value);
    case kNumInt16: return Get<int16>(value);
    case kNumUInt8: return Get<uInt8>(value);
    case kNumUInt16: return Get<uInt16>(value);
    case kNumInt32:
    case kNumUInt32:
    case kNumInt64:
    case kNumUInt64: return Get<int32>(value);  // the low 32 bits
    default: {
      int32 result;
      ConvertNum(typeCode & 0xF, value, kNumInt32, &result);
      return result;
    }
  }
}

uInt32 NumAsU32(int32 typeCode, const void *value) {
  switch (typeCode & 0xF) {
    case kNumSingle:
    case kNumDouble:
    case kNumExtended:
    case kNumComplexSingle:
    case kNumComplexDouble:
    // These convert straight to unsigned, since going through int32 would lose the values above
    // 2147483647.
    case kNumComplexExtended: {
      if (!value) return 0;
      uInt32 result;
      ConvertNum(typeCode & 0xF, value, kNumUInt32, &result);
      return result;
    }
    // Signed values keep their two's complement bits: an int8 of -1 gives 0xFFFFFFFF.
    default: return uInt32(NumAsI32(typeCode, value));
  }
}
