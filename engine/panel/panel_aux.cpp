// What a VI keeps for its panel beside the panel heap goes with the heap:
// the auxiliary panel record made with the panel. (The panel's data
// bindings and tags join it here once they exist.)
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/vi.h"

void FPReleasePanelAux(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!vi || vi->fpHeap != heap || !vi->panelAux) return;
  AZDisposeHandle(vi->panelAux);
  vi->panelAux = nullptr;
}
