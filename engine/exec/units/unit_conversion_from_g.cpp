// The exported conversion of one value of a referenced control between
// the unit of its label and base units, for callers outside the engine.
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/obj_refs.h"
#include "zr/units.h"

namespace {
constexpr MgErr kNoUnitLabel = 1;
}  // namespace

MgErr UnitConversionFromG(const uInt32 *controlRef, const void *source, int32 direction, void *dest) {
  if (!controlRef || !source || !dest) return kErrArg;
  ObjHeap heap = nullptr;
  int32 object = 0;
  if (const MgErr err = ResolveControlRef(*controlRef, &heap, &object)) return err;
  if (!object) {
    DWarn("Object not found.");
    return kErrGeneric;
  }
  return UnitConvertNumbers(heap, object, source, direction, dest) ? kErrNone : kNoUnitLabel;
}
