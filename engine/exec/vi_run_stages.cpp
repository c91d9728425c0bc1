// NormalVIRunProc, entry 0 of the standard table: the stages of a run of
// the root element (a top-level start and end, a proxy's start) and of a
// subVI call of the entry element. Run state, aborted flag and the entry
// element's kind are read and written under the data space's rights lock.
#include "exec/exec_internal.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/probes.h"
#include "zr/subvi.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
// A controller flag here. PointSlotsAtExt can be told to leave controllers that carry it alone.
constexpr uInt16 kSharesValue = 0x400;
// The direction bit that InitProxyDS puts in the second word of a plain output's entry. Inputs get
// no bit there and in-place connectors get the top bit, so ProxyStart leaves both as they are.
constexpr uInt32 kConnectorOut = 0x40000000;
constexpr uInt32 kCopyProxyValues = 0x08000000;
constexpr int32 kErrNoPanel = 26;
// Results handed back to the caller of the run procedure. The same return value also carries what
// the diagram entry returned (CallDiagram) or a code address (ErrorReturn).
enum : uintptr_t { kStageParked = 0, kStageProceed = 1, kStageReset = 2, kStageWaitPanel = 3, kStageComplete = 4 };

ThMutex *Rights(UPtr ds) { return DSEntryRecord(ds)->rights; }
QE *EntryElement(UPtr ds) { return &DSEntryRecord(ds)->entry; }
uInt8 &Byte(UPtr ds, int32 offset) { return DSField<uInt8>(ds, offset); }
uInt32 *Params(UPtr ds) { return DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE); }

// Points the value slot of each listed controller at its kCopyExt data. List entries may carry
// kConditionalBit, which is masked off to get the index. An index out of range is skipped, and so
// is a controller whose slotOffset is 0, since it has no slot. skipShared also passes over
// controllers flagged kSharesValue.
void PointSlotsAtExt(UPtr ds, int32 countWord, bool skipShared) {
  const ControllerList list = DSList(ds, countWord);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index < 0 || index >= DSControllerCount(ds)) continue;
    FPDCO *c = DSController(ds, index);
    if (!c->slotOffset || (skipShared && (c->flags & kSharesValue))) continue;
    DSField<UPtr>(ds, size_t(c->slotOffset)) = FPDCOData(ds, c, kCopyExt);
  }
}

void ClearChangedBytes(UPtr ds) {
  const ControllerList list = DSList(ds, kLayoutChanged);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index >= 0 && index < DSControllerCount(ds))
      FPDCOHeader(ds, DSController(ds, index))[ZR_XFER_CHANGED] = 0;
  }
}

// Enters the diagram through the procedure table of ds, on the context that qe runs on. ds need
// not be the element's own data space: ProxyStart passes the proxied one. Returns 0 without a
// table, a diagram entry or a running context.
uintptr_t CallDiagram(UPtr ds, QE *qe) {
  typedef void *ProcEntry;
  const ProcEntry *table = DSField<ProcEntry *>(ds, ZR_DS_PROC_TABLE);
  ExecCtx *ctx = qe->runningCtx;
  if (!table || !table[kProcDiagram] || !ctx) return 0;
  return zr_call_diagram_entry(uintptr_t(table[kProcDiagram]), ds, ctx);
}

// Callers hold the rights lock of ds, which guards the run state.
void StartRun(UPtr ds) {
  Byte(ds, ZR_DS_RUN_STATE) = 1;
  Byte(ds, ZR_DS_PRIORITY) = Byte(ds, ZR_DS_START_PRIORITY);
}

uintptr_t TopLevelStart(UPtr ds, QE *qe) {
  ExecLockAcquire(Rights(ds));
  // An aborted run never enters the diagram. It only posts the finished code, after the lock is
  // released, and the element's stage stays as it was.
  if (Byte(ds, ZR_DS_ABORTED)) {
    ExecLockRelease(Rights(ds));
    (void)PostRunCode(kRunCodeFinished, ds, intptr_t(qe), 0);
    return 0;
  }
  PointSlotsAtExt(ds, kLayoutTopLevelStart, false);
  PointSlotsAtExt(ds, kLayoutIndicators, true);
  ClearChangedBytes(ds);
  Byte(ds, ZR_DS_NEEDS_STAGE) = 1;
  Byte(ds, ZR_DS_OPEN_PANEL) = Byte(ds, ZR_DS_SUSPEND) = Byte(ds, ZR_DS_CALLER_FLAGS) = 0;
  StartRun(ds);
  // Set before the diagram is entered, so that the element's next pass through RootStage ends the
  // run instead of starting it again.
  qe->stage = 5;
  if (uInt32 *params = Params(ds)) params[ZR_PTAB_FLAGS / 4] = 0;
  ExecLockRelease(Rights(ds));
  return CallDiagram(ds, qe);
}

