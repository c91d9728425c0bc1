// The move/size loop: a modal loop on the window's thread that follows the
// pointer while the left button is held, moving the window or one or two
// of its sides, within the tracking limits the window answers to
// WM_GETMINMAXINFO. It ends when the left button is released, on Return,
// or on Escape, which puts the window back.
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// The sides a size command moves (its low four bits: 1 left ... 8 bottom
// right).
struct Sides {
  bool left, top, right, bottom;
};

Sides SidesOf(WPARAM command) {
  switch (command & 0xF) {
    case 1: return {true, false, false, false};
    case 2: return {false, false, true, false};
    case 3: return {false, true, false, false};
    case 4: return {true, true, false, false};
    case 5: return {false, true, true, false};
    case 6: return {false, false, false, true};
    case 7: return {true, false, false, true};
    case 8: return {false, false, true, true};
    default: return {false, false, false, false};
  }
}

// The window's rect where SetWindowPos takes it: in its parent's client
// coordinates for a child, else the screen's.
RECT PlaceOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) {
    POINT corner{r.left, r.top};
    ScreenToClient(GetParent(window), &corner);
    r = RECT{corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top};
  }
  return r;
}

// The rect the pointer's travel gives: moved, or its sides moved within
// the limits, the opposite sides staying.
RECT Tracked(const RECT &start, WPARAM command, int dx, int dy, const MINMAXINFO &limits) {
  if ((command & 0xFFF0) == SC_MOVE) return RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
  const Sides sides = SidesOf(command);
  RECT r = start;
  if (sides.left) r.left += dx;
  if (sides.right) r.right += dx;
  if (sides.top) r.top += dy;
  if (sides.bottom) r.bottom += dy;
  const int width = std::clamp<int>(r.right - r.left, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
  const int height = std::clamp<int>(r.bottom - r.top, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
  if (sides.left)
    r.left = r.right - width;
  else
    r.right = r.left + width;
  if (sides.top)
    r.top = r.bottom - height;
  else
    r.bottom = r.top + height;
  return r;
}

bool IsPointer(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONUP);
}

void Place(HWND window, const RECT &r) {
  SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void RunMoveSizeLoop(HWND window, WPARAM command, POINT from) {
  const uint32_t style = uint32_t(GetWindowLongA(window, GWL_STYLE));
  if (style & (WS_MAXIMIZE | WS_MINIMIZE)) return;
  SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
  MINMAXINFO limits{};
  limits.ptMinTrackSize = POINT{1, 1};
  limits.ptMaxTrackSize = POINT{30000, 30000};
  SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const RECT start = PlaceOf(window);
  SetCapture(window);
  MSG msg;
  for (;;) {
    const int got = GetMessage(&msg, 0, 0, 0);
    if (got == 0) {
      PostQuitMessage(int(msg.wParam));  // the quit is the caller's
      break;
    }
    if (got < 0 || !IsWindow(window) || GetCapture() != window) break;
    // Pointer input routed before the capture was taken counts as well:
    // every pointer message of the thread carries the screen point.
    if (IsPointer(msg.message)) {
      const RECT now = Tracked(start, command, msg.pt.x - from.x, msg.pt.y - from.y, limits);
      const RECT was = PlaceOf(window);
      if (now.left != was.left || now.top != was.top || now.right != was.right || now.bottom != was.bottom)
        Place(window, now);
      if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
      if (msg.wParam == VK_ESCAPE) Place(window, start);
      break;
    }
    // Other keys are the loop's; everything else is served.
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) DispatchMessage(&msg);
  }
  if (GetCapture() == window) ReleaseCapture();
  SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}
}  // namespace window_detail
}  // namespace platform
