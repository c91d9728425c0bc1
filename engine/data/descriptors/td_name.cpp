// Finding the end of a descriptor's body, where its name begins.
#include "zr/debug.h"
#include "zr/om_id.h"
#include "zr/type_desc.h"

namespace {
// Offset just past n descriptors that follow one another from offset.
int32 AfterDescriptors(const TypeDesc *td, int32 offset, int32 n) {
  while (n-- > 0) offset += TDSize(td + offset);
  return offset;
}
}  // namespace

// Computes the end from the body's own fields, never from the size word, so TDName can compare the
// two. The fields are read in machine order. A result of -1 means the layout is unknown, and a
// caller must test for it before using the offset.
int32 TDBodyEnd(const TypeDesc *td) {
  const uInt8 code = TDCode(td);
  if (code <= TypeCode::CXT) return 4;
  switch (code) {
    case TypeCode::boolU16Code:
    case TypeCode::Boolean:
    case TypeCode::CString:
    case TypeCode::PString:
    case TypeCode::ZrVariant:
    case TypeCode::Ptr80:
      return 4;
    case TypeCode::EB:
    case TypeCode::EW:
    case TypeCode::EL: {
      // Item names back to back; one pad byte keeps the end even.
      int32 offset = 6;
      // Each item takes its length byte plus its text. Items "On" and "Off" move the offset from 6
      // to 9 to 13, which rounds up to 14.
      for (int32 i = TDGetU16(td, 4); i > 0; --i) offset += 1 + td[offset];
      return (offset + 1) & ~1;
    }
    case TypeCode::SGLUnit:
    case TypeCode::DBLUnit:
    case TypeCode::EXTUnit:
    case TypeCode::CSGUnit:
    case TypeCode::CDBUnit:
    case TypeCode::CXTUnit:
      return 6 + 4 * TDGetU16(td, 4);
    case TypeCode::String:
    case TypeCode::Path:
    case TypeCode::String2:
    case TypeCode::SubString:
    case TypeCode::FixedBytes:
      // The header and the 4-byte bound. A string in the old stored form has no bound, so this
      // offset does not hold for it.
      return 8;
    case TypeCode::handleCode:
      return 6;
    case TypeCode::DAQChannel:
    case TypeCode::OpaqueBlock:
      return 10;
    case TypeCode::Array:
    case TypeCode::PtrArray:
    case TypeCode::SubArray:
      return AfterDescriptors(td, 6 + 4 * TDGetU16(td, 4), 1);
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      return AfterDescriptors(td, 6, TDGetU16(td, 4));
    case TypeCode::MeasureType:
      return AfterDescriptors(td, 6, 1);
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
    case TypeCode::PtrWrap:
      return AfterDescriptors(td, 4, 1);
    case TypeCode::OptionalType:
      // The word at 4 acts as a yes or no: any nonzero value means exactly one nested descriptor.
      return AfterDescriptors(td, 6, TDGetU16(td, 4) ? 1 : 0);
    case TypeCode::ExtObject: {
      const uInt16 kind = TDGetU16(td, 4);
      if (kind < 1 || kind > 3) {
        DInternalWarn("TDName: external object kind %d", int(kind));
        return -1;
      }
      return 6;
    }
    case TypeCode::FunctionType: {
      const int32 n = TDGetU16(td, 4);
      // The flag words, one per terminal, come before the terminals: with n = 2 the first terminal
      // starts at 12.
      return AfterDescriptors(td, 8 + 2 * n, n);
    }
    case TypeCode::NamedType:
      return AfterDescriptors(td, 8 + PStrPaddedSize(td + 8), 1);
    case TypeCode::Refnum:
      return 4 + OMIdSize(td + 4, (TDFlags(td) & kTDFlagClassOnly) != 0);
    default:
      DInternalWarn("unknown type 0x%x", unsigned(code));
      return -1;
  }
}

ConstPStr TDName(const TypeDesc *td) {
  if (!TDHasName(td)) return nullptr;
  const int32 end = TDBodyEnd(td);
  if (end < 0) return nullptr;
  // The name flag alone is not trusted: a body that fills the whole descriptor, or a name of
  // length 0, gives null and a warning.
  if (end >= TDSize(td) || td[end] == 0) {
    DInternalWarn("tdnameappended but no tdname");
    return nullptr;
  }
  // Points into the descriptor itself, so the name lasts only as long as td does and moves when td
  // is edited.
  return td + end;
}
