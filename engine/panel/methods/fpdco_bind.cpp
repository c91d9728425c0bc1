// Binding front-panel data controllers to their panel and refreshing the
// panel from a data space.
#include "zr/fpdco.h"
#include "zr/update_queue.h"

void FPDCOBind(UPtr ds, ObjHeap panel, int32 index) {
  if (!ds || index < 0 || index >= DSControllerCount(ds)) return;
  DSController(ds, index)->bound = panel ? 1 : 0;
}

void FPRefreshAllFromDS(ObjHeap panel, UPtr ds) {
  if (!ds || !panel || DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) != panel) return;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    if (!c->bound) continue;
    FPDCOHeader(ds, c)[ZR_XFER_DIAGRAM_WAITING] = 1;
    UpdateQueueAdd(ds, 0, i, kUpdateValue);
  }
}
