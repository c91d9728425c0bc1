// The least form of a front-panel data controller's initialisation: the
// controller and its control linked to each other. The cross list, the
// control's type registration and the data-space layout come with the
// panel-editing code.
#include "panel/objects/panel_heap_checks.h"

using namespace panelobj;

namespace {
constexpr int16 kDCORangeBits = 0x1E0;
}  // namespace

int32 InitDCO(ObjHeap heap, int32 dataController, int32 control) {
  if (!HoldsRecord(heap, dataController, sizeof(PanelFPDCO)) || !HoldsRecord(heap, control, sizeof(PanelPart)))
    return 0;
  PanelFPDCO *c = PanelRecord<PanelFPDCO>(heap, dataController);
  c->display = control;
  c->index = -1;
  c->dco.dcoFlags &= ~kDCORangeBits;
  c->dco.flags |= PanelPartOf(heap, control)->flags & kPartIndicator;
  PanelPartOf(heap, control)->owner = dataController;
  return dataController;
}

int32 FPDCOInitDCO(ObjHeap heap, int32 dataController, ObjArg control, ObjArg, ObjArg, ObjArg, ObjArg) {
  return InitDCO(heap, dataController, int32(control));
}
