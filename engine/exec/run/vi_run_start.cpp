// Starting a VI's top-level run on the local engine: the run command's
// checks of the VI's state, the run rights (marking the VI running,
// reserving its data space and subVIs, starting the threads its
// priorities need), the clearing of the panel's indicators and the start
// of the root element; continuing and
// resuming suspended VIs.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/ds_buffers.h"
#include "zr/editor.h"
#include "zr/fpdco.h"
#include "zr/panel_core.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr uInt32 kVI2RefreshPanelAtStart = 0x1000000;
constexpr int32 kAllPriorities = 5;

bool IsTopLevelKind(const VI *vi) { return vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt; }

// States in which a run is refused: running, reserved, or a suspended call
// being run again.
bool RefusesRun(int32 state) {
  switch (state) {
    case 2:
    case 4:
    case 6:
    case 8:
    case 9:
    case 14:
      return true;
    default:
      return false;
  }
}
bool StartsRun(int32 state) { return state == 1 || state == 5 || state == 13; }

// A returned element of a retry or resume starts afresh.
void ScheduleAfresh(QE *qe, const char *nullWarning) {
  if (!qe) {
    DWarn("%s", nullWarning);
    return;
  }
  qe->next = nullptr;
  qe->state = 0;
  qe->fireCount = 0;
  SchedQE(qe);
}

UPtr OwnDataSpace(VI *vi) { return vi->dataSpace ? *vi->dataSpace : nullptr; }
}  // namespace

MgErr VINotRunningError(const VI *vi) {
  const bool broken = VIExecStateOf(vi->execState) == kVIStateBad || (vi->viFlags & kVICompileBad);
  return broken ? kErrVIBroken : kErrVINotRunnable;
}

MgErr DoRunCommand(UPtr ds, Bool32 continueFlag, int32 mode) {
  VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  if (!vi) return kErrArg;
  const int32 state = VIExecStateOf(vi->execState);
  if (RefusesRun(state)) {
    DPrintf("DoRunCommand: \"%p\" can not be run. eState=0x%lx", VIName(vi), long(state));
    return kErrVINotRunnable;
  }
  if (vi->instrState & kInstrRefusesRun) return kErrVINotRunnable;
  if ((vi->viFlags & kVISubroutine) && state != kVIStateBad) return kErrWrongVIKind;
  if (!vi->fpHeap) {
    DPrintf("DoRunCommand: \"%p\" can not be run. fpHeap not open", VIName(vi));
    return kErrPanelNotOpen;
  }
  ReleaseKeyFocus(vi);
  if (VIPanelIsLocked(vi)) {
    DPrintf("DoRunCommand: \"%p\" can not be run. fp control error", VIName(vi));
    return kErrPanelControl;
  }
  if (state == kVIStateBad) {
    UpdateVIWindowStyle(vi);
    ShowMissingSubVIsAlert(vi);
    return kErrVIBroken;
  }
  if (StartsRun(state)) {
    // Without a target a VI that must run on one cannot run here.
    if ((vi->viFlags2 & kVI2RunLocally) && mode == 1) return kErrVIBroken;
    // Only top-level kinds start. A VI of another kind, or a refused start,
    // is answered as not running: the caller must not wait for its end.
    return IsTopLevelKind(vi) ? StartVI(ds) : kErrWrongVIKind;
  }
  if (state == kVIStateSuspended) {
    if (!continueFlag) return kErrVINotRunnable;
    ContinueVI(vi);
    return kErrNone;
  }
  DPrintf("DoRunCommand: \"%p\" unknown eState=0x%lx", VIName(vi), long(state));
  return kErrVINotRunnable;
}

