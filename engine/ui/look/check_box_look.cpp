// The check box's classic look: a sunken box in the window colour (the
// button face when dimmed) with a tick when checked.
#include "zr/control_shapes.h"
#include "zr/draw.h"
#include "zr/look.h"

// Draws a check box in layers: the box, a dimmed interior, the tick, then the shadow frame. The
// themed entry point falls back to this classic drawing when visual styles are off or the theme
// declines. State 1 is checked, 2 dimmed, 3 both.
void DrawSystemCheckMark(const Rect *rect) {
  if (!rect) return;
  const double width = rect->right - rect->left;
  const double e = width / 3, t = width / 9;
  const double cv = (rect->top + rect->bottom) / 2.0, ch = (rect->left + rect->right) / 2.0;
  // Six corners as {v, h}, sized from the width alone: a rect of 0 to 18 both ways gives e 6 and t
  // 2, so (7,3), (11,7), (3,15), (7,15), (15,7), (11,3).
  const double corners[6][2] = {{cv - t, ch - e}, {cv + t, ch - t}, {cv - e, ch + e},
                                {cv - t, ch + e}, {cv + e, ch - t}, {cv + t, ch - e}};
  Point points[7];
  for (int i = 0; i < 6; ++i) points[i] = Point{int16(corners[i][0]), int16(corners[i][1])};
  points[6] = points[0];
  DSelectNormPen(LookColor(12), LookColor(12));
  DPaintPoly(points, 6, 0);
}

void DrawSystemCheckBoxClassic(const Rect *rect, int32 state) {
  if (!rect) return;
  const ShapeRequest box{*rect, kDTransparent, LookColor(10), 0x4400, 2, 0};
  DrawRect(&box);
  Rect inside = *rect;
  DInsetRect(&inside, 2, 2);
  // The dimmed fill must precede the tick, which it would otherwise cover.
  if (state == 2 || state == 3) DPaintRectInColor(&inside, LookColor(21));
  if (state == 1 || state == 3) DrawSystemCheckMark(&inside);
  DrawShadowFrame(rect, 67);
}

void DrawSystemCheckBox(const Rect *rect, int32 state) {
  if (rect && DUsingVisualStyles() && ThemeCheckBox(rect, state & 2, state & 1)) return;
  DrawSystemCheckBoxClassic(rect, state);
}
