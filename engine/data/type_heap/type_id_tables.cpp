// Instrument type records and type IDs: each VI's record in the type
// heap, found through the index the VI caches, and the type lists that map
// the VI's IDs to stored descriptors.
#include <climits>

#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/vi.h"

using namespace typeheap;

namespace {
constexpr int32 kAppend = INT32_MAX;  // an insertion index past the end

ObjHeap Heap() { return TheTypeHeap(); }
VI *OwnerOf(int32 record) {
  // The owner is stored as a 32-bit word. Going through uInt32 zero-extends it, so an address with
  // its top bit set is not widened as a negative number.
  return reinterpret_cast<VI *>(uintptr_t(uInt32(WordOf(Heap(), record + kRecOwner))));
}

// Backup depths that older engines gave special meanings.
bool SpecialDepth(int32 depth) { return depth == 2147483646 || depth == 2147483647 || depth == -2147483647; }

// The type list a depth selects in a record, 0 when none.
int32 TypeListAtDepth(int32 record, int32 depth) {
  const int32 current = WordOf(Heap(), record + kRecTypeList);
  if (depth == 0) return current;
  const int32 listList = WordOf(Heap(), record + kRecTypeListList);
  // Depth counts back from the current list: with that list at index 3, depth 1 selects index 2
  // and a negative depth selects a later list. The subtraction is done in 64 bits because a depth
  // near either end of int32 could overflow it.
  const int64 index = int64(ObjListIndexOf(Heap(), listList, current)) - depth;
  if (index < 0 || index >= ListCount(Heap(), listList)) return 0;
  return ListEntry(Heap(), listList, int32(index));
}

// The entry of an ID that must be in use: a missing or free one is a fault
// of the engine's own code.
int32 *EntryInUse(ObjHeap fpHeap, TypeID id, const char *who) {
  int32 *entry = FindTypeIDEntry(fpHeap, id, 0);
  if (!entry || *entry == 0) {
    DAbort("%s: type ID %d is not in use", who, int(id));
    return nullptr;
  }
  return entry;
}
}  // namespace

// A VI caches the position of its record, so code that inserts into or deletes from the record
// list has to run this afterwards. Records whose owner word is 0 are passed over.
void RenumberInstrTypeRecs(void) {
  const int32 records = RootWord(kHdrExtTypeRecords);
  for (int32 i = 0; i < ListCount(Heap(), records); ++i)
    if (VI *vi = OwnerOf(ListEntry(Heap(), records, i))) vi->typeRecordIndex = i;
}

// The cached index makes this a direct lookup without a search, and 0 means no record. With check
// set, the record's owner must also be vi, which catches an index gone stale after a change to the
// list. Without it the caller gets whatever record sits at that index.
int32 FindInstrTypeRec(VI *vi, Bool32 check) {
  if (!Heap() || !vi) return 0;
  const int32 records = RootWord(kHdrExtTypeRecords);
  const int32 index = vi->typeRecordIndex;
  if (!records || index < 0 || index >= ListCount(Heap(), records)) return 0;
  const int32 record = ListEntry(Heap(), records, index);
  if (check && OwnerOf(record) != vi) {
    DPrintf("Error: FindInstrTypeRec: cached idx invalid");
    return 0;
  }
  return record;
}

Bool32 HasInstrTypeRec(VI *vi) { return FindInstrTypeRec(vi, true) != 0; }

