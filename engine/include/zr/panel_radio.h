// The per-button booleans of Radio Buttons. A radio's value data (its
// `values` place in the data space) holds two handles, the buttons'
// values and their defaults, each a counted array {i32 count, one byte per
// button}. The radio's value is an enumeration; with flag 0x4000000 value
// 0 selects no button and button i has value i + 1, otherwise button i
// has value i.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// The lists of the value data.
constexpr int32 kRadioValueList = 0, kRadioDefaultList = 1;

// The button index a radio's value selects.
int32 RadioValueToIndex(ObjHeap heap, int32 radio, int32 value);

// Sets every boolean of the list (kRadioValueList or kRadioDefaultList) to
// 1 exactly at the button the value selects. A value at or beyond the
// button count is reported and selects the last button; another list
// argument is reported and changes nothing; without buttons or without
// the list nothing changes.
void RadioSetButtons(ObjHeap heap, int32 radio, int32 list, int32 value);

// The radio's value read from its data by its type (an enumeration of one,
// two or four bytes; four without a type).
int32 RadioValueAt(ObjHeap heap, int32 radio, const void *data);
