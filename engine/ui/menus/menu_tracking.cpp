// The menu tracking loop. One tracking event per pass:
//  - pointer moves (and presses over a menu) go, as menu-track events, to
//    the menu under the pointer, whose answer is its new current item;
//  - keys go, as menu-key events, to the deepest open menu, whose answer
//    opens a submenu (-5), closes one (-3, -4), leaves a menu-bar menu
//    (-2), chooses (d1 set) or moves the current item;
//  - a release chooses the current item of the menu under the pointer.
// Two timed rules keep submenus steady while the pointer travels: leaving
// a menu for its parent arms a close that happens only after 400 ms away,
// and a pointer that moves from an item toward its open submenu across
// other items keeps that item current while it stays in the corridor
// between the pointer and the submenu and keeps moving (5 pixels per
// 100 ms). Every delay is read from the engine's millisecond clock.
#include "ui/menus/menu_tracking.h"

#include <algorithm>
#include <cstring>

#include "ui/menu_under_way.h"
#include "ui/menus/icon_menu.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "ui/windows/window_record.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/scroll_bar.h"
#include "zr/time.h"
#include "zr/tip_strip.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
// Runs a pop-up from opening to choice. MDoPopup shows the root menu, or adopts the one already
// open under a bar, then reads one event per pass and hands it to Pointer, Release or Key until
// one of them returns Step::kEnd. These handlers share the Loop record and leave the choice in
// Outcome. Afterwards tracking ends, an unused click may be passed to a window, the chain closes
// and the hot-menu setting is restored. The BaseMenu entry points wrap this with coordinate
// conversion and a height limit, and the list's scroll bar runs a small loop of its own on the
// same event source.
constexpr int32 kTrackWaitMs = 100;
constexpr int32 kArmedCloseMs = 400;
// Measured from Loop's start time, and applied only while the first release may still be ignored.
constexpr int32 kOpeningReleaseMs = 250;
constexpr int32 kCorridorSampleMs = 100;
// A squared distance, 5 * 5, so that the speed test needs no square root.
constexpr int32 kCorridorMinMove2 = 25;
constexpr int32 kCorridorBehind = 3;
constexpr int32 kClicksReachInactiveToken = 117;
constexpr int32 kDefaultPlacement = 5;

// Null selects DefaultSource. The scroll bar loop reads through it as well, so a replacement
// source must also supply the events that end a drag.
MenuTrackSource gTrackSource = nullptr;
// Written only when Pointer hands control back to the menu bar, so at other times it holds an
// older position.
Point gLastGlobalPoint{};

Point GlobalPointOf(const WEventRec &e) {
  Point p{};
  std::memcpy(&p, reinterpret_cast<const uInt8 *>(&e) + kEvtGlobalPoint, 4);
  return p;
}

BaseMenu *DeepestOf(BaseMenu *root) {
  BaseMenu *menu = root;
  while (BaseMenu *sub = OpenSubmenuOf(menu)) menu = sub;
  return menu;
}

// Gives null for the root itself, which is how Key tells a submenu it can close from the first
// menu of the chain.
BaseMenu *ParentOf(BaseMenu *root, BaseMenu *menu) {
  for (BaseMenu *m = root; m; m = OpenSubmenuOf(m)) {
    if (OpenSubmenuOf(m) == menu) return m;
  }
  return nullptr;
}

// Updates the windows from the root down; menus that have no window are skipped.
void UpdateChain(BaseMenu *root) {
  for (BaseMenu *m = root; m; m = OpenSubmenuOf(m)) {
    if (const WindHandle w = m->GetField(kMROWindow)) WUpdate(w);
  }
}

// A menu-key event for the menu: its answer; the event keeps d1 and d2.
int32 SendMenuKey(BaseMenu *menu, WEventRec *m, int32 code, int32 character, int32 modifiers) {
  *m = WEventRec{};
  m->kind = kEvtMenuKey;
  m->window = menu->GetField(kMROWindow);
  m->source = 1;
  m->SetI32(kMsgD2, menu->GetField(kMROCurrentItem));
  m->SetI32(kMsgD4, modifiers);
  m->SetI32(kMsgD5, character);
  m->SetI16(kMsgK, int16(code));
  return menu->SendMessage(m);
}

// The state of one pop-up.
struct Loop {
  // Hit tests start at the head, so they include the bar, while keys, updates and closing start at
  // the root.
  BaseMenu *head = nullptr;  // the root, or the bar for options 1 to 3
  BaseMenu *root = nullptr;  // first menu of the chain
  int32 option = 0;
  uInt32 start = 0;
  // Cleared by the first release that reaches the test, whether or not it came early enough to be
  // ignored.
  bool ignoreFirstRelease = false;
  // Asks MDoPopup to offer the last event to the window under it once the loop has ended.
  bool repost = false;
  // Taken from the last menu-track answer. Passes that return before TrackOver leave it as it was.
  bool hoverHasSubmenu = false;
  // Set once the pointer has been over a menu other than the bar and not cleared again during this
  // pop-up.
  bool overChain = false;
  bool onLaunchItem = false;  // the pointer was on the item whose submenu is open
  // The armed close.
  BaseMenu *armedTo = nullptr;
  // The submenu that was open when the close was armed; the pointer over it or any menu below it
  // cancels the close.
  BaseMenu *armedLeft = nullptr;
  uInt32 armedAt = 0;
  // The corridor toward an open submenu.
  bool corridor = false;
  Rect corridorRect{};
  Point corridorSample{};
  uInt32 corridorDeadline = 0;
  bool corridorRight = true;
  // The parent menu, not the submenu: the open submenu is looked up again at each test, so closing
  // it also ends the corridor.
  BaseMenu *corridorMenu = nullptr;
};

