// The order of engine windows: the modal window stack, the visible and
// active flags with their events, where a window goes in the window order
// among modal windows and native dialogs of the window system, and which
// window is activated when the activation lands where it should not.
#include <vector>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/main_event_services.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
using platform::HWND;
constexpr platform::UINT kReactivateMessage = platform::WM_USER + 4;

HWND gLastActiveFloater;

// The top-level windows, front to back.
std::vector<HWND> TopLevels() {
  std::vector<HWND> order;
  (void)platform::EnumWindows(
      [](HWND w, platform::LPARAM context) {
        reinterpret_cast<std::vector<HWND> *>(context)->push_back(w);
        return 1;
      },
      reinterpret_cast<platform::LPARAM>(&order));
  return order;
}

// Of two top-level windows, the one further back.
HWND LowerOf(HWND a, HWND b) {
  for (HWND w : TopLevels()) {
    if (w == a) return b;
    if (w == b) return a;
  }
  return a;
}

const char *InsertAfterName(HWND insertAfter) {
  switch (insertAfter) {
    case platform::HWND_TOP: return "HWND_TOP";
    case platform::HWND_BOTTOM: return "HWND_BOTTOM";
    case platform::HWND_NOTOPMOST: return "HWND_NOTOPMOST";
    case platform::HWND_TOPMOST: return "HWND_TOPMOST";
    default: return platform::IsWindow(insertAfter) ? "valid" : "invalid";
  }
}

void SendKind(WindHandle window, int32 kind) {
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = kEventSourceEngine;
  (void)WSendEvent(&event);
}

bool IsModal(const WindowRecord *r) { return (r->style & kWStyleModal) != 0; }
}  // namespace

void WSetModalStack(WindHandle window, int32 action) {
  WindowRecord *r = WRecordOf(window);
  if (!r) return;
  // Out of the stack first, wherever it stands.
  for (WindHandle prev = 0, w = WModalStackTop(); w; prev = w, w = WRecordOf(w)->nextModal) {
    if (w != window) continue;
    if (prev)
      WRecordOf(prev)->nextModal = r->nextModal;
    else
      WSetModalStackTop(r->nextModal);
    break;
  }
  r->nextModal = 0;
  if (action == 1) {
    r->nextModal = WModalStackTop();
    WSetModalStackTop(window);
  }
}

void WSetActiveFlag(WindHandle window, int32 active) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r || (r->active != 0) == (active != 0)) return;
  r->active = active ? 1 : 0;
  SendKind(WResolveWindow(window), active ? kEvtActivate : kEvtDeactivate);
}

void WSetVisibleFlag(WindHandle window, int32 visible) {
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r || (r->visible != 0) == (visible != 0)) return;
  WForgetLazyPort(window);
  if (!visible && WGetFocusWindow() == window) WSetFocusWindow(IsFloater(r->style) ? WActiveDocWind() : 0);
  SendKind(window, visible ? kEvtShown : kEvtHidden);
  r = WRecordOf(window);
  if (!r) return;
  r->visible = visible ? 1 : 0;
  if (!visible || (IsFloater(r->style) && !(r->style & kWStyleFloaterAsDocument))) WSetActiveFlag(window, visible);
}

int32 WSetActivation(WindHandle window, int32 active) {
  const WindowRecord *r = WRecordOf(window);
  if (!r) return 1;
  WSetActiveFlag(window, IsDocument(r->style) ? active : r->visible);
  const WindHandle modal = WModalStackTop();
  const WindowRecord *m = WRecordOf(modal);
  r = WRecordOf(window);
  if (active && m && modal != window && !IsModal(r) && IsDocument(m->style)) {
    (void)platform::PostMessage(WRootOSWindow(), kReactivateMessage, 0, 0);
    WBringToFront(modal);
    return 0;
  }
  if (active && IsDocument(r->style)) WSetFocusWindow(window);
  return 1;
}

bool WFindNativeDialog(uInt32 *dialog, WindHandle *owner) {
  const HWND root = WRootOSWindow();
  for (HWND w : TopLevels()) {
    if (w == root || WRecordProperty(w) || !platform::IsWindowVisible(w) || !platform::IsWindowEnabled(w)) continue;
    // Ours when an engine window or the root window owns it, or when it is
    // a dialog of the window system's own class.
    bool ours = platform::GetClassWord(w, platform::GCW_ATOM) == platform::kDialogClassAtom;
    WindHandle engineOwner = 0;
    for (HWND up = platform::GetParent(w); up && !engineOwner; up = platform::GetParent(up)) {
      engineOwner = WRecordProperty(up);
      if (up == root) ours = true;
    }
    if (!engineOwner && !ours) continue;
    *dialog = w;
    *owner = engineOwner;
    return true;
  }
  return false;
}

