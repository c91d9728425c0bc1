// Scrolling a window's pixels on its top-level window's surface. Only the
// visible part moves and only the visible part is written: the pixels of
// the scroll rect's visible part land (dx, dy) away, on the visible part
// inside the clip rect. Those destinations now show what their sources
// showed, so they are as valid as their sources were; what the move leaves
// uncovered in the scroll rect is what the caller is told to redraw.
#include <cstring>

#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;
using gdi_detail::Surface;

// Copies into each pixel of `target` (client coordinates, on the surface
// at `origin`) the pixel (dx, dy) before it. The sources are read before
// anything is written, as the two overlap.
void MovePixels(Surface &surface, const Region &target, int dx, int dy, POINT origin) {
  if (target.Empty()) return;
  Region source(target);
  source.Offset(-dx, -dy);
  const RECT box = source.Box();
  const int width = box.right - box.left;
  std::vector<uint32_t> saved(size_t(width) * size_t(box.bottom - box.top));
  for (int y = box.top; y < box.bottom; ++y)
    std::memcpy(&saved[size_t(y - box.top) * width], surface.Row(origin.y + y) + origin.x + box.left,
                size_t(width) * 4);
  int count;
  const pixman_box32_t *boxes = target.Boxes(&count);
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t &b = boxes[i];
    for (int y = b.y1; y < b.y2; ++y)
      std::memcpy(surface.Row(origin.y + y) + origin.x + b.x1,
                  &saved[size_t(y - dy - box.top) * width + size_t(b.x1 - dx - box.left)], size_t(b.x2 - b.x1) * 4);
  }
  const pixman_box32_t *moved = target.Extents();
  surface.NoteDrawn(pixman_box32_t{moved->x1 + origin.x, moved->y1 + origin.y, moved->x2 + origin.x,
                                   moved->y2 + origin.y});
}

// Under the window lock: scrolls and answers the area left uncovered.
Region Scroll(Window &w, int dx, int dy, const RECT *scroll, const RECT *clip, UINT flags) {
  const RECT box = ClientBox(w);
  const int width = box.right, height = box.bottom;
  // A move of the whole size or more moves everything out: so does a move
  // of exactly that size, which keeps the offsets below in range.
  dx = std::clamp(dx, -width, width);
  dy = std::clamp(dy, -height, height);
  const Region client(RECT{0, 0, width, height});
  Region source(client), clipArea(client);
  if (scroll) source.IntersectRect(*scroll);
  if (clip) clipArea.IntersectRect(*clip);
  const Region visible = VisibleRegion(w);
  Region moved(source);
  moved.Intersect(visible);
  moved.Offset(dx, dy);
  moved.Intersect(clipArea);
  moved.Intersect(visible);
  if (const std::shared_ptr<Surface> &surface = TopLevelOf(w).surface) MovePixels(*surface, moved, dx, dy, OffsetInTop(w));

  Region carried(w.update);
  carried.Intersect(source);
  carried.Offset(dx, dy);
  carried.Intersect(moved);
  Region update(w.update);
  update.Subtract(moved);
  update.Unite(carried);
  SetUpdate(w, std::move(update));

  Region uncovered(source);
  uncovered.Intersect(clipArea);
  uncovered.Intersect(visible);
  uncovered.Subtract(moved);
  if (flags & SW_INVALIDATE) AddUpdate(w, uncovered, flags & SW_ERASE);
  return uncovered;
}
}  // namespace
}  // namespace window_detail

using namespace window_detail;

int ScrollWindowEx(HWND window, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN updateOut,
                   RECT *updateRectOut, UINT flags) {
  gdi_detail::RegionObject *out = nullptr;
  if (updateOut && !(out = gdi_detail::Find<gdi_detail::RegionObject>(updateOut))) return ERROR;
  gdi_detail::Region uncovered;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(window);
    if (!w) return ERROR;
    uncovered = Scroll(*w, dx, dy, scroll, clip, flags);
  }
  if (updateRectOut) *updateRectOut = uncovered.Box();
  const int kind = uncovered.Kind();
  if (out) out->region = std::move(uncovered);
  return kind;
}
}  // namespace platform
