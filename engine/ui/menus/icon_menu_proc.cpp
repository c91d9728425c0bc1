// IconMenuProc: the palette menu's answers to the menu messages and its
// handling of the events of its window (pointer moves and tracking,
// update, close, keys). Key moves walk the grid by rows and columns with
// wrapping and skip cells that hit testing would not accept; the last
// item hovered is remembered per palette window so that the title band is
// redrawn only when it changes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/menus/icon_menu.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/support.h"
#include "zr/time.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kIconSubmenuOffset = 20;

// One entry per window; item 0 means that the pointer was last seen on no item.
struct LastHover {
  WindHandle window;
  int32 item;
};
std::vector<LastHover> gLastHover;

// The pointer is good only until gLastHover grows or loses an entry, so don't keep it across a
// call that may change the list.
LastHover *FindLastHover(WindHandle window) {
  for (LastHover &h : gLastHover) {
    if (h.window == window) return &h;
  }
  return nullptr;
}

void ForgetLastHover(WindHandle window) {
  gLastHover.erase(
      std::remove_if(gLastHover.begin(), gLastHover.end(), [window](const LastHover &h) { return h.window == window; }),
      gLastHover.end());
}

bool OptOrMkHeld(int32 modifiers) { return (modifiers & (kModAlt | kModControl)) != 0; }

// Redraws the old and the new current cell of a shown menu.
void RedrawCurrent(IconMenu *menu, int32 oldItem, int32 newItem) {
  const WindHandle window = menu->GetField(kMROWindow);
  // In browse-only mode DoKey still changes the current item; just the drawing is left out.
  if (!window || gMenuBrowseOnly) return;
  WSetupRec setup{};
  WSetup(window, &setup);
  if (const int32 cell = menu->CellOfItem(oldItem)) menu->DrawCell(cell, false);
  if (const int32 cell = menu->CellOfItem(newItem)) menu->DrawCell(cell, true);
  menu->DrawTitleBand(newItem);
  WRestore(&setup);
}
}  // namespace

// 0 stands both for a window without an entry and for a pointer that was on no item.
int32 IconMenuLastHovered(WindHandle window) {
  const LastHover *h = FindLastHover(window);
  return h ? h->item : 0;
}

int32 IconMenu::TrackHover(Point point, WindHandle window) {
  LastHover *last = FindLastHover(window);
  const int32 previous = last ? last->item : 0;
  // The previous item comes from the window's own entry, not from kMROCurrentItem, which key moves
  // change too. Nothing is kept on a miss, so leaving the cells gives 0 and clears the highlight.
  const int32 item = TrackPoint(point, previous, false, false, true);
  if (!last) {
    gLastHover.push_back(LastHover{window, item});
  } else {
    last->item = item;
  }
  SetField(kMROCurrentItem, item);
  return item;
}

// False, with nothing opened, when the item has no submenu, the submenu is empty, the menu has no
// window or the item takes no cell. DoKey then goes on to choose the item, and DoTrack just
// returns it.
bool IconMenu::OpenItemSubmenu(int32 item) {
  BaseMenu *sub = GetSubmenu(item);
  const WindHandle window = GetField(kMROWindow);
  const int32 cell = CellOfItem(item);
  if (!sub || !window || !cell || sub->CountItems() == 0) return false;
  Rect r = CellRect(cell);
  // CellRect is unscrolled, so the offsets come off first; only then do the corners match the
  // window and can be turned into screen coordinates for the submenu.
  Point topLeft{int16(r.top - mVScroll), int16(r.left - mHScroll)};
  Point bottomRight{int16(r.bottom - mVScroll), int16(r.right - mHScroll)};
  WLocalToGlobal(window, &topLeft);
  WLocalToGlobal(window, &bottomRight);
  r = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
  OpenSubmenu(this, &r, sub, false);
  return true;
}

