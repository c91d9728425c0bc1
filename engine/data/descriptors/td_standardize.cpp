// Byte order of descriptors: machine order in memory, big-endian when
// stored. Every 16-bit field is swapped (the header's size and type words
// too, so a stored type word reads {flags, code}), every 32-bit field has
// its four bytes reversed; bytes and text stay as they are.
//
// The walk reads each count and size in the order the descriptor is in
// now and only then swaps the field, so the same code serves both ways and
// the order in which fields are swapped does not matter. It runs twice:
// once only reading, checking that every field it would swap and every
// nested descriptor lies inside its parent (sizes at least 4 and even,
// 0xFFFF only for a top-level cluster, nesting no deeper than
// kTDMaxDepth), and then converting. A damaged descriptor therefore gives
// 116 and is left exactly as it was.
//
// The layout follows the version that wrote (or will read) the stored
// form: before 0x04502005 strings, paths and sub-strings have no i32
// bound word after the header (skipLong), and before 0x07006054 the kind
// word of a DAQ channel (0x37) was kept in machine order (shortFlag).
// Whether a descriptor is sound beyond what this walk touches is
// TDValidate's question, asked of the current layout.
#include <utility>

#include "data/mutation/mutation_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/om_id.h"
#include "zr/type_desc.h"
#include "zr/type_mutation.h"

namespace {

class Standardizer {
 public:
  Standardizer(bool fromStored, uInt32 version, bool apply)
      : fromStored_(fromStored),
        apply_(apply),
        skipLong_(version < mutation_versions::kStringBounds),
        shortFlag_(version < mutation_versions::kDAQKindStandard) {}

  // The descriptor at td with room bytes available to it; *size receives
  // its real size. False when it or anything in it does not fit.
  bool Descriptor(uInt8 *td, int32 room, int32 depth, bool topLevel, int32 *size);

