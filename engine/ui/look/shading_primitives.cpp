// The shadow boxes, shadow frames and arrow glyph the classic look and the
// scroll bars draw with.
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/look.h"

namespace {

// Draws the bevelled edges, solid fills and arrowheads of the classic look with plain pen calls. A
// frame code is looked up in one table to give two box modes, and each mode is looked up in
// another to give two colour indexes, which LookColor resolves when the pen is set. A frame is
// thus two one-pixel boxes, the second inset by one. Codes and modes without a table entry draw
// nothing and report nothing, while null rects are reported and skipped.
struct ShadowColours {
  int32 mode;
  int32 topLeft;
  int32 bottomRight;
};

// Modes are matched by equality, not as bit flags: 3 is an entry of its own, not modes 1 and 2
// together.
constexpr ShadowColours kShadowModes[] = {{1, 54, 53}, {2, 4, 53}, {3, 53, 4}, {4, 54, 5},
                                          {5, 5, 54},  {8, 4, 5},  {16, 5, 4}, {32, 53, 54}};

struct FrameModes {
  int32 code;
  int32 outer;
  int32 inner;
};

// Code 64, for example, draws mode 1 outside (colours 54 and 53) and mode 8 inside (4 and 5). Code
// 68 has no entry, so it draws nothing.
constexpr FrameModes kFrameCodes[] = {{64, 1, 8}, {65, 2, 4}, {66, 3, 5}, {67, 16, 32}, {69, 16, 8}};

constexpr DColor kShadingBlack = 0x000000;
constexpr DColor kShadingWhite = 0xFFFFFF;

}  // namespace

void DPaintRectInColor(const Rect *rect, DColor colour) {
  if (!rect || rect->bottom <= rect->top || rect->right <= rect->left) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("Null or empty rectangle");
    return;
  }
  DSelectNormPen(colour, colour);
  DPaintRect(rect);
}

void DrawShadowBox(const Rect *rect, int32 mode, DColor bwColour) {
  if (!rect) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("Null rect");
    return;
  }
  for (const ShadowColours &colours : kShadowModes) {
    if (colours.mode != mode) continue;
    // Bottom and right lie just past the rect, so the lines run one pixel inside them.
    const int16 top = rect->top, left = rect->left, bottom = int16(rect->bottom - 1), right = int16(rect->right - 1);
    const Point topLeft[] = {{bottom, left}, {top, left}, {top, right}};
    const Point bottomRight[] = {{bottom, left}, {bottom, right}, {top, right}};
    DSelectNormPen(LookColor(colours.topLeft), bwColour);
    DPolyLine(topLeft, 2);
    DSelectNormPen(LookColor(colours.bottomRight), bwColour);
    // Both lines include the bottom-left and top-right corners; drawn second, this one decides
    // their colour.
    DPolyLine(bottomRight, 2);
    return;
  }
}

void DrawShadowFrame(const Rect *rect, int32 code) {
  if (!rect) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("Null rect");
    return;
  }
  if (code == 70 || code == 71) {
    DSelectNormPen(LookColor(5), kShadingBlack);
    DFrameRect(rect);
    return;
  }
  for (const FrameModes &modes : kFrameCodes) {
    if (modes.code != code) continue;
    DrawShadowBox(rect, modes.outer, kShadingBlack);
    Rect inner = *rect;
    DInsetRect(&inner, 1, 1);
    DrawShadowBox(&inner, modes.inner, kShadingWhite);
    return;
  }
}

void DrawArrowGlyph(const Rect *rect, int32 direction, DColor colour, int32 mode) {
  if (!rect) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("Null rect");
    return;
  }
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  const bool vertical = direction == kArrowUp || direction == kArrowDown;
  // Any other direction is dropped here, so the code below may treat every non-vertical arrow as
  // left or right.
  if (!vertical && direction != kArrowLeft && direction != kArrowRight) return;
  // Along the arrow's base the rect needs 8 pixels, along its point 7.
  if (vertical ? (width < 8 || height < 7) : (height < 8 || width < 7)) return;
  const int32 s = width < height ? width : height;
  // A 16 by 16 rect gives f 4, q 2 and g 1. With its top-left at 0, a down arrow has its base on
  // row 6 from column 5 to 11 and its apex at row 9, column 8. The size check keeps s at 7 or
  // more, so f is at least 1 and the base never turns inside out.
  const int32 f = (s - 4) / 3, q = (s - 4) / 6, g = (f - 1) / 2;
  const int32 shift = mode == 2 ? 1 : 0;
  // Along the point (a) and across it (c), as a down or right arrow or
  // mirrored for up and left.
  int32 cAlong, cAcross, base, apex;
  if (vertical) {
    cAlong = rect->bottom - height / 2;
    cAcross = rect->left + width / 2;
  } else {
    cAlong = rect->right - width / 2;
    cAcross = rect->top + height / 2;
  }
  if (direction == kArrowDown || direction == kArrowRight) {
    base = cAlong - q;
    apex = cAlong + g;
  } else {
    // The extra 1 makes the mirrored arrow cover the same rows: in the 16 pixel example the up
    // arrow's base is on row 9 and its apex on row 6.
    base = cAlong + q - 1;
    apex = cAlong - g - 1;
  }
  const int32 from = cAcross - f + 1, to = cAcross + f - 1;
  Point points[4];
  if (vertical) {
    points[0] = Point{int16(base), int16(from)};
    points[1] = Point{int16(base), int16(to)};
    points[2] = Point{int16(apex), int16(cAcross)};
  } else {
    points[0] = Point{int16(from), int16(base)};
    points[1] = Point{int16(to), int16(base)};
    points[2] = Point{int16(cAcross), int16(apex)};
  }
  for (int i = 0; i < 3; ++i) {
    points[i].v = int16(points[i].v + shift);
    points[i].h = int16(points[i].h + shift);
  }
  points[3] = points[0];
  DSelectNormPen(colour, colour);
  DPaintPoly(points, 3, 0);
}

void DrawOvalShadowFrame(const Rect *rect, int32 code) {
  if (!rect) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("Null rect");
    return;
  }
  if (code != 67) return;
  // Arcs from 45 degrees (clockwise from twelve o'clock) sweep the
  // lower-right half, from 225 degrees the upper-left one.
  DSelectNormPen(LookColor(4), kShadingBlack);
  DFrameArc(rect, 45, 180);
  DSelectNormPen(LookColor(5), kShadingBlack);
  DFrameArc(rect, 225, 180);
  Rect inner = *rect;
  DInsetRect(&inner, 1, 1);
  DSelectNormPen(LookColor(21), kShadingWhite);
  DFrameArc(&inner, 45, 180);
  DSelectNormPen(LookColor(3), kShadingWhite);
  DFrameArc(&inner, 225, 180);
}
