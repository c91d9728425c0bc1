// Routing the display's input to windows as messages of their threads'
// queues, and the state of the keys and buttons that input leaves.
#include "platform/locale/utf8_text.h"
#include "platform/time/clock.h"
#include "platform/window/desktop.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// Bit 7: down; bit 0: toggled. Written by the routing, read by anyone.
std::atomic<uint8_t> gKeys[256];

bool IsDown(UINT key) { return gKeys[key & 0xFF].load() & 0x80; }

void SetDown(UINT key, bool down) {
  std::atomic<uint8_t> &state = gKeys[key & 0xFF];
  const uint8_t before = state.load();
  const bool press = down && !(before & 0x80);
  state.store(uint8_t((down ? 0x80 : 0) | ((before & 1) ^ (press ? 1 : 0))));
}

WPARAM PointerKeys() {
  WPARAM keys = 0;
  if (IsDown(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (IsDown(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (IsDown(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (IsDown(VK_SHIFT)) keys |= MK_SHIFT;
  if (IsDown(VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

bool Contains(const RECT &r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A minimised window keeps its place but is not shown: it takes nothing.
bool Takes(const Window &w) { return (w.style & WS_VISIBLE) && !(w.style & (WS_DISABLED | WS_MINIMIZE)); }

// Under the window lock: the innermost visible enabled window of the list
// (front to back) that holds the point, given in the list's coordinates.
HWND Under(const std::vector<HWND> &list, POINT point) {
  for (HWND h : list) {
    const Window *w = FindWindow(h);
    if (!w || !Takes(*w) || !Contains(w->rect, point)) continue;
    // Children lie in the client area only.
    const POINT inClient{point.x - w->rect.left - w->frame.left, point.y - w->rect.top - w->frame.top};
    const HWND inside = Contains(ClientBox(*w), inClient) ? Under(w->children, inClient) : 0;
    return inside ? inside : h;
  }
  return 0;
}

void Queue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT point) {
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

void RoutePointer(const InputEvent &e) {
  SetLastPointerPosition(e.point);
  const bool button = e.kind == InputEvent::Kind::kButtonDown || e.kind == InputEvent::Kind::kButtonUp;
  const bool down = e.kind == InputEvent::Kind::kButtonDown;
  if (button) SetDown(ButtonKey(e.button), down);
  const UINT message = e.kind == InputEvent::Kind::kPointerMove ? WM_MOUSEMOVE
                       : e.kind == InputEvent::Kind::kWheel     ? WM_MOUSEWHEEL
                                                                : ButtonMessage(e.button, down);
  const LPARAM screen = PackWords(e.point.x, e.point.y);
  HWND target = GetCapture();
  int hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(e.point);
    if (!target) return;
    hit = int(SendMessage(target, WM_NCHITTEST, 0, screen));
    if (hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) return;
    if (down && ActivateOnPress(target, hit, message)) return;
  }
  if (message == WM_MOUSEWHEEL) {
    Queue(target, WM_MOUSEWHEEL, WPARAM(uint32_t(e.wheelDelta) << 16 | (PointerKeys() & 0xFFFF)), screen, e.point);
    return;
  }
  if (hit != HTCLIENT) {
    Queue(target, FrameMessage(message), WPARAM(hit), screen, e.point);
    return;
  }
  POINT client = e.point;
  ScreenToClient(target, &client);
  Queue(target, message, PointerKeys(), PackWords(client.x, client.y), e.point);
}

void RouteKey(const InputEvent &e) {
  const bool down = e.kind == InputEvent::Kind::kKeyDown;
  const bool wasDown = IsDown(e.virtualKey);
  SetDown(e.virtualKey, down);
  const HWND focus = GetFocus();
  if (!focus) return;
  uint32_t bits = 1 | (e.scanCode & 0xFF) << 16;
  if (wasDown) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  // With Alt down (and Control not), keys are system keys.
  const bool system = IsDown(VK_MENU) && !IsDown(VK_CONTROL);
  if (system) bits |= 1u << 29;
  const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  Queue(focus, message, WPARAM(e.virtualKey & 0xFF), LPARAM(bits), LastPointerPosition());
}

// The character as the focus window reads it: UTF-16 units for a Unicode
// window, else the bytes of the engine's code page.
void RouteText(const InputEvent &e) {
  const HWND focus = GetFocus();
  if (!focus || e.character > 0x10FFFF || (e.character >= 0xD800 && e.character <= 0xDFFF)) return;
  char16_t units[2];
  int count = 1;
  if (e.character < 0x10000) {
    units[0] = char16_t(e.character);
  } else {
    const char32_t above = e.character - 0x10000;
    units[0] = char16_t(0xD800 + (above >> 10));
    units[1] = char16_t(0xDC00 + (above & 0x3FF));
    count = 2;
  }
  const POINT at = LastPointerPosition();
  if (IsWindowUnicode(focus)) {
    for (int i = 0; i < count; ++i) Queue(focus, WM_CHAR, WPARAM(units[i]), 1, at);
    return;
  }
  for (char byte : Utf8ToCodePage(WideToUtf8(units, size_t(count))))
    Queue(focus, WM_CHAR, WPARAM(uint8_t(byte)), 1, at);
}
}  // namespace
}  // namespace window_detail

using namespace window_detail;

HWND WindowFromPoint(POINT point) {
  std::lock_guard<std::mutex> hold(WindowLock());
  return Under(TopLevelOrder(), point);
}

int16_t GetKeyState(int virtualKey) {
  const uint8_t state = gKeys[virtualKey & 0xFF].load();
  return int16_t((state & 0x80 ? 0x8000 : 0) | (state & 1));
}

void RouteInput(const InputEvent &e) {
  switch (e.kind) {
    case InputEvent::Kind::kKeyDown:
    case InputEvent::Kind::kKeyUp: RouteKey(e); return;
    case InputEvent::Kind::kText: RouteText(e); return;
    default: RoutePointer(e); return;
  }
}
}  // namespace platform
