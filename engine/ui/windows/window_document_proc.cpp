// The window procedure of engine windows ("ZRDChild") and of wrapped
// outside windows: it turns what happens to the OS window into engine
// events for the record's event procedure.
#include "draw/images/image_drawing.h"
#include "platform/com_objects.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_cursors.h"
#include "ui/windows/window_input.h"
#include "ui/windows/window_palette.h"
#include "ui/windows/window_record.h"
#include "zr/app.h"
#include "zr/automation.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/drag_drop.h"
#include "zr/look.h"
#include "zr/support.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;

namespace {
// Messages of the operating system's that this layer never sends itself
// but that reach the procedure from outside code all the same.
constexpr UINT kQueryOpen = 0x0013;
constexpr UINT kSysColorChange = 0x0015;
constexpr UINT kIconEraseBackground = 0x0027;
constexpr UINT kEnterMenuLoop = 0x0211;
constexpr UINT kThemeChanged = 0x031A;
constexpr UINT kCloseWrappedChild = platform::WM_USER + 5;
constexpr UINT kReactivate = platform::WM_USER + 4;
// These two are the wParam values of WM_SIZE and are also what a record's sizeState holds.
constexpr WPARAM kSizeMinimized = 1;
constexpr WPARAM kSizeMaximized = 2;

// The window whose next paint after being restored from minimized is
// followed by kind 51.
WindHandle gRestoredFromMinimized;

// The event procedure runs inside this call and may close the window, so a record pointer fetched
// before it should be looked up again afterwards, as OnMove does.
int32 Send(WindHandle window, int32 kind, int32 word16 = 0) {
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = kEventSourceEngine;
  event.SetI32(16, word16);
  return WSendEvent(&event);
}

bool IsMinimized(HWND os) { return (platform::GetWindowLongA(os, platform::GWL_STYLE) & platform::WS_MINIMIZE) != 0; }

// The nesting depth is lowered while default processing runs, so messages it sends back into
// ZRDChildProc count as outermost. An outermost message runs at depth 1; here the depth drops to
// 0, and a nested WM_PAINT is at 1 again, which the depth test in the WM_PAINT case relies on.
LRESULT Default(const WindowRecord *r, HWND os, UINT message, WPARAM wParam, LPARAM lParam) {
  WChangeNestingDepth(-1);
  const LRESULT result =
      r && IsWrapped(r)
          ? platform::CallWindowProc(reinterpret_cast<platform::WNDPROC>(r->oldWindowProc), os, message, wParam, lParam)
          : WDefProc(os, message, wParam, lParam);
  WChangeNestingDepth(1);
  return result;
}

void OnSize(WindHandle window, WPARAM kind, LPARAM lParam) {
  WindowRecord *r = WRecordOf(window);
  // Kept because sizeState is overwritten before the event goes out; the event carries the old
  // state.
  const int32 before = r->sizeState;
  if (kind == kSizeMinimized) {
    // The content rectangle is left alone when minimizing, so coming back at the same size raises
    // no resize event.
    r->active = 0;
    r->visible = 0;
    r->sizeState = kSizeMinimized;
    Send(window, kEvtMinimized, before);
    return;
  }
  // This only ever turns the flag on; turning it off is left to minimizing and to activation
  // changes.
  if (platform::GetActiveWindow() == r->osWindow) r->active = 1;
  r->visible = 1;
  const int16 width = int16(lParam & 0xFFFF), height = int16((lParam >> 16) & 0xFFFF);
  const int16 oldWidth = int16(r->content.right - r->content.left),
              oldHeight = int16(r->content.bottom - r->content.top);
  // Stored before the early return below, so the state is right even when the size did not change.
  r->sizeState = kind == kSizeMaximized ? int32(kSizeMaximized) : int32(kSizeNormal);
  if (width == oldWidth && height == oldHeight) return;
  r->content.right = int16(r->content.left + width);
  r->content.bottom = int16(r->content.top + height);
  // The clip region is brought up to date before the event, so a handler that draws at once is
  // clipped to the new size.
  WRecalcClipRegion(r);
  WEventRec event{};
  event.kind = kEvtResized;
  event.window = window;
  event.source = kEventSourceEngine;
  // The event carries the change, not the new size: going from 100 to 120 wide puts 20 here.
  event.SetI32(20, width - oldWidth);
  event.SetI32(24, height - oldHeight);
  event.SetI32(28, kind == kSizeMaximized ? 1 : 0);
  event.SetI32(32, before);
  (void)WSendEvent(&event);
}

void OnMove(WindHandle window, LPARAM lParam) {
  WindowRecord *r = WRecordOf(window);
  const Point at{int16((lParam >> 16) & 0xFFFF), int16(lParam & 0xFFFF)};
  // A WM_MOVE to the position already recorded raises no event, but the colour depth is still
  // checked below.
  if (at.v != r->screenPosition.v || at.h != r->screenPosition.h) {
    r->screenPosition = at;
    Send(window, kEvtMoved);
    // The handler of the move may have closed the window, so the record is fetched again before it
    // is used.
    r = WRecordOf(window);
    if (!r) return;
  }
  // Host bitmaps were made for the old depth: they are made again.
  if (WRecalcColorDepth(window)) {
    IReleaseAllHostData();
    (void)platform::InvalidateRect(r->osWindow, nullptr, true);
  }
}

// WM_ACTIVATE: false when the activation went to the modal window instead,
// and the message then gets no default processing.
bool OnActivate(WindHandle window, WPARAM wParam, LPARAM lParam) {
  const WindowRecord *r = WRecordOf(window);
  // Only the low word holds the activation state; the high word tells whether the window is
  // minimized and must not take part in the test.
  const bool activating = (wParam & 0xFFFF) != platform::WA_INACTIVE;
  const bool floaterDocument = IsFloater(r->style) && (r->style & kWStyleFloaterAsDocument);
  if (activating && floaterDocument) WSetLastActiveFloater(r->osWindow);
  if (!activating && floaterDocument) WSetLastActiveFloater(0);
  // Losing activation to another window ends a mouse track in this one. lParam names that other
  // window and can be 0, in which case the track goes on.
  if (!activating && WTrackingState() && WTrackingWindow() == window && lParam && HWND(lParam) != r->osWindow)
    (void)WEndTrack();
  // A minimized window activated under a modal window hands the
  // activation on.
  if (IsMinimized(r->osWindow) && WModalStackTop() && WModalStackTop() != window)
    (void)platform::PostMessage(WRootOSWindow(), kReactivate, 0, 0);
  WClearPaletteBackground();
  WForgetCurrentCursor();
  if (!WSetActivation(window, activating ? 1 : 0)) return false;
  // Changing the activation can run event procedures, so the record is looked up again and may be
  // gone.
  WindowRecord *now = WRecordOf(window);
  if (now && (wParam & 0xFFFF) == platform::WA_ACTIVE && platform::IsWindowVisible(now->osWindow)) now->visible = 1;
  return true;
}

// WM_MOUSEACTIVATE: whether a press on the window activates it, and
// whether the press still reaches the window.
LRESULT MouseActivate(WindHandle window, LPARAM lParam) {
  // The tests go from strongest to weakest: a plain floater never activates, then a modal window
  // decides, and only then does the place of the press matter.
  const WindowRecord *r = WRecordOf(window);
  if (IsFloater(r->style) && !(r->style & kWStyleFloaterAsDocument)) return platform::MA_NOACTIVATE;
  const WindHandle modal = WModalStackTop();
  // With the application in the background, a press on any window brings the modal window forward
  // and is eaten, so it cannot act on what lies under it.
  if (modal && WApplicationInactive()) {
    WBringToFront(modal);
    WSetFocusWindow(modal);
    return platform::MA_NOACTIVATEANDEAT;
  }
  if (modal) return modal == window ? platform::MA_ACTIVATE : platform::MA_NOACTIVATEANDEAT;
  // The low word of lParam is the hit-test code, which tells the client area from the frame.
  const int hit = int(int16(lParam & 0xFFFF));
  // A press on the frame always goes through, so a title bar can be dragged at once. In the client
  // area the press only activates, unless click-through is on.
  if (hit != platform::HTCLIENT || WClickThrough()) return platform::MA_ACTIVATE;
  return platform::MA_ACTIVATEANDEAT;
}

// True when inserting after insertAfter would put the window above above.
bool WouldRiseAbove(HWND insertAfter, HWND above) {
  if (insertAfter == platform::HWND_TOP || insertAfter == platform::HWND_TOPMOST) return true;
  if (insertAfter == platform::HWND_BOTTOM || insertAfter == platform::HWND_NOTOPMOST) return false;
  // Walks from the window just over above up to the top. With A, B and M from top to bottom and
  // above = M, inserting after A or B is found and answers true; inserting after M itself is not,
  // since that lands below it.
  for (HWND w = platform::GetWindow(above, platform::GW_HWNDPREV); w; w = platform::GetWindow(w, platform::GW_HWNDPREV))
    if (w == insertAfter) return true;
  return false;
}

// No window rises above a native dialog, and no document above the modal
// window.
void KeepBelowModal(const WindowRecord *r, platform::WINDOWPOS *pos) {
  // The change leaves the stacking order alone, so there is nothing to hold back.
  if (pos->flags & platform::SWP_NOZORDER) return;
  uInt32 dialog = 0;
  WindHandle owner = 0;
  HWND above = 0;
  // A native dialog takes precedence and holds back every window, modal ones and floaters
  // included; the modal window holds back only plain documents.
  if (WNativeDialogCount() > 0 && WFindNativeDialog(&dialog, &owner)) {
    above = dialog;
  } else if (!(r->style & (kWStyleModal | kWStyleFloater))) {
    const WindowRecord *modal = WRecordOf(WModalStackTop());
    above = modal ? modal->osWindow : 0;
  }
  // Only the change of order is dropped; a move or resize in the same request still happens. The
  // structure is edited in place, and the system reads it back after the message.
  if (above && above != pos->hwnd && WouldRiseAbove(pos->hwndInsertAfter, above)) pos->flags |= platform::SWP_NOZORDER;
}

// Without a record, as when the system asks while the window is still being created, the limits
// are 1 to 30000 with no frame added.
void SizeLimits(const WindowRecord *r, platform::MINMAXINFO *info) {
  Rect frame{0, 0, 0, 0};
  int32 minSize = PackSize(1, 1), maxSize = PackSize(30000, 30000);
  if (r) {
    WGetShellRect(r->style, &frame);
    minSize = r->minSize;
    maxSize = r->maxSize;
  }
  // The record limits the content while the system limits the whole window, so the frame is added.
  // With a shell rectangle from -4 to 4 across and -23 to 4 down, a minimum of 100 by 50 becomes
  // 108 by 77.
  const int32 extraW = frame.right - frame.left, extraH = frame.bottom - frame.top;
  info->ptMinTrackSize = platform::POINT{PackedWidth(minSize) + extraW, PackedHeight(minSize) + extraH};
  info->ptMaxTrackSize = platform::POINT{PackedWidth(maxSize) + extraW, PackedHeight(maxSize) + extraH};
}

void ColoursChanged(WindHandle window, HWND os, UINT message) {
  if (message == kThemeChanged) {
    (void)ThemeOpenClasses();
    ThemeRefreshVisualStyles();
  }
  (void)WRecalcColorDepth(window);
  DRefreshSystemColors();
  // The 1 tells a real colour change from the event sent after restoring from minimized, which
  // carries 0.
  Send(window, kEvtSystemColours, 1);
  WForwardToChildren(os, message, 0, 0);
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w))
    if (const uInt32 os = WRecordOf(w)->osWindow) (void)platform::InvalidateRect(os, nullptr, true);
}

