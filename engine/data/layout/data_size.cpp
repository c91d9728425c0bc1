// In-place size and bit size of a value, from its descriptor.
#include <algorithm>

#include "data/layout/layout.h"
#include "zr/codegen_target.h"
#include "zr/data_size.h"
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

int32 LargestElement(const TypeDesc *td) {
  int32 largest = 0;
  const TypeDesc *element = td + 6;
  for (int32 n = TDGetU16(td, 4); n > 0; --n, element = TDPNext(element)) largest = std::max(largest, DataSize(element));
  return largest;
}

}  // namespace

int32 DataSize(const TypeDesc *td) {
  td = TDPSkipMeasure(td);
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::Void: case TypeCode::EmptyWrap:
      return 0;
    case TypeCode::I8: case TypeCode::U8: case TypeCode::Boolean:
      return 1;
    case TypeCode::I16: case TypeCode::U16: case TypeCode::boolU16Code:
      return 2;
    case TypeCode::I32: case TypeCode::U32: case TypeCode::SGL:
    case TypeCode::String: case TypeCode::handleCode: case TypeCode::Path: case TypeCode::String2:
    case TypeCode::CString: case TypeCode::PString: case TypeCode::DAQChannel:
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::ZrVariant:
    case TypeCode::Refnum: case TypeCode::Refnum71: case TypeCode::Refnum72:
    case TypeCode::Ptr80: case TypeCode::Ptr81: case TypeCode::PtrWrap:
      return 4;
    case TypeCode::DBL:
      return 8;
    case TypeCode::SubString:
      return 12;
    case TypeCode::SubArray:
      return 4 + 8 * TDGetU16(td, 4);
    case TypeCode::Cluster:
      return ClusterRule(td, TDGetU16(td, 4), true);
    case TypeCode::UnionType:
      return LargestElement(td);
    case TypeCode::FixedBytes: case TypeCode::OpaqueBlock:
      return TDGetI32(td, 4);
    case TypeCode::InPlaceWrap:
      return DataSize(td + 4);
    case TypeCode::OptionalType:
      return ClusterRule(td, TDGetU16(td, 4) ? 1 : 0, false);
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) == 1) return 4;
      DInternalWarn("datasize external object kind %d", int(TDGetU16(td, 4)));
      return 0;
    case TypeCode::FunctionType: case TypeCode::ReservedF2:
      DInternalWarn("what's caller doing?");
      return 4;
    default:
      if (code > TypeCode::CXTUnit) DInternalWarn("datasize unknown type 0x%x", unsigned(code));
      return NumericSize(code);
  }
}

namespace {

// Bit sizes can pass 32 bits for large arrays and byte blocks; they are
// summed in 64 bits and saturate at the largest i32.
constexpr int64_t kMaxBits = 0x7FFFFFFF;
int64_t Saturate(int64_t bits) { return bits > kMaxBits ? kMaxBits : bits; }

int64_t BitSize(const TypeDesc *td);

int64_t BitClusterRule(const TypeDesc *cluster, int32 count) {
  int64_t offset = 0;
  const TypeDesc *element = cluster + 6;
  for (int32 i = 0; i < count; ++i, element = TDPNext(element))
    offset = Saturate(AlignDatum(element, int32(offset)) + BitSize(element));
  return AlignDatum(cluster, int32(offset));
}

int64_t BitSize(const TypeDesc *td) {
  td = TDPSkipMeasure(td);
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::Boolean:
      return 1;
    case TypeCode::I8: case TypeCode::U8: case TypeCode::EB:
      return 8;
    case TypeCode::I16: case TypeCode::U16: case TypeCode::EW: case TypeCode::boolU16Code:
      return 16;
    case TypeCode::I32: case TypeCode::U32: case TypeCode::SGL: case TypeCode::EL: case TypeCode::SGLUnit:
    case TypeCode::Path: case TypeCode::CString: case TypeCode::PString: case TypeCode::PtrArray:
    case TypeCode::ZrVariant: case TypeCode::Refnum: case TypeCode::Ptr80: case TypeCode::Ptr81:
    case TypeCode::PtrWrap:
      return 32;
    case TypeCode::I64: case TypeCode::U64: case TypeCode::DBL: case TypeCode::CSG:
    case TypeCode::DBLUnit: case TypeCode::CSGUnit:
      return 64;
    case TypeCode::EXT: case TypeCode::CDB: case TypeCode::EXTUnit: case TypeCode::CDBUnit:
      return 128;
    case TypeCode::CXT: case TypeCode::CXTUnit:
      return 256;
    case TypeCode::SubString:
      return 96;
    case TypeCode::Void: case TypeCode::String: case TypeCode::handleCode: case TypeCode::String2:
    case TypeCode::DAQChannel: case TypeCode::EmptyWrap:
      return 0;
    case TypeCode::Array: case TypeCode::SubArray: {
      const int32 count = TDArrayFixedCount(td);
      if (count == -1) return 0;
      return Saturate(BitSize(TDPArrayElement(td)) * (count & 0x7FFFFFFF));
    }
    case TypeCode::Cluster:
      return BitClusterRule(td, TDGetU16(td, 4));
    case TypeCode::UnionType: {
      int64_t largest = 0;
      const TypeDesc *element = td + 6;
      for (int32 n = TDGetU16(td, 4); n > 0; --n, element = TDPNext(element)) largest = std::max(largest, BitSize(element));
      return largest;
    }
    case TypeCode::FixedBytes: case TypeCode::OpaqueBlock:
      return Saturate(8 * int64_t(TDGetI32(td, 4)));
    case TypeCode::InPlaceWrap:
      return BitSize(td + 4);
    case TypeCode::OptionalType:
      return BitClusterRule(td, TDGetU16(td, 4) ? 1 : 0);
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) == 1) return 32;
      DInternalWarn("bit size external object kind %d", int(TDGetU16(td, 4)));
      return 0;
    case TypeCode::FunctionType: case TypeCode::ReservedF2:
      DInternalWarn("what's caller doing?");
      return 32;
    default:
      if (code > TypeCode::CXTUnit) DInternalWarn("datasize unknown type 0x%x", unsigned(code));
      return 8 * NumericSize(code);
  }
}

}  // namespace

int32 TDBitSize(const TypeDesc *td) { return int32(BitSize(td)); }
