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

int32 CompareAZHandles(UHandle a, UHandle b) {
  const int32 sa = a ? AZGetHandleSize(a) : 0, sb = b ? AZGetHandleSize(b) : 0;
  if (sa == sb && sa != 0) return BlockCmp(*a, *b, sa);
  return sa - sb;
}

// Compares two values of one type: flat data byte by byte (a block at a
// time where no handles are inside), handles by what they hold. Codes
// without a comparison warn and compare equal.
struct CompareWalk : DatumWalk<CompareWalk, int32> {
  // The one entry, arguments by value, so that the recursion runs through
  // one instantiation of VisitDatum.
  int32 Visit(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return VisitDatum(*this, td, a, b); }

  int32 Empty(const TypeDesc *, const uInt8 *, const uInt8 *) { return 0; }
  int32 Number(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return BlockCmp(a, b, NumericSize(TDCode(td))); }
  int32 Boolean16(const TypeDesc *, const uInt8 *a, const uInt8 *b) { return BlockCmp(a, b, 2); }
  int32 Boolean(const TypeDesc *, const uInt8 *a, const uInt8 *b) { return BlockCmp(a, b, 1); }
  int32 String(const TypeDesc *, const uInt8 *a, const uInt8 *b) {
    return LStrHandleCmp(LoadField<LStrHandle>(a), LoadField<LStrHandle>(b));
  }
  int32 AZHandle(const TypeDesc *, const uInt8 *a, const uInt8 *b) {
    return CompareAZHandles(LoadHandle(a), LoadHandle(b));
  }
  int32 Path(const TypeDesc *, const uInt8 *a, const uInt8 *b) { return FPathCmpLexical(LoadHandle(a), LoadHandle(b)); }
  int32 SubString(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
    DWarn("CompareData for subtypes should be implemented correctly.");
    return BlockCmp(a, b, DataSize(td));
  }
  int32 SubArray(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return SubString(td, a, b); }
  int32 Array(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
    return ArrayHandles(td, LoadHandle(a), LoadHandle(b));
  }
  int32 Cluster(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
    if (!TDHasHandlesForCopy(td)) return BlockCmp(a, b, DataSize(td));
    int32 r = 0;
    ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
      r = Visit(e, a + offset, b + offset);
      return r != 0;
    });
    return r;
  }
  // An out-of-range selector is corrupt data: such a value is equal to
  // nothing, and the data layer reports it instead of alerting the user.
  int32 Union(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
    const int16 sa = LoadField<int16>(a), sb = LoadField<int16>(b);
    const int32 n = TDGetU16(td, 4);
    if (sa < 0 || sa >= n || sb < 0 || sb >= n) {
      DWarn("CompareData: union selector %d, %d of %d", int(sa), int(sb), int(n));
      return sa != sb ? sa - sb : 1;
    }
    if (sa != sb) return sa - sb;
    return Visit(NthTDPtr(td, sa), a, b);
  }
  int32 Variant(const TypeDesc *, const uInt8 *a, const uInt8 *b) {
    return ZrVariantCompare(LoadField<const ZrVariant *>(a), LoadField<const ZrVariant *>(b));
  }
  int32 Refnum(const TypeDesc *, const uInt8 *a, const uInt8 *b) { return BlockCmp(a, b, 4); }
  int32 ExtObject(const TypeDesc *, const uInt8 *, const uInt8 *) {
    DInternalWarn("CompareData: DS how to compare?");
    return 0;
  }
  // Fixed and opaque blocks, in-place wrappers.
  int32 Flat(const TypeDesc *td, const uInt8 *a, const uInt8 *b) {
    const int32 size = DataSize(td);
    return size ? BlockCmp(a, b, size) : 0;
  }
  // Pointers, the reserved codes, function types and what is no type code.
  int32 NoComparison(const TypeDesc *td, const uInt8 *, const uInt8 *) {
    DInternalWarn("CompareData: tc=0x%lx?", long(TDCode(td)));
    return 0;
  }
  int32 Pointer(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return NoComparison(td, a, b); }
  int32 Reserved(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return NoComparison(td, a, b); }
  int32 Function(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return NoComparison(td, a, b); }
  int32 Unknown(const TypeDesc *td, const uInt8 *a, const uInt8 *b) { return NoComparison(td, a, b); }

  // Element counts first, then the dimension sizes, then the elements.
  int32 ArrayHandles(const TypeDesc *td, UHandle a, UHandle b) {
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
      if (const int32 r = Visit(element, *a + header + i * size, *b + header + i * size)) return r;
    return 0;
  }
};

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
  return CompareWalk().Visit(td, static_cast<const uInt8 *>(a), static_cast<const uInt8 *>(b));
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
