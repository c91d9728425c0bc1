// Creating and disposing object heaps, the global list of live heaps
// (newest first, linked through each header's `next`), the references
// that long-lived holders keep on a heap, and the updating mark.
#include <cstdint>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"

#define OH_SOURCE "objheap"

namespace {
// Room beyond the asked sizes, so that the root and a first object fit.
constexpr int64 kSpareBytes = 24;

ObjHeap gHeapList = nullptr;

int64 RoundUp4(int32 n) { return (int64(n) + 3) & ~int64(3); }

// Unlinks heap from the global list; false when it is not on it.
bool UnlinkObjHeap(ObjHeap heap) {
  for (ObjHeap *link = &gHeapList; *link; link = &(**link)->next) {
    if (*link != heap) continue;
    *link = (*heap)->next;
    (*heap)->next = nullptr;
    return true;
  }
  return false;
}

// Holders see a null heap instead of a dangling one.
void ClearReferences(ObjHeap heap) {
  ObjHeapRef *ref = (*heap)->refs;
  while (ref) {
    ObjHeapRef *next = ref->next;
    ref->heap = nullptr;
    ref->next = nullptr;
    ref = next;
  }
  (*heap)->refs = nullptr;
}
}  // namespace

namespace objheap {
void ObjHeapP(ObjHeap heap) {
  if ((*heap)->flags & kObjHeapUpdating) OH_WARN("ObjHeapP: ohUpdatingStructure already set");
  (*heap)->flags |= kObjHeapUpdating;
  ObjHeapLayoutChanged(heap);
}

void ObjHeapV(ObjHeap heap) { (*heap)->flags &= ~uInt32(kObjHeapUpdating); }

void LinkObjHeap(ObjHeap heap) {
  (*heap)->next = gHeapList;
  gHeapList = heap;
}
}  // namespace objheap

using namespace objheap;

ObjHeap NewObjHeap(int32 size, uInt32 kind, int32 rootSize, int32 rootClass) {
  if (size < 0 || rootSize < 0) return nullptr;
  const int64 blocks = RoundUp4(size) + RoundUp4(rootSize) + kSpareBytes;
  const int64 total = kHeaderSize + blocks;
  if (total > INT32_MAX) return nullptr;
  ObjHeap heap = reinterpret_cast<ObjHeap>(AZNewHClr(size_t(total)));
  if (!heap) return nullptr;
  ObjHeapHdr &header = **heap;
  header.kind = kind;
  header.first = header.firstCopy = kHeaderSize;
  header.last = int32(total - 1);
  ObjHeapP(heap);
  Word(heap, kHeaderSize) = uInt32(blocks) | kFreeBit;
  (*heap)->freeHead = kHeaderSize;
  ObjHeapV(heap);
  LinkObjHeap(heap);
  if (rootSize != 0) {
    const int32 root = NewObject(heap, int32(RoundUp4(rootSize)), rootClass);
    if (root == 0) {
      OH_WARN("NewObjHeap: couldn't allocate heap extension object");
      DisposeObjHeap(heap);
      return nullptr;
    }
    (*heap)->root = root;
  }
  return heap;
}

MgErr DisposeObjHeap(ObjHeap heap) {
  if (!heap) return kErrNone;
  if (!UnlinkObjHeap(heap)) {
    OH_INTERNAL("DisposeObjHeap: unknown heap");
    return kErrNone;
  }
  ClearReferences(heap);
  DisposeScratchStacks(heap);
  ObjHeapForgetLayout(heap);
  return AZDisposeHandle(reinterpret_cast<UHandle>(heap));
}

Bool32 IsObjHeap(ObjHeap heap) {
  if (!heap) return false;
  for (ObjHeap h = gHeapList; h; h = (*h)->next)
    if (h == heap) return true;
  return false;
}

void ObjHeapRefAttach(ObjHeapRef *ref, ObjHeap heap) {
  ref->heap = heap;
  ref->next = nullptr;
  if (!heap) return;
  ref->next = (*heap)->refs;
  (*heap)->refs = ref;
}

void ObjHeapRefDetach(ObjHeapRef *ref) {
  if (!ref->heap) return;
  for (ObjHeapRef **link = &(*ref->heap)->refs; *link; link = &(*link)->next) {
    if (*link != ref) continue;
    *link = ref->next;
    break;
  }
  ref->heap = nullptr;
  ref->next = nullptr;
}

#undef OH_SOURCE
