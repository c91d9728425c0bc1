// Dimming of greyed objects: the closing step of every control's Draw. A
// greyed object is dimmed towards the colour behind it, once: when an
// owner is greyed too, the owner dims it with itself.
#include <algorithm>

#include "panel/draw/panel_draw_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/images.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

bool DimGreyed(ObjHeap heap, int32 object) { return (Rec(heap, object)->flags & kPartGreyed) != 0; }

// Whether an owner up to the Front Panel is greyed; a data controller is
// passed through only when its owner is a Page.
bool DimOwnerGreyed(ObjHeap heap, int32 object) {
  bool greyed = false;
  WalkOwners(heap, object, "DimGreyedObject", [&](int32 owner, int32) {
    if (ObjIsKindOf(heap, owner, kClassDataController)) {
      const int32 above = OwnerHolding(heap, owner, kOwnedRecord);
      return !(above && ObjIsKindOf(heap, above, kClassPage));
    }
    if (ObjIsKindOf(heap, owner, kClassPage)) return false;
    greyed = HoldsRecord(heap, owner, sizeof(PanelPart)) && DimGreyed(heap, owner);
    return greyed || ObjIsKindOf(heap, owner, kClassFrontPanel);
  });
  return greyed;
}

bool DimPartVisible(ObjHeap heap, int32 part) {
  return part != 0 && HoldsRecord(heap, part, sizeof(PanelPart)) && !Hidden(heap, part);
}

// The union of the bounds of the object's visible parts (the object's own
// bounds when it has none).
Rect DimVisiblePartsUnion(ObjHeap heap, int32 object) {
  Rect all = Rec(heap, object)->bounds;
  if (!ObjIsKindOf(heap, object, kClassGrouperObject) || !HoldsRecord(heap, object, sizeof(PanelGrouper))) return all;
  const int32 list = PanelRecord<PanelGrouper>(heap, object)->parts;
  const int32 count = DrawListCount(heap, list, object);
  bool any = false;
  for (int32 i = 0; i < count; ++i) {
    const int32 part = ListEntry(heap, list, i);
    if (!DimPartVisible(heap, part)) continue;
    const Rect b = Rec(heap, part)->bounds;
    if (!any) {
      all = b;
      any = true;
    } else {
      all = Rect{std::min(all.top, b.top), std::min(all.left, b.left), std::max(all.bottom, b.bottom),
                 std::max(all.right, b.right)};
    }
  }
  return all;
}

}  // namespace

void DimGreyedObject(ObjHeap heap, int32 object) {
  if (!HoldsRecord(heap, object, sizeof(PanelPart)) || !DimGreyed(heap, object)) return;
  if (DimOwnerGreyed(heap, object)) return;
  if (GetOwningArray(heap, object) && oDataPtr(heap, object, 0, 3, 0) == 0) return;
  WClipState saved{};
  const Rect parts = DimVisiblePartsUnion(heap, object);
  WLimitClip(&parts, &saved);
  const DColor colour = GetBackgroundColor(heap, object, kDefaultDimColour, nullptr);
  Rect dim = Rec(heap, object)->bounds;
  if (ObjIsKindOf(heap, object, kClassCluster)) {
    const int32 frame = FindPart(heap, object, kPartFrame, 0);
    const bool clearFrame = frame && HoldsRecord(heap, frame, sizeof(PanelCosmetic)) &&
                            PanelRecord<PanelCosmetic>(heap, frame)->colors[0] == kTransparentColour;
    const int32 content = FindPart(heap, object, kPartContent, 0);
    if (clearFrame && content && !DimPartVisible(heap, FindPart(heap, object, kPartLabel, 0)) &&
        !DimPartVisible(heap, FindPart(heap, object, kPartCaption, 0)))
      dim = Rec(heap, content)->bounds;
  }
  // Over a system tab background the object is dimmed with the pane
  // itself, half covering it; without a capture, towards the colour.
  Rect tab;
  const ImageID capture = FindTabBackgroundInHosts(heap, object, &tab) ? CaptureTabBackground(tab, dim) : 0;
  if (capture) {
    WClipState inDim{};
    WLimitClip(&dim, &inDim);
    IDrawBlended(&tab, capture, 0.5);
    WRestoreClip(&inDim);
    (void)IRelease(capture);
  } else {
    DGrayOutRect(&dim, colour);
  }
  WRestoreClip(&saved);
}
