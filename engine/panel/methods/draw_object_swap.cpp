// The object and the data being drawn: procedural pictures ask which
// object they draw for and with what data while a decoration draws them.
#include "zr/panel_methods.h"

namespace {
ObjHeap gDrawHeap = nullptr;
int32 gDrawObject = 0;
const void *gDrawData = nullptr;
}  // namespace

void SwapDrawObj(ObjHeap heap, int32 object, ObjHeap *heapOut, int32 *objectOut, int32 set) {
  if (heapOut) *heapOut = gDrawHeap;
  if (objectOut) *objectOut = gDrawObject;
  if (!set) return;
  gDrawHeap = heap;
  gDrawObject = object;
}

void SwapDrawData(const void *data, const void **oldOut, int32 set) {
  if (oldOut) *oldOut = gDrawData;
  if (set) gDrawData = data;
}
