// The least form of the application's menu commands. Exit runs what the
// quit sequence ends with (no panel is open to ask about, no dialog
// exists); the About box is written to standard error; other commands and
// run-time menus wait for the menus.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/main_event_services.h"
#include "zr/strings.h"

void DoAppMenuCommand(int32 menu, int32 item, int32 tag, WindHandle /*window*/) {
  if (menu == kAppFileMenu && tag == kAppExitTag) {
    WQuit();
    return;
  }
  DPrintf("DoAppMenuCommand: menu %d item %d tag %d has no command yet", int(menu), int(item), int(tag));
}

void ShowAboutBox(void) {
  const AppGlobals *globals = TheAppGlobals();
  uInt8 text[256];
  CToPStr(globals->longName, text);
  WAlert(text);
}

void RebuildRunTimeMenu(VI * /*vi*/) { DPrintf("RebuildRunTimeMenu: run-time menus are not built"); }