// Returns the new current item, -4 for Escape or -5 when a submenu was opened. A choice is
// reported in the message: the menu's value in D1 and the item in D2.
int32 IconMenu::DoKey(WEventRec *event) {
  const int32 current = event->GetI32(kMsgD2);
  const int32 modifiers = event->GetI32(kMsgD4);
  const int32 character = event->GetI32(kMsgD5) & 0xFF;
  const int32 code = event->GetI16(kMsgK);
  const int32 count = CountItems();
  const bool valid = current >= 1 && current <= count;
  // Cleared at the start, so that D1 is set afterwards only by Return on an item that may be
  // chosen.
  event->SetI32(kMsgD1, 0);
  const int32 columns = Columns();
  const int32 rows = std::max<int32>(Rows(), 1);
  // Bounds the walks below. The grid may hold no acceptable cell, and then the loops end with next
  // still equal to current.
  const int32 tries = columns * rows;
  int32 next = current;
  switch (code) {
    case kKeyEscape: return -4;
    case kKeyReturn:
      if (!valid) return current;
      // If the submenu does not open, the item is chosen like a plain one. Edit mode also lets a
      // disabled item be chosen.
      if (ItemByte(current, kIIEnabled) && HasSubmenu(current) && !gMenuBrowseOnly) {
        if (OpenItemSubmenu(current)) return -5;
      }
      if (ItemByte(current, kIIEnabled) || gMenuEditMode) {
        event->SetI32(kMsgD1, GetValue());
        event->SetI32(kMsgD2, current);
      }
      return current;
    case kKeyUp:
    case kKeyDown:
    case kKeyLeft:
    case kKeyRight: {
      int32 cell = valid ? CellOfItem(current) : 0;
      if (cell == 0) {
        // Nothing current: the walk starts just before the first cell (or
        // after the last, going back).
        const bool back = code == kKeyUp || code == kKeyLeft;
        for (int32 n = 0; n < tries; ++n) {
          // Going back starts at the last place of the full grid. Places after the last cell give
          // no item and are passed over.
          const int32 c = back ? tries - n : n + 1;
          if (const int32 item = AcceptedItem(c)) {
            next = item;
            break;
          }
        }
        break;
      }
      // Up and Down stay in the column, Left and Right in the row. With 7 cells in 3 columns, Up
      // from cell 2 wraps to the last row, place 2 * 3 + 1 + 1 = 8, which is empty, and goes on to
      // cell 5. Right from cell 7 passes the empty 8 and 9 and comes back to 7, so nothing
      // changes.
      int32 row = (cell - 1) / columns, column = (cell - 1) % columns;
      for (int32 n = 0; n < tries; ++n) {
        switch (code) {
          case kKeyUp: row = row == 0 ? rows - 1 : row - 1; break;
          case kKeyDown: row = row + 1 >= rows ? 0 : row + 1; break;
          case kKeyLeft: column = column == 0 ? columns - 1 : column - 1; break;
          default: column = column + 1 >= columns ? 0 : column + 1; break;
        }
        if (const int32 item = AcceptedItem(row * columns + column + 1)) {
          next = item;
          break;
        }
      }
      break;
    }
    case kKeyCharacter: {
      // Characters typed with Alt or Control are not used for type-ahead; the current item stays.
      if (OptOrMkHeld(modifiers)) return current;
      WEventRec key{};
      key.kind = kEvtKeyDown;
      key.SetI32(kEvtModifiers, modifiers);
      key.SetI32(kEvtCharacter, character);
      key.SetI16(kEvtKeyCode, int16(kKeyCharacter));
      const int32 found = TypeAhead(&key);
      int32 cell = CellOfItem(found);
      // No match beeps and keeps a valid current item. Without one the search goes on from the
      // first cell, so the menu gets a current item if it has an acceptable cell.
      if (!found || !cell) {
        WBeep();
        if (valid) return current;
        cell = 1;
      }
      // On to the first cell from there that hit testing accepts.
      const int32 cells = CellCount();
      for (int32 n = 0; n < tries && cells > 0; ++n) {
        if (const int32 item = AcceptedItem(cell)) {
          next = item;
          break;
        }
        // Wraps at the last real cell, not at the end of the grid. There are at least as many
        // tries as cells, so each cell gets its turn.
        cell = cell >= cells ? 1 : cell + 1;
      }
      break;
    }
    default: return current;
  }
  // The field is set before drawing, and nothing is redrawn when the walk ended where it began.
  if (next != current) {
    SetField(kMROCurrentItem, next);
    RedrawCurrent(this, current, next);
  }
  return next;
}

// Takes the point in D1 and the current item in D3. Answers with the item under the pointer, or -5
// when its submenu was opened; D5 then tells whether the item has a submenu and K whether it is
// enabled.
int32 IconMenu::DoTrack(WEventRec *event) {
  const uInt32 now = MilliSecs();
  if (const WindHandle window = GetField(kMROWindow)) {
    WSetupRec setup{};
    WSetup(window, &setup);
    (void)AdvanceAnimations(now);
    WRestore(&setup);
  }
  const int32 current = event->GetI32(kMsgD3);
  // Placed after the animation step, so icons keep moving in browse-only mode while tracking is
  // off.
  if (gMenuBrowseOnly) return current;
  Point point{};
  std::memcpy(&point, reinterpret_cast<uInt8 *>(event) + kMsgD1, 4);
  const int32 next = TrackPoint(point, current, false, false, true);
  const bool isItem = next >= 1 && next <= CountItems();
  const bool enabled = isItem && ItemByte(next, kIIEnabled);
  // Set for a disabled item as well; the caller has to look at K to tell the two apart.
  event->SetI32(kMsgD5, isItem && HasSubmenu(next) ? 1 : 0);
  event->SetI16(kMsgK, int16(enabled ? 1 : 0));
  SetField(kMROCurrentItem, next);
  if (enabled && HasSubmenu(next)) {
    const BaseMenu *open = reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(GetField(kMROOpenSubmenu))));
    // The submenu already open for this item is not opened a second time while the pointer rests
    // there.
    if (MenuHoverOpenDue(this, next, now) && open != GetSubmenu(next) && OpenItemSubmenu(next)) return -5;
  } else {
    MenuHoverRestart(this, next, now);
  }
  return next;
}