// WM_SYSCOMMAND: answers true when the command was taken here.
bool SystemCommand(WindHandle window, WPARAM command, LPARAM lParam) {
  const WindowRecord *r = WRecordOf(window);
  // The system uses the low four bits itself: dragging a title bar sends 0xF012, which must match
  // SC_MOVE, 0xF010.
  switch (command & 0xFFF0) {
    case platform::SC_SIZE:
    // Default processing runs its own message loop for a size or move, so the wake mode is
    // switched before the command is passed on.
    case platform::SC_MOVE: (void)WSetWakeMode(kWakeModePostedMessage); return false;
    case platform::SC_CLOSE:
      if (!(r->style & kWStyleCloseable)) return false;
      // The event is only a request. Taking the command keeps default processing from sending
      // WM_CLOSE, so the event procedure decides whether the window goes.
      Send(window, kEvtCloseRequest);
      return true;
    case platform::SC_KEYMENU:
      if (lParam == ' ') (void)WSetWakeMode(kWakeModePostedMessage);
      return false;
    default: return false;
  }
}

// Messages of a minimized window: true when taken here.
bool WhileMinimized(WindHandle window, HWND os, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  switch (message) {
    case platform::WM_PAINT: {
      // An empty paint marks the area as valid; without it the system would keep sending WM_PAINT.
      platform::PAINTSTRUCT paint{};
      (void)platform::BeginPaint(os, &paint);
      (void)platform::EndPaint(os, &paint);
      *result = 0;
      return true;
    }
    case kQueryOpen:
      // Remembered until the first outermost paint after the restore, where HandleMessage sends
      // the follow-up event and clears it.
      gRestoredFromMinimized = window;
      Send(window, kEvtRestored, kSizeMinimized);
      *result = 1;
      return true;
    case platform::WM_ERASEBKGND:
      *result = Default(WRecordOf(window), os, kIconEraseBackground, wParam, lParam);
      return true;
    case platform::WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == platform::SC_CLOSE && (WRecordOf(window)->style & kWStyleCloseable)) {
        Send(window, kEvtCloseRequest);
        *result = 0;
        return true;
      }
      if ((wParam & 0xFFF0) == platform::SC_KEYMENU && lParam == ' ') (void)WSetWakeMode(kWakeModePostedMessage);
      return false;
    default: return false;
  }
}

