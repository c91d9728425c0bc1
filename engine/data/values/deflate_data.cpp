// Emptying values. DeflateData disposes every handle inside a value and
// stores null in its place; DeflateSubData keeps the value's top-level
// storage for reuse. Both report the bytes released and never walk past
// the end they are given.
#include <algorithm>

#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

int32 Deflate(const TypeDesc *td, uInt8 *data, const uInt8 *end, bool dispose);

const uInt8 *NestedEnd(const uInt8 *data, int32 size, const uInt8 *end) { return std::min(data + size, end); }

int32 DeflateString(const TypeDesc *td, uInt8 *data, bool dispose) {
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

// Deflates elements [from, to) of an array handle, as far as it holds them.
int32 DeflateElementRange(const TypeDesc *element, UHandle h, int32 header, int32 from, int32 to) {
  const int32 size = DataSize(element);
  const int32 handleSize = DSGetHandleSize(h);
  to = std::min(to, ElementsHeld(handleSize, header, size));
  int32 released = 0;
  for (int32 i = from; i < to; ++i) {
    uInt8 *e = *h + header + i * size;
    released += Deflate(element, e, *h + handleSize, true);
  }
  return released;
}

int32 DeflateArray(const TypeDesc *td, uInt8 *data, bool dispose) {
  UHandle h = LoadHandle(data);
  if (!h) return 0;
  const ArrayShape shape = ShapeOf(td);
  const TypeDesc *element = TDPArrayElement(td);
  const int32 header = AlignDatum(element, 4 * shape.dims);
  int32 released = 0;
  if (TDHasHandles(element, 0) || TDHasHandles(element, 1)) {
    // Fixed and bounded arrays hold inflated elements up to capacity. One
    // whose capacity passes the limit (clamped to 2^29) can only have been
    // read as variable: every element its handle holds is deflated.
    const int64_t count = shape.anyVariable ? HandleCount(h, shape.dims) : shape.capacity;
    if (count < 0)
      DWarn("allocated array too large, ne=%ld", long(count));
    else
      released += DeflateElementRange(element, h, header, 0, int32(count));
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

int32 Deflate(const TypeDesc *td, uInt8 *data, const uInt8 *end, bool dispose) {
  if (!data || data >= end) return 0;
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  if (IsStringCode(code)) return DeflateString(td, data, dispose);
  switch (code) {
    case TypeCode::handleCode: {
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
    case TypeCode::Path: {
      Path p = LoadHandle(data);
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
    case TypeCode::Array:
      return DeflateArray(td, data, dispose);
    case TypeCode::Cluster:
    case TypeCode::OptionalType: {
      int32 released = 0;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        uInt8 *at = data + offset;
        if (at >= end) return true;
        released += Deflate(e, at, NestedEnd(at, DataSize(e), end), dispose);
        return false;
      });
      return released;
    }
    case TypeCode::UnionType: {
      const int16 selector = LoadField<int16>(data);
      if (selector < 0 || selector >= TDGetU16(td, 4)) return 0;
      const TypeDesc *alternative = NthTDPtr(td, selector);
      return Deflate(alternative, data, NestedEnd(data, DataSize(alternative), end), dispose);
    }
    case TypeCode::MeasureType:
      return Deflate(td + 6, data, end, dispose);
    case TypeCode::ZrVariant: {
      ZrVariant *v = LoadField<ZrVariant *>(data);
      if (!v) return 0;
      const int32 size = ZrVariantMemSize(v);
      ZrVariantDestroy(v, 1);
      StoreField<ZrVariant *>(data, nullptr);
      return size;
    }
    case TypeCode::Refnum:
      // A generic-class refnum owns the object behind its cookie; the
      // cookie is cleared (there are no such objects to release yet).
      if (TDGetU16(td, 4) == 26) StoreField<int32>(data, 0);
      return 0;
    case TypeCode::FunctionType:
    case TypeCode::ReservedF2:
      DInternalWarn("DeflateDataHelp?");
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int32 DeflateData(const TypeDesc *td, void *data, const void *end) {
  if (!td) return 0;
  return Deflate(td, static_cast<uInt8 *>(data), static_cast<const uInt8 *>(end), true);
}

int32 DeflateSubData(const TypeDesc *td, void *data, const void *end) {
  if (!td) return 0;
  return Deflate(td, static_cast<uInt8 *>(data), static_cast<const uInt8 *>(end), false);
}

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
  const int32 count = HandleCount(array, dims);
  if (count < 0) {
    DWarn("allocated array too large, ne=%ld", long(count));
    return 0;
  }
  return DeflateElementRange(element, array, AlignDatum(element, 4 * dims), std::max(start, 0), count);
}

int32 DeflateArrayElts(const TypeDesc *arrayTd, UHandle array) { return DeflateArrayEltsFrom(arrayTd, array, 0); }
