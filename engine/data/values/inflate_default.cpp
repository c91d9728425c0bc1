// Filling a value with its type's default data. Flat parts default to
// zero; variable strings and arrays to null handles; bounded and fixed
// ones get their handles preallocated to capacity.
#include <cstring>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"

namespace {

MgErr Inflate(const TypeDesc *td, uInt8 *data, bool missingOnly);

MgErr InflateString(const TypeDesc *td, uInt8 *data) {
  const int32 bound = TDGetI32(td, 4);
  if (BoundIsVariable(bound)) return kErrNone;
  const int32 n = BoundCount(bound);
  if (n >= kMaxArrayBytes) return kErrMemFull;
  UHandle h = DSNewHClr(size_t(n) + 4);
  if (!h) return kErrMemFull;
  StoreField<int32>(*h, BoundIsFixed(bound) ? n : 0);
  StoreHandle(data, h);
  return kErrNone;
}

MgErr InflateArray(const TypeDesc *td, uInt8 *data) {
  const ArrayShape shape = ShapeOf(td);
  const TypeDesc *element = TDPArrayElement(td);
  if (shape.overflow) return kErrMemFull;
  if (shape.capacity == 0 && shape.allEmptyOrVariable) return kErrNone;
  const int32 size = DataSize(element);
  if (size > 0 && shape.capacity >= kMaxArrayBytes / size) return kErrMemFull;
  const int32 header = AlignDatum(element, 4 * shape.dims);
  UHandle h = DSNewHClr(size_t(header) + size_t(size) * size_t(shape.capacity));
  if (!h) return kErrMemFull;
  int64_t counted = 1;
  for (int32 i = 0; i < shape.dims; ++i) {
    const int32 word = TDGetI32(td, 6 + 4 * i);
    const int32 n = BoundIsFixed(word) ? BoundCount(word) : 0;
    StoreField<int32>(*h + 4 * i, n);
    counted *= n;
  }
  StoreHandle(data, h);
  if (!TDHasHandles(element, 0)) return kErrNone;
  for (int64_t i = 0; i < counted; ++i) {
    const MgErr err = Inflate(element, *h + header + i * size, false);
    if (err) return err;
  }
  return kErrNone;
}

// Mode 1 on an array that exists: its counted elements fill what they
// miss.
MgErr InflateExistingArray(const TypeDesc *td, UHandle h) {
  const TypeDesc *element = TDPArrayElement(td);
  if (!TDHasHandles(element, 0)) return kErrNone;
  const int32 dims = TDGetU16(td, 4);
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  int32 count = HandleCount(h, dims);
  const int32 held = ElementsHeld(DSGetHandleSize(h), header, size);
  if (count < 0 || count > held) count = held;
  for (int32 i = 0; i < count; ++i) {
    const MgErr err = Inflate(element, *h + header + i * size, true);
    if (err) return err;
  }
  return kErrNone;
}

MgErr Inflate(const TypeDesc *td, uInt8 *data, bool missingOnly) {
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  if (IsStringCode(code)) return missingOnly && LoadHandle(data) ? kErrNone : InflateString(td, data);
  switch (code) {
    case TypeCode::handleCode: {
      if (missingOnly && LoadHandle(data)) return kErrNone;
      UHandle h = AZNewHandle(0);
      if (!h) return kErrMemFull;
      StoreHandle(data, h);
      return kErrNone;
    }
    case TypeCode::Path: {
      if (missingOnly && LoadHandle(data)) return kErrNone;
      Path p = FEmptyPath(nullptr);
      if (!p) return kErrMemFull;
      StoreHandle(data, p);
      return kErrNone;
    }
    case TypeCode::Array: {
      UHandle h = LoadHandle(data);
      if (missingOnly && h) return InflateExistingArray(td, h);
      return InflateArray(td, data);
    }
    case TypeCode::Cluster:
    case TypeCode::OptionalType: {
      MgErr err = kErrNone;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        err = Inflate(e, data + offset, missingOnly);
        return err != kErrNone;
      });
      return err;
    }
    case TypeCode::UnionType: {
      if (!TDGetU16(td, 4)) return kErrNone;
      // The default is the first alternative, whose first word is the
      // selector 0. A first alternative that starts with a handle instead
      // would change the selector and its handles could never be found
      // again: such a value stays zero, with null handles.
      const TypeDesc *first = td + 6;
      const bool selectorZero = LoadField<int16>(data) == 0;
      const MgErr err = Inflate(first, data, missingOnly);
      if (selectorZero && LoadField<int16>(data) != 0) {
        DeflateData(first, data, data + DataSize(first));
        std::memset(data, 0, size_t(DataSize(first)));
      }
      return err;
    }
    case TypeCode::MeasureType: {
      // The flavour's record knows its default (a waveform's dt is 1.0).
      const MeasureTypeInfo *record = missingOnly ? nullptr : MeasureTypeOfTD(td);
      return record ? record->SetDefault(td, data, 0) : Inflate(td + 6, data, missingOnly);
    }
    case TypeCode::ExtObject:
      // Kind 1: the empty automation object is the null reference.
      if (TDGetU16(td, 4) == 1) return kErrNone;
      DInternalWarn("InflateDefDataHelp extdatakind=0x%lx", long(TDGetU16(td, 4)));
      return kErrArg;
    case TypeCode::FunctionType:
    case TypeCode::ReservedF2:
      DInternalWarn("InflateDefDataHelp?");
      return kErrArg;
    default:
      return kErrNone;  // flat: zero bytes
  }
}

}  // namespace

MgErr InflateDefData(const TypeDesc *td, void *data) {
  if (!td || !data) return kErrArg;
  std::memset(data, 0, size_t(DataSize(td)));
  return Inflate(td, static_cast<uInt8 *>(data), false);
}

MgErr InflateMissingDefData(const TypeDesc *td, void *data) {
  if (!td || !data) return kErrArg;
  return Inflate(td, static_cast<uInt8 *>(data), true);
}

MgErr InflateMissingDefDataAt(UHandle base, int32 offset, const TypeDesc *td) {
  if (!base || !*base) return kErrArg;
  return InflateMissingDefData(td, *base + offset);
}
