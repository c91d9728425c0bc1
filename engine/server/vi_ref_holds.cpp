// Holds on a VI reference across a call, and the close that comes due
// when the last one goes: the use count changes under "gVIRefMutex", the
// close runs outside it and on the main thread.
#include "zr/vi_ref_holds.h"

#include "zr/app.h"
#include "zr/events.h"
#include "zr/thread.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"

MgErr VIRefHold(uInt32 viRef) {
  ThMutex *lock = VIRefMutex();
  if (!lock) return kErrBadVIRef;
  const ThMutexLock hold(lock);
  ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || (ref->flags & kVIRefClosing)) return kErrBadVIRef;
  ++ref->useCount;
  return kErrNone;
}

void VIRefLetGo(uInt32 viRef) {
  ThMutex *lock = VIRefMutex();
  if (!lock) return;
  ZRVIRef *ref = nullptr;
  bool close = false;
  {
    const ThMutexLock hold(lock);
    ref = ResolveVIRef(viRef);
    if (!ref) return;
    if (ref->useCount > 0) --ref->useCount;
    close = ref->useCount == 0 && (ref->flags & kVIRefClosing);
  }
  if (close) (void)VIRefCloseUnused(viRef, ref);
}

MgErr VIRefCloseUnused(uInt32 viRef, ZRVIRef *ref) {
  if (ThIsMainThread()) return ref->ops->close(ref);
  // The event carries the id alone: the main thread resolves it again and
  // destroys the reference only while it is closing and unused.
  return WPostVIEvent(kRootWindow, kRunCodeDestroyVIRef, reinterpret_cast<void *>(uintptr_t(viRef)), 0, 0, 0);
}
