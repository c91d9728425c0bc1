// Polylines and filled polygons on the screen, through one AZ handle of
// device points that grows and shrinks to the count each call needs and
// is freed when the drawing manager shuts down.
#include <cstdint>

#include "draw/point_buffer.h"
#include "draw/screen_pen.h"
#include "draw/screen_primitives.h"
#include "zr/events.h"
#include "zr/memory.h"

namespace {
UHandle gPointBuffer;
int64 gPointBufferCount;  // points the buffer holds

// The largest count whose bytes a handle's size can hold.
constexpr int64 kMostPoints = INT32_MAX / int64(sizeof(platform::POINT));

MgErr RefuseGrowth(MgErr error) {
  WAlert(reinterpret_cast<ConstPStr>("\x1FWPoint memory allocation failed"));
  return error;
}

// The n points mapped to the device into the buffer; false (nothing
// mapped) when it cannot hold them.
bool MapIntoPointBuffer(const Point *points, int64 n) {
  if (DSizePointBuffer(n) != kErrNone) return false;
  platform::POINT *device = DPointBuffer();
  for (int64 i = 0; i < n; ++i) device[i] = DevicePoint(points[i]);
  return true;
}

void LineOnToEndPixel(platform::POINT last) { (void)platform::LineTo(PortDC(), last.x + 1, last.y); }

// A styled wide pen walks the points one line at a time.
void StrokePointByPoint(const Point *points, int32 n) {
  const auto dc = PortDC();
  const platform::POINT first = DevicePoint(points[0]), last = DevicePoint(points[n]);
  (void)platform::MoveToEx(dc, first.x, first.y, nullptr);
  for (int32 i = 1; i <= n; ++i) {
    const platform::POINT p = DevicePoint(points[i]);
    (void)platform::LineTo(dc, p.x, p.y);
  }
  LineOnToEndPixel(last);
  (void)platform::MoveToEx(dc, last.x, last.y, nullptr);
}

// False, drawing nothing, when the buffer cannot hold the points.
bool StrokeThroughBuffer(const Point *points, int32 n) {
  if (!MapIntoPointBuffer(points, int64(n) + 1)) return false;
  const auto dc = PortDC();
  const platform::POINT last = DevicePoint(points[n]);
  (void)platform::MoveToEx(dc, last.x, last.y, nullptr);
  (void)platform::Polyline(dc, DPointBuffer(), n + 1);
  LineOnToEndPixel(last);
  return true;
}
}  // namespace

MgErr DSizePointBuffer(int64 n) {
  if (n == 0) {
    if (gPointBuffer) (void)AZDisposeHandle(gPointBuffer);
    gPointBuffer = nullptr;
    gPointBufferCount = 0;
    return kErrNone;
  }
  if (n < 0 || n > kMostPoints) return RefuseGrowth(kErrMemFull);
  if (n == gPointBufferCount) return kErrNone;
  const int32 bytes = int32(n * int64(sizeof(platform::POINT)));
  if (!gPointBuffer) {
    gPointBuffer = AZNewHandle(size_t(bytes));
    if (!gPointBuffer) return RefuseGrowth(kErrMemFull);
  } else if (const MgErr err = AZSetHandleSize(gPointBuffer, bytes); err != kErrNone) {
    return RefuseGrowth(err);
  }
  gPointBufferCount = n;
  return kErrNone;
}

platform::POINT *DPointBuffer(void) {
  return gPointBuffer ? reinterpret_cast<platform::POINT *>(*gPointBuffer) : nullptr;
}

void HostPolyLine(const Point *points, int32 n) {
  if (BadParameter(points)) return;
  if (Recorded(kOpPolyLine, n, points)) return;
  if (n <= 0) return;
  // A call refused for want of memory leaves the pen where it was: so many
  // points may not be there to read.
  if (!gPens.penTransparent) {
    const ScreenPen pen = CurrentScreenPen();
    if (pen.style != 0 && pen.size >= 2)
      StrokePointByPoint(points, n);
    else if (!StrokeThroughBuffer(points, n))
      return;
  }
  gScreenPenPos = points[n];
}

void HostPaintPoly(const Point *points, int32 n, int32 flag) {
  if (BadParameter(points)) return;
  if (Recorded(kOpPaintPoly, n, flag, points)) return;
  if (gPens.penTransparent || n < 1) return;
  if (!MapIntoPointBuffer(points, int64(n) + 1)) return;
  const auto dc = PortDC();
  if (gPens.curPen == kNormalPen || !PenInTable(gPens.curPen)) {
    (void)platform::Polygon(dc, DPointBuffer(), n + 1);
    return;
  }
  // Only the brush fills: the outline's pen is put aside for the call.
  const PenEntry &pen = Pen(gPens.curPen);
  const platform::HPEN outline = platform::CreatePen(platform::PS_NULL, 0, pen.foreRef);
  (void)platform::SelectObject(dc, outline);
  (void)platform::Polygon(dc, DPointBuffer(), n + 1);
  (void)platform::SelectObject(dc, pen.gdiPen);
  (void)platform::DeleteObject(outline);
}