MgErr RegisterVI(VI *vi) {
  ObjHeap heap = Heap();
  const int32 record = NewObject(heap, kRecSize, kClassInstrTypeRecord);
  if (!record) return kErrMemFull;
  WordOf(heap, record + kRecOwner) = int32(uintptr_t(vi));
  int32 records = RootWord(kHdrExtTypeRecords);
  // The insert can give the list a new offset, so it works on a local copy and the root word is
  // updated only after it succeeds.
  MgErr err = ObjListInsert(heap, &records, record, kAppend);
  if (err) {
    DisposeObject(heap, record);
    return err;
  }
  RootWord(kHdrExtTypeRecords) = records;
  int32 listList = NewObject(heap, 4, kClassList);
  const int32 list = listList ? NewObject(heap, 4, kClassList) : 0;
  err = list ? ObjListInsert(heap, &listList, list, kAppend) : kErrMemFull;
  // By now the record is in the root list, so undoing the work means taking it out there before
  // disposing of it. Otherwise the list would keep the offset of a disposed object.
  if (err) {
    if (list) DisposeObject(heap, list);
    if (listList) DisposeObject(heap, listList);
    (void)ObjListDelete(heap, records, ObjListIndexOf(heap, records, record));
    DisposeObject(heap, record);
    return err;
  }
  WordOf(heap, record + kRecTypeListList) = listList;
  WordOf(heap, record + kRecTypeList) = list;
  // This pass also gives vi its own cached index, without which FindInstrTypeRec could not reach
  // the new record.
  RenumberInstrTypeRecs();
  return kErrNone;
}

MgErr DisposeInstrTypeRec(VI *vi) {
  const int32 record = FindInstrTypeRec(vi, true);
  if (!record) return kErrGeneric;
  ObjHeap heap = Heap();
  const int32 listList = WordOf(heap, record + kRecTypeListList);
  // The lists are reached through listList, so they go first and listList after them.
  for (int32 i = 0; i < ListCount(heap, listList); ++i) DisposeObject(heap, ListEntry(heap, listList, i));
  DisposeObject(heap, listList);
  const int32 records = RootWord(kHdrExtTypeRecords);
  (void)ObjListDelete(heap, records, ObjListIndexOf(heap, records, record));
  DisposeObject(heap, record);
  // The deletion closes the gap, so a record that was at index 5 behind it is now at 4 and its
  // VI's cache must follow. The renumbering no longer meets vi, which therefore keeps -1.
  vi->typeRecordIndex = -1;
  RenumberInstrTypeRecs();
  return kErrNone;
}

// IDs count from 1: ID 1 is entry 0, and ID 3 in a list of two gives null. A non-null result can
// still point at 0, the mark of a free ID. The pointer leads into the type heap itself, so it must
// not be kept across a call that can move the heap.
int32 *FindTypeIDEntry(ObjHeap fpHeap, TypeID id, int32 depth) {
  if (!fpHeap || (*fpHeap)->kind != kObjHeapFrontPanel) {
    DAbort("%s", "");  // no text: a fault of the caller
    return nullptr;
  }
  if (SpecialDepth(depth)) {
    DAbort("FindTypeIDEntry: special tllBkUpDepth encodings no longer supported");
    return nullptr;
  }
  const int32 record = FindInstrTypeRec(ObjHeapOwnerVI(fpHeap), true);
  const int32 list = record ? TypeListAtDepth(record, depth) : 0;
  if (!list || id < 1 || id > ListCount(Heap(), list)) return nullptr;
  return &ListEntry(Heap(), list, id - 1);
}

int32 TypeIDToTDOffset(ObjHeap fpHeap, TypeID id, int32 depth) {
  const int32 *entry = FindTypeIDEntry(fpHeap, id, depth);
  return entry ? *entry : 0;
}

// A missing or free ID quietly gives null here, whereas TypeIDToTD aborts on it.
TypeDesc *FindTypeIDTD(ObjHeap fpHeap, TypeID id, int32 depth) {
  const int32 offset = TypeIDToTDOffset(fpHeap, id, depth);
  return offset ? At(Heap(), offset) : nullptr;
}

TypeDesc **TypeIDToTD(TypeDesc **slot, ObjHeap fpHeap, TypeID id) {
  const int32 *entry = FindTypeIDEntry(fpHeap, id, 0);
  if (!entry || *entry == 0) {
    DAbort("The type ID is bad.  Check the calling function.");
    *slot = nullptr;
    return slot;
  }
  *slot = At(Heap(), *entry);
  return slot;
}

