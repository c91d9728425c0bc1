// Resizing handles of flat data by element size. Capacity is rounded up
// (RoundUpArrayEltNum) so that growth by one element seldom reallocates;
// bytes past the kept elements are cleared.
#include <algorithm>
#include <cstring>

#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

// Grows, shrinks, creates or disposes handles that hold a header followed by elements, with spare
// room at the end. The public functions work out a count, or one size per dimension, and pass it
// to VectorTo or ArrayTo, which check it, read the old count from the header, let ResizeFlat
// change the block and then write the new header. FlatHandleResize goes to ResizeFlat directly and
// leaves storing the count to its caller. Going to zero elements normally disposes the handle and
// nulls the caller's pointer, so success can leave a null handle.
int32 RoundUpArrayEltNum(int32 count, int32 elementSize) {
  // Small elements get coarser steps: 5 elements of 4 bytes give room for 32, 9 of 16 bytes give
  // 16, and above 4096 bytes the count stays exact.
  const int32 multiple = elementSize <= 8 ? 32 : elementSize <= 128 ? 8 : elementSize <= 4096 ? 4 : 1;
  const int64_t rounded = (int64_t(count) + multiple - 1) / multiple * multiple;
  // Near the int32 limit rounding up would overflow, so the exact count is used instead.
  if (rounded < count || rounded < 0 || rounded > 0x7FFFFFFF || rounded > int64_t(count) + 32) {
    DInternalWarn("Algorithm Error in RoundUpArrayEltNum, rounded=%d", int(rounded));
    return count;
  }
  return int32(rounded);
}

namespace {

// Elements of size 0 (arrays of void) take no room: no byte limit.
bool TooLarge(int32 count, int32 size) { return size > 0 && count >= kMaxArrayBytes / size; }

int32 FirstWord(UHandle h) {
  int32 v = 0;
  if (h) std::memcpy(&v, *h, 4);
  return v;
}

// Resizes *array to hold count elements after header bytes. old is the
// element count the handle holds now; keep keeps (or creates) a handle for
// zero elements. With skipWhenSame a handle that already holds count
// elements is left alone.
MgErr ResizeFlat(int32 size, int32 header, UHandle *array, int32 count, int32 old, bool keep, bool skipWhenSame) {
  const int32 capacity = RoundUpArrayEltNum(count, size);
  const int64_t newSize = int64_t(header) + int64_t(size) * capacity;
  // Header and rounding come on top of the count the callers checked, so the total is tested in 64
  // bits before it is narrowed to int32.
  if (newSize > 0x7FFFFFFF) return kErrMemFull;
  if (*array) {
    if (skipWhenSame && old == count && !keep) return kErrNone;
    if (count == 0 && !keep) {
      const MgErr err = DSDisposeHandle(*array);
      *array = nullptr;
      return err;
    }
    const int32 currentSize = DSGetHandleSize(*array);
    if (currentSize != newSize) {
      const MgErr err = DSSetHandleSize(*array, int32(newSize));
      if (err) return err;
    }
    // With a 4-byte header and 4-byte elements, going from 20 to 5 keeps the size at 132 bytes,
    // and bytes 24 to 131 are cleared. A negative old count keeps the header alone.
    const int64_t kept = int64_t(header) + int64_t(size) * std::max(0, std::min(count, old));
    // Bytes past the former size are new and hold nothing to keep, even if the stored count claims
    // more.
    const int64_t from = std::min<int64_t>(kept, currentSize);
    if (from < newSize) std::memset(**array + from, 0, size_t(newSize - from));
    return kErrNone;
  }
  if (count == 0 && !keep) return kErrNone;
  UHandle h = DSNewHClr(size_t(newSize));
  if (!h) return kErrMemFull;
  *array = h;
  return kErrNone;
}

MgErr VectorTo(int32 size, int32 header, UHandle *array, int32 count) {
  // The count is stored in the first word, which the header must hold.
  if (!array || size < 0 || header < 4) return kErrArg;
  if (count < 0 || TooLarge(count, size)) return kErrMemFull;
  const MgErr err = ResizeFlat(size, header, array, count, *array ? FirstWord(*array) : 0, false, true);
  // With no handle left there is no header to write the count into.
  if (err || !*array) return err;
  std::memcpy(**array, &count, 4);
  return kErrNone;
}

MgErr ArrayTo(int32 size, int32 header, int32 dims, UHandle *array, const int32 *sizes) {
  if (!array || size < 0 || dims < 1 || header < 4 * dims) return kErrArg;
  const int32 count = sizes ? ArrayNumElts(dims, sizes) : 0;
  if (count < 0 || TooLarge(count, size)) return kErrMemFull;
  // A shape such as 0 by 5 has no elements, but its handle must survive to carry the sizes.
  bool keep = false;
  if (dims > 1 && sizes)
    for (int32 i = 0; i < dims; ++i) keep = keep || sizes[i] != 0;
  const int32 old = *array ? ArrayNumElts(dims, reinterpret_cast<const int32 *>(**array)) : 0;
  // keep is passed for empty arrays only, since it would otherwise defeat the skip for an
  // unchanged count.
  const MgErr err = ResizeFlat(size, header, array, count, old, keep && count == 0, true);
  if (err || !*array) return err;
  int32 *words = reinterpret_cast<int32 *>(**array);
  for (int32 i = 0; i < dims; ++i) words[i] = sizes ? sizes[i] : 0;
  return kErrNone;
}

}  // namespace

