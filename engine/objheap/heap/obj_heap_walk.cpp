// Walks over the used blocks of an object heap in address order. The
// heap is re-read after every call, so the function called may allocate
// and resize objects.
#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;

// Calls visit(object) for every used block; false at a block shorter than
// 4 bytes, which ends the walk. visit returns false to stop early.
template <typename Visit>
bool WalkUsedBlocks(ObjHeap heap, Visit visit) {
  for (int32 offset = kHeaderSize; offset < (*heap)->last;) {
    const uInt32 sizeWord = Word(heap, offset);
    if (LengthOf(sizeWord) < 4) return false;
    if (!IsFreeWord(sizeWord) && !visit(offset + kBlockHeader)) return true;
    offset += BlockLength(heap, offset);
  }
  return true;
}
}  // namespace

int32 CompactObjHeap(ObjHeap heap, ObjHeapObjectProc fn) {
  int32 result = 0;
  const bool sound = WalkUsedBlocks(heap, [&](int32 object) {
    result = fn(heap, object);
    return result != kCompactStop;
  });
  if (sound) return result;
  OH_ABORT("CompactObjHeap:: heap has insane block");
  return result | 0x10;
}

MgErr ObjHeapForEach(ObjHeap heap, ObjHeapObjectProc fn) {
  const bool sound = WalkUsedBlocks(heap, [&](int32 object) {
    fn(heap, object);
    return true;
  });
  return sound ? kErrNone : kErrBadObjHeap;
}

Bool32 ObjHeapIsObject(ObjHeap heap, int32 object) {
  if (!heap || !PlausibleObject(heap, object)) return false;
  bool found = false;
  WalkUsedBlocks(heap, [&](int32 o) {
    found = o == object;
    return !found && o < object;
  });
  return found;
}

#undef OH_SOURCE
