// Clearing a panel's indicators when a run starts: ResetAtRun (slot 117)
// goes from the panel through its data controllers and the elements of its
// clusters; a controller of an indicator asks the data space to put the
// indicator's default back (the compiled code's set-default message), and
// a chart empties its history. Every other class does nothing.
#include "panel/draw/display_internal.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/graph_chart.h"
#include "zr/panel_core.h"
#include "zr/panel_editor.h"
#include "zr/vi_run.h"

using namespace panelobj;
using namespace paneldraw;

void ClearIndicators(ObjHeap heap) {
  if (!IsFrontPanelHeap(heap)) return;
  const int32 panel = PanelFrontPanelOf(heap);
  if (!HoldsRecord(heap, panel, sizeof(PanelFrontPanel))) return;
  (void)oMsg117(heap, panel, 0);
}

// The Front Panel (its controller list), clusters and radio buttons (their
// element lists): each entry with its position.
int32 SupCMethResetAtRun(ObjHeap heap, int32 container, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, container, sizeof(PanelCluster))) return 0;
  const int32 list = PanelRecord<PanelCluster>(heap, container)->elements;
  const int32 count = DrawListCount(heap, list, container);
  for (int32 i = 0; i < count; ++i)
    if (const int32 entry = DrawListEntry(heap, list, i)) (void)oMsg117(heap, entry, i);
  return 0;
}

// An indicator's controller: the data space resets the indicator at that
// position to its default, then the control resets itself.
int32 FPDCOMethResetAtRun(ObjHeap heap, int32 controller, ObjArg position, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!HoldsRecord(heap, controller, sizeof(PanelFPDCO))) return 0;
  const PanelFPDCO *c = PanelRecord<PanelFPDCO>(heap, controller);
  if (!(c->dco.flags & kPartIndicator)) return 0;
  const int32 control = c->display;
  const UHandle ds = GetFPHeapDataSpace(heap);
  if (ds && *ds) {
    if (const MgErr err = CodeControllerDefaultMsg(*ds, int32(position))) {
      DWarn("ClearIndicators: indicator %ld was not reset (%ld)", long(position), long(err));
    } else if (int32(position) < DSControllerCount(*ds)) {
      // The panel shows the default at once: its copy holds it now.
      FPDCO *entry = DSController(*ds, int32(position));
      (void)FPDisplayVal(heap, controller, nullptr, FPDCOData(*ds, entry, kCopyValue));
    }
  }
  if (HoldsRecord(heap, control, sizeof(PanelPart))) (void)oMsg117(heap, control, position);
  return 0;
}

// A chart empties its history (undo is not recorded for it).
int32 StdGraphMethResetAtRun(ObjHeap heap, int32 graph, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (!HoldsRecord(heap, graph, sizeof(PanelGraph))) return 0;
  const int16 kind = PanelRecord<PanelGraph>(heap, graph)->kind;
  if (kind < kFirstChartKind || kind > kLastChartKind) return 0;
  const int32 suppressed = SuppressUndo(heap);
  (void)ClearChart(heap, graph);
  if (suppressed) ResumeUndo(heap);
  return 0;
}
