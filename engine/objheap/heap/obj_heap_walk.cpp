// Walks over the used blocks of an object heap in address order. The
// heap is re-read after every call, so the function called may allocate
// and resize objects.
//
// ObjHeapIsObject answers from an index of the objects the walk meets,
// kept per heap beside it (the header's words all belong to the stored
// image) and made again at the first question after the heap code changed
// the heap's blocks. The table is shared by heaps that different threads
// use, so it has its own lock.
#include <algorithm>
#include <mutex>
#include <unordered_map>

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

namespace {
// The objects of a heap in address order, as far as the walk went; header
// words kept to tell a heap apart from a stale entry of a handle that was
// freed and made again without the heap code.
struct UsedObjectIndex {
  bool current = false;
  int32 last = 0;
  int32 freeHead = 0;
  int32 root = 0;
  std::vector<int32> objects;
};

std::mutex gUsedObjectIndexLock;
std::unordered_map<ObjHeap, UsedObjectIndex> gUsedObjectIndexes;
// The index asked for last: drawing asks about one heap many times in a
// row. Entries of the map keep their place until erased, and an erased
// heap's entry is forgotten here too (all under the lock).
ObjHeap gLastIndexedHeap = nullptr;
UsedObjectIndex *gLastIndex = nullptr;

UsedObjectIndex &IndexOf(ObjHeap heap) {
  if (heap != gLastIndexedHeap) {
    gLastIndex = &gUsedObjectIndexes[heap];
    gLastIndexedHeap = heap;
  }
  return *gLastIndex;
}

bool IndexFits(const UsedObjectIndex &index, ObjHeap heap) {
  const ObjHeapHdr &header = **heap;
  return index.current && index.last == header.last && index.freeHead == header.freeHead && index.root == header.root;
}

void RebuildIndex(UsedObjectIndex &index, ObjHeap heap) {
  index.objects.clear();
  WalkUsedBlocks(heap, [&](int32 o) {
    index.objects.push_back(o);
    return true;
  });
  const ObjHeapHdr &header = **heap;
  index.last = header.last;
  index.freeHead = header.freeHead;
  index.root = header.root;
  index.current = true;
}
}  // namespace

namespace objheap {
void ObjHeapLayoutChanged(ObjHeap heap) {
  const std::lock_guard<std::mutex> hold(gUsedObjectIndexLock);
  if (heap == gLastIndexedHeap) {
    gLastIndex->current = false;
    return;
  }
  const auto it = gUsedObjectIndexes.find(heap);
  if (it != gUsedObjectIndexes.end()) it->second.current = false;
}

void ObjHeapForgetLayout(ObjHeap heap) {
  const std::lock_guard<std::mutex> hold(gUsedObjectIndexLock);
  if (heap == gLastIndexedHeap) {
    gLastIndexedHeap = nullptr;
    gLastIndex = nullptr;
  }
  gUsedObjectIndexes.erase(heap);
}
}  // namespace objheap

Bool32 ObjHeapIsObject(ObjHeap heap, int32 object) {
  if (!heap || !PlausibleObject(heap, object)) return false;
  const std::lock_guard<std::mutex> hold(gUsedObjectIndexLock);
  UsedObjectIndex &index = IndexOf(heap);
  if (!IndexFits(index, heap)) RebuildIndex(index, heap);
  if (!std::binary_search(index.objects.begin(), index.objects.end(), object)) return false;
  // The block's own size word is read again: a used block, long enough.
  const uInt32 sizeWord = Word(heap, object - kBlockHeader);
  return !IsFreeWord(sizeWord) && LengthOf(sizeWord) >= 4;
}

#undef OH_SOURCE
