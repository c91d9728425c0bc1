// Delivering an engine event now, on the main thread: to the addressed
// window's event procedure, with the window made the drawing port for the
// kinds that draw. Dispatching adds the mouse's rules: a click gives its
// window the keyboard focus, and the mouse-up goes to the window that got
// the mouse-down.
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/window_port.h"

namespace {
WindHandle Resolve(WindHandle window) {
  if (window == kCurrentWindow) return WCurrentPortWindow();
  if (window == kRootWindow) return WRootWindowHandle();
  return window;
}

bool DeliveredAfterQuit(int32 kind) { return kind == kEvtShutDown || kind == kEvtDisposeWindow; }

// Pointer and key events for the tracking window go to the tracking queue
// while a track runs.
bool TakenByTracking(const WEventRec *event) {
  if (!WTrackingState() || event->window != WTrackingWindow()) return false;
  switch (event->kind) {
    case kEvtMouseDown:
    case kEvtMouseUp:
    case kEvtMouseMoved:
    case kEvtMouseIdle:
    case kEvtKeyDown:
    case kEvtRightMouseDown:
    case kEvtWheel: return true;
    default: return false;
  }
}
}  // namespace

int32 WSendEvent(WEventRec *event) {
  event->window = Resolve(event->window);
  if (TakenByTracking(event)) {
    if (!WTrackQueueAppend(event)) DWarn("Failed to insert event into gTrackEventQueue.");
    return 0;
  }
  // After quit only the shutdown and the disposal of window records go on.
  if (WQuitRequested() && !DeliveredAfterQuit(event->kind)) {
    WReleaseUndelivered(event);
    return 0;
  }
  if (event->kind == kEvtCall) {
    WRunCallEvent(event);
    return 0;
  }
  if (event->kind == kEvtEndNestedLoop) {
    if (WLoopSuspended() && WNestingDepth() == 1) WQuitNestedMainLoop();
    return 0;
  }
  WEventProc proc;
  intptr_t refValue;
  if (!WLookupEventProc(event->window, &proc, &refValue) || !proc) {
    WReleaseUndelivered(event);
    return 0;
  }
  if (event->kind > 0 && WGetHWND(event->window)) {
    WSetupRec setup;
    WSetup(event->window, &setup);
    const int32 result = proc(event, refValue);
    WRestore(&setup);
    return result;
  }
  if (event->kind == kEvtResumePanelInput) ReleasePendingPanelRef(refValue);
  return proc(event, refValue);
}

int32 WDispatchEvent(WEventRec *event) {
  event->window = Resolve(event->window);
  switch (event->kind) {
    case kEvtMouseDown:
    case kEvtRightMouseDown:
      WSetFocusWindow(event->window);
      WSetMouseDownWindow(event->window);
      break;
    case kEvtMouseUp:
      if (const WindHandle down = WMouseDownWindow()) {
        event->window = down;
        WSetMouseDownWindow(0);
      }
      break;
    default: break;
  }
  return WSendEvent(event);
}
