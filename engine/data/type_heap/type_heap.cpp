// The type heap itself: its creation with the void descriptor, type
// objects, interning into the sorted type list, and the collection of
// descriptors that no VI names any more.
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/sorting.h"
#include "zr/strings.h"

using namespace typeheap;

namespace {
constexpr int32 kInitialSize = 2000;
constexpr int32 kCollectReason = 9;
constexpr int32 kMaxTypeObject = 65535;

ObjHeap gTypeHeap;
bool gAgressiveTypeGC;

// Descriptor order: by size, then byte by byte.
int32 CompareTDs(const uInt8 *a, const uInt8 *b) {
  const int32 sa = StoredTDSize(a), sb = StoredTDSize(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  return BlockCmp(a, b, sa);
}

// BinSearch's compare(key, element): the key is a descriptor, the element
// a type-list entry.
int32 CompareTDToEntry(const void *key, const void *entry) {
  return CompareTDs(static_cast<const uInt8 *>(key), At(gTypeHeap, *static_cast<const int32 *>(entry)));
}

// A private copy of a descriptor with its pad bytes cleared: the caller's
// bytes may be constant, or lie in the type heap, which interning moves.
class PaddedCopy {
 public:
  explicit PaddedCopy(const TypeDesc *td) : size_(StoredTDSize(td)) {
    if (size_ > int32(sizeof small_)) {
      large_.reset(new (std::nothrow) uInt8[size_t(size_)]);
      if (!large_) return;
    }
    std::memcpy(Bytes(), td, size_t(size_));
    SetPadBytesToNULL(Bytes());
    valid_ = true;
  }
  bool Valid() const { return valid_; }
  int32 Size() const { return size_; }
  uInt8 *Bytes() { return large_ ? large_.get() : small_; }

 private:
  int32 size_;
  bool valid_ = false;
  uInt8 small_[256];
  std::unique_ptr<uInt8[]> large_;
};

// The collection's walk: class-131 objects left unmarked.
std::vector<int32> *gUnmarked;
int32 NoteUnmarkedDescriptor(ObjHeap heap, int32 object) {
  if (ObjIsKindOf(heap, object, kClassTypeDescriptor) && *ObjGetScratch(heap, object) == 0) {
    try {
      gUnmarked->push_back(object);
    } catch (const std::bad_alloc &) {
      // Kept until a later collection.
    }
  }
  return 0;
}

void MarkListed(ObjHeap heap, int32 list) {
  if (!list) return;
  for (int32 i = 0; i < ListCount(heap, list); ++i)
    if (int32 td = ListEntry(heap, list, i)) *ObjGetScratch(heap, td) = 1;
}
}  // namespace

int32 typeheap::StoredTDSize(const TypeDesc *td) {
  return TDSize(td) == 0xFFFF && TDCode(td) == TypeCode::Cluster ? TDBodyEnd(td) : TDSize(td);
}

ObjHeap TheTypeHeap(void) { return gTypeHeap; }

MgErr InitTypeManager(void) {
  // Already up: a second heap would orphan the first and the types in it.
  if (gTypeHeap) return kErrNone;
  ObjHeap heap = NewObjHeap(kInitialSize, kObjHeapTypes, kHdrExtSize, kClassObjHeapHdrExtension);
  if (!heap) return kErrMemFull;
  gTypeHeap = heap;
  const int32 records = NewObject(heap, 4, kClassList);
  int32 list = records ? NewObject(heap, 4, kClassList) : 0;
  const TypeDesc *voidTD = BuiltinTD(kBuiltinVoid);
  const int32 voidObject = list ? NewTypeObject(TDSize(voidTD)) : 0;
  if (!voidObject || ObjListInsert(heap, &list, voidObject, 0) != kErrNone) {
    DisposeTypeManager();
    return kErrMemFull;
  }
  std::memcpy(At(heap, voidObject), voidTD, size_t(TDSize(voidTD)));
  RootWord(kHdrExtTypeRecords) = records;
  RootWord(kHdrExtTypeList) = list;
  return kErrNone;
}

void DisposeTypeManager(void) {
  (void)DisposeObjHeap(gTypeHeap);
  gTypeHeap = nullptr;
}

int32 NewTypeObject(int32 size) {
  if (size > kMaxTypeObject) DPrintf("NewTypeObject: type object too large");
  if (size < 0 || size > kMaxTypeObject) return 0;
  return NewObject(gTypeHeap, size, kClassTypeDescriptor);
}

void DisposeTypeObject(int32 typeObject) { DisposeObject(gTypeHeap, typeObject); }

int32 FindOrAddTD(const TypeDesc *td, Bool32 *found) {
  if (found) *found = false;
  if (!gTypeHeap || !td) return 0;
  PaddedCopy copy(td);
  if (!copy.Valid()) return 0;
  int32 list = RootWord(kHdrExtTypeList);
  const int32 at = BinSearch(&ListEntry(gTypeHeap, list, 0), ListCount(gTypeHeap, list), 4, copy.Bytes(),
                             CompareTDToEntry);
  if (at >= 0) {
    if (found) *found = true;
    return ListEntry(gTypeHeap, list, at);
  }
  // Not NewTypeObject: a top-level cluster past 0xFFFF bytes is stored
  // whole, never cut at its saturated size word.
  const int32 object = NewObject(gTypeHeap, copy.Size(), kClassTypeDescriptor);
  if (!object) return 0;
  std::memcpy(At(gTypeHeap, object), copy.Bytes(), size_t(copy.Size()));
  if (ObjListInsert(gTypeHeap, &list, object, -at - 1) != kErrNone) {
    DisposeTypeObject(object);
    return 0;
  }
  RootWord(kHdrExtTypeList) = list;
  return object;
}

int32 InternTD(const TypeDesc *td) { return FindOrAddTD(td, nullptr); }

void CollectTypeHeapGarbage(void) {
  ObjHeap heap = gTypeHeap;
  if (!heap) return;
  if (ObjScratchReason(heap) != 0) {
    DPrintf("Not a good time to collect garbage from type heap.");
    return;
  }
  (void)ObjScratchReserve(heap, kCollectReason);
  const int32 records = RootWord(kHdrExtTypeRecords);
  for (int32 r = 0; r < ListCount(heap, records); ++r) {
    const int32 listList = WordOf(heap, ListEntry(heap, records, r) + kRecTypeListList);
    for (int32 l = 0; listList && l < ListCount(heap, listList); ++l) MarkListed(heap, ListEntry(heap, listList, l));
  }
  int32 list = RootWord(kHdrExtTypeList);
  *ObjGetScratch(heap, ListEntry(heap, list, 0)) = 1;  // the void descriptor
  for (int32 i = 0, previous = 0; i < ListCount(heap, list); ++i) {
    int32 &entry = ListEntry(heap, list, i);
    if (previous && CompareTDs(At(heap, previous), At(heap, entry)) >= 0) DWarn("Type Heap out of order.  Quit now.");
    previous = entry;
    if (*ObjGetScratch(heap, entry) == 0) entry = 0;
  }
  // Disposing while walking would change the blocks under the walk, so the
  // unmarked descriptors are gathered first.
  std::vector<int32> unmarked;
  gUnmarked = &unmarked;
  (void)CompactObjHeap(heap, NoteUnmarkedDescriptor);
  gUnmarked = nullptr;
  for (int32 object : unmarked) DisposeTypeObject(object);
  (void)ObjScratchRelease(heap, kCollectReason);
  ObjListCompact(heap, &list);
  RootWord(kHdrExtTypeList) = list;
}

bool AgressiveTypeGC(void) { return gAgressiveTypeGC; }
void SetAgressiveTypeGC(bool on) { gAgressiveTypeGC = on; }
