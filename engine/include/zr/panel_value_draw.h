// What the Draw of value controls shares with the value display and the
// ring, combo-box and slide code: the item a ring's value names, whether
// an item is disabled, and the drawing of slides and their thumb pixmap.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// The item index a ring shows for the value (null: 0): the item carrying
// it, or without item values the value itself; *unmatched when no item
// carries it, or (without item values, no picture part and not an
// enumeration) the index lies outside the item texts. An unmatched value
// shows item 0. The index is pinned to 0..0xFFFF for signed integer
// types; for others a value outside that becomes 0xFFFF.
int32 RingItemIndex(ObjHeap heap, int32 ring, const void *value, bool *unmatched);
// Bit 0 of the item's word in the ring's item flags (the index pinned to
// the list); 0, warned, without ring private data.
int32 RingItemDisabled(ObjHeap heap, int32 ring, int32 item);

// The parts of a slide or knob drawn last to first with their data (the
// value; null none). onlyPartId (0: every part) skips the parts before the
// first with that id (23 and 31 count as one). The thumb pixmap (the
// slide's image field) is made and filled as needed; its stale flag
// (0x400000) is cleared.
int32 SlideDrawParts(ObjHeap heap, int32 slide, const void *data, int32 state, int16 onlyPartId);
// Lets go of the slide's thumb pixmap and marks it stale: the next Draw
// makes it again.
void ReleaseSlideThumbPixmap(ObjHeap heap, int32 slide);
// The Draw of a slide or knob whose thumbs stand at the value's places
// already (the slide updater's redraw): nothing is moved.
int32 DrawPlacedSlide(ObjHeap heap, int32 slide, const void *data);
