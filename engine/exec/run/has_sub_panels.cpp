// Whether a panel heap holds a sub-panel control, found by walking every
// object of the heap.
#include "zr/codegen_target.h"
#include "zr/panel_object.h"

namespace {
// The walk's count; heaps are walked on the main thread, one at a time
// per thread.
thread_local int32 tSubPanels = 0;

int32 CountSubPanel(ObjHeap heap, int32 object) {
  if (PanelObjClass(heap, object) == kClassSubPanelControl) ++tSubPanels;
  return 0;
}
}  // namespace

int32 HasSubPanels(ObjHeap heap) {
  if (!heap) return 0;
  const int32 outer = tSubPanels;
  tSubPanels = 0;
  const bool walked = ObjHeapForEach(heap, CountSubPanel) == kErrNone;
  const int32 count = tSubPanels;
  tSubPanels = outer;
  return walked && count > 0 ? 1 : 0;
}