uintptr_t SynchronousEnd(UPtr ds, QE *qe);

// Runs the diagram of the proxied data space with the proxy's element. The proxy's output entries
// are first joined to the proxied table, either by copying the values or by redirecting the
// addresses. Run state, flags and lock are the proxy's own.
uintptr_t ProxyStart(UPtr ds, QE *qe) {
  UPtr proxied = DSField<UPtr>(ds, ZR_DS_PROXIED);
  ExecLockAcquire(Rights(ds));
  if (Byte(ds, ZR_DS_ABORTED)) {
    ExecLockRelease(Rights(ds));
    // SynchronousEnd takes the rights lock itself, so it is called only after the release. A
    // waiting caller is still answered when the run was aborted before it began.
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
    // Entries are pairs of words after the table header, address first, then direction and size
    // bits. Connector 3 therefore starts 6 words past the header.
    uInt32 *entry = mine + ZR_PTAB_ENTRIES / 4 + 2 * c->connector;
    const uInt32 *source = theirs + ZR_PTAB_ENTRIES / 4 + 2 * c->connector;
    if (!(entry[1] & kConnectorOut)) continue;
    // The low 28 bits of the second word are added to the address, and the top four bits are
    // masked off. For example, words 0x1000 and 0x40000010 give 0x1010.
    const uInt32 at = source[0] + (source[1] & 0x0FFFFFFF);
    if (mine[ZR_PTAB_FLAGS / 4] & kCopyProxyValues)
      (void)RunCopyProc(proxied, c, reinterpret_cast<const void *>(uintptr_t(at)),
                        reinterpret_cast<void *>(uintptr_t(entry[0])));
    else
      entry[0] = at;
  }
  // The low half becomes all ones and the high half is kept, so kCopyProxyValues survives:
  // 0x08000000 becomes 0x0800FFFF.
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
  // With fewer than two threads there is no other context to wake. The search stops at the first
  // context that awaits this element and has a wake event.
  for (int32 i = 0; preq->threads >= 2 && preq->contexts && i < preq->threads; ++i) {
    ExecCtx *other = preq->contexts[i];
    if (other && other->awaited == qe && other->wakeEvent) {
      (void)ThEventSignal(other->wakeEvent);
      return;
    }
  }
}

uintptr_t TopLevelEnd(UPtr ds, QE *qe) {
  (void)PostRunCode(kRunCodeFinished, ds, intptr_t(qe), 0);
  return 0;
}

// The end of a run that a synchronous caller waits for: its record takes
// the result and its thread is woken.
uintptr_t SynchronousEnd(UPtr ds, QE *qe) {
  SynchCallRec *waiter = DSField<SynchCallRec *>(ds, ZR_DS_SYNC_WAITER);
  // Without a waiting caller the run ends like a top-level one, and the run state and entry
  // element are not touched here.
  if (!waiter) return TopLevelEnd(ds, qe);
  ExecLockAcquire(Rights(ds));
  waiter->result = kSynchEndNormal;
  // A run that ends by reset reports that to the waiter. It also clears the aborted flag and the
  // entry element's kind and state, so that the reset does not carry over into a later call.
  if (qe->kind == kQEKindResetting) {
    waiter->result = kSynchEndReset;
    Byte(ds, ZR_DS_ABORTED) = 0;
    EntryElement(ds)->kind = 0;
    EntryElement(ds)->state = 0;
  }
  Byte(ds, ZR_DS_RUN_STATE) = 0;
  ExecLockRelease(Rights(ds));
  // The result and run state are written before the wake, so the woken thread finds them in place.
  WakeAwaitingThread(qe);
  return 0;
}