MgErr StartVI(UPtr ds) {
  VI *vi = DSOwnerVI(ds);
  const bool topLevel = IsTopLevelKind(vi);
  if (topLevel && vi->fpHeap && (vi->viFlags2 & kVI2RefreshPanelAtStart)) FPRefreshAllFromDS(vi->fpHeap, ds);
  if (const MgErr err = LocalGoRights(vi, ds)) return err;
  // The run starts with its panel's indicators at their defaults: nothing a
  // run before it showed is left on the panel.
  if (topLevel && vi->fpHeap) ClearIndicators(vi->fpHeap);
  StartRootClump(ds, vi->priority, 1);
  return kErrNone;
}

MgErr LocalGoRights(VI *vi, UPtr ds) {
  const bool topLevel = IsTopLevelKind(vi);
  const int32 state = VIExecStateOf(vi->execState);
  if (topLevel && RefusesRun(state)) {
    DPrintf("LocalGoRights: \"%p\" can not be run. eState=0x%lx", VIName(vi), long(state));
    return kErrVINotRunnable;
  }
  if (VIPrepareRun(vi, topLevel)) return 1;
  uInt32 *params = DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE);
  if (topLevel && !params) {
    DWarn("'%p' was trying to execute when it had not been compiled correctly", VIName(vi));
    return kErrVINotRunnable;
  }
  VIMarkRunning(vi);
  if (!topLevel) return kErrNone;
  params[ZR_PTAB_FLAGS / 4] = 0;
  DSField<uInt8>(ds, ZR_DS_EXEC_SYSTEM) = uInt8(vi->execSystem);
  DSField<uInt8>(ds, ZR_DS_PRIORITY) = uInt8(vi->priority);
  PropagatePriority(vi);
  DSReserveUnreserve(ds, true);
  ReserveSubVIs(vi);
  StartESysThreadsForVIs(kAllPriorities);
  return kErrNone;
}

void ReserveSubVIs(VI *vi) {
  for (int32 i = vi->subVIs.Count() - 1; i >= 0; --i) {
    VI *sub = *vi->subVIs.At(i);
    // A subVI reserved before (also through a cycle of calls) already
    // reserved its own subVIs.
    if (VIReserve(sub, 0) == 1) ReserveSubVIs(sub);
  }
}

void UnreserveSubVIs(VI *vi) {
  for (int32 i = vi->subVIs.Count() - 1; i >= 0; --i) {
    VI *sub = *vi->subVIs.At(i);
    if (sub->reservations > 0 && VIUnreserve(sub) == 0) UnreserveSubVIs(sub);
  }
}

void StartRootClump(UPtr ds, int32 priority, Bool32 schedule) {
  DSField<uInt8>(ds, ZR_DS_START_PRIORITY) = uInt8(priority);
  QE *root = DSRootElement(ds);
  root->next = nullptr;
  {
    ExecLockHold hold(DSEntryRecord(ds)->rights);
    DSField<uInt8>(ds, ZR_DS_RUN_STATE) = 8;
    DSField<uInt8>(ds, ZR_DS_ABORTED) = 0;
  }
  root->params = DSField<void *>(ds, ZR_DS_PARAM_TABLE);
  DSField<int32>(ds, ZR_DS_RESET_RESULT) = 0;
  CodeGoMsg(ds, root);
  if (schedule) SchedQE(root);
}

void StartVIUnchecked(UPtr ds) {
  VI *vi = DSOwnerVI(ds);
  VIMarkRunning(vi);
  StartRootClump(ds, vi->priority, 1);
}

void ContinueVI(VI *vi) {
  VISetRetrying(vi);
  UPtr ds = OwnDataSpace(vi);
  if (!ds) return;
  ScheduleAfresh(CodeRetryMsg(ds, DSEntryElement(ds)), "CodeRetryMsg returned NULL");
}

void ResumeVI(VI *vi) {
  VISetResuming(vi);
  UPtr ds = OwnDataSpace(vi);
  if (!ds) return;
  ScheduleAfresh(CodeResumeMsg(ds, DSEntryElement(ds)), "CodeResumeMsg returned NULL");
}
