// ListMenuProc: the list menu's answers to the menu messages, and its
// handling of the events of its window while it is shown (update, menu
// key, menu track, wheel). Keys and the pointer only compute a new current
// item and redraw the rows that changed; the tracking loop across the chain
// of open menus decides what a choice ends.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/menus/list_menu.h"
#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "ui/windows/window_input.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/support.h"
#include "zr/time.h"
#include "zr/window_ops.h"

namespace {
// While the pointer stays on an arrow row, DoMenuTrack scrolls one row, then waits until at least
// this much time has passed; 50 ms gives at most 20 rows a second.
constexpr int32 kArrowStepMs = 50;
constexpr int32 kCornerSlack = 18;  // squared distance from the top-left corner

// When the last arrow step happened, by MilliSecs. One value serves all list menus, so the pace
// carries over when the pointer goes from one menu to another.
uInt32 gArrowStepTime = 0;
// Set through ListMenuRequestReveal and used up by DoMenuTrack the first time it finds the pointer
// on a chevron row, so one request expands one menu at most.
bool gRevealRequest = false;

bool OptOrMenuKeyHeld(int32 modifiers) { return (modifiers & (kModAlt | kModControl)) != 0; }

}  // namespace

void ListMenuRequestReveal(bool on) { gRevealRequest = on; }

// Clears the state that outlives a single menu: the arrow pace, the hover timing and a reveal
// request that was not used. Without this, an old request would expand the next collapsed menu as
// soon as the pointer reached its chevron.
void ListMenuResetTracking(void) {
  gArrowStepTime = 0;
  MenuHoverReset();
  gRevealRequest = false;
}
bool ListMenuRevealRequested(void) { return gRevealRequest; }

// Steps from an item to the next choosable one, trying each item at most once. The start may lie
// just outside the list: 0 with step 1 tries item 1 first, and count + 1 with step -1 tries the
// last item first. At the ends it wraps, except in a menu with a scroll bar, where it gives back
// the start. It also gives back the start when nothing is choosable, so callers must be ready for
// 0 or count + 1.
int32 ListMenu::MoveCurrent(int32 from, int32 step) {
  const int32 count = CountItems();
  if (count <= 0) return from;
  const bool noWrap = HasScrollBar();
  int32 item = from;
  for (int32 n = 0; n < count; ++n) {
    item += step;
    if (item > count) {
      if (noWrap) return from;
      if (ListMenusCollapsed() && ShowsChevron()) {
        // Past the last item of a collapsed menu: show everything.
        ExpandAdvanced();
      }
      item = 1;
    } else if (item < 1) {
      if (noWrap) return from;
      item = count;
    }
    if (IsChoosable(item)) return item;
  }
  return from;
}

// Whether the item shows in a row of its own (not under an arrow row).
static bool ShowsAsItem(ListMenu *menu, int32 item) {
  const int32 row = menu->RowOfItem(item);
  if (row < 0) return false;
  if (!menu->InArrowMode()) return true;
  const int32 rows = menu->GetField(kMROVisibleRows);
  if (row == 0 && menu->GetField(kMROFirstVisible) > 1) return false;
  // ItemAtRow(rows) asks for the row just below the last one shown. Any answer but 0, the chevron
  // included, means there is more below, so the last row is an arrow and covers its item.
  if (row == rows - 1 && menu->ItemAtRow(rows) != 0) return false;
  return true;
}

