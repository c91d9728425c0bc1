// Converting arrays, sub-arrays and clusters into arrays.
//
// A source is seen as dims sizes and, per dimension, a stride in bytes, so
// an array handle and a sub-array view (a pointer into someone else's
// elements with a count and stride per dimension) are walked the same way.
// A fixed or bounded destination is preallocated to its capacity: its
// stored sizes become the bounds (fixed) or the smaller of bound and source
// size (bounded), elements missing from the source get their default, and
// the handle is never resized.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

#include "data/convert/convert_internal.h"

namespace {

struct SourceView {
  const uInt8 *first = nullptr;  // first element; null when empty
  std::vector<int32> sizes;
  std::vector<int32> strides;
  int32 Count() const { return ArrayNumElts(int32(sizes.size()), sizes.data()); }
  // The element at a row-major index over `over` (the sizes the walk runs
  // over); null when the index lies outside this view's sizes.
  const uInt8 *At(const std::vector<int32> &index) const {
    const uInt8 *p = first;
    for (size_t i = 0; i < index.size(); ++i) {
      if (index[i] >= sizes[i]) return nullptr;
      p += int64_t(index[i]) * strides[i];
    }
    return p;
  }
};

SourceView ViewOfArray(const TypeDesc *arrayTd, UHandle h) {
  const int32 dims = TDGetU16(arrayTd, 4);
  const TypeDesc *element = TDPArrayElement(arrayTd);
  SourceView v;
  v.sizes.assign(size_t(dims), 0);
  v.strides.assign(size_t(dims), 0);
  if (!h) return v;
  if (dims) std::memcpy(v.sizes.data(), *h, 4 * size_t(dims));
  int32 stride = DataSize(element);
  for (int32 i = dims - 1; i >= 0; --i) {
    v.strides[size_t(i)] = stride;
    stride *= std::max(v.sizes[size_t(i)], 0);
  }
  v.first = *h + AlignDatum(element, 4 * dims);
  return v;
}

SourceView ViewOfSubArray(int32 dims, const uInt8 *record) {
  SourceView v;
  v.first = LoadField<const uInt8 *>(record);
  for (int32 i = 0; i < dims; ++i) {
    v.sizes.push_back(LoadField<int32>(record + 4 + 8 * i));
    v.strides.push_back(LoadField<int32>(record + 8 + 8 * i));
  }
  return v;
}

bool Advance(std::vector<int32> &index, const std::vector<int32> &sizes) {
  for (size_t i = index.size(); i-- > 0;) {
    if (++index[i] < sizes[i]) return true;
    index[i] = 0;
  }
  return false;
}

// Converts the view's elements into the array handle *dst of descriptor d.
MgErr ConvertViewIntoArray(const TypeDesc *sElem, const SourceView &src, bool srcNull, const TypeDesc *d,
                           UHandle *dst, int32 flags) {
  const ArrayShape shape = ShapeOf(d);
  const TypeDesc *dElem = TDPArrayElement(d);
  const int32 dims = shape.dims;
  const int32 size = DataSize(dElem);
  const int32 header = AlignDatum(dElem, 4 * dims);
  const int32 count = src.Count();
  if (count < 0) return kErrMemFull;
  std::vector<int32> sizes = src.sizes;
  if (!shape.anyVariable) {
    const int32 held = *dst ? ElementsHeld(DSGetHandleSize(*dst), header, size) : 0;
    if (size && (shape.overflow || held != shape.capacity)) return kErrMemFull;
    if (!*dst) return kErrNone;
    for (int32 i = 0; i < dims; ++i) {
      const int32 word = TDGetI32(d, 6 + 4 * i);
      if (BoundIsFixed(word)) {
        if (LoadField<int32>(**dst + 4 * i) != BoundCount(word)) {
          DWarn("fixed size array prealloc'd wrong?");
          return kErrArg;
        }
        sizes[size_t(i)] = BoundCount(word);
      } else {
        sizes[size_t(i)] = srcNull ? 0 : std::min(word, src.sizes[size_t(i)]);
      }
    }
    for (int32 i = 0; i < dims; ++i) StoreField<int32>(**dst + 4 * i, sizes[size_t(i)]);
  } else {
    if (srcNull) sizes.assign(size_t(dims), 0);
    UHandle dimSizes = nullptr;
    if (MgErr err = DSNewHandleFromPtr(sizes.data(), &dimSizes, 4 * dims)) return err;
    const MgErr err = ArraySetDimsFromHandle(dElem, dims, dst, dimSizes);
    DSDisposeHandle(dimSizes);
    if (err) return err;
    if (!*dst) return kErrNone;
  }
  const int32 total = ArrayNumElts(dims, sizes.data());
  if (total <= 0) return kErrNone;
  std::vector<int32> index(size_t(dims), 0);
  for (int32 i = 0; i < total; ++i, Advance(index, sizes)) {
    uInt8 *out = **dst + header + i * size;
    const uInt8 *in = srcNull ? nullptr : src.At(index);
    const MgErr err = in ? ConvertValue(sElem, dElem, in, out, flags) : ResetToDefaultData(dElem, out);
    if (err) return err;
  }
  return kErrNone;
}

// Fills a sub-array record from a view, applying the destination bounds.
MgErr FillSubArray(const TypeDesc *d, const SourceView &src, uInt8 *record, const char *what) {
  const int32 dims = TDGetU16(d, 4);
  std::vector<uInt8> out(size_t(4 + 8 * dims), 0);
  if (src.first) {
    StoreField(out.data(), src.first);
    for (int32 i = 0; i < dims; ++i) {
      const int32 word = TDGetI32(d, 6 + 4 * i);
      int32 n = src.sizes[size_t(i)];
      if (BoundIsFixed(word)) {
        if (n < BoundCount(word)) {
          DWarn("%s dim=%d dimsrc=%d", what, int(BoundCount(word)), int(n));
          return kErrArg;
        }
        n = BoundCount(word);
      } else if (BoundIsBounded(word)) {
        n = std::min(n, word);
      }
      StoreField<int32>(out.data() + 4 + 8 * i, n);
      StoreField<int32>(out.data() + 8 + 8 * i, src.strides[size_t(i)]);
    }
  }
  std::memcpy(record, out.data(), out.size());
  return kErrNone;
}

}  // namespace