bool OverLaunchItem(BaseMenu *menu, Point p) {
  BaseMenu *sub = OpenSubmenuOf(menu);
  return sub && MenuPointIn(sub->GetRect(kMROLaunchRect), p);
}

// Forms the corridor from the point toward the menu's open submenu: level
// with the submenu it spans its height from 3 pixels behind the pointer to
// the submenu's near side; above it, its width from 3 pixels above the
// pointer to its top; below it there is none.
bool FormCorridor(Loop &loop, BaseMenu *menu, Point p, uInt32 now) {
  BaseMenu *sub = OpenSubmenuOf(menu);
  if (!sub) return false;
  const Rect s = MenuWindowGlobalRect(sub);
  // An empty rect gives the pointer nothing to travel toward.
  if (s.bottom <= s.top) return false;
  if (p.v >= s.top && p.v < s.bottom) {
    // For a submenu with top 100, left 200, bottom 300 and right 350, a pointer at v 150, h 190
    // gives a corridor from h 187 to 200 and v 100 to 300. With the submenu on the left, ending at
    // h 150, a pointer at h 160 gives h 150 to 164.
    loop.corridorRight = p.h < s.left;
    loop.corridorRect = loop.corridorRight ? Rect{s.top, int16(p.h - kCorridorBehind), s.bottom, s.left}
                                           : Rect{s.top, s.right, s.bottom, int16(p.h + kCorridorBehind + 1)};
  } else if (p.v < s.top) {
    // With the pointer at v 40 and the submenu's top at 60, the corridor covers v 37 to 60 across
    // the submenu's whole width.
    loop.corridorRect = Rect{int16(p.v - kCorridorBehind), s.left, s.top, s.right};
  } else {
    return false;
  }
  loop.corridor = true;
  loop.corridorMenu = menu;
  loop.corridorSample = p;
  loop.corridorDeadline = now + kCorridorSampleMs;
  return true;
}

// Whether the corridor still holds the pointer back from other items.
bool InCorridor(Loop &loop, Point p, uInt32 now) {
  if (!loop.corridor) return false;
  BaseMenu *sub = OpenSubmenuOf(loop.corridorMenu);
  // Arriving in the submenu ends the corridor just as leaving it does, since there is nothing left
  // to hold back.
  if (!sub || !MenuPointIn(loop.corridorRect, p) || MenuPointIn(MenuWindowGlobalRect(sub), p)) {
    loop.corridor = false;
    return false;
  }
  // Speed is judged once per sample period, so a short hesitation between two samples does no
  // harm.
  if (MillisecCmp(now, loop.corridorDeadline) >= 0) {
    // A move of 3 by 4 pixels gives 9 + 16 = 25 and keeps the corridor; 3 by 3 gives 18 and ends
    // it.
    const int32 dv = p.v - loop.corridorSample.v, dh = p.h - loop.corridorSample.h;
    if (dv * dv + dh * dh < kCorridorMinMove2) {
      loop.corridor = false;  // it stopped: normal tracking
      return false;
    }
    loop.corridorSample = p;
    loop.corridorDeadline = now + kCorridorSampleMs;
  }
  // The edge behind the pointer follows it.
  Rect &r = loop.corridorRect;
  const Rect s = MenuWindowGlobalRect(sub);
  if (p.v >= s.top && p.v < s.bottom) {
    // The edge moves only toward the submenu. With the pointer at h 195 the left edge becomes 192,
    // so going back to h 191 leaves the corridor and normal tracking resumes.
    if (loop.corridorRight && p.h - kCorridorBehind > r.left) r.left = int16(p.h - kCorridorBehind);
    if (!loop.corridorRight && p.h + kCorridorBehind + 1 < r.right) r.right = int16(p.h + kCorridorBehind + 1);
  } else if (p.v - kCorridorBehind > r.top) {
    r.top = int16(p.v - kCorridorBehind);
  }
  return true;
}

