// The monitors of the desktop: one of 1024 x 768 unless a test declares
// others; declaring them has every window drawn afresh. A monitor's handle is its place in the list plus one. Lookups by
// point take the monitor holding it, by rectangle the one it overlaps most;
// with MONITOR_DEFAULTTONEAREST a miss takes the nearest one.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

#include "platform/window/window_internal.h"

namespace platform {
// Keeps the monitor list behind one lock and answers lookups from it. Point, rectangle and window
// lookups all end in one rectangle search, whose handle GetMonitorConfig turns back into a list
// index. SetMonitors swaps the list and raises this counter under the same lock, then has the
// desktop repainted once the lock is free. The first monitor in the list serves as the primary
// one.
std::atomic<uint32_t> gMonitorsChanges{0};

namespace {
constexpr int kMaxMonitors = 16;
constexpr MonitorConfig kDefaultMonitor = {{0, 0, 1024, 768}, {0, 0, 1024, 768}, 32, 96};

struct Monitors {
  std::mutex lock;
  MonitorConfig list[kMaxMonitors] = {kDefaultMonitor};
  int count = 1;
};

// Allocated on first use and never freed, so the lock and the list outlive static destruction at
// exit.
Monitors &TheMonitors() {
  static Monitors *monitors = new Monitors;
  return *monitors;
}

// Edges are widened to 64 bits before subtracting, so far-apart rectangles cannot overflow.
// Rectangles that only touch give 0.
int64_t Overlap(const RECT &a, const RECT &b) {
  const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
  const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// How far a rectangle lies outside a monitor: the larger of its horizontal
// and vertical gaps (0 when they touch or overlap).
int64_t Distance(const RECT &a, const RECT &m) {
  // At most one of the two gaps is positive. For a monitor spanning 0 to 1024 and a rectangle from
  // 1100 to 1200, dx is max(0, -1200, 76) = 76.
  const int64_t dx = std::max<int64_t>({0, int64_t(m.left) - a.right, int64_t(a.left) - m.right});
  const int64_t dy = std::max<int64_t>({0, int64_t(m.top) - a.bottom, int64_t(a.top) - m.bottom});
  return std::max(dx, dy);
}

HMONITOR FromRect(const RECT &r, uint32_t flags) {
  Monitors &m = TheMonitors();
  std::lock_guard<std::mutex> hold(m.lock);
  int best = -1;
  int64_t bestOverlap = 0;
  for (int i = 0; i < m.count; ++i) {
    const int64_t overlap = Overlap(r, m.list[i].rect);
    // Strictly greater, so a tie stays with the earlier monitor, and an empty rectangle, which
    // overlaps nothing, leaves best at -1.
    if (overlap > bestOverlap) {
      best = i;
      bestOverlap = overlap;
    }
  }
  if (best >= 0) return HMONITOR(best + 1);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
  if (flags != MONITOR_DEFAULTTONEAREST) return 0;
  // The list holds at least one monitor, so this search always sets best.
  int64_t bestDistance = INT64_MAX;
  for (int i = 0; i < m.count; ++i) {
    const int64_t distance = Distance(r, m.list[i].rect);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return HMONITOR(best + 1);
}

bool ValidRect(const RECT &r) { return r.left < r.right && r.top < r.bottom; }
}  // namespace

namespace window_detail {
gdi_detail::Region DesktopRegion() {
  Monitors &m = TheMonitors();
  std::lock_guard<std::mutex> hold(m.lock);
  gdi_detail::Region desktop;
  for (int i = 0; i < m.count; ++i) desktop.Unite(gdi_detail::Region(m.list[i].rect));
  return desktop;
}
}  // namespace window_detail

bool SetMonitors(const MonitorConfig *monitors, int count) {
  if (count < 0 || count > kMaxMonitors || (count > 0 && !monitors)) return false;
  // The whole list is checked before anything is stored, so a refused call leaves the current
  // monitors as they were.
  for (int i = 0; i < count; ++i)
    if (!ValidRect(monitors[i].rect) || !ValidRect(monitors[i].work)) return false;
  {
    Monitors &m = TheMonitors();
    std::lock_guard<std::mutex> hold(m.lock);
    // Entries past count keep old values; the loops and the handle check stop at count.
    if (count == 0) {
      m.list[0] = kDefaultMonitor;
      m.count = 1;
    } else {
      std::copy(monitors, monitors + count, m.list);
      m.count = count;
    }
    gMonitorsChanges.fetch_add(1, std::memory_order_release);
  }
  // Runs after the lock is released: the mutex is not recursive, and DesktopRegion takes it too.
  window_detail::RepaintDesktop();
  return true;
}

HMONITOR MonitorFromPoint(POINT point, uint32_t flags) {
  // One pixel wide and high, since an empty rectangle would overlap nothing. On the default
  // monitor x = 1023 hits and x = 1024 misses, as right edges are exclusive.
  return FromRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
}

HMONITOR MonitorFromRect(const RECT *rect, uint32_t flags) { return rect ? FromRect(*rect, flags) : 0; }

HMONITOR MonitorFromWindow(HWND window, uint32_t flags) {
  RECT r;
  // A window without a rectangle gets the primary monitor, even when the nearest was asked for.
  if (!GetWindowRect(window, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : 1;
  // An empty window still lies at its corner.
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return FromRect(r, flags);
}

bool GetMonitorConfig(HMONITOR monitor, MonitorConfig *config) {
  Monitors &m = TheMonitors();
  std::lock_guard<std::mutex> hold(m.lock);
  // Refuses 0, the answer of a failed lookup, and handles beyond a list that has since become
  // shorter.
  if (!config || monitor < 1 || int(monitor) > m.count) return false;
  *config = m.list[monitor - 1];
  return true;
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO *info) {
  MonitorConfig config;
  if (!info || !GetMonitorConfig(monitor, &config)) return false;
  *info = MONITORINFO{config.rect, config.work, monitor == 1 ? MONITORINFOF_PRIMARY : 0};
  return true;
}

int GetSystemMetrics(int index) {
  Monitors &m = TheMonitors();
  std::lock_guard<std::mutex> hold(m.lock);
  // Grows to the box around all monitors: 0 to 1024 joined by -800 to 0 gives left -800 and width
  // 1824.
  RECT all = m.list[0].rect;
  for (int i = 1; i < m.count; ++i) {
    all.left = std::min(all.left, m.list[i].rect.left);
    all.top = std::min(all.top, m.list[i].rect.top);
    all.right = std::max(all.right, m.list[i].rect.right);
    all.bottom = std::max(all.bottom, m.list[i].rect.bottom);
  }
  switch (index) {
    case SM_CXSCREEN: return m.list[0].rect.right - m.list[0].rect.left;
    case SM_CYSCREEN: return m.list[0].rect.bottom - m.list[0].rect.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return m.count;
    default: return 0;
  }
}
}  // namespace platform
