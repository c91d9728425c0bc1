// The spin control's arrow in the classic look: a raised (or, pressed,
// sunken) button face with a flat triangle in the button text colour.
#include "zr/control_shapes.h"
#include "zr/draw.h"
#include "zr/look.h"

void DrawSystemSpinArrow(const Rect *rect, int32 state, int32 first, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeSpin(rect, vertical, first, 0, state & 1)) return;
  DrawShadowFrame(rect, state & 1 ? 67 : 64);
  Rect face = *rect;
  DInsetRect(&face, 2, 2);
  DPaintRectInColor(&face, LookColor(21));
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  const int32 f = (width / 2 + 1) / 2 < height / 2 ? (width / 2 + 1) / 2 : height / 2;
  const int32 across = vertical ? 2 * f - 1 : f, along = vertical ? f : 2 * f - 1;
  const int32 left = rect->left + (width - across) / 2, top = rect->top + (height - along) / 2;
  const Rect box{int16(top), int16(left), int16(top + along), int16(left + across)};
  const uInt32 direction = vertical ? (first ? kShapeUp : kShapeDown) : (first ? kShapeLeft : kShapeRight);
  Point points[3];
  if (!MakeTri(&box, direction, points)) return;
  DrawTri(points, LookColor(6), LookColor(6), kShapeFlat, 0);
}
