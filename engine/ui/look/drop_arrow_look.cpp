// A drop-down arrow button in given colours, in one of four styles: a
// framed box with a pressed arrow, a raised button, and two flat forms
// whose background is drawn only when the style asks for it.
#include "zr/control_shapes.h"
#include "zr/draw.h"
#include "zr/look.h"

namespace {
constexpr int32 kDropArrowFramed = 256;
constexpr int32 kDropArrowRaised = 512;
constexpr int32 kDropArrowFlat = 1024;
constexpr int32 kDropArrowFlatInverse = 2048;
constexpr int32 kDropArrowBackground = 0x100000;

// The flat forms' triangle: 4 pixels high, 2 in from the sides, centred
// vertically.
void FlatDownTriangle(const Rect &rect, DColor colour) {
  const int32 top = rect.top + (rect.bottom - rect.top - 4) / 2;
  const Rect box{int16(top), int16(rect.left + 2), int16(top + 4), int16(rect.right - 2)};
  DrawArrowTri(&box, colour, colour, kShapeFlat, kShapeDown);
}
}  // namespace

void DrawSystemDropArrow(const Rect *rect, DColor arrowColour, DColor fillColour, int32 style) {
  if (!rect) return;
  const bool background = (style & kDropArrowBackground) != 0;
  // The framed and raised forms draw the glyph in the whole rect, as the
  // combo box's drop button does: a rect only a few pixels high is too
  // small for the glyph to show.
  switch (style & ~kDropArrowBackground) {
    case kDropArrowFramed:
      DPaintRectInColor(rect, fillColour);
      DSelectNormPen(arrowColour, arrowColour);
      DFrameRect(rect);
      DrawArrowGlyph(rect, kArrowDown, arrowColour, 2);
      break;
    case kDropArrowRaised:
      DPaintRectInColor(rect, fillColour);
      DrawShadowFrame(rect, 64);
      DrawArrowGlyph(rect, kArrowDown, arrowColour, 0);
      break;
    case kDropArrowFlat:
      if (background) {
        DPaintRectInColor(rect, fillColour);
        DSelectNormPen(arrowColour, arrowColour);
        DFrameRect(rect);
      }
      FlatDownTriangle(*rect, arrowColour);
      break;
    case kDropArrowFlatInverse:
      if (background) DPaintRectInColor(rect, arrowColour);
      FlatDownTriangle(*rect, fillColour);
      break;
    default: break;
  }
}
