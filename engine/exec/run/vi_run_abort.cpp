// Aborting a VI and the run window's pause and abort buttons on the local
// engine.
#include "zr/call_chain.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
UPtr OwnDataSpace(VI *vi) { return vi->dataSpace ? *vi->dataSpace : nullptr; }
bool Running(UPtr ds) { return DSField<uInt8>(ds, ZR_DS_RUN_STATE) != 0; }

// The outermost running data space of ds's call chain, following callers
// while they run and stopping below a suspended one; null when none runs.
UPtr TopCaller(UPtr ds) {
  UPtr top = nullptr;
  for (int32 depth = 0; ds && depth < kMaxCallerDepth; ++depth) {
    if (Running(ds)) top = ds;
    const VIEntryRec *record = DSEntryRecord(ds);
    if (record->tag != kTagVENT || !record->caller || !record->caller->dataSpace) break;
    UPtr up = record->caller->dataSpace;
    const VI *caller = DSOwnerVI(up);
    if (!caller || VIExecStateOf(caller->execState) == kVIStateSuspended) break;
    ds = up;
  }
  return top;
}
}  // namespace

MgErr AbortVI(UPtr ds, Bool32 wait) {
  VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  if (!vi) return kErrArg;
  switch (VIExecStateOf(vi->execState)) {
    case 2:
    case 6:
    case 9:
    case 14:
      // A proxy is reset like any other data space until a proxy layer
      // takes its callers.
      (void)Reset(ds, wait);
      return kErrNone;
    default:
      return kErrVINotRunnable;
  }
}

void AbortButtonAction(VI *vi) {
  UPtr ds = OwnDataSpace(vi);
  if (!ds) return;
  if (UPtr top = TopCaller(ds)) {
    (void)AbortVI(top, 0);
    return;
  }
  if (vi->instrState & kInstrPaused) (void)AbortVI(ds, 0);
}

MgErr PauseButtonAction(VI *vi) {
  const int32 state = VIExecStateOf(vi->execState);
  const bool paused = (vi->instrState & kInstrPaused) != 0;
  if (state == kVIStateBad || state == kVIStateReserved) return kErrNone;
  if (state == kVIStateSuspended && !VIResumable(vi)) return kErrNone;
  if (VIPanelIsLocked(vi) && state != kVIStateSuspended && !paused) return kErrNone;
  switch (state) {
    case 1:
    case 5:
    case 13:
      VIPauseOn(vi);
      if (UPtr ds = OwnDataSpace(vi)) {
        if (const MgErr err = StartVI(ds)) DPrintf("PauseButtonAction: \"%p\" did not start: %ld", VIName(vi), long(err));
      }
      break;
    case 2:
    case 6:
    case 14:
      if (paused)
        VIPauseOff(vi);
      else
        VIPauseOn(vi);
      break;
    case 7:
      if (paused) VIPauseOff(vi);
      ResumeVI(vi);
      break;
    case 9:
      if (paused) VIPauseOff(vi);
      if (UPtr ds = OwnDataSpace(vi)) (void)AbortVI(ds, 0);
      break;
    default:
      if (paused) VIPauseOff(vi);
      break;
  }
  return kErrNone;
}

void ClearDebugAction(VI *vi) {
  if (vi->instrState & kInstrDebugFlag) VIClearDebugFlag(vi);
}
