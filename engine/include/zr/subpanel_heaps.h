// Panels shown inside subpanel controls: which VI's panel heap a subpanel
// control of a panel shows, and from a shown panel up to its host and to
// the top-level panel above every nesting.
//
// No VI is inserted into a subpanel by this engine yet; what an insertion
// makes is recorded here (SubPanelSetInsertedHeap), and a heap's links go
// when the heap is disposed (SubPanelForgetHeap).
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// Records that the subpanel control of host shows the panel heap inserted
// (null: shows none). A heap is shown by at most one subpanel.
void SubPanelSetInsertedHeap(ObjHeap host, int32 subpanel, ObjHeap inserted);
// The heap the subpanel control shows, null when none.
ObjHeap SubPanelInsertedHeap(ObjHeap heap, int32 subpanel);
// The heap of the panel showing this panel in a subpanel, null when none.
ObjHeap SubPanelParentHeap(ObjHeap heap);
// The same, and through *subpanel (0 when none) the subpanel control of
// that heap which shows it.
ObjHeap SubPanelHostOf(ObjHeap heap, int32 *subpanel);
// The top-level panel heap above any nesting (the heap itself when it is
// shown in no subpanel).
ObjHeap SubPanelTopHeap(ObjHeap heap);
// Drops every link of a heap going away, as host and as shown panel.
void SubPanelForgetHeap(ObjHeap heap);
