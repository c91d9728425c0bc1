// Inserting and deleting entries of N-dimensional arrays in place, and
// copying blocks out of them. The walks go row by row (every dimension but
// the last), moving each row's elements in at most two runs: those before
// the edit position of the last dimension and those after it.
#include "data/arrays/array_edit.h"

#include "data/layout/layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/values/values_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

// Steps an index tuple of the first n dimensions through sizes in
// row-major order; false once it has passed the last tuple.
bool NextRow(std::vector<int32> &index, const std::vector<int32> &sizes, int32 n) {
  for (int32 d = n - 1; d >= 0; --d) {
    if (++index[d] < sizes[d]) return true;
    index[d] = 0;
  }
  return false;
}

// Row-major position of the row index (first n dimensions).
int64_t RowNumber(const std::vector<int32> &index, const std::vector<int32> &sizes, int32 n) {
  int64_t row = 0;
  for (int32 d = 0; d < n; ++d) row = row * sizes[d] + index[d];
  return row;
}

int64_t RowCount(const std::vector<int32> &sizes, int32 n) {
  int64_t rows = 1;
  for (int32 d = 0; d < n; ++d) rows *= sizes[d];
  return rows;
}

// The state of one AdjustArray call.
struct Edit {
  const TypeDesc *element;
  int32 elementSize;
  int32 header;
  bool handles;
  int32 dims;
  std::vector<int32> oldSizes, newSizes, starts, deltas;

  uInt8 *Element(UHandle h, int64_t n) const { return *h + header + n * elementSize; }
  bool InsertedAt(const std::vector<int32> &index, int32 n) const {
    for (int32 d = 0; d < n; ++d)
      if (index[d] >= starts[d] && index[d] < starts[d] + deltas[d]) return true;
    return false;
  }
  bool DeletedAt(const std::vector<int32> &index, int32 n) const {
    for (int32 d = 0; d < n; ++d)
      if (index[d] >= starts[d] && index[d] < starts[d] - deltas[d]) return true;
    return false;
  }
  // The new row index of an old one that stays.
  std::vector<int32> Moved(const std::vector<int32> &index, int32 n) const {
    std::vector<int32> moved(index);
    for (int32 d = 0; d < n; ++d)
      if (index[d] >= starts[d]) moved[d] += deltas[d];
    return moved;
  }
  void Deflate(uInt8 *first, int32 count) const {
    if (!handles) return;
    for (int32 i = 0; i < count; ++i) {
      uInt8 *at = first + i * elementSize;
      DeflateData(element, at, at + elementSize);
    }
  }
};

// Moves the old elements to their new places from the end backwards, so
// nothing is overwritten before it has moved.
void OpenGaps(const Edit &e, UHandle h) {
  const int32 outer = e.dims - 1;
  const int32 oldLast = e.oldSizes[outer], newLast = e.newSizes[outer];
  const int32 start = e.starts[outer], delta = e.deltas[outer];
  const int64_t rows = RowCount(e.oldSizes, outer);
  if (rows == 0 || oldLast == 0) return;
  std::vector<int32> index(size_t(outer), 0);
  for (int32 d = 0; d < outer; ++d) index[d] = e.oldSizes[d] - 1;
  for (int64_t r = rows - 1; r >= 0; --r) {
    const int64_t oldRow = RowNumber(index, e.oldSizes, outer) * oldLast;
    const int64_t newRow = RowNumber(e.Moved(index, outer), e.newSizes, outer) * newLast;
    std::memmove(e.Element(h, newRow + start + delta), e.Element(h, oldRow + start),
                 size_t(oldLast - start) * e.elementSize);
    std::memmove(e.Element(h, newRow), e.Element(h, oldRow), size_t(start) * e.elementSize);
    for (int32 d = outer - 1; d >= 0; --d) {
      if (--index[d] >= 0) break;
      index[d] = e.oldSizes[d] - 1;
    }
  }
}

// Calls fill on every run of inserted elements of the new array.
template <typename Fill>
MgErr ForInsertedRuns(const Edit &e, Fill fill) {
  const int32 outer = e.dims - 1;
  const int32 newLast = e.newSizes[outer];
  if (RowCount(e.newSizes, outer) == 0 || newLast == 0) return kErrNone;
  std::vector<int32> index(size_t(outer), 0);
  do {
    const int64_t row = RowNumber(index, e.newSizes, outer) * newLast;
    const MgErr err = e.InsertedAt(index, outer) ? fill(row, newLast)
                                                  : fill(row + e.starts[outer], e.deltas[outer]);
    if (err) return err;
  } while (NextRow(index, e.newSizes, outer));
  return kErrNone;
}

