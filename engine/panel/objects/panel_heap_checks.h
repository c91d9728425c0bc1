// Following the offsets of a panel heap safely. Owners, lists and list
// entries come from stored heaps, so each is checked to name one of the
// heap's objects, long enough for what is read, before it is followed; a
// walk up the owner chain is bounded by the number of objects the heap can
// hold, so a loop ends it. A bad owner or a loop is reported once per walk.
#pragma once

#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"

namespace panelobj {

// Every panel object (Part, Page, data controller) starts with its flags
// and its owner.
constexpr int32 kOwnedRecord = 8;

// True when object is one of the heap's objects and at least length bytes
// long.
bool HoldsRecord(ObjHeap heap, int32 object, int32 length);

// The same for an object a caller has already checked to be one of the
// heap's objects (HoldsRecord, FindPart, a list walk): its length alone is
// checked, without looking it up again.
inline bool KnownHolds(ObjHeap heap, int32 object, int32 length) { return GetObjSize(heap, object) >= length; }

// The object's owner when object and owner are objects of the heap and the
// owner is at least length bytes long; 0 otherwise.
int32 OwnerHolding(ObjHeap heap, int32 object, int32 length);

// The number of entries of a sound object list of the heap (its count
// within its length); -1 for an offset that names no such list.
int32 ListCount(ObjHeap heap, int32 list);
// Entry i of a list whose count ListCount gave.
inline int32 ListEntry(ObjHeap heap, int32 list, int32 i) { return PanelRecord<int32>(heap, list)[1 + i]; }

// More steps than the heap can hold objects: a chain this long loops.
int32 ChainBound(ObjHeap heap);

// Reports, naming the walk, an owner word that names no object and a chain
// that loops.
void ReportBadOwner(const char *walk, int32 object, int32 owner);
void ReportChainLoop(const char *walk, int32 object);

// FindPart for an object a caller has already checked to be one of the
// heap's objects; the parts list and its entries are checked as there.
int32 FindKnownPart(ObjHeap heap, int32 object, int32 partId, int32 partIndex);

// Calls stop(owner, below) for each owner above object, nearest first, and
// returns the first owner for which it answers true; 0 when none does. The
// walk ends at an object without owner; an owner word that names no object
// of the heap, or a chain that loops, is reported once and ends the walk.
template <typename Stop>
int32 WalkOwners(ObjHeap heap, int32 object, const char *walk, Stop stop) {
  if (!HoldsRecord(heap, object, kOwnedRecord)) return 0;
  const int32 bound = ChainBound(heap);
  int32 below = object;
  for (int32 steps = 0; steps <= bound; ++steps) {
    const int32 owner = PanelRecord<PanelPart>(heap, below)->owner;
    if (owner == 0) return 0;
    if (!HoldsRecord(heap, owner, kOwnedRecord)) {
      ReportBadOwner(walk, below, owner);
      return 0;
    }
    if (stop(owner, below)) return owner;
    below = owner;
  }
  ReportChainLoop(walk, object);
  return 0;
}

// The object families: controls (and groupers) "DDO ", decorations
// "COSM" and data controllers "DCO ", told by class ancestry.
inline bool IsControlFamily(ObjHeap heap, int32 object) { return ObjIsKindOf(heap, object, kClassGrouperObject); }
inline bool IsDecorationFamily(ObjHeap heap, int32 object) {
  return ObjIsKindOf(heap, object, kClassCosmetic) || ObjIsKindOf(heap, object, kClassAnnex) ||
         ObjIsKindOf(heap, object, kClassWizardData);
}
inline bool IsDataController(ObjHeap heap, int32 object) { return ObjIsKindOf(heap, object, kClassDataController); }
// A grouper that is no control: a GrouperObject, Scale or Grid Part.
inline bool IsPlainGrouper(ObjHeap heap, int32 object) {
  return ObjIsKindOf(heap, object, kClassGrouperObject) && !ObjIsKindOf(heap, object, kClassDataDisplayObject);
}

}  // namespace panelobj
