// Reshape and initialize: building an array of new sizes from the elements
// of another array (read straight or through a sub-array reference's
// strides) or from copies of one value.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "data/values/values_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "data/primitives.h"
#include "zr/typed_data.h"

namespace {

// Stored sizes: negatives count as 0.
std::vector<int32> StoredSizes(int32 dims, const int32 *sizes) {
  std::vector<int32> stored(size_t(std::max(dims, 0)));
  for (int32 d = 0; d < dims; ++d) stored[d] = std::max(sizes[d], 0);
  return stored;
}

// The element count of a present array handle, 0 for a null one, -1 when
// its sizes are unsound or claim more than the block holds.
int32 HeldCount(const TypeDesc *element, UHandle h, int32 dims) {
  if (!h) return 0;
  const int32 count = ArrayNumElts(dims, reinterpret_cast<const int32 *>(*h));
  if (count < 0 || ElementsHeld(DSGetHandleSize(h), AlignDatum(element, 4 * dims), DataSize(element)) < count)
    return -1;
  return count;
}

void DeflateRange(const TypeDesc *element, uInt8 *first, int32 size, int32 from, int32 to) {
  for (int32 i = from; i < to; ++i) DeflateData(element, first + i * size, first + (i + 1) * size);
}

void DisposeArray(const TypeDesc *element, UHandle *array, int32 dims, int32 count) {
  if (!*array) return;
  if (TDHasHandles(element, 0)) DeflateRange(element, **array + AlignDatum(element, 4 * dims), DataSize(element), 0, count);
  DSDisposeHandle(*array);
  *array = nullptr;
}

// Gives every element from 'from' to the count its default data: those that
// existed before (below 'held') are reset, new ones (already cleared, and
// already defaulted when their type has constrained parts) are filled.
MgErr DefaultRange(const TypeDesc *element, uInt8 *first, int32 size, int32 from, int32 count, int32 held) {
  const bool prefilled = TDHasConstrainedParts(element) != 0;
  for (int32 i = from; i < count; ++i) {
    uInt8 *at = first + i * size;
    MgErr err = kErrNone;
    if (i < held)
      err = ResetToDefaultData(element, at);
    else if (!prefilled)
      err = InflateDefData(element, at);
    if (err) return err;
  }
  return kErrNone;
}

// Reshape within one handle: the elements stay and only the header (whose
// size follows the dimension count) changes.
MgErr ReshapeInPlace(const TypeDesc *element, UHandle *array, int32 sourceDims, int32 destDims,
                     const std::vector<int32> &sizes, int32 heldCount, int32 count) {
  const int32 size = DataSize(element);
  const bool handles = TDHasHandles(element, 0) != 0;
  const int32 oldHeader = AlignDatum(element, 4 * sourceDims);
  const int32 newHeader = AlignDatum(element, 4 * destDims);
  const int32 kept = std::min(heldCount, count);
  const int32 needed = std::max(newHeader + count * size, oldHeader + heldCount * size);
  if (DSGetHandleSize(*array) < needed)
    if (const MgErr err = DSSetHSzClr(*array, needed)) return err;
  UHandle h = *array;
  if (handles) DeflateRange(element, *h + oldHeader, size, count, heldCount);
  std::memmove(*h + newHeader, *h + oldHeader, size_t(kept) * size);
  std::memset(*h + newHeader + kept * size, 0, size_t(count - kept) * size);
  std::memcpy(*h, sizes.data(), sizes.size() * 4);
  if (handles || TDHasConstrainedParts(element)) {
    // Constrained slots need their preallocated parts before anything else.
    for (int32 i = kept; i < count; ++i)
      if (const MgErr err = InflateDefData(element, *h + newHeader + i * size)) return err;
  }
  // The handle holds at least this much already: a refused shrink only
  // keeps the bytes.
  (void)DSSetHandleSize(h, newHeader + count * size);
  return kErrNone;
}

// Source element i, read through a copier the caller supplies.
template <typename SourceAt>
MgErr ReshapeInto(const TypeDesc *element, UHandle *destination, int32 destDims, const std::vector<int32> &sizes,
                  int32 sourceCount, int32 count, SourceAt sourceAt) {
  const int32 size = DataSize(element);
  const int32 held = HeldCount(element, *destination, destDims);
  if (held < 0) return kErrMemFull;
  if (const MgErr err = SetArraySizeFromTDPtr(element, destDims, destination, count)) return err;
  UHandle h = *destination;
  const int32 header = AlignDatum(element, 4 * destDims);
  std::memcpy(*h, sizes.data(), sizes.size() * 4);
  const int32 kept = std::min(sourceCount, count);
  if (!TDHasHandles(element, 0)) {
    for (int32 i = 0; i < kept; ++i) std::memcpy(*h + header + i * size, sourceAt(i), size_t(size));
    std::memset(*h + header + kept * size, 0, size_t(count - kept) * size);
    return kErrNone;
  }
  for (int32 i = 0; i < kept; ++i)
    if (const MgErr err = CopyData(element, sourceAt(i), *h + header + i * size)) return err;
  return DefaultRange(element, *h + header, size, kept, count, std::min(held, count));
}

// The new element count: negative sizes count as 0; 2 past the limits.
MgErr NewCount(const TypeDesc *element, int32 dims, const int32 *sizes, int32 *count) {
  for (int32 d = 0; d < dims; ++d)
    if (sizes[d] <= 0) return *count = 0, kErrNone;
  *count = ArrayNumElts(dims, sizes);
  if (*count < 0 || int64_t(*count) * DataSize(element) > kMaxArrayBytes) return kErrMemFull;
  return kErrNone;
}

}  // namespace