// A menu-track event for the menu under the pointer: its answer.
int32 TrackOver(Loop &loop, BaseMenu *menu, Point global) {
  const WindHandle window = menu->GetField(kMROWindow);
  // Without a window there are no local coordinates to send, so the current item stands as the
  // answer.
  if (!window) return menu->GetField(kMROCurrentItem);
  Point local = global;
  WGlobalToLocal(window, &local);
  WEventRec m{};
  m.kind = kEvtMenuTrack;
  m.window = window;
  m.source = 1;
  std::memcpy(reinterpret_cast<uInt8 *>(&m) + kMsgD1, &local, 4);
  // The menu gets its old current item in d3 and, in d4, whether the pointer is on the item whose
  // submenu is open.
  m.SetI32(kMsgD3, menu->GetField(kMROCurrentItem));
  m.SetI32(kMsgD4, OverLaunchItem(menu, global) ? 1 : 0);
  const int32 answer = menu->SendMessage(&m);
  // An answer of -5 is a signal and not a row, so the current item stays. Other answers are
  // stored, and Release reads them back as the row to act on.
  if (answer != -5) menu->SetField(kMROCurrentItem, answer);
  // Must follow SendMessage, because the menu reports the confirmation in the event itself.
  // Release needs it to accept a choice outside edit mode.
  menu->SetByte(kMROConfirmed, m.GetI16(kMsgK) ? 1 : 0);
  loop.hoverHasSubmenu = m.GetI32(kMsgD5) != 0;
  return answer;
}

void CloseSubmenusOf(BaseMenu *menu) {
  if (BaseMenu *sub = OpenSubmenuOf(menu)) CloseMenuChain(sub, menu);
}

enum class Step { kGoOn, kEnd };

struct Outcome {
  // The result stays -1 unless Key reports a way out of a menu-bar menu. A value of -1 means that
  // the pointer went back to the bar.
  int32 value = 0, item = 0, result = -1;
};

// With advanced sections on and the setting that keeps chosen items, a
// chosen advanced item is revealed; in a menu bar the advanced items whose
// submenus lead to the chosen item are revealed instead.
void RevealChosen(const Loop &loop, BaseMenu *menu, int32 item) {
  if (!AdvancedSectionsOn() || !MenuKeepsChosenItems()) return;
  if (loop.option >= kPopupBarMouse && loop.option <= kPopupBarStay) {
    // Stops before the menu holding the choice: only the menus leading to it have a hovered item
    // to reveal.
    for (BaseMenu *m = loop.head; m && m != menu; m = OpenSubmenuOf(m)) {
      if (ListMenu *list = dynamic_cast<ListMenu *>(m)) (void)list->RevealHoveredAdvanced();
    }
    return;
  }
  ListMenu *list = dynamic_cast<ListMenu *>(menu);
  // The range test has to come before ItemByte, as the item may be 0 or a special row.
  if (!list || item < 1 || item > list->CountItems() || !list->ItemByte(item, kLIAdvanced)) return;
  WEventRec m{};
  m.kind = kMenuExpandAdvanced;
  m.SetI32(kMsgD1, item);
  (void)menu->SendMessage(&m);
}

// The value identifies the chosen menu and the item its row. Items are revealed first, while the
// chain is still open.
Step Choose(const Loop &loop, BaseMenu *menu, int32 item, Outcome *out) {
  RevealChosen(loop, menu, item);
  out->value = menu->GetValue();
  out->item = item;
  return Step::kEnd;
}

// Finds the menu under the pointer, then settles the armed close and the corridor before that menu
// gets a track event. An early return therefore leaves the current item and any open submenu as
// they are.
Step Pointer(Loop &loop, const WEventRec &e, Point p, uInt32 now, Outcome *out) {
  BaseMenu *over = IsOverMenu(loop.head, p);
  if (over && over->GetByte(kMROMenuBar)) {
    // The bar counts only over one of its titles.
    ListMenu *bar = dynamic_cast<ListMenu *>(over);
    if (!bar || PtOnMenuItem(bar, p) == 0) return Step::kGoOn;
    // Over the bar of a menu-bar menu: back to the bar's own tracking.
    if (loop.option == kPopupBarMouse || loop.option == kPopupBarKeys) {
      // The position is kept for MenuLastGlobalPoint. The value -1 also keeps MDoPopup from
      // reposting the event, which it does only for value 0, and makes it report item 0.
      gLastGlobalPoint = p;
      out->value = -1;
      return Step::kEnd;
    }
    return Step::kGoOn;
  }
  if (!over) {
    // Called for its effect on the state: outside the menus it still takes speed samples and drops
    // a corridor the pointer has left.
    if (loop.corridor && InCorridor(loop, p, now)) return Step::kGoOn;
    return Step::kGoOn;
  }
  loop.overChain = true;
  // The armed close: back in the menu left disarms it.
  if (loop.armedTo) {
    // Walks down from the submenu that was left, so entering a deeper menu of the same branch
    // disarms the close too.
    for (BaseMenu *m = loop.armedLeft; m; m = OpenSubmenuOf(m)) {
      if (m == over) {
        loop.armedTo = loop.armedLeft = nullptr;
        break;
      }
    }
  }
  if (OpenSubmenuOf(over) && !OverLaunchItem(over, p)) {
    // Leaving the launching item toward the submenu: the corridor.
    if (!loop.corridor && loop.onLaunchItem) (void)FormCorridor(loop, over, p, now);
    // Cleared after the test above, so a corridor can form only on the first event off the
    // launching item and not from somewhere else in the menu.
    loop.onLaunchItem = false;
    // Returning here skips both the arming and TrackOver; otherwise the items crossed on the way
    // would become current.
    if (InCorridor(loop, p, now)) return Step::kGoOn;
    // The time is set once. Moving on over other items of the parent does not push the close back.
    if (!loop.armedTo) {
      loop.armedTo = over;
      loop.armedLeft = OpenSubmenuOf(over);
      loop.armedAt = now;
    }
  } else {
    // The pointer is on the launching item again, or this menu has no open submenu, so there is
    // nothing to steer toward.
    loop.corridor = false;
  }
  // A press on the scroll bar is tracked right here until its release. It must not reach
  // TrackOver, which would take it for a hover over an item. Bar rects are local to the menu's
  // window, hence the conversion of the point.
  if (e.kind == kEvtMouseDown || e.kind == kEvtRightMouseDown) {
    if (ListMenu *list = dynamic_cast<ListMenu *>(over)) {
      Rect bar{};
      list->GetScrollBarRect(&bar);
      Point local = p;
      WGlobalToLocal(over->GetField(kMROWindow), &local);
      if (list->HasScrollBar() && MenuPointIn(bar, local)) {
        list->TrackScrollBar(local, 0);
        return Step::kGoOn;
      }
    } else if (IconMenu *icons = dynamic_cast<IconMenu *>(over)) {
      Rect bar{};
      icons->GetScrollBarRect(&bar);
      Point local = p;
      WGlobalToLocal(over->GetField(kMROWindow), &local);
      if (icons->HasScrollBar() && MenuPointIn(bar, local)) {
        icons->TrackScrollBar(local, 0);
        return Step::kGoOn;
      }
    }
  }
  const int32 answer = TrackOver(loop, over, p);
  // A submenu has just opened, and a close armed for the previous one would otherwise shut it.
  if (answer == -5) loop.armedTo = loop.armedLeft = nullptr;
  // Worked out after TrackOver, which may have opened or changed the submenu; the next event off
  // this item can then form a corridor.
  loop.onLaunchItem = OverLaunchItem(over, p);
  return Step::kGoOn;
}

