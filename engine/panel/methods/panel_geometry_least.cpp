// The bounds of panel objects and their invalidation, in their least
// form: every object answers its own rectangle for the rect kinds 0 to 2
// (no control has a master part yet), a data controller its control's, a
// page its tab control's, the panel the union of its visible objects; an
// object is invalidated by its rectangle in the panel's window (kinds 0
// to 2 alike).
#include <algorithm>

#include "panel/objects/panel_heap_checks.h"
#include "zr/window_ops.h"

using namespace panelobj;

namespace {
constexpr int32 kMaxBoundsAsks = 64;
int32 gBoundsAsks = 0;

struct BoundsAsk {
  BoundsAsk() : ok(++gBoundsAsks <= kMaxBoundsAsks) {}
  ~BoundsAsk() { --gBoundsAsks; }
  bool ok;
};

Rect *RectArg(ObjArg a) { return reinterpret_cast<Rect *>(a); }

void Unite(Rect *all, const Rect &r, bool *any) {
  if (!*any) {
    *all = r;
    *any = true;
    return;
  }
  *all = Rect{std::min(all->top, r.top), std::min(all->left, r.left), std::max(all->bottom, r.bottom),
              std::max(all->right, r.right)};
}

WindHandle PanelWindowOf(ObjHeap heap) {
  const int32 root = (*heap)->root;
  if (!HoldsRecord(heap, root, kHdrExtSize)) return 0;
  return *PanelRecord<WindHandle>(heap, root + kHdrExtWindow);
}
}  // namespace

int32 PartGetBounds(ObjHeap heap, int32 object, ObjArg rect, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!rect) return 0;
  *RectArg(rect) = HoldsRecord(heap, object, sizeof(PanelPart)) ? PanelPartOf(heap, object)->bounds : Rect{0, 0, 0, 0};
  return 0;
}

int32 FPDCOGetBounds(ObjHeap heap, int32 controller, ObjArg rect, ObjArg kind, ObjArg, ObjArg, ObjArg) {
  BoundsAsk ask;
  if (!rect) return 0;
  *RectArg(rect) = Rect{0, 0, 0, 0};
  if (!ask.ok || !HoldsRecord(heap, controller, sizeof(PanelFPDCO))) return 0;
  const int32 shown = PanelRecord<PanelFPDCO>(heap, controller)->display;
  if (HoldsRecord(heap, shown, sizeof(PanelPart))) (void)oGetBounds(heap, shown, rect, kind);
  return 0;
}

int32 PageGetBounds(ObjHeap heap, int32 page, ObjArg rect, ObjArg, ObjArg, ObjArg, ObjArg) {
  BoundsAsk ask;
  if (!rect) return 0;
  *RectArg(rect) = Rect{0, 0, 0, 0};
  const int32 owner = ask.ok ? OwnerHolding(heap, page, sizeof(PanelPart)) : 0;
  if (owner) (void)oGetBounds(heap, owner, rect, 2);
  return 0;
}

int32 SupCGetBounds(ObjHeap heap, int32 panel, ObjArg rect, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!rect) return 0;
  Rect all{0, 0, 0, 0};
  bool any = false;
  if (HoldsRecord(heap, panel, sizeof(PanelFrontPanel))) {
    const int32 list = PanelRecord<PanelFrontPanel>(heap, panel)->cluster.members;
    const int32 count = ListCount(heap, list);
    for (int32 i = 0; i < count; ++i) {
      int32 shown = ListEntry(heap, list, i);
      if (ObjIsKindOf(heap, shown, kClassFrontPanelDataController))
        shown = HoldsRecord(heap, shown, sizeof(PanelFPDCO)) ? PanelRecord<PanelFPDCO>(heap, shown)->display : 0;
      if (!HoldsRecord(heap, shown, sizeof(PanelPart)) || (PanelPartOf(heap, shown)->flags & kPartHidden)) continue;
      Unite(&all, PanelPartOf(heap, shown)->bounds, &any);
    }
  }
  *RectArg(rect) = all;
  return 0;
}

int32 PartInval(ObjHeap heap, int32 object, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  const WindHandle window = PanelWindowOf(heap);
  if (!window) return 0;
  Rect bounds;
  (void)oGetBounds(heap, object, ObjArg(&bounds), 0);
  WInvalRect(window, &bounds);
  return 0;
}
