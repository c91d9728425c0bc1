// Default actions of the tree filter events: 108 open an item, 109 close
// it, 110 drop, 112 drag. Trees are not drawn or edited by this engine
// yet: an operation is recorded for the tree, not performed.
#pragma once

#include <vector>

#include "zr/objheap.h"
#include "zr/types.h"

enum : int32 { kTreeOpOpen = 108, kTreeOpClose = 109, kTreeOpDrop = 110, kTreeOpDrag = 112 };

struct TreeOperationRecord {
  ObjHeap heap;
  int32 tree;
  int32 op;
  int32 dragState;  // the tree's drag state when the operation was asked
};

void TreeSetDragState(ObjHeap heap, int32 tree, int32 state);
void TreeOperation(ObjHeap heap, int32 tree, int32 op);
// The operations asked so far, oldest first, and their removal.
std::vector<TreeOperationRecord> TreeOperationsRecorded(void);
void TreeOperationsClear(void);
