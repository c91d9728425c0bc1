// The stages of a subVI call of a data space's entry element: copying the
// inputs in, opening and closing the callee's panel, suspending, copying
// the indicators out and the call's end. Each answers what the compiled
// code does next.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/subvi.h"
#include "zr/update_queue.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr int32 kErrNoPanel = 26;
// What a stage answers the compiled code. Stage 19 is the exception: ErrorReturn uses the same
// return type for a code address to continue at.
enum : uintptr_t { kStageParked = 0, kStageProceed = 1, kStageReset = 2, kStageWaitPanel = 3, kStageComplete = 4 };

// A call whose element was to park until the main thread handles a code
// that could not be posted would never resume: it fails instead, with the
// element's state and code address as they were before parking.
uintptr_t FailUnposted(QE *qe, uInt8 state, uintptr_t code) {
  qe->state = state;
  qe->code = code;
  qe->stage = 16;
  return kStageReset;
}

bool Resetting(UPtr ds) { return DSEntryElement(ds)->kind == kQEKindResetting; }

// Copies every controller of a list in; a failure ends the list with the
// call failed (stage 16) and the error reported.
bool CopyListIn(UPtr ds, QE *qe, int32 countWord, bool second) {
  const ControllerList list = DSList(ds, countWord);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index < 0 || index >= DSControllerCount(ds)) continue;
    FPDCO *c = DSController(ds, index);
    // On the second pass a controller is copied only when the data space needs the stage or the
    // controller has a panel update; with neither, its panelWaiting mark is dropped here, as no
    // copy follows.
    if (second) {
      if (!DSByte(ds, ZR_DS_NEEDS_STAGE) && !c->panelUpdate) {
        FPDCOTransfer(ds, c)->panelWaiting = 0;
        continue;
      }
      if (c->flagsByte & 0x08) continue;
    }
    if (const MgErr err = ControllerCopyIn(ds, index, nullptr)) {
      qe->stage = 16;
      // The report reads a source of zero or below as a negated controller index, so index 3 goes
      // out as -3.
      ReportRunError(ds, qe, err, -index);
      return false;
    }
  }
  return true;
}

uintptr_t CallStage9(UPtr ds, QE *qe, bool fromStage8) {
  if (Resetting(ds) && !DSByte(ds, ZR_DS_RESET_WITHOUT_ELEMENT)) return kStageReset;
  uInt8 &open = DSByte(ds, ZR_DS_OPEN_PANEL);
  if (!open && !DSByte(ds, ZR_DS_SUSPEND)) return kStageProceed;
  // Bit 8 is read before the mask removes it: an open byte of 10 is posted with word 1 and becomes
  // 2, or 0 when stage 8 finds the panel already open.
  const bool handedEight = (open & 8) != 0;
  open &= 2;
  if (fromStage8 && DSByte(ds, ZR_DS_PANEL_OPEN)) open = 0;
  const uInt8 state = qe->state;
  // State and stage change before the post, so that the main thread finds the element already
  // waiting and the call goes on at stage 10. The former state is kept for FailUnposted.
  qe->state = 3;
  qe->stage = 10;
  if (PostRunCode(kRunCodeOpenPanel, ds, intptr_t(qe), handedEight ? 1 : 0) != kErrNone)
    return FailUnposted(qe, state, qe->code);
  return kStageParked;
}

uintptr_t CallStage8(UPtr ds, QE *qe, bool noNine) {
  if (!DSByte(ds, ZR_DS_CALLER_FLAGS)) DWarn("subroutine not to run top level");
  // The second list is tried only after the first went in whole. Its result can be dropped because
  // a failure leaves stage 16, which is tested below.
  if (CopyListIn(ds, qe, kLayoutFirstInputs, false) && !noNine) (void)CopyListIn(ds, qe, kLayoutSecondInputs, true);
  ClearChangedBytes(ds);
  if (noNine) return kStageProceed;
  if (qe->stage == 16) return kStageReset;
  return CallStage9(ds, qe, true);
}

