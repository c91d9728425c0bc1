// Small helpers the picture procedures share: inclusive-coordinate
// shrinking, the oval and convex-polygon hit tests, half-tone pens, the
// sunken well and the right triangle.
#include <algorithm>

#include "panel/methods/picc/picc_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"

using picc::Sides;
using picc::SystemColour;

// Moves the right and bottom edges only, so the top-left corner stays put. Each moved edge stops
// one past its opposite edge, which keeps the result at least 1 x 1: left 10, right 14 and dh 6
// give 11, not 8.
void PiccShrinkRect(Rect *rect, int32 dh, int32 dv) {
  const int32 right = std::max<int32>(rect->right - dh, rect->left + 1);
  const int32 bottom = std::max<int32>(rect->bottom - dv, rect->top + 1);
  *rect = Sides(rect->top, rect->left, bottom, right);
}

bool PiccPtInOval(int32 point, const Rect *rect) {
  const Point p = PointOfPacked(point);
  if (p.v < rect->top || p.v >= rect->bottom || p.h < rect->left || p.h >= rect->right) return false;
  // Centre and radii are whole pixels. A rect from 0 to 5 has centre 2 and radius 2, so pixel 4 on
  // the middle line gives exactly 1.0 and counts as inside.
  const double dv = p.v - ((rect->top + rect->bottom) >> 1), rv = (rect->bottom - rect->top) >> 1;
  const double dh = p.h - ((rect->left + rect->right) >> 1), rh = (rect->right - rect->left) >> 1;
  // A zero radius gives 0 / 0 on the middle line: not greater than 1.
  const double qv = dv / rv, qh = dh / rh;
  return !(qv * qv + qh * qh > 1.0);
}

// The point is inside when it lies on the same side of each edge, so either winding works but the
// polygon must be convex. A point on an edge's line gives a cross product of 0 and leaves the
// decision to the other edges.
bool PiccPtInPoly(int32 point, int32 n, const Point *points) {
  const Point p = PointOfPacked(point);
  int32 sign = 0;
  for (int32 i = 0; i < n; ++i) {
    const Point a = points[i], b = points[(i + 1) % n];
    // Coordinates are 16 bits wide, so a product of two differences can pass 32 bits; hence the
    // widening before the multiplication.
    const int64_t cross = int64_t(b.h - a.h) * (p.v - a.v) - int64_t(b.v - a.v) * (p.h - a.h);
    if (cross == 0) continue;
    const int32 s = cross > 0 ? 1 : -1;
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  return true;
}

DColor PiccHalfTone(DColor colour, bool lighter) {
  // This value is a marker, not a mix of channels, and halving it would turn it into some other
  // colour.
  if (colour == kDTransparent) return colour;
  DColor out = colour & 0xFF000000;
  for (int32 shift = 0; shift < 24; shift += 8) {
    const DColor c = (colour >> shift) & 0xFF;
    // Works channel by channel: 0x80 becomes 0x40 darker or 0xC0 lighter, and 0xFF lighter is 127
    // + 128, so no channel carries into the next.
    out |= (lighter ? c / 2 + 128 : c / 2) << shift;
  }
  return out;
}

void PiccHalfTonePen(DColor colour, bool lighter) { DSelectNormPen(PiccHalfTone(colour, lighter), 0); }

// The rect inset by 2 as inclusive coordinates: painted in the shadow
// colour, then its lower-right half lit in diagonal steps, one line along
// each lit edge per step.
void PiccSunkenWell(const Rect *rect) {
  const int32 top = rect->top + 2, left = rect->left + 2;
  const int32 bottom = rect->bottom - 1 - 2, right = rect->right - 1 - 2;
  const int32 width = right - left + 1, height = bottom - top + 1;
  // A side of 5 or less leaves at most one pixel after the inset, and nothing is drawn.
  if (width <= 1 || height <= 1) return;
  const Rect well = Sides(top, left, bottom + 1, right + 1);
  DSelectNormPen(SystemColour(picc::kSysColorShadow), 0);
  DPaintRect(&well);
  DSelectNormPen(SystemColour(picc::kSysColorHilite), picc::kWhite);
  if (width < height) {
    for (int32 i = 0; i < width / 2; ++i) {
      DMoveTo(right - i, bottom);
      DLineTo(right - i, top + i + 1);
      DMoveTo(right, bottom - i);
      DLineTo(left + i, bottom - i);
    }
  } else {
    for (int32 i = 0; i < height / 2; ++i) {
      DMoveTo(left + i + 1, bottom - i);
      DLineTo(right, bottom - i);
      DMoveTo(right - i, bottom);
      DLineTo(right - i, top + i);
    }
  }
}

// Puts the right angle in points[1]: bottom-left for left, top-right for right, top-left for up,
// bottom-right otherwise. With several bits set, the first one tested wins. On an empty rect it
// returns 0 and leaves points unwritten.
int32 MakeRightTri(const Rect *rect, uInt32 direction, Point points[3]) {
  if (DEmptyRect(rect)) {
    DPrintf("MakeRightTri empty rect");
    return 0;
  }
  const int16 t = rect->top, l = rect->left, b = int16(rect->bottom - 1), r = int16(rect->right - 1);
  if (direction & kPiccLeft) {
    points[0] = Point{t, l}, points[1] = Point{b, l}, points[2] = Point{b, r};
  } else if (direction & kPiccRight) {
    points[0] = Point{t, l}, points[1] = Point{t, r}, points[2] = Point{b, r};
  } else if (direction & kPiccUp) {
    points[0] = Point{b, l}, points[1] = Point{t, l}, points[2] = Point{t, r};
  } else {
    points[0] = Point{t, r}, points[1] = Point{b, r}, points[2] = Point{b, l};
  }
  return 1;
}
