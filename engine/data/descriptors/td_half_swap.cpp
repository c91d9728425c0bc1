// The half-swapped form of a descriptor: its stored big-endian bytes with
// every 16-bit word's two bytes exchanged, so that each 16-bit field reads
// in machine order and each 32-bit field as two such words, high half
// first. Compiled code hands types over as arrays of 16-bit words in this
// form.
#include "data/descriptors/td_internal.h"
#include "zr/debug.h"
#include "zr/type_mutation.h"

namespace {

void SwapWords(uInt8 *bytes, int32 size) {
  for (int32 i = 0; i + 1 < size; i += 2) {
    const uInt8 b = bytes[i];
    bytes[i] = bytes[i + 1];
    bytes[i + 1] = b;
  }
}

// Sub-strings and sub-arrays have no stored form: they become strings and
// arrays, through every kind of element.
void PlainSubTypes(TypeDesc *td) {
  switch (TDCode(td)) {
    case TypeCode::SubString:
      TDSetCode(td, TypeCode::String);
      return;
    case TypeCode::SubArray:
      TDSetCode(td, TypeCode::Array);
      [[fallthrough]];
    case TypeCode::Array:
    case TypeCode::PtrArray:
      PlainSubTypes(TDPArrayElement(td));
      return;
    case TypeCode::Cluster:
    case TypeCode::UnionType: {
      TypeDesc *e = td + 6;
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e += TDSize(e)) PlainSubTypes(e);
      return;
    }
    case TypeCode::OptionalType:
      if (TDGetU16(td, 4) > 0) PlainSubTypes(td + 6);
      return;
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
    case TypeCode::PtrWrap:
      PlainSubTypes(td + 4);
      return;
    case TypeCode::NamedType:
      PlainSubTypes(const_cast<TypeDesc *>(TDNamedInner(td)));
      return;
    default:
      return;
  }
}

}  // namespace

MgErr BastardizeMutate(TypeDesc *td, int32 direction, int32 expected) {
  // The running engine converts with its own version, which is not one of
  // the old layouts.
  if (expected != 0) DWarn("Error calculating mutation in BastardizeMutate.");
  const int32 size = TDSize(td);  // the size word reads the same in both forms
  if (direction == 0) {
    SwapWords(td, size);
    if (TDValidate(td, size, true) != kErrNone) return kErrBadData;
    return TDStandardizeFlat(td, 0, kCurrentTDVersion);
  }
  PlainSubTypes(td);
  if (MgErr err = TDStandardizeFlat(td, 1, kCurrentTDVersion)) return err;
  SwapWords(td, size);
  return kErrNone;
}
