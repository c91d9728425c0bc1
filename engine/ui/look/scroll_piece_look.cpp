// The classic look of the scroll bar's thumb and track.
#include "ui/look/look_pattern.h"
#include "zr/draw.h"
#include "zr/look.h"

void DrawSystemScrollThumb(const Rect *rect, int32, int32) {
  if (!rect) return;
  DPaintRectInColor(rect, LookColor(21));
  DrawShadowFrame(rect, 64);
}

void DrawSystemScrollTrack(const Rect *rect, int32, int32, int32) {
  if (!rect) return;
  PaintInHalfPattern(LookColor(4), LookColor(21), [&] { DPaintRect(rect); });
  DSelectNormPen(LookColor(21), LookColor(21));
  DMoveTo(rect->left, rect->bottom - 1);
  DLineTo(rect->right - 1, rect->bottom - 1);
}
