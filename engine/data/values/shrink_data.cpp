// Giving memory back: variable parts of a value return to their empty
// form. Elements that keep default data of their own (flags 0x10, 0x20)
// are left alone.
#include <algorithm>

#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

int32 Shrink(const TypeDesc *td, uInt8 *data, const uInt8 *end, bool keep);

int32 ShrinkArray(const TypeDesc *td, uInt8 *data, bool keep) {
  UHandle h = LoadHandle(data);
  if (!h) return 0;
  const int32 dims = TDGetU16(td, 4);
  if (dims > 0 && BoundIsVariable(TDGetI32(td, 6)) && !keep) return DeflateData(td, data, data + 4);
  const TypeDesc *element = TDPArrayElement(td);
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  const int32 handleSize = DSGetHandleSize(h);
  int32 count = HandleCount(h, dims);
  if (count < 0) {
    DWarn("allocated array too large, ne=%ld", long(count));
    return 0;
  }
  count = std::min(count, ElementsHeld(handleSize, header, size));
  int32 released = 0;
  for (int32 i = 0; i < count; ++i) released += Shrink(element, *h + header + i * size, *h + handleSize, keep);
  return released;
}

int32 Shrink(const TypeDesc *td, uInt8 *data, const uInt8 *end, bool keep) {
  if (!data || data >= end) return 0;
  if (TDFlags(td) & (kTDFlagOwnDefault | kTDFlagDefaultBuilt)) return 0;
  td = TDPSkipNames(td);
  if (TDFlags(td) & (kTDFlagOwnDefault | kTDFlagDefaultBuilt)) return 0;
  const uInt8 code = TDCode(td);
  if (IsStringCode(code)) {
    UHandle h = LoadHandle(data);
    if (keep || !h || !BoundIsVariable(TDGetI32(td, 4))) return 0;
    const int32 size = DSGetHandleSize(h);
    if (size <= 4) return 0;
    DSDisposeHandle(h);
    StoreHandle(data, nullptr);
    return size;
  }
  switch (code) {
    case TypeCode::handleCode: {
      UHandle h = LoadHandle(data);
      if (keep || !h) return 0;
      const int32 size = AZGetHandleSize(h);
      (void)AZSetHandleSize(h, 0);
      return size;
    }
    case TypeCode::Path: {
      Path p = LoadHandle(data);
      if (keep || !p) return 0;
      const int32 size = DSGetHandleSize(p);
      if (size <= 4) return 0;
      (void)FEmptyPath(p);  // resizes p in place; a refusal leaves it as it was
      return size - DSGetHandleSize(p);
    }
    case TypeCode::Array:
      return ShrinkArray(td, data, keep);
    case TypeCode::SubArray:
      std::memset(data, 0, size_t(std::min<int64_t>(DataSize(td), end - data)));
      return 0;
    case TypeCode::Cluster:
    case TypeCode::OptionalType: {
      int32 released = 0;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        uInt8 *at = data + offset;
        if (at >= end) return true;
        released += Shrink(e, at, std::min<const uInt8 *>(at + DataSize(e), end), keep);
        return false;
      });
      return released;
    }
    case TypeCode::UnionType: {
      const int16 selector = LoadField<int16>(data);
      if (selector < 0 || selector >= TDGetU16(td, 4)) return 0;
      const TypeDesc *alternative = NthTDPtr(td, selector);
      return Shrink(alternative, data, std::min<const uInt8 *>(data + DataSize(alternative), end), keep);
    }
    case TypeCode::MeasureType:
      return Shrink(td + 6, data, end, keep);
    case TypeCode::ZrVariant: {
      ZrVariant *v = LoadField<ZrVariant *>(data);
      if (keep || !v) return 0;
      const int32 size = ZrVariantMemSize(v);
      ZrVariantDestroy(v, 1);
      StoreField<ZrVariant *>(data, nullptr);
      return size;
    }
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) != 1) DInternalWarn("ShrinkData extdatakind=0x%lx", long(TDGetU16(td, 4)));
      return 0;
    case TypeCode::FunctionType:
    case TypeCode::ReservedF2:
      DInternalWarn("ShrinkData?");
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int32 ShrinkData(const TypeDesc *td, void *data, const void *end, bool keep) {
  if (!td) return 0;
  return Shrink(td, static_cast<uInt8 *>(data), static_cast<const uInt8 *>(end), keep);
}
