// The keyboard, mouse, wheel and input-method messages of engine windows as
// engine events. Keys go to the focus window, the mouse's events to the
// window under it; a window the mouse enters hears of it (kind 49) and of
// leaving again (kind 50).
#include "platform/locale/codepage.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_input.h"
#include "ui/windows/window_record.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
using platform::UINT;

constexpr UINT kImeComposition = 0x010F;
constexpr UINT kImeNotify = 0x0282;
constexpr UINT kImeChar = 0x0286;
constexpr uintptr_t kImnCloseCandidate = 0x0004, kImnOpenCandidate = 0x0005;
constexpr intptr_t kGcsCompositionAttributes = 0x0010, kGcsDeltaStart = 0x0100;
constexpr uInt32 kVkF6 = 0x75, kVkF10 = 0x79;
constexpr int32 kF10AsKeyToken = 83;
constexpr int32 kClickThroughToken = 117;
constexpr int32 kImeModifiers = 0x100;

// The OS window the mouse was last seen over.
uInt32 gHoverWindow;
// ImeNotify sets and clears this as candidate-list notifications arrive; WCandidateListOpen only
// reads it.
int32 gCandidateListOpen;

// The setting is looked up again on each call, so a changed value counts from the next message on.
bool SettingOn(int32 token) {
  Bool32 on = 0;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(token), &on);  // missing: off
  return on != 0;
}

// The record starts zeroed, so whatever fields a caller leaves alone reach the event procedure as
// 0.
WEventRec InputEvent(int32 kind, WindHandle window, int32 source) {
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = source;
  return event;
}

// The window that got a modifier key hears that the modifiers changed.
void NoteModifierKey(WindHandle window, const WEventRec &key) {
  if (!IsModifierKeyCode(key.GetI16(kEvtKeyCode))) return;
  WEventRec note = InputEvent(kEvtMouseIdle, window, kEventSourceEngine);
  note.SetI32(kEvtModifiers, WGetModifiers());
  (void)WSendEvent(&note);
}

// Answers true on every path, so a WM_KEYDOWN gets no default processing even when no window has
// the focus or the key translates to nothing.
bool KeyDown(WindHandle window, uintptr_t wParam, intptr_t lParam) {
  WClearKeySuppression();
  const WindHandle focus = WGetFocusWindow();
  WEventRec event{};
  if (!focus || !WTranslateKeyDown(lParam, uInt32(wParam), &event)) return true;
  event.window = focus;
  event.source = kEventSourceInput;
  (void)WFillEventPoints(focus, &event, nullptr);
  WNoteHeldKey(&event);
  // The modifier note goes to the window that received the message, before the key event itself
  // goes to the focus window.
  if (event.kind == kEvtKeyDown) NoteModifierKey(window, event);
  (void)WSendEvent(&event);
  return true;
}

// Unlike KeyDown, this translates before it looks for a focus window: the release at the end needs
// the event even when nobody has the focus, or a key noted as held would stay held.
void KeyUp(WindHandle window, uintptr_t wParam, intptr_t lParam) {
  WEventRec event{};
  WTranslateKeyUp(lParam, uInt32(wParam), &event);
  if (const WindHandle focus = WGetFocusWindow()) {
    event.window = focus;
    event.source = kEventSourceInput;
    (void)WFillEventPoints(focus, &event, nullptr);
    NoteModifierKey(window, event);
    (void)WSendEvent(&event);
  }
  WReleaseHeldKey(&event);
}

void Character(uintptr_t wParam, intptr_t lParam) {
  const WindHandle focus = WGetFocusWindow();
  WEventRec event{};
  if (!focus || !WTranslateChar(lParam, uInt32(wParam), &event)) return;
  event.window = focus;
  event.source = kEventSourceInput;
  (void)WFillEventPoints(focus, &event, nullptr);
  WNoteHeldKey(&event);
  (void)WDispatchEvent(&event);
}

// F10 as a key of its own, when the setting asks for it, instead of the
// menu bar's key.
bool F10Down(WindHandle window, intptr_t lParam) {
  // Bits 16 to 23 of lParam carry the scan code: 0x00440001 gives 0x44.
  const int16 scan = int16((lParam >> 16) & 0xFF);
  WEventRec event = InputEvent(WKeyEventKind(scan), window, kEventSourceInput);
  event.SetI32(kEvtModifiers, WGetModifiers());
  event.SetI16(kEvtKeyCode, kKeyF10);
  event.SetI16(kEvtScanCode, scan);
  (void)WFillEventPoints(window, &event, nullptr);
  WNoteHeldKey(&event);
  (void)WDispatchEvent(&event);
  return true;
}

