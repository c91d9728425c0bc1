// Moving panel objects (slot 15, Offset): an object moves by a packed
// distance {vertical in the low 16 bits, horizontal in the high 16} with
// everything it owns, keeping its size. A grouper moves each of its parts,
// then its own bounds; a container also its members; a label its text
// record with its frame; a data controller moves its control. Each moved
// object keeps its bounds from before in gOldBounds and is marked moved.
// Lists and owners come from stored heaps: each is checked before it is
// followed, and a nesting past the bound (a cycle) ends the move.
#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"
#include "zr/panel_layout.h"
#include "zr/panel_text.h"
#include "zr/text_record.h"

using namespace panelobj;

Rect gOldBounds;

namespace {

constexpr uInt32 kPartMoved = 0x1000;
constexpr int32 kMaxOffsetDepth = 48;
int32 gOffsetDepth = 0;

struct OffsetNesting {
  OffsetNesting() : ok(++gOffsetDepth <= kMaxOffsetDepth) {
    if (!ok) DWarn("panel offset: objects nest past %ld levels", long(kMaxOffsetDepth));
  }
  ~OffsetNesting() { --gOffsetDepth; }
  bool ok;
};

Rect Moved(const Rect &r, int32 distance) {
  const int16 dv = int16(distance & 0xFFFF), dh = int16(uInt32(distance) >> 16);
  return Rect{int16(r.top + dv), int16(r.left + dh), int16(r.bottom + dv), int16(r.right + dh)};
}

// Moves every object of a list of the heap; the first error.
int32 OffsetList(ObjHeap heap, int32 list, int32 distance) {
  if (list == 0) return 0;
  const int32 count = ListCount(heap, list);
  for (int32 i = 0; i < count; ++i) {
    const int32 entry = ListEntry(heap, list, i);
    if (!HoldsRecord(heap, entry, kOwnedRecord)) continue;
    const int32 err = oOffset(heap, entry, ObjArg(distance));
    if (err) return err;
  }
  return 0;
}

// The bounds of a Part, kept in gOldBounds, then moved.
void MoveBounds(ObjHeap heap, int32 object, int32 distance) {
  PanelPart *p = PanelPartOf(heap, object);
  gOldBounds = p->bounds;
  p->bounds = Moved(p->bounds, distance);
}

}  // namespace

int32 GrouperOffset(ObjHeap heap, int32 grouper, ObjArg distance, ObjArg, ObjArg, ObjArg, ObjArg) {
  OffsetNesting nesting;
  if (!nesting.ok || !HoldsRecord(heap, grouper, sizeof(PanelGrouper))) return 0;
  PanelPartOf(heap, grouper)->flags |= kPartMoved;
  const int32 err = OffsetList(heap, PanelRecord<PanelGrouper>(heap, grouper)->parts, int32(distance));
  if (err) return err;
  MoveBounds(heap, grouper, int32(distance));
  return 0;
}

int32 SupCOffset(ObjHeap heap, int32 container, ObjArg distance, ObjArg, ObjArg, ObjArg, ObjArg) {
  OffsetNesting nesting;
  if (!nesting.ok || !HoldsRecord(heap, container, sizeof(PanelCluster))) return 0;
  const int32 err = GrouperOffset(heap, container, distance, 0, 0, 0, 0);
  if (err) return err;
  const Rect old = gOldBounds;
  const int32 membersErr = OffsetList(heap, PanelRecord<PanelCluster>(heap, container)->members, int32(distance));
  gOldBounds = old;
  return membersErr;
}

int32 FPDCOOffset(ObjHeap heap, int32 controller, ObjArg distance, ObjArg, ObjArg, ObjArg, ObjArg) {
  OffsetNesting nesting;
  if (!nesting.ok || !HoldsRecord(heap, controller, sizeof(PanelFPDCO))) return 0;
  const int32 control = PanelRecord<PanelFPDCO>(heap, controller)->display;
  return HoldsRecord(heap, control, sizeof(PanelPart)) ? oOffset(heap, control, distance) : 0;
}

int32 CosmeticOffset(ObjHeap heap, int32 decoration, ObjArg distance, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!HoldsRecord(heap, decoration, sizeof(PanelCosmetic))) return 0;
  MoveBounds(heap, decoration, int32(distance));
  PanelPartOf(heap, decoration)->flags |= kPartMoved;
  return 0;
}

int32 LabelOffset(ObjHeap heap, int32 label, ObjArg distance, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!HoldsRecord(heap, label, sizeof(PanelLabel))) return 0;
  const TextRecHandle text = LabelTextRecord(heap, label);
  if (text) TOffsetRect(text, int32(distance));
  return CosmeticOffset(heap, label, distance, 0, 0, 0, 0);
}
