// Menu bars (see menu_bar.h). Titles are laid out left to right from the
// bar's left edge, each as wide as its text and a "W"; tracking opens the
// pull-down of one title after another through the tracking loop, moving
// on to the previous or next title when that loop ends with Left or Right
// and to the title under the pointer when it ends over the bar.
#include "ui/menus/menu_bar.h"

#include <algorithm>
#include <cstring>

#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_tracking.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/fonts.h"
#include "zr/strings.h"
#include "zr/text.h"
#include "zr/text_record.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

// Draws, hit-tests and tracks a menu bar, and turns keys into menu-choice events. The mouse and
// keyboard entry points measure the title edges once and hand them to TrackMenuBar, which runs one
// pull-down after another and answers value and item; its callers then look up the item key. The
// bar's bounds field is shared state: PtOnMenuItem tests against it and DrawMenuBar overwrites it,
// so code that redraws and then hit-tests must mind which rectangle it holds. The counter here is
// raised while TrackMenuBar runs and lowered at its single exit.
int32 gMenuBarMenuUp = 0;

namespace {
constexpr DColor kBarHiliteBack = 0xFEA83E;
constexpr DColor kBarHiliteText = 0x01000009;
constexpr DColor kBarGreyText = 0xC8C8BF;
constexpr DColor kBarLineLight = 0xA0A0A0;
constexpr DColor kBarLineDark = 0x808080;
constexpr int32 kTitleTop = 4;

// The letter is a Pascal string, a length byte and then the text. Measuring it in the bar's own
// font lets the padding follow the font's size.
int32 WidthOfW(FontIndex font) {
  static const uInt8 kW[2] = {1, 'W'};
  return MenuTextWidth(kW + 1, kW[0], font);
}

void BarFill(int32 top, int32 left, int32 bottom, int32 right, DColor colour) {
  // An empty or inverted rectangle paints nothing; DrawMenuBar relies on this to draw titles
  // without a background of their own.
  if (bottom <= top || right <= left) return;
  const Rect r{int16(top), int16(left), int16(bottom), int16(right)};
  DSelectNormPen(colour, colour);
  DPaintRect(&r);
}

// Draws the bar in its window with the title highlighted.
void RedrawBar(ListMenu *bar, const Rect *barRect, int32 highlighted) {
  // Without a window nothing is drawn, and the bounds field stays as it was.
  const WindHandle window = bar->GetField(kMROWindow);
  if (!window) return;
  WSetupRec setup{};
  WSetup(window, &setup);
  DrawMenuBar(bar, barRect, highlighted);
  WRestore(&setup);
}

// The title's rect on the screen.
Rect TitleRectGlobal(ListMenu *bar, const Rect *barRect, const int32 *x, int32 title) {
  // Titles count from 1, so title t spans x[t - 1] to x[t]. The bottom is one less than the bar's,
  // like the bounds TrackMenuBar sets.
  Point topLeft{barRect->top, int16(x[title - 1])};
  Point bottomRight{int16(barRect->bottom - 1), int16(x[title])};
  if (const WindHandle window = bar->GetField(kMROWindow)) {
    WLocalToGlobal(window, &topLeft);
    WLocalToGlobal(window, &bottomRight);
  }
  return Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

// Control counts as the menu key in shortcuts, and engine modifiers other than these two are
// dropped. Control with Shift gives 32 | 2 = 34.
int32 EngineToMenuModifiers(int32 modifiers) {
  int32 out = 0;
  if (modifiers & kModShift) out |= kMenuModShift;
  if (modifiers & kModControl) out |= kMenuModMenuKey;
  return out;
}

void ReadBarEvent(WEventRec *event) {
  *event = WEventRec{};
  MenuReadTrackEvent(event);
}

// The title whose mnemonic the character is (0 none).
int32 TitleOfMnemonic(ListMenu *bar, int32 character) {
  // Without this test a zero character would match a title whose mnemonic byte is 0.
  if (character == 0) return 0;
  const int32 upper = ToUpper(character & 0xFF) & 0xFF;
  const int32 count = std::min<int32>(bar->CountItems(), kMaxMenuBarTitles);
  for (int32 i = 1; i <= count; ++i) {
    // The stored byte is compared as it is, so a letter matches when the bar holds it in upper
    // case. Of titles with the same mnemonic the first wins.
    if (bar->ItemByte(i, kLIMnemonicChar) == upper) return i;
  }
  return 0;
}
}  // namespace

// RedrawBar and the conversions between global and local points go by this window; with none,
// points are taken as they are.
void SetMenuBarWindow(ListMenu *bar, WindHandle window) { bar->SetField(kMROWindow, window); }

int32 MenuBarTitleWidth(ListMenu *bar, int32 title) {
  uInt8 name[256];
  bar->GetItemName(title, name);
  const FontIndex font = bar->GetField(kMROFont);
  // A 30-pixel text and an 11-pixel "W" give 41. The floor of 6 is twice the smallest inset of
  // DrawMenuBarTitle and keeps a title with an empty name from vanishing.
  return std::max<int32>(MenuTextWidth(name + 1, name[0], font) + WidthOfW(font), 6);
}

// The array needs one entry more than the titles laid out, hence the callers' kMaxMenuBarTitles +
// 1. With left 0 and widths 41 and 35 it holds 0, 41, 76. The bar's right edge is not consulted,
// so titles can run past it.
int32 LayoutMenuBar(ListMenu *bar, const Rect *barRect, int32 *x) {
  const int32 count = std::min<int32>(bar->CountItems(), kMaxMenuBarTitles);
  x[0] = barRect->left;
  for (int32 i = 1; i <= count; ++i) x[i] = x[i - 1] + MenuBarTitleWidth(bar, i);
  return count;
}

// Works from the bounds field, so the caller must have stored the bar's current rectangle there
// first.
int32 PtOnMenuItem(ListMenu *bar, Point global) {
  if (!bar || !bar->GetByte(kMROMenuBar)) {
    DInternalWarn("A non-menuBar is passed to PtOnMenuItem");
    return 0;
  }
  const Rect b = bar->GetRect(kMROBounds);
  Point local = global;
  if (const WindHandle window = bar->GetField(kMROWindow)) WGlobalToLocal(window, &local);
  if (local.v < b.top || local.v >= b.bottom) return 0;
  int32 x[kMaxMenuBarTitles + 1];
  const int32 count = LayoutMenuBar(bar, &b, x);
  for (int32 i = 1; i <= count; ++i) {
    // The right edge is exclusive: a point at x[i] belongs to title i + 1, so neighbours never
    // both match.
    if (local.h >= x[i - 1] && local.h < x[i]) return i;
  }
  return 0;
}

void DrawMenuBarTitle(ListMenu *bar, int32 title, int32 left, int32 top, int32 bottom, bool highlighted) {
  const FontIndex font = bar->GetField(kMROFont);
  const int32 width = MenuBarTitleWidth(bar, title);
  const MenuColors &colours = *TheMenuColors();
  BarFill(top, left, bottom, left + width, highlighted ? kBarHiliteBack : colours.menuBarBack);
  DColor text = highlighted ? kBarHiliteText : colours.menuBarText;
  // Grey marks a disabled title, but highlighting takes precedence, and a black-and-white display
  // keeps the normal text colour.
  if (!highlighted && !bar->ItemByte(title, kLIEnabled) && !DIsBW()) text = kBarGreyText;
  uInt8 name[256];
  bar->GetItemName(title, name);
  // Half of the "W" goes to the left of the text; the other half is left over on the right,
  // because the title's width is the text plus one "W".
  const int32 inset = std::max<int32>(WidthOfW(font) / 2, 3);
  const int32 lineHeight = bar->GetField(kMROLineHeight);
  const Rect box{int16(top + kTitleTop), int16(left + inset), int16(top + kTitleTop + lineHeight), int16(left + width)};
  if (name[0]) TBox(&box, kTextKindSingleLine, name + 1, name[0], font, text, kDTransparent, text, kDTransparent);
  if (const int32 w = bar->ItemByte(title, kLIMnemonicWidth)) {
    int16 offset = 0;
    // The offset is a 16-bit value within the item's raw bytes; copying it avoids any demand on
    // its alignment.
    std::memcpy(&offset, bar->itemIndex(title) + kLIMnemonicOffset, 2);
    int16 ascent = 0, descent = 0;
    (void)TGetFontMetrics(font, &ascent, &descent, nullptr);
    // The mnemonic's underline is one pixel row just under the baseline: with top 0 and ascent 11
    // it lies at 4 + 11 + 1 = 16.
    const int32 y = top + kTitleTop + ascent + 1;
    BarFill(y, left + inset + offset, y + 1, left + inset + offset + w, text);
  }
}

void DrawMenuBar(ListMenu *bar, const Rect *barRect, int32 highlighted) {
  if (!bar || !bar->Record()) return;
  // Drawing also changes what PtOnMenuItem tests against, which is why TrackMenuBar stores its own
  // bounds again after a redraw.
  bar->SetRect(kMROBounds, *barRect);
  WClipState clip{};
  WLimitClip(barRect, &clip);
  BarFill(barRect->top, barRect->left, barRect->bottom, barRect->right, TheMenuColors()->menuBarBack);
  // Two one-pixel lines close the bar: with bottom 24, row 22 is light and row 23 dark. The fill
  // of a highlighted title stops above both.
  BarFill(barRect->bottom - 2, barRect->left, barRect->bottom - 1, barRect->right, kBarLineLight);
  BarFill(barRect->bottom - 1, barRect->left, barRect->bottom, barRect->right, kBarLineDark);
  int32 x[kMaxMenuBarTitles + 1];
  const int32 count = LayoutMenuBar(bar, barRect, x);
  for (int32 i = 1; i <= count; ++i) {
    if (i == highlighted) {
      DrawMenuBarTitle(bar, i, x[i - 1], barRect->top, barRect->bottom - 2, true);
    } else {
      // Passing top as the bottom makes the title's fill empty, so the text goes straight onto the
      // background painted above.
      DrawMenuBarTitle(bar, i, x[i - 1], barRect->top, barRect->top, false);
    }
  }
  WRestoreClip(&clip);
}

// Each pass handles one title and ends in a choice (v and i positive), a step to a neighbour
// (result -3 for Left, -2 for Right), Escape (-4) or a move to the title under the pointer (v is
// -1). Anything else ends tracking with nothing chosen. x and count must come from LayoutMenuBar
// for the same bar and rectangle.
int32 TrackMenuBar(ListMenu *bar, const Rect *barRect, int32 title, const int32 *x, int32 count, int32 *value,
                   int32 *item, int32 option) {
  *value = *item = 0;
  if (gMenuBarMenuUp != 0) DInternalWarn("gMenuBarMenuUp not being cleared correctly");
  ++gMenuBarMenuUp;
  SetListMenusCollapsed(AdvancedSectionsOn());
  Rect bounds = *barRect;
  bounds.bottom = int16(bounds.bottom - 1);
  bar->SetRect(kMROBounds, bounds);
  int32 guard = 0;
  // The guard ends tracking after 999 passes, even if titles keep handing over to one another.
  while (title >= 1 && title <= count && ++guard < 1000) {
    BaseMenu *sub = bar->GetSubmenu(title);
    const Rect titleRect = TitleRectGlobal(bar, barRect, x, title);
    int32 v = 0, i = 0, result = -1;
    RedrawBar(bar, barRect, title);
    // RedrawBar has just stored the full rectangle through DrawMenuBar; the popup must run with
    // the shortened one.
    bar->SetRect(kMROBounds, bounds);
    if (sub && sub->CountItems() > 0) {
      // A disabled title still opens its pull-down, but in browse-only mode. The switch is global,
      // so it is cleared as soon as the popup returns.
      gMenuBrowseOnly = bar->ItemByte(title, kLIEnabled) == 0;
      OpenSubmenu(bar, &titleRect, sub, true);
      result = MDoPopup(bar, nullptr, 0, &v, &i, option, 0, 0, nullptr, 0);
      gMenuBrowseOnly = false;
    } else {
      // A title without items is chosen by itself.
      WEventRec e;
      for (;;) {
        ReadBarEvent(&e);
        Point p{};
        std::memcpy(&p, reinterpret_cast<uInt8 *>(&e) + kEvtGlobalPoint, 4);
        if (e.kind == kEvtMouseUp) {
          // Releasing the button over an enabled title chooses it: the value is the bar's own and
          // the item is the title's number.
          if (MenuPointIn(titleRect, p) && bar->ItemByte(title, kLIEnabled)) {
            v = bar->GetValue();
            i = title;
          }
          break;
        }
        if (e.kind == kEvtTrackEnded) break;
        // Leaving the title ends the wait, but a point of 0,0 is not taken as a pointer position.
        if ((e.kind == kEvtMouseMoved || e.kind == kEvtMouseIdle) && !MenuPointIn(titleRect, p) &&
            !(p.v == 0 && p.h == 0)) {
          break;
        }
        if (e.kind == kEvtKeyDown) {
          const int32 code = e.GetI16(kEvtKeyCode);
          // These are the codes tested after a popup too, so the steps below treat both kinds of
          // title alike.
          if (code == kKeyLeft) result = -3;
          if (code == kKeyRight) result = -2;
          if (code == kKeyEscape) result = -4;
          if (result != -1) break;
        }
      }
    }
    RedrawBar(bar, barRect, 0);
    bar->SetRect(kMROBounds, bounds);
    if (v > 0 && i > 0) {
      *value = v;
      *item = i;
      break;
    }
    if (result == -4) break;
    if (result == -3 || result == -2) {
      // Stepping wraps around: with 5 titles, Left from 1 goes to 5 and Right from 5 goes to 1.
      title = result == -3 ? (title == 1 ? count : title - 1) : (title == count ? 1 : title + 1);
      option = kPopupBarKeys;
      continue;
    }
    if (v == -1) {
      const int32 next = PtOnMenuItem(bar, MenuLastGlobalPoint());
      // Ending over no title, or over the one that was just open, finishes tracking instead of
      // opening it again.
      if (next == 0 || next == title) break;
      title = next;
      option = kPopupBarMouse;
      continue;
    }
    break;
  }
  // Every way out of the loop reaches this point, so the full rectangle comes back and the counter
  // is lowered once for each call.
  bar->SetRect(kMROBounds, *barRect);
  --gMenuBarMenuUp;
  return *value != 0 ? 1 : 0;
}

int32 TrackMenuBarClick(ListMenu *bar, const Rect *barRect, Point point, int32 *value, int32 *item, int32 *key) {
  *value = *item = *key = 0;
  const WindHandle window = bar->GetField(kMROWindow);
  // The setup event goes out before the layout, so the edges are measured on the bar as it stands
  // afterwards. An answer of 0 refuses the click with a beep.
  if (MSendMenuSetupEvent(window) == 0) {
    WBeep();
    return 0;
  }
  // PtOnMenuItem below reads this field, so it has to be stored before the hit test.
  bar->SetRect(kMROBounds, *barRect);
  int32 x[kMaxMenuBarTitles + 1];
  const int32 count = LayoutMenuBar(bar, barRect, x);
  const int32 title = PtOnMenuItem(bar, point);
  if (title == 0) return 0;
  if (!TrackMenuBar(bar, barRect, title, x, count, value, item, kPopupBarMouse)) return 0;
  *key = bar->GetSubmenuItemKey(*value, *item);
  return 1;
}

// An event with a character opens the title of that mnemonic at once, or beeps. Without one, the
// first title is highlighted and keys are read until a title is opened or the bar is left. The
// setup event is the caller's task; DoMenuBarEvent sends it first.
int32 TrackMenuBarKeys(ListMenu *bar, const Rect *barRect, const WEventRec *event, int32 *value, int32 *item,
                       int32 *key) {
  *value = *item = *key = 0;
  bar->SetRect(kMROBounds, *barRect);
  int32 x[kMaxMenuBarTitles + 1];
  const int32 count = LayoutMenuBar(bar, barRect, x);
  if (count == 0) return 0;
  auto open = [&](int32 title) {
    if (TrackMenuBar(bar, barRect, title, x, count, value, item, kPopupBarKeys)) {
      *key = bar->GetSubmenuItemKey(*value, *item);
      return 1;
    }
    return 0;
  };
  const int32 character = event->GetI32(kEvtCharacter) & 0xFF;
  if (character != 0) {
    if (const int32 title = TitleOfMnemonic(bar, character)) return open(title);
    WBeep();
    return 0;
  }
  int32 title = 1;
  RedrawBar(bar, barRect, title);
  WEventRec e;
  for (int32 guard = 0; guard < 100000; ++guard) {
    ReadBarEvent(&e);
    if (e.kind == kEvtTrackEnded) break;
    // A click hands over to mouse tracking: the keyboard highlight is removed first, and a click
    // outside the titles ends with no choice.
    if (e.kind == kEvtMouseDown) {
      Point p{};
      std::memcpy(&p, reinterpret_cast<uInt8 *>(&e) + kEvtGlobalPoint, 4);
      RedrawBar(bar, barRect, 0);
      if (PtOnMenuItem(bar, p) == 0) return 0;
      const int32 chosen = TrackMenuBar(bar, barRect, PtOnMenuItem(bar, p), x, count, value, item, kPopupBarMouse);
      if (chosen) *key = bar->GetSubmenuItemKey(*value, *item);
      return chosen;
    }
    if (e.kind != kEvtKeyDown && e.kind != kEvtKeyRepeat) continue;
    const int32 code = e.GetI16(kEvtKeyCode);
    int32 next = title;
    if (code == kKeyLeft) next = title == 1 ? count : title - 1;
    if (code == kKeyRight) next = title == count ? 1 : title + 1;
    if (code == kKeyMenu) break;
    if (code == kKeyReturn || code == kKeyUp || code == kKeyDown) {
      RedrawBar(bar, barRect, 0);
      return open(title);
    }
    // Escape is first tried as character 27 among the mnemonics. Without a match it beeps and
    // leaves the bar, while another unmatched character beeps and keeps the highlight.
    if (code == kKeyCharacter || code == kKeyEscape) {
      const int32 c = code == kKeyEscape ? 27 : e.GetI32(kEvtCharacter) & 0xFF;
      if (const int32 t = TitleOfMnemonic(bar, c)) {
        RedrawBar(bar, barRect, 0);
        return open(t);
      }
      WBeep();
      if (code == kKeyEscape) break;
      continue;
    }
    if (next != title) {
      title = next;
      RedrawBar(bar, barRect, title);
    }
  }
  RedrawBar(bar, barRect, 0);
  return 0;
}

// Function keys count by themselves; the other keys need Control. Going by the numbers in
// kSpecKeys, the two ranges hold Break, the arrows, Insert, Home, End and the page keys, and leave
// out Delete (9). Character 8, the backspace, is refused even with Control.
bool IsMenuShortcutKey(const WEventRec *event) {
  if (event->kind != kEvtKeyDown && event->kind != kEvtKeyRepeat) return false;
  const int32 code = event->GetI16(kEvtKeyCode);
  const bool mk = (event->GetI32(kEvtModifiers) & kModControl) != 0;
  if (code >= kKeyF1 && code <= kKeyF12) return true;
  if ((code >= 3 && code <= 8) || (code >= 10 && code <= 13)) return mk;
  if (code == kKeyCharacter) return mk && (event->GetI32(kEvtCharacter) & 0xFF) != 8;
  return false;
}

int32 NormalizeShortcutModifiers(int32 character, int32 keyCode, int32 modifiers) {
  if (keyCode != kMenuKeyChar || !(modifiers & kMenuModMenuKey) || character == 9) return modifiers;
  // Such marks often need Shift just to be typed. Control, Shift and "+" arrive as 34 and become
  // 32, which is what ParseMenuItemSpec yields for a "+" shortcut; the letter "S" with 34 keeps
  // its Shift.
  const bool punctuationOrDigit = (character >= '!' && character <= '@') || (character >= '[' && character <= '`') ||
                                  (character >= '{' && character <= '~');
  return punctuationOrDigit ? modifiers & ~kMenuModShift : modifiers;
}

int32 DoShortcutEvent(ListMenu *bar, WEventRec *event, int32 itemCheck) {
  if (!bar || !IsMenuShortcutKey(event)) return 0;
  (void)MSendMenuSetupEvent(event->window);
  const int32 code = event->GetI16(kEvtKeyCode);
  // Upper case matches the form ParseMenuItemSpec gives shortcut characters; named keys carry 0
  // here.
  const int32 character = code == kKeyCharacter ? ToUpper(event->GetI32(kEvtCharacter) & 0xFF) & 0xFF : 0;
  const int32 modifiers =
      NormalizeShortcutModifiers(character, code, EngineToMenuModifiers(event->GetI32(kEvtModifiers)));
  WEventRec m{};
  m.kind = kMenuFindShortcut;
  m.SetI32(kMsgD5, character);
  m.SetI16(kMsgK, int16(code));
  m.SetI32(kMsgD4, modifiers);
  m.SetI32(kMsgF1, itemCheck);
  // Without a match the caller's event is still untouched and can be handled as an ordinary key.
  if (bar->SendMessage(&m) != 1) return 0;
  // The window must be saved before the event is cleared, since the choice is reported for that
  // same window.
  const WindHandle window = event->window;
  *event = WEventRec{};
  event->kind = kEvtMenuChoice;
  event->window = window;
  event->source = 1;
  event->SetI32(kMsgD1, m.GetI32(kMsgD1));
  event->SetI32(kMsgD2, m.GetI32(kMsgD2));
  event->SetI32(kMsgD3, m.GetI32(kMsgD3));
  return 1;
}

int32 DoMenuBarEvent(ListMenu *bar, WEventRec *event, const Rect *barRect) {
  if (!bar || !event) return 0;
  if (event->kind == kEvtKeyDown && event->GetI16(kEvtKeyCode) == kKeyMenu) {
    (void)MSendMenuSetupEvent(event->window);
    int32 value = 0, item = 0, key = 0;
    (void)TrackMenuBarKeys(bar, barRect, event, &value, &item, &key);
    // The event becomes a choice even when nothing was chosen, with zeros in all three fields.
    // This must follow the tracking, which still reads the character from the event.
    event->kind = kEvtMenuChoice;
    event->SetI32(kMsgD1, value);
    event->SetI32(kMsgD2, item);
    event->SetI32(kMsgD3, key);
    std::memset(reinterpret_cast<uInt8 *>(event) + kEvtCharacter, 0, 8);
    return 1;
  }
  return DoShortcutEvent(bar, event, 1);
}