MgErr ConvertArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags) {
  UHandle sh = LoadHandle(src);
  if (TDCode(d) == TypeCode::SubArray) return FillSubArray(d, ViewOfArray(s, sh), dst, "CopyArrayToSubArray");
  const TypeDesc *sElem = TDPArrayElement(s), *dElem = TDPArrayElement(d);
  const bool convert = (CompareTD(d, s) & ~kTDDiffRepresentation) != 0;
  UHandle dh = LoadHandle(dst);
  MgErr err;
  if (convert || TDHasHandlesForCopy(dElem)) {
    err = ConvertViewIntoArray(sElem, ViewOfArray(s, sh), sh == nullptr, d, &dh, flags);
  } else if (ShapeOf(d).anyVariable) {
    err = CopyArrayHandle(d, sh, &dh);
  } else {
    // Flat elements of a fixed or bounded array: one block when the source
    // fills the capacity exactly.
    const ArrayShape shape = ShapeOf(d);
    const int32 header = AlignDatum(dElem, 4 * shape.dims);
    if (HandleCount(sh, shape.dims) != shape.capacity || !dh ||
        ElementsHeld(DSGetHandleSize(dh), header, DataSize(dElem)) != shape.capacity) {
      DWarn("CompareTD didn't return sCvtLen?");
      return kErrArg;
    }
    std::memmove(*dh, *sh, size_t(header) + size_t(DataSize(dElem)) * size_t(shape.capacity));
    err = kErrNone;
  }
  StoreHandle(dst, dh);
  return err;
}

MgErr ConvertSubArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags) {
  const SourceView view = ViewOfSubArray(TDGetU16(s, 4), src);
  if (TDCode(d) == TypeCode::SubArray) return FillSubArray(d, view, dst, "CopySubArrayToSubArray");
  UHandle dh = LoadHandle(dst);
  const bool inside = dh && view.first >= *dh && view.first < *dh + DSGetHandleSize(dh);
  if (!inside) {
    const MgErr err = ConvertViewIntoArray(TDPArrayElement(s), view, view.first == nullptr, d, &dh, flags);
    StoreHandle(dst, dh);
    return err;
  }
  // The view points into the destination itself: build the result in a new
  // handle, then let the old one go.
  if (!ShapeOf(d).anyVariable) {
    DWarn("CopySubArrayConvert?");
    return kErrArg;
  }
  UHandle fresh = nullptr;
  const MgErr err = ConvertViewIntoArray(TDPArrayElement(s), view, false, d, &fresh, flags);
  if (err) {
    DeflateData(d, &fresh, &fresh + 1);
    return err;
  }
  DeflateData(d, dst, dst + sizeof(UHandle));
  StoreHandle(dst, fresh);
  return kErrNone;
}

MgErr ConvertClusterToArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags) {
  const TypeDesc *dElem = TDPArrayElement(d);
  const int32 n = TDGetU16(s, 4);
  UHandle dh = LoadHandle(dst);
  MgErr err = VectorSetCount(dElem, &dh, n);
  StoreHandle(dst, dh);
  if (err || !dh) return err;
  const int32 size = DataSize(dElem);
  const int32 header = AlignDatum(dElem, 4);
  int32 i = 0;
  ForEachElement(s, [&](const TypeDesc *e, int32 offset) {
    err = ConvertValue(e, dElem, src + offset, *dh + header + size * i++, flags);
    return err != kErrNone;
  });
  return err;
}