// The end of a probe's run: the probed element that waits for it is
// released, in state 7 when the probe's first value says so.
uintptr_t ProbeEnd(UPtr ds, QE *qe) {
  ExecLockAcquire(Rights(ds));
  qe->state = 0;
  qe->kind = 0;
  // Taken and cleared under the rights lock. ResetDS takes the same field in the same way, so only
  // one of the two gets the element and releases it.
  QE *probed = DSField<QE *>(ds, ZR_DS_PENDING_PROBE);
  DSField<QE *>(ds, ZR_DS_PENDING_PROBE) = nullptr;
  ExecLockRelease(Rights(ds));
  if (!probed) return 0;
  const uInt32 *params = Params(ds);
  // The first word of entry 0 is the address of the probe's first value. A nonzero first byte
  // there stops the probed element, whose state must be set before it is released.
  const uInt8 *first = params ? reinterpret_cast<const uInt8 *>(uintptr_t(params[ZR_PTAB_ENTRIES / 4])) : nullptr;
  if (first && *first) probed->state = kQEStateProbeStop;
  (void)ProbeBindDataSpace(ds, kCopyValue);
  ReleaseProbeElement(probed);
  return 0;
}

uintptr_t ProbeStart(UPtr ds, QE *qe) {
  ExecLockAcquire(Rights(ds));
  if (Byte(ds, ZR_DS_ABORTED)) {
    ExecLockRelease(Rights(ds));
    // An aborted probe still goes through its end, because the probed element would otherwise stay
    // waiting.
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

// Start stages pair with end stages: 0 leads to 5, 2 to 6 and 23 to 24. Each start stores its end
// stage before entering the diagram.
uintptr_t RootStage(UPtr ds, QE *qe) {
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

bool Resetting(UPtr ds) { return EntryElement(ds)->kind == kQEKindResetting; }

// Copies every controller of a list in; a failure ends the list with the
// call failed (stage 16) and the error reported.
bool CopyListIn(UPtr ds, QE *qe, int32 countWord, bool second) {
  const ControllerList list = DSList(ds, countWord);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index < 0 || index >= DSControllerCount(ds)) continue;
    FPDCO *c = DSController(ds, index);
    if (second) {
      // On the second list, a controller without panelUpdate is not copied when the data space
      // needs no stage. Only its panel-waiting byte is cleared.
      if (!Byte(ds, ZR_DS_NEEDS_STAGE) && !c->panelUpdate) {
        FPDCOHeader(ds, c)[ZR_XFER_PANEL_WAITING] = 0;
        continue;
      }
      if (c->flagsByte & 0x08) continue;
    }
    if (const MgErr err = ControllerCopyIn(ds, index, nullptr)) {
      qe->stage = 16;
      ReportRunError(ds, qe, err, -index);
      return false;
    }
  }
  return true;
}

uintptr_t CallStage9(UPtr ds, QE *qe, bool fromStage8) {
  // A reset made without an element (ResetDS with a null element) does not divert the call here.
  if (Resetting(ds) && !Byte(ds, ZR_DS_RESET_WITHOUT_ELEMENT)) return kStageReset;
  uInt8 &open = Byte(ds, ZR_DS_OPEN_PANEL);
  if (!open && !Byte(ds, ZR_DS_SUSPEND)) return kStageProceed;
  // Read before the mask below, which keeps only bit 2. An open value of 0x0A posts the code with
  // argument 1 and leaves 2 in the data space, or 0 when coming from stage 8 with the panel
  // already open.
  const bool handedEight = (open & 8) != 0;
  open &= 2;
  if (fromStage8 && Byte(ds, ZR_DS_PANEL_OPEN)) open = 0;
  qe->state = 3;
  qe->stage = 10;
  (void)PostRunCode(kRunCodeOpenPanel, ds, intptr_t(qe), handedEight ? 1 : 0);
  return kStageParked;
}

// noNine (stage 20) copies only the first input list and proceeds without the panel checks of
// stage 9.
uintptr_t CallStage8(UPtr ds, QE *qe, bool noNine) {
  if (!Byte(ds, ZR_DS_CALLER_FLAGS)) DWarn("subroutine not to run top level");
  if (CopyListIn(ds, qe, kLayoutFirstInputs, false) && !noNine) (void)CopyListIn(ds, qe, kLayoutSecondInputs, true);
  ClearChangedBytes(ds);
  if (noNine) return kStageProceed;
  // CopyListIn leaves stage 16 behind on failure, so this one test covers both lists.
  if (qe->stage == 16) return kStageReset;
  return CallStage9(ds, qe, true);
}

bool ValueWaitingForPanel(UPtr ds) {
  const ControllerList list = DSList(ds, kLayoutRequired);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index >= 0 && index < DSControllerCount(ds) &&
        FPDCOHeader(ds, DSController(ds, index))[ZR_XFER_DIAGRAM_WAITING])
      return true;
  }
  return false;
}

