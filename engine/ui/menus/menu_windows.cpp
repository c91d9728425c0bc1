// The windows of open menus (see menu_windows.h). A shown menu's window is
// a modal-frame floater of the menu window class whose event procedure is
// the menu's procedure and whose reference value is the menu object; the
// menu's bounds are then its rectangle in that window, from 0,0.
#include "ui/menus/menu_windows.h"

#include <algorithm>
#include <cstring>

#include "editor/editor_command_menu.h"
#include "ui/menus/icon_menu.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_placement.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/strings.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kMenuWindowStyle = 3;  // modal frame and floater: the menu window class
constexpr int32 kEdge = 4;
// A submenu beside its item covers the item's edge by this many pixels, so that no gap lies
// between the two.
constexpr int32 kSubmenuOverlap = 5;

// OpenSubmenu sets this to the menu it opened; CloseMenuChain moves it back to the parent as each
// menu closes.
BaseMenu *gOpenedLast = nullptr;
Rect gLastLaunch{};
Rect gLastWindowRect{};
WindHandle gCurrentMenuWindow = 0;
bool gAnimationMark = false;

// Menu addresses are kept in the record as 32-bit words. The step through uInt32 keeps a word with
// its top bit set from being sign-extended into another address; 0 gives null.
BaseMenu *MenuAt(int32 word) { return reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(word))); }

}  // namespace

BaseMenu *MenuOpenedLast(void) { return gOpenedLast; }
Rect LastSubmenuLaunchRect(void) { return gLastLaunch; }
void SetLastSubmenuLaunchRect(const Rect &r) { gLastLaunch = r; }
Rect LastSubmenuWindowRect(void) { return gLastWindowRect; }
WindHandle CurrentMenuWindow(void) { return gCurrentMenuWindow; }
void SetCurrentMenuWindow(WindHandle window) { gCurrentMenuWindow = window; }
void SetMenuAnimationMark(bool on) { gAnimationMark = on; }
bool MenuAnimationMark(void) { return gAnimationMark; }

bool IsEditorCommandMenu(BaseMenu *menu) { return dynamic_cast<EditorCommandMenu *>(menu) != nullptr; }

BaseMenu *OpenSubmenuOf(BaseMenu *menu) { return menu ? MenuAt(menu->GetField(kMROOpenSubmenu)) : nullptr; }

Rect MenuWindowGlobalRect(BaseMenu *menu) {
  Rect r{};
  const WindHandle window = menu ? menu->GetField(kMROWindow) : 0;
  if (window) WGetGlobalRect(window, &r);
  return r;
}

void ShowMenuWindow(BaseMenu *menu, const Rect *rect) {
  static const uInt8 kTextTitle[5] = {4, 'T', 'e', 'x', 't'};
  Rect at = *rect;
  DOffsetRect(&at, 1, 1);
  const uInt8 *title = *menu->Record() + kMROTitle;
  // Any one of these four cases turns the animation off; the last is true once a menu window has
  // been closed and the mark not cleared since.
  const bool plain = menu->GetField(kMROPaletteFlag) != 0 || IsEditorCommandMenu(menu) ||
                     PStrEqual(title, kTextTitle) || gAnimationMark;
  const int32 animation = plain ? 0 : MenuAnimationFlags();
  // Copied out of the record's block, so that window creation does not depend on that block
  // staying where it is.
  uInt8 titleCopy[256];
  PStrCpy(titleCopy, title);
  // Only 4 bytes are stored, so the word starts at 0 to keep the rest of a wider pointer clear.
  uintptr_t procWord = 0;
  std::memcpy(&procWord, *menu->Record() + kMROProc, 4);
  const WEventProc proc = reinterpret_cast<WEventProc>(procWord);
  const WindHandle window =
      WCreateEx(kMenuWindowStyle, titleCopy, proc, &at, 0, 1, reinterpret_cast<intptr_t>(menu), 0, animation);
  menu->SetField(kMROCurrentItem, 0);
  menu->SetByte(kMROConfirmed, 0);
  menu->SetField(kMROWindow, window);
  // Only the size comes from the old bounds, so the caller must have set them to the size shown:
  // {100, 200, 180, 320} becomes {0, 0, 80, 120}.
  const Rect bounds = menu->GetRect(kMROBounds);
  menu->SetRect(kMROBounds, Rect{0, 0, int16(bounds.bottom - bounds.top), int16(bounds.right - bounds.left)});
  gCurrentMenuWindow = window;
}

