// Resizing array handles by element descriptor. New elements start as
// cleared bytes (the default of every flat type and of variable strings
// and arrays), or, when the element has fixed or bounded parts whose
// handles are preallocated, as inflated default data; dropped elements
// that hold handles are deflated first.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

int32 StoredCount(UHandle array, int32 dims) {
  if (!array) return 0;
  const int32 *sizes = reinterpret_cast<const int32 *>(*array);
  return dims == 1 ? sizes[0] : ArrayNumElts(dims, sizes);
}

// The byte limit: count elements of size bytes stay below kMaxArrayBytes.
// Elements of size 0 (arrays of void) take no room at all.
bool TooLarge(int32 count, int32 size) { return size > 0 && count >= kMaxArrayBytes / size; }

// Deflates elements [from, to) of the handle's data.
void DeflateRange(const TypeDesc *element, UHandle array, int32 header, int32 from, int32 to) {
  const int32 size = DataSize(element);
  UPtr data = *array;
  UPtr end = data + DSGetHandleSize(array);
  for (int32 i = from; i < to; ++i) DeflateData(element, data + header + i * size, end);
}

// Inflates elements [from, to); on failure the ones filled are deflated
// again and the failing error returned.
MgErr InflateRange(const TypeDesc *element, UHandle array, int32 header, int32 from, int32 to) {
  const int32 size = DataSize(element);
  for (int32 i = from; i < to; ++i) {
    const MgErr err = InflateDefData(element, *array + header + i * size);
    if (err) {
      DeflateRange(element, array, header, from, i + 1);
      return err;
    }
  }
  return kErrNone;
}

}  // namespace

MgErr SetArraySizeFromTDPtr(const TypeDesc *element, int32 dims, UHandle *array, int32 count) {
  if (!element || !array) return kErrArg;
  element = TDPSkipNames(element);
  if (TDCode(element) == TypeCode::Array || TDCode(element) == TypeCode::SubArray) {
    DInternalWarn("SetArraySizeFromTDPtr: array element cannot be an array");
    return kErrArg;
  }
  const int32 old = StoredCount(*array, dims);
  if (old < 0) {
    DInternalWarn("SetArraySizeFromTDPtr: array too large? nstrt=%d", int(old));
    return kErrArg;
  }
  const bool keepHandle = count == -1;
  if (keepHandle) count = 0;
  if (count < 0) return kErrMemFull;
  const int32 size = DataSize(element);
  if (TooLarge(count, size)) return kErrMemFull;
  const int32 header = AlignDatum(element, 4 * dims);
  const int32 newSize = header + size * count;

  if (!*array || old < count) {
    if (*array) {
      const int32 oldSize = DSGetHandleSize(*array);
      const MgErr err = DSSetHandleSize(*array, newSize);
      if (err) return err;
      std::memset(*(*array) + header + size * old, 0, size_t(size) * size_t(count - old));
      if (TDHasConstrainedParts(element)) {
        const MgErr fill = InflateRange(element, *array, header, old, count);
        if (fill) {
          (void)DSSetHandleSize(*array, oldSize);  // back to the smaller size
          return fill;
        }
      }
      return kErrNone;
    }
    if (count == 0 && !keepHandle) return kErrNone;
    UHandle h = DSNewHClr(size_t(newSize));
    if (!h) return kErrMemFull;
    if (TDHasConstrainedParts(element)) {
      const MgErr fill = InflateRange(element, h, header, 0, count);
      if (fill) {
        DSDisposeHandle(h);
        return fill;
      }
    }
    *array = h;
    return kErrNone;
  }
  if (count < old) {
    if (TDHasHandlesForCopy(element)) DeflateRange(element, *array, header, count, old);
    if (count == 0 && !keepHandle) std::memset(**array, 0, size_t(header));
    return DSSetHandleSize(*array, newSize);
  }
  return kErrNone;
}

MgErr SetArraySize(TypeDesc **tdBase, int32 elementOffset, int32 dims, UHandle *array, int32 count) {
  if (!tdBase || !*tdBase) return kErrArg;
  return SetArraySizeFromTDPtr(*tdBase + elementOffset, dims, array, count);
}

