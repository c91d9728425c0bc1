// Opening and closing application and VI references by id, for the
// execution engine, call-by-reference nodes and the VI server; and the
// conversions of rectangles and points between the engine's order and the
// order of the VI-server interfaces.
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/thread.h"
#include "zr/vi_ref_holds.h"
#include "zr/vi_refs.h"

MgErr CloseAppRef(uInt32 appRef) {
  ZRAppRef *ref = ResolveZRAppRef(appRef);
  return ref ? ref->ops->close(ref) : kErrArg;
}

namespace {

// What both opens share: the out-parameter and the name buffer cleared,
// the name checked, the application resolved; open calls its operation.
template <typename Open>
MgErr OpenVIRef(uInt32 appRef, bool emptyName, uInt32 *viRef, PStr nameBuffer, Open open) {
  uInt8 localBuffer[256];
  PStr buffer = nameBuffer ? nameBuffer : localBuffer;
  buffer[0] = 0;
  if (viRef) *viRef = 0;
  if (emptyName || !viRef) return kErrArg;
  ZRAppRef *app = ResolveZRAppRef(appRef);
  if (!app) return kErrBadAppRef;
  ZRVIRef *record = nullptr;
  const MgErr err = open(app, &record, buffer);
  if (err != kErrNone) return err;
  *viRef = record->id;
  return kErrNone;
}

}  // namespace

MgErr AppOpenVIRefByName(uInt32 appRef, ConstPStr viName, uInt32 options, int32 a, int32 b, uInt32 *viRef,
                         PStr nameBuffer, int32 c) {
  const bool empty = !viName || viName[0] == 0;
  return OpenVIRef(appRef, empty, viRef, nameBuffer, [&](ZRAppRef *app, ZRVIRef **record, PStr buffer) {
    return app->ops->openVIRefByName(appRef, viName, options, a, b, record, buffer, c);
  });
}

MgErr AppOpenVIRefByPath(uInt32 appRef, Path path, uInt32 options, int32 a, int32 b, uInt32 *viRef,
                         PStr nameBuffer, int32 c) {
  const bool empty = !path || FIsEmptyPath(path);
  return OpenVIRef(appRef, empty, viRef, nameBuffer, [&](ZRAppRef *app, ZRVIRef **record, PStr buffer) {
    return app->ops->openVIRefByPath(appRef, path, options, a, b, record, buffer, c);
  });
}

MgErr CloseVIRef(uInt32 viRef) {
  ThMutex *lock = VIRefMutex();
  if (!lock) return kErrBadVIRef;
  ThMutexAcquire(lock);
  ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || (ref->flags & kVIRefClosing)) {
    ThMutexRelease(lock);
    return kErrBadVIRef;
  }
  if (ref->flags & kVIRefNotClosedHere) {
    ThMutexRelease(lock);
    return kErrNone;
  }
  ref->flags |= kVIRefClosing;
  const bool closeNow = ref->useCount == 0;
  ThMutexRelease(lock);
  // The close operation may call back into the layer: it runs unlocked,
  // and on the main thread.
  return closeNow ? VIRefCloseUnused(viRef, ref) : kErrNone;
}

void RectSwapHV(const Rect *in, Rect *out) {
  const Rect r = *in;
  *out = Rect{r.left, r.top, r.right, r.bottom};
}

void LRectSwapHV(const LRect *in, LRect *out) {
  const LRect r = *in;
  *out = LRect{r.left, r.top, r.right, r.bottom};
}

uInt32 PointToULong(Point point) { return uInt32(uInt16(point.v)) << 16 | uInt16(point.h); }
int32 PointToLong(Point point) { return int32(PointToULong(point)); }

void FillVIRefRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotCloseAppRef, RoutineAddress(CloseAppRef)},
      {kSlotCloseVIRef, RoutineAddress(CloseVIRef)},
  };
  PutSlotRoutines(table, slots);
}
