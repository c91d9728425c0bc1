// Showing a new value in a plug-in control: its plug-in says how. For the
// whole control it answers 0 (nothing is shown), 3 (the control is
// invalidated) or 1 (the plug-in shows the whole control in its bounds);
// any other answer goes part by part, last part first as the parts are
// drawn, asking the plug-in for each part: 0 and 2 skip the part, 3
// invalidates it, 4 draws it with the data the plug-in supplies before
// the plug-in shows it. A part that must not be drawn (flag 4, a greyed
// control, drawing deferred) is invalidated instead.
//
// No plug-in is installed in this engine: every query fails, which counts
// as mode 0, and nothing is shown.
#include "panel/draw/display_internal.h"
#include "zr/plugin_display.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

int32 PlugInDDOMethDisplayVal(ObjHeap heap, int32 control, ObjArg oldArg, ObjArg newArg, ObjArg, ObjArg, ObjArg) {
  const void *oldData = reinterpret_cast<const void *>(oldArg);
  const void *newData = reinterpret_cast<const void *>(newArg);
  if (!newData) return NoExecuteData("PlugInDDOMeth");
  if (!KnownHolds(heap, control, sizeof(PanelDDO)) || !VisibleOnPanel(heap, control)) return 0;
  const bool stale = (Rec(heap, control)->flags & kPartStaleDisplay) != 0;
  if (!stale && oldData && SameValue(KnownControlValueType(heap, control), oldData, newData)) return 0;
  Rec(heap, control)->flags &= ~kPartStaleDisplay;
  const bool mustNotDraw = (Rec(heap, control)->flags & kPartGreyed) || gDeferDisplayDraw;
  // A failed query answers mode 0.
  int32 mode;
  (void)PlugInControlDisplayMode(heap, control, 0, &mode);
  if (mode == kPlugInShowNothing) return 0;
  if (mode == kPlugInShowInvalidate) return InvalObject(heap, control, 1);
  if (mode == kPlugInShowWhole) {
    // A greyed control is invalidated whole, so that its greying is drawn
    // again over it.
    if (mustNotDraw) return InvalObject(heap, control, 1);
    const Rect bounds = Rec(heap, control)->bounds;
    (void)PlugInControlDisplay(heap, control, 0, 0, mode, oldData, newData, &bounds);
    return 0;
  }
  int32 result = 0;
  const int32 list = PanelRecord<PanelGrouper>(heap, control)->parts;
  const int32 count = DrawListCount(heap, list, control);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 partId = Rec(heap, part)->partId;
    const int16 partIndex = Rec(heap, part)->partIndex;
    int32 partMode;
    (void)PlugInControlDisplayMode(heap, control, partId, &partMode);
    if (partMode == kPlugInShowNothing || partMode == kPlugInShowSkip) continue;
    if (partMode == kPlugInShowInvalidate || mustNotDraw || (Rec(heap, part)->flags & kPartInvalidateOnly)) {
      result |= InvalObject(heap, part, 1);
      continue;
    }
    if (partMode == kPlugInShowDrawnFirst) {
      // A failed query supplies no data.
      const void *data;
      (void)PlugInControlPartData(heap, control, partId, partIndex, &data);
      DrawObject(heap, part, data, 0, kDrawNormal);
    }
    // The part may have moved with the heap while it was drawn.
    const Rect bounds = Rec(heap, part)->bounds;
    (void)PlugInControlDisplay(heap, control, partId, partIndex, partMode, oldData, newData, &bounds);
  }
  return result;
}
