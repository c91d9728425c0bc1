// The canonical form of a descriptor, made before descriptors are stored
// or compared: the instance words of named types are cleared and function
// types keep only the terminal flags that matter (0x1100), with their own
// flag byte cleared.
#include "data/descriptors/td_internal.h"
#include "zr/om_id.h"

namespace {

void Canonical(TypeDesc *td);

void Elements(TypeDesc *first, int32 n) {
  for (int32 i = 0; i < n; ++i, first += TDSize(first)) Canonical(first);
}

void Canonical(TypeDesc *td) {
  switch (TDCode(td)) {
    case TypeCode::Array:
    case TypeCode::PtrArray:
    case TypeCode::SubArray:
      Canonical(TDPArrayElement(td));
      break;
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      Elements(td + 6, TDGetU16(td, 4));
      break;
    case TypeCode::OptionalType:
      if (TDGetU16(td, 4)) Canonical(td + 6);
      break;
    case TypeCode::MeasureType:
      Canonical(td + 6);
      break;
    case TypeCode::Refnum: {
      const uInt16 kind = TDGetU16(td, 4);
      if (kind == kRefKindCarried) Canonical(td + 6);
      // A VI reference carries the VI's connector pane.
      if (kind == kRefKindObject && TDGetU16(td, 6) == kObjTypeVI && TDCode(td + 8) == TypeCode::FunctionType)
        Canonical(td + 8);
      break;
    }
    case TypeCode::FunctionType: {
      td[3] = 0;
      const int32 n = TDGetU16(td, 4);
      for (int32 i = 0; i < n; ++i) TDPutU16(td, 8 + 2 * i, TDGetU16(td, 8 + 2 * i) & 0x1100);
      Elements(td + 8 + 2 * n, n);
      break;
    }
    case TypeCode::NamedType:
      TDPutI32(td, 4, 0);
      Canonical(const_cast<TypeDesc *>(TDNamedInner(td)));
      break;
    default:
      break;
  }
}

}  // namespace

void TDClearTransient(TypeDesc *td) {
  if (td) Canonical(td);
}