// Takes real releases as well as outside presses that GetMenuTrackEvent turned into releases,
// marked by converted. The tests run in order: outside press, early release, item with a submenu,
// chevron row, then an ordinary choice.
Step Release(Loop &loop, const WEventRec &e, bool converted, Point p, uInt32 now, Outcome *out) {
  const bool hot = MenuHotMenus();
  if (converted) {
    // With hot menus an outside press closes the pop-up, and the press is offered to the window
    // below.
    if (hot) {
      loop.repost = true;
      return Step::kEnd;
    }
  }
  // Conversion happens only when the point is over no menu, so the hit test can be skipped.
  BaseMenu *over = converted ? nullptr : IsOverMenu(loop.head, p);
  if (loop.ignoreFirstRelease) {
    loop.ignoreFirstRelease = false;
    // With a start at 5000 ms, a release at 5249 is taken as the end of the opening click and
    // ignored; one at 5250 is handled.
    if (MillisecCmp(now, loop.start) < kOpeningReleaseMs) return Step::kGoOn;
  }
  if (over && loop.hoverHasSubmenu && over->GetField(kMROWindow)) {
    // Without hot menus, releasing on an item that has a submenu ends the pop-up with nothing
    // chosen.
    if (!hot) return Step::kEnd;
    const int32 item = over->GetField(kMROCurrentItem);
    ListMenu *list = dynamic_cast<ListMenu *>(over);
    // Skipped if this item's submenu is already the open one, so it is not opened a second time.
    if (list && item > 0 && OpenSubmenuOf(over) != list->GetSubmenu(item)) (void)list->OpenItemSubmenu(item);
    if (BaseMenu *sub = OpenSubmenuOf(over)) {
      // A submenu without a current item is sent a Down key to give it one; an item the user has
      // already reached is kept.
      if (sub->GetField(kMROCurrentItem) == 0) {
        WEventRec m;
        (void)SendMenuKey(sub, &m, kKeyDown, 0, 0);
      }
    }
    return Step::kGoOn;
  }
  if (over && over->GetField(kMROWindow)) {
    const int32 item = over->GetField(kMROCurrentItem);
    if (item == kRowChevron) {
      if (ListMenu *list = dynamic_cast<ListMenu *>(over)) list->ExpandAdvanced();
      return Step::kGoOn;
    }
    const bool enabled = over->GetField(kMROEnabled) != 0;
    // A choice needs a real row in an enabled menu, confirmed by the menu's last track answer or
    // allowed by edit mode. Browse-only mode refuses every choice.
    if (item > 0 && enabled && (over->GetByte(kMROConfirmed) || gMenuEditMode) && !gMenuBrowseOnly) {
      return Choose(loop, over, item, out);
    }
  }
  (void)e;
  // Nothing chosen: hot menus stay open after a real release.
  if (hot && !converted) return Step::kGoOn;
  // A release over a menu, for instance on a disabled menu's item, closes the pop-up without
  // asking for a repost; one outside does ask.
  if (!over) loop.repost = true;
  return Step::kEnd;
}

