// Finding the parts and owners of panel objects. Offsets come from the
// stored heap, so every one is checked to name an object of the heap, long
// enough for the field read, before it is followed.
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"

using namespace panelobj;

namespace {

// The display object a parts-list entry stands for.
int32 ShownObject(ObjHeap heap, int32 entry) {
  if (PanelObjClass(heap, entry) != kClassFrontPanelDataController) return entry;
  if (GetObjSize(heap, entry) < int32(sizeof(PanelFPDCO))) return 0;
  return PanelRecord<PanelFPDCO>(heap, entry)->display;
}

}  // namespace

namespace panelobj {

bool HoldsRecord(ObjHeap heap, int32 object, int32 length) {
  int32 size = 0;
  // The look-up refuses no heap and offsets that cannot name an object.
  return ObjHeapObjectLength(heap, object, &size) && size >= length;
}

int32 ListCount(ObjHeap heap, int32 list) {
  int32 size = 0;
  if (!ObjHeapObjectLength(heap, list, &size) || size < 4) return -1;
  const int32 count = *PanelRecord<int32>(heap, list);
  return count >= 0 && count <= (size - 4) / 4 ? count : -1;
}

int32 OwnerHolding(ObjHeap heap, int32 object, int32 length) {
  if (!HoldsRecord(heap, object, kOwnedRecord)) return 0;
  const int32 owner = PanelPartOf(heap, object)->owner;
  return HoldsRecord(heap, owner, length) ? owner : 0;
}

int32 ChainBound(ObjHeap heap) { return heap ? (*heap)->last / 12 : 0; }

void ReportBadOwner(const char *walk, int32 object, int32 owner) {
  DWarn("%s: owner 0x%lx of object 0x%lx is no object of the heap", walk, long(owner), long(object));
}

void ReportChainLoop(const char *walk, int32 object) {
  DWarn("%s: the owner chain of object 0x%lx loops", walk, long(object));
}

}  // namespace panelobj

int32 FindPart(ObjHeap heap, int32 object, int32 partId, int32 partIndex) {
  if (!HoldsRecord(heap, object, sizeof(PanelGrouper))) return 0;
  return FindKnownPart(heap, object, partId, partIndex);
}

int32 panelobj::FindKnownPart(ObjHeap heap, int32 object, int32 partId, int32 partIndex) {
  if (!KnownHolds(heap, object, sizeof(PanelGrouper)) || !ObjIsKindOf(heap, object, kClassGrouperObject)) return 0;
  const int32 list = PanelRecord<PanelGrouper>(heap, object)->parts;
  const int32 count = ListCount(heap, list);
  for (int32 i = 0; i < count; ++i) {
    const int32 entry = ListEntry(heap, list, i);
    if (!HoldsRecord(heap, entry, sizeof(PanelPart))) continue;
    // An entry that is no data controller stands for itself, checked
    // just above.
    const int32 part = ShownObject(heap, entry);
    if (part != entry && !HoldsRecord(heap, part, sizeof(PanelPart))) continue;
    const PanelPart *p = PanelPartOf(heap, part);
    if (p->partId == partId && p->partIndex == partIndex) return part;
  }
  return 0;
}

int32 PanelOwner(ObjHeap heap, int32 object) {
  if (!HoldsRecord(heap, object, sizeof(PanelPart))) return 0;
  return OwnerHolding(heap, object, sizeof(PanelPart));
}

int32 PanelOwnerOfKind(ObjHeap heap, int32 object, int32 classId) {
  return WalkOwners(heap, object, "PanelOwnerOfKind",
                    [&](int32 owner, int32) { return ObjIsKindOf(heap, owner, classId) != 0; });
}

int32 PanelFrontPanelOf(ObjHeap heap) {
  if (!heap) return 0;
  const int32 root = (*heap)->root;
  if (!HoldsRecord(heap, root, kHdrExtSize)) return 0;
  const int32 top = *PanelRecord<int32>(heap, root + kHdrExtTopObject);
  return HoldsRecord(heap, top, sizeof(PanelFrontPanel)) && PanelObjClass(heap, top) == kClassFrontPanel ? top : 0;
}