// Alt shortcuts reach the menus as menu-key events of the focus window.
bool SystemCharacter(WindHandle window, uintptr_t wParam, intptr_t lParam) {
  // Alt+Space is left to default processing, which opens the system menu.
  if (wParam == ' ') return false;
  const WindHandle focus = WGetFocusWindow();
  WEventRec event{};
  if (!focus || !WTranslateChar(lParam, uInt32(wParam), &event)) return true;
  event.source = kEventSourceInput;
  (void)WFillEventPoints(window, &event, nullptr);
  // Only the key code is replaced after translation; it is what marks the event as a menu
  // shortcut.
  event.SetI16(kEvtKeyCode, kKeyMenu);
  event.window = focus;
  (void)WDispatchEvent(&event);
  return true;
}

// A double-byte character from the input method: the lead byte first.
bool ImeCharacter(uintptr_t wParam, intptr_t lParam) {
  const uInt8 bytes[2] = {uInt8(wParam >> 8), uInt8(wParam)};
  // Anything but a full double-byte character is declined. Default processing on Windows normally
  // turns it into WM_CHAR messages, which then come back through Character.
  if (!bytes[0] || platform::CodePageCharLength(bytes, 2) != 2) {
    WForgetHeldKeys();
    return false;
  }
  const WindHandle focus = WGetFocusWindow();
  if (!focus) return true;
  WEventRec event = InputEvent(kEvtKeyDown, focus, kEventSourceInput);
  event.SetI32(kEvtModifiers, WGetModifiers());
  // The lead byte goes into the low byte, the reverse of its place in wParam: wParam 0x82A0 gives
  // bytes 0x82 and 0xA0, and the character field becomes 0xA082.
  event.SetI32(kEvtCharacter, int32(bytes[0]) | int32(bytes[1]) << 8);
  event.SetI16(kEvtKeyCode, kKeyDoubleByteCharacter);
  event.SetI16(kEvtScanCode, int16((lParam >> 16) & 0xFF));
  (void)WDispatchEvent(&event);
  return true;
}

// The composition changed: the focus window may redraw what is being
// composed. Composed text itself arrives as characters here.
void ImeComposition(intptr_t lParam) {
  const WindHandle focus = WGetFocusWindow();
  // Other composition changes raise no event: an lParam of 0x0800 alone has neither bit. The
  // message goes on to default processing either way, since WDocumentInput answers false for it.
  if (!focus || !(lParam & (kGcsDeltaStart | kGcsCompositionAttributes))) return;
  WEventRec event = InputEvent(kEvtKeyDown, focus, kEventSourceInput);
  event.SetI16(kEvtKeyCode, kKeyImeComposition);
  event.SetI32(kEvtModifiers, kImeModifiers);
  (void)WDispatchEvent(&event);
}

bool ImeNotify(uintptr_t wParam) {
  if (wParam == kImnOpenCandidate)
    gCandidateListOpen = 1;
  else if (wParam == kImnCloseCandidate)
    gCandidateListOpen = 0;
  else
    return false;
  return true;
}

// The vertical coordinate comes first and sits in the high word. The int16 casts keep the sign,
// which points left of or above the origin need: 0xFFF60014 gives v = -10, h = 20.
Point MessagePoint(intptr_t lParam) { return Point{int16((lParam >> 16) & 0xFFFF), int16(lParam & 0xFFFF)}; }

// The mouse came over the window: it asks to hear when the mouse leaves,
// and its event procedure hears of the entry (and, for a press, of the
// move to where the press is).
void Entered(WindHandle window, uInt32 os, UINT message, intptr_t lParam) {
  // A leave request is used up by the one WM_MOUSELEAVE it produces, so it has to be made again on
  // every entry.
  platform::TRACKMOUSEEVENT leave{sizeof(platform::TRACKMOUSEEVENT), platform::TME_LEAVE, os, 0};
  (void)platform::TrackMouseEvent(&leave);
  // Recorded before any event is dispatched, so a mouse message handled during the dispatch is not
  // taken for another entry.
  gHoverWindow = os;
  const Point at = MessagePoint(lParam);
  WEventRec entered = InputEvent(kEvtMouseEntered, window, kEventSourceEngine);
  (void)WFillEventPoints(window, &entered, &at);
  (void)WDispatchEvent(&entered);
  // For a plain move, Mouse goes on to send the move itself; a second one here would be a
  // duplicate.
  if (message == platform::WM_MOUSEMOVE) return;
  WEventRec move = InputEvent(kEvtMouseMoved, window, kEventSourceEngine);
  move.SetI32(kEvtModifiers, WGetModifiers());
  (void)WFillEventPoints(window, &move, &at);
  (void)WDispatchEvent(&move);
}