// Keys go to the deepest menu first, and its answer decides what happens to the chain. The result
// is changed only for menu-bar options, where the caller has to know which way the menu was left.
Step Key(Loop &loop, const WEventRec &e, Outcome *out) {
  const int32 code = e.GetI16(kEvtKeyCode);
  const int32 modifiers = e.GetI32(kEvtModifiers);
  const int32 character = e.GetI32(kEvtCharacter);
  // The menu key alone ends the pop-up with nothing chosen; with Shift, Control or Alt it goes on
  // to the menu like other keys.
  if (code == kKeyMenu && (modifiers & (kModShift | kModControl | kModAlt)) == 0) return Step::kEnd;
  BaseMenu *deepest = DeepestOf(loop.root);
  ListMenu *list = dynamic_cast<ListMenu *>(deepest);
  // A scrolling list swallows left and right, so these keys neither open, close nor leave a menu
  // there.
  if ((code == kKeyLeft || code == kKeyRight) && list && list->GetField(kMROScrolling)) return Step::kGoOn;
  WEventRec m;
  const int32 answer = SendMenuKey(deepest, &m, code, character, modifiers);
  // Both signs are needed: a value in d1 and a positive answer. The menu writes its choice into
  // the event, so the choice is read from m, not from the key event.
  if (m.GetI32(kMsgD1) != 0 && answer > 0) {
    RevealChosen(loop, deepest, m.GetI32(kMsgD2));
    out->value = m.GetI32(kMsgD1);
    out->item = m.GetI32(kMsgD2);
    return Step::kEnd;
  }
  switch (answer) {
    case -5: {
      // The new submenu gets a Down key so that it starts with a current item. SendMenuKey clears
      // m first, so it can be reused.
      if (BaseMenu *sub = OpenSubmenuOf(deepest)) (void)SendMenuKey(sub, &m, kKeyDown, 0, 0);
      return Step::kGoOn;
    }
    case kPopupEscape:
    case kPopupLeft: {
      // A submenu closes one level at a time and the pop-up goes on. At the root there is no
      // parent, so the pop-up itself ends.
      BaseMenu *parent = ParentOf(loop.root, deepest);
      if (parent) {
        CloseMenuChain(deepest, parent);
        UpdateChain(loop.root);
        return Step::kGoOn;
      }
      if (loop.option != kPopupAnchored) out->result = answer;
      return Step::kEnd;
    }
    case kPopupRight:
      // Beside a bar, the caller learns of the move to the right through the result. An anchored
      // pop-up has no bar, so it just closes its submenus and stays open.
      if (loop.option != kPopupAnchored) {
        out->result = kPopupRight;
        return Step::kEnd;
      }
      CloseSubmenusOf(loop.root);
      UpdateChain(loop.root);
      return Step::kGoOn;
    default: return Step::kGoOn;
  }
}

void DefaultSource(WEventRec *event, int32 wait) { WGetTrackEvent(event, wait); }
}  // namespace

void SetMenuTrackSource(MenuTrackSource source) { gTrackSource = source; }
void MenuReadTrackEvent(WEventRec *event) { (gTrackSource ? gTrackSource : DefaultSource)(event, kTrackWaitMs); }
Point MenuLastGlobalPoint(void) { return gLastGlobalPoint; }

// Returns 0 when it has turned a left press outside the chain into a release, and 1 for an event
// passed on as read. A press on the last submenu's launch rect still counts as inside. Right
// presses are not converted.
int32 GetMenuTrackEvent(BaseMenu *chainHead, WEventRec *event) {
  (gTrackSource ? gTrackSource : DefaultSource)(event, kTrackWaitMs);
  if (event->kind != kEvtMouseDown) return 1;
  const Point p = GlobalPointOf(*event);
  if (IsOverMenu(chainHead, p) || MenuPointIn(LastSubmenuLaunchRect(), p)) return 1;
  event->kind = kEvtMouseUp;
  // Drops the head's confirmation, as the pointer is no longer over a menu.
  if (chainHead) chainHead->SetByte(kMROConfirmed, 0);
  return 0;
}

// Walks the windows from WFirstWindow on and gives the click to the first document window under
// the point. A modal window met first stops the search; windows lacking any of the three document
// style bits are passed over.
void RepostClickToWindow(const WEventRec *event, bool force, bool hotRelease) {
  if (event->kind != kEvtMouseDown && event->kind != kEvtMouseUp && event->kind != kEvtRightMouseDown) return;
  Bool32 reach = 1;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kClicksReachInactiveToken), &reach);
  // Force overrides the setting but not the root-level condition.
  if ((!reach && !force) || !WIsAtRootLevel()) return;
  const Point p = GlobalPointOf(*event);
  constexpr int32 kDocumentBits = kWStyleCaption | kWStyleCloseable | kWStyleMinimizable;
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    const int32 style = WGetStyle(w);
    Rect r{};
    WGetGlobalRect(w, &r);
    if (!MenuPointIn(r, p)) continue;
    if (style & kWStyleModal) return;  // the point lies on a modal window in front
    if ((style & kDocumentBits) != kDocumentBits) continue;
    if (w != event->window) {
      WActivate(w, 1);
      WBringToFront(w);
    }
    WEventRec posted = *event;
    // The event is sent as a copy: its window and local point must be those of the new target,
    // while the global point stays.
    posted.window = w;
    Point local = p;
    WGlobalToLocal(w, &local);
    std::memcpy(reinterpret_cast<uInt8 *>(&posted) + kEvtLocalPoint, &local, 4);
    // In hot mode the release began as a press that GetMenuTrackEvent converted, so the window
    // gets it as a press again.
    if (posted.kind == kEvtMouseUp && hotRelease) posted.kind = kEvtMouseDown;
    (void)WPostEvent(&posted, 0, 0);
    return;
  }
}