// The record at qe->aux holds the resume offset in word 1, the error code in word 2 and a value
// for the report in word 3. A zero code falls back to the error of the running context. A
// subroutine gets the resume address returned directly. Otherwise the element is marked failed and
// keeps the address in its code field.
uintptr_t ErrorReturn(UPtr ds, QE *qe) {
  const int32 *record = reinterpret_cast<const int32 *>(qe->aux);
  if (!record) return 0;
  int32 code = record[2];
  if (!code && qe->runningCtx) code = qe->runningCtx->error;
  const uintptr_t resume = DSCodeBase(ds) + uInt32(record[1]);
  ReportRunError(ds, qe, code, record[3]);
  if (Byte(ds, ZR_DS_SUBROUTINE)) {
    if (qe->runningCtx && qe->runningCtx->held) qe->runningCtx->held->state = kQEStateMarked;
    return resume;
  }
  qe->state = kQEStateFailed;
  qe->code = resume;
  return 0;
}

uintptr_t CallStage(UPtr ds, QE *qe) {
  switch (qe->stage) {
    case 7:
      (void)ComputeCallOptions(ds);
      if (ValueWaitingForPanel(ds)) {
        // Set before the element is queued, so that it comes back at stage 8 and does not repeat
        // this check.
        qe->stage = 8;
        (void)UpdateQueueAdd(ds, 0, qe->index, kUpdateSynchronise);
        return kStageParked;
      }
      qe->stage = 8;
      return CallStage8(ds, qe, false);
    case 8:
      return CallStage8(ds, qe, false);
    case 20:
      return CallStage8(ds, qe, true);
    case 9:
      return CallStage9(ds, qe, false);
    case 10:
      // Checked again because the element was parked after stage 9, and a reset may have started
      // meanwhile.
      if (Resetting(ds) && !Byte(ds, ZR_DS_RESET_WITHOUT_ELEMENT)) return kStageReset;
      if (!DSField<void *>(ds, ZR_DS_PANEL_HEAP)) {
        Byte(ds, ZR_DS_OPEN_PANEL) &= uInt8(~2u);
        ReportRunError(ds, qe, kErrNoPanel, 0);
        return kStageReset;
      }
      if (!Byte(ds, ZR_DS_SUSPEND)) return kStageProceed;
      qe->code = DSCodeBase(ds) + uInt32(DSLayout(ds)[kLayoutResume]);
      (void)PostRunCode(kRunCodeSuspend, ds, intptr_t(qe), 0);
      return kStageParked;
    case 11:
      // Unlike stages 9 and 10, a reset made without an element counts here too.
      if (Resetting(ds)) return kStageReset;
      qe->stage = 12;
      qe->state = 4;
      if (Byte(ds, ZR_DS_PANEL_OPEN) || Byte(ds, ZR_DS_OPENED_FOR_CALL)) {
        (void)PostRunCode(kRunCodeClosePanel, ds, intptr_t(qe), 0);
        return kStageParked;
      }
      return kStageWaitPanel;
    case 12:
      return kStageWaitPanel;
    case 15:
      return kStageComplete;
    case 16:
      return kStageReset;
    case 13:
      return CondIndicatorsOut(ds) == kErrNone ? kStageComplete : kStageParked;
    case 14:
      (void)CondIndicatorsOut(ds);
      if (!Byte(ds, ZR_DS_FINISH)) return kStageComplete;
      // Stored before the finish is queued, so a parked element completes on its next pass. A
      // nonzero result from QueueCallFinish completes the call at once.
      qe->stage = 15;
      return QueueCallFinish(ds) == 0 ? kStageParked : kStageComplete;
    case 19:
      return ErrorReturn(ds, qe);
    default:
      return 0;
  }
}
}  // namespace

extern "C" uintptr_t NormalVIRunProc(UPtr ds, QE *qe) {
  // An element of another data space is treated as stage 1, which only warns and returns 0.
  const uInt8 stage = qe->dataSpace == ds ? qe->stage : 1;
  switch (stage) {
    case 1:
      DWarn("NormalVIRunProc kcProcCallStage!!");
      return 0;
    case 3:
      DWarn("NormalVIRunProc kcProcRunningStage");
      return 0;
    case 4:
      DWarn("NormalVIRunProc kcProcReturnStage");
      return 0;
    default:
      break;
  }
  // The entry element carries subVI calls, and any other element of the data space goes through
  // the root stages.
  return qe == EntryElement(ds) ? CallStage(ds, qe) : RootStage(ds, qe);
}
