// The framed box the scroll-bar arrows, thumbs and drop buttons are drawn
// as, and the shadow mode the scroll bars set around their drawing.
#include "ui/look/look_lines.h"
#include "zr/draw.h"
#include "zr/look.h"

namespace {
// Draws a filled box with an edge and an optional arrow; the scroll arrow and drop button use it
// when visual styles are off or the theme declines. The mode outlives a call and affects each
// raised box: 1 gives the standard shadow frame, other values an edge in the caller's light and
// dark colours. Code that sets another value must put 1 back, or later boxes change look.
int32 gScrollShadowMode = 1;
}  // namespace

int32 DScrollShadowMode(void) { return gScrollShadowMode; }
void DSetScrollShadowMode(int32 mode) { gScrollShadowMode = mode; }

void DrawFramedBox(const Rect *rect, DColor light, DColor dark, DColor raisedMarker, int32 arrowDirection,
                   DColor arrowColour, DColor fill) {
  if (!rect) return;
  const bool raised = raisedMarker == kFramedBoxRaised;
  DPaintRectInColor(rect, fill);
  // An unraised box is framed in light alone, so callers swap the two colours to change the
  // pressed edge.
  if (!raised) {
    DSelectNormPen(light, light);
    DFrameRect(rect);
  } else if (gScrollShadowMode == 1) {
    DrawShadowFrame(rect, 64);
  } else {
    DrawShadowBox(rect, 1, 0x000000);
    // One pixel inside the rect's edge: for a rect of 0 to 10, rows and columns 1 and 8.
    const int32 top = rect->top + 1, left = rect->left + 1, bottom = rect->bottom - 2, right = rect->right - 2;
    const Point topLeft[] = {LookPoint(bottom, left), LookPoint(top, left), LookPoint(top, right)};
    const Point bottomRight[] = {LookPoint(bottom, left), LookPoint(bottom, right), LookPoint(top, right)};
    DSelectNormPen(light, light);
    DPolyLine(topLeft, 2);
    DSelectNormPen(dark, dark);
    DPolyLine(bottomRight, 2);
  }
  if (arrowDirection != -1) DrawArrowGlyph(rect, arrowDirection, arrowColour, raised ? 3 : 2);
}

void DrawSystemScrollArrow(const Rect *rect, int32 pressed, int32 part) {
  if (rect && DUsingVisualStyles() && ThemeScrollArrow(rect, part, 0, pressed)) return;
  static constexpr int32 kDirectionOfPart[] = {kArrowUp, kArrowDown, kArrowLeft, kArrowRight};
  // The range test guards the index: part 4 gives left, while parts outside 2 to 5 get a box
  // without an arrow.
  const int32 direction = part >= 2 && part <= 5 ? kDirectionOfPart[part - 2] : -1;
  DrawFramedBox(rect, LookColor(5), LookColor(4), pressed ? 0 : kFramedBoxRaised, direction, LookColor(6),
                LookColor(21));
}

void DrawSystemDropButton(const Rect *rect, int32 state) {
  const bool pressed = state & 3;
  if (rect && DUsingVisualStyles() && ThemeComboButton(rect, pressed)) return;
  DrawFramedBox(rect, LookColor(pressed ? 5 : 4), LookColor(pressed ? 4 : 5), pressed ? 0 : kFramedBoxRaised,
                kArrowDown, LookColor(13), LookColor(31));
}
