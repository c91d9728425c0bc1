// The event getter of mouse-tracking loops: the next event, taken with the
// user-interface system marked as outside VI code and the inside-tracking
// flag cleared, both restored after. No child windows exist yet, so no
// event is readdressed to a tracked subpanel.
#include "zr/app.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/thread.h"
#include "zr/ui_loop.h"

void WGetTrackEvent(WEventRec *event, int32 wait) {
  if (!event) return;
  const int32 savedExec = SetInUIExec(0);
  const int32 savedInside = WSetInsideTracking(0);
  if (!WGetNextEvent(event)) {
    // Nothing queued: wait for a post (or the caller's interval), then
    // answer a null event when still nothing came.
    ThEvent *wake = WGetWakeEvent();
    if (wake && wait > 0) (void)ThEventWaitTimed(wake, wait);
    if (!WGetNextEvent(event)) {
      *event = WEventRec{};
      event->kind = kEvtNull;
    }
  }
  WSetInsideTracking(savedInside);
  SetInUIExec(savedExec);
}
