// Setting a value back to its type's default in place, reusing the
// handles it already holds.
#include <algorithm>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

MgErr ResetString(const TypeDesc *td, uInt8 *data) {
  UHandle h = LoadHandle(data);
  const int32 bound = TDGetI32(td, 4);
  if (BoundIsVariable(bound)) {
    // An empty string in a 4-byte handle, not null.
    if (h) {
      const MgErr err = DSSetHandleSize(h, 4);
      if (err) return err;
    } else {
      h = DSNewHandle(4);
      if (!h) return kErrMemFull;
      StoreHandle(data, h);
    }
    StoreField<int32>(*h, 0);
    return kErrNone;
  }
  if (!h) return InflateMissingDefData(td, data);
  const int32 n = BoundCount(bound);
  if (DSGetHandleSize(h) != n + 4) return kErrNone;  // not ours to fix
  if (BoundIsFixed(bound)) {
    std::memset(*h + 4, 0, size_t(n));
    StoreField<int32>(*h, n);
  } else {
    StoreField<int32>(*h, 0);
  }
  return kErrNone;
}

// Resets a value in place: strings, raw handles, paths and arrays keep
// their handles, a union starts again as its first alternative, variants
// are released and flat data is zeroed.
struct ResetWalk : DatumWalk<ResetWalk, MgErr> {
  // The one entry, arguments by value, so that the recursion runs through
  // one instantiation of VisitDatum.
  MgErr Visit(const TypeDesc *td, uInt8 *data) { return VisitDatum(*this, td, data); }

  MgErr String(const TypeDesc *td, uInt8 *data) { return ResetString(td, data); }
  MgErr AZHandle(const TypeDesc *, uInt8 *data) {
    UHandle h = LoadHandle(data);
    return h ? AZSetHandleSize(h, 0) : kErrNone;
  }
  MgErr Path(const TypeDesc *, uInt8 *data) {
    ::Path p = LoadHandle(data);
    if (p && !FEmptyPath(p)) return kErrMemFull;
    return kErrNone;
  }
  MgErr Array(const TypeDesc *td, uInt8 *data) {
    UHandle h = LoadHandle(data);
    const MgErr err = ResetToDefaultArrayData(td, &h);
    StoreHandle(data, h);
    return err;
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
    const int16 selector = LoadField<int16>(data);
    const int32 alternatives = TDGetU16(td, 4);
    if (selector < 0 || selector >= alternatives) return kErrArg;
    if (selector != 0 && TDHasHandles(td, 0)) {
      const int32 size = DataSize(td);
      DeflateData(NthTDPtr(td, selector), data, data + size);
      std::memset(data, 0, size_t(size));
    }
    return Visit(td + 6, data);
  }
  MgErr Variant(const TypeDesc *, uInt8 *data) {
    ZrVariant *v = LoadField<ZrVariant *>(data);
    if (v) ZrVariantDestroy(v, 1);
    StoreField<ZrVariant *>(data, nullptr);
    return kErrNone;
  }
  MgErr Measure(const TypeDesc *td, uInt8 *data) {
    const MeasureTypeInfo *record = MeasureTypeOfTD(td);
    return record ? record->SetDefault(td, data, kMeasureDefaultReinit) : Visit(td + 6, data);
  }
  MgErr Function(const TypeDesc *, uInt8 *) {
    DInternalWarn("ResetToDefaultData?");
    return kErrArg;
  }
  MgErr Flat(const TypeDesc *td, uInt8 *data) {
    std::memset(data, 0, size_t(DataSize(td)));
    return kErrNone;
  }
};

}  // namespace

MgErr ResetToDefaultData(const TypeDesc *td, void *value) {
  if (!td || !value) return kErrArg;
  return ResetWalk().Visit(td, static_cast<uInt8 *>(value));
}

MgErr ResetToDefaultArrayData(const TypeDesc *arrayTd, UHandle *array) {
  if (!arrayTd || !array) return kErrArg;
  const TypeDesc *td = TDPSkipNames(arrayTd);
  const ArrayShape shape = ShapeOf(td);
  if (shape.allEmptyOrVariable && shape.capacity == 0) {
    DeflateData(td, array, array + 1);
    return kErrNone;
  }
  // A variable dimension beside fixed or bounded ones: left as it is.
  if (shape.anyVariable) return kErrNone;
  if (!*array) {
    DWarn("ResetToDefaultArrayData?");
    return kErrArg;
  }
  const TypeDesc *element = TDPArrayElement(td);
  const int32 size = DataSize(element);
  if (shape.overflow || (size > 0 && shape.capacity >= kMaxArrayBytes / size)) return kErrMemFull;
  UHandle h = *array;
  for (int32 i = 0; i < shape.dims; ++i) {
    const int32 word = TDGetI32(td, 6 + 4 * i);
    StoreField<int32>(*h + 4 * i, BoundIsFixed(word) ? BoundCount(word) : 0);
  }
  const int32 header = AlignDatum(element, 4 * shape.dims);
  const int32 count = int32(std::min<int64_t>(shape.capacity, ElementsHeld(DSGetHandleSize(h), header, size)));
  if (!TDHasHandles(element, 0)) {
    std::memset(*h + header, 0, size_t(size) * size_t(count));
    return kErrNone;
  }
  for (int32 i = 0; i < count; ++i) {
    const MgErr err = ResetToDefaultData(element, *h + header + i * size);
    if (err) return err;
  }
  return kErrNone;
}
