// The notice that a running VI's panel should show its run state. The
// run-time side does not handle it yet; it is recorded so that its callers
// can be checked.
#include "zr/panel_core.h"

namespace {
PanelNoticeRecord gRecord;
}  // namespace

void PanelRunStateOnUI(VI *) { ++gRecord.runStates; }
PanelNoticeRecord RecordedPanelNotices(void) { return gRecord; }
void ResetRecordedPanelNotices(void) { gRecord = {}; }
