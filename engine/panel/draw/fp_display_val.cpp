// How a new value of a control reaches the screen. A panel that nobody
// sees (closed, or minimised) is skipped unless the value is forced or
// the VI keeps its panel current; a panel that defers its updates only
// invalidates the control; otherwise the control shows the value in the
// panel window (or, without one, in the engine's hidden drawing window),
// clipped as the heap asks, and the clip and port are put back whatever
// window was drawn into.
#include "panel/draw/display_internal.h"
#include "panel/draw/panel_draw_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/panel_display.h"
#include "zr/panel_editor.h"
#include "zr/panel_methods.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr uInt32 kGraphRedrawData = 0x800000;

uInt32 ViFlags4(const VI *vi) { return vi ? vi->viFlags4 : 0; }

void DisplayResultReports(ObjHeap heap, int32 result) {
  if (result & kDisplayIncomplete) {
    DPrintf("!!! not enough memory for oDisplayVal to complete");
    MemFullClear();
  }
  if (result & kDisplayResized) InvalPanelBounds(heap);
}

// The object holding a cached image: a data controller stands for its
// display object, a Type Definition for its part 8010.
int32 CachedImageHolder(ObjHeap heap, int32 object) {
  if (ObjIsKindOf(heap, object, kClassFrontPanelDataController) && HoldsRecord(heap, object, sizeof(PanelFPDCO)))
    object = PanelRecord<PanelFPDCO>(heap, object)->display;
  if (ObjIsKindOf(heap, object, kClassTypeDefinition)) object = FindPart(heap, object, kPartTypeDefControl, 0);
  return HoldsRecord(heap, object, sizeof(PanelPart)) ? object : 0;
}

// Whether the object is a data controller of a number or a string whose
// new value equals the old one: their DisplayVal compares first and then
// neither draws nor changes anything, so the value is answered here,
// before the port and clip are set up for drawing it. A control marked
// stale always shows its value. When it compared them and they differ,
// *control and *type are the control and the type it compared by.
bool ShowsSameValue(ObjHeap heap, int32 object, const void *oldData, const void *newData, int32 *compared,
                    const TypeDesc **type) {
  if (!oldData || !newData || PanelObjClass(heap, object) != kClassFrontPanelDataController ||
      !KnownHolds(heap, object, sizeof(PanelFPDCO)))
    return false;
  const int32 control = PanelRecord<PanelFPDCO>(heap, object)->display;
  if (!HoldsRecord(heap, control, sizeof(PanelDDO))) return false;
  const int32 controlClass = PanelObjClass(heap, control);
  if (controlClass != kClassNumeric && controlClass != kClassString) return false;
  if (Rec(heap, control)->flags & kPartStaleDisplay) return false;
  *type = paneldisplay::KnownControlValueType(heap, control);
  if (paneldisplay::SameValue(*type, oldData, newData)) return true;
  *compared = control;
  return false;
}

}  // namespace

int32 FPDisplayVal(ObjHeap heap, int32 object, const void *oldData, const void *newData) {
  if (!heap || !HoldsRecord(heap, object, kOwnedRecord)) return 0;
  return FPDisplayValOnPanel(heap, object, PanelFrontPanelOf(heap), oldData, newData);
}

int32 paneldraw::FPDisplayValOnPanel(ObjHeap heap, int32 object, int32 panel, const void *oldData,
                                     const void *newData) {
  // PanelFrontPanelOf answers only a panel record of the heap long enough
  // for its part words.
  static_assert(sizeof(PanelFrontPanel) >= sizeof(PanelPart));
  const bool defers = IsFrontPanelHeap(heap) && panel && (Rec(heap, panel)->flags & kFrontPanelDeferUpdates);
  // Seen or not, an unchanged value shows nothing, unless the panel
  // defers its updates (it invalidates the control whatever the value).
  int32 compared = 0;
  const TypeDesc *comparedType = nullptr;
  if (!defers && ShowsSameValue(heap, object, oldData, newData, &compared, &comparedType)) return 0;
  const VI *vi = ObjHeapOwnerVI(heap);
  // A panel found means its heap's root record was found whole.
  const WindHandle window = WindHandle(panel ? KnownRootWord(heap, kHdrExtWindow) : RootWord(heap, kHdrExtWindow));
  const bool forced = ((*heap)->flags & kPanelHeapForcedUpdate) || (ViFlags4(vi) & kVI4KeepPanelCurrent);
  const bool unseen = window ? (WIsVisible(window) && WGetShowState(window) == 2) : IsFrontPanelHeap(heap);
  if (unseen && !forced) return 0;
  if (defers) {
    (void)oInval(heap, object, 1);
    const int32 holder = CachedImageHolder(heap, object);
    if (holder && ObjIsKindOf(heap, holder, kClassGraphChart)) Rec(heap, holder)->flags |= kGraphRedrawData;
    // A Picture renders its new picture into its off-screen image here
    // once picture controls draw; until then it is only invalidated.
    return 0;
  }
  WSetupRec setup{};
  const WindHandle port = window ? window : ZRUtilityWindow();
  WSetup(port, &setup);
  WClipState clip{};
  const bool clipped = ((*heap)->flags & kPanelHeapClipToContent) != 0;
  if (clipped) {
    const Rect content = RootContentRect(heap);
    WSetClipRect(&content, &clip);
  }
  int32 result;
  {
    const ComparedValueScope differs(heap, compared, comparedType, oldData, newData);
    result = ObjDisplayValNoUndo(heap, object, oldData, newData);
  }
  FPDrawStatusBanner(heap, &object);
  if (window && (result & kDisplayInvalidated)) (void)ExecForceYield();
  // The clip is put back whichever window was drawn into.
  if (clipped) WRestoreClip(&clip);
  if (window && gFlushAfterDisplay) DFlush();
  WRestore(&setup);
  DisplayResultReports(heap, result);
  return 0;
}
