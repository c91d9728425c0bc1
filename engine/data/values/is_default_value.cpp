// Whether a value equals its type's default.
#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

bool AllZero(const uInt8 *data, int32 size) {
  for (int32 i = 0; i < size; ++i)
    if (data[i]) return false;
  return true;
}

bool IsDefault(const TypeDesc *td, const uInt8 *data) {
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  if (IsStringCode(code)) {
    UHandle h = LoadHandle(data);
    return !h || LoadField<int32>(*h) == 0;
  }
  switch (code) {
    case TypeCode::handleCode: {
      UHandle h = LoadHandle(data);
      return !h || AZGetHandleSize(h) == 0;
    }
    case TypeCode::Path: {
      Path p = LoadHandle(data);
      return !p || (FIsEmptyPath(p) && LoadField<int16>(*p) == kPathAbsolute);
    }
    case TypeCode::Array: {
      UHandle h = LoadHandle(data);
      if (!h) return true;
      for (int32 i = 0, dims = TDGetU16(td, 4); i < dims; ++i)
        if (LoadField<int32>(*h + 4 * i) != 0) return false;
      return true;
    }
    case TypeCode::Cluster:
    case TypeCode::OptionalType:
      return !ForEachElement(td, [&](const TypeDesc *e, int32 offset) { return !IsDefault(e, data + offset); });
    case TypeCode::UnionType:
      return TDGetU16(td, 4) ? IsDefault(td + 6, data) : true;
    case TypeCode::ZrVariant:
      return ZrVariantIsDefault(LoadField<ZrVariant *>(data)) != 0;
    case TypeCode::MeasureType: {
      const MeasureTypeInfo *record = MeasureTypeOfTD(td);
      return record ? record->IsDefault(td, data) != 0 : IsDefault(td + 6, data);
    }
    case TypeCode::Refnum: {
      const int32 cookie = LoadField<int32>(data);
      switch (TDGetU16(td, 4)) {
        // Named references: default when they name nothing.
        case 14: case 15: case 21: return cookie == 0;
        case 26: case 28: case 29: return false;
        case 1: return cookie == 0;
        default: return true;
      }
    }
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) == 1) return LoadField<void *>(data) == nullptr;
      DInternalWarn("IsDefaultDefaultValue extdatakind=0x%lx", long(TDGetU16(td, 4)));
      return true;
    case TypeCode::FunctionType:
    case TypeCode::ReservedF2:
      DInternalWarn("IsDefaultDefaultValue?");
      return true;
    default:
      return AllZero(data, DataSize(td));
  }
}

}  // namespace

int32 IsDefaultDefaultValue(const TypeDesc *td, const void *data) {
  if (!td || !data) return 0;
  return IsDefault(td, static_cast<const uInt8 *>(data)) ? 1 : 0;
}
