// The classic look of fields and group boxes.
#include "zr/draw.h"
#include "zr/look.h"

void DrawSystemSunkenField(const Rect *rect) {
  if (!rect) return;
  DPaintRectInColor(rect, LookColor(10));
  DrawShadowFrame(rect, 67);
}

// The themed field leaves its frame to the theme and fills one pixel in;
// a field in colour 11 is offered as read-only.
void DrawSystemEditField(const Rect *rect, DColor colour) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeEditField(rect, 0, 0, 0, colour == LookColor(11))) {
    Rect inside = *rect;
    DInsetRect(&inside, 1, 1);
    DPaintRectInColor(&inside, colour);
    return;
  }
  DPaintRectInColor(rect, colour);
  DrawShadowFrame(rect, 67);
}

void DrawSystemGroupBox(const Rect *rect) {
  if (rect && DUsingVisualStyles() && ThemeGroupBox(rect)) return;
  DrawShadowFrame(rect, 69);
}
