// Clearing pad bytes: a Pascal string whose length is even is followed by
// one pad byte that keeps the descriptor even; whatever a writer left there
// is set to zero so that equal types compare byte-equal.
#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/om_id.h"

namespace {

int32 Clear(TypeDesc *td);

// Clears the pad byte of the padded Pascal string at p; returns its size
// and notes in *changed whether the byte was not 0 already.
int32 ClearStringPad(uInt8 *p, bool *changed) {
  const int32 padded = PStrPaddedSize(p);
  if (padded > 1 + p[0]) {
    *changed |= p[padded - 1] != 0;
    p[padded - 1] = 0;
  }
  return padded;
}

bool ClearElements(TypeDesc *td, int32 offset, int32 n) {
  bool changed = false;
  while (n-- > 0) {
    changed |= Clear(td + offset) != 0;
    offset += TDSize(td + offset);
  }
  return changed;
}

int32 Clear(TypeDesc *td) {
  bool changed = false;
  switch (TDCode(td)) {
    case TypeCode::EB: case TypeCode::EW: case TypeCode::EL: {
      int32 offset = 6;
      for (int32 i = TDGetU16(td, 4); i > 0; --i) offset += 1 + td[offset];
      if (offset % 2) {
        changed |= td[offset] != 0;
        td[offset] = 0;
      }
      break;
    }
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      changed |= Clear(TDPArrayElement(td)) != 0;
      break;
    case TypeCode::Cluster: case TypeCode::UnionType: case TypeCode::OptionalType:
      changed |= ClearElements(td, 6, TDGetU16(td, 4));
      break;
    case TypeCode::MeasureType:
      changed |= Clear(td + 6) != 0;
      break;
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
      changed |= Clear(td + 4) != 0;
      break;
    case TypeCode::FunctionType: {
      const int32 n = TDGetU16(td, 4);
      changed |= ClearElements(td, 8 + 2 * n, n);
      break;
    }
    case TypeCode::NamedType:
      changed |= Clear(td + 8 + ClearStringPad(td + 8, &changed)) != 0;
      break;
    case TypeCode::Refnum:
      switch (OMIdFormOfKind(TDGetU16(td, 4))) {
        case OMIdForm::kCarried: changed |= Clear(td + 6) != 0; break;
        case OMIdForm::kElementList: changed |= ClearElements(td, 10, TDGetU16(td, 8)); break;
        case OMIdForm::kObject: changed |= Clear(td + 8) != 0; break;
        case OMIdForm::kOneString: ClearStringPad(td + 6, &changed); break;
        case OMIdForm::kGeneric: {
          const int32 first = ClearStringPad(td + 6, &changed);
          if (!(TDFlags(td) & kTDFlagClassOnly)) ClearStringPad(td + 6 + first, &changed);
          break;
        }
        case OMIdForm::kNone: break;
      }
      break;
    default:
      break;
  }
  if (TDHasName(td)) {
    // The name must end exactly where the descriptor does (a saturated
    // size word says nothing about that).
    const int32 end = TDBodyEnd(td), size = TDSize(td);
    if (end <= 0 || end >= size || (end + PStrPaddedSize(td + end) != size && size != 0xFFFF))
      DWarn("SetPadBytesToNULL: tdSize = %d, strStart = %d, strSize = %d", int(size), int(end),
            end > 0 && end < size ? int(PStrPaddedSize(td + end)) : 0);
    else
      ClearStringPad(td + end, &changed);
  }
  return changed ? 1 : 0;
}

}  // namespace

int32 SetPadBytesToNULL(TypeDesc *td) { return td ? Clear(td) : 0; }
