// Whether a value equals its type's default.
#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

bool AllZero(const uInt8 *data, int32 size) {
  for (int32 i = 0; i < size; ++i)
    if (data[i]) return false;
  return true;
}

// Whether a value equals its type's default: null or empty handles,
// named refnums that name nothing, flat data all zero.
struct IsDefaultWalk : DatumWalk<IsDefaultWalk, bool> {
  // The one entry, arguments by value, so that the recursion runs through
  // one instantiation of VisitDatum.
  bool Visit(const TypeDesc *td, const uInt8 *data) { return VisitDatum(*this, td, data); }

  // Only the count is read, so a bounded string preallocated with count 0 passes as default.
  bool String(const TypeDesc *, const uInt8 *data) {
    UHandle h = LoadHandle(data);
    return !h || LoadField<int32>(*h) == 0;
  }
  bool AZHandle(const TypeDesc *, const uInt8 *data) {
    UHandle h = LoadHandle(data);
    return !h || AZGetHandleSize(h) == 0;
  }
  bool Path(const TypeDesc *, const uInt8 *data) {
    ::Path p = LoadHandle(data);
    // Being empty is not enough: the path's leading 16-bit word must also say absolute.
    return !p || (FIsEmptyPath(p) && LoadField<int16>(*p) == kPathAbsolute);
  }
  bool Array(const TypeDesc *td, const uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (!h) return true;
    // Each dimension size must be 0. A 0 by 3 array is not default although it has no elements.
    for (int32 i = 0, dims = TDGetU16(td, 4); i < dims; ++i)
      if (LoadField<int32>(*h + 4 * i) != 0) return false;
    return true;
  }
  bool Cluster(const TypeDesc *td, const uInt8 *data) {
    // The visitor returns true at the first element that is not default, which ends the walk; the
    // result is then negated. A cluster without elements is default.
    return !ForEachElement(td, [&](const TypeDesc *e, int32 offset) { return !Visit(e, data + offset); });
  }
  // Only the first alternative is tested, the one InflateDefData fills in. A union without
  // alternatives is default.
  bool Union(const TypeDesc *td, const uInt8 *data) { return TDGetU16(td, 4) ? Visit(td + 6, data) : true; }
  bool Variant(const TypeDesc *, const uInt8 *data) { return ZrVariantIsDefault(LoadField<ZrVariant *>(data)) != 0; }
  bool Measure(const TypeDesc *td, const uInt8 *data) {
    const MeasureTypeInfo *record = MeasureTypeOfTD(td);
    // A flavour's own record decides, as its default need not be zero; without one, the descriptor
    // at td + 6 is tested.
    return record ? record->IsDefault(td, data) != 0 : Visit(td + 6, data);
  }
  bool Refnum(const TypeDesc *td, const uInt8 *data) {
    const int32 cookie = LoadField<int32>(data);
    switch (TDGetU16(td, 4)) {
      // Named references: default when they name nothing.
      case 14: case 15: case 21: return cookie == 0;
      // These kinds are not default even with a zero cookie.
      case 26: case 28: case 29: return false;
      case 1: return cookie == 0;
      // The remaining kinds count as default whatever their cookie holds.
      default: return true;
    }
  }
  bool ExtObject(const TypeDesc *td, const uInt8 *data) {
    // Matches InflateDefData, which leaves kind 1 as a null reference.
    if (TDGetU16(td, 4) == 1) return LoadField<void *>(data) == nullptr;
    DInternalWarn("IsDefaultDefaultValue extdatakind=0x%lx", long(TDGetU16(td, 4)));
    return true;
  }
  bool Function(const TypeDesc *, const uInt8 *) {
    DInternalWarn("IsDefaultDefaultValue?");
    return true;
  }
  bool Flat(const TypeDesc *td, const uInt8 *data) { return AllZero(data, DataSize(td)); }
};

}  // namespace

// Null arguments answer 0, not default. SizeStored turns a 1 into flag 0x08, which keeps the
// element out of the defaults stream, so a wrong 1 would lose its value.
int32 IsDefaultDefaultValue(const TypeDesc *td, const void *data) {
  if (!td || !data) return 0;
  return IsDefaultWalk().Visit(td, static_cast<const uInt8 *>(data)) ? 1 : 0;
}
