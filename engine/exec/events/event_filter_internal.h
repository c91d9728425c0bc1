// What the filter-completion files share: the rebuilt engine events of
// the actions and the tracking-loop slot.
#pragma once

#include "zr/event_filter.h"

namespace evf {

// The window of the panel heap, 0 when it has none open.
WindHandle PanelWindow(ObjHeap heap);
// The mouse-down engine event re-posted after Mouse Down?.
WEventRec RebuiltMouseDown(const FilterData &d, const MouseEventRec &rec);
// The key engine event re-posted after Key Down? or Key Repeat?.
WEventRec RebuiltKey(const FilterData &d, const KeyEventRec &rec);
bool IsTreeFilter(uInt32 type);
// Sets the drag state of a Tree Drag? and asks the tree operation.
void TreeAction(AbstractEvent *e);
// Posts (post) or sends the engine event.
void Deliver(WEventRec *e, int32 unique, int32 post);
// Engine event 56 for the panel when its VI holds no event lock.
void UnlockAfterAction(ObjHeap heap, int32 post);

// The tracking-loop slot. TakeForTrackingLoop stores a completed filter
// event of the running loop's panel: true when the loop will complete it.
// ClearTrackingFlag reports whether the flag was set for this heap.
bool TrackingFlagSet(void);
ObjHeap TrackingHeap(void);
void StoreInTrackingSlot(const EventRef &event, int32 queueId, QE **cell);
void ClearTrackingFlag(void);

}  // namespace evf
