// Showing and hiding engine windows: the visible flag with its events,
// the OS window's place in the window order, pop-up animation, and the
// modal window stack with the windows a modal window disables.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/main_event_services.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

// Reads the OS window's own style and state, not the visible flag, so it can hold while that flag
// is clear; a window without an OS window gives false.
bool IsMinimizedAndVisible(const WindowRecord *r) {
  return r->osWindow && (platform::GetWindowLongA(r->osWindow, platform::GWL_STYLE) & platform::WS_MINIMIZE) &&
         platform::IsWindowVisible(r->osWindow);
}

void ShowOSWindow(WindHandle window) {
  const WindowRecord *r = WRecordOf(window);
  // A wrapped window is only repainted: it is neither placed, activated nor animated here.
  if (IsWrapped(r)) {
    (void)platform::InvalidateRect(r->osWindow, nullptr, true);
    return;
  }
  uInt32 flags = platform::SWP_SHOWWINDOW;
  // The flags go in by address and may come back changed, so the activation test below reads them
  // after this call.
  const uInt32 insertAfter = WFindInsertAfter(window, &flags, platform::HWND_TOP);
  WSetWindowPos(r->osWindow, insertAfter, flags);
  // A placement that may activate makes the window the active one.
  if ((flags & platform::SWP_SHOWWINDOW) && !(flags & platform::SWP_NOACTIVATE))
    (void)platform::SetActiveWindow(r->osWindow);
  if (WRecordOf(window)->animation) WStartPopupAnimation(window);
}

void HideOSWindow(WindHandle window) {
  const WindowRecord *r = WRecordOf(window);
  if (IsWrapped(r)) {
    (void)platform::InvalidateRect(r->osWindow, nullptr, true);
    return;
  }
  // Activation moves to the root window before the hide, while this window can still be found
  // active; floaters skip this.
  if (!IsFloater(r->style) && platform::GetActiveWindow() == r->osWindow)
    (void)platform::SetActiveWindow(WRootOSWindow());
  (void)platform::ShowWindow(r->osWindow, platform::SW_HIDE);
}
}  // namespace

void WSetVisible(WindHandle window, int32 show) {
  window = WResolveWindow(window);
  if (!WRecordOf(window)) return;
  WSetVisibleFlag(window, show);
  const bool wasPort = window == WCurrentPortWindow();
  WSetupRec away{};
  // The current port is left while the window changes; wasPort remembers this for the restore at
  // the end, since the current port is another one by then.
  if (wasPort) WSetup(0, &away);
  const WindowRecord *r = WRecordOf(window);
  const bool modal = (r->style & kWStyleModal) != 0;
  const bool floater = IsFloater(r->style);
  if (show) {
    if (r->osWindow) ShowOSWindow(window);
    if (modal) {
      WSetModalStack(window, 1);
      if (!floater) {
        WBringToFront(window);
        if (WApplicationInactive()) WActivateApp();
        WEnableWindows(window, 0, 0);
      }
    }
  } else {
    // Hiding undoes showing in reverse: the modal stack and the disabled windows are put right
    // before the OS window disappears. A modal floater changes the stack only.
    if (modal) {
      WSetModalStack(window, 2);
      if (!floater) WEnableWindows(window, 1, 0);
    }
    if (r->osWindow) HideOSWindow(window);
  }
  if (wasPort) WRestore(&away);
}

void WShow(WindHandle window) {
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r) return;
  // The whole style is compared, so a style with further bits set passes.
  if (r->style == kWStyleEventHandler) {
    DWarn("WShow of an event-handler window");
    return;
  }
  if (r->visible) return;
  const int32 style = r->style;
  const bool modal = (style & kWStyleModal) != 0;
  if (WModalStackTop() || modal) {
    const WindHandle front = WActiveDocWind();
    if (front && front != window) {
      WEventRec event{};
      event.kind = kEvtFrontDocumentShown;
      event.window = front;
      event.source = kEventSourceEngine;
      (void)WSendEvent(&event);
    }
  }
  if (!IsFloater(style) || (style & kWStyleFloaterNeverHidden)) (void)WUpdateFloaters(0, 0, nullptr);
  // The event and the floater update may run code that ends the window, so its record is looked up
  // again; style is the copy taken before them.
  r = WRecordOf(window);
  if (!r) return;
  if ((style & kWStyleFloaterAsDocument) && !(style & kWStyleFloaterNeverHidden) && IsFloater(style) &&
      (WModalStackTop() || modal)) {
    // The show is only noted: visible stays 0 and WSetVisible is not called. With an empty modal
    // stack, the same non-modal floater is shown at once.
    r->showPending = 1;
    return;
  }
  WSetVisible(window, 1);
}

void WHide(WindHandle window) {
  window = WResolveWindow(window);
  const WindowRecord *r = WRecordOf(window);
  if (!r) return;
  // The second test catches a window whose flag is already clear while its minimized OS window
  // still shows.
  if (r->visible || IsMinimizedAndVisible(r)) WSetVisible(window, 0);
  r = WRecordOf(window);
  if (r && !IsFloater(r->style)) (void)WUpdateFloaters(0, 0, nullptr);
}

bool WIsVisible(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r && r->visible;
}

int32 WIsMinimizedAndVisible(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r && IsMinimizedAndVisible(r);
}
