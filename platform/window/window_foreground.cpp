// The foreground: bringing a window forward with the activation, and what
// a thread's windows hold of the activation, focus and capture.
#include "platform/window/desktop.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace {
// The window when it belongs to the thread, else 0.
HWND OfThread(HWND window, uint32_t thread) {
  return window && GetWindowThreadProcessId(window, nullptr) == thread ? window : 0;
}
}  // namespace

bool SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return false;
  HWND top = window;
  while (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetActiveWindow(top);
  if (Display *display = DesktopDisplay()) display->BringToFront();
  return true;
}

bool GetGUIThreadInfo(uint32_t threadId, GUITHREADINFO *info) {
  if (!info || info->cbSize != sizeof(GUITHREADINFO)) return false;
  info->hwndActive = OfThread(GetActiveWindow(), threadId);
  info->hwndFocus = OfThread(GetFocus(), threadId);
  info->hwndCapture = OfThread(GetCapture(), threadId);
  return true;
}
}  // namespace platform
