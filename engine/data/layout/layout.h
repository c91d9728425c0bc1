// How typed values lie in memory, and the one walk over them that sizes,
// defaults, releases, copies, compares, flattens and writes XML share.
//
// Every type code belongs to one DatumKind; VisitDatum calls the walk's
// handler for the kind of the descriptor it is given, and DatumWalk gives
// the handlers that most walks share (names skipped, measurements walked
// as their inner value, flat kinds handled as bytes). Values are packed
// without padding on i386, so handles and pointers inside them are read
// and written byte-wise.
#pragma once

#include <array>
#include <cstring>
#include <utility>

#include "zr/data_size.h"
#include "zr/type_desc.h"

// ---- Reading and writing fields of a value ----
//
// Each is one move, inlined also into loops built for an instruction set
// of their own (SSE2), into which the compiler inlines a function only
// when told to.

template <typename T>
[[gnu::always_inline]] inline T LoadField(const void *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
[[gnu::always_inline]] inline void StoreField(void *p, T v) {
  std::memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline UHandle LoadHandle(const void *p) { return LoadField<UHandle>(p); }
[[gnu::always_inline]] inline void StoreHandle(void *p, UHandle h) { StoreField(p, h); }

// ---- Kinds of datum ----

enum class DatumKind : uInt8 {
  Empty,      // no bytes: Void, the empty wrapper
  Number,     // codes 1 to 30: integers, reals, complex numbers, enums, reals with unit
  Boolean16,  // the old 16-bit Boolean (value in bit 15)
  Boolean,    // one byte
  String,     // handle to {i32 count, bytes}: String, String2, DAQ channel
  AZHandle,   // a relocatable handle of raw bytes
  Path,
  Pointer,    // a pointer the value does not own: C and Pascal strings, pointer arrays and wrappers
  SubString,  // {pointer, i32 offset, i32 length}
  Array,      // handle to {i32 sizes per dimension, elements}
  SubArray,   // {pointer, {i32 count, i32 stride} per dimension}
  Cluster,    // elements one after another at their aligned offsets
  Optional,   // a cluster of at most one element
  Union,      // the selected alternative in place, its first i16 the selector
  Variant,    // pointer to a variant
  Measure,    // a measurement: the value of the descriptor at offset 6
  Block,      // a fixed count of bytes: fixed and opaque blocks
  InPlace,    // the value of the descriptor at offset 4, in place
  Refnum,     // i32 cookie
  Reserved,   // 4-byte codes no walk reads: the later refnums and raw pointers
  ExtObject,  // external object (kind 1 is an automation pointer)
  Function,   // a function type or the reserved code beside it: no value
  Named,      // a named type wrapping another
  Unknown,    // not a type code
};

namespace layout_detail {
constexpr std::array<DatumKind, 256> BuildKindTable() {
  std::array<DatumKind, 256> t{};
  for (auto &k : t) k = DatumKind::Unknown;
  for (int c = 1; c <= 30; ++c) t[c] = DatumKind::Number;
  t[TypeCode::Void] = t[TypeCode::EmptyWrap] = DatumKind::Empty;
  t[TypeCode::boolU16Code] = DatumKind::Boolean16;
  t[TypeCode::Boolean] = DatumKind::Boolean;
  t[TypeCode::String] = t[TypeCode::String2] = t[TypeCode::DAQChannel] = DatumKind::String;
  t[TypeCode::handleCode] = DatumKind::AZHandle;
  t[TypeCode::Path] = DatumKind::Path;
  t[TypeCode::CString] = t[TypeCode::PString] = t[TypeCode::PtrArray] = t[TypeCode::PtrWrap] = DatumKind::Pointer;
  t[TypeCode::SubString] = DatumKind::SubString;
  t[TypeCode::Array] = DatumKind::Array;
  t[TypeCode::SubArray] = DatumKind::SubArray;
  t[TypeCode::Cluster] = DatumKind::Cluster;
  t[TypeCode::OptionalType] = DatumKind::Optional;
  t[TypeCode::UnionType] = DatumKind::Union;
  t[TypeCode::ZrVariant] = DatumKind::Variant;
  t[TypeCode::MeasureType] = DatumKind::Measure;
  t[TypeCode::FixedBytes] = t[TypeCode::OpaqueBlock] = DatumKind::Block;
  t[TypeCode::InPlaceWrap] = DatumKind::InPlace;
  t[TypeCode::Refnum] = DatumKind::Refnum;
  t[TypeCode::Refnum71] = t[TypeCode::Refnum72] = t[TypeCode::Ptr80] = t[TypeCode::Ptr81] = DatumKind::Reserved;
  t[TypeCode::ExtObject] = DatumKind::ExtObject;
  t[TypeCode::FunctionType] = t[TypeCode::ReservedF2] = DatumKind::Function;
  t[TypeCode::NamedType] = DatumKind::Named;
  return t;
}
inline constexpr std::array<DatumKind, 256> kKindOfCode = BuildKindTable();
}  // namespace layout_detail

constexpr DatumKind KindOfCode(uInt8 code) { return layout_detail::kKindOfCode[code]; }
inline bool IsStringCode(uInt8 code) { return KindOfCode(code) == DatumKind::String; }

// ---- The walk ----

// Calls walk.K(td, args...) for the kind K of td's own code (a named type
// reaches walk.Named: nothing is skipped here).
template <typename Walk, typename... Args>
inline decltype(auto) VisitDatum(Walk &walk, const TypeDesc *td, Args &&...args) {
  switch (KindOfCode(TDCode(td))) {
    case DatumKind::Empty: return walk.Empty(td, std::forward<Args>(args)...);
    case DatumKind::Number: return walk.Number(td, std::forward<Args>(args)...);
    case DatumKind::Boolean16: return walk.Boolean16(td, std::forward<Args>(args)...);
    case DatumKind::Boolean: return walk.Boolean(td, std::forward<Args>(args)...);
    case DatumKind::String: return walk.String(td, std::forward<Args>(args)...);
    case DatumKind::AZHandle: return walk.AZHandle(td, std::forward<Args>(args)...);
    case DatumKind::Path: return walk.Path(td, std::forward<Args>(args)...);
    case DatumKind::Pointer: return walk.Pointer(td, std::forward<Args>(args)...);
    case DatumKind::SubString: return walk.SubString(td, std::forward<Args>(args)...);
    case DatumKind::Array: return walk.Array(td, std::forward<Args>(args)...);
    case DatumKind::SubArray: return walk.SubArray(td, std::forward<Args>(args)...);
    case DatumKind::Cluster: return walk.Cluster(td, std::forward<Args>(args)...);
    case DatumKind::Optional: return walk.Optional(td, std::forward<Args>(args)...);
    case DatumKind::Union: return walk.Union(td, std::forward<Args>(args)...);
    case DatumKind::Variant: return walk.Variant(td, std::forward<Args>(args)...);
    case DatumKind::Measure: return walk.Measure(td, std::forward<Args>(args)...);
    case DatumKind::Block: return walk.Block(td, std::forward<Args>(args)...);
    case DatumKind::InPlace: return walk.InPlace(td, std::forward<Args>(args)...);
    case DatumKind::Refnum: return walk.Refnum(td, std::forward<Args>(args)...);
    case DatumKind::Reserved: return walk.Reserved(td, std::forward<Args>(args)...);
    case DatumKind::ExtObject: return walk.ExtObject(td, std::forward<Args>(args)...);
    case DatumKind::Function: return walk.Function(td, std::forward<Args>(args)...);
    case DatumKind::Named: return walk.Named(td, std::forward<Args>(args)...);
    case DatumKind::Unknown: break;
  }
  return walk.Unknown(td, std::forward<Args>(args)...);
}

// The handlers most walks share. A walk derives from DatumWalk<itself,
// the type its handlers return>, defines Flat (a datum without handles, handled as its bytes) and the
// kinds that hold handles (String, AZHandle, Path, Array, Cluster, Union,
// Variant), and overrides whatever else it treats apart. Visit is the
// walk's entry and recursion point; a walk may redefine it to check
// bounds or flags before dispatching.
template <typename Derived, typename Result>
struct DatumWalk {
  template <typename... A>
  Result Visit(const TypeDesc *td, A &&...a) {
    return VisitDatum(Self(), td, std::forward<A>(a)...);
  }
  template <typename... A>
  Result Named(const TypeDesc *td, A &&...a) {
    return Self().Visit(TDPSkipNames(td), std::forward<A>(a)...);
  }
  template <typename... A>
  Result Measure(const TypeDesc *td, A &&...a) {
    return Self().Visit(td + 6, std::forward<A>(a)...);
  }
  template <typename... A>
  Result Optional(const TypeDesc *td, A &&...a) {
    return Self().Cluster(td, std::forward<A>(a)...);
  }
#define ZR_FLAT_BY_DEFAULT(Kind)                                 \
  template <typename... A>                                       \
  Result Kind(const TypeDesc *td, A &&...a) {                    \
    return Self().Flat(td, std::forward<A>(a)...);               \
  }
  ZR_FLAT_BY_DEFAULT(Empty)
  ZR_FLAT_BY_DEFAULT(Number)
  ZR_FLAT_BY_DEFAULT(Boolean16)
  ZR_FLAT_BY_DEFAULT(Boolean)
  ZR_FLAT_BY_DEFAULT(Pointer)
  ZR_FLAT_BY_DEFAULT(SubString)
  ZR_FLAT_BY_DEFAULT(SubArray)
  ZR_FLAT_BY_DEFAULT(Block)
  ZR_FLAT_BY_DEFAULT(InPlace)
  ZR_FLAT_BY_DEFAULT(Refnum)
  ZR_FLAT_BY_DEFAULT(Reserved)
  ZR_FLAT_BY_DEFAULT(ExtObject)
  ZR_FLAT_BY_DEFAULT(Function)
  ZR_FLAT_BY_DEFAULT(Unknown)
#undef ZR_FLAT_BY_DEFAULT

 private:
  Derived &Self() { return static_cast<Derived &>(*this); }
};

// ---- Layout rules ----

// Byte sizes of the numeric type codes by their low four bits: I8 1, I16 2,
// I32 4, I64 8, U8 1, U16 2, U32 4, U64 8, SGL 4, DBL 8, EXT 10, CSG 8,
// CDB 16, CXT 20; enums and floats with unit share the table.
inline int32 NumericSize(uInt8 code) {
  static constexpr uInt8 kSize[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 10, 8, 16, 20, 0};
  return kSize[code & 0x0F];
}

// Cluster mode 2 rounds a cluster to 8 bytes when its first element is a
// DBL, EXT, CDB or CXT.
inline bool LeadsWithWideFloat(const TypeDesc *cluster) {
  if (TDGetU16(cluster, 4) == 0) return false;
  const uInt8 code = TDCode(TDPSkipNames(cluster + 6));
  return code == TypeCode::DBL || code == TypeCode::EXT || code == TypeCode::CDB || code == TypeCode::CXT;
}

// The elements a cluster or optional type lays out: all of a cluster's, at
// most one of an optional type's.
inline int32 LaidOutElements(const TypeDesc *td) {
  const int32 count = TDGetU16(td, 4);
  return TDCode(td) == TypeCode::OptionalType && count > 1 ? 1 : count;
}

// Calls visit(element, offset) for each element of a cluster or optional
// type, at the element's aligned offset in the value; stops when visit
// returns true and reports whether it did.
template <typename Visit>
bool ForEachElement(const TypeDesc *td, Visit visit) {
  const int32 count = LaidOutElements(td);
  const TypeDesc *element = td + 6;
  int32 offset = 0;
  for (int32 i = 0; i < count; ++i, element = TDPNext(element)) {
    offset = AlignDatum(element, offset);
    if (visit(element, offset)) return true;
    offset += DataSize(element);
  }
  return false;
}

// The alternative a union's i16 selector chooses, or null when the
// selector is out of range.
inline const TypeDesc *SelectedAlternative(const TypeDesc *unionTd, const uInt8 *data) {
  const int16 selector = LoadField<int16>(data);
  if (selector < 0 || selector >= TDGetU16(unionTd, 4)) return nullptr;
  return NthTDPtr(unionTd, selector);
}

// Where an array handle's elements lie: after one i32 size per dimension,
// aligned for the element, each element DataSize bytes.
struct ArrayLayout {
  int32 dims;
  const TypeDesc *element;
  int32 header;
  int32 size;
};
inline ArrayLayout ArrayLayoutOf(const TypeDesc *array) {
  const int32 dims = TDGetU16(array, 4);
  const TypeDesc *element = TDPArrayElement(array);
  return {dims, element, AlignDatum(element, 4 * dims), DataSize(element)};
}

// What an array descriptor's dimension words say.
struct ArrayShape {
  int32 dims;
  bool anyVariable;
  bool allFixed;
  bool allEmptyOrVariable;  // every word -1 or a count of 0
  int64_t capacity;         // product of the counts (0 with a variable dimension)
  bool overflow;            // the product needs more than 29 bits
};

inline ArrayShape ShapeOf(const TypeDesc *array) {
  ArrayShape s{TDGetU16(array, 4), false, true, true, 1, false};
  for (int32 i = 0; i < s.dims; ++i) {
    const int32 word = TDGetI32(array, 6 + 4 * i);
    if (BoundIsVariable(word)) {
      s.anyVariable = true;
      s.allFixed = false;
      continue;
    }
    if (!BoundIsFixed(word)) s.allFixed = false;
    if (BoundCount(word) != 0) s.allEmptyOrVariable = false;
    s.capacity *= BoundCount(word);
    if (s.capacity >= (int64_t(1) << 29)) {
      // Clamped, so that further dimensions cannot overflow the product.
      s.overflow = true;
      s.capacity = int64_t(1) << 29;
    }
  }
  if (s.anyVariable) s.capacity = 0;
  return s;
}

// The element count an array handle's sizes give (-1 on overflow).
inline int32 HandleCount(UHandle array, int32 dims) {
  return array ? ArrayNumElts(dims, reinterpret_cast<const int32 *>(*array)) : 0;
}

// How many whole elements of size bytes the handle holds after header.
inline int32 ElementsHeld(int32 handleSize, int32 header, int32 size) {
  if (size <= 0) return 0x7FFFFFFF;
  return handleSize > header ? (handleSize - header) / size : 0;
}
