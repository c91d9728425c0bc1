// How windows stand to each other, and where they are on the screen.
// A child's place is kept in its parent's client coordinates; a window's
// client area lies inside its frame.
#include <algorithm>

#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
// Sums the rect corner and frame inset of the window and of each ancestor, since a child's rect
// counts from its parent's client area. A top-level window at (100, 50) with a frame of 4 left and
// 24 top gives (104, 74); a frameless child at (10, 10) in it gives (114, 84). The caller holds
// the window lock, as the parent chain is read throughout.
POINT ClientOrigin(const Window &w) {
  POINT origin{w.rect.left + w.frame.left, w.rect.top + w.frame.top};
  for (const Window *p = w.parent ? FindWindow(w.parent) : nullptr; p;
       p = p->parent ? FindWindow(p->parent) : nullptr) {
    origin.x += p->rect.left + p->frame.left;
    origin.y += p->rect.top + p->frame.top;
  }
  return origin;
}

namespace {

// Under the window lock: the neighbour of the window in its sibling list.
HWND Sibling(const Window &w, UINT relation) {
  const std::vector<HWND> &siblings = SiblingsOf(w);
  if (siblings.empty()) return 0;
  if (relation == GW_HWNDFIRST) return siblings.front();
  if (relation == GW_HWNDLAST) return siblings.back();
  // A handle that is not in the list gives at == size, which both range checks below turn into 0.
  const size_t at = size_t(std::find(siblings.begin(), siblings.end(), w.handle) - siblings.begin());
  if (relation == GW_HWNDNEXT) return at + 1 < siblings.size() ? siblings[at + 1] : 0;
  return at > 0 && at < siblings.size() ? siblings[at - 1] : 0;
}

// Takes the window lock, which is not recursive, so neither conversion built on it may be called
// with that lock held. A stale window leaves the point as it was.
bool MovePoint(HWND window, POINT *point, int sign) {
  if (!point) return false;
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return false;
  const POINT origin = ClientOrigin(*w);
  point->x += sign * origin.x;
  point->y += sign * origin.y;
  return true;
}
}  // namespace
}  // namespace window_detail

using namespace window_detail;

HWND GetParent(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return 0;
  // A parent goes before an owner; the owner is answered only for a WS_POPUP window.
  if (w->parent) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND GetWindow(HWND window, UINT relation) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return 0;
  switch (relation) {
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? 0 : w->children.front();
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: return Sibling(*w, relation);
    default: return 0;
  }
}

bool IsChild(HWND parent, HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w || !FindWindow(parent)) return false;
  // Starts at the parent, so a window is not its own child. The walk relies on every ancestor
  // handle being live while the lock is held.
  for (HWND up = w->parent; up; up = FindWindow(up)->parent)
    if (up == parent) return true;
  return false;
}

bool EnumThreadWindows(uint32_t threadId, WNDENUMPROC proc, LPARAM context) {
  if (!proc) return false;
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    for (HWND h : TopLevelOrder())
      if (FindWindow(h)->thread == threadId) windows.push_back(h);
  }
  // The callback runs on a copy of the list with the lock released, because it may call functions
  // that take the lock or destroy windows; those gone by their turn are skipped.
  for (HWND h : windows)
    if (IsWindow(h) && !proc(h, context)) break;
  return !windows.empty();
}

bool EnumWindows(WNDENUMPROC proc, LPARAM context) {
  if (!proc) return false;
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    windows = TopLevelOrder();
  }
  for (HWND h : windows)
    if (IsWindow(h) && !proc(h, context)) break;
  // True when there were windows to list, even if the callback stopped early.
  return !windows.empty();
}

bool GetWindowRect(HWND window, RECT *rect) {
  if (!rect) return false;
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return false;
  const POINT client = ClientOrigin(*w);
  // Steps back from the client origin by the window's own frame: (104, 74) less (4, 24) is the
  // outer corner (100, 50).
  const POINT origin{client.x - w->frame.left, client.y - w->frame.top};
  *rect = RECT{origin.x, origin.y, origin.x + w->rect.right - w->rect.left, origin.y + w->rect.bottom - w->rect.top};
  return true;
}

bool GetClientRect(HWND window, RECT *rect) {
  if (!rect) return false;
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return false;
  *rect = ClientBox(*w);
  return true;
}

bool ClientToScreen(HWND window, POINT *point) { return MovePoint(window, point, 1); }

bool ScreenToClient(HWND window, POINT *point) { return MovePoint(window, point, -1); }
}  // namespace platform
