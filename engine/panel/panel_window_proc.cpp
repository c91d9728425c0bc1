// The event procedure of a panel window. Nothing is drawn yet: it closes
// the VI's window on a close request, and tells the panel's event
// structures when the mouse enters or leaves the window.
#include "zr/event_records.h"
#include "zr/objheap.h"
#include "zr/panel_core.h"
#include "zr/panel_windows.h"
#include "zr/window_ops.h"

int32 PanelWindowProc(WEventRec *event, intptr_t heap) {
  if (!event) return 0;
  const auto panel = reinterpret_cast<ObjHeap>(heap);
  switch (event->kind) {
    case kEvtCloseRequest: (void)CloseVIWindow(panel, 0); return 1;
    case kEvtMouseEntered:
    case kEvtMouseLeft: GeneratePanelMouseCrossing(panel, event->kind == kEvtMouseEntered ? 1 : 0); return 0;
    default: return 0;
  }
}
