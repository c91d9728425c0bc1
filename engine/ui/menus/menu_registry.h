// Menus registered by id: the application's menu bar (kAppMenuBarId) and
// the menus other subsystems name by number. A registered menu bar also
// holds the window it lies in and its rect there.
#pragma once

#include "ui/menus/list_menu.h"

// Kinds of registered menus.
enum : int32 { kMenuKindList = 1, kMenuKindIconMenu = 2, kMenuKindTaggedList = 4 };

// Registers (or with a null menu forgets) the menu under the id: 0, or 2
// when the table cannot grow.
[[nodiscard]] MgErr MRegisterMenu(int32 id, BaseMenu *menu, int32 kind);
// Registers a menu bar lying at the rect (local) of the window.
[[nodiscard]] MgErr MRegisterMenuBar(int32 id, ListMenu *bar, WindHandle window, const Rect *barRect);
BaseMenu *MenuOfId(int32 id);
// Forgets every registered menu (the window manager's shutdown).
void MForgetMenus(void);
