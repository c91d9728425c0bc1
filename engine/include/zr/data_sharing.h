// What the object heaps need of the data-sharing client: the bindings a
// VI's panel objects hold to shared data.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// Drops the binding of an object of a VI's front-panel heap that is being
// disposed.
void DataSharingDropBinding(VI *vi, ObjHeap heap, int32 object);
