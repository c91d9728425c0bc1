// Arcs and pies on the screen. The engine's angles run clockwise from 12
// o'clock; the device's arcs run counter-clockwise between two rays, each
// given by a point. An arc of the engine becomes the device arc between
// the points at its two ends, taken in the order that makes the device
// sweep the same part of the ellipse. Points are whole pixels, so a narrow
// arc can have both ends on one pixel, which the device would take for the
// whole ellipse; its end point is moved one pixel along instead.
#include "draw/screen_arcs.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "draw/screen_primitives.h"
#include "draw/screen_shape_pen.h"
#include "platform/gdi/gdi.h"

namespace {
// The sine and cosine of the angle; exact at multiples of 90 degrees, where
// the library's values are off by a rounding error that truncation could
// turn into a whole pixel.
void ArcSineCosine(int32 angle, double *sine, double *cosine) {
  if (angle % 90 == 0) {
    constexpr double kSines[4] = {0, 1, 0, -1};
    const int32 quarter = (angle / 90 % 4 + 4) % 4;
    *sine = kSines[quarter];
    *cosine = kSines[(quarter + 1) % 4];
    return;
  }
  const double a = angle * std::numbers::pi / 180;
  *sine = std::sin(a);
  *cosine = std::cos(a);
}

// The angle reduced to 0..359.
int32 TurnDegrees(int32 angle) { return (angle % 360 + 360) % 360; }

// The device box of the rect, inset on every side.
Rect ArcDeviceBox(const Rect *rect, int32 inset) {
  Rect r = DMapRectToOS(rect);
  DInsetRect(&r, int16(inset), int16(inset));
  return r;
}

bool ArcNotDrawn(const Rect *rect, int32 opcode, int32 startAngle, int32 arcAngle) {
  return BadParameter(rect) || Recorded(opcode, rect, startAngle, arcAngle) || ShapePenDrawsNothing();
}
}  // namespace

Point DArcPoint(const Rect &rect, int32 angle, bool flag) {
  const double halfWidth = (rect.right - rect.left) / 2.0, halfHeight = (rect.bottom - rect.top) / 2.0;
  double sine = 0, cosine = 0;
  ArcSineCosine(angle, &sine, &cosine);
  int32 h = int32(std::trunc(rect.left + halfWidth + halfWidth * sine));
  int32 v = int32(std::trunc(rect.top + halfHeight - halfHeight * cosine));
  if (angle % 90 == 0) {
    const int32 m = angle % 360;
    if (flag ? m == 0 : m == 180) ++h;
    if (flag ? m == 90 : m == 270) ++v;
  }
  return Point{int16(v), int16(h)};
}

void DArcPoints(const Rect &rect, int32 startAngle, int32 arcAngle, Point *p1, Point *p2) {
  const bool clockwise = arcAngle > 0;
  *p1 = DArcPoint(rect, startAngle, clockwise);
  *p2 = DArcPoint(rect, startAngle + arcAngle, !clockwise);
  if (clockwise) std::swap(*p1, *p2);
  if (arcAngle <= -180 || arcAngle >= 180 || p1->h != p2->h || p1->v != p2->v) return;
  const int32 start = TurnDegrees(startAngle);
  if (start >= 46 && start <= 135)
    --p2->v;
  else if (start >= 136 && start <= 225)
    ++p2->h;
  else if (start >= 226 && start <= 315)
    ++p2->v;
  else
    --p2->h;
}

void HostFrameArc(const Rect *rect, int32 startAngle, int32 arcAngle) {
  if (ArcNotDrawn(rect, kOpFrameArc, startAngle, arcAngle)) return;
  const int32 size = ScreenPenSize();
  const Rect r = ArcDeviceBox(rect, size > 1 ? size / 2 : 0);
  Point p1{}, p2{};
  DArcPoints(r, startAngle, arcAngle, &p1, &p2);
  (void)platform::Arc(platform::HDC(gPort.hdc), r.left, r.top, r.right, r.bottom, p1.h, p1.v, p2.h, p2.v);
}

// A pie is outlined with a pen of size 1 whatever the pen's own size, in a
// box inset by one pixel when that size differs. The normal pen needs no
// change: its size is always 1 (pen state changes refuse it) and its
// device pen is one pixel wide.
void HostPaintArc(const Rect *rect, int32 startAngle, int32 arcAngle) {
  if (ArcNotDrawn(rect, kOpPaintArc, startAngle, arcAngle)) return;
  const int32 pen = gPens.curPen, size = ScreenPenSize();
  const bool narrowed = size != 1;
  PenState state{};
  if (narrowed) {
    state.size = 1;
    (void)DSetPenState(pen, kPenSize, &state);
  }
  const Rect r = ArcDeviceBox(rect, narrowed ? 1 : 0);
  Point p1{}, p2{};
  DArcPoints(r, startAngle, arcAngle, &p1, &p2);
  (void)platform::Pie(platform::HDC(gPort.hdc), r.left, r.top, r.right, r.bottom, p1.h, p1.v, p2.h, p2.v);
  if (narrowed) {
    state.size = int16(size);
    (void)DSetPenState(pen, kPenSize, &state);
  }
}
