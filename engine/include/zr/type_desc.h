// Type descriptors: the byte records that say how a typed value is laid out.
//
// A descriptor is {u16 total size in bytes (header, body, nested
// descriptors and name included; always even), u16 type word (the type
// code in its low byte, the flag byte in its high byte)}, then a body that
// depends on the code. Elements of clusters, unions, arrays and wrappers
// are complete descriptors nested in the body. With flag 0x40 a Pascal
// name follows the body, padded to an even count. In memory every field is
// in machine order, so the code is at offset 2 and the flags at 3; stored
// and transmitted forms are big-endian (TDStandardize converts every
// 16-bit field, the type word too), so there the flags come first.
//
// The accessors here read a descriptor in place and trust it: descriptors
// that come from outside pass TDValidate first.
#pragma once

#include <cstring>

#include "zr/types.h"

typedef uInt8 TypeDesc;  // the first byte of a descriptor

// Type codes.
namespace TypeCode {
enum : uInt8 {
  Void = 0x00,
  I8 = 0x01,
  I16 = 0x02,
  I32 = 0x03,
  I64 = 0x04,
  U8 = 0x05,
  U16 = 0x06,
  U32 = 0x07,
  U64 = 0x08,
  SGL = 0x09,
  DBL = 0x0A,
  EXT = 0x0B,
  CSG = 0x0C,
  CDB = 0x0D,
  CXT = 0x0E,
  EB = 0x15,
  EW = 0x16,
  EL = 0x17,
  SGLUnit = 0x19,
  DBLUnit = 0x1A,
  EXTUnit = 0x1B,
  CSGUnit = 0x1C,
  CDBUnit = 0x1D,
  CXTUnit = 0x1E,
  boolU16Code = 0x20,
  Boolean = 0x21,
  String = 0x30,
  handleCode = 0x31,
  Path = 0x32,
  String2 = 0x33,     // a string kind of its own, never equal to String
  CString = 0x34,     // pointer to a NUL-terminated string
  PString = 0x35,     // pointer to a Pascal string
  DAQChannel = 0x37,
  SubString = 0x3F,
  Array = 0x40,
  PtrArray = 0x41,    // array body, pointer-sized value
  SubArray = 0x4F,
  Cluster = 0x50,
  UnionType = 0x52,
  ZrVariant = 0x53,
  MeasureType = 0x54,
  FixedBytes = 0x60,
  InPlaceWrap = 0x61,
  EmptyWrap = 0x62,
  OpaqueBlock = 0x63,
  OptionalType = 0x64,
  Refnum = 0x70,
  Refnum71 = 0x71,
  Refnum72 = 0x72,
  Ptr80 = 0x80,
  Ptr81 = 0x81,
  PtrWrap = 0x83,
  ExtObject = 0x84,
  FunctionType = 0xF0,
  NamedType = 0xF1,
  ReservedF2 = 0xF2,
};
}  // namespace TypeCode

// Flag bits of the flag byte.
enum : uInt8 {
  kTDFlagName = 0x40,         // a name follows the body
  kTDFlagOwnDefault = 0x20,   // element has default data of its own
  kTDFlagDefaultBuilt = 0x10, // cluster's default data block is complete
  kTDFlagIsDefault = 0x08,    // element's value equals its type's default
  kTDFlagClassOnly = 0x01,    // generic-class refnum: class name only
};

// Measurement flavours (the i16 at offset 4 of a MeasureType).
enum : int16 {
  kFlavourTimestamp = 6,
  kFlavourDigitalData = 7,
  kFlavourDigitalWaveform = 8,
  kFlavourDynamicData = 9,
};

// Bounds of strings, paths and array dimensions: -1 variable, 0 to
// 0x7FFFFFFF bounded (at most that many), bit 31 set otherwise fixed
// (exactly the low 31 bits).
constexpr int32 kBoundVariable = -1;
constexpr int32 kBoundFixedBit = int32(0x80000000u);
constexpr int32 FixedBound(int32 n) { return n | kBoundFixedBit; }
constexpr bool BoundIsVariable(int32 b) { return b == kBoundVariable; }
constexpr bool BoundIsFixed(int32 b) { return b < 0 && b != kBoundVariable; }
constexpr bool BoundIsBounded(int32 b) { return b >= 0; }
constexpr int32 BoundCount(int32 b) { return b & 0x7FFFFFFF; }

