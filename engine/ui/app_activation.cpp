// Bringing the application forward: the root window is made the
// foreground window, and its activation then hands the activation on to
// the window that should have it. When outside code's window is active
// and holds one of the engine's windows, the application is in front
// already and that window is only repainted; so it is, with nothing to
// do, while one of the engine's own windows is active.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/main_event_services.h"
#include "zr/window_ops.h"

namespace {
bool HoldsShownEngineWindow(platform::HWND outside) {
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    const uInt32 os = WRecordOf(w)->osWindow;
    if (os && platform::IsWindowVisible(os) && platform::IsChild(outside, os)) return true;
  }
  return false;
}
}  // namespace

void WActivateApp(void) {
  const platform::HWND active = platform::GetActiveWindow();
  // The application is in front already while one of its own windows is
  // active; the root window taking the activation then would only take it
  // from the window that has it.
  if (active && (active == WRootOSWindow() || WFindByHWND(active))) return;
  if (active && HoldsShownEngineWindow(active)) {
    (void)platform::InvalidateRect(active, nullptr, true);
    return;
  }
  (void)platform::SetForegroundWindow(WRootOSWindow());
}
