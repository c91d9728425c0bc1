// Element counts of arrays, from the sizes in an array handle or from the
// dimension words of an array descriptor, with their overflow rules.
#include "zr/data_size.h"
#include "zr/debug.h"

// Multiplies dimension sizes into element counts and guards the products against int32 overflow.
// Sizes from a handle go through CountElements, which adds bit lengths before it multiplies; the
// packed and descriptor counts multiply in 64 bits and compare with a limit. Failures come back as
// special values such as -1, so callers must test a count before using it.
int32 BitLength(int32 value) {
  uInt32 magnitude = value < 0 ? 0u - uInt32(value) : uInt32(value);
  int32 bits = 0;
  while (magnitude) {
    ++bits;
    magnitude >>= 1;
  }
  return bits;
}

namespace {

// Product of dims sizes read every stride words apart.
int32 CountElements(int32 dims, const int32 *sizes, int32 stride) {
  if (dims <= 0) return 1;
  for (int32 i = 0; i < dims; ++i)
    if (sizes[i * stride] == 0) return 0;
  int32 product = 1;
  for (int32 i = 0; i < dims; ++i) {
    const int32 size = sizes[i * stride];
    // The bit lengths bound the product below 2^30 before it is formed. The test is cautious:
    // 32768 by 16384 gives 15 + 16 = 31 and is refused, though the product is only 2^29.
    if (size < 0 || BitLength(size) + BitLength(product) > 30) return -1;
    product *= size;
  }
  return product;
}

const TypeDesc *CheckedArray(const TypeDesc *td) {
  td = TDPSkipNames(td);
  if (TDCode(td) != TypeCode::Array && TDCode(td) != TypeCode::SubArray) DInternalWarn("%s", "");
  return td;
}

}  // namespace

int32 ArrayNumElts(int32 dims, const int32 *sizes) { return CountElements(dims, sizes, 1); }
int32 SubArrayNumElts(int32 dims, const int32 *pairs) { return CountElements(dims, pairs, 2); }

int32 PackedBoolWordCount(int32 dims, const int32 *sizes) {
  if (dims <= 0) return 0;
  int64_t words = 1;
  for (int32 i = 0; i < dims; ++i) {
    if (sizes[i] < 0) return -1;
    if (sizes[i] == 0) return 0;
  }
  for (int32 i = 0; i < dims; ++i) {
    // Only the last dimension is packed, 16 elements to a word and rounded up: sizes 3 and 17 give
    // 3 * 2 = 6.
    const int64_t factor = i == dims - 1 ? (int64_t(sizes[i]) + 15) / 16 : sizes[i];
    words *= factor;
    if (words > 0x3FFFFFFF) return -1;
  }
  return int32(words);
}

int32 TDArrayFixedCount(const TypeDesc *td) {
  td = CheckedArray(td);
  const int32 dims = TDGetU16(td, 4);
  bool allFixed = true, zero = false;
  for (int32 i = 0; i < dims; ++i) {
    const int32 word = TDGetI32(td, 6 + 4 * i);
    if (BoundIsVariable(word)) return -1;
    if (!BoundIsFixed(word)) allFixed = false;
    if (BoundCount(word) == 0) zero = true;
  }
  if (zero) return 0;
  int64_t product = 1;
  for (int32 i = 0; i < dims; ++i) {
    product *= BoundCount(TDGetI32(td, 6 + 4 * i));
    // The bare bit means too large to count; AdjustArray then skips its count check and relies on
    // the handle size.
    if (product >= (int64_t(1) << 29)) return kBoundFixedBit;
  }
  return int32(product) | (allFixed ? kBoundFixedBit : 0);
}

int32 TDArrayAllFixedCount(const TypeDesc *td) {
  td = CheckedArray(td);
  const int32 dims = TDGetU16(td, 4);
  int64_t product = 1;
  for (int32 i = 0; i < dims; ++i) {
    const int32 word = TDGetI32(td, 6 + 4 * i);
    // Zero therefore means either a dimension that is not fixed or a fixed size of zero.
    if (!BoundIsFixed(word)) return 0;
    product *= BoundCount(word);
    if (product >= (int64_t(1) << 30)) return -1;
  }
  return int32(product);
}