// Works from the deepest submenu up. Each level unlinks itself from its parent and hands the
// shared state to it, so the outermost call has the last word: with A > B > C open, closing B
// under A leaves A as the menu opened last and A's window as the current one.
void CloseMenuChain(BaseMenu *menu, BaseMenu *parent) {
  if (!menu || !menu->Record()) return;
  if (BaseMenu *sub = OpenSubmenuOf(menu)) CloseMenuChain(sub, menu);
  if (const WindHandle window = menu->GetField(kMROWindow)) {
    WHide(window);
    WDestroy(window);
  }
  gAnimationMark = true;
  menu->SetField(kMROWindow, 0);
  menu->SetField(kMROOpenSubmenu, 0);
  // A cut menu is measured afresh next time.
  if (menu->GetField(kMROVisibleRows) != menu->GetField(kMROItemCount)) menu->ClearBounds();
  if (parent && OpenSubmenuOf(parent) == menu) parent->SetField(kMROOpenSubmenu, 0);
  gCurrentMenuWindow = parent ? parent->GetField(kMROWindow) : 0;
  gLastLaunch = Rect{};
  if (gOpenedLast == menu) gOpenedLast = parent;
}

void OpenSubmenu(BaseMenu *parent, const Rect *itemRect, BaseMenu *submenu, bool dropDown) {
  if (!parent || !submenu || !submenu->Record()) return;
  // The hook block's second word: called with (0, submenu) before it opens.
  if (const int32 hook = parent->GetField(kMROHook)) {
    uintptr_t fn = 0;
    std::memcpy(&fn, reinterpret_cast<uInt8 *>(uintptr_t(uInt32(hook))) + 4, 4);
    if (fn) reinterpret_cast<void (*)(int32, BaseMenu *)>(fn)(0, submenu);
  }
  // Must come before the new link is stored: closing clears the parent's link when it names the
  // closed menu, which would wipe the new one if the same submenu is opened again. It also sets
  // the animation mark, so the replacement appears at once.
  if (BaseMenu *open = OpenSubmenuOf(parent)) CloseMenuChain(open, parent);
  parent->SetField(kMROOpenSubmenu, int32(reinterpret_cast<uintptr_t>(submenu)));
  submenu->SetField(kMROCurrentItem, 0);
  submenu->Measure();
  Rect work{};
  WGetWorkArea(Point{itemRect->top, itemRect->left}, &work);
  const Rect measured = submenu->GetRect(kMROBounds);
  if (measured.top != 0 || measured.left != 0) DWarn("menu top left wrong");
  Rect placed{};
  if (ListMenu *list = dynamic_cast<ListMenu *>(submenu)) {
    list->Place(itemRect, dropDown ? 5 : kPlaceRight, &work, &placed, 0);
  } else if (IconMenu *icons = dynamic_cast<IconMenu *>(submenu)) {
    icons->Place(itemRect, dropDown ? 5 : kPlaceRight, &work, &placed, 0);
  } else {
    placed = measured;
    DOffsetRect(&placed, int16(itemRect->right - placed.left), int16(itemRect->top - placed.top));
  }
  // Only the size of the placed rect is used from here on; the position is worked out anew below.
  const int32 width = placed.right - placed.left, height = placed.bottom - placed.top;
  int32 top, left;
  if (dropDown) {
    left = itemRect->left;
    top = itemRect->bottom;
    // Flips above the title only when the whole menu fits there. With a work area from 0 to 800, a
    // title from 700 to 720 and a height of 200, 920 passes 796 and 496 is not negative, so the
    // top becomes 500.
    if (top + height > work.bottom - kEdge && itemRect->top - height - work.top - kEdge >= 0) {
      top = itemRect->top - height;
    }
    submenu->SetByte(kMROOpensLeft, 0);
  } else {
    const bool parentLeft = parent->GetByte(kMROOpensLeft) != 0;
    const int32 rightLeft = itemRect->right - kSubmenuOverlap;
    const int32 leftLeft = itemRect->left + kSubmenuOverlap - width;
    const bool roomRight = rightLeft + width <= work.right - kEdge;
    const bool roomLeft = leftLeft >= work.left + kEdge;
    // The chain keeps its direction unless only the other side has room; with room on neither side
    // it also keeps it. For an item from 300 to 500, a width of 200 and a work area 0 to 640 wide,
    // the right side would end at 695, past 636, so the menu opens left at 105.
    bool opensLeft = parentLeft ? roomLeft || !roomRight : !roomRight && roomLeft;
    left = opensLeft ? leftLeft : rightLeft;
    submenu->SetByte(kMROOpensLeft, opensLeft ? 1 : 0);
    // The event starts zeroed, so a parent that fills in no offset leaves the submenu's top level
    // with the item's.
    WEventRec m{};
    m.kind = kMenuSubmenuOffset;
    (void)parent->SendMessage(&m);
    top = itemRect->top + m.GetI16(kMsgV);
    if (top + height > work.bottom - kEdge) top = work.bottom - kEdge - height;
  }
  Rect r{int16(top), int16(left), int16(top + height), int16(left + width)};
  // Kept 4 pixels inside the work area: right and bottom first.
  if (r.right > work.right - kEdge) DOffsetRect(&r, int16(work.right - kEdge - r.right), int16(0));
  if (r.bottom > work.bottom - kEdge) DOffsetRect(&r, int16(0), int16(work.bottom - kEdge - r.bottom));
  // Left and top come last so that they win for a menu too large for the area: 700 high in 0 to
  // 600, it is first moved to top -104, then to 4, and runs over at the bottom.
  if (r.left < work.left + kEdge) DOffsetRect(&r, int16(work.left + kEdge - r.left), int16(0));
  if (r.top < work.top + kEdge) DOffsetRect(&r, int16(0), int16(work.top + kEdge - r.top));
  // ShowMenuWindow takes the size from these bounds and then moves them to 0,0, so they are global
  // only until it returns.
  submenu->SetRect(kMROBounds, r);
  ShowMenuWindow(submenu, &r);
  if (const WindHandle window = submenu->GetField(kMROWindow)) WUpdate(window);
  submenu->SetRect(kMROLaunchRect, *itemRect);
  gLastLaunch = *itemRect;
  gLastWindowRect = MenuWindowGlobalRect(submenu);
  gOpenedLast = submenu;
}

