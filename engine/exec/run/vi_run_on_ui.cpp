// What runs of VIs hand to the main thread, handled there: the end of a
// top-level run, a call that suspends, a call finished with work for the
// main thread, a panel showing a call, and a VI reference to destroy. The
// panel around a call, error reports and remote aborts are the main event
// procedure's.
#include "exec/kernel/exec_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/ds_buffers.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/panel_windows.h"
#include "zr/subvi.h"
#include "zr/thread.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"

namespace {
ThMutex *Rights(UPtr ds) { return DSEntryRecord(ds)->rights; }

void EnQRunning(QE *qe) {
  if (qe->runningCtx && qe->runningCtx->preq)
    EnQ(qe->runningCtx->preq, qe);
  else
    SchedQE(qe);
}

void UnreserveAfterRun(UPtr ds, VI *vi) {
  DSReserveUnreserve(ds, false);
  VIMarkIdle(vi);
  UnreserveSubVIs(vi);
}

// Code 22: a VI reference that was marked closing away from the main
// thread is destroyed here (its close operation, outside the lock). An id
// that names no reference any more, one not marked closing, or one that a
// call still uses (the last call closes it) is left alone.
void DestroyClosingVIRef(uInt32 id) {
  ThMutex *lock = VIRefMutex();
  if (!lock) return;
  ThMutexAcquire(lock);
  ZRVIRef *ref = ResolveVIRef(id);
  const bool destroy = ref && (ref->flags & kVIRefClosing) && ref->useCount == 0;
  ThMutexRelease(lock);
  if (destroy) (void)ref->ops->close(ref);
}

// The bytes the data-space zone holds (0 when its statistics fail).
int32 DSZoneBytes() {
  MemStatRec stats{};
  return DSMemStats(&stats) == kErrNone ? stats.totAllocSize : 0;
}
}  // namespace

void VIFinishedOnUI(UPtr ds) {
  VI *vi = DSOwnerVI(ds);
  bool aborted;
  {
    ExecLockHold hold(Rights(ds));
    aborted = DSField<uInt8>(ds, ZR_DS_ABORTED) != 0;
  }
  if (vi->kind == kVIKindProxyCaller) {
    if (!aborted) return;
    ExecLockHold hold(Rights(ds));
    DSField<uInt8>(ds, ZR_DS_ABORTED) = 0;
    DSField<uInt8>(ds, ZR_DS_RUN_STATE) = 0;
    DSEntryElement(ds)->kind = 0;
    DSEntryElement(ds)->state = 0;
    return;
  }
  if (aborted || !(vi->instrState & kInstrPaused) || VIPanelIsLocked(vi)) {
    vi->instrState &= ~kInstrPaused;
    if (aborted) {
      // What was registered to run after a reset runs first.
      RunIdleCleanupProcs(vi);
      ExecLockHold hold(Rights(ds));
      DSField<uInt8>(ds, ZR_DS_ABORTED) = 0;
    }
    {
      // A reset that came after the run's last stage has nothing left to
      // stop: nothing would clear its marks, and its wait would not end.
      ExecLockHold hold(Rights(ds));
      DSField<uInt8>(ds, ZR_DS_RUN_STATE) = 0;
      ClearElementKinds(ds);
    }
    UnreserveAfterRun(ds, vi);
    RunCleanupProcs(vi);
    (void)IdleCheck();
    return;
  }
  // The pause button was down at the end of a normal run: it starts over.
  {
    ExecLockHold hold(Rights(ds));
    DSField<uInt8>(ds, ZR_DS_RUN_STATE) = 0;
  }
  RunCleanupProcs(vi);
  DSReserveUnreserve(ds, false);
  DSReserveUnreserve(ds, true);
  StartRootClump(ds, vi->priority, 1);
}

int32 PauseOnUI(UPtr ds) {
  VI *vi = DSOwnerVI(ds);
  QE *entry = DSEntryElement(ds);
  int32 result;
  {
    ExecLockHold hold(Rights(ds));
    QE *table = DSField<QE *>(ds, ZR_DS_ELEMENTS);
    for (int32 i = 0; table && i < DSField<int32>(ds, ZR_DS_ELEMENT_COUNT); ++i) table[i].kind = 0;
    if (entry->kind == kQEKindResetting && !DSField<uInt8>(ds, ZR_DS_RESET_WITHOUT_ELEMENT)) {
      entry->state = kQEStateFailed;
      result = 0;
    } else {
      if (entry->kind == kQEKindResetting) entry->state = 0;
      DSField<uInt8>(ds, ZR_DS_PENDING_BREAK) = 1;
      result = 1;
    }
  }
  if (result == 1) {
    VISetSuspended(vi);
    ExecLockHold hold(Rights(ds));
    ++DSField<int32>(ds, ZR_DS_RUN_COUNT);
    entry->kind = 0;
  } else {
    VISetResuming(vi);
  }
  return result;
}

void FinishCallOnUI(UPtr ds, QE *element) {
  uInt8 &request = DSField<uInt8>(ds, ZR_DS_DEALLOC_REQUEST);
  if (request || AnxiousDeallocation()) {
    const int32 before = DSZoneBytes();
    (void)CodeReleaseBuffersMsg(ds);
    DPrintf("Anxious deallocation recovered %d bytes.", int(before - DSZoneBytes()));
    DSField<uInt8>(ds, ZR_DS_BUFFERS_RELEASED) = 1;
    request &= uInt8(~1u);
  }
  if (element) EnQRunning(element);
}

void CallRunStateOnUI(VI *vi) {
  if (!vi) return;
  if (VICallerPaused(vi))
    VISetPausedByCaller(vi);
  else
    (void)VIReserve(vi, 1);
}

extern "C" void OpenPanelOnCall(UPtr ds) {
  VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  if (vi && !(vi->viFlags & kVIReentrant)) (void)OpenFrontPanel(vi, 0, 0, 1);
}

void MarkPanelAndClearDebug(VI *vi) { VIClearDebugFlag(vi); }

bool HandleRunCode(const WEventRec *event) {
  const int32 code = event->GetI32(kVIEventCode);
  void *object = event->GetPtr(kVIEventObject);
  UPtr ds = static_cast<UPtr>(object);
  QE *element = reinterpret_cast<QE *>(intptr_t(event->GetI32(kVIEventWords)));
  switch (code) {
    case kRunCodeFinished:
      VIFinishedOnUI(ds);
      return true;
    case kRunCodeSuspend:
      (void)PauseOnUI(ds);
      return true;
    case kRunCodeFinishCall:
      FinishCallOnUI(ds, element);
      return true;
    case kRunCodeDestroyVIRef:
      DestroyClosingVIRef(uInt32(uintptr_t(object)));
      return true;
    default:
      return false;
  }
}