uInt32 WFindInsertAfter(WindHandle window, uInt32 *flags, uInt32 defaultInsertAfter) {
  WindowRecord *r = WRecordOf(window);
  uInt32 insertAfter = defaultInsertAfter;
  const bool nativeDialog = WNativeDialogCount() > 0;
  if (r && IsModal(r)) {
    // A modal window goes where it is asked to.
  } else if (r && IsFloater(r->style) && (r->style & kWStyleFloaterOverModal)) {
    insertAfter = platform::HWND_TOP;
    if (WApplicationInactive()) {
      if (flags) *flags &= ~platform::SWP_SHOWWINDOW;
      r->showPending = 1;
      r->visible = 0;
    }
  } else {
    // Below the native dialog or the oldest modal window of the chain that
    // starts at the dialog's owner (else at the newest modal window),
    // whichever stands further back.
    HWND dialog = 0;
    WindHandle dialogOwner = 0;
    if (nativeDialog) (void)WFindNativeDialog(&dialog, &dialogOwner);
    HWND anchor = 0;
    for (WindHandle w = dialogOwner ? dialogOwner : WModalStackTop(); w; w = WRecordOf(w)->nextModal) {
      const WindowRecord *m = WRecordOf(w);
      if (!(IsModal(m) && IsFloater(m->style)) && m->osWindow) anchor = m->osWindow;
    }
    if (dialog && anchor)
      insertAfter = LowerOf(dialog, anchor);
    else if (dialog || anchor)
      insertAfter = dialog ? dialog : anchor;
  }
  const WindHandle top = WModalStackTop();
  const bool mayActivate =
      !WApplicationInactive() && (!top || top == window) && !nativeDialog &&
      (!r || (IsDocument(r->style) && (!IsFloater(r->style) || (r->style & kWStyleFloaterNeverHidden))));
  if (flags && !mayActivate) *flags |= platform::SWP_NOACTIVATE;
  return insertAfter;
}

void WSetWindowPos(uInt32 osWindow, uInt32 insertAfter, uInt32 flags) {
  if (!osWindow) return;
  if (platform::SetWindowPos(osWindow, insertAfter, 0, 0, 0, 0, flags | platform::SWP_NOSIZE | platform::SWP_NOMOVE))
    return;
  const uint32_t error = platform::GetLastError();
  DInternalWarn(
      "Failed to set window position on window: 0x%08lx [%s], error: %ld (0x%08lx), hwndInsertAfter: 0x%08lx [%s]",
      static_cast<unsigned long>(osWindow), platform::IsWindow(osWindow) ? "valid" : "invalid", long(error),
      static_cast<unsigned long>(error), static_cast<unsigned long>(insertAfter), InsertAfterName(insertAfter));
}

void WBringToFront(WindHandle window) {
  window = WResolveWindow(window);
  const WindowRecord *r = WRecordOf(window);
  if (!r || IsWrapped(r) || !r->osWindow) return;
  if (platform::GetWindowLongA(r->osWindow, platform::GWL_STYLE) & platform::WS_MINIMIZE)
    (void)platform::ShowWindow(r->osWindow, platform::SW_SHOWNOACTIVATE);
  uInt32 flags = 0;
  const uInt32 insertAfter = WFindInsertAfter(window, &flags, platform::HWND_TOP);
  WSetWindowPos(r->osWindow, insertAfter, flags);
  if (!(flags & platform::SWP_NOACTIVATE) && platform::IsWindowVisible(r->osWindow))
    (void)platform::SetActiveWindow(r->osWindow);
  WShow(window);
}

void WSetLastActiveFloater(uInt32 osWindow) { gLastActiveFloater = osWindow; }

namespace {
// The window to activate when the activation landed on none that should
// have it: the first shown window on a monitor, in z-order, that is an
// engine document or an outside window neither top-most nor disabled; a
// floater that behaves as a document only when nothing better is found.
HWND SuitableWindow() {
  HWND floater = 0;
  for (HWND w : TopLevels()) {
    if (w == WRootOSWindow() || !platform::IsWindowVisible(w) ||
        !platform::MonitorFromWindow(w, platform::MONITOR_DEFAULTTONULL))
      continue;
    const WindowRecord *r = WRecordOf(WRecordProperty(w));
    if (r) {
      if (!IsFloater(r->style)) return w;
      if ((r->style & kWStyleFloaterAsDocument) && !floater) floater = w;
      continue;
    }
    if (!(platform::GetWindowLongA(w, platform::GWL_EXSTYLE) & platform::WS_EX_TOPMOST) && platform::IsWindowEnabled(w))
      return w;
  }
  return floater;
}
}  // namespace

void WReactivate(void) {
  const HWND active = platform::GetActiveWindow();
  if (!active) return;
  HWND dialog = 0;
  WindHandle owner = 0;
  if (WNativeDialogCount() > 0 && WFindNativeDialog(&dialog, &owner)) {
    (void)platform::SetActiveWindow(dialog);
    return;
  }
  const WindHandle modal = WModalStackTop();
  if (const WindowRecord *m = WRecordOf(modal); m && IsDocument(m->style)) {
    WBringToFront(modal);
    return;
  }
  HWND next = gLastActiveFloater && platform::IsWindowVisible(gLastActiveFloater) ? gLastActiveFloater : 0;
  if (!next) next = SuitableWindow();
  if (!next) {
    (void)WUpdateFloaters(WApplicationInactive(), 0, nullptr);
    return;
  }
  if (next != active) (void)platform::SetActiveWindow(next);
}

int32 WHasFrontWindow(WindHandle *front) {
  if (front) *front = WModalStackTop();
  return WModalStackTop() != 0 || WNativeDialogCount() > 0;
}
