// Placing a tip strip. Four places are tried around the anchor: left and
// right of it (10 pixels off its sides, a little below the middle of the
// reference rect so the strip does not sit on the cursor), below and above
// it (10 pixels off, centred on the reference rect). Each is pushed into
// the work area and counts only when it then leaves the anchor uncovered.
// The reference rect is the keep-clear rect (the cursor, say), or the
// anchor itself narrowed by a pixel on each side; a place's distance is
// its gap to the reference rect. The nearest place wins, below and above
// preferred over the sides when they are close enough to read as
// belonging to the anchor; when nothing fits, the strip sits centred on
// the anchor.
#include "ui/look/tip_strip_placement.h"

#include <algorithm>

namespace {
constexpr int32 kTipAnchorGap = 10;       // between the anchor and a strip beside, below or above it
constexpr int32 kTipSideDrop = 20;        // how far below the reference's middle a side strip is centred
constexpr int32 kTipPreferredReach = 45;  // below or above this close beats a nearer side

struct TipPlace {
  Rect rect;
  bool valid;
  int32 distance;
};

Rect TipRectAt(int32 left, int32 top, int32 width, int32 height) {
  return Rect{int16(top), int16(left), int16(top + height), int16(left + width)};
}

// The rect pushed into the work area; valid when it then leaves the
// anchor uncovered.
TipPlace TipPinned(Rect rect, const Rect &anchor, const Rect &work) {
  PinRectInRect(&work, &rect);
  Rect overlap;
  return TipPlace{rect, !DSectRect(&rect, &anchor, &overlap), 0};
}
}  // namespace

Rect TipStripPlacement(int32 height, int32 width, const Rect &anchor, const Rect *keepClear, const Rect &workArea) {
  Rect reference = anchor;
  int32 drop = kTipSideDrop;
  if (keepClear) {
    reference = *keepClear;
    drop = std::min(kTipSideDrop, RectHeight(keepClear) + 10);
  } else {
    reference.left = int16(reference.left + 1);
    reference.right = int16(reference.right - 1);
  }
  Point middle;
  RectCentroid(&reference, &middle);
  const int32 sideTop = middle.v + drop - (height >> 1);
  const int32 centredLeft = middle.h - (width >> 1);

  TipPlace left = TipPinned(TipRectAt(anchor.left - kTipAnchorGap - width, sideTop, width, height), anchor, workArea);
  left.distance = reference.left - left.rect.right;
  TipPlace right = TipPinned(TipRectAt(anchor.right + kTipAnchorGap, sideTop, width, height), anchor, workArea);
  right.distance = right.rect.left - reference.right;
  TipPlace below = TipPinned(TipRectAt(centredLeft, anchor.bottom + kTipAnchorGap, width, height), anchor, workArea);
  below.distance = below.rect.top - reference.bottom;
  TipPlace above =
      TipPinned(TipRectAt(centredLeft, anchor.top - kTipAnchorGap - height, width, height), anchor, workArea);
  above.distance = reference.top - above.rect.bottom;

  const TipPlace *best = nullptr;
  for (const TipPlace *place : {&left, &right, &below})
    if (place->valid && (!best || place->distance < best->distance)) best = place;
  if (above.valid && (!best || above.distance < best->distance)) return above.rect;
  if (best && best != &below) {
    if (below.valid && below.distance < kTipPreferredReach) return below.rect;
    if (above.valid && above.distance < kTipPreferredReach) return above.rect;
  }
  if (best) return best->rect;
  Point centre;
  RectCentroid(&anchor, &centre);
  Rect centred;
  DSetRectCtr(&centred, centre.h, centre.v, int16(width), int16(height));
  PinRectInRect(&workArea, &centred);
  return centred;
}