// Changes only kMROFirstVisible and draws nothing. A menu that shows all its rows, or has no row
// count yet, is left alone.
void ListMenu::ScrollIntoView(int32 item) {
  if (item < 1) return;
  const int32 rows = GetField(kMROVisibleRows);
  if (rows <= 0 || (!GetField(kMROScrolling) && !InArrowMode())) return;
  const int32 count = CountItems();
  // The highest first item allowed. With 20 items and 10 rows it is 11 when scrolling and 12 in
  // arrow mode, where a chevron after the last item may need one more row.
  const int32 last = std::max<int32>(count - rows + 1, 1) + (InArrowMode() ? 1 : 0);
  int32 first = std::max<int32>(GetField(kMROFirstVisible), 1);
  // In arrow mode the top row turns into an arrow once the first item is above 1, so the list
  // starts one item earlier: to show item 3, first becomes 2 and item 3 falls in the row under the
  // arrow.
  if (item < first) first = item > 1 && InArrowMode() ? item - 1 : item;
  SetField(kMROFirstVisible, std::clamp<int32>(first, 1, last));
  // Goes forward one item at a time instead of computing the distance, because hidden items take
  // no row and the arrow rows cover items, so each step has to be tested again.
  for (int32 n = 0; n < count && !ShowsAsItem(this, item); ++n) {
    first = GetField(kMROFirstVisible);
    if (first >= last) break;
    SetField(kMROFirstVisible, first + 1);
  }
}

// Redraws the old and new current rows of a shown menu.
static void RedrawChange(ListMenu *menu, int32 oldItem, int32 newItem) {
  if (!menu->GetField(kMROWindow) || gMenuBrowseOnly) return;
  ListMenuDrawItems(menu, oldItem, newItem, true, false);
}

// Returns the new current item or a negative code: -5 a submenu was opened, -2 Right with no
// submenu to open, -3 Left, -4 Escape or Return on an item that can't be chosen while
// MenuHotMenus() holds. A choice is told apart by kMsgD1, which is zeroed first and gets the
// menu's value only in choose.
int32 ListMenu::DoMenuKey(WEventRec *event) {
  const int32 current = event->GetI32(kMsgD2);
  const int32 modifiers = event->GetI32(kMsgD4);
  const int32 character = event->GetI32(kMsgD5) & 0xFF;
  const int32 code = event->GetI16(kMsgK);
  const int32 count = CountItems();
  const bool valid = current >= 1 && current <= count;
  event->SetI32(kMsgD1, 0);
  int32 next = current;
  auto choose = [&](int32 item) -> int32 {
    if (gMenuBrowseOnly) return item;
    event->SetI32(kMsgD1, GetValue());
    event->SetI32(kMsgD2, item);
    return item;
  };
  switch (code) {
    case kKeyReturn:
    case kKeyRight:
      // If the submenu does not open, the key goes on as if there were none: Right returns -2 and
      // Return chooses the item itself.
      if (valid && HasSubmenu(current) && IsChoosable(current)) {
        if (OpenItemSubmenu(current)) return -5;
      }
      if (code == kKeyRight) return -2;
      if (valid && IsChoosable(current)) return choose(current);
      if (valid && MenuHotMenus()) return -4;
      return current;
    case kKeyLeft: return -3;
    case kKeyUp: next = MoveCurrent(valid ? current : count + 1, -1); break;
    case kKeyDown: next = MoveCurrent(valid ? current : 0, 1); break;
    case kKeyHome: next = MoveCurrent(0, 1); break;
    case kKeyEnd: next = MoveCurrent(count + 1, -1); break;
    case kKeyPageUp:
    case kKeyPageDown: {
      // One row less than a page, so a row of the old page stays in view. With 10 rows, Page Down
      // from item 3 aims at 12, and Page Up aims at -6, which is clamped to 1. If the target can't
      // be chosen, the search goes on in the same direction.
      const int32 step = std::max<int32>(GetField(kMROVisibleRows) - 1, 1);
      int32 target = (valid ? current : 0) + (code == kKeyPageUp ? -step : step);
      target = std::clamp<int32>(target, 1, std::max<int32>(count, 1));
      next = IsChoosable(target) ? target : MoveCurrent(target, code == kKeyPageUp ? -1 : 1);
      break;
    }
    case kKeyEscape:
      if (!OptOrMenuKeyHeld(modifiers)) return -4;
      return current;
    case kKeyCharacter:
    case kKeyMenu: {
      // Alt or Control stops a plain character here, but not kKeyMenu, which still looks for a
      // mnemonic.
      if (OptOrMenuKeyHeld(modifiers) && code == kKeyCharacter) return current;
      WEventRec m{};
      m.kind = kMenuFindMnemonic;
      // FindListMnemonic compares exactly, so the typed letter is made a capital here and matches
      // only mnemonics stored as capitals.
      m.SetI32(kMsgD5, ToUpper(character) & 0xFF);
      if (FindListMnemonic(&m) == 1) {
        const int32 item = m.GetI32(kMsgD2);
        if (item == 0) return current;  // a disabled item's mnemonic
        if (HasSubmenu(item)) {
          SetField(kMROCurrentItem, item);
          return OpenItemSubmenu(item) ? -5 : item;
        }
        return choose(item);
      }
      // A single mnemonic on any item, even a hidden one, turns type-ahead off for the whole menu;
      // a letter that matches none then only beeps.
      bool anyMnemonic = false;
      for (int32 i = 1; i <= count && !anyMnemonic; ++i) anyMnemonic = ItemByte(i, kLIMnemonicChar) != 0;
      int32 found = 0;
      if (!anyMnemonic && code == kKeyCharacter) {
        WEventRec key{};
        key.kind = kEvtKeyDown;
        key.SetI32(kEvtModifiers, modifiers);
        key.SetI32(kEvtCharacter, character);
        key.SetI16(kEvtKeyCode, int16(kKeyCharacter));
        found = TypeAhead(&key);
      }
      if (!found) {
        WBeep();
        return current;
      }
      next = found;
      break;
    }
    default: return current;
  }
  if (next != current) {
    if (!gMenuBrowseOnly) {
      ScrollIntoView(next);
      SetField(kMROCurrentItem, next);
      RedrawChange(this, current, next);
    } else {
      SetField(kMROCurrentItem, next);
    }
  }
  return next;
}

