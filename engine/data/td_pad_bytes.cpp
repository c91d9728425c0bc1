// Clearing pad bytes: a Pascal string whose length is even is followed by
// one pad byte that keeps the descriptor even; whatever a writer left there
// is set to zero so that equal types compare byte-equal.
#include "zr/om_id.h"
#include "zr/type_heap.h"

namespace {

// Clears the pad byte of the padded Pascal string at p; returns its size.
int32 ClearStringPad(uInt8 *p) {
  const int32 padded = PStrPaddedSize(p);
  if (padded > 1 + p[0]) p[padded - 1] = 0;
  return padded;
}

void ClearElements(TypeDesc *td, int32 offset, int32 n) {
  while (n-- > 0) {
    SetPadBytesToNULL(td + offset);
    offset += TDSize(td + offset);
  }
}

}  // namespace

void SetPadBytesToNULL(TypeDesc *td) {
  switch (TDCode(td)) {
    case TypeCode::EB: case TypeCode::EW: case TypeCode::EL: {
      int32 offset = 6;
      for (int32 i = TDGetU16(td, 4); i > 0; --i) offset += 1 + td[offset];
      if (offset % 2) td[offset] = 0;
      break;
    }
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      SetPadBytesToNULL(TDPArrayElement(td));
      break;
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType:
      ClearElements(td, 6, TDGetU16(td, 4));
      break;
    case TypeCode::MeasureType:
      SetPadBytesToNULL(td + 6);
      break;
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
      SetPadBytesToNULL(td + 4);
      break;
    case TypeCode::FunctionType: {
      const int32 n = TDGetU16(td, 4);
      ClearElements(td, 8 + 2 * n, n);
      break;
    }
    case TypeCode::NamedType:
      SetPadBytesToNULL(td + 8 + ClearStringPad(td + 8));
      break;
    case TypeCode::Refnum:
      switch (OMIdFormOfKind(TDGetU16(td, 4))) {
        case OMIdForm::kCarried: SetPadBytesToNULL(td + 6); break;
        case OMIdForm::kElementList: ClearElements(td, 10, TDGetU16(td, 8)); break;
        case OMIdForm::kObject: SetPadBytesToNULL(td + 8); break;
        case OMIdForm::kOneString: ClearStringPad(td + 6); break;
        case OMIdForm::kGeneric: {
          const int32 first = ClearStringPad(td + 6);
          if (!(TDFlags(td) & kTDFlagClassOnly)) ClearStringPad(td + 6 + first);
          break;
        }
        case OMIdForm::kNone: break;
      }
      break;
    default:
      break;
  }
  if (TDHasName(td)) {
    const int32 end = TDBodyEnd(td);
    if (end > 0 && end < TDSize(td)) ClearStringPad(td + end);
  }
}