// For the anchored option the menu is the root, shown here at a global launch rect. For the bar
// options it is the bar, whose submenu must already be open. The choice comes back in outValue and
// outItem; -1 is returned both for bad arguments and for an ordinary end, so the return value
// alone does not tell whether something was chosen.
int32 MDoPopup(BaseMenu *menu, const Rect *launchRect, int32 placement, int32 *outValue, int32 *outItem, int32 option,
               int32 initialItem, int32 /*reserved*/, int32 *outCurrentItem, int32 valueToWatch) {
  if (option < kPopupAnchored || option > kPopupBarStay) {
    DWarn("bad option (%d) to MDoPopup", int(option));
    return -1;
  }
  if (option == kPopupAnchored && !launchRect) {
    DWarn("NULL launchRect");
    return -1;
  }
  if (!menu || !menu->Record()) return -1;
  if (outValue) *outValue = 0;
  if (outItem) *outItem = 0;
  Loop loop;
  loop.option = option;
  loop.head = menu;
  loop.root = option == kPopupAnchored ? menu : OpenSubmenuOf(menu);
  if (!loop.root) return -1;
  const bool savedHot = MenuHotMenus();
  ListMenu *rootList = dynamic_cast<ListMenu *>(loop.root);
  const bool scrollingList = loop.root->GetField(kMROScrolling) != 0;
  // A scrolling root is run with hot menus even if the setting is off, so that a release does not
  // close it while the user scrolls. The argument checks come before this, so no early return
  // skips the restoring call at the end.
  SetMenuHotMenus(savedHot || scrollingList);
  const bool hot = MenuHotMenus();
  if (option == kPopupAnchored) {
    Rect work{};
    WGetWorkArea(Point{launchRect->top, launchRect->left}, &work);
    Rect b = menu->GetRect(kMROBounds);
    // Empty bounds mean the menu is not measured yet; this must happen before they are read for
    // placing.
    if (b.bottom <= b.top) menu->Measure();
    Rect placed = menu->GetRect(kMROBounds);
    if (rootList) {
      rootList->Place(launchRect, placement ? placement : kDefaultPlacement, &work, &placed, initialItem);
    } else if (IconMenu *icons = dynamic_cast<IconMenu *>(loop.root)) {
      icons->Place(launchRect, placement ? placement : kDefaultPlacement, &work, &placed, initialItem);
    }
    menu->SetRect(kMROLaunchRect, *launchRect);
    ShowMenuWindow(menu, &placed);
    // With hot menus, the release of the click that opened the menu must not act on an item that
    // happens to lie under it.
    loop.ignoreFirstRelease = hot;
  } else if (option == kPopupBarKeys) {
    loop.ignoreFirstRelease = hot;
  }
  if (option == kPopupBarStay) loop.ignoreFirstRelease = hot;
  // A tracking session still running is ended before a new one starts on the root menu's window.
  if (WIsTracking()) (void)WEndTrack();
  const WindHandle rootWindow = loop.root->GetField(kMROWindow);
  if (rootWindow) {
    // Tracking starts on the port window: the root menu's, for this call only.
    WSetupRec setup{};
    WSetup(rootWindow, &setup);
    (void)WStartTrack(kTrackingOn);
    WRestore(&setup);
  }
  // Taken after the window is shown, so the time spent opening it does not use up the 250 ms of
  // the early-release test.
  loop.start = MilliSecs();
  MSetMenuUnderWay(true);
  (void)HideTipStrip();
  // Set before UpdateChain, so the initial item is already current when the windows update.
  if (scrollingList && initialItem > 0) loop.root->SetField(kMROCurrentItem, initialItem);
  TypeAheadReset();
  ListMenuResetTracking();
  UpdateChain(loop.root);
  // A menu opened by key starts with a current item, reached as if Down had been pressed.
  if (option == kPopupBarKeys) {
    WEventRec m;
    (void)SendMenuKey(loop.root, &m, kKeyDown, 0, 0);
  }
  Outcome outcome;
  WEventRec event{};
  bool converted = false;
  for (;;) {
    event = WEventRec{};
    converted = GetMenuTrackEvent(loop.head, &event) == 0;
    const uInt32 now = MilliSecs();
    // Written before the event is handled, so it reports the item the previous pass left current,
    // and only while the root's value is the one watched.
    if (outCurrentItem && valueToWatch == loop.root->GetValue()) {
      *outCurrentItem = loop.root->GetField(kMROCurrentItem);
    }
    // Tested on each pass before the event is handled. A close armed at 1000 ms is still pending
    // at 1400 and happens on the first pass after that, unless the pointer went back meanwhile.
    if (loop.armedTo && MillisecCmp(now, loop.armedAt) > kArmedCloseMs) {
      CloseSubmenusOf(loop.armedTo);
      loop.armedTo = loop.armedLeft = nullptr;
      UpdateChain(loop.root);
    }
    Step step = Step::kGoOn;
    const Point p = GlobalPointOf(event);
    switch (event.kind) {
      case kEvtMouseMoved:
      case kEvtMouseIdle:
        // An idle event at point 0,0 is skipped until the pointer has been over a menu, so it
        // cannot hit a menu in that corner.
        if (event.kind == kEvtMouseIdle && p.v == 0 && p.h == 0 && !loop.overChain) break;
        step = Pointer(loop, event, p, now, &outcome);
        break;
      case kEvtMouseDown:
      case kEvtRightMouseDown: {
        BaseMenu *over = IsOverMenu(loop.head, p);
        if (!over) {
          if (event.kind == kEvtRightMouseDown) {
            loop.repost = true;
            step = Step::kEnd;
          }
          break;
        }
        // Where the menu's window covers the launching control, the press belongs to the menu,
        // hence the second rect test.
        if (option == kPopupAnchored && over == loop.root && MenuPointIn(*launchRect, p) &&
            !MenuPointIn(MenuWindowGlobalRect(loop.root), p)) {
          // The launching control clicked again.
          if (rootList && rootList->ShowsChevron() && ListMenusCollapsed()) {
            // While the list is collapsed, the second click expands it; once it is expanded, such
            // a click closes the pop-up.
            rootList->ExpandAdvanced();
            break;
          }
          step = Step::kEnd;
          break;
        }
        step = Pointer(loop, event, p, now, &outcome);
        break;
      }
      case kEvtMouseUp: step = Release(loop, event, converted, p, now, &outcome); break;
      case kEvtTrackEnded: step = Step::kEnd; break;
      case kEvtKeyDown:
      case kEvtKeyRepeat: step = Key(loop, event, &outcome); break;
      case kEvtWheel: {
        BaseMenu *current = DeepestOf(loop.root);
        // The wheel goes to the deepest open menu wherever the pointer is. A copy is retargeted so
        // that the original event keeps its window.
        WEventRec wheel = event;
        wheel.window = current->GetField(kMROWindow);
        (void)current->SendMessage(&wheel);
        break;
      }
      default: break;
    }
    if (step == Step::kEnd) break;
  }
  if (WIsTracking()) (void)WEndTrack();
  const Point last = GlobalPointOf(event);
  // Decided while the chain is still open, because the hit test needs the menus in place.
  if (loop.repost || (!IsOverMenu(loop.head, last) &&
                      (event.kind == kEvtMouseDown || event.kind == kEvtMouseUp || event.kind == kEvtRightMouseDown))) {
    // Only a pop-up without a choice passes its click on; the -1 for a return to the bar blocks it
    // too.
    if (outcome.value == 0 && !IsOverMenu(loop.head, last)) RepostClickToWindow(&event, !hot, hot && converted);
  }
  if (option == kPopupAnchored) {
    // An anchored pop-up closes its root as well. For the bar options the chain closes under the
    // head, and the bar itself stays.
    CloseMenuChain(loop.root, nullptr);
  } else {
    CloseMenuChain(loop.root, loop.head);
  }
  SetMenuHotMenus(savedHot);
  if (option == kPopupBarStay) {
    if (const WindHandle doc = WActiveDocWind()) WActivate(doc, 1);
  }
  MSetMenuUnderWay(false);
  if (outValue) *outValue = outcome.value;
  if (outItem) *outItem = outcome.value == -1 ? 0 : outcome.item;
  return outcome.result;
}