// Turns a point into an item, an arrow row, the chevron, or 0 for nothing. The right and bottom
// edges are outside. Over the scroll bar the current item is kept, so that using the bar does not
// lose it.
int32 ListMenu::TrackPoint(Point point, int32 current) {
  const Rect b = GetRect(kMROBounds);
  if (point.v < b.top || point.v >= b.bottom || point.h < b.left || point.h >= b.right) {
    // With nothing current, a point just off the top-left corner still picks the first choosable
    // item: 3 pixels up and 3 left give 18 and pass, 4 and 2 give 20 and fail.
    if (current == 0) {
      const int32 dv = point.v - b.top, dh = point.h - b.left;
      if (dv * dv + dh * dh <= kCornerSlack) return MoveCurrent(0, 1);
    }
    return 0;
  }
  if (GetField(kMROScrolling) && HasScrollBar() && point.h >= b.right - MenuScrollBarWidth()) return current;
  const int32 row = RowHeight();
  int32 r = (point.v - b.top - 2) / row;
  if (point.v - b.top < 2) r = 0;
  int32 rows = GetField(kMROVisibleRows);
  if (rows <= 0) rows = (b.bottom - b.top - 4) / row;
  // The 2 pixels below the last row belong to that row. With 10 rows of 18 pixels, an offset of
  // 183 gives (183 - 2) / 18 = 10, which is brought back to 9.
  if (r >= rows) r = rows - 1;
  if (InArrowMode()) {
    if (r == 0 && GetField(kMROFirstVisible) > 1) return kRowTopArrow;
    if (r == rows - 1 && ItemAtRow(rows) != 0) return kRowBottomArrow;
  }
  return ItemAtRow(r);
}

