// The capture and the focus: the window pointer input goes to whatever
// lies under the pointer, and the window key input goes to.
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// Under the window lock.
HWND gCapture = 0;
HWND gFocus = 0;
}  // namespace

void ForgetInputWindow(HWND window) {
  if (gCapture == window) gCapture = 0;
  if (gFocus == window) gFocus = 0;
}
}  // namespace window_detail

using namespace window_detail;

HWND SetCapture(HWND window) {
  HWND previous;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    if (window && !FindWindow(window)) return 0;
    previous = gCapture;
    gCapture = window;
  }
  if (previous && previous != window) SendMessage(previous, WM_CAPTURECHANGED, 0, LPARAM(window));
  return previous;
}

bool ReleaseCapture() {
  SetCapture(0);
  return true;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> hold(WindowLock());
  return gCapture;
}

HWND SetFocus(HWND window) {
  HWND previous;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    if (window && !FindWindow(window)) return 0;
    previous = gFocus;
    if (previous == window) return previous;
    gFocus = window;
  }
  if (previous) SendMessage(previous, WM_KILLFOCUS, WPARAM(window), 0);
  if (window) SendMessage(window, WM_SETFOCUS, WPARAM(previous), 0);
  return previous;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> hold(WindowLock());
  return gFocus;
}
}  // namespace platform
