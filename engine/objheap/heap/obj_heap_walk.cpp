// Walks over the used blocks of an object heap in address order. The
// heap is re-read after every call, so the function called may allocate
// and resize objects.
//
// ObjHeapIsObject answers from an index of the objects the walk meets,
// kept per heap beside it (the header's words all belong to the stored
// image) and made again at the first question after the heap code changed
// the heap's blocks. The table of indexes is shared by heaps that
// different threads use and has its own lock; the common question, about
// a heap whose blocks have not changed since this thread last asked, is
// answered from the thread's own copy of the index pointer without it.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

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
// The objects of a heap, as far as the walk went, and the header words
// they were read under (to tell a heap apart from a stale entry of a
// handle that was freed and made again without the heap code). Objects
// lie on 4-byte boundaries, so the index is a bit map with one bit for
// each such offset below the heap's end (a heap's 128th part): the drawing
// of a control asks about its objects some tens of times, each answered
// with one read. A snapshot never changes once made: a change of the
// heap's blocks marks it stale and the next question makes a new one.
struct UsedObjectIndex {
  std::atomic<bool> stale{false};
  int32 last = 0;
  int32 freeHead = 0;
  int32 root = 0;
  std::vector<uInt32> objects;  // bit n set: an object at offset 4n

  void Add(int32 object) {
    const uInt32 n = uInt32(object) >> 2;
    if (n / 32 >= objects.size()) objects.resize(n / 32 + 1, 0);
    objects[n / 32] |= uInt32(1) << (n % 32);
  }
  bool Holds(int32 object) const {
    if (object & 3) return false;  // no object starts off a 4-byte boundary
    const uInt32 n = uInt32(object) >> 2;
    return n / 32 < objects.size() && ((objects[n / 32] >> (n % 32)) & 1);
  }
};
using IndexRef = std::shared_ptr<UsedObjectIndex>;

// The current snapshot of each heap asked about; changed under the lock.
std::mutex gUsedObjectIndexLock;
std::unordered_map<ObjHeap, IndexRef> gUsedObjectIndexes;

// Each thread keeps the snapshots it asked about last and reads them
// without the lock: a snapshot is never written after it is published,
// and the stale mark is set (release) under the lock by every change of
// the heap's blocks, before the changed heap reaches another thread. The
// plain slots hold raw pointers so that the common path touches only
// trivially destructible thread data; the holder keeps them alive.
constexpr int kCachedIndexes = 4;
struct CachedIndex {
  ObjHeap heap;
  const UsedObjectIndex *index;
};
thread_local CachedIndex tCachedIndexes[kCachedIndexes];
thread_local unsigned tNextCachedSlot;
struct CachedIndexHolder {
  IndexRef held[kCachedIndexes];
};
thread_local CachedIndexHolder tCachedIndexHolder;

bool IndexFits(const UsedObjectIndex &index, ObjHeap heap) {
  const ObjHeapHdr &header = **heap;
  return !index.stale.load(std::memory_order_acquire) && index.last == header.last &&
         index.freeHead == header.freeHead && index.root == header.root;
}

IndexRef BuildIndex(ObjHeap heap) {
  auto index = std::make_shared<UsedObjectIndex>();
  index->objects.reserve(size_t(uInt32((*heap)->last) >> 7) + 1);
  WalkUsedBlocks(heap, [&](int32 o) {
    index->Add(o);
    return true;
  });
  const ObjHeapHdr &header = **heap;
  index->last = header.last;
  index->freeHead = header.freeHead;
  index->root = header.root;
  return index;
}

// The shared snapshot of the heap, made again when it does not fit, kept
// in one of this thread's slots.
const UsedObjectIndex &FetchIndex(ObjHeap heap) {
  IndexRef index;
  {
    const std::lock_guard<std::mutex> hold(gUsedObjectIndexLock);
    IndexRef &current = gUsedObjectIndexes[heap];
    if (current && !IndexFits(*current, heap)) current->stale.store(true, std::memory_order_release);
    if (!current || current->stale.load(std::memory_order_relaxed)) current = BuildIndex(heap);
    index = current;
  }
  int slot = -1;
  for (int i = 0; i < kCachedIndexes && slot < 0; ++i) {
    if (tCachedIndexes[i].heap == heap) slot = i;
  }
  if (slot < 0) slot = int(tNextCachedSlot++ % kCachedIndexes);
  tCachedIndexes[slot] = {heap, index.get()};
  tCachedIndexHolder.held[slot] = std::move(index);
  return *tCachedIndexes[slot].index;
}

void MarkStale(ObjHeap heap, bool forget) {
  const std::lock_guard<std::mutex> hold(gUsedObjectIndexLock);
  const auto it = gUsedObjectIndexes.find(heap);
  if (it == gUsedObjectIndexes.end()) return;
  if (it->second) it->second->stale.store(true, std::memory_order_release);
  if (forget) {
    gUsedObjectIndexes.erase(it);
  } else {
    it->second.reset();
  }
}
}  // namespace

namespace objheap {
void ObjHeapLayoutChanged(ObjHeap heap) { MarkStale(heap, false); }
// The heap goes: this thread lets go of its snapshot at once (other
// threads' slots let go when reused).
void ObjHeapForgetLayout(ObjHeap heap) {
  MarkStale(heap, true);
  for (int i = 0; i < kCachedIndexes; ++i) {
    if (tCachedIndexes[i].heap != heap) continue;
    tCachedIndexes[i] = {};
    tCachedIndexHolder.held[i].reset();
  }
}
}  // namespace objheap

bool ObjHeapObjectLength(ObjHeap heap, int32 object, int32 *length) {
  if (!heap || !PlausibleObject(heap, object)) return false;
  const UsedObjectIndex *index = nullptr;
  for (const CachedIndex &cached : tCachedIndexes) {
    if (cached.heap == heap) {
      if (IndexFits(*cached.index, heap)) index = cached.index;
      break;
    }
  }
  if (!index) index = &FetchIndex(heap);
  if (!index->Holds(object)) return false;
  // The block's own size word is read again: a used block, long enough.
  const uInt32 sizeWord = Word(heap, object - kBlockHeader);
  if (IsFreeWord(sizeWord) || LengthOf(sizeWord) < 4) return false;
  *length = ObjectLength(sizeWord);
  return true;
}

Bool32 ObjHeapIsObject(ObjHeap heap, int32 object) {
  int32 length = 0;
  return ObjHeapObjectLength(heap, object, &length);
}

#undef OH_SOURCE