// While a native dialog is up, a press activates the dialog instead and
// is eaten, and an activation is handed to the dialog.
bool UnderNativeDialog(HWND os, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  // Only presses and activations concern the dialog; a WM_ACTIVATE with a zero low word is a
  // deactivation and passes untouched.
  if (message != platform::WM_MOUSEACTIVATE && !(message == platform::WM_ACTIVATE && (wParam & 0xFFFF))) return false;
  uInt32 dialog = 0;
  WindHandle owner = 0;
  if (!WFindNativeDialog(&dialog, &owner) || dialog == os) return false;
  // The dialog gets a posted copy, and false lets this window still process its own activation.
  if (message == platform::WM_ACTIVATE) {
    (void)platform::PostMessage(dialog, message, wParam, lParam);
    return false;
  }
  (void)platform::SetActiveWindow(dialog);
  *result = platform::MA_NOACTIVATEANDEAT;
  return true;
}

LRESULT HandleMessage(WindHandle window, HWND os, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord *r = WRecordOf(window);
  // Without a live record, or while an alert is up, the engine raises no events and the message
  // gets default processing only.
  if (!r || r->disposed || WAlertUp()) return Default(r, os, message, wParam, lParam);
  LRESULT result = 0;
  if (WNativeDialogCount() > 0 && UnderNativeDialog(os, message, wParam, lParam, &result)) return result;
  // This must follow the native dialog check, so that a dialog also takes precedence over
  // minimized windows. What it declines goes on to the switch below.
  if (IsMinimized(os) && WhileMinimized(window, os, message, wParam, lParam, &result)) return result;
  switch (message) {
    case platform::WM_DESTROY:
      if (!IsWrapped(r)) break;
      Send(window, kEvtWrappedDestroyed);
      // The handle is dead after this message, so it is cleared from the record, provided the
      // event procedure left one.
      if (WindowRecord *now = WRecordOf(window)) now->osWindow = 0;
      return Default(r, os, message, wParam, lParam);
    case platform::WM_SIZE: OnSize(window, wParam, lParam); return 0;
    case platform::WM_MOVE: OnMove(window, lParam); return 0;
    case kEnterMenuLoop: (void)WSetWakeMode(kWakeModePostedMessage); break;
    case platform::WM_ENTERSIZEMOVE: Send(window, kEvtSizeMoveBegins); return 0;
    case platform::WM_EXITSIZEMOVE: Send(window, kEvtSizeMoveEnds); return 0;
    case platform::WM_ACTIVATE:
      if (!OnActivate(window, wParam, lParam)) return 0;
      break;
    case platform::WM_SETFOCUS:
      // Brings the engine's focus into line with the system's; the test avoids setting it again
      // when the engine moved the focus itself.
      if (WGetFocusWindow() != window) WForceSetFocus(window);
      if (WApplicationInactive()) {
        // Cleared before the event, so a further focus message during its handling does not
        // announce the activation twice.
        WSetApplicationInactive(0);
        Send(kRootWindow, kEvtAppActivated);
      }
      return 0;
    case platform::WM_KILLFOCUS:
      // Focus moving to a child of this OS window does not count as losing it. The focus record is
      // cleared only after the event, so the handler still finds this window as the focus window.
      if (WGetFocusWindow() == window && !(wParam && platform::IsChild(os, HWND(wParam)))) {
        Send(window, kEvtLosingFocus, 0);
        WRecordFocusWindow(0);
      }
      return 0;
    case platform::WM_PAINT:
      WDoPaint(window);
      if (gRestoredFromMinimized == window && WNestingDepth() <= 1) {
        // Cleared before sending, so a paint caused by the handler does not send the event again.
        gRestoredFromMinimized = 0;
        Send(window, kEvtSystemColours, 0);
      }
      return 0;
    case platform::WM_SETCURSOR: {
      bool handled = false;
      const LRESULT answer = WDocumentSetCursor(window, os, wParam, lParam, &handled);
      if (handled) return answer;
      break;
    }
    case platform::WM_NCHITTEST: WForgetCurrentCursor(); break;
    case platform::WM_MOUSEACTIVATE:
      // A wrapped outside window answers through its own procedure.
      if (IsWrapped(r)) break;
      return MouseActivate(window, lParam);
    case platform::WM_WINDOWPOSCHANGING: KeepBelowModal(r, reinterpret_cast<platform::WINDOWPOS *>(lParam)); break;
    case platform::WM_ENABLE:
      // An outside window that the modal level keeps disabled stays so.
      if (wParam && WKeptDisabled(os)) (void)platform::EnableWindow(os, false);
      break;
    case platform::WM_NCACTIVATE:
      WForgetCurrentCursor();
      if (wParam && IsFloater(r->style) && !(r->style & (kWStyleFloaterAsDocument | kWStyleModal)))
        (void)platform::PostMessage(WRootOSWindow(), kReactivate, 0, 0);
      break;
    case platform::WM_SYSCOMMAND:
      if (SystemCommand(window, wParam, lParam)) return 0;
      break;
    case kThemeChanged:
    case kSysColorChange: ColoursChanged(window, os, message); return 0;
    case kPaletteChanged:
      // The window that changed the palette gets this message too; skipping it keeps it from
      // reacting to its own change.
      if (HWND(wParam) != os) WForwardToChildren(os, message, wParam, lParam);
      return 0;
    case kQueryNewPalette: WForwardToChildren(os, message, wParam, lParam); return 0;
    case kCloseWrappedChild:
      if (IsWrapped(r) && platform::IsWindowVisible(os)) Send(window, kEvtCloseRequest);
      return 0;
    case platform::WM_DROPFILES: WDropFiles(window, os, uInt32(wParam)); return 0;
    case platform::WM_GETMINMAXINFO: SizeLimits(r, reinterpret_cast<platform::MINMAXINFO *>(lParam)); return 0;
    case platform::WM_TIMER:
      // A pop-up of this class animates as those of the menu class do.
      if (wParam != kPopupAnimationTimer) break;
      WPopupAnimationStep(window);
      return 0;
    default:
      if (WDocumentInput(window, os, message, wParam, lParam)) return 0;
      break;
  }
  // The record is looked up again because a handler above may have closed the window; without one,
  // the message goes to WDefProc.
  return Default(WRecordOf(window), os, message, wParam, lParam);
}
}  // namespace