bool ValueWaitingForPanel(UPtr ds) {
  const ControllerList list = DSList(ds, kLayoutRequired);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index >= 0 && index < DSControllerCount(ds) &&
        FPDCOTransfer(ds, DSController(ds, index))->diagramWaiting)
      return true;
  }
  return false;
}

// The record behind aux holds the resume offset in word 1, the error code in word 2 and the source
// in word 3; a code of 0 gives way to the running context's error. A subroutine continues at the
// returned address; any other element is marked failed, keeps the address in its code field and
// gets 0.
uintptr_t ErrorReturn(UPtr ds, QE *qe) {
  const int32 *record = reinterpret_cast<const int32 *>(qe->aux);
  if (!record) return 0;
  int32 code = record[2];
  if (!code && qe->runningCtx) code = qe->runningCtx->error;
  const uintptr_t resume = DSCodeBase(ds) + uInt32(record[1]);
  ReportRunError(ds, qe, code, record[3]);
  if (DSByte(ds, ZR_DS_SUBROUTINE)) {
    if (qe->runningCtx && qe->runningCtx->held) qe->runningCtx->held->state = kQEStateMarked;
    return resume;
  }
  qe->state = kQEStateFailed;
  qe->code = resume;
  return 0;
}

}  // namespace

uintptr_t RunCallStage(UPtr ds, QE *qe) {
  switch (qe->stage) {
    case 7:
      (void)ComputeCallOptions(ds);
      if (ValueWaitingForPanel(ds)) {
        // The stage moves on before the element is queued, so that its next pass copies the inputs
        // instead of testing for waiting values again.
        qe->stage = 8;
        (void)UpdateQueueAdd(ds, 0, qe->index, kUQSynchronize);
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
      if (Resetting(ds) && !DSByte(ds, ZR_DS_RESET_WITHOUT_ELEMENT)) return kStageReset;
      if (!DSField<void *>(ds, ZR_DS_PANEL_HEAP)) {
        DSByte(ds, ZR_DS_OPEN_PANEL) &= uInt8(~2u);
        ReportRunError(ds, qe, kErrNoPanel, 0);
        return kStageReset;
      }
      if (!DSByte(ds, ZR_DS_SUSPEND)) return kStageProceed;
      {
        // The element must already hold the resume address when the suspend code is posted; the
        // former address is kept in case the post is refused.
        const uintptr_t code = qe->code;
        qe->code = DSCodeBase(ds) + uInt32(DSLayout(ds)[kLayoutResume]);
        if (PostRunCode(kRunCodeSuspend, ds, intptr_t(qe), 0) != kErrNone) return FailUnposted(qe, qe->state, code);
      }
      return kStageParked;
    case 11: {
      if (Resetting(ds)) return kStageReset;
      const uInt8 state = qe->state;
      qe->stage = 12;
      qe->state = 4;
      if (DSByte(ds, ZR_DS_PANEL_OPEN) || DSByte(ds, ZR_DS_OPENED_FOR_CALL)) {
        if (PostRunCode(kRunCodeClosePanel, ds, intptr_t(qe), 0) != kErrNone)
          return FailUnposted(qe, state, qe->code);
        return kStageParked;
      }
      return kStageWaitPanel;
    }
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
      if (!DSByte(ds, ZR_DS_FINISH)) return kStageComplete;
      // Set before queueing, so that an element coming back after parking finds stage 15 and
      // completes; a nonzero answer from QueueCallFinish completes the call without parking.
      qe->stage = 15;
      return QueueCallFinish(ds) == 0 ? kStageParked : kStageComplete;
    case 19:
      return ErrorReturn(ds, qe);
    default:
      return 0;
  }
}

void ClearChangedBytes(UPtr ds) {
  const ControllerList list = DSList(ds, kLayoutChanged);
  for (int32 i = 0; i < list.count; ++i) {
    const int32 index = list.entries[i] & ~kConditionalBit;
    if (index >= 0 && index < DSControllerCount(ds))
      FPDCOTransfer(ds, DSController(ds, index))->changed = 0;
  }
}

