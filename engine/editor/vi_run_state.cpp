// The VI-state services of running VIs: run preparation, the states of a
// run and of suspended calls, reservation for calls under a running
// top-level VI, the pause and debug bits. No panels are drawn yet, so the
// display services change nothing on screen.
#include <cstdio>

#include "zr/app.h"
#include "zr/editor.h"
#include "zr/run_time_cleanup.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
void SetState(VI *vi, int32 state) { vi->execState = (vi->execState & ~0xF) | (state & 0xF); }
void SetLowBits(VI *vi, int32 bits) { vi->execState = (vi->execState & ~3) | bits; }

// A caller chain deeper than this is taken to be a cycle.
constexpr int32 kMaxCallerDepth = 1000;

bool ChainPaused(VI *vi, int32 depth) {
  if (depth > kMaxCallerDepth) return false;
  for (int32 i = 0; i < vi->callers.Count(); ++i) {
    VI *caller = *vi->callers.At(i);
    const int32 state = VIExecStateOf(caller->execState);
    if ((state & kVIStatePausedByCaller) || state == kVIStateSuspended) return true;
    if (ChainPaused(caller, depth + 1)) return true;
  }
  return false;
}
}  // namespace

int32 VIPrepareRun(VI *vi, Bool32 /*topLevel*/) {
  if (!vi || (vi->viFlags & kVICompileBad)) return 1;
  return VIExecStateOf(vi->execState) == kVIStateBad ? 1 : 0;
}

void VIMarkRunning(VI *vi) {
  SetLowBits(vi, kVIStateRunTopLevel);
  NoteVIRunning();  // the idle step's answer counts runs since start-up
}
void VIMarkIdle(VI *vi) { SetLowBits(vi, kVIStateIdle); }

int32 VIReserve(VI *vi, int32 mode) {
  if (mode == 0) {
    vi->execState |= kVIStateReserved;
    ++vi->reservations;
  }
  return vi->reservations;
}

int32 VIUnreserve(VI *vi) {
  if (vi->reservations > 0) --vi->reservations;
  if (vi->reservations == 0) {
    vi->execState &= ~kVIStateReserved;
    SetLowBits(vi, kVIStateIdle);
  }
  return vi->reservations;
}

void VISetSuspended(VI *vi) { SetState(vi, kVIStateSuspended); }
void VISetRetrying(VI *vi) { SetState(vi, kVIStateRetrying); }
void VISetResuming(VI *vi) { SetState(vi, kVIStateResuming); }
void VISetPausedByCaller(VI *vi) { vi->execState |= kVIStatePausedByCaller; }
bool VICallerPaused(VI *vi) { return vi && ChainPaused(vi, 0); }
bool VIResumable(const VI *vi) { return vi && VIExecStateOf(vi->execState) == kVIStateSuspended; }

void VIPauseOn(VI *vi) { vi->instrState |= kInstrPaused; }
void VIPauseOff(VI *vi) { vi->instrState &= ~kInstrPaused; }
void VIClearDebugFlag(VI *vi) { vi->instrState &= ~kInstrDebugFlag; }

bool VIPanelIsLocked(const VI *) { return false; }
void UpdateVIWindowStyle(VI *) {}
void ReleaseKeyFocus(VI *) {}

void ShowMissingSubVIsAlert(VI *vi) {
  char name[256] = "";
  PToCStr(VIName(vi), name);
  char message[320];
  snprintf(message, sizeof message, "\"%s\" cannot run: a subVI is missing or broken.", name);
  OneButtonAlert(message, "OK");
}

void RunIdleCleanupProcs(VI *vi) {
  if (vi && vi->dataSpace) RTRunRunEndCleanupProcs(*vi->dataSpace, true);
}

int32 IdleCheck(void) {
  // The public state (the low two bits) of 2, 6 and 14 alike: run top level.
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if ((VIExecStateOf(vi->execState) & 3) == kVIStateRunTopLevel) return 0;
  ClearVIHasRun();
  return 0;
}

void RunCleanupProcs(VI *vi) {
  if (vi && vi->dataSpace) RTRunRunEndCleanupProcs(*vi->dataSpace, false);
  // The when-finished procedures of the open that ran the VI: closing its
  // panel or releasing its hold belongs to the end of the run.
  if (vi) (void)CleanupTblSet(kCleanupRunForVI, vi);
}

bool IsDialogKindVI(const VI *vi) { return vi && vi->kind == kVIKindPanelOnly; }
