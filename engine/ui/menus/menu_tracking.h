// The menu tracking loop: MDoPopup runs a modal loop over the chain of
// open menus (the menu popped up, or the menu of a menu-bar title, and the
// submenus opened from it) until an item is chosen or the user leaves.
#pragma once

#include "ui/menus/base_menu.h"

// Options of MDoPopup.
enum : int32 { kPopupAnchored = 0, kPopupBarMouse = 1, kPopupBarKeys = 2, kPopupBarStay = 3 };
// Results for a menu-bar menu closed by Right, Left and Escape.
enum : int32 { kPopupRight = -2, kPopupLeft = -3, kPopupEscape = -4 };

// launchRect is global. Out value and item are the chosen menu's value
// and item (both 0 when nothing was chosen; value -1 when the pointer went
// back over the bar of a menu-bar menu). -1, or -2/-3/-4 for a menu-bar
// menu closed by Right, Left or Escape.
int32 MDoPopup(BaseMenu *menu, const Rect *launchRect, int32 placement, int32 *outValue, int32 *outItem, int32 option,
               int32 initialItem, int32 reserved, int32 *outCurrentItem, int32 valueToWatch);

// The next tracking event, waiting at most 100 ms: a mouse-down outside
// every open menu of the chain and outside the launch rect of the last
// submenu becomes a mouse-up and clears the menu's confirmed flag (0:
// converted); 1 otherwise.
int32 GetMenuTrackEvent(BaseMenu *chainHead, WEventRec *event);
// Hands a click that ended a pop-up outside every menu to the document
// window under it.
void RepostClickToWindow(const WEventRec *event, bool force, bool hotRelease);

// Where the loop reads its events from (WGetTrackEvent unless replaced);
// a test drives the loop with events of its own. Null restores the default.
typedef void (*MenuTrackSource)(WEventRec *event, int32 wait);
void SetMenuTrackSource(MenuTrackSource source);
// The next event from that source, as it comes (100 ms time-out).
void MenuReadTrackEvent(WEventRec *event);
// The last global point the loop saw (read after a -1 value).
Point MenuLastGlobalPoint(void);
