// In-place size and bit size of a value, from its descriptor.
#include <algorithm>

#include "data/layout/layout.h"
#include "zr/codegen_target.h"
#include "zr/debug.h"

namespace {

// Elements laid out one after another, each at its aligned offset, the
// total aligned for the cluster itself.
int32 ClusterRule(const TypeDesc *cluster, int32 count, bool roundTo8) {
  int32 offset = 0;
  const TypeDesc *element = cluster + 6;
  for (int32 i = 0; i < count; ++i, element = TDPNext(element))
    offset = AlignDatum(element, offset) + DataSize(element);
  offset = AlignDatum(cluster, offset);
  if (roundTo8 && CurrentCodeGenTarget()->clusterAlignMode == 2 && offset % 8 && LeadsWithWideFloat(cluster))
    offset = (offset + 7) & ~7;
  return offset;
}

// Bytes a value occupies in place. Every handle, pointer, cookie and
// reference is 4 bytes on the i386 target.
struct SizeWalk : DatumWalk<SizeWalk, int32> {
  int32 Empty(const TypeDesc *) { return 0; }
  int32 Number(const TypeDesc *td) { return NumericSize(TDCode(td)); }
  int32 Boolean16(const TypeDesc *) { return 2; }
  int32 Boolean(const TypeDesc *) { return 1; }
  int32 Flat(const TypeDesc *) { return 4; }  // strings, handles, paths, pointers, arrays, variants, refnums
  int32 String(const TypeDesc *td) { return Flat(td); }
  int32 AZHandle(const TypeDesc *td) { return Flat(td); }
  int32 Path(const TypeDesc *td) { return Flat(td); }
  int32 Array(const TypeDesc *td) { return Flat(td); }
  int32 Variant(const TypeDesc *td) { return Flat(td); }
  int32 SubString(const TypeDesc *) { return 12; }
  int32 SubArray(const TypeDesc *td) { return 4 + 8 * TDGetU16(td, 4); }
  int32 Cluster(const TypeDesc *td) { return ClusterRule(td, TDGetU16(td, 4), true); }
  int32 Optional(const TypeDesc *td) { return ClusterRule(td, TDGetU16(td, 4) ? 1 : 0, false); }
  int32 Union(const TypeDesc *td) {
    int32 largest = 0;
    const TypeDesc *element = td + 6;
    for (int32 n = TDGetU16(td, 4); n > 0; --n, element = TDPNext(element))
      largest = std::max(largest, DataSize(element));
    return largest;
  }
  int32 Block(const TypeDesc *td) { return TDGetI32(td, 4); }
  int32 InPlace(const TypeDesc *td) { return DataSize(td + 4); }
  int32 ExtObject(const TypeDesc *td) {
    if (TDGetU16(td, 4) == 1) return 4;
    DInternalWarn("datasize external object kind %d", int(TDGetU16(td, 4)));
    return 0;
  }
  int32 Function(const TypeDesc *) {
    DInternalWarn("what's caller doing?");
    return 4;
  }
  int32 Unknown(const TypeDesc *td) {
    DInternalWarn("datasize unknown type 0x%x", unsigned(TDCode(td)));
    return NumericSize(TDCode(td));
  }
};

// Bit sizes can pass 32 bits for large arrays and byte blocks; they are
// summed in 64 bits and saturate at the largest i32.
constexpr int64_t kMaxBits = 0x7FFFFFFF;
int64_t Saturate(int64_t bits) { return bits > kMaxBits ? kMaxBits : bits; }

// Bits a value takes in the bit-packed form: numbers and Booleans at their
// width, pointers and cookies 32, variable parts nothing.
struct BitSizeWalk : DatumWalk<BitSizeWalk, int64_t> {
  int64_t Visit(const TypeDesc *td) { return VisitDatum(*this, TDPSkipMeasure(td)); }

  int64_t ClusterRule(const TypeDesc *cluster, int32 count) {
    int64_t offset = 0;
    const TypeDesc *element = cluster + 6;
    for (int32 i = 0; i < count; ++i, element = TDPNext(element))
      offset = Saturate(AlignDatum(element, int32(offset)) + Visit(element));
    return AlignDatum(cluster, int32(offset));
  }

  int64_t Empty(const TypeDesc *) { return 0; }
  int64_t Number(const TypeDesc *td) {
    // Extended reals take 128 bits, their complex pairs 256.
    switch (TDCode(td)) {
      case TypeCode::EXT: case TypeCode::EXTUnit: return 128;
      case TypeCode::CXT: case TypeCode::CXTUnit: return 256;
      default: return 8 * NumericSize(TDCode(td));
    }
  }
  int64_t Boolean16(const TypeDesc *) { return 16; }
  int64_t Boolean(const TypeDesc *) { return 1; }
  int64_t Flat(const TypeDesc *) { return 32; }  // paths, pointers, variants, refnums
  int64_t Path(const TypeDesc *td) { return Flat(td); }
  int64_t Variant(const TypeDesc *td) { return Flat(td); }
  int64_t String(const TypeDesc *) { return 0; }
  int64_t AZHandle(const TypeDesc *) { return 0; }
  int64_t SubString(const TypeDesc *) { return 96; }
  int64_t Array(const TypeDesc *td) {
    const int32 count = TDArrayFixedCount(td);
    if (count == -1) return 0;
    return Saturate(Visit(TDPArrayElement(td)) * (count & 0x7FFFFFFF));
  }
  int64_t SubArray(const TypeDesc *td) { return Array(td); }
  int64_t Cluster(const TypeDesc *td) { return ClusterRule(td, TDGetU16(td, 4)); }
  int64_t Optional(const TypeDesc *td) { return ClusterRule(td, TDGetU16(td, 4) ? 1 : 0); }
  int64_t Union(const TypeDesc *td) {
    int64_t largest = 0;
    const TypeDesc *element = td + 6;
    for (int32 n = TDGetU16(td, 4); n > 0; --n, element = TDPNext(element)) largest = std::max(largest, Visit(element));
    return largest;
  }
  int64_t Block(const TypeDesc *td) { return Saturate(8 * int64_t(TDGetI32(td, 4))); }
  int64_t InPlace(const TypeDesc *td) { return Visit(td + 4); }
  int64_t Reserved(const TypeDesc *td) {
    // The later refnums are unknown to the bit-packed form; the raw pointers are 32 bits.
    if (TDCode(td) == TypeCode::Ptr80 || TDCode(td) == TypeCode::Ptr81) return 32;
    return Unknown(td);
  }
  int64_t ExtObject(const TypeDesc *td) {
    if (TDGetU16(td, 4) == 1) return 32;
    DInternalWarn("bit size external object kind %d", int(TDGetU16(td, 4)));
    return 0;
  }
  int64_t Function(const TypeDesc *) {
    DInternalWarn("what's caller doing?");
    return 32;
  }
  int64_t Unknown(const TypeDesc *td) {
    const uInt8 code = TDCode(td);
    if (code > TypeCode::CXTUnit) DInternalWarn("datasize unknown type 0x%x", unsigned(code));
    return 8 * NumericSize(code);
  }
};

}  // namespace

int32 DataSize(const TypeDesc *td) {
  SizeWalk walk;
  return walk.Visit(TDPSkipMeasure(td));
}

int32 TDBitSize(const TypeDesc *td) {
  BitSizeWalk walk;
  return int32(walk.Visit(td));
}
