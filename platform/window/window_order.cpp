// Stacking, place and visibility.
//
// Top-level windows stand front to back in one list of two bands: top-most
// windows above the others. A window always stands above the windows that
// own it, and in its owner's band or above it: raising an owner raises the
// windows it owns with it, raising an owned window to the top of its band
// brings its owners along just behind it (unless SWP_NOOWNERZORDER).
// Children stand front to back among their parent's children.
//
// SetWindowPos tells the window WM_WINDOWPOSCHANGING, whose procedure may
// change the request, applies it, and tells WM_WINDOWPOSCHANGED with
// SWP_NOMOVE and SWP_NOSIZE set where nothing moved; the default procedure
// turns that into WM_MOVE and WM_SIZE.
#include <algorithm>

#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
std::vector<HWND> &Order() {
  static std::vector<HWND> *order = new std::vector<HWND>;
  return *order;
}

bool IsTopmost(HWND handle) {
  const Window *w = FindWindow(handle);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Index of the first normal window (the end of the top-most band).
size_t BandEnd(const std::vector<HWND> &order) {
  size_t i = 0;
  while (i < order.size() && IsTopmost(order[i])) ++i;
  return i;
}

size_t IndexOf(const std::vector<HWND> &list, HWND handle) {
  return size_t(std::find(list.begin(), list.end(), handle) - list.begin());
}

void Erase(std::vector<HWND> &list, HWND handle) {
  list.erase(std::remove(list.begin(), list.end(), handle), list.end());
}

// Sets or clears top-most on the window and the windows it owns.
void SetBand(HWND handle, bool topmost) {
  Window *w = FindWindow(handle);
  if (!w) return;
  w->exStyle = topmost ? w->exStyle | WS_EX_TOPMOST : w->exStyle & ~WS_EX_TOPMOST;
  for (HWND other : Order())
    if (const Window *o = FindWindow(other); o && o->owner == handle) SetBand(other, topmost);
}

// Moves each owned window that stands behind its owner to just above it,
// until none does.
void KeepOwnedAbove(std::vector<HWND> &order) {
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 0; i < order.size() && !moved; ++i) {
      const Window *w = FindWindow(order[i]);
      if (!w->owner) continue;
      const size_t owner = IndexOf(order, w->owner);
      if (owner >= i) continue;
      const HWND handle = order[i];
      order.erase(order.begin() + ptrdiff_t(i));
      order.insert(order.begin() + ptrdiff_t(owner), handle);
      moved = true;
    }
  }
}

void PlaceTopLevel(Window &w, HWND insertAfter, bool moveOwners) {
  std::vector<HWND> &order = Order();
  Erase(order, w.handle);
  if (insertAfter == HWND_TOPMOST) SetBand(w.handle, true);
  if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) {
    if (!w.owner || !IsTopmost(w.owner)) SetBand(w.handle, false);
  }
  // Windows it owns may have changed band with it.
  std::stable_partition(order.begin(), order.end(), IsTopmost);
  const bool topmost = w.exStyle & WS_EX_TOPMOST;
  const size_t bandStart = topmost ? 0 : BandEnd(order);
  const size_t bandEnd = topmost ? BandEnd(order) : order.size();
  size_t at = bandStart;
  if (insertAfter == HWND_BOTTOM) {
    at = bandEnd;
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    const size_t after = IndexOf(order, insertAfter);
    at = after < order.size() ? std::clamp(after + 1, bandStart, bandEnd) : bandStart;
  }
  order.insert(order.begin() + ptrdiff_t(at), w.handle);
  // Raised to the top, its owners follow just behind when they stand in
  // the same band.
  const bool raised = insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
  size_t behind = at + 1;
  for (HWND owner = w.owner; raised && moveOwners && owner; owner = FindWindow(owner)->owner) {
    if (IsTopmost(owner) != topmost) break;
    Erase(order, owner);
    behind = std::min(behind, order.size());
    order.insert(order.begin() + ptrdiff_t(behind), owner);
    behind = IndexOf(order, owner) + 1;
  }
  KeepOwnedAbove(order);
}

void PlaceChild(Window &w, HWND insertAfter) {
  std::vector<HWND> &siblings = SiblingsOf(w);
  Erase(siblings, w.handle);
  size_t at = 0;
  if (insertAfter == HWND_BOTTOM) {
    at = siblings.size();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    const size_t after = IndexOf(siblings, insertAfter);
    at = after < siblings.size() ? after + 1 : 0;
  }
  siblings.insert(siblings.begin() + ptrdiff_t(at), w.handle);
}

int32_t Width(const RECT &r) { return r.right - r.left; }
int32_t Height(const RECT &r) { return r.bottom - r.top; }