MgErr FlatVectorResize(int32 elementSize, int32 headerBytes, UHandle *array, UHandle countHandle) {
  return VectorTo(elementSize, headerBytes, array, FirstWord(countHandle));
}

MgErr FlatVectorResize2(int32 elementSize, int32 headerBytes, UHandle *array, UHandle countHandle1,
                        UHandle countHandle2) {
  // A null count handle reads as 0, so it makes the result empty.
  return VectorTo(elementSize, headerBytes, array, std::min(FirstWord(countHandle1), FirstWord(countHandle2)));
}

MgErr FlatVectorResize1x4(UHandle *string, int32 count) { return VectorTo(1, 4, string, count); }

MgErr FlatArrayResize(int32 elementSize, int32 headerBytes, int32 dims, UHandle *array, UHandle dimSizes) {
  return ArrayTo(elementSize, headerBytes, dims, array, dimSizes ? reinterpret_cast<const int32 *>(*dimSizes) : nullptr);
}

MgErr FlatArrayResize2(int32 elementSize, int32 headerBytes, int32 dims, UHandle *array, UHandle dimSizes1,
                       UHandle dimSizes2) {
  // Unlike the two-count vector, a missing size list here does not empty the array: the other list
  // decides alone.
  if (!dimSizes1 || !dimSizes2) return FlatArrayResize(elementSize, headerBytes, dims, array, dimSizes1 ? dimSizes1 : dimSizes2);
  if (dims < 1 || dims > kTDMaxDims) return kErrArg;
  int32 sizes[kTDMaxDims];
  const int32 *a = reinterpret_cast<const int32 *>(*dimSizes1);
  const int32 *b = reinterpret_cast<const int32 *>(*dimSizes2);
  // The minimum is taken per dimension: 3 by 8 and 5 by 2 give 3 by 2.
  for (int32 i = 0; i < dims; ++i) sizes[i] = std::min(a[i], b[i]);
  return ArrayTo(elementSize, headerBytes, dims, array, sizes);
}

MgErr FlatHandleResize(int32 elementSize, int32 headerBytes, UHandle *array, int32 count) {
  if (!array || elementSize < 0 || headerBytes < 0) return kErrArg;
  // A count of -1 asks for zero elements with the handle kept or created.
  const bool keep = count == -1;
  if (keep) count = 0;
  if (count < 0 || TooLarge(count, elementSize)) return kErrMemFull;
  if (headerBytes == 0) {
    // No header: exactly count elements, no rounding.
    const int32 newSize = elementSize * count;
    if (*array) {
      if (count == 0 && !keep) {
        const MgErr err = DSDisposeHandle(*array);
        *array = nullptr;
        return err;
      }
      return DSSetHSzClr(*array, newSize);
    }
    if (count == 0 && !keep) return kErrNone;
    UHandle h = DSNewHClr(size_t(newSize));
    if (!h) return kErrMemFull;
    *array = h;
    return kErrNone;
  }
  // A header under 4 bytes cannot hold a count, so old is 0 and everything after the header is
  // cleared.
  const int32 old = (*array && headerBytes >= 4) ? FirstWord(*array) : 0;
  return ResizeFlat(elementSize, headerBytes, array, count, old, keep, false);
}
