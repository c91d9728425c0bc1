// Showing a new value in a ring: the item carrying the value (or, for a
// ring without item values, the value taken as the item's index) is shown
// by the ring's picture (part 14), its text (part 12) and its digital
// display (part 10). A value no item carries shows item 0's place with the
// value itself in angle brackets in the text, which is marked stale so
// that a later matching value takes the brackets away.
//
// A disabled item is dimmed where it is shown. The picture is shown inside
// the ring's content (part 28 inset by 1); dimming it again over a dimmed
// picture would darken it twice, so a disabled item's picture is dimmed
// only over a fresh drawing: the content and the picture are drawn again
// first, or, for parts that are drawn only by the window update, they are
// invalidated and the ring's Draw dims them then.
#include "panel/draw/display_internal.h"
#include "zr/panel_rings.h"
#include "zr/panel_value_draw.h"
#include "zr/window_ops.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

namespace {

Rect Inset(const Rect &r) { return Rect{int16(r.top + 1), int16(r.left + 1), int16(r.bottom - 1), int16(r.right - 1)}; }
bool Inside(const Rect &inner, const Rect &outer) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

// The item a ring's picture part shows now: its current picture when it
// is one of a list of pictures, else -1 (it shows no item).
int32 PictureShownItem(ObjHeap heap, int32 picture) {
  if (ObjIsKindOf(heap, picture, kClassMultiCosmetic) && HoldsRecord(heap, picture, sizeof(PanelMultiCosmetic)))
    return PanelRecord<PanelMultiCosmetic>(heap, picture)->current;
  if (ObjIsKindOf(heap, picture, kClassBigMultiCosmetic) && HoldsRecord(heap, picture, sizeof(PanelBigMultiCosmetic)))
    return PanelRecord<PanelBigMultiCosmetic>(heap, picture)->current;
  return -1;
}

// The picture part (14) shows the item inside the content (28).
int32 ShowRingPicture(ObjHeap heap, int32 ring, int32 picture, const uInt16 &index, bool noOldValue) {
  const int32 content = FindPart(heap, ring, kPartContent, 0);
  if (!content || !HoldsRecord(heap, content, sizeof(PanelPart))) return InvalObject(heap, picture, 1);
  const Rect clip = Inset(Rec(heap, content)->bounds);
  const bool disabled = RingItemDisabled(heap, ring, index) != 0;
  // A picture whose disabled look changes is drawn again even for the
  // item it shows: its old dimming (or its lack) must go. Without an old
  // value it shows the item whatever it shows now.
  if (noOldValue) Rec(heap, picture)->flags |= kPartStaleDisplay;
  if (!gInArrayElement) {
    const int32 shown = PictureShownItem(heap, picture);
    if (shown >= 0 && (RingItemDisabled(heap, ring, shown) != 0) != disabled)
      Rec(heap, picture)->flags |= kPartStaleDisplay;
  }
  WClipState saved{};
  WLimitClip(&clip, &saved);
  int32 result = oDisplayVal(heap, picture, 0, ObjArg(&index));
  if (disabled && !Hidden(heap, picture)) {
    if (Rec(heap, picture)->flags & kPartInvalidateOnly) {
      // Drawn by the window update, which dims it with the ring's Draw.
      const WindHandle window = WCurrentPortWindow();
      const Rect bounds = Rec(heap, picture)->bounds;
      if ((Rec(heap, content)->flags & kPartInvalidateOnly) && window && Inside(bounds, clip))
        WInvalRect(window, &bounds);
      else
        (void)oInval(heap, content, 0);
      result |= kDisplayInvalidated;
    } else {
      DrawObject(heap, content, nullptr, 0, kDrawNormal);
      DrawObject(heap, picture, PictureShownItem(heap, picture) >= 0 ? &index : nullptr, 0, kDrawNormal);
      DimPartInside(heap, ring, picture, kRingDimDefault);
    }
  }
  WRestoreClip(&saved);
  return result;
}

}  // namespace

int32 StdRingMethDisplayVal(ObjHeap heap, int32 ring, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  const void *fresh = reinterpret_cast<const void *>(newData);
  int32 result = 0;
  if (!DisplayValBegins(heap, ring, reinterpret_cast<const void *>(oldData), fresh, "StdRingMeth", true, &result))
    return result;
  const int32 picture = FindPart(heap, ring, kPartRingPicture, 0);
  bool unmatched = false;
  const uInt16 index = uInt16(RingItemIndex(heap, ring, fresh, &unmatched));
  SwitchScope defer(&gDeferDisplayDraw, 0);
  if (picture && HoldsRecord(heap, picture, sizeof(PanelPart)))
    result |= ShowRingPicture(heap, ring, picture, index, !oldData);
  if (const int32 text = FindPart(heap, ring, kPartMultiLabel, 0); text && HoldsRecord(heap, text, sizeof(PanelPart))) {
    uInt32 &flags = Rec(heap, text)->flags;
    if (unmatched) {
      flags |= kRingTextUnmatched | kPartStaleDisplay;
    } else if (flags & kRingTextUnmatched) {
      flags = (flags & ~kRingTextUnmatched) | kPartStaleDisplay;
    }
    // A disabled item is dimmed over a fresh drawing of its text, never
    // over its old dimming; without an old value the text shows the item
    // whatever it shows now.
    const bool disabled = RingItemDisabled(heap, ring, index) != 0;
    if (disabled || !oldData) flags |= kPartStaleDisplay;
    const int32 shown = oDisplayVal(heap, text, 0, ObjArg(&index));
    result |= shown;
    // The text drew the item (a text drawn by the window update is dimmed
    // by the ring's Draw then).
    if (disabled && !(shown & kDisplayInvalidated) && !Hidden(heap, text))
      DimPartInside(heap, ring, text, kRingDimDefault);
  }
  result |= PartDisplayVal(heap, ring, kPartNumericText, reinterpret_cast<const void *>(oldData), fresh);
  return result;
}
