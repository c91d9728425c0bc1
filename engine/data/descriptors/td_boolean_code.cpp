// Turning every Boolean of a descriptor into one of the two Boolean codes:
// the 8-bit Boolean (0x21) or the obsolete 16-bit word (0x20). Both are
// four-byte descriptors, so the rewrite happens in place.
#include "data/descriptors/td_internal.h"

namespace {

bool SetCode(TypeDesc *td, uInt8 code) {
  switch (TDCode(td)) {
    case TypeCode::Boolean:
    case TypeCode::boolU16Code:
      TDSetCode(td, code);
      return true;
    case TypeCode::NamedType:
      return SetCode(const_cast<TypeDesc *>(TDNamedInner(td)), code);
    case TypeCode::Array:
    case TypeCode::PtrArray:
    case TypeCode::SubArray:
      return SetCode(TDPArrayElement(td), code);
    case TypeCode::MeasureType:
      return SetCode(td + 6, code);
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
    case TypeCode::PtrWrap:
      return SetCode(td + 4, code);
    case TypeCode::Cluster:
    case TypeCode::UnionType:
    case TypeCode::OptionalType: {
      bool found = false;
      int32 n = TDGetU16(td, 4);
      if (TDCode(td) == TypeCode::OptionalType && n > 1) n = 1;
      TypeDesc *e = td + 6;
      for (int32 i = 0; i < n; ++i, e += TDSize(e)) found |= SetCode(e, code);
      return found;
    }
    case TypeCode::FunctionType: {
      bool found = false;
      TypeDesc *e = const_cast<TypeDesc *>(TDFirstTerminal(td));
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e += TDSize(e)) found |= SetCode(e, code);
      return found;
    }
    default:
      return false;
  }
}

}  // namespace

int32 TDSetBooleanCode(TypeDesc *td, int32 code) {
  if (!td || (code != TypeCode::Boolean && code != TypeCode::boolU16Code)) return 0;
  return SetCode(td, uInt8(code)) ? 1 : 0;
}

TypeDesc *TDDuplicatePtr(const TypeDesc *td) {
  if (!td) return nullptr;
  UPtr copy = DSNewPtr(size_t(TDSize(td)));
  if (copy) std::memcpy(copy, td, size_t(TDSize(td)));
  return copy;
}
