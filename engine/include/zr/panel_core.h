// What the VI records need of the front-panel core and of the run-time
// panel notices: the data space bound to a panel, the panel window's event
// procedure, and the notices that tell a data space about its panel.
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

// The panel notices. Until the run-time side handles them they are only
// recorded, in the order they came.
void DSSetPanelOpen(UHandle dataSpace, Bool32 open);
void DSAttachPanel(UHandle dataSpace, ObjHeap heap);
void PanelRunStateOnUI(VI *vi);
struct PanelNoticeRecord {
  int32 setOpen;       // DSSetPanelOpen calls
  int32 lastOpen;      // its last argument
  int32 attached;      // DSAttachPanel calls
  int32 runStates;     // PanelRunStateOnUI calls
};
PanelNoticeRecord RecordedPanelNotices(void);
void ResetRecordedPanelNotices(void);
