// Object references to the objects of VIs' panels: ids that VIs, the VI
// server and outside callers hold instead of heap offsets. A reference
// follows its panel heap: once the heap is disposed it names nothing.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

// The reference of a panel object of the VI (object an offset in its
// front-panel heap): the one already made for it, else a new one. 0 with
// *ref set; 1 when the VI has no panel heap or the object is none of its
// objects.
[[nodiscard]] MgErr ZRObjRefForObject(VI *vi, int32 object, uInt32 *ref);
// Drops a reference: 0, or 1055 when the id names none.
MgErr ZRObjRefRelease(uInt32 ref);
// The heap and object of a control reference: 0 (with object 0 when the
// referenced object has been disposed since), or 1055 (both outputs
// cleared) when the id is 0, names no reference or its heap is gone.
[[nodiscard]] MgErr ResolveControlRef(uInt32 ref, ObjHeap *heap, int32 *object);
