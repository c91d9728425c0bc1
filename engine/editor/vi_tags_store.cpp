// The tags store of VIs. VIs keep no tags yet, so an object has none to
// drop or to copy.
#include "zr/editor.h"

void VITagsDropObject(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/) {}

void VITagsCopyObject(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/, ObjHeap /*destHeap*/, int32 /*copy*/) {}