LRESULT ZRDChildProc(HWND os, UINT message, WPARAM wParam, LPARAM lParam) {
  WChangeNestingDepth(1);
  const WindHandle window = WRecordProperty(os);
  // A handle whose record is gone is passed on as 0, which leads HandleMessage straight to default
  // processing.
  const LRESULT result = HandleMessage(WRecordOf(window) ? window : 0, os, message, wParam, lParam);
  WWakeIfEventsPending();
  WChangeNestingDepth(-1);
  return result;
}

// Pop-up windows of this class pass no input to WDocumentInput and do not count towards the
// nesting depth.
LRESULT ZRMenuWndProc(HWND os, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindHandle window = WRecordProperty(os);
  const WindowRecord *r = WRecordOf(window);
  switch (message) {
    case platform::WM_PAINT:
      if (!r || r->disposed) break;
      WDoPaint(window);
      return 0;
    // Nothing is erased beforehand, which avoids a flash of background before WDoPaint draws.
    case platform::WM_ERASEBKGND: return 0;
    case platform::WM_GETMINMAXINFO: SizeLimits(r, reinterpret_cast<platform::MINMAXINFO *>(lParam)); return 0;
    case platform::WM_WINDOWPOSCHANGING:
      // Keeps a pop-up from taking the activation away from the window it was opened over, however
      // it is moved or shown.
      reinterpret_cast<platform::WINDOWPOS *>(lParam)->flags |= platform::SWP_NOACTIVATE;
      return 0;
    case platform::WM_TIMER:
      if (wParam != kPopupAnimationTimer || !r) break;
      WPopupAnimationStep(window);
      return 0;
    default: break;
  }
  return WDefProc(os, message, wParam, lParam);
}
