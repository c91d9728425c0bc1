// The execution-state questions of the run window and the state panel:
// whether a VI is busy, the state of its toolbar buttons, the tip that
// names the suspended caller it runs under, and whether a top-level start
// is pending above it.
#include "exec/run/vi_state_queries.h"

#include "zr/app.h"
#include "zr/call_chain.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/panel_core.h"
#include "zr/panel_observers.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr uInt8 kRunStateStartRequested = 8;
constexpr uInt32 kInstrRunPending = 0x400;
constexpr int32 kRunStateTipList = 11720;
constexpr int32 kRunStateTipEntry = 8;

bool WatchedRemotely(const VI *vi) { return VIActiveObserverCount(vi) > 0; }

bool StartRequested(const VI *vi) {
  return vi->dataSpace && *vi->dataSpace && DSField<uInt8>(*vi->dataSpace, ZR_DS_RUN_STATE) == kRunStateStartRequested;
}

// Recurses up the caller lists and tests only a VI that has no callers of its own. The flag is set
// here but never cleared, so it must be 0 on entry; one already set skips the walk.
void PendingTopLevelCaller(Bool32 *flag, VI *vi, int32 depth) {
  const int32 count = vi->callers.Count();
  if (count == 0) {
    if (vi->kind == kVIKindTopLevel && !(vi->viFlags2 & kVI2Polymorphic) && StartRequested(vi)) *flag = 1;
    return;
  }
  // Bounds the recursion should the caller lists form a cycle. It follows the test for no callers,
  // so a VI without callers exactly at the limit is still examined.
  if (depth >= kMaxCallerDepth) return;
  for (int32 i = count - 1; i >= 0 && !*flag; --i)
    if (VI *caller = *vi->callers.At(i)) PendingTopLevelCaller(flag, caller, depth + 1);
}
}  // namespace

// States 2, 7, 9 and 12 settle the answer alone; for the rest it depends on the data space of the
// panel, and without one the VI is not busy.
bool IsVIBusy(const VI *vi) {
  const int32 state = VIExecStateOf(vi->execState);
  switch (state) {
    case 2:
    case 7:
    case 9:
    case 12:
      return true;
    default:
      break;
  }
  const UHandle panelDS = vi->fpHeap ? GetFPHeapDataSpace(vi->fpHeap) : nullptr;
  if (!panelDS || !*panelDS) return false;
  // A reentrant VI counts as busy when the entry record of the panel's data space holds a caller,
  // whatever the state.
  if ((vi->viFlags & kVIReentrant) && DSEntryRecord(*panelDS)->caller) return true;
  // State 5 with bit 0x400 set is busy while the panel is on the VI's own data space, but not when
  // it is on another.
  return panelDS == vi->dataSpace && (state == 1 || state == 5 || state == 13) && (vi->instrState & kInstrRunPending);
}

void HasPendingTopLevelCaller(Bool32 *flag, VI *vi) {
  if (flag && vi) PendingTopLevelCaller(flag, vi, 0);
}

int32 RunStateTipText(ObjHeap heap, int32 item, PStr text) {
  if (item != kRunStateTipItem || !heap || !text) return 0;
  const VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || !IsVIBusy(vi)) return 0;
  const UHandle top = FindTopCallerDS(GetFPHeapDataSpace(heap), 1);
  if (!top) return 0;
  const VI *caller = DSField<VI *>(*top, ZR_DS_VI);
  uInt8 format[256] = {0};
  const ResRefnum chain = EngineResChain();
  if (!caller || !chain || RGetIndString(chain, format, kRunStateTipList, kRunStateTipEntry) != kErrNone) return 0;
  (void)PPrintfp(text, format, VIName(caller));
  return 1;
}

int32 ToolbarButtonState(VI *vi, int32 button) {
  if (!vi) return kToolbarEnabled;
  const int32 state = VIExecStateOf(vi->execState);
  bool disabled = false;
  switch (button) {
    case kToolbarRunButton:
      // State 7 leaves the decision to VIResumable; of the other states only 0 disables the
      // button.
      disabled = WatchedRemotely(vi) || (state == 7 ? VIResumable(vi) : state == 0);
      break;
    case kToolbarAbortButton:
      disabled = !IsVIBusy(vi) || WatchedRemotely(vi);
      break;
    case kToolbarPauseButton:
      disabled = state == 0;
      break;
    default:
      break;
  }
  return disabled ? kToolbarDisabled : kToolbarEnabled;
}