MgErr Insert(const Edit &e, UHandle h, const void *defaultElement) {
  OpenGaps(e, h);
  // Clear every opened slot first: they still hold copies of moved
  // elements, and a fill that fails part-way must leave no stale handles.
  ForInsertedRuns(e, [&](int64_t first, int32 count) {
    std::memset(e.Element(h, first), 0, size_t(count) * e.elementSize);
    return kErrNone;
  });
  std::memcpy(*h, e.newSizes.data(), size_t(e.dims) * 4);
  if (!defaultElement && !e.handles) return kErrNone;
  return ForInsertedRuns(e, [&](int64_t first, int32 count) -> MgErr {
    for (int32 i = 0; i < count; ++i) {
      uInt8 *slot = e.Element(h, first + i);
      MgErr err = kErrNone;
      if (!defaultElement)
        err = InflateDefData(e.element, slot);
      else if (e.handles)
        err = CopyData(e.element, defaultElement, slot);
      else
        std::memcpy(slot, defaultElement, size_t(e.elementSize));
      if (err) return err;
    }
    return kErrNone;
  });
}

void Delete(const Edit &e, UHandle h) {
  const int32 outer = e.dims - 1;
  const int32 oldLast = e.oldSizes[outer], newLast = e.newSizes[outer];
  const int32 start = e.starts[outer], removed = -e.deltas[outer];
  if (RowCount(e.oldSizes, outer) > 0 && oldLast > 0) {
    std::vector<int32> index(size_t(outer), 0);
    do {
      const int64_t oldRow = RowNumber(index, e.oldSizes, outer) * oldLast;
      if (e.DeletedAt(index, outer)) {
        e.Deflate(e.Element(h, oldRow), oldLast);
        continue;
      }
      const int64_t newRow = RowNumber(e.Moved(index, outer), e.newSizes, outer) * newLast;
      std::memmove(e.Element(h, newRow), e.Element(h, oldRow), size_t(start) * e.elementSize);
      e.Deflate(e.Element(h, oldRow + start), removed);
      std::memmove(e.Element(h, newRow + start), e.Element(h, oldRow + start + removed),
                   size_t(oldLast - start - removed) * e.elementSize);
    } while (NextRow(index, e.oldSizes, outer));
  }
  std::memcpy(*h, e.newSizes.data(), size_t(e.dims) * 4);
}

}  // namespace

MgErr AdjustArray(const TypeDesc *arrayTd, UHandle *array, const int32 *starts, const int32 *deltas,
                  const void *defaultElement) {
  if (!arrayTd || !array || !starts || !deltas) return kErrArg;
  arrayTd = TDPSkipNames(arrayTd);
  if (TDCode(arrayTd) != TypeCode::Array) return kErrArg;
  if (defaultElement == reinterpret_cast<const void *>(-1)) {
    DInternalWarn("AdjustArray: obsolete form of call!");
    defaultElement = nullptr;
  }
  Edit e;
  e.dims = TDGetU16(arrayTd, 4);
  if (e.dims < 1) return kErrArg;
  e.element = TDPArrayElement(arrayTd);
  e.elementSize = DataSize(e.element);
  e.header = AlignDatum(e.element, 4 * e.dims);
  e.handles = TDHasHandles(e.element, 0) != 0;
  if (!*array) {
    *array = DSNewHClr(size_t(4 * e.dims));
    if (!*array) return kErrMemFull;
  }
  UHandle h = *array;
  e.oldSizes.assign(reinterpret_cast<const int32 *>(*h), reinterpret_cast<const int32 *>(*h) + e.dims);
  // Sizes that the block cannot hold are refused before anything moves.
  const int32 oldCount = ArrayNumElts(e.dims, e.oldSizes.data());
  if (oldCount < 0 || ElementsHeld(DSGetHandleSize(h), e.header, e.elementSize) < oldCount) return kErrArg;
  e.starts.resize(size_t(e.dims));
  e.deltas.resize(size_t(e.dims));
  int32 sign = 0;
  for (int32 d = 0; d < e.dims; ++d) {
    e.starts[d] = std::clamp(starts[d], 0, e.oldSizes[d]);
    if (!sign && deltas[d]) sign = deltas[d] > 0 ? 1 : -1;
  }
  if (!sign) return kErrNone;
  for (int32 d = 0; d < e.dims; ++d) {
    int32 delta = deltas[d];
    if ((sign > 0 && delta < 0) || (sign < 0 && delta > 0)) delta = 0;
    if (sign < 0) delta = std::max(delta, e.starts[d] - e.oldSizes[d]);
    if (int64_t(e.oldSizes[d]) + delta > 0x7FFFFFFF) return kErrMemFull;
    e.deltas[d] = delta;
    e.newSizes.push_back(e.oldSizes[d] + delta);
  }
  const int32 newCount = ArrayNumElts(e.dims, e.newSizes.data());
  if (newCount < 0 || int64_t(newCount) * e.elementSize > kMaxArrayBytes) return kErrMemFull;
  const int32 newBytes = e.header + newCount * e.elementSize;
  const int32 capacity = TDArrayFixedCount(arrayTd);
  const bool preallocated = capacity != -1;
  if (preallocated) {
    if (capacity != kBoundFixedBit && newCount > BoundCount(capacity)) return kErrMemFull;
    if (DSGetHandleSize(h) < newBytes) return kErrMemFull;
  }
  if (sign > 0) {
    // A default element inside the array itself is copied aside: growing
    // and moving would change or free it.
    const uInt8 *fill = static_cast<const uInt8 *>(defaultElement);
    if (fill && fill >= *h && fill < *h + DSGetHandleSize(h)) {
      ScratchValue copy(e.element);
      if (copy.Status()) return copy.Status();
      if (const MgErr err = CopyData(e.element, fill, copy.Data())) return err;
      return AdjustArray(arrayTd, array, starts, deltas, copy.Data());
    }
    if (!preallocated && DSGetHandleSize(h) < newBytes)
      if (const MgErr err = DSSetHSzClr(h, newBytes)) return err;
    return Insert(e, h, defaultElement);
  }
  Delete(e, h);
  // Giving bytes back cannot lose data; a refused shrink only keeps them.
  if (!preallocated) (void)DSSetHandleSize(h, newBytes);
  return kErrNone;
}

