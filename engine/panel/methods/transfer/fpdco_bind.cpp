// Binding front-panel data controllers to their panel and refreshing the
// panel from a data space.
#include "panel/objects/panel_heap_checks.h"
#include "zr/fpdco.h"
#include "zr/panel_object.h"
#include "zr/update_queue.h"

void FPDCOBind(UPtr ds, ObjHeap panel, int32 index) {
  if (!ds || index < 0 || index >= DSControllerCount(ds)) return;
  DSController(ds, index)->bound = panel ? 1 : 0;
}

namespace {
// The control the panel's data controller at that position shows; 0 when
// there is none.
int32 PanelControlAt(ObjHeap panel, int32 position) {
  const int32 front = PanelFrontPanelOf(panel);
  if (!panelobj::HoldsRecord(panel, front, sizeof(PanelFrontPanel))) return 0;
  const int32 list = PanelRecord<PanelFrontPanel>(panel, front)->cluster.elements;
  if (position >= panelobj::ListCount(panel, list)) return 0;
  const int32 controller = panelobj::ListEntry(panel, list, position);
  if (!panelobj::HoldsRecord(panel, controller, sizeof(PanelFPDCO)) ||
      !ObjIsKindOf(panel, controller, kClassFrontPanelDataController))
    return 0;
  const int32 control = PanelRecord<PanelFPDCO>(panel, controller)->display;
  return panelobj::HoldsRecord(panel, control, sizeof(PanelPart)) ? control : 0;
}
}  // namespace

void FPRefreshAllFromDS(ObjHeap panel, UPtr ds) {
  if (!ds || !panel || DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) != panel) return;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    if (!c->bound) continue;
    // The panel has not shown this value: its first display has no old
    // value and draws whatever the panel's copy held.
    if (const int32 control = PanelControlAt(panel, i)) PanelPartOf(panel, control)->flags |= kPartStaleDisplay;
    FPDCOHeader(ds, c)[ZR_XFER_DIAGRAM_WAITING] = 1;
    (void)UpdateQueueAdd(ds, 0, i, kUpdateValue);
  }
}
