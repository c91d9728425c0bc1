// The event procedure of a panel window. Nothing is drawn yet: the only
// event it acts on is the close request, which closes the VI's window.
#include "zr/objheap.h"
#include "zr/panel_core.h"
#include "zr/panel_windows.h"
#include "zr/window_ops.h"

int32 PanelWindowProc(WEventRec *event, intptr_t heap) {
  if (!event || event->kind != kEvtCloseRequest) return 0;
  (void)CloseVIWindow(reinterpret_cast<ObjHeap>(heap), 0);
  return 1;
}