MgErr SetArraySzAndInflateNewElt(TypeDesc **tdBase, int32 elementOffset, int32 dims, UHandle *array,
                                 int32 count) {
  if (!tdBase || !*tdBase || !array) return kErrArg;
  const TypeDesc *element = TDPSkipNames(*tdBase + elementOffset);
  const bool hadHandle = *array != nullptr;
  const int32 oldBytes = hadHandle ? DSGetHandleSize(*array) : 0;
  const int32 old = StoredCount(*array, dims);
  MgErr err = SetArraySizeFromTDPtr(element, dims, array, count);
  if (err || count <= old || !*array || TDHasConstrainedParts(element)) return err;
  err = InflateRange(element, *array, AlignDatum(element, 4 * dims), old < 0 ? 0 : old, count);
  if (err) {
    if (hadHandle) {
      (void)DSSetHandleSize(*array, oldBytes);  // back to the smaller size
    } else {
      DSDisposeHandle(*array);
      *array = nullptr;
    }
  }
  return err;
}

MgErr ArraySetDimsFromHandle(const TypeDesc *element, int32 dims, UHandle *array, UHandle dimSizes) {
  if (!array || dims < 0) return kErrArg;
  const int32 *sizes = dimSizes ? reinterpret_cast<const int32 *>(*dimSizes) : nullptr;
  int32 count = sizes ? ArrayNumElts(dims, sizes) : 0;
  // A product that overflows is too large, not "keep with no elements".
  if (count < 0) return kErrMemFull;
  if (dims >= 2 && count == 0 && sizes) {
    for (int32 i = 0; i < dims; ++i)
      if (sizes[i] != 0) count = -1;
  }
  const MgErr err = SetArraySizeFromTDPtr(element, dims, array, count);
  if (err || !*array) return err;
  int32 *header = reinterpret_cast<int32 *>(**array);
  for (int32 i = 0; i < dims; ++i) header[i] = sizes ? sizes[i] : 0;
  return kErrNone;
}

MgErr NumericArrayResize(int32 typeCode, int32 dims, UHandle *array, int32 count) {
  // Enums and floats with unit are laid out as the number of their size.
  int32 code = typeCode & 0xFF;
  if (code >= TypeCode::EB && code <= TypeCode::EL)
    code = TypeCode::U8 + (code - TypeCode::EB);
  else if (code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit)
    code -= 0x10;
  if (code < TypeCode::I8 || code > TypeCode::CXT || dims <= 0 || !array) return kErrArg;
  const TypeDesc *element = BuiltinTD(code);
  if (count != 0 || *array) return SetArraySizeFromTDPtr(element, dims, array, count);
  UHandle h = DSNewHClr(size_t(AlignDatum(element, 4 * dims)));
  if (!h) return kErrMemFull;
  *array = h;
  return kErrNone;
}

MgErr VectorSetCount(const TypeDesc *element, UHandle *array, int32 count) {
  const MgErr err = SetArraySizeFromTDPtr(element, 1, array, count);
  if (err || !*array) return err;
  const int32 stored = count < 0 ? 0 : count;
  std::memcpy(**array, &stored, 4);
  return kErrNone;
}

MgErr VectorResize(const TypeDesc *element, UHandle *array, UHandle countHandle) {
  int32 count = 0;
  if (countHandle) std::memcpy(&count, *countHandle, 4);
  return VectorSetCount(element, array, count);
}

MgErr CINSetArraySize(const TypeDesc *cluster, UHandle array, int32 elementNumber, int32 count) {
  if (!cluster) return kErrArg;
  cluster = TDPSkipNames(cluster);
  const int32 elements = TDCode(cluster) == TypeCode::Cluster ? TDGetU16(cluster, 4) : 0;
  if (elementNumber < 0 || elementNumber >= elements) {
    DInternalWarn("CINSetArraySize: elmtNum %ld out of range 0 <= elmtNum < %ld", long(elementNumber),
                  long(elements));
    return kErrArg;
  }
  const TypeDesc *element = TDPSkipNames(NthTDPtr(cluster, elementNumber));
  // The handle is resized in place: a new one could never reach the caller.
  if (!array) return kErrArg;
  switch (TDCode(element)) {
    case TypeCode::Array:
      return SetArraySizeFromTDPtr(TDPArrayElement(element), TDGetU16(element, 4), &array, count);
    case TypeCode::String:
    case TypeCode::SubString:
      if (count < 0 || count >= kMaxArrayBytes) return kErrMemFull;
      return DSSetHandleSize(array, count + 4);
    default:
      DInternalWarn("CINSetArraySize: non-array detected, type=0x%lx", long(TDCode(element)));
      return kErrArg;
  }
}
