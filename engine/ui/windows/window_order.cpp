// The order of engine windows: the modal window stack, the visible and
// active flags with their events, where a window goes in the window order,
// and the windows a modal window disables. Floaters are hidden and shown
// again only by their own update, which keeps them as they are here; the
// windows of native dialogs and of outside code do not take part.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/main_event_services.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
constexpr platform::UINT kReactivateMessage = platform::WM_USER + 4;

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

uInt32 WFindInsertAfter(WindHandle window, uInt32 *flags, uInt32 defaultInsertAfter) {
  WindowRecord *r = WRecordOf(window);
  uInt32 insertAfter = defaultInsertAfter;
  if (r && IsFloater(r->style) && (r->style & kWStyleFloaterOverModal) && !IsModal(r)) {
    insertAfter = platform::HWND_TOP;
    if (WApplicationInactive()) {
      if (flags) *flags &= ~platform::SWP_SHOWWINDOW;
      r->showPending = 1;
      r->visible = 0;
    }
  } else if (!(r && IsModal(r))) {
    // Below the oldest modal window that does not float.
    for (WindHandle w = WModalStackTop(); w; w = WRecordOf(w)->nextModal) {
      const WindowRecord *m = WRecordOf(w);
      if (!IsFloater(m->style) && m->osWindow) insertAfter = m->osWindow;
    }
  }
  const WindHandle top = WModalStackTop();
  const bool mayActivate =
      !WApplicationInactive() && (!top || top == window) &&
      (!r || (IsDocument(r->style) && (!IsFloater(r->style) || (r->style & kWStyleFloaterNeverHidden))));
  if (flags && !mayActivate) *flags |= platform::SWP_NOACTIVATE;
  return insertAfter;
}

void WSetWindowPos(uInt32 osWindow, uInt32 insertAfter, uInt32 flags) {
  if (!osWindow) return;
  if (!platform::SetWindowPos(osWindow, insertAfter, 0, 0, 0, 0, flags | platform::SWP_NOSIZE | platform::SWP_NOMOVE))
    DInternalWarn("Failed to set window position on window: 0x%08lx [%s], hwndInsertAfter: 0x%08lx",
                  static_cast<unsigned long>(osWindow), platform::IsWindow(osWindow) ? "valid" : "invalid",
                  static_cast<unsigned long>(insertAfter));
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

int32 WUpdateFloaters(int32, WindHandle, uInt32 *) { return 0; }

void WEnableWindows(WindHandle window, int32 enable, WindHandle other) {
  if (!other) {
    const WindHandle top = WModalStackTop();
    const WindowRecord *t = WRecordOf(top);
    const WindowRecord *second = t ? WRecordOf(t->nextModal) : nullptr;
    if (t && (second || enable)) {
      if (enable) {
        (void)platform::EnableWindow(t->osWindow, true);
      } else {
        (void)platform::EnableWindow(second->osWindow, false);
        (void)platform::EnableWindow(t->osWindow, true);
      }
      return;
    }
  }
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    const WindowRecord *r = WRecordOf(w);
    if (w == window || !r->osWindow || IsSubpanelChild(r)) continue;
    if (IsFloater(r->style) && !(r->style & kWStyleFloaterNeverHidden)) continue;
    (void)platform::EnableWindow(r->osWindow, enable != 0);
  }
}

void WReactivate(void) {
  const WindHandle modal = WModalStackTop();
  const WindowRecord *m = WRecordOf(modal);
  if (m && IsDocument(m->style)) WBringToFront(modal);
}

int32 WHasFrontWindow(WindHandle *front) {
  if (front) *front = WModalStackTop();
  return WModalStackTop() != 0 || WNativeDialogCount() > 0;
}