MgErr ArrayBlockCopy(const TypeDesc *arrayTd, UHandle source, const int32 *starts, UHandle destination) {
  if (!source || !destination) return kErrNone;
  if (!arrayTd || !starts) return kErrArg;
  arrayTd = TDPSkipNames(arrayTd);
  const int32 dims = TDGetU16(arrayTd, 4);
  if (dims < 1) return kErrArg;
  const TypeDesc *element = TDPArrayElement(arrayTd);
  const int32 elementSize = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  const bool handles = TDHasHandles(element, 0) != 0;
  const std::vector<int32> sourceSizes(reinterpret_cast<const int32 *>(*source),
                                       reinterpret_cast<const int32 *>(*source) + dims);
  const std::vector<int32> blockSizes(reinterpret_cast<const int32 *>(*destination),
                                      reinterpret_cast<const int32 *>(*destination) + dims);
  const int32 sourceCount = ArrayNumElts(dims, sourceSizes.data());
  const int32 blockCount = ArrayNumElts(dims, blockSizes.data());
  if (sourceCount < 0 || blockCount < 0 || ElementsHeld(DSGetHandleSize(source), header, elementSize) < sourceCount ||
      ElementsHeld(DSGetHandleSize(destination), header, elementSize) < blockCount)
    return kErrArg;
  // The block must lie inside the source: reading past it would copy
  // whatever follows the array.
  for (int32 d = 0; d < dims; ++d)
    if (starts[d] < 0 || blockSizes[d] < 0 || int64_t(starts[d]) + blockSizes[d] > sourceSizes[d]) return kErrArg;
  const int32 outer = dims - 1;
  const int32 run = blockSizes[outer];
  if (RowCount(blockSizes, outer) == 0 || run == 0) return kErrNone;
  std::vector<int32> index(size_t(outer), 0);
  std::vector<int32> from(size_t(outer), 0);
  do {
    for (int32 d = 0; d < outer; ++d) from[d] = starts[d] + index[d];
    const uInt8 *src =
        *source + header + (RowNumber(from, sourceSizes, outer) * sourceSizes[outer] + starts[outer]) * elementSize;
    uInt8 *dst = *destination + header + RowNumber(index, blockSizes, outer) * run * elementSize;
    if (!handles) {
      std::memmove(dst, src, size_t(run) * elementSize);
      continue;
    }
    for (int32 i = 0; i < run; ++i)
      if (const MgErr err = CopyData(element, src + i * elementSize, dst + i * elementSize)) return err;
  } while (NextRow(index, blockSizes, outer));
  return kErrNone;
}
