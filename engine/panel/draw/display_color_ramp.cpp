// Showing a new value in a colour ramp control: its colour area (part 41)
// takes the colour its ramp (the scale, part 17) gives the value, and its
// digital display (part 10) the value itself.
//
// The area keeps the colour it shows as its second colour; a value whose
// colour is the one shown does not draw the area again, except while an
// array's element object walks the cells, where the colour kept belongs to
// another cell, or when no old value is known.
#include "panel/draw/display_internal.h"
#include "zr/color_ramp.h"
#include "zr/numeric.h"
#include "zr/slide_thumbs.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

namespace {
constexpr int16 kPartRampColourArea = 41;
}  // namespace

int32 RampODisplayVal(ObjHeap heap, int32 ramp, ObjArg oldArg, ObjArg newArg, ObjArg, ObjArg, ObjArg) {
  const void *oldData = reinterpret_cast<const void *>(oldArg);
  const void *newData = reinterpret_cast<const void *>(newArg);
  if (!newData) return NoExecuteDataSaying("RampODisplayVal was sent no execute data");
  if (!KnownHolds(heap, ramp, sizeof(PanelDDO)) || !VisibleOnPanel(heap, ramp)) return 0;
  const TypeDesc *type = KnownControlValueType(heap, ramp);
  const bool stale = (Rec(heap, ramp)->flags & kPartStaleDisplay) != 0;
  if (!stale && oldData && SameValue(type, oldData, newData)) return 0;
  Rec(heap, ramp)->flags &= ~kPartStaleDisplay;
  double value;
  (void)SlideFillValue(type, newData, &value);
  const bool greyed = (Rec(heap, ramp)->flags & kPartGreyed) != 0;
  // The parts of a greyed ramp are drawn again with its greying by the
  // window update.
  SwitchScope defer(&gDeferDisplayDraw, gDeferDisplayDraw || greyed ? 1 : 0);
  int32 result = 0;
  const int32 area = FindKnownPart(heap, ramp, kPartRampColourArea, 0);
  if (area && HoldsRecord(heap, area, sizeof(PanelCosmetic))) {
    const DColor colour = RampColorAt(heap, FindKnownPart(heap, ramp, kPartSlideScale, 0), value);
    PanelCosmetic *c = PanelRecord<PanelCosmetic>(heap, area);
    const bool changed = c->colors[1] != colour || gInArrayElement || !oldData || stale;
    c->colors[1] = colour;
    if (changed) {
      if (DrawsByInvalidation(heap, area))
        result |= InvalObject(heap, area, 0);
      else if (!Hidden(heap, area))
        (void)oDraw(heap, area, 0, 0, kDrawNormal);
    }
  }
  result |= PartDisplayVal(heap, ramp, kPartNumericText, oldData, newData);
  return result;
}