// Takes the point in kMsgD1 and the current item in kMsgD3, and answers whether the new item has a
// submenu in kMsgD5 and whether it is choosable in kMsgK. The return value is the new current row,
// or -5 when a submenu was opened.
int32 ListMenu::DoMenuTrack(WEventRec *event) {
  if (gMenuBrowseOnly) return event->GetI32(kMsgD3);
  Point point{};
  std::memcpy(&point, reinterpret_cast<uInt8 *>(event) + kMsgD1, 4);
  const int32 current = event->GetI32(kMsgD3);
  int32 next = TrackPoint(point, current);
  // On the item whose submenu is open: that item whatever the point says.
  if (event->GetI32(kMsgD4)) {
    const int32 count = CountItems();
    for (int32 i = 1; i <= count; ++i) {
      // GetSubmenu(i) is tested first because an empty kMROOpenSubmenu would otherwise equal the
      // null submenu of a plain item.
      if (GetSubmenu(i) &&
          reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(GetField(kMROOpenSubmenu)))) == GetSubmenu(i)) {
        next = i;
      }
    }
  }
  const bool isItem = next >= 1 && next <= CountItems();
  event->SetI32(kMsgD5, isItem && HasSubmenu(next) ? 1 : 0);
  event->SetI16(kMsgK, int16(isItem && IsChoosable(next) ? 1 : 0));
  if (next != current) {
    SetField(kMROCurrentItem, next);
    RedrawChange(this, current, next);
    PostMenuItemHilited(GetValue(), next);
  }
  const uInt32 now = MilliSecs();
  if (next == kRowTopArrow || next == kRowBottomArrow) {
    if (MillisecCmp(now, gArrowStepTime) >= kArrowStepMs) {
      gArrowStepTime = now;
      const int32 first = GetField(kMROFirstVisible);
      const int32 rows = GetField(kMROVisibleRows);
      const int32 newFirst =
          std::clamp<int32>(first + (next == kRowTopArrow ? -1 : 1), 1, std::max<int32>(CountItems() - rows + 2, 1));
      if (newFirst != first) {
        SetField(kMROFirstVisible, newFirst);
        if (GetField(kMROWindow)) ListMenuDrawItems(this, 0, 0, false, true);
      }
    }
  } else if (next == kRowChevron) {
    if (gRevealRequest) {
      gRevealRequest = false;
      ExpandAdvanced();
    }
  } else if (isItem && HasSubmenu(next) && IsChoosable(next)) {
    const BaseMenu *open = reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(GetField(kMROOpenSubmenu))));
    // The test against the open submenu keeps a pointer resting on its item from opening it again.
    if (MenuHoverOpenDue(this, next, now) && open != GetSubmenu(next) && OpenItemSubmenu(next)) return -5;
  } else {
    MenuHoverRestart(this, next, now);
  }
  return next;
}

// A positive turn goes toward the first item. The current item is not changed, and the result is 0
// in every case.
int32 ListMenu::DoWheel(WEventRec *event) {
  float notches = 0;
  std::memcpy(&notches, reinterpret_cast<uInt8 *>(event) + kEvtWheelDelta, 4);
  // Rounded away from zero, so a fraction of a notch still moves: 0.25 becomes 1 and -0.25 becomes
  // -1.
  const int32 amount = int32(notches >= 0 ? std::ceil(notches) : std::floor(notches));
  if (amount == 0) return 0;
  const int32 count = CountItems();
  const int32 rows = GetField(kMROVisibleRows);
  const int32 first = std::max<int32>(GetField(kMROFirstVisible), 1);
  int32 newFirst = first;
  if (GetField(kMROScrolling)) {
    newFirst = std::clamp<int32>(first - amount, 1, std::max<int32>(count - rows + 1, 1));
  } else if (InArrowMode()) {
    // The item that many rows beyond the row before the far arrow comes into
    // view.
    if (amount > 0) {
      newFirst = std::clamp<int32>(first - amount, 1, count);
    } else {
      // The last row is taken as an arrow, so the last item in view is one row higher. With first
      // 1, 10 rows and amount -3: lastShown is 9, target 12 and newFirst 12 - 8 + 1 = 5.
      const int32 lastShown = first + rows - 2;
      const int32 target = std::clamp<int32>(lastShown - amount, 1, count);
      newFirst = std::clamp<int32>(target - (rows - 2) + 1, 1, count);
    }
  }
  if (newFirst != first) {
    SetField(kMROFirstVisible, newFirst);
    if (GetField(kMROWindow)) ListMenuDrawItems(this, 0, 0, false, true);
  }
  return 0;
}

