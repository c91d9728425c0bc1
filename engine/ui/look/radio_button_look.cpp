// The radio button's classic look: an oval in the window colour (the
// button face when dimmed), a dot when checked, in a sunken oval frame.
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/look.h"

void DrawSystemRadio(const Rect *rect, int32 state) {
  if (!rect || rect->bottom <= rect->top || rect->right <= rect->left) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("DrawSystem radio empty rect");
    return;
  }
  const bool dimmed = state & 2, checked = state & 1;
  if (DUsingVisualStyles() && ThemeRadio(rect, dimmed, checked)) return;
  const DColor face = LookColor(dimmed ? 21 : 10);
  DSelectNormPen(face, face);
  DPaintOval(rect);
  if (checked) {
    const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
    const int32 smaller = width < height ? width : height;
    const int32 inset = (smaller - 4) / 3 > 4 ? (smaller - 4) / 3 : 4;
    Rect dot = *rect;
    DInsetRect(&dot, int16(inset), int16(inset));
    DSelectNormPen(LookColor(12), LookColor(12));
    DPaintOval(&dot);
  }
  DrawOvalShadowFrame(rect, 67);
}