MgErr RegisterTypeID(VI *vi, int32 tdOffset, TypeID *id) {
  const int32 record = FindInstrTypeRec(vi, true);
  if (!record) {
    DPrintf("Error: RegisterTypeID: could not find instrTypeRec");
    return kErrGeneric;
  }
  ObjHeap heap = Heap();
  const int32 list = WordOf(heap, record + kRecTypeList);
  if (!list) {
    DPrintf("Error: RegisterTypeID: could not find typeList");
    return kErrGeneric;
  }
  // The highest-numbered free ID is reused first.
  const int32 freeIndex = ObjListReplace(heap, list, 0, tdOffset);
  // The search value 0 marks a free entry, so a hit has already stored tdOffset there. Index 2
  // becomes ID 3.
  if (freeIndex >= 0) {
    *id = freeIndex + 1;
    return kErrNone;
  }
  int32 grown = list;
  if (MgErr err = ObjListInsert(heap, &grown, tdOffset, kAppend)) return err;
  // When growing moves the list, the record and its list of lists both still hold the old offset.
  // Both must change together, since TypeListAtDepth looks up the current list's index in the list
  // of lists.
  if (grown != list) {
    WordOf(heap, record + kRecTypeList) = grown;
    if (ObjListReplace(heap, WordOf(heap, record + kRecTypeListList), list, grown) < 0)
      DAbort("typeList not found in typeListList");
  }
  *id = ListCount(heap, grown);
  return kErrNone;
}

TypeID TypeIDTransfer(ObjHeap dstFpHeap, ObjHeap srcFpHeap, TypeID id) {
  int32 tdOffset;
  if (id != 0) {
    const int32 *entry = FindTypeIDEntry(srcFpHeap, id, 0);
    if (!entry || *entry == 0) {
      DAbort("%s", "");  // no text: a fault of the caller
      return 0;
    }
    tdOffset = *entry;
  } else {
    tdOffset = ListEntry(Heap(), RootWord(kHdrExtTypeList), 0);
  }
  TypeID newId = 0;
  // The new ID refers to the same stored offset as the source entry; no descriptor is copied. A
  // failed registration gives 0.
  return RegisterTypeID(ObjHeapOwnerVI(dstFpHeap), tdOffset, &newId) == kErrNone ? newId : 0;
}

void ClearTypeID(ObjHeap fpHeap, TypeID id) {
  // Writing 0 only frees the slot. The list keeps its length, so higher IDs stay valid, and
  // RegisterTypeID can hand this one out again.
  if (int32 *entry = EntryInUse(fpHeap, id, "ClearTypeID")) *entry = 0;
}

MgErr SetTypeIDTD(ObjHeap fpHeap, TypeID id, const TypeDesc *td) {
  if (!EntryInUse(fpHeap, id, "SetTypeIDTD")) return kErrArg;
  int32 tdOffset = 0;
  // A null td leaves tdOffset at 0, which frees the ID as ClearTypeID does. If interning fails,
  // the entry has not been touched and keeps its old type.
  if (td && (tdOffset = InternTD(td)) == 0) return kErrMemFull;
  // Interning may have moved the heap: the entry is found again.
  *FindTypeIDEntry(fpHeap, id, 0) = tdOffset;
  return kErrNone;
}

MgErr SetTypeIDTypeObject(ObjHeap fpHeap, TypeID id, int32 typeObject) {
  if (!typeObject) return SetTypeIDTD(fpHeap, id, nullptr);
  const MgErr err = SetTypeIDTD(fpHeap, id, At(Heap(), typeObject));
  // When InternTD settles on another offset, the ID refers to that object and typeObject is a
  // spare, disposed of here. With equal offsets it is now the ID's own descriptor. After an error
  // it is left alone.
  if (err == kErrNone && TypeIDToTDOffset(fpHeap, id, 0) != typeObject) DisposeTypeObject(typeObject);
  return err;
}
