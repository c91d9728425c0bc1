// The application's main event procedure, installed on the root window by
// the start event. Every event first passes the application menu bar, then
// goes by kind to the subsystem that owns it: start-up and shutdown (their
// handlers run the ordered step tables), quit and menu commands, keys, the
// clipboard, timers, documents to open and the notifications about running
// VIs. Each routed action passes the recording seam first
// (app/events/main_event_route.h).
#include "app/startup/init_main.h"
#include "app/events/main_event_route.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/main_event_services.h"
#include "zr/manager.h"
#include "zr/path.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/window_ops.h"

namespace {
enum : int32 {
  kEvtKeyOfRoot = 6,
  kEvtMenuSelect = 23,
  kEvtAbout = 30,
  kEvtClipboardChanged = 31,
  kEvtSetupConnection = -142,
  kEvtNothing = -141,
  kEvtMenusChanged = -140,
  kEvtMenusEnable = -106,
  kEvtMenuItemHelp = -116,
  kEvtVICommandByName = -6,
};
enum : int32 { kTimerUpdateQueue = 18, kTimerRemotePanels = 19, kTimerAnimation = 21, kTimerIdle = 23,
               kTimerBlink = 200 };
enum : int32 { kMenuKindIcons = 2, kMenuKindTagged = 4 };
constexpr int32 kWord4 = 16, kWord5 = 20, kWord6 = 24;

void QuitByMenu(const WEventRec *event) {
  Route("DoAppMenuCommand", event, kAppExitTag, [] { DoAppMenuCommand(kAppFileMenu, 0, kAppExitTag, 0); });
}

void MenuItemHelp(const WEventRec *event) {
  const int32 menu = event->GetI32(kWord4);
  const int32 kind = MenuKindOf(menu);
  if (kind != kMenuKindIcons && kind != kMenuKindTagged) return;
  Route("ShowMenuItemHelp", event, menu,
        [&] { ShowMenuItemHelp(menu, event->GetI32(kWord5), kind == kMenuKindTagged); });
  Route("RefreshHelpWindow", event, menu, [] { RefreshHelpWindow(); });
}

void HandleTimer(const WEventRec *event) {
  const int32 id = event->GetI32(kWord4);
  switch (id) {
    case kTimerUpdateQueue: Route("HandleUpdateQueueTimer", event, id, [] { HandleUpdateQueueTimer(); }); break;
    case kTimerRemotePanels: Route("FPPTimer", event, id, [] { FPPTimer(); }); break;
    case kTimerAnimation: Route("HandleAnimationTimer", event, id, [] { HandleAnimationTimer(); }); break;
    case kTimerIdle: break;
    case kTimerBlink: Route("HandleBlinkEvent", event, id, [id] { HandleBlinkEvent(id); }); break;
    default: DPrintf("invalid timerID in ZRMainEventProc: %d", int(id)); break;
  }
}

bool AnyVIWindowOpen() {
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (vi != gClipVI && vi->panelWindow) return true;
  return false;
}

bool AnyVIInMemory() {
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (vi != gClipVI) return true;
  return false;
}

// The launch arguments were processed and their documents opened: a
// built application opens its top-level VIs, another asks for a VI (not
// when automation started it); with no VI in memory then, it quits.
void LaunchArgsProcessed(const WEventRec *event) {
  if (!MgStartedByLauncher() || AnyVIWindowOpen()) return;
  if (IsBuiltApp()) {
    Route("OpenLibraryTopLevelVIs", event, 0, [] { (void)OpenLibraryTopLevelVIs(nullptr, 1); });
    if (RTConnectionActive() && RTHostQuitsWithTarget()) {
      DPrintf("RT Host Built App will Disconnects and Quit");
      return;
    }
  } else if (!MgAutomationStart()) {
    Route("OpenInstrument", event, 0, [] { (void)OpenInstrument(nullptr, nullptr, 0); });
  }
  if (!AnyVIInMemory()) Route("WPostQuitRequest", event, 0, [] {
      if (WPostQuitRequest() != kErrNone) WQuit();
    });
}
}  // namespace

int32 ZRMainEventProc(WEventRec *event, intptr_t refValue) {
  (void)refValue;
  Route("DoMenuBarEvent", event, kAppMenuBarId, [event] { DoMenuBarEvent(kAppMenuBarId, event); });
  int32 result = 0;
  switch (event->kind) {
    case kEvtStartUp:
      (void)ZRStartupHandler();  // the manager is told the result
      break;
    case kEvtShutDown:
      ZRShutdownHandler();
      break;
    case kEvtSetupConnection:
      Route("RZRSetupConnection", event, event->GetI32(kWord4), [event] { RZRSetupConnection(event->GetI32(kWord4)); });
      break;
    case kEvtNothing:
      break;
    case kEvtMenusChanged:
    case kEvtMenusEnable:
      Route("SetupVIMenus", event, 0, [&result] { result = SetupVIMenus(nullptr); });
      break;
    case kEvtMenuItemHelp:
      MenuItemHelp(event);
      break;
    case kEvtVICommandByName:
      Route("DoVICommandByName", event, event->GetI32(kWord4), [event] { (void)DoVICommandByName(event); });
      break;
    case kEvtLaunchArgsDone:
      LaunchArgsProcessed(event);
      break;
    case kEvtQuitRequest:
    case kEvtCloseRequest:
      QuitByMenu(event);
      break;
    case kEvtKeyOfRoot:
      Route("HandleVIWindowKey", event, 0, [event] { HandleVIWindowKey(event); });
      Route("SetupVIMenus", event, 0, [] { (void)SetupVIMenus(nullptr); });
      break;
    case kEvtMenuSelect:
      Route("DoAppMenuCommand", event, event->GetI32(kWord6), [event] {
        DoAppMenuCommand(event->GetI32(kWord4), event->GetI32(kWord5), event->GetI32(kWord6), 0);
      });
      break;
    case kEvtAbout:
      Route("ShowAboutBox", event, 0, [] { ShowAboutBox(); });
      break;
    case kEvtClipboardChanged:
      Route("TakeOSClipboard", event, 0, [] { TakeOSClipboard(); });
      break;
    case kEvtTimer:
      HandleTimer(event);
      break;
    case kEvtOpenDocument:
    case kEvtOpenDocumentNow:
      HandleOpenDocument(event);
      break;
    case kEvtVIEvent:
    case kEvtVIEventAlt:
      HandleVINotification(event);
      break;
    default:
      break;
  }
  return result;
}
