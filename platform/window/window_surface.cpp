// Backing surfaces of top-level windows, and what a change of a window's
// place or visibility leaves to be drawn.
//
// A top-level window's surface is the size of the window; when the size
// changes it is made afresh, the pixels where old and new overlap kept and
// the rest 0. Top-level windows are composed from their own surfaces, so
// one that moves, hides or shows uncovers nothing in another. A child
// draws into its top-level window's surface: when it hides or moves, the
// part of its parent it covered is invalidated (and with it the parts of
// the siblings under it); a window that is shown, sized, or, as a child,
// moved is invalidated whole. A hidden window has nothing to paint, and
// what lies off every monitor is never asked for: a top-level window that
// moves is asked only for what came onto the desktop.
#include <cstring>

#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;
using gdi_detail::Surface;

int32_t WidthOf(const RECT &r) { return r.right - r.left; }
int32_t HeightOf(const RECT &r) { return r.bottom - r.top; }

// Under the window lock: gives the top-level window a surface of its size,
// with what the old one held where they overlap. A window of no size has
// none.
void FitSurface(Window &w) {
  std::shared_ptr<Surface> fresh = Surface::Make(WidthOf(w.rect), HeightOf(w.rect), 32);
  if (fresh) fresh->damage = std::make_unique<gdi_detail::SurfaceDamage>(&DesktopChanged());
  if (fresh && w.surface) {
    const int width = std::min(fresh->width, w.surface->width);
    const int height = std::min(fresh->height, w.surface->height);
    for (int y = 0; y < height; ++y) std::memcpy(fresh->Row(y), w.surface->Row(y), size_t(width) * 4);
  }
  w.surface = std::move(fresh);
}
}  // namespace

void MakeSurface(Window &window) {
  if (!window.parent) FitSurface(window);
}

Region OnDesktop(const Window &window) {
  Region part = DesktopRegion();
  const POINT origin = ClientOrigin(window);
  part.Offset(-origin.x, -origin.y);
  part.IntersectRect(ClientBox(window));
  return part;
}

void NotePlaced(Window &window, const RECT &oldRect, bool wasShown) {
  const bool shown = IsShown(window);
  const bool sized = WidthOf(oldRect) != WidthOf(window.rect) || HeightOf(oldRect) != HeightOf(window.rect);
  const bool moved = oldRect.left != window.rect.left || oldRect.top != window.rect.top;
  if (!window.parent && sized) FitSurface(window);
  if (!window.parent && (wasShown || shown)) {
    // Restacking changes nothing else: the place is composed again anyway.
    NoteScreenDamage(oldRect);
    NoteScreenDamage(window.rect);
  }
  if (!shown) ClearUpdates(window);
  if (window.parent && wasShown && (!shown || moved || sized)) {
    Window *parent = FindWindow(window.parent);
    if (parent && IsShown(*parent)) {
      Region uncovered(oldRect);
      if (shown) uncovered.Subtract(Region(window.rect));
      uncovered.Intersect(OnDesktop(*parent));
      AddUpdate(*parent, uncovered, true);
    }
  }
  if (!shown) return;
  if (!wasShown || sized || (moved && window.parent)) DrawFrame(window);
  if (!wasShown || sized || (moved && window.parent)) {
    AddUpdate(window, OnDesktop(window), true);
  } else if (moved) {
    // A top-level window's surface moves with it: only what came onto the
    // desktop is new.
    Region before = DesktopRegion();
    before.IntersectRect(oldRect);
    before.Offset(-oldRect.left, -oldRect.top);
    Region arrived = OnDesktop(window);
    arrived.Subtract(before);
    AddUpdate(window, arrived, true);
  }
}

void RepaintDesktop() {
  RemakeDesktopFrame();
  std::lock_guard<std::mutex> hold(WindowLock());
  for (HWND h : TopLevelOrder())
    if (Window *w = FindWindow(h); w && IsShown(*w)) AddUpdate(*w, OnDesktop(*w), true);
}

std::shared_ptr<Surface> WindowSurface(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  return w ? TopLevelOf(*w).surface : nullptr;
}
}  // namespace window_detail
}  // namespace platform
