// The slider pointer's classic look: a five-sided face with a lit edge
// toward the top-left and a shaded edge toward the bottom-right, each two
// pixels wide.
#include "ui/look/look_pattern.h"
#include "zr/draw.h"
#include "zr/look.h"

namespace {

// Draws a slider thumb that points in one of four directions, unless the theme has already drawn
// it. The orientation and side flags choose a direction, ShapeOf turns the rect into a face
// polygon and four edge lines, and the drawing function paints the face first and the edges over
// it. The order matters because the face reaches into pixels that belong to the inner edges.
enum PointerDirection { kPointerUp, kPointerDown, kPointerLeft, kPointerRight };

// The face polygon and the four edges of a pointer, points {v, h}.
struct PointerShape {
  // Five corners plus a sixth slot, where the drawing function repeats the first corner to close
  // the outline.
  Point face[6];
  int32 faceCount;
  // Edges have three or four points; edgeCounts tells how many are filled, and the order must
  // match kEdgeColours.
  Point edges[4][4];
  int32 edgeCounts[4];
};

PointerShape ShapeOf(const Rect &r, PointerDirection direction) {
  const int32 top = r.top, left = r.left, bottom = r.bottom, right = r.right;
  const bool upDown = direction == kPointerUp || direction == kPointerDown;
  // The pointed end takes a third of the length along the pointing axis. For an up pointer 21 high
  // and 11 wide at 0, 0, e is 7 and m is 5, so the face narrows from row 6 to its tip at row 1,
  // column 5.
  const int32 e = (upDown ? bottom - top : right - left) / 3;
  const int32 m = upDown ? left + (right - left) / 2 : top + (bottom - top) / 2;
  auto p = [](int32 v, int32 h) { return Point{int16(v), int16(h)}; };
  switch (direction) {
    case kPointerUp:
      // The flat end faces down here, so the shaded edges carry the extra point that takes them
      // round it. For down the flat end is on top and the lit edges get that point instead.
      return {{p(top + e - 1, right - 2), p(top + 1, m), p(top + e - 1, left + 2), p(bottom - 2, left + 2),
               p(bottom - 2, right - 2)},
              5,
              {{p(top + 2, m - 1), p(top + e - 1, left + 1), p(bottom - 3, left + 1)},
               {p(top + 1, m - 1), p(top + e - 1, left), p(bottom - 2, left)},
               {p(top + 1, m), p(top + e - 1, right - 2), p(bottom - 2, right - 2), p(bottom - 2, left + 1)},
               {p(top, m), p(top + e - 1, right - 1), p(bottom - 1, right - 1), p(bottom - 1, left)}},
              {3, 3, 4, 4}};
    case kPointerDown:
      return {{p(top + 2, right - 2), p(top + 2, left + 2), p(bottom - e, left + 2), p(bottom - 2, m),
               p(bottom - e, right - 2)},
              5,
              {{p(top + 1, right - 2), p(top + 1, left + 1), p(bottom - e, left + 1), p(bottom - 3, m - 1)},
               {p(top, right - 1), p(top, left), p(bottom - e, left), p(bottom - 2, m - 1)},
               {p(top + 1, right - 2), p(bottom - e, right - 2), p(bottom - 2, m)},
               {p(top, right - 1), p(bottom - e, right - 1), p(bottom - 1, m)}},
              {4, 4, 3, 3}};
    case kPointerLeft:
      return {{p(top + 2, right - 2), p(top + 2, left + e - 1), p(m, left + 2), p(bottom - 2, left + e - 1),
               p(bottom - 2, right - 2)},
              5,
              {{p(m - 1, left + 2), p(top + 1, left + e - 1), p(top + 1, right - 2)},
               {p(m - 1, left + 1), p(top, left + e - 1), p(top, right - 1)},
               {p(top + 1, right - 2), p(bottom - 2, right - 2), p(bottom - 2, left + e - 1), p(m, left + 1)},
               {p(top, right - 1), p(bottom - 1, right - 1), p(bottom - 1, left + e - 1), p(m, left)}},
              {3, 3, 4, 4}};
    case kPointerRight:
      return {{p(m, right - 2), p(top + 2, right - e), p(top + 2, left + 2), p(bottom - 2, left + 2),
               p(bottom - 2, right - e)},
              5,
              {{p(m - 1, right - 3), p(top + 1, right - e), p(top + 1, left + 1), p(bottom - 2, left + 1)},
               {p(m - 1, right - 2), p(top, right - e), p(top, left), p(bottom - 1, left)},
               {p(m, right - 2), p(bottom - 2, right - e), p(bottom - 2, left + 1)},
               {p(m, right - 1), p(bottom - 1, right - e), p(bottom - 1, left)}},
              {4, 4, 3, 3}};
  }
  return {};
}

}  // namespace

void DrawSystemSliderPointer(const Rect *rect, int32 pressed, int32 firstSide, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeTrackThumb(rect, 1, vertical, firstSide, pressed, 0)) return;
  // A nonzero vertical selects the up and down pointers, zero the left and right ones; firstSide
  // then picks up or left.
  const PointerDirection direction =
      vertical ? (firstSide ? kPointerUp : kPointerDown) : (firstSide ? kPointerLeft : kPointerRight);
  PointerShape shape = ShapeOf(*rect, direction);
  shape.face[shape.faceCount] = shape.face[0];
  if (pressed) {
    PaintInHalfPattern(LookColor(4), LookColor(21), [&] { DPaintPoly(shape.face, shape.faceCount, 0); });
  } else {
    DSelectNormPen(LookColor(21), LookColor(21));
    DPaintPoly(shape.face, shape.faceCount, 0);
  }
  // Lit inside, lit outside, shaded inside, shaded outside.
  static constexpr int32 kEdgeColours[] = {54, 4, 5, 53};
  // The shaded edges come last and win shared pixels, such as the top-right corner of a down
  // pointer, where both outer edges start.
  for (int i = 0; i < 4; ++i) {
    DSelectNormPen(LookColor(kEdgeColours[i]), LookColor(kEdgeColours[i]));
    // The count passed is one less than the number of points, as it is for the three-point lines
    // in DrawShadowBox.
    DPolyLine(shape.edges[i], shape.edgeCounts[i] - 1);
  }
}
