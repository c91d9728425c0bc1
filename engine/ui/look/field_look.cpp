// The classic look of fields and group boxes.
#include "zr/draw.h"
#include "zr/look.h"

void DrawSystemSunkenField(const Rect *rect) {
  if (!rect) return;
  DPaintRectInColor(rect, LookColor(10));
  DrawShadowFrame(rect, 67);
}

void DrawSystemEditField(const Rect *rect, DColor colour) {
  if (!rect) return;
  DPaintRectInColor(rect, colour);
  DrawShadowFrame(rect, 67);
}

void DrawSystemGroupBox(const Rect *rect) { DrawShadowFrame(rect, 69); }
