// Heap-level object services: copying an object into another heap once
// per scratch reservation, disposing an object together with what refers
// to it outside the heap, and the guard against loading a front-panel
// heap while another load is in progress.
#include "objheap/heap/objheap_internal.h"
#include "zr/data_sharing.h"
#include "zr/editor.h"
#include "zr/server.h"

#define OH_SOURCE "oheapmgr"

namespace {
using namespace objheap;

// The heap-load guard. The callback a load names is never called, so only
// whether a load is in progress is kept.
bool gHeapLoadInProgress = false;
}  // namespace

VI *ObjHeapOwnerVI(ObjHeap heap) {
  const int32 root = (*heap)->root;
  if (root == 0 || int32(Word(heap, root - kBlockHeader + kBlockClass)) != kClassObjHeapHdrExtension) return nullptr;
  return reinterpret_cast<VI *>(uintptr_t(Word(heap, root + kHdrExtOwnerVI)));
}

int32 ObjToObjMapped(ObjHeap heap, int32 object, ObjHeap destHeap) {
  if (object == 0) {
    OH_ABORT("ObjToObjMapped: null object");
    return 0;
  }
  // A cell that holds a positive offset names the copy already made; new
  // objects' markers are negative.
  if (const int32 made = *ObjGetScratch(heap, object); made > 0) return made;
  const int32 copy = ObjToObj(heap, object, destHeap);
  if (copy == 0) return 0;
  *ObjGetScratch(heap, object) = copy;
  *ObjGetScratch(destHeap, copy) = object;
  if (VI *owner = ObjHeapOwnerVI(heap)) VITagsCopyObject(owner, heap, object, destHeap, copy);
  return copy;
}

MgErr OHDisposeObject(ObjHeap heap, int32 object) {
  if (object == 0) {
    OH_ABORT("Disposing null object");
    return kErrNone;
  }
  if (VI *owner = ObjHeapOwnerVI(heap)) {
    ScriptingObjRefsDrop(heap, object, 0);
    VITagsDropObject(owner, heap, object);
    if ((*heap)->kind == kObjHeapFrontPanel) DataSharingDropBinding(owner, heap, object);
  }
  SetObjClass(heap, object, 0);
  DisposeObject(heap, object);
  return kErrNone;
}

int32 ReserveErrorMethod(ObjHeapErrorMethod /*callback*/) {
  if (gHeapLoadInProgress) {
    OH_PRINTF("LoadVIHeap called reentrantly");
    return 1;
  }
  gHeapLoadInProgress = true;
  return 0;
}

void ReleaseErrorMethod(void) {
  if (!gHeapLoadInProgress) OH_ABORT("called ReleaseErrorMethod when not reserved");
  gHeapLoadInProgress = false;
}

#undef OH_SOURCE