int32 IconMenuProc(WEventRec *message, intptr_t ref) {
  // A null ref, or a menu of another kind, gives a null pointer here and the message is answered
  // with 0.
  IconMenu *menu = dynamic_cast<IconMenu *>(reinterpret_cast<BaseMenu *>(ref));
  if (!menu || !menu->Record()) return 0;
  if (message->kind == kEvtCloseRequest) {
    // Handled before the window field is swapped: a palette window's menu
    // is gone afterwards.
    const WindHandle window = message->window ? message->window : menu->GetField(kMROWindow);
    if (window) {
      WHide(window);
      WDestroy(window);
      // Without this the entry would outlive its window, and a later window with the same handle
      // would start with the old item.
      ForgetLastHover(window);
    }
    // Cleared only if it still names the window just destroyed; a menu shown in another window
    // keeps that one.
    if (menu->GetField(kMROWindow) == window) menu->SetField(kMROWindow, 0);
    if (menu->InPaletteWindow()) {
      // Only a palette window's menu is deleted here. The 1 tells the caller that ref is no longer
      // valid; on the other paths the menu lives on.
      delete menu;
      return 1;
    }
    return 0;
  }
  MenuWindowScope scope(menu, message);
  const int32 count = menu->CountItems();
  const int32 d2 = message->GetI32(kMsgD2);
  // Item messages with a number out of range are ignored and still answered with 0.
  const bool itemOk = d2 >= 1 && d2 <= count;
  switch (message->kind) {
    case kMenuMeasure: menu->MeasureIcons(); return 0;
    case kMenuDisableItem:
    case kMenuEnableItem:
      if (itemOk) menu->SetItemByte(d2, kIIEnabled, message->kind == kMenuEnableItem ? 1 : 0);
      return 0;
    case kMenuMarkItem:
      if (itemOk) menu->SetItemByte(d2, kIIFlagByte, uInt8(message->GetI32(kMsgD4) & 0xFF));
      return 0;
    case kMenuRemoveItem:
    case kMenuDeleteItem:
      if (itemOk) menu->RemoveIconItem(d2);
      return 0;
    case kMenuGetItem: menu->GetIconItemInfo(message); return 0;
    case kMenuDisable: menu->SetField(kMROEnabled, 0); return 0;
    case kMenuEnable: menu->SetField(kMROEnabled, 1); return 0;
    case kMenuSubmenuOffset:
      message->SetI16(kMsgV, kIconSubmenuOffset);
      message->SetI16(kMsgX, 0);
      return 0;
    case kMenuSetItemKey:
      if (itemOk) menu->SetItemField(d2, kIIKey, message->GetI32(kMsgD3));
      return 0;
    case kMenuGetItemRect: {
      // The item comes in D1 here, not in D2 as above, and D2 and D3 are overwritten with the top
      // left and bottom right corners. An item without a cell gives an empty rect.
      const int32 cell = menu->CellOfItem(message->GetI32(kMsgD1));
      Rect r = cell ? menu->CellRect(cell) : Rect{};
      // Shifts the unscrolled rect to where the cell shows in the window.
      if (cell && menu->InPaletteWindow()) DOffsetRect(&r, int16(-menu->HScroll()), int16(-menu->VScroll()));
      const Point topLeft{r.top, r.left}, bottomRight{r.bottom, r.right};
      std::memcpy(reinterpret_cast<uInt8 *>(message) + kMsgD2, &topLeft, 4);
      std::memcpy(reinterpret_cast<uInt8 *>(message) + kMsgD3, &bottomRight, 4);
      return 0;
    }
    case kEvtMouseMoved: {
      Point point{};
      std::memcpy(&point, reinterpret_cast<uInt8 *>(message) + kEvtLocalPoint, 4);
      return menu->TrackHover(point, message->window);
    }
    case kEvtMouseUp: {
      // Takes the highlight off the current cell but leaves kMROCurrentItem as it is.
      const int32 current = menu->GetField(kMROCurrentItem);
      if (const int32 cell = menu->CellOfItem(current)) {
        if (menu->GetField(kMROWindow)) {
          WSetupRec setup{};
          WSetup(menu->GetField(kMROWindow), &setup);
          menu->DrawCell(cell, false);
          WRestore(&setup);
        }
      }
      return 0;
    }
    case kEvtUpdate:
      if (menu->GetField(kMROWindow)) {
        WSetupRec setup{};
        WSetup(menu->GetField(kMROWindow), &setup);
        menu->DrawAll(true);
        WRestore(&setup);
      }
      return 0;
    case kEvtMenuKey: return menu->DoKey(message);
    case kEvtMenuTrack: return menu->DoTrack(message);
    default: return 0;
  }
}