// Searches depth first, and the first match wins. With kMsgF1 set, disabled items are skipped
// together with their submenus, and the menu's own enabled state is not looked at; with it clear,
// a disabled menu ends the search and the items' states do not matter.
int32 ListMenu::FindShortcut(WEventRec *message) {
  const int32 itemCheck = message->GetI32(kMsgF1);
  if (!itemCheck && !GetField(kMROEnabled)) return 0;
  const int32 character = message->GetI32(kMsgD5);
  const int32 code = message->GetI16(kMsgK);
  const int32 modifiers = message->GetI32(kMsgD4);
  const int32 count = CountItems();
  for (int32 i = 1; i <= count; ++i) {
    const bool qualifies = !itemCheck || ItemByte(i, kLIEnabled);
    if (!qualifies) continue;
    const int32 itemCode = int16(ItemField(i, kLIShortcutCode) & 0xFFFF);
    // Code 0 means the item has no shortcut. The character counts only for kMenuKeyChar; other
    // keys match by code and modifiers alone, and the modifiers must be equal exactly.
    if (itemCode != 0 && itemCode == code && ItemField(i, kLIShortcutMods) == modifiers &&
        (code != kMenuKeyChar || ItemField(i, kLIShortcutChar) == character)) {
      message->SetI32(kMsgD1, GetValue());
      message->SetI32(kMsgD2, i);
      message->SetI32(kMsgD3, ItemField(i, kLIKey));
      return 1;
    }
    if (BaseMenu *sub = GetSubmenu(i)) {
      // The same message is passed down, so a match there fills in the submenu's own value and
      // item number.
      if (sub->SendMessage(message) == 1) return 1;
    }
  }
  return 0;
}

// A disabled item's match also returns 1, but with item 0, which lets DoMenuKey ignore the key
// without a beep. The search stops at the first shown match and does not enter submenus.
int32 ListMenu::FindListMnemonic(WEventRec *message) {
  const int32 character = message->GetI32(kMsgD5);
  const int32 count = CountItems();
  for (int32 i = 1; i <= count; ++i) {
    if (IsHidden(i) || ItemByte(i, kLIMnemonicChar) != character) continue;
    const bool enabled = ItemByte(i, kLIEnabled) != 0;
    message->SetI32(kMsgD2, enabled ? i : 0);
    message->SetI32(kMsgD1, enabled ? GetValue() : 0);
    return 1;
  }
  return 0;
}

// Each pointer in the message may be null, and that part is then skipped. The name is a length
// byte and its text, written without a size check here, so its buffer should hold 256 bytes. An
// item out of range leaves the message as it was.
void ListMenu::GetListItemInfo(WEventRec *message) {
  const int32 item = message->GetI32(kMsgD1);
  if (item < 1 || item > CountItems()) return;
  if (auto *name = static_cast<uInt8 *>(message->GetPtr(kMsgD2))) GetItemName(item, name);
  if (auto *buffer = static_cast<uInt8 *>(message->GetPtr(kMsgD4))) {
    int32 size = 0;
    const uInt8 *data = ItemData(item, &size);
    // kMsgD3 holds the buffer's size going in and the number of bytes copied coming out. Without a
    // buffer it returns the full size, so a caller can ask for that first.
    const int32 n = std::min(size, message->GetI32(kMsgD3));
    if (n > 0) std::memcpy(buffer, data, size_t(n));
    message->SetI32(kMsgD3, std::max<int32>(n, 0));
  } else {
    int32 size = 0;
    (void)ItemData(item, &size);
    message->SetI32(kMsgD3, size);
  }
  if (auto *info = static_cast<MenuItemInfo *>(message->GetPtr(kMsgK))) {
    info->enabled = ItemByte(item, kLIEnabled);
    info->mark = ItemByte(item, kLIMark);
    info->submenu = GetSubmenu(item);
    info->key = ItemField(item, kLIKey);
    info->shortcutChar = ItemField(item, kLIShortcutChar);
    info->shortcutModifiers = ItemField(item, kLIShortcutMods);
    info->shortcutKeyCode = int16(ItemField(item, kLIShortcutCode) & 0xFFFF);
  }
}

