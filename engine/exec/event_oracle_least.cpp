// The event oracle as far as the panel windows call it. No event structure
// registers for anything yet, so there is nothing to remove or unlock: the
// calls are recorded so that their callers can be checked, and a later
// oracle keeps these signatures.
#include "zr/debug.h"
#include "zr/event_oracle.h"

namespace {
EventOracleCalls gCalls;
}  // namespace

int32 EventOracle::UnregisterVI(ObjHeap heap) {
  if (!heap) {
    DWarn("EventOracle::UnregisterVI called with NULL heap");
    return 1;
  }
  ++gCalls.unregistered;
  gCalls.lastUnregistered = heap;
  return 0;
}

void ClearPanelLocks(VI *vi) {
  ++gCalls.panelLockClears;
  gCalls.lastLocksCleared = vi;
}

EventOracleCalls RecordedEventOracleCalls(void) { return gCalls; }
void ResetRecordedEventOracleCalls(void) { gCalls = {}; }
