// The stages of a run of a data space's root element: a top-level start
// and end, a proxy's start, the end of a run that a synchronous caller
// waits for, and a probe's start and end. Run state, aborted flag and the
// entry element's kind are read and written under the data space's rights
// lock.
#include "exec/kernel/exec_internal.h"
#include "zr/fpdco.h"
#include "exec/run/probes.h"
#include "zr/subvi.h"
#include "zr/thread.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt32 kCopyProxyValues = 0x08000000;
constexpr uInt32 kConnectorOut = 0x40000000;

ThMutex *Rights(UPtr ds) { return DSEntryRecord(ds)->rights; }
uInt32 *Params(UPtr ds) { return DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE); }

void PointSlotsAtExt(UPtr ds, int32 countWord, bool skipShared) {
  const ControllerList list = DSList(ds, countWord);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index < 0 || index >= DSControllerCount(ds)) continue;
    FPDCO *c = DSController(ds, index);
    if (!c->slotOffset || (skipShared && (c->flags & kFPDCOSharesValue))) continue;
    DSField<UPtr>(ds, size_t(c->slotOffset)) = FPDCOData(ds, c, kCopyExt);
  }
}

uintptr_t CallDiagram(UPtr ds, QE *qe) {
  typedef void *ProcEntry;
  const ProcEntry *table = DSField<ProcEntry *>(ds, ZR_DS_PROC_TABLE);
  ExecCtx *ctx = qe->runningCtx;
  if (!table || !table[kProcDiagram] || !ctx) return 0;
  return zr_call_diagram_entry(uintptr_t(table[kProcDiagram]), ds, ctx);
}

// The end of a run goes to the main thread as code 6. A refused post (the
// main thread's event queue could not grow) is retried on the main thread:
// the element moves to the user-interface system's queue, which takes no
// memory, and this stage runs again there. Refused there too, the run ends
// at once as aborted, so its reservations are released and nothing waits
// for an event that never comes.
uintptr_t PostRunEnd(UPtr ds, QE *qe) {
  if (PostRunCode(kRunCodeFinished, ds, intptr_t(qe), 0) == kErrNone) return 0;
  const ExecCtx *ui = ExecUIContext();
  if (!ThIsMainThread() && ui && ui->preq) {
    EnQ(ui->preq, qe);
    return 0;
  }
  {
    ExecLockHold hold(Rights(ds));
    DSByte(ds, ZR_DS_ABORTED) = 1;
  }
  VIFinishedOnUI(ds);
  return 0;
}

void StartRun(UPtr ds) {
  DSByte(ds, ZR_DS_RUN_STATE) = 1;
  DSByte(ds, ZR_DS_PRIORITY) = DSByte(ds, ZR_DS_START_PRIORITY);
}

uintptr_t TopLevelStart(UPtr ds, QE *qe) {
  ExecLockAcquire(Rights(ds));
  if (DSByte(ds, ZR_DS_ABORTED)) {
    ExecLockRelease(Rights(ds));
    return PostRunEnd(ds, qe);
  }
  PointSlotsAtExt(ds, kLayoutTopLevelStart, false);
  PointSlotsAtExt(ds, kLayoutIndicators, true);
  ClearChangedBytes(ds);
  DSByte(ds, ZR_DS_NEEDS_STAGE) = 1;
  DSByte(ds, ZR_DS_OPEN_PANEL) = DSByte(ds, ZR_DS_SUSPEND) = DSByte(ds, ZR_DS_CALLER_FLAGS) = 0;
  StartRun(ds);
  qe->stage = 5;
  if (uInt32 *params = Params(ds)) params[ZR_PTAB_FLAGS / 4] = 0;
  ExecLockRelease(Rights(ds));
  return CallDiagram(ds, qe);
}

uintptr_t SynchronousEnd(UPtr ds, QE *qe);

uintptr_t ProxyStart(UPtr ds, QE *qe) {
  UPtr proxied = DSField<UPtr>(ds, ZR_DS_PROXIED);
  ExecLockAcquire(Rights(ds));
  if (DSByte(ds, ZR_DS_ABORTED)) {
    ExecLockRelease(Rights(ds));
    return SynchronousEnd(ds, qe);
  }
  uInt32 *mine = Params(ds);
  const uInt32 *theirs = proxied ? Params(proxied) : nullptr;
  const ControllerList start = proxied ? DSList(proxied, kLayoutTopLevelStart) : ControllerList{0, nullptr};
  for (int32 i = 0; mine && theirs && i < start.count; ++i) {
    const int32 index = start.entries[i] & ~kConditionalBit;
    if (index < 0 || index >= DSControllerCount(proxied)) continue;
    const FPDCO *c = DSController(proxied, index);
    if (c->connector < 0) continue;
    uInt32 *entry = mine + ZR_PTAB_ENTRIES / 4 + 2 * c->connector;
    const uInt32 *source = theirs + ZR_PTAB_ENTRIES / 4 + 2 * c->connector;
    if (!(entry[1] & kConnectorOut)) continue;
    const uInt32 at = source[0] + (source[1] & 0x0FFFFFFF);
    if (mine[ZR_PTAB_FLAGS / 4] & kCopyProxyValues)
      (void)RunCopyProc(proxied, c, reinterpret_cast<const void *>(uintptr_t(at)),
                        reinterpret_cast<void *>(uintptr_t(entry[0])));
    else
      entry[0] = at;
  }
  if (mine) mine[ZR_PTAB_FLAGS / 4] = (mine[ZR_PTAB_FLAGS / 4] & 0xFFFF0000u) | 0xFFFFu;
  StartRun(ds);
  qe->stage = 6;
  ExecLockRelease(Rights(ds));
  return proxied ? CallDiagram(proxied, qe) : 0;
}

