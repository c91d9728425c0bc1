// The root record of a panel heap read from a file: what the stored record
// cannot hold is attached when the heap is loaded.
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_core.h"

namespace {
constexpr size_t kPanelBlockSize = 256;

void SetRootWord(ObjHeap heap, int32 field, uInt32 value) {
  *reinterpret_cast<uInt32 *>(reinterpret_cast<uInt8 *>(*heap) + (*heap)->root + field) = value;
}
}  // namespace

MgErr FPInitPanelRoot(ObjHeap heap, VI *vi) {
  if ((*heap)->root == 0 || !ObjIsKindOf(heap, (*heap)->root, kClassObjHeapHdrExtension)) return kErrArg;
  UHandle block = AZNewHClr(kPanelBlockSize);
  if (!block) return kErrMemFull;
  SetRootWord(heap, kHdrExtBlock256, uInt32(uintptr_t(block)));
  SetRootWord(heap, kHdrExtOwnerVI, uInt32(uintptr_t(vi)));
  return kErrNone;
}
