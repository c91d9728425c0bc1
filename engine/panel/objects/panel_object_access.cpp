// Finding the parts and owners of panel objects. Offsets come from the
// stored heap, so every one is checked to name an object of the heap, long
// enough for the field read, before it is followed.
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"

namespace {

// True when object is one of the heap's objects and at least length bytes
// long.
bool HoldsRecord(ObjHeap heap, int32 object, int32 length) {
  return heap && object > 0 && ObjHeapIsObject(heap, object) && GetObjSize(heap, object) >= length;
}

// The display object a parts-list entry stands for.
int32 ShownObject(ObjHeap heap, int32 entry) {
  if (PanelObjClass(heap, entry) != kClassFrontPanelDataController) return entry;
  if (GetObjSize(heap, entry) < int32(sizeof(PanelFPDCO))) return 0;
  return PanelRecord<PanelFPDCO>(heap, entry)->display;
}

}  // namespace

int32 FindPart(ObjHeap heap, int32 object, int32 partId, int32 partIndex) {
  if (!HoldsRecord(heap, object, sizeof(PanelGrouper)) || !ObjIsKindOf(heap, object, kClassGrouperObject)) return 0;
  const int32 list = PanelRecord<PanelGrouper>(heap, object)->parts;
  if (!HoldsRecord(heap, list, 4)) return 0;
  const int32 count = *PanelRecord<int32>(heap, list);
  if (count < 0 || count > (GetObjSize(heap, list) - 4) / 4) return 0;
  for (int32 i = 0; i < count; ++i) {
    const int32 entry = PanelRecord<int32>(heap, list)[1 + i];
    if (!HoldsRecord(heap, entry, sizeof(PanelPart))) continue;
    const int32 part = ShownObject(heap, entry);
    if (!HoldsRecord(heap, part, sizeof(PanelPart))) continue;
    const PanelPart *p = PanelPartOf(heap, part);
    if (p->partId == partId && p->partIndex == partIndex) return part;
  }
  return 0;
}

int32 PanelOwner(ObjHeap heap, int32 object) {
  if (!HoldsRecord(heap, object, sizeof(PanelPart))) return 0;
  const int32 owner = PanelPartOf(heap, object)->owner;
  return HoldsRecord(heap, owner, sizeof(PanelPart)) ? owner : 0;
}

int32 PanelOwnerOfKind(ObjHeap heap, int32 object, int32 classId) {
  // A chain longer than the heap has objects loops.
  const int32 limit = heap ? (*heap)->last / 12 : 0;
  int32 at = object;
  for (int32 steps = 0; steps < limit; ++steps) {
    at = PanelOwner(heap, at);
    if (at == 0) return 0;
    if (ObjIsKindOf(heap, at, classId)) return at;
  }
  return 0;
}

int32 PanelFrontPanelOf(ObjHeap heap) {
  if (!heap) return 0;
  const int32 root = (*heap)->root;
  if (!HoldsRecord(heap, root, kHdrExtSize)) return 0;
  const int32 top = *PanelRecord<int32>(heap, root + kHdrExtTopObject);
  return HoldsRecord(heap, top, sizeof(PanelFrontPanel)) && PanelObjClass(heap, top) == kClassFrontPanel ? top : 0;
}