// The pop-up entry points of BaseMenu.
int32 BaseMenu::PopUp(const Rect *launchRect, int32 *value, int32 *item, int32 placement, int32 initialItem,
                      int32 reserved, int32 *currentItem, int32 valueToWatch) {
  if (value) *value = 0;
  if (item) *item = 0;
  if (!mMenu) {
    DWarn("NULL menu");
    return 0;
  }
  const int32 count = CountItems();
  // The initial item is forced into 0 to the item count: with 5 items, -3 becomes 0 and 9 becomes
  // 5.
  if (initialItem < 0) initialItem = 0;
  if (initialItem > count) initialItem = count;
  Rect global = launchRect ? *launchRect : Rect{};
  // The launch rect is local to the current port window, while MDoPopup expects global
  // coordinates. Without a port window it is used unchanged.
  if (const WindHandle window = WCurrentPortWindow()) WLocalRectToGlobal(window, &global);
  SetMenuAnimationMark(false);
  SetListMenusCollapsed(AdvancedSectionsOn());
  int32 v = 0, i = 0;
  (void)MDoPopup(this, &global, placement, &v, &i, kPopupAnchored, initialItem, reserved, currentItem, valueToWatch);
  // Returns 1 only if both value and item are set; otherwise the outputs keep the zeros written at
  // the start.
  if (v != 0 && i != 0) {
    if (value) *value = v;
    if (item) *item = i;
    return 1;
  }
  return 0;
}

