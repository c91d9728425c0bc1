// The items of rings and combo boxes: their private data in the panel's
// data space, their item values and the search of a value among them.
#pragma once

#include "zr/objheap.h"
#include "zr/panel_object.h"
#include "zr/strings.h"
#include "zr/types.h"

// The private data of a ring {item flags handle, item values handle} or a
// combo box {i32 current item, item values handle}; null for another
// class or when the data space does not hold it.
UPtr RingPrivateData(ObjHeap heap, int32 ring);
UPtr ComboPrivateData(ObjHeap heap, int32 combo);
// The item-value handle of a ring or combo box; null for other classes.
UHandle GetRingItems(ObjHeap heap, int32 object);
// The number of item values: 0 when there are none, for other classes,
// and for a list whose count does not fit its handle.
int32 RingItemCount(ObjHeap heap, int32 object);
// *value: the value of item index (null outside 0..count-1); answers its
// size, or 0.
int32 RingItemValuePtr(ObjHeap heap, int32 object, int32 index, UPtr *value);
// The item carrying the value, searched from the item shown and wrapping:
// -1 when the object has no item values, -2 when no item carries it.
int32 RingFindValue(ObjHeap heap, int32 object, const void *value);
// RingFindValue of the string in a combo box. When found and the combo
// has a list part (8004), *record (may be null) points at the item's
// 12-byte record in the list part's private data (its first word the
// handle of the item's display text); an item past the list's count, or
// past what the data space holds, answers -2 (not found).
int32 ComboFindItem(ObjHeap heap, int32 combo, LStrHandle string, UPtr *record);
// The item count in the header of a combo box's list part (8004); -1
// without a list part or its private data.
int32 ComboListCount(ObjHeap heap, int32 combo);
// The object that holds the items: a ring or combo box with item values
// itself; a slide or knob with text labels its current thumb's text ring.
// 1 when found, else 0 (*ring 0).
int32 GetRingObj(ObjHeap heap, int32 object, int32 *ring);
