// Routing the display's input to windows as messages of their threads'
// queues: pointer input here, keys in window_keys.cpp. Before a pointer
// message is queued its window is asked what it needs to be asked first
// (its hit test, its activation, its cursor), and the window the pointer
// is over is noted for the leave notices.
#include "platform/time/clock.h"
#include "platform/window/desktop.h"
#include "platform/window/window_input_internal.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// The largest wheel distance one message carries: a whole number of
// notches that fits the high word of wParam.
constexpr int32_t kMostWheelDistance = 0x7FFF / WHEEL_DELTA * WHEEL_DELTA;

WPARAM PointerKeys() {
  WPARAM keys = 0;
  if (KeyIsDown(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (KeyIsDown(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (KeyIsDown(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (KeyIsDown(VK_SHIFT)) keys |= MK_SHIFT;
  if (KeyIsDown(VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

bool RectHoldsPoint(const RECT &r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A minimised window keeps its place but is not shown: it takes nothing.
bool ShownForPointer(const Window &w) { return (w.style & WS_VISIBLE) && !(w.style & WS_MINIMIZE); }

// Under the window lock: the window of the list (front to back) that the
// point, in the list's coordinates, is over: the innermost visible enabled
// window there. A disabled child passes the point on to what lies under
// it; a disabled top-level window keeps it, and what lies in it.
HWND PointerWindowIn(const std::vector<HWND> &list, POINT point, bool topLevel) {
  for (HWND h : list) {
    const Window *w = FindWindow(h);
    if (!w || !ShownForPointer(*w) || !RectHoldsPoint(w->rect, point)) continue;
    if (w->style & WS_DISABLED) {
      if (topLevel) return h;
      continue;
    }
    // Children lie in the client area only.
    const POINT inClient{point.x - w->rect.left - w->frame.left, point.y - w->rect.top - w->frame.top};
    const HWND inside = RectHoldsPoint(ClientBox(*w), inClient) ? PointerWindowIn(w->children, inClient, false) : 0;
    return inside ? inside : h;
  }
  return 0;
}

bool IsDisabledWindow(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w && (w->style & WS_DISABLED);
}

void QueuePointerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point) {
  const MSG msg{window, message, wParam, lParam, TickCount(), point};
  QueueInputMessage(&msg);
}

UINT ButtonMessage(InputEvent::Button button, bool down) {
  switch (button) {
    case InputEvent::kRight: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case InputEvent::kMiddle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  }
}

UINT ButtonKey(InputEvent::Button button) {
  switch (button) {
    case InputEvent::kRight: return VK_RBUTTON;
    case InputEvent::kMiddle: return VK_MBUTTON;
    default: return VK_LBUTTON;
  }
}

// The message of a press or release over the frame.
UINT FrameMessage(UINT client) {
  switch (client) {
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP: return WM_NCLBUTTONUP;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP: return WM_NCRBUTTONUP;
    case WM_MBUTTONDOWN: return WM_NCMBUTTONDOWN;
    case WM_MBUTTONUP: return WM_NCMBUTTONUP;
    default: return 0;
  }
}

void AskForCursor(HWND window, int hit, UINT message) {
  if (message != WM_MOUSEWHEEL) SendMessage(window, WM_SETCURSOR, WPARAM(window), PackWords(hit, int32_t(message)));
}

void RoutePointer(const InputEvent &e) {
  SetLastPointerPosition(e.point);
  const bool button = e.kind == InputEvent::Kind::kButtonDown || e.kind == InputEvent::Kind::kButtonUp;
  const bool down = e.kind == InputEvent::Kind::kButtonDown;
  if (button) SetKeyDown(ButtonKey(e.button), down);
  const UINT message = e.kind == InputEvent::Kind::kPointerMove ? WM_MOUSEMOVE
                       : e.kind == InputEvent::Kind::kWheel     ? WM_MOUSEWHEEL
                                                                : ButtonMessage(e.button, down);
  const LPARAM screen = PackWords(e.point.x, e.point.y);
  HWND target = GetCapture();
  int hit = HTCLIENT;
  if (target) {
    NotePointerWindow(target, HTCLIENT);
  } else {
    target = WindowFromPoint(e.point);
    if (!target) {
      NotePointerWindow(0, HTNOWHERE);
      return;
    }
    if (IsDisabledWindow(target)) {
      NotePointerWindow(target, HTERROR);
      AskForCursor(target, HTERROR, message);
      return;
    }
    hit = int(SendMessage(target, WM_NCHITTEST, 0, screen));
    NotePointerWindow(target, hit);
    if (hit == HTTRANSPARENT) return;
    const bool eaten = down && hit != HTNOWHERE && hit != HTERROR && ActivateOnPress(target, hit, message);
    AskForCursor(target, hit, message);
    if (eaten || hit == HTNOWHERE || hit == HTERROR) return;
  }
  if (message == WM_MOUSEWHEEL) {
    const int32_t distance = std::clamp(e.wheelDelta, -kMostWheelDistance, kMostWheelDistance);
    if (distance == 0) return;
    QueuePointerMessage(target, WM_MOUSEWHEEL, WPARAM(uint32_t(distance) << 16 | (PointerKeys() & 0xFFFF)), screen,
                        e.point);
    return;
  }
  if (hit != HTCLIENT) {
    QueuePointerMessage(target, FrameMessage(message), WPARAM(hit), screen, e.point);
    return;
  }
  POINT client = e.point;
  ScreenToClient(target, &client);
  QueuePointerMessage(target, message, PointerKeys(), PackWords(client.x, client.y), e.point);
}
}  // namespace
}  // namespace window_detail

using namespace window_detail;

HWND WindowFromPoint(POINT point) {
  std::lock_guard<std::mutex> hold(WindowLock());
  return PointerWindowIn(TopLevelOrder(), point, true);
}

bool GetCursorPos(POINT *point) {
  if (!point) return false;
  *point = LastPointerPosition();
  return true;
}

UINT GetDoubleClickTime() { return 500; }

void RouteInput(const InputEvent &e) {
  switch (e.kind) {
    case InputEvent::Kind::kKeyDown:
    case InputEvent::Kind::kKeyUp: RouteKey(e); return;
    case InputEvent::Kind::kPointerMove:
    case InputEvent::Kind::kButtonDown:
    case InputEvent::Kind::kButtonUp:
    case InputEvent::Kind::kWheel: RoutePointer(e); return;
    case InputEvent::Kind::kFocusIn:
    case InputEvent::Kind::kFocusOut: SetApplicationActive(e.kind == InputEvent::Kind::kFocusIn); return;
    case InputEvent::Kind::kKeyboardChanged: {
      std::vector<HWND> all;
      {
        std::lock_guard<std::mutex> hold(WindowLock());
        all = TopLevelOrder();
      }
      for (HWND h : all) SendMessage(h, WM_INPUTLANGCHANGE, 0, 0);
      return;
    }
    case InputEvent::Kind::kCloseRequest:
      if (const HWND target = DesktopCloseWindow()) PostMessage(target, WM_CLOSE, 0, 0);
      return;
  }
}
}  // namespace platform
