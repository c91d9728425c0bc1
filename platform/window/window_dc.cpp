// Device contexts of windows: contexts on the top-level window's surface
// whose device coordinates are the window's client coordinates and whose
// visible part is what drawing in the window may reach, worked out when
// the context is made. The layer lists the contexts it gave out, so that
// ReleaseDC deletes only those.
//
// GetDC(0) answers a context on a scratch surface of the primary screen's
// size that nothing shows: what is drawn on the composed screen itself
// would go at its next composition. A window that has no surface (a top-level window of
// no size) gets a context on that scratch surface with nothing visible.
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;
using gdi_detail::Surface;

struct GivenDc {
  HDC dc;
  HWND window;  // 0: the screen
};

// Under the window lock: the contexts given out and not yet released.
std::vector<GivenDc> &GivenDcs() {
  static std::vector<GivenDc> *given = new std::vector<GivenDc>;
  return *given;
}

// Made once, at the primary screen's size; null when it could not be.
const std::shared_ptr<Surface> &ScratchSurface() {
  static const std::shared_ptr<Surface> scratch =
      Surface::Make(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 32);
  return scratch;
}

// Under the window lock: enters a context made for the window in the list,
// or deletes it when the list cannot take it.
HDC Give(HDC dc, HWND window) {
  if (!dc) return 0;
  try {
    GivenDcs().push_back(GivenDc{dc, window});
  } catch (const std::bad_alloc &) {
    DeleteDC(dc);
    return 0;
  }
  return dc;
}
}  // namespace

HDC WindowDc(Window &window, const Region *limit) {
  std::shared_ptr<Surface> surface = TopLevelOf(window).surface;
  Region visible = VisibleRegion(window);
  if (limit) visible.Intersect(*limit);
  if (!surface) {
    surface = ScratchSurface();
    visible.Clear();
  }
  return Give(gdi_detail::CreateSurfaceDc(std::move(surface), 32, OffsetInTop(window), &visible), window.handle);
}
}  // namespace window_detail

using namespace window_detail;

HDC GetDC(HWND window) {
  if (!window) {
    const std::shared_ptr<gdi_detail::Surface> &scratch = ScratchSurface();
    const HDC dc = gdi_detail::CreateSurfaceDc(scratch, 32, POINT{0, 0}, nullptr);
    std::lock_guard<std::mutex> hold(WindowLock());
    return Give(dc, 0);
  }
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  return w ? WindowDc(*w, nullptr) : 0;
}

int ReleaseDC(HWND window, HDC dc) {
  std::lock_guard<std::mutex> hold(WindowLock());
  std::vector<GivenDc> &given = GivenDcs();
  for (auto it = given.begin(); it != given.end(); ++it) {
    if (it->dc != dc || it->window != window) continue;
    given.erase(it);
    return DeleteDC(dc) ? 1 : 0;
  }
  return 0;
}
}  // namespace platform