// Under the window lock: applies the request. Answers false for a stale
// handle; sets SWP_NOMOVE and SWP_NOSIZE in pos->flags where nothing moved.
bool Apply(WINDOWPOS *pos) {
  Window *w = FindWindow(pos->hwnd);
  if (!w) return false;
  const RECT oldRect = w->rect;
  const bool wasShown = IsShown(*w);
  RECT r = w->rect;
  if (!(pos->flags & SWP_NOMOVE)) r = RECT{pos->x, pos->y, pos->x + Width(r), pos->y + Height(r)};
  if (!(pos->flags & SWP_NOSIZE)) r = RECT{r.left, r.top, r.left + std::max(0, pos->cx), r.top + std::max(0, pos->cy)};
  if (!(pos->flags & SWP_NOZORDER)) {
    if (w->parent)
      PlaceChild(*w, pos->hwndInsertAfter);
    else
      PlaceTopLevel(*w, pos->hwndInsertAfter, !(pos->flags & SWP_NOOWNERZORDER));
  }
  if (pos->flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (pos->flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  if (r.left == w->rect.left && r.top == w->rect.top) pos->flags |= SWP_NOMOVE;
  if (Width(r) == Width(w->rect) && Height(r) == Height(w->rect)) pos->flags |= SWP_NOSIZE;
  w->rect = r;
  NotePlaced(*w, oldRect, wasShown);
  pos->x = r.left;
  pos->y = r.top;
  pos->cx = Width(r);
  pos->cy = Height(r);
  return true;
}

// The place a show command gives the window: its show state bits, and the
// work area of its monitor when maximised; false when the place stays.
bool ShowState(Window &w, int command, RECT *place) {
  const uint32_t state = w.style & (WS_MINIMIZE | WS_MAXIMIZE);
  uint32_t wanted = state;
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: wanted = WS_MINIMIZE; break;
    case SW_SHOWMAXIMIZED: wanted = WS_MAXIMIZE; break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE: wanted = 0; break;
    default: return false;
  }
  if (wanted == state) return false;
  if (!state) w.restore = w.rect;
  w.style = (w.style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | wanted;
  *place = w.restore;
  if (wanted == WS_MAXIMIZE && !w.parent) {
    MONITORINFO info{};
    if (GetMonitorInfo(MonitorFromRect(&w.restore, MONITOR_DEFAULTTONEAREST), &info)) *place = info.rcWork;
  }
  return true;
}

bool Activates(int command) {
  return command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED || command == SW_SHOWMINIMIZED ||
         command == SW_RESTORE;
}
}  // namespace

std::vector<HWND> &TopLevelOrder() { return Order(); }

std::vector<HWND> &SiblingsOf(const Window &window) {
  if (window.parent) return FindWindow(window.parent)->children;
  return Order();
}

void StackNewWindow(Window &window) {
  if (window.parent) {
    SiblingsOf(window).insert(SiblingsOf(window).begin(), window.handle);
    return;
  }
  std::vector<HWND> &order = Order();
  const size_t at = (window.exStyle & WS_EX_TOPMOST) ? 0 : BandEnd(order);
  order.insert(order.begin() + ptrdiff_t(at), window.handle);
}

void UnstackWindow(const Window &window) {
  if (window.parent) {
    if (Window *parent = FindWindow(window.parent)) Erase(parent->children, window.handle);
    return;
  }
  Erase(Order(), window.handle);
}
}  // namespace window_detail

using namespace window_detail;

namespace {
thread_local uint32_t tLastError = 0;

bool Fail(uint32_t error) {
  tLastError = error;
  return false;
}
}  // namespace

uint32_t GetLastError() { return tLastError; }

bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags) {
  if (!IsWindow(window)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
  SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  pos.hwnd = window;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    if (!Apply(&pos)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

bool ShowWindow(HWND window, int command) {
  bool wasVisible;
  RECT place{};
  bool moves;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(window);
    if (!w) return false;
    wasVisible = w->style & WS_VISIBLE;
    if (command == SW_HIDE && !wasVisible) return false;
    moves = command != SW_HIDE && ShowState(*w, command, &place);
  }
  if (command == SW_HIDE) {
    SendMessage(window, WM_SHOWWINDOW, 0, 0);
    SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    return wasVisible;
  }
  if (!wasVisible) SendMessage(window, WM_SHOWWINDOW, 1, 0);
  UINT flags = SWP_SHOWWINDOW;
  if (!moves) flags |= SWP_NOMOVE | SWP_NOSIZE;
  if (!Activates(command)) flags |= SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(window, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top, flags);
  if (Activates(command) && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) SetActiveWindow(window);
  return wasVisible;
}

bool IsWindowVisible(HWND window) {
  std::lock_guard<std::mutex> hold(WindowLock());
  const Window *w = FindWindow(window);
  if (!w) return false;
  for (; w; w = w->parent ? FindWindow(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}
}  // namespace platform
