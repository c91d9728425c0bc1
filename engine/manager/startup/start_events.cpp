// The application's start event (-143) and shutdown event (-144), and the
// start result that the start handler reports.
#include "manager/startup/startup_internal.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/manager.h"

namespace {
// Raises the root window's start and shutdown events and keeps them paired: MgStartResult marks
// the start as handled, which stops a repeated start event and lets one shutdown event through.
WEventRec RootEvent(int32 kind) {
  WEventRec event{};
  event.kind = kind;
  event.window = kRootWindow;
  return event;
}
}  // namespace

MgErr WStartUpEvent(int32 sendNow) {
  if (gManager.startEventHandled) return gManager.firstStartError;
  WSetEventProc(kRootWindow, TheAppGlobals()->eventProc);
  WEventRec event = RootEvent(kEvtStartUp);
  if (!sendNow) return WPostEvent(&event, 1, 1);
  WSendEvent(&event);
  WFlushEventKind(kEvtStartUp);
  return gManager.firstStartError;
}

void MgStartResult(MgErr err) {
  // Only the first error is kept and quits; a failed start still counts as handled, so
  // WShutDownEvent sends its event.
  if (gManager.firstStartError == kErrNone && err != kErrNone) {
    gManager.firstStartError = err;
    WQuit();
  }
  gManager.startEventHandled = true;
}

void WShutDownEvent(void) {
  if (!gManager.startEventHandled) return;
  WEventRec event = RootEvent(kEvtShutDown);
  WSendEvent(&event);
  gManager.startEventHandled = false;
}