bool Mouse(WindHandle window, uInt32 os, UINT message, intptr_t lParam) {
  int32 kind = kEvtMouseMoved, button = 0;
  switch (message) {
    case platform::WM_LBUTTONDOWN:
    // Windows sends this in place of the second press of a double-click, so it counts as an
    // ordinary press; the click count is worked out separately below.
    case platform::WM_LBUTTONDBLCLK: kind = kEvtMouseDown, button = 1; break;
    case platform::WM_LBUTTONUP: kind = kEvtMouseUp, button = 1; break;
    case platform::WM_RBUTTONDOWN: kind = kEvtRightMouseDown, button = 2; break;
    case platform::WM_RBUTTONUP: kind = kEvtMouseUp, button = 2; break;
    default: break;
  }
  // An inactive window declines the mouse unless click-through is on. The hover window is not
  // updated either, so the entry is still reported once the window takes mouse input. The window
  // must have a record, which HandleMessage checks first.
  if (!WRecordOf(window)->active && !SettingOn(kClickThroughToken)) return false;
  // Must be worked out before Entered runs, because Entered makes this window the hover window.
  const bool entered = os != gHoverWindow;
  if (entered) Entered(window, os, message, lParam);
  const Point before = WLastLocalMousePoint();
  WEventRec event = InputEvent(kind, window, kEventSourceInput);
  int32 modifiers = WGetModifiers();
  const Point at = MessagePoint(lParam);
  const Point local = WFillEventPoints(window, &event, &at);
  // A move that ends on the same local point becomes an idle event: from (40, 12) to (40, 12) is
  // idle, to (41, 12) is a move. The first message after an entry is exempt, because Entered has
  // already filled in points for the same position.
  if (kind == kEvtMouseMoved && !entered && local.v == before.v && local.h == before.h) event.kind = kEvtMouseIdle;
  if (kind == kEvtMouseDown || kind == kEvtRightMouseDown) {
    int32 global = 0;
    WGetLastMousePoint(&global);
    // The click count comes back as modifier bits, so it can be merged with the keys held. The
    // message's own time is used, which keeps slow handling from stretching the interval between
    // clicks.
    modifiers |=
        WClickCount(WCurrentMessage()->time, PointOfPacked(global), button);
  } else if (kind == kEvtMouseUp && WDoubleClickPending()) {
    modifiers |= kModDoubleClick;
  }
  event.SetI32(kEvtModifiers, modifiers);
  if (button) event.SetI16(kEvtButton, int16(button));
  (void)WDispatchEvent(&event);
  return true;
}

// The wheel's point is global already.
bool Wheel(WindHandle window, uintptr_t wParam, intptr_t lParam) {
  WEventRec event = InputEvent(kEvtWheel, window, kEventSourceInput);
  event.SetI32(kEvtModifiers, WGetModifiers());
  const Point at = MessagePoint(lParam);
  (void)WFillEventPoints(window, &event, &at);
  // The delta is the signed high word: 0xFF88 is -120, a turn towards the user. Without the cast
  // it would read as 65416.
  WSetWheelDelta(&event, int16((wParam >> 16) & 0xFFFF));
  (void)WDispatchEvent(&event);
  return true;
}

void Left(WindHandle window) {
  // Cleared so that the next mouse message over this same window counts as a new entry and asks
  // for a leave message again.
  gHoverWindow = 0;
  WEventRec event = InputEvent(kEvtMouseLeft, window, kEventSourceEngine);
  (void)WSendEvent(&event);
}
}  // namespace

// MouseActivate asks this too, so that letting the activating press through and accepting mouse
// input in an inactive window follow the same setting.
bool WClickThrough(void) { return SettingOn(kClickThroughToken); }

int32 WCandidateListOpen(void) { return gCandidateListOpen; }

// True means the message is finished and the window procedure answers 0; false sends it on to
// default processing, even where an event has already been raised, as for WM_KEYUP.
bool WDocumentInput(WindHandle window, uInt32 osWindow, uInt32 message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::WM_KEYDOWN: return KeyDown(window, wParam, lParam);
    case platform::WM_KEYUP: KeyUp(window, wParam, lParam); return false;
    case platform::WM_CHAR: Character(wParam, lParam); return true;
    case platform::WM_SYSKEYDOWN:
      if (wParam == kVkF10 && SettingOn(kF10AsKeyToken)) return F10Down(window, lParam);
      WClearKeySuppression();
      if (wParam == kVkF6) (void)WSetWakeMode(kWakeModePostedMessage);
      return false;
    case platform::WM_SYSKEYUP:
      if (wParam != kVkF10 || !SettingOn(kF10AsKeyToken)) return false;
      KeyUp(window, wParam, lParam);
      // Taken here because default processing would enter the menu bar when F10 is released.
      return true;
    case platform::WM_SYSCHAR: return SystemCharacter(window, wParam, lParam);
    case platform::WM_MOUSEMOVE:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP: return Mouse(window, osWindow, message, lParam);
    case platform::WM_MOUSEWHEEL: return Wheel(window, wParam, lParam);
    case platform::WM_MOUSELEAVE: Left(window); return true;
    case kImeComposition: ImeComposition(lParam); return false;
    case kImeNotify: return ImeNotify(wParam);
    case kImeChar: return ImeCharacter(wParam, lParam);
    case platform::WM_INPUTLANGCHANGE:
      // The table depends on the keyboard layout, so it is rebuilt before the children hear of the
      // change.
      WBuildKeyTable();
      WForwardToChildren(osWindow, message, wParam, lParam);
      return false;
    default: return false;
  }
}
