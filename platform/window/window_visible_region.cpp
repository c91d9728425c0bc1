// Where a window's drawing lands: its place on its top-level window's
// surface and the part of its client area that drawing reaches. Top-level
// windows each have a surface of their own, so they never clip each other;
// inside one, a window is clipped to the client areas of the windows it
// lies in, by its WS_CLIPCHILDREN children, and, for itself and each window
// it lies in that has WS_CLIPSIBLINGS, by the visible siblings above.
#include "platform/window/window_internal.h"

namespace platform::window_detail {
namespace {
using gdi_detail::Region;

// A child's rect in its parent's client coordinates, moved by the parent's
// own place on the surface.
RECT PlacedRect(const RECT &rect, POINT origin) {
  return RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

// Takes from the area (surface coordinates) the visible windows of the
// list that stand before `stop` (all of them for stop 0); the list's
// rects are in the client coordinates of the window at origin.
void CutWindowsAbove(Region &area, const std::vector<HWND> &list, HWND stop, POINT origin) {
  for (HWND h : list) {
    if (h == stop) return;
    const Window *other = FindWindow(h);
    if (other && (other->style & WS_VISIBLE)) area.Subtract(Region(PlacedRect(other->rect, origin)));
  }
}
}  // namespace

bool IsShown(const Window &window) {
  for (const Window *w = &window; w; w = w->parent ? FindWindow(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

Window &TopLevelOf(Window &window) {
  Window *w = &window;
  while (w->parent) w = FindWindow(w->parent);
  return *w;
}

POINT OffsetInTop(const Window &window) {
  POINT origin{window.frame.left, window.frame.top};
  for (const Window *w = &window; w->parent;) {
    const Window *parent = FindWindow(w->parent);
    origin.x += w->rect.left + parent->frame.left;
    origin.y += w->rect.top + parent->frame.top;
    w = parent;
  }
  return origin;
}

Region VisibleRegion(const Window &window) {
  if (!IsShown(window)) return Region();
  const POINT origin = OffsetInTop(window);
  Region area(PlacedRect(ClientBox(window), origin));
  if (window.style & WS_CLIPCHILDREN) CutWindowsAbove(area, window.children, 0, origin);
  for (const Window *w = &window; w->parent;) {
    const Window *parent = FindWindow(w->parent);
    const POINT parentOrigin = OffsetInTop(*parent);
    area.IntersectRect(PlacedRect(ClientBox(*parent), parentOrigin));
    if (w->style & WS_CLIPSIBLINGS) CutWindowsAbove(area, parent->children, w->handle, parentOrigin);
    w = parent;
  }
  area.Offset(-origin.x, -origin.y);
  return area;
}
}  // namespace platform::window_detail
