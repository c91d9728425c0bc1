// Control shapes: the bevelled figures front-panel controls and the system
// look of standard widgets are drawn from. A filled rectangle, oval, half
// oval, rounded rectangle or oblong with a raised or sunken bevel, a
// rectangular or oval ring, a triangle, a notebook tab, a tab arrow button
// and a divider line. Each is drawn only through the current port's
// drawing calls, so one shape draws to the screen, into pixmaps, into
// recorded pictures and to PostScript alike. The bevel's two edge colours
// are DGetHilites' light and dark variants of the bevel colour; on
// black-and-white ports the bevel is an outline with a dither shading
// drawn with the 50% grey pattern pen. Main thread only.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/types.h"

// What the rect, oval, half oval, round rect, oblong and frame shapes are
// asked to draw. The shapes leave the request as it was.
struct ShapeRequest {
  Rect rect;          // left and top inclusive, right and bottom exclusive
  DColor bevelColor;  // its light and dark variants form the bevel; transparent: no bevel
  DColor fillColor;   // the interior
  uInt32 flags;       // kShape* below
  int32 bevelWidth;   // the number of bevel rings asked for
  uInt32 divider;     // DrawRect: a divider line (0 none); DrawHalfOval, DrawOblong: the direction
};
static_assert(__builtin_offsetof(ShapeRequest, bevelColor) == 8 && __builtin_offsetof(ShapeRequest, fillColor) == 12 &&
              __builtin_offsetof(ShapeRequest, flags) == 16 && __builtin_offsetof(ShapeRequest, bevelWidth) == 20 &&
              __builtin_offsetof(ShapeRequest, divider) == 24 && sizeof(ShapeRequest) == 28);

// Shape flags. Several have one bit for colour ports and another for
// black-and-white ports (DIsBW).
enum : uInt32 {
  kShapeSunken = 0x100,             // light and dark edges change places (not in DrawTri)
  kShapePlainRings = 0x400,         // the rings in the bevel colour itself
  kShapeFlat = 0x800,               // the whole shape in the bevel colour
  kShapeShadeTopLeftBW = 0x1000,    // the dither lies top-left, not bottom-right
  kShapeFillUnderBevelBW = 0x3000,  // DrawRect, both bits: the fill covers the bevel area too
  kShapePlainRingsBW = 0x4000,
  kShapeFlatBW = 0x8000,
  kShapeBlackOutline = 0x100000,  // a black ring at the outer edge, the bevel one pixel in
  kShapeDarkRingMore = 0x400000,  // DrawRect: the dark side gets one ring more
};

// Directions (shared with scroll bars and widgets) and the divider's
// vertical form.
enum : uInt32 {
  kShapeLeft = 0x10000,
  kShapeRight = 0x20000,
  kShapeUp = 0x40000,
  kShapeDown = 0x80000,
  kShapeVertical = 0xC0000,
};

// Each shape logs "<shape> empty rect" for an empty rect and draws nothing.
// A filled rectangle with a rectangular bevel and an optional divider.
ZR_EXPORT void DrawRect(const ShapeRequest *request);
// The rectangular ring between the rect and the rect inset by the bevel
// width.
ZR_EXPORT void DrawRectFrame(const ShapeRequest *request);
// A filled ellipse with a bevel of arcs.
ZR_EXPORT void DrawOval(const ShapeRequest *request);
// The elliptical ring between the rect's oval and its inset oval.
ZR_EXPORT void DrawOvalFrame(const ShapeRequest *request);
// The half of the ellipse facing the direction.
ZR_EXPORT void DrawHalfOval(const ShapeRequest *request);
// A rounded rectangle whose corner diameter is half its smaller side.
ZR_EXPORT void DrawRndRect(const ShapeRequest *request);
// Two half ovals joined by a rectangle along the longer side: vertical
// for a direction with a bit of kShapeVertical, else horizontal.
ZR_EXPORT void DrawOblong(const ShapeRequest *request);

// The three points {v, h} of a triangle inscribed in the rect, pointing up,
// down, left or (otherwise) right: 1, or 0 for an empty rect (points
// untouched).
ZR_EXPORT int32 MakeTri(const Rect *rect, uInt32 direction, Point points[3]);
// A filled triangle with shaded edges; side (non-zero) shades the first two
// edges instead of the closing one.
ZR_EXPORT void DrawTri(const Point points[3], DColor bevelColor, DColor fillColor, uInt32 flags, uInt32 side);
// MakeTri, then DrawTri with the side taken from the flags.
ZR_EXPORT void DrawArrowTri(const Rect *rect, DColor bevelColor, DColor fillColor, uInt32 flags, uInt32 direction);
// A notebook tab, open toward its pane: at the bottom by default, on the
// right (kShapeLeft), on top (kShapeDown) or on the left (kShapeRight).
// Style 4 darkens the body. At least 4 pixels wide.
ZR_EXPORT void DrawTab(const Rect *rect, DColor bevelColor, DColor fillColor, int32 style, uInt32 direction);
// A small outlined box with an arrow pointing in the direction.
ZR_EXPORT void DrawTabArrowButton(const Rect *rect, DColor bevelColor, DColor fillColor, uInt32 flags,
                                  uInt32 direction);
// A tab pane's body through DrawRect; style 5 darkens the fill.
ZR_EXPORT void DrawTabPaneRect(const Rect *rect, DColor bevelColor, DColor fillColor, uInt32 flags, int32 bevelWidth,
                               uInt32 divider, int32 style);
// The centre line of a DrawRect: vertical for kShapeVertical, else
// horizontal.
ZR_EXPORT void DrawDivider(const Rect *rect, DColor colour, uInt32 flags, uInt32 direction);

// The number of bevel rings a rect has room for, of the width asked for:
// none when its smaller side is 3 or less, else at most (that side rounded
// down to even - 2) / 2. The rect is inset by the result (a width of 0 or
// less is applied as given).
int32 BevelWidth(Rect *rect, int32 width);
