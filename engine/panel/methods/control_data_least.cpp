// Least forms of control data that drawing asks for, which the controls
// replace: element layouts of cluster values, range checks, selections
// and the cells of arrays. Each answers "none" until its control exists.
#include "zr/panel_methods.h"

UPtr ElemDataPtr(ObjHeap /*heap*/, int32 /*cluster*/, UPtr /*clusterData*/, int32 /*index*/, UHandle *elementType) {
  if (elementType) *elementType = nullptr;
  return nullptr;
}

int32 CheckObjRange(ObjHeap /*heap*/, int32 /*object*/) { return 0; }

Bool32 IsObjSelected(ObjHeap /*heap*/, int32 /*object*/) { return false; }

void ForEachVisibleArrayElem(ObjHeap /*heap*/, int32 /*array*/, const void * /*arrayData*/, int32 /*kind*/,
                             ArrayCellProc /*callback*/, int32 /*force*/, void * /*record*/) {}
