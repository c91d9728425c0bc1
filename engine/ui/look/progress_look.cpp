// The classic look of the progress bar: a thin sunken frame and chunks in
// the selection colour.
#include "ui/look/look_lines.h"
#include "zr/draw.h"
#include "zr/look.h"

// Draws a progress bar in two steps, each trying the theme first: the frame, then the chunks. The
// classic frame clears its interior, so it has to come before the fill. No progress value is
// passed to the fill; its rect alone sets how far the chunks reach.
void DrawSystemProgressFrame(const Rect *rect, int32 vertical) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeProgressBar(rect, vertical)) return;
  const int16 top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
  const auto p = LookPoint;
  if (vertical) {
    LookPolyLine(5, {p(top, right - 1), p(top, left), p(bottom - 2, left)});
    LookPolyLine(4, {p(bottom - 1, left), p(bottom - 1, right - 1), p(top, right - 1)});
  } else {
    LookPolyLine(5, {p(top, right - 1), p(top, left), p(bottom - 1, left)});
    LookPolyLine(4, {p(top, right - 1), p(bottom - 1, right - 1), p(bottom - 1, left)});
  }
  Rect inside = *rect;
  DInsetRect(&inside, 1, 1);
  DPaintRectInColor(&inside, LookColor(22));
}

// The chunks lie one pixel inside the rect, each cut at its far end.
void DrawSystemProgressFill(const Rect *rect, int32 vertical) {
  if (!rect) return;
  Rect themed = *rect;
  DInsetRect(&themed, 1, 1);
  if (DUsingVisualStyles() && ThemeProgressChunks(&themed, vertical)) return;
  // Covers the whole rect, so a classic frame drawn on this same rect would be erased.
  DPaintRectInColor(rect, LookColor(22));
  Rect area = *rect;
  DInsetRect(&area, 1, 1);
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  DSelectNormPen(LookColor(8), LookColor(8));
  if (vertical) {
    // The bar's thickness sets the chunk length: 12 wide gives chunks of 7 every 9, leaving gaps
    // of 2.
    const int32 size = width / 2 + 1, step = width / 2 + 3;
    for (int32 bottom = area.bottom; bottom > area.top; bottom -= step) {
      const int32 top = bottom - size > area.top ? bottom - size : area.top;
      const Rect chunk{int16(top), area.left, int16(bottom), area.right};
      DPaintRect(&chunk);
    }
  } else {
    const int32 size = height / 2 + 1, step = height / 2 + 3;
    // With a rect 30 wide and 12 high at 0, chunks run 1 to 8, 10 to 17 and 19 to 26, and the last
    // is cut to 28 to 29.
    for (int32 left = area.left; left < area.right; left += step) {
      const int32 right = left + size < area.right ? left + size : area.right;
      const Rect chunk{area.top, int16(left), area.bottom, int16(right)};
      DPaintRect(&chunk);
    }
  }
}
