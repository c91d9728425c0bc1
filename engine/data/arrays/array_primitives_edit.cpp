// Opening entries in an array and deleting a range of entries along one
// dimension. Along dimension k an array is outer × size[k] × inner
// elements: outer rows of size[k] slices, each slice the inner elements of
// the later dimensions.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "data/primitives.h"
#include "zr/typed_data.h"

namespace {

// Opens a zeroed gap in an array or cuts a range out of one, working directly on the bytes of the
// handle's block. For an existing array both operations first check the sizes in the header
// against what the block holds, then use the row layout from SlicesAlong to move whole runs of
// elements. Growing goes from the last row back and shrinking from the first row on, and the new
// sizes are stored only once the elements lie in place. Handles inside elements travel with the
// raw bytes, so each must end in one slot or be freed.
struct Slices {
  int64_t outer = 1, inner = 1;
  int32 size = 0;
};

// Sizes 2 × 3 × 4 with k = 1 give outer 2, size 3 and inner 4.
Slices SlicesAlong(const int32 *sizes, int32 dims, int32 k) {
  Slices s;
  for (int32 d = 0; d < k; ++d) s.outer *= sizes[d];
  for (int32 d = k + 1; d < dims; ++d) s.inner *= sizes[d];
  s.size = sizes[k];
  return s;
}

}  // namespace

MgErr InsertIntoArray(UHandle *array, int32 dims, int32 elementSize, int32 headerSize, int32 dimIndex,
                      int32 position, int32 count) {
  if (!array || dims < 1 || dimIndex < 0 || dimIndex >= dims || elementSize < 0 || headerSize < 4 * dims)
    return kErrArg;
  // A null array has no entries, so position 0 is the one place to insert; a count of 0 is an
  // error, not a no-op.
  if (count <= 0 || position < 0 || (!*array && position != 0)) return kErrArg;
  if (!*array) {
    std::vector<int32> sizes(size_t(dims), 0);
    // The other sizes stay 0: 3 entries along dimension 0 of a null 2-D array give 3 × 0, a block
    // with a header and no elements.
    sizes[dimIndex] = count;
    const int32 n = ArrayNumElts(dims, sizes.data());
    UHandle h = DSNewHClr(size_t(headerSize) + size_t(n) * elementSize);
    if (!h) return kErrMemFull;
    std::memcpy(*h, sizes.data(), 4 * size_t(dims));
    *array = h;
    return kErrNone;
  }
  UHandle h = *array;
  std::vector<int32> sizes(reinterpret_cast<const int32 *>(*h), reinterpret_cast<const int32 *>(*h) + dims);
  const int32 held = ArrayNumElts(dims, sizes.data());
  if (held < 0 || ElementsHeld(DSGetHandleSize(h), headerSize, elementSize) < held) return kErrArg;
  if (position > sizes[dimIndex]) return kErrArg;
  const Slices old = SlicesAlong(sizes.data(), dims, dimIndex);
  // Checked in 64 bits because the 32-bit addition below could overflow.
  if (int64_t(sizes[dimIndex]) + count > 0x7FFFFFFF) return kErrMemFull;
  sizes[dimIndex] += count;
  const int32 n = ArrayNumElts(dims, sizes.data());
  if (n < 0 || int64_t(n) * elementSize > kMaxArrayBytes) return kErrMemFull;
  if (const MgErr err = DSSetHSzClr(h, headerSize + n * elementSize)) return err;
  const int64_t slice = old.inner * elementSize;
  // Taken after the resize, which may have moved the block.
  uInt8 *data = *h + headerSize;
  // From the last row backwards, so nothing is overwritten before it moved.
  for (int64_t row = old.outer - 1; row >= 0; --row) {
    // Inserting 1 entry at position 1 of the columns of a 2 × 3 array: row 1 starts at element 3
    // and moves to 4, so its tail 4, 5 goes to 6, 7, its head 3 to 4, and 5 is cleared. The tail
    // must go first, since the head may land on it.
    uInt8 *from = data + row * old.size * slice;
    uInt8 *to = data + row * (old.size + count) * slice;
    std::memmove(to + (position + count) * slice, from + position * slice, size_t((old.size - position) * slice));
    std::memmove(to, from, size_t(position * slice));
    // The gap can still hold bytes of elements that moved on; left there, two slots would own the
    // same handles.
    std::memset(to + position * slice, 0, size_t(count * slice));
  }
  std::memcpy(*h, sizes.data(), 4 * size_t(dims));
  return kErrNone;
}