 private:
  uInt16 Read16(const uInt8 *p) const { return fromStored_ ? platform::LoadBig16(p) : TDGetU16(p, 0); }
  // Reads a 16-bit field in its present order, then converts it.
  uInt16 Field16(uInt8 *p) const {
    const uInt16 v = Read16(p);
    if (apply_) std::swap(p[0], p[1]);
    return v;
  }
  void Field32(uInt8 *p) const {
    if (!apply_) return;
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
  // The body of the descriptor at td, whose bytes end at limit; *end
  // receives where the body's nested descriptors end.
  bool Body(uInt8 *td, uInt8 code, int32 limit, int32 depth, int32 *end);
  // n descriptors one after another from offset at of a parent whose
  // bytes end at limit; *after receives the offset after them.
  bool Elements(uInt8 *td, int32 at, int32 limit, int32 n, int32 depth, int32 *after);
  bool Refnum(uInt8 *td, int32 limit, int32 depth);

  bool fromStored_;
  bool apply_;
  bool skipLong_;
  bool shortFlag_;
};

bool Standardizer::Elements(uInt8 *td, int32 at, int32 limit, int32 n, int32 depth, int32 *after) {
  for (int32 i = 0; i < n; ++i) {
    int32 size;
    if (!Descriptor(td + at, limit - at, depth + 1, false, &size)) return false;
    at += size;
  }
  *after = at;
  return true;
}

bool Standardizer::Refnum(uInt8 *td, int32 limit, int32 depth) {
  if (limit < 6) return false;
  int32 after;
  switch (OMIdFormOfKind(Field16(td + 4))) {
    case OMIdForm::kCarried:
      return Elements(td, 6, limit, 1, depth, &after);
    case OMIdForm::kElementList: {
      // {u16 block size (itself included), u16 count, descriptors}
      if (limit < 10) return false;
      const int32 block = Field16(td + 6);
      if (block < 4 || block > limit - 6) return false;
      return Elements(td, 10, 6 + block, Field16(td + 8), depth, &after);
    }
    case OMIdForm::kObject:
      // {u16 object type, descriptor}
      if (limit < 8) return false;
      Field16(td + 6);
      return Elements(td, 8, limit, 1, depth, &after);
    case OMIdForm::kNone:
    case OMIdForm::kOneString:
    case OMIdForm::kGeneric:
      return true;  // strings are bytes
  }
  return true;
}

bool Standardizer::Body(uInt8 *td, uInt8 code, int32 limit, int32 depth, int32 *end) {
  *end = limit;
  switch (code) {
    case TypeCode::EB: case TypeCode::EW: case TypeCode::EL:
    case TypeCode::handleCode:
      if (limit < 6) return false;
      Field16(td + 4);
      return true;
    case TypeCode::SGLUnit: case TypeCode::DBLUnit: case TypeCode::EXTUnit:
    case TypeCode::CSGUnit: case TypeCode::CDBUnit: case TypeCode::CXTUnit: {
      if (limit < 6) return false;
      const int32 terms = Field16(td + 4);
      if (6 + 4 * terms > limit) return false;
      for (int32 i = 0; i < 2 * terms; ++i) Field16(td + 6 + 2 * i);
      return true;
    }
    case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::SubString:
      if (skipLong_) return true;
      if (limit < 8) return false;
      Field32(td + 4);
      return true;
    case TypeCode::DAQChannel:
      if (skipLong_) return true;
      if (limit < 8) return false;
      Field32(td + 4);
      if (shortFlag_) return true;
      if (limit < 10) return false;
      Field16(td + 8);
      return true;
    case TypeCode::FixedBytes:
      if (limit < 8) return false;
      Field32(td + 4);
      return true;
    case TypeCode::ReservedF2:
      // The engine's own are bare headers; a longer one carries an i32.
      if (limit >= 8) Field32(td + 4);
      return true;
    case TypeCode::OpaqueBlock:
      if (limit < 10) return false;
      Field32(td + 4);
      Field16(td + 8);
      return true;
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray: {
      if (limit < 6) return false;
      const int32 dims = Field16(td + 4);
      if (dims > kTDMaxDims || 6 + 4 * dims > limit) return false;
      for (int32 i = 0; i < dims; ++i) Field32(td + 6 + 4 * i);
      return Elements(td, 6 + 4 * dims, limit, 1, depth, end);
    }
    case TypeCode::Cluster: case TypeCode::UnionType:
      if (limit < 6) return false;
      return Elements(td, 6, limit, Field16(td + 4), depth, end);
    case TypeCode::OptionalType:
      if (limit < 6) return false;
      return Elements(td, 6, limit, Field16(td + 4) ? 1 : 0, depth, end);
    case TypeCode::MeasureType:
      if (limit < 6) return false;
      Field16(td + 4);
      return Elements(td, 6, limit, 1, depth, end);
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
      return Elements(td, 4, limit, 1, depth, end);
    case TypeCode::ExtObject: {
      if (limit < 6) return false;
      const uInt16 kind = Field16(td + 4);
      if (kind < 1 || kind > 3) {
        DPrintf("Invalid ExtDataTypeKind(%d)", int(kind));
        return false;
      }
      return true;
    }
    case TypeCode::FunctionType: {
      // {u16 terminal count n, u16 kind, n u16 terminal flags, n terminals}
      if (limit < 8) return false;
      const int32 n = Field16(td + 4);
      if (8 + 2 * n > limit) return false;
      for (int32 i = 0; i <= n; ++i) Field16(td + 6 + 2 * i);
      return Elements(td, 8 + 2 * n, limit, n, depth, end);
    }
    case TypeCode::NamedType: {
      // {i32, padded Pascal string, inner descriptor}
      if (limit < 10) return false;
      Field32(td + 4);
      const int32 inner = 8 + PStrPaddedSize(td + 8);
      if (inner > limit) return false;
      return Elements(td, inner, limit, 1, depth, end);
    }
    case TypeCode::Refnum:
      return Refnum(td, limit, depth);
    default:
      return true;  // no multi-byte fields in the body
  }
}

bool Standardizer::Descriptor(uInt8 *td, int32 room, int32 depth, bool topLevel, int32 *size) {
  if (depth > kTDMaxDepth || room < 4) return false;
  const int32 declared = Read16(td);
  const uInt16 typeWord = Read16(td + 2);
  const uInt8 code = uInt8(typeWord);
  // Only a top-level cluster may saturate its size word; it then ends
  // where its elements end, which must be inside the room.
  const bool saturated = topLevel && declared == 0xFFFF && code == TypeCode::Cluster;
  if (saturated && (typeWord >> 8) & kTDFlagName) return false;
  if (!saturated && (declared < 4 || declared % 2 || declared > room)) return false;
  int32 end;
  if (!Body(td, code, saturated ? room : declared, depth, &end)) return false;
  Field16(td);
  Field16(td + 2);
  *size = saturated ? end : declared;
  return true;
}

}  // namespace

MgErr TDStandardizeWithin(TypeDesc *td, int32 length, int32 direction, uInt32 version, int32 *size) {
  if (size) *size = 0;
  if (!td) return kErrArg;
  int32 real;
  if (!Standardizer(direction == 0, version, false).Descriptor(td, length, 0, true, &real)) return kErrFlatTooShort;
  (void)Standardizer(direction == 0, version, true).Descriptor(td, length, 0, true, &real);
  if (size) *size = real;
  return kErrNone;
}

MgErr TDStandardizeFlat(TypeDesc *td, int32 direction, uInt32 version) {
  if (!td) return kErrArg;
  const int32 declared = direction == 0 ? platform::LoadBig16(td) : TDSize(td);
  // A saturated size word names no extent: the caller's block holds the
  // cluster's elements, as it does for every reader of such a descriptor.
  constexpr int32 kCallersBlock = 0x7FFFFFFF;
  return TDStandardizeWithin(td, declared == 0xFFFF ? kCallersBlock : declared, direction, version, nullptr);
}

MgErr TDStandardize(TypeDesc *td, int32 direction) { return TDStandardizeFlat(td, direction, GetMutationVersion()); }

MgErr TDStandardizeMutate(TypeDesc *td, int32 toStored, int32 needsMutation, int32 oldLayout) {
  const uInt32 version = GetMutationVersion();
  const bool needs = version < kCurrentTDVersion;
  const bool old = version < mutation_versions::kStringBounds;
  if ((needsMutation != 0) != needs || (oldLayout != 0) != old)
    DPrintf("error calculating mutation in TDStandardizeMutate");
  return TDStandardizeFlat(td, toStored, version);
}
