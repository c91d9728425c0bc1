// Comparing two values of one type. CompareData tells equal from unequal
// (its sign only says which byte differs first); values without handles
// are compared as one block of bytes. CompareNumeric gives the numeric
// order of two numbers.
#include <algorithm>

#include "data/layout/layout.h"
#include "zr/data_compare.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/variant.h"

namespace {

int32 Compare(const TypeDesc *td, const uInt8 *a, const uInt8 *b);

int32 CompareAZHandles(UHandle a, UHandle b) {
  const int32 sa = a ? AZGetHandleSize(a) : 0, sb = b ? AZGetHandleSize(b) : 0;
  if (sa == sb && sa != 0) return BlockCmp(*a, *b, sa);
  return sa - sb;
}

int32 CompareArrays(const TypeDesc *td, UHandle a, UHandle b) {
  const int32 dims = TDGetU16(td, 4);
  const int32 na = HandleCount(a, dims), nb = HandleCount(b, dims);
  if (na != nb) return na - nb;
  if (na <= 0) return 0;
  if (const int32 r = BlockCmp(*a, *b, 4 * dims)) return r;
  const TypeDesc *element = TDPArrayElement(td);
  const int32 header = AlignDatum(element, 4 * dims);
  const int32 size = DataSize(element);
  if (!TDHasHandlesForCopy(element)) return BlockCmp(*a + header, *b + header, size * na);
  for (int32 i = 0; i < na; ++i)
    if (const int32 r = Compare(element, *a + header + i * size, *b + header + i * size)) return r;
  return 0;
}

int32 CompareClusters(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
  if (!TDHasHandlesForCopy(td)) return BlockCmp(a, b, DataSize(td));
  int32 r = 0;
  ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
    r = Compare(e, a + offset, b + offset);
    return r != 0;
  });
  return r;
}

// An out-of-range selector is corrupt data: such a value is equal to
// nothing, and the data layer reports it instead of alerting the user.
int32 CompareUnions(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
  const int16 sa = LoadField<int16>(a), sb = LoadField<int16>(b);
  const int32 n = TDGetU16(td, 4);
  if (sa < 0 || sa >= n || sb < 0 || sb >= n) {
    DWarn("CompareData: union selector %d, %d of %d", int(sa), int(sb), int(n));
    return sa != sb ? sa - sb : 1;
  }
  if (sa != sb) return sa - sb;
  return Compare(NthTDPtr(td, sa), a, b);
}

int32 Compare(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  if (code >= 1 && code <= 30) return BlockCmp(a, b, NumericSize(code));
  switch (code) {
    case TypeCode::boolU16Code:
      return BlockCmp(a, b, 2);
    case TypeCode::Boolean:
      return BlockCmp(a, b, 1);
    case TypeCode::String:
    case TypeCode::String2:
    case TypeCode::DAQChannel:
      return LStrHandleCmp(LoadField<LStrHandle>(a), LoadField<LStrHandle>(b));
    case TypeCode::handleCode:
      return CompareAZHandles(LoadHandle(a), LoadHandle(b));
    case TypeCode::Path:
      return FPathCmpLexical(LoadHandle(a), LoadHandle(b));
    case TypeCode::SubString:
    case TypeCode::SubArray:
      DWarn("CompareData for subtypes should be implemented correctly.");
      return BlockCmp(a, b, DataSize(td));
    case TypeCode::Array:
      return CompareArrays(td, LoadHandle(a), LoadHandle(b));
    case TypeCode::Cluster:
    case TypeCode::OptionalType:
      return CompareClusters(td, a, b);
    case TypeCode::UnionType:
      return CompareUnions(td, a, b);
    case TypeCode::ZrVariant:
      return ZrVariantCompare(LoadField<const ZrVariant *>(a), LoadField<const ZrVariant *>(b));
    case TypeCode::MeasureType:
      return Compare(td + 6, a, b);
    case TypeCode::FixedBytes:
    case TypeCode::InPlaceWrap:
    case TypeCode::OpaqueBlock: {
      const int32 size = DataSize(td);
      return size ? BlockCmp(a, b, size) : 0;
    }
    case TypeCode::Refnum:
      return BlockCmp(a, b, 4);
    case TypeCode::ExtObject:
      DInternalWarn("CompareData: DS how to compare?");
      return 0;
    case TypeCode::Void:
    case TypeCode::EmptyWrap:
      return 0;
    default:
      DInternalWarn("CompareData: tc=0x%lx?", long(code));
      return 0;
  }
}

template <typename T>
int32 Order(const uInt8 *a, const uInt8 *b) {
  const T x = LoadField<T>(a), y = LoadField<T>(b);
  return x < y ? -1 : x == y ? 0 : 1;
}

// The x87 compare: a NaN on either side counts as less.
int32 FloatOrder(double x, double y) {
  if (x < y || x != x || y != y) return -1;
  return x == y ? 0 : 1;
}

}  // namespace

int32 CompareData(const TypeDesc *td, const void *a, const void *b) {
  if (!td || !a || !b) return 0;
  return Compare(td, static_cast<const uInt8 *>(a), static_cast<const uInt8 *>(b));
}

int32 CompareNumeric(const TypeDesc *td, const void *pa, const void *pb) {
  const uInt8 code = TDCode(TDPSkipNames(td));
  if (code < 1 || code > 30) {
    DInternalWarn("CompareNumeric: tc=0x%lx?", long(code));
    return 0;
  }
  if (!pa || !pb) {
    DInternalWarn("Null passed to CompareNumericForRing");
    return 0;
  }
  const uInt8 *a = static_cast<const uInt8 *>(pa), *b = static_cast<const uInt8 *>(pb);
  switch (code & ~0x10) {
    case kNumInt8: return Order<int8>(a, b);
    case kNumInt16: return Order<int16>(a, b);
    case kNumInt32: return Order<int32>(a, b);
    case kNumInt64: return Order<int64>(a, b);
    case kNumUInt8: return Order<uInt8>(a, b);
    case kNumUInt16: return Order<uInt16>(a, b);
    case kNumUInt32: return Order<uInt32>(a, b);
    case kNumUInt64: return Order<uInt64>(a, b);
    case kNumSingle: return FloatOrder(LoadField<float>(a), LoadField<float>(b));
    case kNumDouble: return FloatOrder(LoadField<double>(a), LoadField<double>(b));
    case kNumExtended: {
      double x, y;
      ConvertNum(kNumExtended, a, kNumDouble, &x);
      ConvertNum(kNumExtended, b, kNumDouble, &y);
      return FloatOrder(x, y);
    }
    default:
      DInternalWarn("what typecode did we get?");
      return BlockCmp(a, b, NumericSize(code));
  }
}