// The thread of the element's system whose context waits for it is woken,
// unless the element runs on that context itself.
void WakeAwaitingThread(QE *qe) {
  const ExecCtx *ctx = qe->runningCtx;
  if (!ctx || ctx->awaited == qe || !ctx->preq) return;
  const PrEQ *preq = ctx->preq;
  for (int32 i = 0; preq->threads >= 2 && preq->contexts && i < preq->threads; ++i) {
    ExecCtx *other = preq->contexts[i];
    if (other && other->awaited == qe && other->wakeEvent) {
      (void)ThEventSignal(other->wakeEvent);
      return;
    }
  }
}

// The end of a top-level run. A root element that ends while being reset
// ends the run as aborted and leaves the reset.
uintptr_t TopLevelEnd(UPtr ds, QE *qe) {
  if (qe->kind == kQEKindResetting) {
    ExecLockHold hold(Rights(ds));
    DSByte(ds, ZR_DS_ABORTED) = 1;
    qe->kind = 0;
  }
  return PostRunEnd(ds, qe);
}

// The end of a run that a synchronous caller waits for: its record takes
// the result and its thread is woken.
uintptr_t SynchronousEnd(UPtr ds, QE *qe) {
  SynchCallRec *waiter = DSField<SynchCallRec *>(ds, ZR_DS_SYNC_WAITER);
  if (!waiter) return TopLevelEnd(ds, qe);
  ExecLockAcquire(Rights(ds));
  waiter->result = kSynchEndNormal;
  if (qe->kind == kQEKindResetting) {
    waiter->result = kSynchEndReset;
    DSByte(ds, ZR_DS_ABORTED) = 0;
    DSEntryElement(ds)->kind = 0;
    DSEntryElement(ds)->state = 0;
  }
  DSByte(ds, ZR_DS_RUN_STATE) = 0;
  ExecLockRelease(Rights(ds));
  WakeAwaitingThread(qe);
  return 0;
}

// The end of a probe's run: the probed element that waits for it is
// released, in state 7 when the probe's first value says so.
uintptr_t ProbeEnd(UPtr ds, QE *qe) {
  ExecLockAcquire(Rights(ds));
  qe->state = 0;
  qe->kind = 0;
  QE *probed = DSField<QE *>(ds, ZR_DS_PENDING_PROBE);
  DSField<QE *>(ds, ZR_DS_PENDING_PROBE) = nullptr;
  ExecLockRelease(Rights(ds));
  if (!probed) return 0;
  const uInt32 *params = Params(ds);
  const uInt8 *first = params ? reinterpret_cast<const uInt8 *>(uintptr_t(params[ZR_PTAB_ENTRIES / 4])) : nullptr;
  if (first && *first) probed->state = kQEStateProbeStop;
  (void)ProbeBindDataSpace(ds, kCopyValue);
  ReleaseProbeElement(probed);
  return 0;
}

uintptr_t ProbeStart(UPtr ds, QE *qe) {
  ExecLockAcquire(Rights(ds));
  if (DSByte(ds, ZR_DS_ABORTED)) {
    ExecLockRelease(Rights(ds));
    return ProbeEnd(ds, qe);
  }
  uInt32 *params = Params(ds);
  if (params) params[ZR_PTAB_FLAGS / 4] = 0xFFFF;
  qe->params = params;
  qe->stage = 24;
  StartRun(ds);
  ExecLockRelease(Rights(ds));
  return CallDiagram(ds, qe);
}

}  // namespace

uintptr_t RunRootStage(UPtr ds, QE *qe) {
  switch (qe->stage) {
    case 0:
      return TopLevelStart(ds, qe);
    case 2:
      return ProxyStart(ds, qe);
    case 5:
      return TopLevelEnd(ds, qe);
    case 6:
      return SynchronousEnd(ds, qe);
    case 23:
      return ProbeStart(ds, qe);
    case 24:
      return ProbeEnd(ds, qe);
    default:
      return 0;
  }
}

