// Triangles: the three points of an arrow inscribed in a rect, and the
// filled triangle with shaded edges.
//
// The side argument says which edges face the light: without it the first
// two edges (P0 to P1 to P2) are light and the closing edge (P2 to P0)
// dark; with it the other way round. A black-and-white port shades the
// selected edges instead with two offset copies in the dither pen.
#include "draw/control_shapes_internal.h"
#include "zr/draw.h"

using namespace control_shapes;

namespace {
// DrawArrowTri's side flags: on colour ports for an arrow pointing left and
// for the others, and their black-and-white forms.
constexpr uInt32 kSideLeftPointing = 0x200;
constexpr uInt32 kSideOthers = 0x100;
constexpr uInt32 kSideLeftPointingBW = 0x2000;
constexpr uInt32 kSideOthersBW = 0x1000;

enum class Pointing { kUp, kDown, kLeft, kRight };
Pointing PointingOf(uInt32 direction) {
  if (direction & kShapeUp) return Pointing::kUp;
  if (direction & kShapeDown) return Pointing::kDown;
  if (direction & kShapeLeft) return Pointing::kLeft;
  return Pointing::kRight;
}

Point At(int32 h, int32 v) { return Point{int16(v), int16(h)}; }

// Two copies of the shaded edges, each k = 1, 2 pixels further off.
void DrawBWShading(const Point (&p)[4], uInt32 flags, uInt32 side) {
  const int32 s = flags & kShapeShadeTopLeftBW ? 0 : -3;
  for (int32 k = 1; k <= 2; ++k) {
    const int32 o = k + s;
    if (side) {
      const Point edges[3] = {At(p[0].h + o, p[0].v - o), At(p[1].h + o, p[1].v + o), At(p[2].h - o, p[2].v + o)};
      DPolyLine(edges, 2);
    } else {
      Line(p[2].h + o, p[2].v + o, p[0].h - o, p[0].v + o);
    }
  }
}
}  // namespace

int32 MakeTri(const Rect *rect, uInt32 direction, Point points[3]) {
  if (RefusedEmpty(*rect, "MakeTri empty rect")) return 0;
  const int32 top = rect->top, left = rect->left, bottom = rect->bottom - 1, right = rect->right - 1;
  const int32 midH = rect->left + (rect->right - rect->left) / 2;
  const int32 midV = rect->top + (rect->bottom - rect->top) / 2;
  switch (PointingOf(direction)) {
    case Pointing::kUp: points[0] = At(left, bottom), points[1] = At(midH, top), points[2] = At(right, bottom); break;
    case Pointing::kDown: points[0] = At(midH, bottom), points[1] = At(left, top), points[2] = At(right, top); break;
    case Pointing::kLeft: points[0] = At(right, top), points[1] = At(right, bottom), points[2] = At(left, midV); break;
    case Pointing::kRight: points[0] = At(left, bottom), points[1] = At(left, top), points[2] = At(right, midV); break;
  }
  return 1;
}

void DrawTri(const Point points[3], DColor bevelColor, DColor fillColor, uInt32 flags, uInt32 side) {
  // The first point again closes the outline.
  const Point p[4] = {points[0], points[1], points[2], points[0]};
  const PortKind port = KindOfPort(flags);
  if (port.flat) {
    if (bevelColor == kDTransparent) return;
    SelectColour(bevelColor);
    DPaintPoly(p, 3, 0);
    DPolyLine(p, 3);
    return;
  }
  SelectColour(fillColor);
  DPaintPoly(p, 3, 0);
  if (bevelColor == kDTransparent) return;
  if (port.plainRings || port.bw) {
    SelectColour(bevelColor);
    DPolyLine(p, 3);
    if (port.plainRings) return;
    SelectDitherPen(bevelColor, fillColor);
    DrawBWShading(p, flags, side);
    return;
  }
  DColor light = kDTransparent, dark = kDTransparent;
  DGetHilites(bevelColor, &light, &dark, 0.5, 0.5);
  SelectColour(side ? dark : light);
  DPolyLine(p, 2);
  SelectColour(side ? light : dark);
  Line(p[2].h, p[2].v, p[0].h, p[0].v);
}

void DrawArrowTri(const Rect *rect, DColor bevelColor, DColor fillColor, uInt32 flags, uInt32 direction) {
  Point points[3];
  if (!MakeTri(rect, direction, points)) return;
  const bool left = PointingOf(direction) == Pointing::kLeft;
  const uInt32 sideFlag =
      DIsBW() ? (left ? kSideLeftPointingBW : kSideOthersBW) : (left ? kSideLeftPointing : kSideOthers);
  DrawTri(points, bevelColor, fillColor, flags, flags & sideFlag);
}
