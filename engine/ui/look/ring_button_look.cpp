// The ring control's button in the classic look.
#include "ui/look/look_lines.h"
#include "zr/control_shapes.h"
#include "zr/draw.h"
#include "zr/look.h"

// Draws the ring button from the outside in: a black outline with its corner pixels left out, the
// face, a two-tone edge, then an optional down arrow. States 1 and 2 look pressed; state 3 changes
// only the face colour.
void DrawSystemRingButton(const Rect *rect, int32 state, int32 withArrow) {
  if (!rect) return;
  const int32 top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
  const auto p = LookPoint;
  const Point outline[] = {p(top, left + 1),     p(top, right - 1),        p(top + 1, right),
                           p(bottom - 2, right), p(bottom - 1, right - 1), p(bottom - 1, left + 1),
                           p(bottom - 2, left),  p(top + 1, left),         p(top, left + 1)};
  DSelectNormPen(0x000000, 0x000000);
  DPolyLine(outline, 8);
  const Rect face{int16(top + 1), int16(left + 1), int16(bottom - 2), int16(right - 1)};
  const int32 faceColour = state >= 1 && state <= 3 ? 29 + state : 29;
  DPaintRectInColor(&face, LookColor(faceColour));
  const bool pressed = state == 1 || state == 2;
  // A rect ends one past its last pixel, so 1 comes off to keep the edge lines on the face.
  const int32 fTop = face.top, fLeft = face.left, fBottom = face.bottom - 1, fRight = face.right - 1;
  LookPolyLine(pressed ? 34 : 33, {p(fBottom, fLeft), p(fTop, fLeft), p(fTop, fRight)});
  LookPolyLine(pressed ? 33 : 34, {p(fBottom, fLeft), p(fBottom, fRight), p(fTop, fRight)});
  if (withArrow) {
    // A rect 20 high and 60 wide at 0 gives c 9, so the arrow's box is rows 8 to 10, columns 51 to
    // 55.
    const int32 c = (top + bottom - 1) / 2;
    const Rect arrow{int16(c - 1), int16(right - 9), int16(c + 2), int16(right - 4)};
    DrawArrowTri(&arrow, 0x000000, 0x000000, 0xC400, kShapeDown);
  }
}
