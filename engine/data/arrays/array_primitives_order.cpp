// Reordering elements in place: transpose, rotate (contiguous or strided),
// reverse and the exchange of one element with a buffer.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "zr/debug.h"
#include "zr/memory.h"
#include "data/primitives.h"

// Rearranges elements as raw bytes within the caller's storage, so handles inside them change
// place without being copied or freed. Transposing goes through a temporary block and then swaps
// the two sizes in the header, while the other routines work on a bare element pointer and know
// nothing of headers. A strided rotation falls back on the contiguous one when its elements turn
// out to be adjacent, and otherwise follows the permutation's cycles.
MgErr TransposeArray(UHandle *array, int32 elementSize) {
  if (!array || elementSize < 0) return kErrArg;
  UHandle h = *array;
  if (!h) return kErrNone;
  if (DSGetHandleSize(h) < 8) return kErrArg;
  int32 *sizes = reinterpret_cast<int32 *>(*h);
  const int32 rows = sizes[0], columns = sizes[1];
  if (rows < 0 || columns < 0) return kErrArg;
  if (int64_t(rows) * columns * elementSize > DSGetHandleSize(h) - 8) return kErrArg;
  // A single row or column has the same element order either way, so 1 × 5 becomes 5 × 1 by
  // swapping the sizes alone.
  if (rows >= 2 && columns >= 2) {
    const size_t bytes = size_t(rows) * size_t(columns) * size_t(elementSize);
    UPtr block = DSNewPtr(bytes);
    if (!block) return kErrMemFull;
    const uInt8 *data = *h + 8;
    // In a 2 × 3 array the element at row 0, column 2 has index 2 and goes to 2 * 2 + 0 = 4.
    for (int32 r = 0; r < rows; ++r)
      for (int32 c = 0; c < columns; ++c)
        std::memcpy(block + (size_t(c) * rows + r) * elementSize, data + (size_t(r) * columns + c) * elementSize,
                    size_t(elementSize));
    std::memcpy(*h + 8, block, bytes);
    DSDisposePtr(block);
  }
  sizes = reinterpret_cast<int32 *>(*h);
  std::swap(sizes[0], sizes[1]);
  return kErrNone;
}

MgErr RotateArray(int32 shift, int32 count, void *base, int32 elementSize) {
  if (elementSize <= 0) {
    DWarn("RotateArray: esz=%d?", int(elementSize));
    return kErrArg;
  }
  if (count < 2 || !base) return kErrNone;
  // Brings negative shifts into 0 to count - 1: -1 with 5 elements becomes 4.
  const int32 n = PosMod(shift, count);
  if (n == 0) return kErrNone;
  // Rotating the bytes by n elements rotates the elements.
  uInt8 *first = static_cast<uInt8 *>(base);
  // The last n elements come to the front: 0 1 2 3 4 shifted by 2 becomes 3 4 0 1 2.
  std::rotate(first, first + size_t(count - n) * elementSize, first + size_t(count) * elementSize);
  return kErrNone;
}

MgErr RotateSubArray(int32 shift, const SubArrayRef *array, int32 elementSize) {
  if (elementSize <= 0) {
    DWarn("RotateSubArray: esz=%d?", int(elementSize));
    return kErrArg;
  }
  if (!array || !array->first) return kErrNone;
  const int32 count = array->dim[0].count, stride = array->dim[0].stride;
  if (stride == elementSize) return RotateArray(shift, count, array->first, elementSize);
  if (count < 2) return kErrNone;
  const int32 n = PosMod(shift, count);
  if (n == 0) return kErrNone;
  // Cycles of the permutation i -> (i + n) mod count, each carried round
  // with one element held aside.
  std::vector<uInt8> held(size_t(elementSize), 0);
  auto at = [&](int32 i) { return array->first + int64_t(i) * stride; };
  // The first gcd(count, n) indices each lie on a different cycle, and together those cycles cover
  // the array. With count 6 and n 4 there are two; the first fills 0 from 2, 2 from 4, and 4 from
  // the held element 0.
  const int32 cycles = std::gcd(count, n);
  for (int32 start = 0; start < cycles; ++start) {
    std::memcpy(held.data(), at(start), size_t(elementSize));
    int32 to = start;
    for (;;) {
      int32 from = to - n;
      if (from < 0) from += count;
      if (from == start) break;
      std::memcpy(at(to), at(from), size_t(elementSize));
      to = from;
    }
    std::memcpy(at(to), held.data(), size_t(elementSize));
  }
  return kErrNone;
}

MgErr ReverseArray(int32 count, void *base, int32 elementSize) {
  if (elementSize <= 0) {
    DWarn("ReverseArray: esz=%d?", int(elementSize));
    return kErrArg;
  }
  if (count < 2 || !base) return kErrNone;
  uInt8 *low = static_cast<uInt8 *>(base);
  uInt8 *high = low + size_t(count - 1) * elementSize;
  // The pointers stop when they meet or cross, so the middle element of an odd count stays where
  // it is.
  for (; low < high; low += elementSize, high -= elementSize) std::swap_ranges(low, low + elementSize, high);
  return kErrNone;
}

MgErr ExchangeArrayElement(void *base, int32 elementSize, int32 byteCount, int32 count, int32 *index,
                           void *buffer) {
  if (!index) return kErrArg;
  // Not an error to the caller: the result is still kErrNone, and *index set to -1 tells that
  // nothing was exchanged.
  if (*index < 0 || *index >= count || !base || !buffer) {
    *index = -1;
    return kErrNone;
  }
  uInt8 *element = static_cast<uInt8 *>(base) + int64_t(*index) * elementSize;
  // elementSize only locates the element; byteCount bytes are swapped, and the buffer ends up with
  // the old value.
  std::swap_ranges(element, element + byteCount, static_cast<uInt8 *>(buffer));
  return kErrNone;
}
