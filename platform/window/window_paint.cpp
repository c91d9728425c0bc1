// Painting a window: BeginPaint takes its update region and answers a
// device context clipped to it, after WM_ERASEBKGND when erasing was
// asked; EndPaint lets the context go. UpdateWindow paints at once instead
// of waiting for the retrieval that would make WM_PAINT.
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;

// Under the window lock: the window and the windows inside it whose update
// region is not empty, a parent before its children.
void CollectInvalid(const Window &w, std::vector<HWND> *out) {
  if (!w.update.Empty()) out->push_back(w.handle);
  for (HWND h : w.children)
    if (const Window *child = FindWindow(h)) CollectInvalid(*child, out);
}

bool HasUpdate(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  return w && !w->update.Empty();
}
}  // namespace

LRESULT EraseBackground(HWND window, HDC dc) {
  HBRUSH brush;
  RECT client;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    const Window *w = FindWindow(window);
    if (!w) return 0;
    brush = HBRUSH(w->windowClass->background);
    client = ClientBox(*w);
  }
  if (!brush) return 0;
  const HRGN area = CreateRectRgnIndirect(&client);
  const bool filled = area && FillRgn(dc, area, brush);
  if (area) DeleteObject(area);
  return filled ? 1 : 0;
}
}  // namespace window_detail

using namespace window_detail;

HDC BeginPaint(HWND window, PAINTSTRUCT *paint) {
  if (!paint) return 0;
  HDC dc;
  bool erase;
  RECT box;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(window);
    if (!w) return 0;
    erase = w->updateErase;
    const Region taken = TakeUpdate(*w);
    box = taken.Box();
    dc = WindowDc(*w, &taken);
  }
  if (!dc) return 0;
  const bool stillToErase = erase && SendMessage(window, WM_ERASEBKGND, WPARAM(dc), 0) == 0;
  *paint = PAINTSTRUCT{dc, stillToErase, box};
  return dc;
}

bool EndPaint(HWND window, const PAINTSTRUCT *paint) { return paint && ReleaseDC(window, paint->hdc) == 1; }

bool UpdateWindow(HWND window) {
  std::vector<HWND> invalid;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    const Window *w = FindWindow(window);
    if (!w) return false;
    CollectInvalid(*w, &invalid);
  }
  // A window's painting may have painted or validated those after it.
  for (HWND h : invalid)
    if (HasUpdate(h)) SendMessage(h, WM_PAINT, 0, 0);
  return true;
}
}  // namespace platform
