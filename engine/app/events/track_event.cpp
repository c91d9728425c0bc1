// The event getter of mouse-tracking loops: the tracking loop's next event,
// taken with the user-interface system marked as outside VI code and the
// inside-tracking flag cleared, both restored after.
//
// A subpanel child has no OS window of its own: its track runs on its
// top-level host, so the events that carry a point come in the host's
// coordinates. While the child is set up for drawing they are turned into
// the child's coordinates and addressed to the child, as if it had got
// them itself.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
// The kinds whose record carries a local point at offset 16: mouse, key,
// menu-track, drag and wheel events.
bool CarriesPoint(int32 kind) {
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 22:
    case 25:
    case 45:
    case 46:
    case 47:
    case 48:
    case 53: return true;
    default: return false;
  }
}

constexpr int32 kFloatingStyles = 0x3;  // modal or floater
constexpr int32 kLocalPointOffset = 16;

void ReaddressToChild(WEventRec *event, WindHandle child) {
  const WindHandle top = WGetTopLevelWindow(child);
  if (event->window != top && !(WGetStyle(event->window) & kFloatingStyles))
    DInternalWarn("Hey, the parent of this fake child isn't the guy that got this track event!");
  const Point at{event->GetI16(kLocalPointOffset), event->GetI16(kLocalPointOffset + 2)};
  const Point local = WAncestorToChildPoint(child, at, top);
  event->SetI16(kLocalPointOffset, local.v);
  event->SetI16(kLocalPointOffset + 2, local.h);
  event->window = child;
}
}  // namespace

void WGetTrackEvent(WEventRec *event, int32 wait) {
  if (!event) {
    DInternalWarn("WGetTrackEvent: no event record");
    return;
  }
  const int32 savedExec = SetInUIExec(0);
  const int32 savedInside = WSetInsideTracking(0);
  WNextTrackEvent(event, wait);
  WSetInsideTracking(savedInside);
  SetInUIExec(savedExec);
  const WindHandle child = WCurrentSubpanelWindow();
  if (child && CarriesPoint(event->kind)) ReaddressToChild(event, child);
}
