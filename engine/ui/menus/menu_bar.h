// Menu bars: a ListMenu whose items are the titles and whose submenus are
// the pull-down menus, with the record's menu-bar flag set. Laying out and
// drawing the bar, hit-testing it, tracking it with the mouse and the
// keyboard, and turning shortcut keys into menu-choice events.
#pragma once

#include "ui/menus/list_menu.h"

constexpr int32 kMaxMenuBarTitles = 50;

// Nesting counter of menu-bar tracking (0 when none runs).
extern int32 gMenuBarMenuUp;

// The width of a title: its text and the width of "W", at least 6.
int32 MenuBarTitleWidth(ListMenu *bar, int32 title);
// The left edges of at most the first 50 titles (x[0] the bar's left) and
// the right edge of the last in x[count]: the count laid out.
int32 LayoutMenuBar(ListMenu *bar, const Rect *barRect, int32 *x);
// The title under the point (global), 0 for none.
int32 PtOnMenuItem(ListMenu *bar, Point global);
// Draws the bar in the current port; the highlighted title (0 none) as a
// highlighted row.
void DrawMenuBar(ListMenu *bar, const Rect *barRect, int32 highlighted);
void DrawMenuBarTitle(ListMenu *bar, int32 title, int32 left, int32 top, int32 bottom, bool highlighted);

// Tracks the bar from a click at the point (global): 1 with the chosen
// value, item and item key.
int32 TrackMenuBarClick(ListMenu *bar, const Rect *barRect, Point point, int32 *value, int32 *item, int32 *key);
// Tracks the bar from the keyboard (the menu key, with or without a
// character): 1 with the choice.
int32 TrackMenuBarKeys(ListMenu *bar, const Rect *barRect, const WEventRec *event, int32 *value, int32 *item,
                       int32 *key);
// Opens title after title from `title` until a choice or the end.
int32 TrackMenuBar(ListMenu *bar, const Rect *barRect, int32 title, const int32 *x, int32 count, int32 *value,
                   int32 *item, int32 option);
// The menu key becomes a menu-choice event (kind 23; d1 value, d2 item,
// d3 item key, all 0 for none) after keyboard tracking; any other key is
// offered to DoShortcutEvent with the item check. 1 when the event changed.
int32 DoMenuBarEvent(ListMenu *bar, WEventRec *event, const Rect *barRect);
// A key that matches an item's shortcut becomes a menu-choice event for
// the same window: 1.
int32 DoShortcutEvent(ListMenu *bar, WEventRec *event, int32 itemCheck);
bool IsMenuShortcutKey(const WEventRec *event);
// A character shortcut with Mk on a punctuation mark or digit (not Tab)
// loses Shift.
int32 NormalizeShortcutModifiers(int32 character, int32 keyCode, int32 modifiers);

// The window the bar lies in while it is tracked or drawn (its owner).
void SetMenuBarWindow(ListMenu *bar, WindHandle window);
