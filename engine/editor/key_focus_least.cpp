// The least form of key focus in panels, which the VI document services
// replace.
// Ending text entry in the control that holds a panel's key focus. Panels
// take no key focus yet, so there is no entry to end: the calls are
// recorded so that the code that asks for them can be checked.
#include "zr/editor.h"

namespace {
KeyFocusEditRecord gRecord;
}  // namespace

void FinishKeyFocusEdit(ObjHeap heap) {
  if (!heap) return;
  ++gRecord.finished;
  gRecord.lastHeap = heap;
}

KeyFocusEditRecord RecordedKeyFocusEdits(void) { return gRecord; }
void ResetRecordedKeyFocusEdits(void) { gRecord = {}; }