// Field access. Descriptors sit at even addresses inside handles, so wider
// fields are read byte-wise.
inline uInt16 TDGetU16(const TypeDesc *td, int32 offset) {
  uInt16 v;
  std::memcpy(&v, td + offset, 2);
  return v;
}
inline int16 TDGetI16(const TypeDesc *td, int32 offset) { return int16(TDGetU16(td, offset)); }
inline int32 TDGetI32(const TypeDesc *td, int32 offset) {
  int32 v;
  std::memcpy(&v, td + offset, 4);
  return v;
}
inline void TDPutU16(TypeDesc *td, int32 offset, uInt16 v) { std::memcpy(td + offset, &v, 2); }
inline void TDPutI32(TypeDesc *td, int32 offset, int32 v) { std::memcpy(td + offset, &v, 4); }

inline int32 TDSize(const TypeDesc *td) { return TDGetU16(td, 0); }
inline uInt8 TDCode(const TypeDesc *td) { return td[2]; }
inline uInt8 TDFlags(const TypeDesc *td) { return td[3]; }
inline bool TDHasName(const TypeDesc *td) { return (td[3] & kTDFlagName) != 0; }
inline const TypeDesc *TDPNext(const TypeDesc *td) { return td + TDSize(td); }
// Even-padded byte count of a Pascal string starting at p (length byte
// included): (length + 2) rounded down to even.
inline int32 PStrPaddedSize(const uInt8 *p) { return (int32(p[0]) + 2) & ~1; }

// Skipping wrappers.
const TypeDesc *TDPSkipNames(const TypeDesc *td);
const TypeDesc *TDPSkipMeasure(const TypeDesc *td);
inline TypeDesc *TDPSkipNames(TypeDesc *td) {
  return const_cast<TypeDesc *>(TDPSkipNames(static_cast<const TypeDesc *>(td)));
}

// Elements. These skip names first.
const TypeDesc *TDPFirstElement(const TypeDesc *td);
const TypeDesc *TDPArrayElement(const TypeDesc *td);
const TypeDesc *NthTDPtr(const TypeDesc *td, int32 n);
inline TypeDesc *TDPArrayElement(TypeDesc *td) {
  return const_cast<TypeDesc *>(TDPArrayElement(static_cast<const TypeDesc *>(td)));
}
inline TypeDesc *NthTDPtr(TypeDesc *td, int32 n) {
  return const_cast<TypeDesc *>(NthTDPtr(static_cast<const TypeDesc *>(td), n));
}
// After skipping names: the u16 count at offset 4 (elements, items,
// dimensions or terminals), the type word (code in the low byte, flags in
// the high byte), offset 4, offset 6, offset 8 (the payload of a VI
// refnum) and the first terminal of a function type. TDNamedInner gives
// the inner descriptor of the NamedType it is given.
int32 TDCount(const TypeDesc *td);
const uInt16 *TDTypeWordPtr(const TypeDesc *td);
const uInt8 *TDBody(const TypeDesc *td);
const uInt8 *TDOffset6(const TypeDesc *td);
const uInt8 *TDVIRefPayload(const TypeDesc *td);
const TypeDesc *TDFirstTerminal(const TypeDesc *td);
const TypeDesc *TDNamedInner(const TypeDesc *td);

// The name (a Pascal string) or NULL when the descriptor has none.
ConstPStr TDName(const TypeDesc *td);
// The offset at which the body ends, where a name would begin; -1 for a
// code that is not a type code or a malformed external-object kind.
int32 TDBodyEnd(const TypeDesc *td);

int16 TDMeasureFlavour(const TypeDesc *td);
void TDSetMeasureFlavour(TypeDesc *td, int16 flavour);
void TDSetCode(TypeDesc *td, uInt8 code);
// Byte offset of element n of the cluster at byte offset clusterOffset of a
// descriptor handle.
int32 TDElementOffset(UHandle tdHandle, int32 clusterOffset, int32 n);
// Byte offset, within the descriptor handle, of the element descriptor of
// the array that is the fourth element of the cluster at clusterOffset.
// Only the descriptor-handle form is served (object must be NULL).
[[nodiscard]] MgErr TDClusterArrayEltOffset(const void *object, UHandle tdHandle, int32 clusterOffset, int32 *offset);

