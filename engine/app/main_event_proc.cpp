// The application's main event procedure, installed on the root window by
// the start event. VIs cannot be loaded yet, so a document request is
// logged and its path released, and once the launch arguments are
// processed with no VI open the application asks to quit. VI records are
// made after the type manager starts (the clipboard VI first) and all
// disposed before it stops.
#include "app/init_main.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/path.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {

void DropDocument(WEventRec *event) {
  Path path = static_cast<Path>(event->GetPtr(kOpenDocPathOffset));
  char text[1024];
  FPathToCText(path, text, sizeof text);
  DPrintf("cannot open \"%s\": VIs cannot be loaded by this engine yet", text);
  FDestroyPath(&path);
}

// VI events carry the VI purge and the codes that runs of VIs post.
void HandleVIEvent(WEventRec *event) {
  if (event->GetI32(kVIEventCode) == kVIEventPurge)
    HandlePostedVIPurge(static_cast<VI *>(event->GetPtr(kVIEventObject)));
  else
    (void)HandleRunCode(event);
}
}  // namespace

int32 ZRMainEventProc(WEventRec *event, intptr_t refValue) {
  (void)refValue;
  switch (event->kind) {
    case kEvtStartUp:
      (void)ZRStartupHandler();  // the manager is told the result
      break;
    case kEvtShutDown:
      ZRShutdownHandler();
      break;
    case kEvtOpenDocument:
      DropDocument(event);
      break;
    case kEvtLaunchArgsDone:
      // No VI window is open: with nothing to run, the application quits.
      if (MgStartedByLauncher() && WPostQuitRequest() != kErrNone) WQuit();
      break;
    case kEvtVIEvent:
      HandleVIEvent(event);
      break;
    case kEvtQuitRequest:
      WQuit();
      break;
    default:
      break;
  }
  return 0;
}