MgErr ReshapeArray(TypeDesc **tdBase, int32 elementOffset, UHandle *source, UHandle *destination, int32 sourceDims,
                   int32 destDims, const int32 *newSizes) {
  if (!tdBase || !*tdBase || !source || !destination || sourceDims < 1 || destDims < 1 || !newSizes) return kErrArg;
  const TypeDesc *element = *tdBase + elementOffset;
  int32 count;
  if (const MgErr err = NewCount(element, destDims, newSizes, &count)) return err;
  const bool inPlace = *source && *source == *destination;
  const int32 sourceCount = HeldCount(element, *source, sourceDims);
  // In place, the handle still has the source's dimensions.
  const int32 destCount = inPlace ? sourceCount : HeldCount(element, *destination, destDims);
  if (sourceCount < 0 || destCount < 0) return kErrMemFull;
  if (count == 0) {
    DisposeArray(element, destination, inPlace ? sourceDims : destDims, destCount);
    return kErrNone;
  }
  const std::vector<int32> sizes = StoredSizes(destDims, newSizes);
  if (inPlace)
    return ReshapeInPlace(element, destination, sourceDims, destDims, sizes, sourceCount, count);
  const int32 size = DataSize(element);
  const int32 sourceHeader = AlignDatum(element, 4 * sourceDims);
  UHandle from = *source;
  return ReshapeInto(element, destination, destDims, sizes, sourceCount, count,
                     [&](int32 i) { return *from + sourceHeader + i * size; });
}

MgErr ReshapeSubArray(TypeDesc **tdBase, int32 elementOffset, const SubArrayRef *source, UHandle *destination,
                      int32 sourceDims, int32 destDims, const int32 *newSizes) {
  if (!source || !destination) {
    DWarn("ReshapeSubArray: sp=0x%lx, dp=0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(source)),
          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(destination)));
    return kErrArg;
  }
  if (!tdBase || !*tdBase || sourceDims < 1 || destDims < 1 || !newSizes) return kErrArg;
  const TypeDesc *element = *tdBase + elementOffset;
  int32 count;
  if (const MgErr err = NewCount(element, destDims, newSizes, &count)) return err;
  const int32 destCount = HeldCount(element, *destination, destDims);
  const int32 sourceCount = source->first ? SubArrayNumElts(sourceDims, &source->dim[0].count) : 0;
  if (sourceCount < 0 || destCount < 0) return kErrMemFull;
  if (count == 0) {
    DisposeArray(element, destination, destDims, destCount);
    return kErrNone;
  }
  // Element i of the source: its index in each dimension, the last one
  // innermost, times that dimension's stride.
  return ReshapeInto(element, destination, destDims, StoredSizes(destDims, newSizes), sourceCount, count,
                     [&](int32 i) {
                       const uInt8 *at = source->first;
                       for (int32 d = sourceDims - 1; d >= 0; --d) {
                         const int32 n = source->dim[d].count;
                         at += int64_t(i % n) * source->dim[d].stride;
                         i /= n;
                       }
                       return at;
                     });
}

MgErr InitArray(TypeDesc **tdBase, int32 elementOffset, const void *value, UHandle *destination, int32 dims,
                const int32 *sizes) {
  if (!tdBase || !*tdBase || !value || !destination || dims < 1 || !sizes) return kErrArg;
  const TypeDesc *valueTd = *tdBase + elementOffset;
  const bool fromSubString = TDCode(TDPSkipNames(valueTd)) == TypeCode::SubString;
  const TypeDesc *element = fromSubString ? BuiltinTD(kBuiltinString) : valueTd;
  const int32 count = ArrayNumElts(dims, sizes);
  if (count < 0 || int64_t(count) * DataSize(element) > kMaxArrayBytes) return kErrMemFull;
  bool allZero = true;
  for (int32 d = 0; d < dims; ++d) allZero = allZero && sizes[d] == 0;
  const int32 held = HeldCount(element, *destination, dims);
  if (held < 0) return kErrMemFull;
  // A value inside the destination itself is copied aside first: the
  // resize may move or free it.
  const uInt8 *from = static_cast<const uInt8 *>(value);
  if (*destination && from >= **destination && from < **destination + DSGetHandleSize(*destination)) {
    ScratchValue copy(valueTd);
    if (copy.Status()) return copy.Status();
    if (const MgErr err = CopyData(valueTd, from, copy.Data())) return err;
    return InitArray(tdBase, elementOffset, copy.Data(), destination, dims, sizes);
  }
  if (allZero) {
    DisposeArray(element, destination, dims, held);
    return kErrNone;
  }
  if (const MgErr err = SetArraySizeFromTDPtr(element, dims, destination, count ? count : -1)) return err;
  UHandle h = *destination;
  const std::vector<int32> stored = StoredSizes(dims, sizes);
  std::memcpy(*h, stored.data(), stored.size() * 4);
  if (count == 0) return kErrNone;
  const int32 size = DataSize(element);
  uInt8 *first = *h + AlignDatum(element, 4 * dims);
  if (fromSubString || TDHasHandles(element, 0)) {
    for (int32 i = 0; i < count; ++i) {
      const MgErr err = fromSubString ? CopyDataConvert(valueTd, element, value, first + i * size, 0)
                                      : CopyData(element, value, first + i * size);
      if (err) return err;
    }
    return kErrNone;
  }
  // Flat: one copy, then double the filled prefix until the array is full.
  std::memcpy(first, value, size_t(size));
  for (int32 filled = 1; filled < count; filled *= 2)
    std::memcpy(first + filled * size, first, size_t(std::min(filled, count - filled)) * size);
  return kErrNone;
}
