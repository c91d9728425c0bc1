// What the VI records need of the front-panel core and of the run-time
// panel notices: the data space bound to a panel, the panel window's event
// procedure, and the run-state notice of a running VI's panel.
#pragma once

#include "zr/events.h"
#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

// The data space bound to the panel (its root record's word), or NULL.
UHandle GetFPHeapDataSpace(ObjHeap heap);
// The panel window's event procedure; its reference value is the heap. A
// close request closes the VI's panel.
int32 PanelWindowProc(WEventRec *event, intptr_t heap);

// Tells a running VI's panel to show its run state. Until the run-time
// side handles it the notice is only recorded.
void PanelRunStateOnUI(VI *vi);
struct PanelNoticeRecord {
  int32 runStates;  // PanelRunStateOnUI calls
};
PanelNoticeRecord RecordedPanelNotices(void);
void ResetRecordedPanelNotices(void);
