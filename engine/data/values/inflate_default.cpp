// Filling a value with its type's default data. Flat parts default to
// zero; variable strings and arrays to null handles; bounded and fixed
// ones get their handles preallocated to capacity.
#include <cstring>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"

namespace {

MgErr InflateString(const TypeDesc *td, uInt8 *data) {
  const int32 bound = TDGetI32(td, 4);
  if (BoundIsVariable(bound)) return kErrNone;
  const int32 n = BoundCount(bound);
  if (n >= kMaxArrayBytes) return kErrMemFull;
  UHandle h = DSNewHClr(size_t(n) + 4);
  if (!h) return kErrMemFull;
  StoreField<int32>(*h, BoundIsFixed(bound) ? n : 0);
  StoreHandle(data, h);
  return kErrNone;
}

// Fills a value with its type's default (its flat bytes already zero),
// or with missingOnly only the handles it lacks, keeping those it holds.
struct InflateWalk : DatumWalk<InflateWalk, MgErr> {
  explicit InflateWalk(bool missingOnly) : missingOnly(missingOnly) {}

  bool missingOnly;

  // The one entry, arguments by value, so that the recursion runs through
  // one instantiation of VisitDatum.
  MgErr Visit(const TypeDesc *td, uInt8 *data) { return VisitDatum(*this, td, data); }

  MgErr String(const TypeDesc *td, uInt8 *data) {
    return missingOnly && LoadHandle(data) ? kErrNone : InflateString(td, data);
  }
  MgErr AZHandle(const TypeDesc *, uInt8 *data) {
    if (missingOnly && LoadHandle(data)) return kErrNone;
    UHandle h = AZNewHandle(0);
    if (!h) return kErrMemFull;
    StoreHandle(data, h);
    return kErrNone;
  }
  MgErr Path(const TypeDesc *, uInt8 *data) {
    if (missingOnly && LoadHandle(data)) return kErrNone;
    ::Path p = FEmptyPath(nullptr);
    if (!p) return kErrMemFull;
    StoreHandle(data, p);
    return kErrNone;
  }
  MgErr Array(const TypeDesc *td, uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (missingOnly && h) return InflateExistingArray(td, h);
    return InflateArray(td, data);
  }
  MgErr Cluster(const TypeDesc *td, uInt8 *data) {
    MgErr err = kErrNone;
    ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
      err = Visit(e, data + offset);
      return err != kErrNone;
    });
    return err;
  }
  MgErr Union(const TypeDesc *td, uInt8 *data) {
    if (!TDGetU16(td, 4)) return kErrNone;
    // The default is the first alternative, whose first word is the
    // selector 0. A first alternative that starts with a handle instead
    // would change the selector and its handles could never be found
    // again: such a value stays zero, with null handles.
    const TypeDesc *first = td + 6;
    const bool selectorZero = LoadField<int16>(data) == 0;
    const MgErr err = Visit(first, data);
    if (selectorZero && LoadField<int16>(data) != 0) {
      DeflateData(first, data, data + DataSize(first));
      std::memset(data, 0, size_t(DataSize(first)));
    }
    return err;
  }
  MgErr Variant(const TypeDesc *, uInt8 *) { return kErrNone; }  // the null variant
  MgErr Measure(const TypeDesc *td, uInt8 *data) {
    // The flavour's record knows its default (a waveform's dt is 1.0).
    const MeasureTypeInfo *record = missingOnly ? nullptr : MeasureTypeOfTD(td);
    return record ? record->SetDefault(td, data, 0) : Visit(td + 6, data);
  }
  MgErr ExtObject(const TypeDesc *td, uInt8 *) {
    // Kind 1: the empty automation object is the null reference.
    if (TDGetU16(td, 4) == 1) return kErrNone;
    DInternalWarn("InflateDefDataHelp extdatakind=0x%lx", long(TDGetU16(td, 4)));
    return kErrArg;
  }
  MgErr Function(const TypeDesc *, uInt8 *) {
    DInternalWarn("InflateDefDataHelp?");
    return kErrArg;
  }
  MgErr Flat(const TypeDesc *, uInt8 *) { return kErrNone; }  // flat: zero bytes

  static MgErr InflateArray(const TypeDesc *td, uInt8 *data);
  static MgErr InflateExistingArray(const TypeDesc *td, UHandle h);
};

MgErr InflateWalk::InflateArray(const TypeDesc *td, uInt8 *data) {
  const ArrayShape shape = ShapeOf(td);
  const TypeDesc *element = TDPArrayElement(td);
  if (shape.overflow) return kErrMemFull;
  if (shape.capacity == 0 && shape.allEmptyOrVariable) return kErrNone;
  const int32 size = DataSize(element);
  if (size > 0 && shape.capacity >= kMaxArrayBytes / size) return kErrMemFull;
  const int32 header = AlignDatum(element, 4 * shape.dims);
  UHandle h = DSNewHClr(size_t(header) + size_t(size) * size_t(shape.capacity));
  if (!h) return kErrMemFull;
  int64_t counted = 1;
  for (int32 i = 0; i < shape.dims; ++i) {
    const int32 word = TDGetI32(td, 6 + 4 * i);
    const int32 n = BoundIsFixed(word) ? BoundCount(word) : 0;
    StoreField<int32>(*h + 4 * i, n);
    counted *= n;
  }
  StoreHandle(data, h);
  if (!TDHasHandles(element, 0)) return kErrNone;
  for (int64_t i = 0; i < counted; ++i) {
    const MgErr err = InflateWalk(false).Visit(element, *h + header + i * size);
    if (err) return err;
  }
  return kErrNone;
}

// Mode 1 on an array that exists: its counted elements fill what they
// miss.
MgErr InflateWalk::InflateExistingArray(const TypeDesc *td, UHandle h) {
  const TypeDesc *element = TDPArrayElement(td);
  if (!TDHasHandles(element, 0)) return kErrNone;
  const int32 dims = TDGetU16(td, 4);
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  int32 count = HandleCount(h, dims);
  const int32 held = ElementsHeld(DSGetHandleSize(h), header, size);
  if (count < 0 || count > held) count = held;
  for (int32 i = 0; i < count; ++i) {
    const MgErr err = InflateWalk(true).Visit(element, *h + header + i * size);
    if (err) return err;
  }
  return kErrNone;
}

}  // namespace

MgErr InflateDefData(const TypeDesc *td, void *data) {
  if (!td || !data) return kErrArg;
  std::memset(data, 0, size_t(DataSize(td)));
  return InflateWalk(false).Visit(td, static_cast<uInt8 *>(data));
}

MgErr InflateMissingDefData(const TypeDesc *td, void *data) {
  if (!td || !data) return kErrArg;
  return InflateWalk(true).Visit(td, static_cast<uInt8 *>(data));
}

MgErr InflateMissingDefDataAt(UHandle base, int32 offset, const TypeDesc *td) {
  if (!base || !*base) return kErrArg;
  return InflateMissingDefData(td, *base + offset);
}
