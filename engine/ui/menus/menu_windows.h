// The windows of open menus: opening a submenu beside its item or below a
// menu-bar title, showing a menu's window, closing a chain of open menus,
// and finding the open menu under a point. The state the tracking loop
// shares with the menus lives here too.
#pragma once

#include "ui/menus/base_menu.h"
#include "zr/geometry.h"

// Whether the rect holds the point.
inline bool MenuPointIn(const Rect &r, Point p) { return DPtInRect(p, &r) != 0; }

// Opens the submenu from the item rect (global): measured, placed in the
// work area under the item (below the title for a drop-down, else beside
// the item on the side the parent opened to), shown, its window updated.
void OpenSubmenu(BaseMenu *parent, const Rect *itemRect, BaseMenu *submenu, bool dropDown);
// Creates the menu's window at the rect (global) and makes its bounds the
// rect moved to 0,0.
void ShowMenuWindow(BaseMenu *menu, const Rect *rect);
// Closes the menu's open submenus, then its own window.
void CloseMenuChain(BaseMenu *menu, BaseMenu *parent);
// The last menu of the chain from head (each menu's open submenu) whose
// window shows the point (global) or whose launch rect holds it; null none.
BaseMenu *IsOverMenu(BaseMenu *head, Point global);
// The global rect of the menu's window (empty when it has none).
Rect MenuWindowGlobalRect(BaseMenu *menu);
BaseMenu *OpenSubmenuOf(BaseMenu *menu);

// State shared with the tracking loop.
BaseMenu *MenuOpenedLast(void);
Rect LastSubmenuLaunchRect(void);
void SetLastSubmenuLaunchRect(const Rect &r);
Rect LastSubmenuWindowRect(void);
WindHandle CurrentMenuWindow(void);
void SetCurrentMenuWindow(WindHandle window);
// The animation mark: a menu window was closed in this pop-up, so the
// windows opened after it appear at once.
void SetMenuAnimationMark(bool on);
bool MenuAnimationMark(void);
// Whether the menu is of the editor's own kind (its windows never animate).
bool IsEditorCommandMenu(BaseMenu *menu);