int32 ListMenuProc(WEventRec *message, intptr_t ref) {
  // The reference must have been made from a BaseMenu pointer, since it is cast back to that type
  // before the dynamic_cast. Other kinds of menu get 0.
  ListMenu *menu = dynamic_cast<ListMenu *>(reinterpret_cast<BaseMenu *>(ref));
  if (!menu || !menu->Record()) return 0;
  MenuWindowScope scope(menu, message);
  const int32 count = menu->CountItems();
  const int32 d2 = message->GetI32(kMsgD2);
  const bool itemOk = d2 >= 1 && d2 <= count;
  switch (message->kind) {
    case kMenuMeasure: menu->MeasureList(); return 0;
    case kMenuDisableItem:
    case kMenuEnableItem:
      if (itemOk) menu->SetItemByte(d2, kLIEnabled, message->kind == kMenuEnableItem ? 1 : 0);
      return 0;
    case kMenuMarkItem:
      if (itemOk && !menu->IsSeparator(d2)) {
        menu->SetItemByte(d2, kLIMark, uInt8(message->GetI32(kMsgD4) & 0xFF));
        // A character mark replaces an image mark, so the image is cleared with it.
        menu->SetItemField(d2, kLIMarkImage, 0);
      }
      return 0;
    case kMenuSetShortcut:
      if (itemOk) {
        menu->SetItemField(d2, kLIShortcutChar, message->GetI32(kMsgD5));
        menu->SetItemField(d2, kLIShortcutMods, message->GetI32(kMsgD4));
        UPtr p = menu->itemIndex(d2);
        const int16 code = message->GetI16(kMsgK);
        std::memcpy(p + kLIShortcutCode, &code, 2);
        p[kLIAdvanced] = message->GetI32(kMsgF2) ? 1 : 0;
        menu->UpdateAdvancedSeparators();
        // The shortcut is part of the width found by MeasureList, so the old bounds no longer
        // hold; Place measures again when it finds them empty.
        menu->ClearBounds();
      }
      return 0;
    case kMenuFindShortcut: return menu->FindShortcut(message);
    case kMenuRemoveItem:
    case kMenuDeleteItem: menu->RemoveListItem(d2); return 0;
    case kMenuFindMnemonic: return menu->FindListMnemonic(message);
    case kMenuGetItem: menu->GetListItemInfo(message); return 0;
    case kMenuDisable: menu->SetField(kMROEnabled, 0); return 0;
    case kMenuEnable: menu->SetField(kMROEnabled, 1); return 0;
    case kMenuSubmenuOffset:
      message->SetI16(kMsgV, 0);
      message->SetI16(kMsgX, 0);
      return 0;
    case kMenuSetItemKey:
      if (itemOk) menu->SetItemField(d2, kLIKey, message->GetI32(kMsgD3));
      return 0;
    case kMenuGetItemRect: {
      const int32 item = message->GetI32(kMsgD1);
      const Rect b = menu->GetRect(kMROBounds);
      const int32 top = b.top + (item - 1) * menu->RowHeight() + 2;
      const Point topLeft{int16(top), b.left};
      const Point bottomRight{int16(top + menu->RowHeight()), b.right};
      std::memcpy(reinterpret_cast<uInt8 *>(message) + kMsgD2, &topLeft, 4);
      std::memcpy(reinterpret_cast<uInt8 *>(message) + kMsgD3, &bottomRight, 4);
      return 0;
    }
    case kMenuExpandAdvanced: {
      const int32 item = message->GetI32(kMsgD1);
      if (item >= 1 && item <= count) menu->RevealItem(item);
      return 0;
    }
    case kEvtUpdate: {
      ListMenuDrawItems(menu, 0, 0, false, true);
      const int32 current = menu->GetField(kMROCurrentItem);
      // Drawn after the whole list, which would otherwise paint over the current row. The test is
      // against 0 only, so an arrow row or the chevron is passed on as well.
      if (current != 0) ListMenuDrawItems(menu, 0, current, true, false);
      return 0;
    }
    case kEvtMenuKey: return menu->DoMenuKey(message);
    case kEvtMenuTrack: return menu->DoMenuTrack(message);
    case kEvtWheel: return menu->DoWheel(message);
    default: return 0;
  }
}
