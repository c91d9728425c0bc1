// Screens as the engine sees them: the monitor and work area nearest a
// point, the monitors by index, and checks of where a window lies on its
// monitor. Everything comes from the platform's monitors.
#include <cmath>

#include "platform/window/window.h"
#include "zr/window_ops.h"

namespace {
Rect ScreenRectOf(const platform::RECT &r) {
  return Rect{int16(r.top), int16(r.left), int16(r.bottom), int16(r.right)};
}

platform::MONITORINFO ScreenNearest(Point at) {
  platform::MONITORINFO info{};
  (void)platform::GetMonitorInfo(
      platform::MonitorFromPoint(platform::POINT{at.h, at.v}, platform::MONITOR_DEFAULTTONEAREST), &info);
  return info;
}

// The window's screen position: the top-left of its content on the screen.
Point ScreenPositionOf(WindHandle window) {
  Rect global;
  WGetGlobalRect(window, &global);
  return Point{global.top, global.left};
}

int32 TenthOf(int32 length) { return int32(std::lround(length / 10.0)); }
}  // namespace

void WGetWorkArea(Point at, Rect *work) { *work = ScreenRectOf(ScreenNearest(at).rcWork); }

int32 WGetMonitorRect(int32 index, Rect *rect, int32 *depth) {
  platform::MonitorConfig config{};
  if (index < 0 || !platform::GetMonitorConfig(platform::HMONITOR(index + 1), &config)) return 1;
  if (rect) *rect = ScreenRectOf(config.rect);
  if (depth) *depth = config.bitsPerPixel;
  return 0;
}

int32 WCheckPlacement(int32 *vertical, int32 *horizontal, WindHandle window) {
  Rect global, work;
  WGetGlobalRect(window, &global);
  WGetWorkArea(ScreenPositionOf(window), &work);
  const int32 dv = TenthOf(work.bottom - work.top), dh = TenthOf(work.right - work.left);
  *vertical = global.top > work.top + dv && global.bottom > work.bottom - dv ? 0 : 1;
  *horizontal = global.left > work.left + dh && global.right > work.right - dh ? 0 : 1;
  return *horizontal;
}

void WAdjustPosition(int32 *out, int32 keepH, int32 keepV, WindHandle window, int32 packedPoint) {
  Rect content;
  WGetGlobalRect(window, &content);
  const Point point = PointOfPacked(packedPoint);
  Point position = ScreenPositionOf(window);
  if (!keepV) position.v = int16(position.v + content.bottom - point.v - content.top);
  if (!keepH) position.h = int16(position.h + content.right - point.h - content.left);
  *out = PackedPoint(position);
}

int32 WPositionDiffers(WindHandle window, int32 packedPoint) {
  return PackedPoint(ScreenPositionOf(window)) == packedPoint ? 0 : 1;
}
