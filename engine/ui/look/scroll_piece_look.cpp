// The classic look of the scroll bar's thumb and track.
#include "ui/look/look_pattern.h"
#include "zr/draw.h"
#include "zr/look.h"

void DrawSystemScrollThumb(const Rect *rect, int32 pressed, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeScrollThumb(rect, vertical, 0, pressed)) return;
  DPaintRectInColor(rect, LookColor(21));
  DrawShadowFrame(rect, 64);
}

// The themed track lays both of its parts over the whole rect (no thumb).
void DrawSystemScrollTrack(const Rect *rect, int32 vertical, int32 upperPressed, int32 lowerPressed) {
  if (!rect) return;
  const Rect noThumb{};
  if (DUsingVisualStyles() && ThemeScrollTrack(&noThumb, rect, vertical, upperPressed, lowerPressed)) return;
  PaintInHalfPattern(LookColor(4), LookColor(21), [&] { DPaintRect(rect); });
  DSelectNormPen(LookColor(21), LookColor(21));
  DMoveTo(rect->left, rect->bottom - 1);
  DLineTo(rect->right - 1, rect->bottom - 1);
}
