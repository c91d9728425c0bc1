// Calling window procedures, and the default procedure: it agrees to be
// made, closes by destroying, paints by validating, erases with the
// class's background brush, and turns a finished move or resize into
// WM_MOVE and WM_SIZE. Everything else it answers with 0.
#include "platform/window/window_internal.h"

namespace platform {
namespace {
constexpr WPARAM kSizeRestored = 0;
constexpr WPARAM kSizeMinimized = 1;
constexpr WPARAM kSizeMaximized = 2;

void ReportPlace(HWND window, const WINDOWPOS &pos) {
  if (!(pos.flags & SWP_NOMOVE)) SendMessage(window, WM_MOVE, 0, PackWords(pos.x, pos.y));
  if (pos.flags & SWP_NOSIZE) return;
  const uint32_t style = uint32_t(GetWindowLongA(window, GWL_STYLE));
  const WPARAM kind =
      (style & WS_MINIMIZE) ? kSizeMinimized : (style & WS_MAXIMIZE) ? kSizeMaximized : kSizeRestored;
  SendMessage(window, WM_SIZE, kind, PackWords(pos.cx, pos.cy));
}

LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return window_detail::EraseBackground(window, HDC(wParam));
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_WINDOWPOSCHANGED:
      if (lParam) ReportPlace(window, *reinterpret_cast<const WINDOWPOS *>(lParam));
      return 0;
    default: return 0;
  }
}
}  // namespace

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(window, message, wParam, lParam);
}
}  // namespace platform
