// Emptying values. DeflateData disposes every handle inside a value and
// stores null in its place; DeflateSubData keeps the value's top-level
// storage for reuse. Both report the bytes released and never walk past
// the end they are given.
#include <algorithm>

#include "data/layout/layout.h"
#include "data/values/values_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

using release_walk::CountedElements;

// Disposes the handles a value holds (dispose) or empties them for reuse.
// Elements of arrays are always disposed: only the top-level storage is
// kept.
struct DeflateWalk : release_walk::ReleaseWalk<DeflateWalk> {
  DeflateWalk(const uInt8 *end, bool dispose) : ReleaseWalk(end), dispose(dispose) {}

  bool dispose;

  int32 String(const TypeDesc *td, uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (!h) return 0;
    const int32 size = DSGetHandleSize(h);
    if (dispose) {
      DSDisposeHandle(h);
      StoreHandle(data, nullptr);
      return size;
    }
    const int32 bound = TDGetI32(td, 4);
    if (BoundIsVariable(bound)) {
      if (DSSetHandleSize(h, 4) != kErrNone) return 0;
      StoreField<int32>(*h, 0);
      return size - 4;
    }
    if (BoundIsBounded(bound)) StoreField<int32>(*h, 0);
    return 0;
  }
  int32 AZHandle(const TypeDesc *, uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (!h) return 0;
    const int32 size = AZGetHandleSize(h);
    if (dispose) {
      AZDisposeHandle(h);
      StoreHandle(data, nullptr);
    } else {
      (void)AZSetHandleSize(h, 0);
    }
    return size;
  }
  int32 Path(const TypeDesc *, uInt8 *data) {
    ::Path p = LoadHandle(data);
    if (!p) return 0;
    const int32 size = DSGetHandleSize(p);
    if (dispose) {
      FDestroyPath(&p);
      StoreHandle(data, nullptr);
      return size;
    }
    (void)FEmptyPath(p);  // resizes p in place; a refusal leaves it as it was
    return size - DSGetHandleSize(p);
  }
  int32 Array(const TypeDesc *td, uInt8 *data);
  int32 Variant(const TypeDesc *, uInt8 *data) {
    ZrVariant *v = LoadField<ZrVariant *>(data);
    if (!v) return 0;
    const int32 size = ZrVariantMemSize(v);
    ZrVariantDestroy(v, 1);
    StoreField<ZrVariant *>(data, nullptr);
    return size;
  }
  int32 Refnum(const TypeDesc *td, uInt8 *data) {
    // A generic-class refnum owns the object behind its cookie; the
    // cookie is cleared (there are no such objects to release yet).
    if (TDGetU16(td, 4) == 26) StoreField<int32>(data, 0);
    return 0;
  }
  int32 Function(const TypeDesc *, uInt8 *) {
    DInternalWarn("DeflateDataHelp?");
    return 0;
  }
};

// Disposes elements [from, to) of an array handle, as far as it holds them.
int32 DeflateElementRange(const TypeDesc *element, UHandle h, int32 header, int32 from, int32 to) {
  return DeflateWalk(nullptr, true).ElementRange(element, h, header, from, to);
}

int32 DeflateWalk::Array(const TypeDesc *td, uInt8 *data) {
  UHandle h = LoadHandle(data);
  if (!h) return 0;
  const ArrayShape shape = ShapeOf(td);
  const TypeDesc *element = TDPArrayElement(td);
  const int32 header = AlignDatum(element, 4 * shape.dims);
  int32 released = 0;
  if (TDHasHandles(element, 0) || TDHasHandles(element, 1)) {
    // Fixed and bounded arrays hold inflated elements up to capacity, and
    // one read with its arrays as variable holds as many as it counts,
    // which may be more: the larger is deflated (never past what the
    // handle holds). One whose capacity passes the limit (clamped to
    // 2^29) can only have been read as variable.
    const int64_t count = shape.anyVariable ? CountedElements(h, shape.dims)
                                            : std::max<int64_t>(shape.capacity, HandleCount(h, shape.dims));
    if (count >= 0) released += DeflateElementRange(element, h, header, 0, int32(count));
  }
  const int32 size = DSGetHandleSize(h);
  if (dispose) {
    DSDisposeHandle(h);
    StoreHandle(data, nullptr);
    return released + size;
  }
  if (shape.anyVariable) {
    if (DSSetHandleSize(h, header) == kErrNone) {
      std::memset(*h, 0, size_t(header));
      released += size - header;
    }
  } else if (shape.allFixed) {
    std::memset(*h + header, 0, size_t(std::max(0, size - header)));
  } else {
    std::memset(*h, 0, size_t(4 * shape.dims));
  }
  return released;
}

int32 Deflate(const TypeDesc *td, void *data, const void *end, bool dispose) {
  if (!td) return 0;
  return DeflateWalk(static_cast<const uInt8 *>(end), dispose).Visit(td, static_cast<uInt8 *>(data));
}

}  // namespace

int32 DeflateData(const TypeDesc *td, void *data, const void *end) { return Deflate(td, data, end, true); }

int32 DeflateSubData(const TypeDesc *td, void *data, const void *end) { return Deflate(td, data, end, false); }

int32 DeflateSubData_Old(UHandle base, int32 offset, const TypeDesc *td, const void *end) {
  if (!base || !*base) return 0;
  return DeflateSubData(td, *base + offset, end);
}

int32 DeflateDataAt(UHandle base, int32 offset, const TypeDesc *td) {
  if (!base || !*base) return 0;
  return DeflateData(td, *base + offset, *base + DSGetHandleSize(base));
}

int32 DeflateArrayEltsFrom(const TypeDesc *arrayTd, UHandle array, int32 start) {
  if (!arrayTd || !array) return 0;
  arrayTd = TDPSkipNames(arrayTd);
  const int32 dims = TDGetU16(arrayTd, 4);
  const TypeDesc *element = TDPArrayElement(arrayTd);
  const int32 count = CountedElements(array, dims);
  if (count < 0) return 0;
  return DeflateElementRange(element, array, AlignDatum(element, 4 * dims), std::max(start, 0), count);
}

int32 DeflateArrayElts(const TypeDesc *arrayTd, UHandle array) { return DeflateArrayEltsFrom(arrayTd, array, 0); }
