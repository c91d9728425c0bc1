// The combo box in the classic look: a sunken field with a raised drop
// button as wide as a vertical scroll bar (scaled while a picture plays).
#include "draw/pictures/picture_scale.h"
#include "zr/draw.h"
#include "zr/look.h"
#include "zr/support.h"

namespace {

// Widens the span [low, high) around its centre to at least 2.
void AtLeastTwo(int16 *low, int16 *high) {
  if (*high - *low >= 2) return;
  const int32 centre = (*low + *high) / 2;
  *low = int16(centre - 1);
  *high = int16(centre + 1);
}

}  // namespace

void DrawSystemComboBox(const Rect *rect, int32 withField) {
  if (!rect) return;
  Rect button = *rect;
  DInsetRect(&button, 2, 2);
  if (withField) {
    DPaintRectInColor(rect, LookColor(10));
    DrawShadowFrame(rect, 67);
    button.left = int16(button.right - int32(SystemScrollBarMetrics()->vBarWidth * IPictureHScale()));
  }
  AtLeastTwo(&button.left, &button.right);
  AtLeastTwo(&button.top, &button.bottom);
  DPaintRectInColor(&button, LookColor(21));
  DrawShadowFrame(&button, 64);
  DrawArrowGlyph(&button, kArrowDown, LookColor(6), 0);
}