// Refnum kinds whose refnums carry a name: 14, 15, 21 and 29.
constexpr bool TDIsNamedRefKind(uInt16 kind) { return kind == 14 || kind == 15 || kind == 21 || kind == 29; }

// Type predicates (names skipped first; 1 or 0).
int32 TDIsStringOrSub(const TypeDesc *td);
int32 TDIsArrayOrSub(const TypeDesc *td);
int32 TDIsSubType(const TypeDesc *td);
int32 TDIsVIRefnum(const TypeDesc *td);
int32 TDIsExtObjectKind1(const TypeDesc *td);
int32 TDIsNonComplexNumeric(const TypeDesc *td);
int32 TDIsErrorCluster(const TypeDesc *td, bool lenient);
int32 TDIsDBLWaveformArray(const TypeDesc *td);

// Measurement predicates.
int32 TDIsWaveformFlavour(int32 flavour);
int32 TDIsWaveform(const TypeDesc *td);
int32 TDIsTimestamp(const TypeDesc *td);
int32 TDIsDigitalData(const TypeDesc *td);
int32 TDIsDigitalWaveform(const TypeDesc *td);
int32 TDIsDigital(const TypeDesc *td);
int32 TDIsDynamicFlavour(int32 flavour);
int32 TDIsDynamicData(const TypeDesc *td);
int32 TDIsAnyWaveform(const TypeDesc *td);
int32 TDClusterHasWaveform(const TypeDesc *td, int32 count);
const TypeDesc *TDPSkipDynamicData(const TypeDesc *td);
const TypeDesc *TDPSubElement(const TypeDesc *td);
const TypeDesc *TDDynamicDataArrayElement(const TypeDesc *td);
int32 TDWaveformElementCode(const TypeDesc *td);

// Checks a descriptor that comes from outside (a file, a flattened stream,
// a peer) before anything else reads it: the size words of it and of every
// nested descriptor, counts, bodies, names, payloads and nesting depth must
// fit what the bytes hold, and the value it describes must stay below the
// data size limit. bigEndian: the bytes are in the stored order. 0 when the
// descriptor is sound, else 74. *size (when given) receives its real size.
[[nodiscard]] MgErr TDValidate(const uInt8 *bytes, int32 length, bool bigEndian, int32 *size = nullptr);
constexpr int32 kTDMaxDepth = 64;        // nesting depth of a valid descriptor
constexpr int32 kTDMaxDims = 64;         // dimensions of an array
constexpr int32 kTDMaxDataSize = 0x3FFFFFFF;  // in-place bytes of a value

// Byte order of stored descriptors. Every 16- and 32-bit field of a
// descriptor and of its nested descriptors is converted in place:
// direction 0 from the stored big-endian form (the type word then reads
// {flags, code}) to machine order, any other direction back. The layout is
// that of the given engine version: below 0x04502005 strings, paths and
// sub-strings have no bound word, below 0x07006054 the kind word of a DAQ
// channel stays in machine order. 0, or 116 for a descriptor that does not
// fit (a size below 4, odd, past its parent or, but for a top-level
// cluster, 0xFFFF; a count or a field past its descriptor; nesting deeper
// than kTDMaxDepth; an external-object kind outside 1 to 3), which is left
// unchanged.
//
// Within length bytes; a saturated top-level cluster ends where its
// elements end. *size (when given) receives the real size.
[[nodiscard]] MgErr TDStandardizeWithin(TypeDesc *td, int32 length, int32 direction, uInt32 version,
                                        int32 *size);
// Within the bytes the size word names. A saturated top-level cluster's
// elements are trusted to lie in the caller's block: descriptors from
// outside go through TDStandardizeWithin with the length that holds them.
[[nodiscard]] MgErr TDStandardizeFlat(TypeDesc *td, int32 direction, uInt32 version);
// At the mutation version, the version of the VI being loaded.
ZR_EXPORT [[nodiscard]] MgErr TDStandardize(TypeDesc *td, int32 direction);
// The same, for callers that computed from the mutation version whether
// the descriptor needs mutation (it is older than this engine) and has
// the old layout (no bound words); a mismatch is reported.
[[nodiscard]] MgErr TDStandardizeMutate(TypeDesc *td, int32 toStored, int32 needsMutation, int32 oldLayout);
