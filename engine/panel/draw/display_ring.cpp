// Showing a new value in a ring: the item carrying the value (or, for a
// ring without item values, the value taken as the item's index) is shown
// by the ring's picture (part 14), its text (part 12) and its digital
// display (part 10). A value no item carries shows item 0's place with the
// value itself in angle brackets in the text, which is marked stale so
// that a later matching value takes the brackets away.
#include "panel/draw/display_internal.h"
#include "zr/panel_rings.h"
#include "zr/panel_value_draw.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

int32 StdRingMethDisplayVal(ObjHeap heap, int32 ring, ObjArg oldData, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  const void *fresh = reinterpret_cast<const void *>(newData);
  int32 result = 0;
  if (!DisplayValBegins(heap, ring, reinterpret_cast<const void *>(oldData), fresh, "StdRingMeth", true, &result))
    return result;
  const int32 picture = FindPart(heap, ring, kPartRingPicture, 0);
  bool unmatched = false;
  const uInt16 index = uInt16(RingItemIndex(heap, ring, fresh, &unmatched));
  SwitchScope defer(&gDeferDisplayDraw, 0);
  if (picture) {
    if (!FindPart(heap, ring, kPartContent, 0))
      result |= InvalObject(heap, picture, 1);
    else
      result |= oDisplayVal(heap, picture, 0, ObjArg(&index));
  }
  if (const int32 text = FindPart(heap, ring, kPartMultiLabel, 0); text && HoldsRecord(heap, text, sizeof(PanelPart))) {
    uInt32 &flags = Rec(heap, text)->flags;
    if (unmatched) {
      flags |= kRingTextUnmatched | kPartStaleDisplay;
    } else if (flags & kRingTextUnmatched) {
      flags = (flags & ~kRingTextUnmatched) | kPartStaleDisplay;
    }
    result |= oDisplayVal(heap, text, 0, ObjArg(&index));
  }
  result |= PartDisplayVal(heap, ring, kPartNumericText, reinterpret_cast<const void *>(oldData), fresh);
  return result;
}