int32 BaseMenu::PopUpAtPoint(Point point, int32 *value, int32 *item, int32 placement, int32 initialItem, int32 reserved,
                             int32 *currentItem, int32 valueToWatch) {
  // An empty rect at the point, with top equal to bottom and left equal to right, serves as the
  // launch rect.
  const Rect at{point.v, point.h, point.v, point.h};
  return PopUp(&at, value, item, placement, initialItem, reserved, currentItem, valueToWatch);
}

int32 BaseMenu::PopUpLimited(const Rect *launchRect, int32 *value, int32 *item, int32 placement, int32 initialItem,
                             int32 reserved, int32 *currentItem, int32 valueToWatch) {
  if (!mMenu) {
    DWarn("NULL menu");
    return 0;
  }
  Point anchor{launchRect ? launchRect->top : int16(0), launchRect ? launchRect->left : int16(0)};
  if (const WindHandle window = WCurrentPortWindow()) WLocalToGlobal(window, &anchor);
  // Saved before the limit overwrites them, so the menu gets its own size and scrolling back
  // afterwards.
  const int32 height = GetField(kMROFixedHeight), width = GetField(kMROFixedWidth);
  const int32 scrolling = GetField(kMROScrolling);
  int32 limited = 0;
  const bool limit = NeedsLimit(anchor, &limited);
  // The limit lasts for this one pop-up. Clearing the bounds makes MDoPopup measure the menu again
  // with the limited height, and clearing them once more below keeps that size from being reused
  // later.
  if (limit) {
    SetFixedSize(0, limited);
    SetScrolling(1);
    ClearBounds();
  }
  const int32 result = PopUp(launchRect, value, item, placement, initialItem, reserved, currentItem, valueToWatch);
  if (limit) {
    SetFixedSize(width, height);
    SetScrolling(scrolling);
    ClearBounds();
  }
  return result;
}

// Keeps control until the button is released, feeding each event to the scroll bar and scrolling
// the rows by its answer. The point is local to the menu's window.
void ListMenu::TrackScrollBar(Point point, int32 /*part*/) {
  const WindHandle window = GetField(kMROWindow);
  Rect bar{};
  GetScrollBarRect(&bar);
  if (!window || bar.bottom <= bar.top) return;
  const int32 count = CountItems();
  const int32 rows = GetField(kMROVisibleRows);
  // The highest first row that still fills the view: 20 items in 8 rows give 13. With 5 items the
  // sum is -2, and the lower limit of 1 applies.
  const int32 last = std::max<int32>(count - rows + 1, 1);
  int32 kind = kEvtMouseDown;
  Point at = point;
  // The count bounds the loop, so it ends even if the source never reports a release.
  for (int32 guard = 0; guard < 100000; ++guard) {
    const int32 first = GetField(kMROFirstVisible);
    WSetupRec setup{};
    WSetup(window, &setup);
    const int32 result =
        TrackSBarEvent(&bar, at, kind, first - 1, rows, count, nullptr, nullptr, 1, kSBarSystemLook, 1);
    WRestore(&setup);
    if (result == kSBarTrackEnded) return;
    int32 next = first;
    if (SBarResultIsValue(result)) {
      // The scroll bar counts from 0 and the menu's rows from 1, so 1 is added here and taken off
      // when the position is passed in.
      next = SBarResultValue(result) + 1;
    } else if (result == kSBarUpArrow) {
      next = first - 1;
    } else if (result == kSBarDownArrow) {
      next = first + 1;
    } else if (result == kSBarPageUp) {
      next = first - rows;
    } else if (result == kSBarPageDown) {
      next = first + rows;
    }
    // Arrows and pages may overshoot: paging up from row 2 with 8 rows gives -6, which becomes 1.
    next = std::clamp<int32>(next, 1, last);
    // Items are redrawn only when the first row has changed, not on every event of the drag.
    if (next != first) {
      SetField(kMROFirstVisible, next);
      ListMenuDrawItems(this, 0, 0, false, true);
    }
    WEventRec e{};
    (gTrackSource ? gTrackSource : DefaultSource)(&e, kTrackWaitMs);
    kind = e.kind;
    at = GlobalPointOf(e);
    WGlobalToLocal(window, &at);
    if (e.kind == kEvtMouseUp || e.kind == kEvtTrackEnded) {
      // The scroll bar must see the final event too, with the position reached by now, so that it
      // can finish its own tracking.
      WSetup(window, &setup);
      (void)TrackSBarEvent(&bar, at, kind, GetField(kMROFirstVisible) - 1, rows, count, nullptr, nullptr, 1,
                           kSBarSystemLook, 1);
      WRestore(&setup);
      return;
    }
  }
}
