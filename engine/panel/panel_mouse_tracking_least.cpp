// The least form of mouse tracking in panels, which the front panel's
// tracking replaces.
// Enter and leave tracking of panels, least form: the VI records that its
// panel tracks the mouse, and keeps the mouse-tracking buffer that Mouse
// Enter and Mouse Leave registrations make sure of.
#include <cstring>

#include "zr/memory.h"
#include "zr/panel_mouse_tracking.h"
#include "zr/vi.h"

void EnablePanelMouseTracking(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (vi) vi->panelMouseTracking = true;
}

bool PanelMouseTrackingOn(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  return vi && vi->panelMouseTracking;
}

MgErr EnsureMouseTracking(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!vi) return kErrArg;
  if (!vi->mouseTrackBuffer) {
    vi->mouseTrackBuffer = DSNewPClr(kMouseTrackBufferSize);
    if (!vi->mouseTrackBuffer) return kErrMemFull;
  }
  EnablePanelMouseTracking(heap);
  return kErrNone;
}

void DisposeMouseTrackBuffer(VI *vi) {
  if (!vi || !vi->mouseTrackBuffer) return;
  (void)DSDisposePtr(vi->mouseTrackBuffer);
  vi->mouseTrackBuffer = nullptr;
}
