// Calling window procedures, and the default procedure: it agrees to be
// made, closes by destroying, paints by validating, erases with the
// class's background brush, turns a finished move or resize into WM_MOVE
// and WM_SIZE (the client area's place and size), and serves the frame:
// hit tests, presses on it, system commands, Alt+F4 and activation. The
// rest it answers with 0.
#include "platform/window/window_internal.h"

namespace platform {
namespace {
constexpr WPARAM kSizeRestored = 0;
constexpr WPARAM kSizeMinimized = 1;
constexpr WPARAM kSizeMaximized = 2;

void ReportPlace(HWND window, const WINDOWPOS &pos) {
  const uint32_t style = uint32_t(GetWindowLongA(window, GWL_STYLE));
  if (!(pos.flags & SWP_NOMOVE)) {
    // A top-level window's client origin on the screen, a child's in its
    // parent's client area.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    if (style & WS_CHILD) ScreenToClient(GetParent(window), &origin);
    SendMessage(window, WM_MOVE, 0, PackWords(origin.x, origin.y));
  }
  if (pos.flags & SWP_NOSIZE) return;
  RECT client;
  GetClientRect(window, &client);
  const WPARAM kind = (style & WS_MINIMIZE) ? kSizeMinimized : (style & WS_MAXIMIZE) ? kSizeMaximized : kSizeRestored;
  SendMessage(window, WM_SIZE, kind, PackWords(client.right, client.bottom));
}

// The system command a press on the frame gives; 0 for none.
WPARAM CommandOfHit(HWND window, int hit) {
  switch (hit) {
    case HTCAPTION: return SC_MOVE | HTCAPTION;
    case HTCLOSE: return SC_CLOSE;
    case HTMINBUTTON: return SC_MINIMIZE;
    case HTMAXBUTTON: return (GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
    default: return hit >= HTLEFT && hit <= HTBOTTOMRIGHT ? SC_SIZE + WPARAM(hit - HTLEFT + 1) : 0;
  }
}

// A command from a press on the frame carries the press's screen point;
// one from elsewhere starts where the pointer is.
void SystemCommand(HWND window, WPARAM command, LPARAM lParam) {
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      if (!(GetMenuState(GetSystemMenu(window, false), UINT(SC_CLOSE), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
        SendMessage(window, WM_CLOSE, 0, 0);
      return;
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return;
    case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); return;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return;
    case SC_MOVE:
    case SC_SIZE:
      window_detail::RunMoveSizeLoop(
          window, command, lParam ? window_detail::UnpackPoint(lParam) : window_detail::LastPointerPosition());
      return;
    default: return;
  }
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
    case WM_NCHITTEST: return window_detail::HitTestAt(window, window_detail::UnpackPoint(lParam));
    case WM_NCLBUTTONDOWN:
      if (const WPARAM command = CommandOfHit(window, int(wParam))) SendMessage(window, WM_SYSCOMMAND, command, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND: SystemCommand(window, wParam, lParam); return 0;
    case WM_NCACTIVATE: window_detail::SetFrameActive(window, wParam != 0); return 1;
    case WM_ACTIVATE:
      if ((wParam & 0xFFFF) != WA_INACTIVE && !(GetWindowLongA(window, GWL_STYLE) & WS_MINIMIZE)) SetFocus(window);
      return 0;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_SETCURSOR: return window_detail::DefaultSetCursor(window, wParam, lParam);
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
