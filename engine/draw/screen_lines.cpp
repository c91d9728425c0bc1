// Lines on the screen and the pen position they start at and leave at the
// caller's end point. The platform leaves out a line's last pixel; these
// lines include it: a vertical or horizontal line is drawn one pixel
// further, and a diagonal one gets its end pixel from one more step of one
// pixel to the right. While the image module exports a panel image (export
// mode 2) lines are drawn as the platform draws them. Right-angled lines
// with a patterned pen are painted as strips of the pen's width.
#include <algorithm>
#include <cstdlib>

#include "draw/draw_services.h"
#include "draw/screen_pen.h"
#include "draw/screen_primitives.h"

namespace {
// The one step of the pixel's size in the direction from `from` to `to`
// (down or right when they are equal).
int32 Onward(int32 from, int32 to) { return to >= from ? 1 : -1; }

void MoveDeviceTo(Point p) {
  const platform::POINT d = DevicePoint(p);
  (void)platform::MoveToEx(PortDC(), d.x, d.y, nullptr);
}

// A line from `from` to `to` with both end pixels.
void StrokeLine(Point from, Point to) {
  const auto dc = PortDC();
  const platform::POINT s = DevicePoint(from);
  platform::POINT e = DevicePoint(to);
  bool diagonal = false;
  if (IGetExportMode() != kExportPanelImage) {
    if (e.x == s.x)
      e.y += Onward(s.y, e.y);
    else if (e.y == s.y)
      e.x += Onward(s.x, e.x);
    else
      diagonal = true;
  }
  (void)platform::MoveToEx(dc, s.x, s.y, nullptr);
  (void)platform::LineTo(dc, e.x, e.y);
  if (diagonal) (void)platform::LineTo(dc, e.x + 1, e.y);
}

void LineToPoint(Point to) {
  if (!gPens.penTransparent) StrokeLine(gScreenPenPos, to);
  gScreenPenPos = to;
}

// The right-angled line drawn with the pen's path: the second leg reaches
// one pixel past the end for thin pens, which the platform leaves out.
void StrokeRightAngle(platform::POINT s, platform::POINT e, bool verticalFirst, int32 size) {
  const auto dc = PortDC();
  const int32 k = size < 2 ? 1 : 0;
  (void)platform::MoveToEx(dc, s.x, s.y, nullptr);
  if (verticalFirst) {
    (void)platform::LineTo(dc, s.x, e.y);
    (void)platform::LineTo(dc, e.x + Onward(s.x, e.x) * k, e.y);
  } else {
    (void)platform::LineTo(dc, e.x, s.y);
    (void)platform::LineTo(dc, e.x, e.y + Onward(s.y, e.y) * k);
  }
}

// A thin solid pen that copies onto a pixel surface draws the same pixels
// as its brush (the normal pen's colour) paints over them; a right-angled
// line and a single pixel are then painted as rects, far cheaper than the
// stroke's path. Printing, export, other transfer modes (a leg's end
// pixel would be inverted twice) and recording contexts keep the stroke.
bool ThinSolidPaintsAsRects(const ScreenPen &pen) {
  if (!pen.solid || pen.style != 0 || pen.size > 1 || pen.mode != 0 || gPort.printing) return false;
  if (IGetExportMode() == kExportPanelImage) return false;
  const uint32_t type = platform::GetObjectType(PortDC());
  return type == platform::OBJ_DC || type == platform::OBJ_MEMDC;
}

// The right-angled line painted with a patterned pen: one strip of the
// pen's width a leg, each covering its end pixels; a leg of no length is
// left out.
void PaintRightAngle(platform::POINT s, platform::POINT e, bool verticalFirst, const ScreenPen &pen) {
  uInt32 rop = 0;
  if (!PatternRasterOp(pen.mode, &rop)) DInternalWarn("This copy mode isn't supported for HostMHLineTo");
  const auto dc = PortDC();
  const int32 w = std::max(pen.size, 1);
  // A thin solid line of no length still draws its one pixel.
  if (pen.solid && e.x == s.x && e.y == s.y) {
    (void)platform::PatBlt(dc, s.x, s.y, w, w, rop);
    return;
  }
  const int32 dh = e.x - s.x, dv = e.y - s.y;
  const int32 left = std::min(s.x, e.x), top = std::min(s.y, e.y);
  auto horizontal = [&](int32 v) {
    if (dh != 0) (void)platform::PatBlt(dc, left, v, std::abs(dh) + 1, w, rop);
  };
  auto vertical = [&](int32 h) {
    if (dv != 0) (void)platform::PatBlt(dc, h, top, w, std::abs(dv) + 1, rop);
  };
  if (verticalFirst) {
    vertical(s.x);
    horizontal(e.y);
  } else {
    horizontal(s.y);
    vertical(e.x);
  }
}
}  // namespace

void HostGetPenPos(int32 *packedPoint) {
  if (BadParameter(packedPoint)) return;
  *packedPoint = PackedPoint(gScreenPenPos);
}

void HostMove(int32 dh, int32 dv) {
  if (Recorded(kOpMove, dh, dv)) return;
  gScreenPenPos = Point{int16(gScreenPenPos.v + dv), int16(gScreenPenPos.h + dh)};
  MoveDeviceTo(gScreenPenPos);
}

void HostMoveTo(int32 h, int32 v) {
  if (Recorded(kOpMoveTo, h, v)) return;
  gScreenPenPos = Point{int16(v), int16(h)};
  MoveDeviceTo(gScreenPenPos);
}

void HostLine(int32 dh, int32 dv) {
  if (Recorded(kOpLine, dh, dv)) return;
  LineToPoint(Point{int16(gScreenPenPos.v + dv), int16(gScreenPenPos.h + dh)});
}

void HostLineTo(int32 h, int32 v) {
  if (Recorded(kOpLineTo, h, v)) return;
  LineToPoint(Point{int16(v), int16(h)});
}

void HostMHLine(int32 dh, int32 dv, int32 verticalFirst) {
  HostMHLineTo(gScreenPenPos.h + dh, gScreenPenPos.v + dv, verticalFirst);
}

void HostMHLineTo(int32 h, int32 v, int32 verticalFirst) {
  if (Recorded(kOpMHLineTo, h, v, verticalFirst)) return;
  const Point to{int16(v), int16(h)};
  if (!gPens.penTransparent) {
    const ScreenPen pen = CurrentScreenPen();
    const platform::POINT s = DevicePoint(gScreenPenPos), e = DevicePoint(to);
    if ((pen.solid || pen.style != 0) && !ThinSolidPaintsAsRects(pen))
      StrokeRightAngle(s, e, verticalFirst != 0, pen.size);
    else
      PaintRightAngle(s, e, verticalFirst != 0, pen);
  }
  gScreenPenPos = to;
}

void HostSetPixel(int32 h, int32 v) {
  if (Recorded(kOpSetPixel, h, v)) return;
  gScreenPenPos = Point{int16(v), int16(h)};
  if (gPens.penTransparent) return;
  const auto dc = PortDC();
  const platform::POINT d = DevicePoint(gScreenPenPos);
  (void)platform::MoveToEx(dc, d.x, d.y, nullptr);
  if (ThinSolidPaintsAsRects(CurrentScreenPen())) {
    (void)platform::PatBlt(dc, d.x, d.y, 1, 1, platform::PATCOPY);
    return;
  }
  (void)platform::LineTo(dc, d.x + 1, d.y);
  (void)platform::MoveToEx(dc, d.x, d.y, nullptr);
}
