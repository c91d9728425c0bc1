// The system-dialog styles of controls, least form (no control has one
// yet), a slide's housing extent and the plug-in queries of plug-in
// controls (no plug-in is installed).
#include "panel/draw/panel_draw_internal.h"
#include "zr/control_looks.h"
#include "zr/panel_object.h"

// Gives fixed answers to the style tests and the plug-in calls, whatever object they are asked
// about. Only the housing extent reads the heap: it walks a slide's part list and joins the bounds
// of the visible housing and track parts.
Bool32 IsDialogSlideA(ObjHeap, int32) { return false; }
Bool32 IsDialogSlideB(ObjHeap, int32) { return false; }
Bool32 IsDialogBoolA(ObjHeap, int32, int32) { return false; }
Bool32 IsDialogBoolB(ObjHeap, int32, int32) { return false; }
Bool32 IsDialogNumeric(ObjHeap, int32) { return false; }

// The extent is zeroed first, so a slide whose record fails the check, or with no visible housing
// or track, yields an empty rectangle.
void HousingExtent(ObjHeap heap, int32 slide, Rect *extent) {
  *extent = Rect{0, 0, 0, 0};
  if (!panelobj::HoldsRecord(heap, slide, sizeof(PanelGrouper))) return;
  const int32 list = PanelRecord<PanelGrouper>(heap, slide)->parts;
  const int32 count = paneldraw::DrawListCount(heap, list, slide);
  bool any = false;
  for (int32 i = 0; i < count; ++i) {
    const int32 part = paneldraw::DrawListEntry(heap, list, i);
    if (!part) continue;
    const PanelPart *p = PanelPartOf(heap, part);
    if ((p->partId != kPartSlideHousing && p->partId != kPartSlideTrack) || (p->flags & kPartHidden)) continue;
    // The first match is copied, not joined: joining {20, 30, 40, 50} to the zeroed extent would
    // give {0, 0, 40, 50}.
    if (!any) {
      *extent = p->bounds;
      any = true;
      continue;
    }
    // Each edge moves outward only: {10, 10, 20, 60} joined with {15, 5, 30, 40} gives {10, 5, 30,
    // 60}.
    if (p->bounds.top < extent->top) extent->top = p->bounds.top;
    if (p->bounds.left < extent->left) extent->left = p->bounds.left;
    if (p->bounds.bottom > extent->bottom) extent->bottom = p->bounds.bottom;
    if (p->bounds.right > extent->right) extent->right = p->bounds.right;
  }
}

// The mode is written unconditionally, so it must point to storage; it reads 0 although the call
// returns 1.
MgErr PlugInControlDrawMode(ObjHeap, int32, int32, int32 *mode) {
  *mode = 0;
  return 1;
}

MgErr PlugInControlDraw(ObjHeap, int32, int32, int32, int32, const void *, int32, const Rect *) { return 1; }
