// The least form of the window manager's menus: no menu is registered
// yet, so the application menu bar leaves every event as it is and no
// menu id names a menu.
#include "zr/main_event_services.h"

void DoMenuBarEvent(int32 /*menuId*/, WEventRec * /*event*/) {}

int32 MenuKindOf(int32 /*menuId*/) { return -1; }
