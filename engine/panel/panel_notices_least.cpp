// The least form of the front panel's notices, which the panel windows
// replace.
// The notices the panel windows give the run-time side and the range
// checking before either exists: that a running VI's panel should show its
// run state, that a panel's range states are to be recomputed, and that an auxiliary object may be
// detached before the panel's heap goes. They are recorded so that their
// callers can be checked.
#include "zr/panel_core.h"

namespace {
PanelNoticeRecord gRecord;
}  // namespace

void PanelRunStateOnUI(VI *) { ++gRecord.runStates; }

int32 CheckPanelRanges(ObjHeap, int32, int32 recheck) {
  ++gRecord.rangeChecks;
  gRecord.lastRangeRecheck = recheck;
  return 0;
}

int32 FPDetachAuxObject(ObjHeap) {
  ++gRecord.auxDetaches;
  return 0;
}

PanelNoticeRecord RecordedPanelNotices(void) { return gRecord; }
void ResetRecordedPanelNotices(void) { gRecord = {}; }