MgErr ADelete(const TypeDesc *arrayTd, UHandle *source, UHandle *rest, UHandle *deleted, int32 dimIndex,
              int32 offset, int32 length) {
  if (!arrayTd || !source || !rest) return kErrArg;
  arrayTd = TDPSkipNames(arrayTd);
  if (TDCode(arrayTd) != TypeCode::Array) return kErrArg;
  const int32 dims = TDGetU16(arrayTd, 4);
  if (dimIndex < 0 || dimIndex >= dims) return kErrArg;
  const TypeDesc *element = TDPArrayElement(arrayTd);
  const int32 elementSize = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  const bool handles = TDHasHandles(element, 0) != 0;
  if (*rest != *source)
    if (const MgErr err = CopyArrayHandle(arrayTd, *source, rest)) return err;
  UHandle h = *rest;
  std::vector<int32> sizes(size_t(dims), 0);
  if (h) sizes.assign(reinterpret_cast<const int32 *>(*h), reinterpret_cast<const int32 *>(*h) + dims);
  if (h) {
    const int32 held = ArrayNumElts(dims, sizes.data());
    if (held < 0 || ElementsHeld(DSGetHandleSize(h), header, elementSize) < held) return kErrArg;
  }
  const int32 size = sizes[dimIndex];
  const bool nothing = offset < 0 || length < 1 || offset >= size;
  // A range past the end is clipped: offset 3 and length 5 in a size of 4 remove 1 entry. A
  // negative offset removes nothing.
  const int32 removed = nothing ? 0 : std::min(length, size - offset);

  if (deleted) {
    std::vector<int32> partSizes(sizes);
    partSizes[dimIndex] = removed;
    const int32 partCount = ArrayNumElts(dims, partSizes.data());
    const bool variable = TDArrayFixedCount(arrayTd) == -1;
    if (*deleted) {
      // The old elements' own handles are released before their slots are reused or the block
      // goes.
      if (handles) DeflateArrayElts(arrayTd, *deleted);
      if (partCount == 0 && variable) {
        DSDisposeHandle(*deleted);
        *deleted = nullptr;
      } else if (const MgErr err = DSSetHSzClr(*deleted, header + partCount * elementSize)) {
        return err;
      }
    } else if (partCount > 0 || !variable) {
      *deleted = DSNewHClr(size_t(header) + size_t(partCount) * elementSize);
      // Errors can occur only up to here, before any element leaves *rest.
      if (!*deleted) return kErrMemFull;
    }
    if (*deleted) {
      std::memset(**deleted + header, 0, size_t(partCount) * elementSize);
      std::memcpy(**deleted, partSizes.data(), 4 * size_t(dims));
    }
  }
  if (!removed) return kErrNone;

  // Each row's removed slices move to the deleted part (which takes over
  // their handles) or are freed; the rest close up.
  const Slices s = SlicesAlong(sizes.data(), dims, dimIndex);
  const int64_t slice = s.inner * elementSize;
  uInt8 *data = *h + header;
  for (int64_t row = 0; row < s.outer; ++row) {
    uInt8 *from = data + row * s.size * slice;
    uInt8 *to = data + row * (s.size - removed) * slice;
    // Deleting column 1 of a 2 × 3 array: in row 1, element 4 goes to slot 1 of the deleted part,
    // then 3 and 5 close up to 2 and 3.
    uInt8 *gone = from + offset * slice;
    if (deleted && *deleted)
      std::memcpy(**deleted + header + row * removed * slice, gone, size_t(removed * slice));
    else if (handles)
      for (int64_t i = 0; i < removed * s.inner; ++i)
        DeflateData(element, gone + i * elementSize, gone + (i + 1) * elementSize);
    std::memmove(to, from, size_t(offset * slice));
    std::memmove(to + offset * slice, gone + removed * slice, size_t((s.size - offset - removed) * slice));
  }
  sizes[dimIndex] -= removed;
  std::memcpy(*h, sizes.data(), 4 * size_t(dims));
  // Giving bytes back: a refused shrink only keeps them.
  if (TDArrayFixedCount(arrayTd) == -1)
    (void)DSSetHandleSize(h, header + ArrayNumElts(dims, sizes.data()) * elementSize);
  return kErrNone;
}
