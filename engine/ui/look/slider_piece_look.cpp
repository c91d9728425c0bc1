// The classic look of the slider's plain thumb, groove and ticks.
#include "ui/look/look_lines.h"
#include "ui/look/look_pattern.h"
#include "zr/draw.h"
#include "zr/look.h"

// Draws the slider's plain thumb, groove and tick marks, each offering the job to the theme first
// when visual styles are in use and drawing the classic look if the theme call returns zero. The
// three functions share no state, and a null rect draws nothing.
void DrawSystemSliderThumb(const Rect *rect, int32 pressed, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeTrackThumb(rect, 0, vertical, 0, pressed, 0)) return;
  DrawShadowFrame(rect, 65);
  Rect face = *rect;
  // Frame code 65 draws two one-pixel rings, so the face starts two pixels in and leaves them
  // intact.
  DInsetRect(&face, 2, 2);
  if (pressed)
    PaintInHalfPattern(LookColor(22), LookColor(4), [&] { DPaintRect(&face); });
  else
    DPaintRectInColor(&face, LookColor(22));
}

void DrawSystemSliderTrack(const Rect *rect, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeTrack(rect, vertical)) return;
  const int16 top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
  const auto p = LookPoint;
  if (vertical) {
    // This line stops at right - 2 and bottom - 2, leaving the last column and row, corners
    // included, to the colour 4 line.
    LookPolyLine(5, {p(top, right - 2), p(top, left), p(bottom - 2, left)});
    LookPolyLine(4, {p(top, right - 1), p(bottom - 1, right - 1), p(bottom - 1, left)});
    LookPolyLine(54, {p(top + 1, right - 2), p(bottom - 2, right - 2), p(bottom - 2, left + 1)});
    LookPolyLine(53, {p(top + 1, left + 1), p(bottom - 3, left + 1)});
  } else {
    LookPolyLine(5, {p(bottom - 2, left), p(top, left), p(top, right - 2)});
    LookPolyLine(4, {p(bottom - 1, left), p(bottom - 1, right - 1), p(top, right - 1)});
    LookPolyLine(54, {p(bottom - 2, left + 1), p(bottom - 2, right - 2), p(top + 1, right - 2)});
    LookPolyLine(53, {p(top + 1, left + 1), p(top + 1, right - 3)});
  }
}

void DrawSystemSliderTicks(const Rect *rect, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeTickColor(rect, vertical)) return;
  DPaintRectInColor(rect, LookColor(6));
}
