// Update regions: what each window still has to draw, in its client
// coordinates. Each queue counts the windows of its thread whose region is
// not empty; a window that becomes invalid marks QS_PAINT on its queue and
// wakes its thread, whose next retrieval then makes WM_PAINT for it.
#include <algorithm>

#include "platform/threads/os_thread.h"
#include "platform/time/clock.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;

// Under the window lock: the first window of the list, or inside it, in
// stacking order and a parent before its children, that belongs to the
// thread, that the filter takes and whose update region is not empty.
HWND FirstToPaint(const std::vector<HWND> &list, uint32_t thread, const MessageFilter &filter) {
  for (HWND h : list) {
    const Window *w = FindWindow(h);
    if (!w) continue;
    if (w->thread == thread && !w->update.Empty() && filter.TakesWindow(h)) return h;
    if (HWND inside = FirstToPaint(w->children, thread, filter)) return inside;
  }
  return 0;
}

// Under the window lock: a context to erase the background of the window
// with, when an erase is pending and the region is not empty; the pending
// erase is taken.
HDC TakeErase(Window &w) {
  if (!w.updateErase || w.update.Empty()) return 0;
  w.updateErase = false;
  return WindowDc(w, &w.update);
}

// Sends WM_ERASEBKGND with the context and releases it.
void SendErase(HWND window, HDC dc) {
  if (!dc) return;
  SendMessage(window, WM_ERASEBKGND, WPARAM(dc), 0);
  ReleaseDC(window, dc);
}

// The pixels two rects share; empty (right <= left or bottom <= top) when
// they share none.
RECT Overlap(const RECT &a, const RECT &b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Under the window lock: adds the area, which lies in the client area, to
// the update regions of the window and of its visible children under it.
void AddClientUpdate(Window &window, Region area, bool erase) {
  if (area.Empty()) return;
  if (!window.children.empty()) {
    Region own(area);
    for (HWND h : window.children) {
      Window *child = FindWindow(h);
      if (!child || !(child->style & WS_VISIBLE)) continue;
      Region under(area);
      under.IntersectRect(child->rect);
      if (under.Empty()) continue;
      if (window.style & WS_CLIPCHILDREN) own.Subtract(under);
      under.Offset(-child->rect.left - child->frame.left, -child->rect.top - child->frame.top);
      AddUpdate(*child, under, erase);
    }
    if (own.Empty()) return;
    area.Swap(own);
  }
  if (!window.update.Empty()) area.Unite(window.update);
  SetUpdate(window, std::move(area));
  if (erase) window.updateErase = true;
}

// Adds to a visible window what `part` answers of its client box (client
// coordinates): the part of the client area to paint.
template <typename Part>
bool Invalidate(HWND window, bool erase, const Part &part) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return false;
  if (IsShown(*w)) AddClientUpdate(*w, part(ClientBox(*w)), erase);
  return true;
}

// Takes the area (all of it when null) from the window's own region.
bool Validate(HWND window, const Region *area) {
  std::lock_guard<std::mutex> hold(WindowLock());
  Window *w = FindWindow(window);
  if (!w) return false;
  Region rest;
  if (area) {
    rest = w->update;
    rest.Subtract(*area);
  }
  SetUpdate(*w, std::move(rest));
  return true;
}

// The region of a region handle, or null for a bad one.
const Region *RegionOf(HRGN region) {
  const gdi_detail::RegionObject *object = gdi_detail::Find<gdi_detail::RegionObject>(region);
  return object ? &object->region : nullptr;
}
}  // namespace

namespace {
// Under the window lock, after the window's update region changed from
// one that was (or was not) empty: the queue's count of windows to paint,
// and the wake-up of a thread whose window became invalid.
void NoteUpdateChange(Window &window, bool was) {
  const bool is = !window.update.Empty();
  if (!is) window.updateErase = false;
  if (was == is) return;
  MessageQueue &q = *window.queue;
  {
    std::lock_guard<FutexLock> hold(q.lock);
    q.paintWindows += is ? 1 : -1;
    if (is) NoteArrival(q, QS_PAINT);
  }
  // The window's own thread sees what arrived at its next wait.
  if (is && window.thread != OsThreadId()) WakeQueue(q);
}
}  // namespace

void SetUpdate(Window &window, Region region) {
  const bool was = !window.update.Empty();
  window.update = std::move(region);
  NoteUpdateChange(window, was);
}

Region TakeUpdate(Window &window) {
  const bool was = !window.update.Empty();
  Region taken;
  taken.Swap(window.update);
  NoteUpdateChange(window, was);
  return taken;
}

void AddUpdate(Window &window, const Region &area, bool erase) {
  Region part(area);
  part.IntersectRect(ClientBox(window));
  AddClientUpdate(window, std::move(part), erase);
}

void ClearUpdates(Window &window) {
  SetUpdate(window, Region());
  for (HWND h : window.children)
    if (Window *child = FindWindow(h)) ClearUpdates(*child);
}

bool TakePaint(const MessageFilter &filter, MSG *msg) {
  if (!filter.TakesMessage(WM_PAINT)) return false;
  std::lock_guard<std::mutex> hold(WindowLock());
  const HWND window = FirstToPaint(TopLevelOrder(), OsThreadId(), filter);
  if (!window) return false;
  *msg = MSG{window, WM_PAINT, 0, 0, TickCount(), LastPointerPosition()};
  return true;
}
}  // namespace window_detail

using namespace window_detail;

bool InvalidateRect(HWND window, const RECT *rect, bool erase) {
  return Invalidate(window, erase,
                    [rect](const RECT &client) { return gdi_detail::Region(rect ? Overlap(*rect, client) : client); });
}

bool InvalidateRgn(HWND window, HRGN region, bool erase) {
  const gdi_detail::Region *area = region ? RegionOf(region) : nullptr;
  if (region && !area) return false;
  return Invalidate(window, erase, [area](const RECT &client) {
    gdi_detail::Region part(client);
    if (area) part.Intersect(*area);
    return part;
  });
}

bool ValidateRect(HWND window, const RECT *rect) {
  if (!rect) return Validate(window, nullptr);
  const gdi_detail::Region area(*rect);
  return Validate(window, &area);
}

bool ValidateRgn(HWND window, HRGN region) {
  if (!region) return Validate(window, nullptr);
  const gdi_detail::Region *area = RegionOf(region);
  return area && Validate(window, area);
}

bool GetUpdateRect(HWND window, RECT *rect, bool erase) {
  HDC eraseDc = 0;
  bool invalid;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(window);
    if (!w) return false;
    invalid = !w->update.Empty();
    if (rect) *rect = w->update.Box();
    if (erase) eraseDc = TakeErase(*w);
  }
  SendErase(window, eraseDc);
  return invalid;
}

int GetUpdateRgn(HWND window, HRGN region, bool erase) {
  gdi_detail::RegionObject *object = gdi_detail::Find<gdi_detail::RegionObject>(region);
  if (!object) return ERROR;
  HDC eraseDc = 0;
  {
    std::lock_guard<std::mutex> hold(WindowLock());
    Window *w = FindWindow(window);
    if (!w) return ERROR;
    object->region = w->update;
    if (erase) eraseDc = TakeErase(*w);
  }
  SendErase(window, eraseDc);
  return object->region.Kind();
}
}  // namespace platform
