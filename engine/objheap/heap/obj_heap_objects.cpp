// Objects of an object heap: creating (growing the heap when the free list
// has no room), disposing, copying between heaps, and the small accessors
// of a used block's words.
#include <cstring>

#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;

bool ValidObject(ObjHeap heap, int32 object) { return heap && object != 0 && PlausibleObject(heap, object); }
}  // namespace

int32 NewObject(ObjHeap heap, int32 size, int32 classId) {
  if (!heap || size < 0 || classId <= 0) {
    OH_WARN("Invalid arguments passed to NewObject");
    return 0;
  }
  int32 block = NewOHBlock(heap, size);
  if (block == 0) {
    if (GrowObjHeap(heap, size) != kErrNone) return 0;
    block = NewOHBlock(heap, size);
    if (block == 0) return 0;
  }
  Word(heap, block + kBlockClass) = uInt32(classId);
  const int32 object = block + kBlockHeader;
  InitNewObjectScratch(heap, object);
  return object;
}

void DisposeObject(ObjHeap heap, int32 object) {
  if (!ValidObject(heap, object)) {
    OH_WARN("DisposeObject called with invalid parameters");
    return;
  }
  const int32 block = object - kBlockHeader;
  // A block already free holds a free-list link, not a scratch cell.
  if (!IsFreeWord(Word(heap, block))) {
    Word(heap, block + kBlockClass) = 0;
    ReleaseObjectScratch(heap, object);
    Word(heap, block + kBlockScratch) = 0;
  }
  DisposeBlock(heap, block);
}

int32 ObjToObj(ObjHeap heap, int32 object, ObjHeap destHeap) {
  if (!ValidObject(heap, object) || !destHeap) {
    OH_WARN("ObjToObj called with invalid parameters");
    return 0;
  }
  const int32 size = GetObjSize(heap, object);
  const int32 copy = NewObject(destHeap, size, int32(Word(heap, object - kBlockHeader + kBlockClass)));
  // The allocation may have moved either heap: both are read afresh.
  if (copy != 0) memcpy(Bytes(destHeap) + copy, Bytes(heap) + object, size_t(size));
  return copy;
}

int32 GetObjSize(ObjHeap heap, int32 object) {
  if (!ValidObject(heap, object)) {
    OH_WARN("GetObjSize called with invalid parameters");
    return 0;
  }
  return ObjectLength(Word(heap, object - kBlockHeader));
}

void SetObjClass(ObjHeap heap, int32 object, int32 classId) {
  if (ValidObject(heap, object)) Word(heap, object - kBlockHeader + kBlockClass) = uInt32(classId);
}

void ClearObj(ObjHeap heap, int32 object) {
  if (!ValidObject(heap, object)) {
    OH_WARN("ClearObj called with invalid parameters");
    return;
  }
  const int32 length = BlockLength(heap, object - kBlockHeader);
  if (length < kBlockHeader) {
    OH_ABORT("ClearObj::Heaps block size is invalid");
    return;
  }
  memset(Bytes(heap) + object, 0, size_t(length - kBlockHeader));
}

#undef OH_SOURCE
