// The combo box in the classic look: a sunken field with a raised drop
// button as wide as a vertical scroll bar (scaled while a picture plays);
// themed, the theme's edit field and drop button.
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
  const bool themed = DUsingVisualStyles() != 0;
  Rect button = *rect;
  DInsetRect(&button, 2, 2);
  if (withField) {
    DPaintRectInColor(rect, LookColor(10));
    if (themed && ThemeEditField(rect, 0, 0, 0, 0)) {
      Rect inside = *rect;
      DInsetRect(&inside, 3, 3);
      DPaintRectInColor(&inside, LookColor(10));
    } else {
      DrawShadowFrame(rect, 67);
    }
    button.left = int16(button.right - int32(SystemScrollBarMetrics()->vBarWidth * IPictureHScale()));
  }
  AtLeastTwo(&button.left, &button.right);
  AtLeastTwo(&button.top, &button.bottom);
  if (themed && ThemeComboButton(&button, 0)) return;
  DPaintRectInColor(&button, LookColor(21));
  DrawShadowFrame(&button, 64);
  DrawArrowGlyph(&button, kArrowDown, LookColor(6), 0);
}