// Walks the whole chain without stopping at a hit, so where menus overlap the deepest one wins.
BaseMenu *IsOverMenu(BaseMenu *head, Point global) {
  BaseMenu *found = nullptr;
  for (BaseMenu *menu = head; menu; menu = OpenSubmenuOf(menu)) {
    Rect b = menu->GetRect(kMROBounds);
    if (b.bottom <= b.top) {
      menu->Measure();
      b = menu->GetRect(kMROBounds);
    }
    // A shown menu's bounds are local to its window, so the point is converted first; a menu bar
    // without a window is tested in global coordinates.
    if (const WindHandle window = menu->GetField(kMROWindow)) {
      Point local = global;
      WGlobalToLocal(window, &local);
      if (MenuPointIn(b, local)) found = menu;
    } else if (menu->GetByte(kMROMenuBar) && MenuPointIn(b, global)) {
      found = menu;
    }
    // The item a submenu was opened from counts as part of that submenu, which comes later in the
    // chain and so overrides the parent.
    if (found != menu && MenuPointIn(menu->GetRect(kMROLaunchRect), global)) found = menu;
  }
  return found;
}

// Needs the menu's own window, since the item's rect is converted to global through it. Returns
// false when that is absent or the submenu is missing or empty.
bool ListMenu::OpenItemSubmenu(int32 item) {
  BaseMenu *sub = GetSubmenu(item);
  const WindHandle window = GetField(kMROWindow);
  if (!sub || !window || sub->CountItems() == 0) return false;
  WEventRec m{};
  m.kind = kMenuGetItemRect;
  m.SetI32(kMsgD1, item);
  // The row of the item where it shows now.
  const int32 row = RowOfItem(item);
  const Rect b = GetRect(kMROBounds);
  // Rows start 2 pixels below the top, and a negative row counts as the first. With bounds from 0
  // and rows 18 high, row 3 runs from 56 to 74.
  const int32 top = b.top + 2 + std::max<int32>(row, 0) * RowHeight();
  Point topLeft{int16(top), b.left};
  Point bottomRight{int16(top + RowHeight()), b.right};
  WLocalToGlobal(window, &topLeft);
  WLocalToGlobal(window, &bottomRight);
  const Rect itemRect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
  OpenSubmenu(this, &itemRect, sub, false);
  mHoveredAdvanced = item;
  return true;
}

void ListMenu::ExpandAdvanced() {
  SetListMenusCollapsed(false);
  const Rect before = GetRect(kMROBounds);
  MeasureList();
  const Rect after = GetRect(kMROBounds);
  const int32 dh = (after.bottom - after.top) - (before.bottom - before.top);
  const int32 dw = (after.right - after.left) - (before.right - before.left);
  // The old corner is kept, and the width may grow but not shrink: 100 high by 150 wide, measured
  // afresh as 160 by 140, becomes 160 by 150.
  SetRect(kMROBounds, Rect{before.top, before.left, int16(before.bottom + dh), int16(before.right + std::max(dw, 0))});
  SetField(kMROVisibleRows, 0);
  if (const WindHandle window = GetField(kMROWindow)) {
    Rect global{};
    WGetGlobalRect(window, &global);
    // The window changes by the same amounts as the bounds, which keeps the two the same size.
    global.bottom = int16(global.bottom + dh);
    global.right = int16(global.right + std::max(dw, 0));
    WSize(window, &global);
    WInvalRect(window, nullptr);
  }
}
