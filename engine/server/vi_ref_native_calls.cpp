// The end of a native call made through a VI reference: the call count
// drops, and the last call of a reference that is closing has the main
// thread destroy it.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/thread.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"
#include "zr/vi_server_ops.h"

extern "C" MgErr VIRefFinishNativeCall(uInt32 viRef) {
  ThMutex *lock = VIRefMutex();
  ZRVIRef *ref = nullptr;
  bool destroy = false;
  if (lock) {
    ThMutexAcquire(lock);
    ref = ResolveVIRef(viRef);
    if (ref) {
      if (ref->useCount > 0) --ref->useCount;
      destroy = ref->useCount == 0 && (ref->flags & kVIRefClosing);
    }
    ThMutexRelease(lock);
  }
  if (!ref) {
    DPrintf("VIRefFinishNativeCall: bad viRef");
    return kErrGeneric;
  }
  if (destroy) return WPostVIEvent(kRootWindow, kRunCodeDestroyVIRef, reinterpret_cast<void *>(uintptr_t(viRef)), 0, 0, 0);
  return kErrNone;
}
