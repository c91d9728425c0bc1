// Loading a VI's stored types: its 'DTHP' resource holds a whole object
// heap whose type list names "TypeDescriptor" objects in type-ID order.
// Each distinct descriptor is interned into the type heap once, and a copy
// of the list, rewritten to type-heap offsets, becomes the VI's current
// type list. The stored heap comes from a file: every word of it is
// checked before it is followed.
#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/vi.h"

using namespace typeheap;

namespace {
constexpr int32 kLoadReason = 7;

// True when a stored heap's root is a header extension whose type list is
// a sound list of 0s and descriptors that pass the validator.
bool SoundStoredTypeList(ObjHeap stored) {
  const int32 root = (*stored)->root;
  if ((*stored)->kind != kObjHeapTypes || !ObjHeapIsObject(stored, root) ||
      !ObjIsKindOf(stored, root, kClassObjHeapHdrExtension) || GetObjSize(stored, root) < kHdrExtSize)
    return false;
  const int32 list = WordOf(stored, root + kHdrExtTypeList);
  if (!ObjHeapIsObject(stored, list) || !ObjIsKindOf(stored, list, kClassList)) return false;
  const int32 count = ListCount(stored, list);
  if (count < 0 || count > (GetObjSize(stored, list) - 4) / 4) return false;
  for (int32 i = 0; i < count; ++i) {
    const int32 td = ListEntry(stored, list, i);
    if (td == 0) continue;
    if (!ObjHeapIsObject(stored, td) || !ObjIsKindOf(stored, td, kClassTypeDescriptor)) return false;
    if (TDValidate(At(stored, td), GetObjSize(stored, td), false) != kErrNone) return false;
  }
  return true;
}

// Rewrites the stored list's entries to type-heap offsets, interning each
// descriptor once (its scratch cell remembers the offset): 0, or 2.
MgErr InternStoredTypes(ObjHeap stored, int32 list) {
  for (int32 i = 0; i < ListCount(stored, list); ++i) {
    const int32 td = ListEntry(stored, list, i);
    if (td == 0) continue;
    if (*ObjGetScratch(stored, td) == 0) {
      const int32 interned = InternTD(At(stored, td));
      if (!interned) return kErrMemFull;
      *ObjGetScratch(stored, td) = interned;
    }
    ListEntry(stored, list, i) = *ObjGetScratch(stored, td);
  }
  return kErrNone;
}

// Makes a copy of the stored list the VI's current type list.
MgErr AdoptTypeList(VI *vi, ObjHeap stored, int32 list) {
  ObjHeap heap = TheTypeHeap();
  const int32 copy = ObjToObj(stored, list, heap);
  if (!copy) return kErrMemFull;
  const int32 record = FindInstrTypeRec(vi, false);
  if (!record) {
    DAbort("LoadVITypes: the VI has no instrument type record");
    DisposeObject(heap, copy);
    return kErrGeneric;
  }
  const int32 old = WordOf(heap, record + kRecTypeList);
  WordOf(heap, record + kRecTypeList) = copy;
  if (ObjListReplace(heap, WordOf(heap, record + kRecTypeListList), old, copy) < 0)
    DAbort("typeList not found in typeListList");
  DisposeObject(heap, old);
  return kErrNone;
}
}  // namespace

MgErr LoadVITypes(VI *vi, int32 rsrcId, ResRefnum file) {
  UHandle h = nullptr;
  if (MgErr err = RGet(file, kObjHeapTypes, rsrcId, &h)) return err;
  if (MgErr err = RDetach(h)) return err;
  ObjHeap stored = reinterpret_cast<ObjHeap>(h);
  if (MgErr err = ObjHeapLoadImage(stored, oStandardize)) {
    AZDisposeHandle(h);
    return err == kErrMemFull ? err : kErrBadTypeList;
  }
  MgErr err = kErrBadTypeList;
  if (SoundStoredTypeList(stored)) {
    const int32 list = WordOf(stored, (*stored)->root + kHdrExtTypeList);
    const int32 opened = ObjScratchReserve(stored, kLoadReason);
    err = InternStoredTypes(stored, list);
    if (!err) err = AdoptTypeList(vi, stored, list);
    if (opened) (void)ObjScratchRelease(stored, kLoadReason);
  }
  (void)DisposeObjHeap(stored);
  return err;
}
