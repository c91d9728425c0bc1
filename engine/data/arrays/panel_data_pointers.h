// Panel data pointers: places in the data space of a front-panel heap, and
// where the value an array control shows lies inside the array value.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// The address of a data-space offset of a front-panel heap, when the VI's
// data space holds size bytes there (offsets come from stored panels);
// null when the heap has no data space or the bytes lie outside it.
UPtr FPHeapDataPtr(ObjHeap heap, int32 offset, int32 size);
// The data of the element the array control shows in its element object's
// current cell: per dimension the first index its index display shows
// (the control's private data) plus the cell's offset (for one dimension
// the current row, or the current column when the row is 0; for several
// the last dimension adds the column and the one before it the row). Null
// for no array, an element beyond a dimension's size, a negative index or
// an offset past 31 bits; null (reported) without private data. Growing
// the array to reach the element is not served: grow must be 0.
UPtr EltDataPtr(ObjHeap heap, int32 array, UHandle *arrayHandle, int32 grow);
