// The panel notices a data space receives: that its panel opened or
// closed, that it is attached to a panel, and that a running VI's panel
// should show its run state. The run-time side does not handle them yet;
// they are recorded so that their callers can be checked.
#include "zr/panel_core.h"

namespace {
PanelNoticeRecord gRecord;
}  // namespace

void DSSetPanelOpen(UHandle, Bool32 open) {
  ++gRecord.setOpen;
  gRecord.lastOpen = open ? 1 : 0;
}

void DSAttachPanel(UHandle, ObjHeap) { ++gRecord.attached; }
void PanelRunStateOnUI(VI *) { ++gRecord.runStates; }
PanelNoticeRecord RecordedPanelNotices(void) { return gRecord; }
void ResetRecordedPanelNotices(void) { gRecord = {}; }
