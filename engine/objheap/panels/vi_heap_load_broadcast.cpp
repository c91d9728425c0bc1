// The load broadcast of a panel heap: each object's Load method, in heap
// order, numbered by the load id the file left in its scratch word; on a
// failure the objects loaded so far, and those that needed no Load, are
// unloaded again.
#include "objheap/heap/objheap_internal.h"
#include "zr/panel_load.h"

#define OH_SOURCE "oheapmgr"

namespace {
constexpr int32 kLoadReason = 16;

// The broadcast's state, for the walk's callbacks. Main thread only; one
// heap loads at a time.
struct Broadcast {
  MgErr error;
  int32 fence;
};
Broadcast gBroadcast;

int32 LoadOne(ObjHeap heap, int32 object) {
  int32 *scratch = ObjGetScratch(heap, object);
  const int32 loadId = *scratch;
  if (loadId == 0) {
    PanelClearRunTimeWords(heap, object);
    return 0;
  }
  *scratch = object;
  SetCustomPictBase(loadId);
  if (const MgErr err = oLoad(heap, object)) {
    gBroadcast = {err, object};
    return kCompactStop;
  }
  return 0;
}

int32 UnloadOne(ObjHeap heap, int32 object) {
  const int32 scratch = *ObjGetScratch(heap, object);
  if (scratch == 0) PanelClearRunTimeWords(heap, object);
  if (object <= gBroadcast.fence || scratch == 0) oUnload(heap, object);
  return 0;
}
}  // namespace

MgErr LoadHeapObjects(ObjHeap heap, ResRefnum file, int32 *fence) {
  *fence = 0;
  const int32 root = (*heap)->root;
  if (root != 0) objheap::Word(heap, root + kHdrExtLoadingFile) = uInt32(file);
  gBroadcast = {kErrNone, 0};
  if (const MgErr err = ObjScratchBeginLoad(heap)) return err;
  // Resource ids of custom pictures name pictures of this load only.
  ForgetCustomPictIds();
  CompactObjHeap(heap, &LoadOne);
  if (gBroadcast.error) {
    OH_PRINTF("load aborted during broadcast, h %lx, err %lx, fence %lx", long(uintptr_t(heap)),
              long(gBroadcast.error), long(gBroadcast.fence));
    CompactObjHeap(heap, &UnloadOne);
  }
  ObjScratchRelease(heap, kLoadReason);
  *fence = gBroadcast.fence;
  return gBroadcast.error;
}

#undef OH_SOURCE
