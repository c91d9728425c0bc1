// The least form of the VI document services that the application's event
// procedure calls: no VI window has a menu bar, keys or help yet, and no
// diagnostic command is known.
#include "zr/debug.h"
#include "zr/main_event_services.h"

int32 SetupVIMenus(VI * /*vi*/) { return 0; }

void HandleVIWindowKey(WEventRec * /*event*/) {}

void ShowMenuItemHelp(int32 menuId, int32 item, int32 byTag) {
  DPrintf("ShowMenuItemHelp: no help for menu %d item %d (tag %d)", int(menuId), int(item), int(byTag));
}

void RefreshHelpWindow(void) {}

void RunDiagnosticCommand(const WEventRec *event) {
  DPrintf("RunDiagnosticCommand: unknown command %d", int(event->GetI32(20)));
}
