// Notebook tabs and the tab arrow buttons beside them.
//
// A tab is a body with a light edge on its outer left and top and a dark
// edge two pixels wide on its outer right, and it is open on the side that
// meets its pane: its body reaches one pixel past the rect there so that
// it runs into the pane's own bevel. Every piece is a rect one pixel wide.
#include "draw/control_shapes_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"

using namespace control_shapes;

namespace {
constexpr DColor kMidGrey = 0x666666;
constexpr int32 kNarrowestTab = 4;
constexpr int32 kDarkTabStyle = 4;
// DrawTabArrowButton: light and dark edges change places; a small grey
// arrow; an arrow in the fill's dark variant.
constexpr uInt32 kButtonEdgesExchanged = 0x200;
constexpr uInt32 kButtonSmallGreyArrow = 0x100;
constexpr uInt32 kButtonDarkFillArrow = 0x800;
// The arrow is drawn plain on colour ports and flat on black-and-white ones.
constexpr uInt32 kButtonArrowFlags = kShapeFlatBW | kShapePlainRingsBW | kShapePlainRings;

// Columns x0..x1 of rows y0..y1, both inclusive.
struct Span {
  int32 x0, x1, y0, y1;
};
void PaintSpan(const Span &s) {
  if (s.x1 < s.x0 || s.y1 < s.y0) return;
  const Rect r = MakeRect(s.y0, s.x0, s.y1 + 1, s.x1 + 1);
  DPaintRect(&r);
}

struct TabPieces {
  Rect body;
  Span light[3];
  Span dark[5];
};

// The tab's pieces by the side it is open on; unused pieces are empty.
TabPieces PiecesOfTab(const Rect &r, uInt32 direction) {
  constexpr Span kNone{0, -1, 0, -1};
  const int32 t = r.top, l = r.left, b = r.bottom, rt = r.right;
  if (direction & kShapeLeft)  // open on the right
    return {MakeRect(t + 1, l + 1, b - 1, rt),
            {{l, l, t + 1, b - 1}, {l + 1, l + 1, t + 1, t + 1}, {l + 2, rt - 2, t, t}},
            {{l + 1, l + 1, b - 1, b - 1}, {l + 2, rt - 1, b - 2, b - 2}, {l + 2, rt - 1, b - 1, b - 1}, kNone, kNone}};
  if (direction & kShapeDown)  // open on top
    return {MakeRect(t - 1, l + 1, b - 1, rt - 1),
            {{l, l, t, b - 3}, {l + 1, l + 1, b - 2, b - 2}, kNone},
            {{rt - 2, rt - 2, b - 2, b - 2},
             {rt - 2, rt - 2, t, b - 3},
             {rt - 1, rt - 1, t, b - 3},
             {l + 2, rt - 3, b - 2, b - 2},
             {l + 2, rt - 3, b - 1, b - 1}}};
  if (direction & kShapeRight)  // open on the left
    return {MakeRect(t + 1, l - 1, b + 1, rt - 1),
            {{l, rt - 3, t, t}, kNone, kNone},
            {{rt - 2, rt - 2, t + 1, b},
             {rt - 1, rt - 1, t + 1, b},
             {rt - 2, rt - 2, b + 1, b + 1},
             {l, rt - 2, b, b},
             {l, rt - 2, b + 1, b + 1}}};
  return {
      MakeRect(t + 1, l + 1, b, rt - 1),  // open at the bottom
      {{l, l, t + 2, b - 1}, {l + 1, l + 1, t + 1, t + 1}, {l + 2, rt - 3, t, t}},
      {{rt - 2, rt - 2, t + 1, t + 1}, {rt - 2, rt - 2, t + 2, b - 1}, {rt - 1, rt - 1, t + 2, b - 1}, kNone, kNone}};
}

int32 Fraction(int32 origin, int32 length, double fraction) { return int32(origin + fraction * length); }
}  // namespace

void DrawTab(const Rect *rect, DColor bevelColor, DColor fillColor, int32 style, uInt32 direction) {
  if (RefusedEmpty(*rect, "DrawTab: empty rect")) return;
  if (rect->right - rect->left < kNarrowestTab) {
    DPrintf("DrawTab: tab too thin");
    return;
  }
  const DColor body = style == kDarkTabStyle ? DarkVariant(fillColor, 0.35, kMidGrey) : fillColor;
  const EdgeColours edges = EdgesOf(bevelColor, 0);
  const TabPieces pieces = PiecesOfTab(*rect, direction);
  SelectColour(body);
  DPaintRect(&pieces.body);
  SelectColour(edges.light);
  for (const Span &s : pieces.light) PaintSpan(s);
  SelectColour(edges.dark);
  for (const Span &s : pieces.dark) PaintSpan(s);
}

void DrawTabArrowButton(const Rect *rect, DColor bevelColor, DColor fillColor, uInt32 flags, uInt32 direction) {
  if (RefusedEmpty(*rect, "DrawTab: empty rect")) return;
  const int32 t = rect->top, l = rect->left, b = rect->bottom, r = rect->right;
  const Rect interior = Inset(*rect, 1);
  SelectColour(fillColor);
  DPaintRect(&interior);
  SelectColour(kBlack);
  Line(l + 1, t, r - 2, t);
  Line(l + 1, b - 1, r - 2, b - 1);
  Line(l, t + 1, l, b - 2);
  Line(r - 1, t + 1, r - 1, b - 2);
  const EdgeColours edges = EdgesOf(bevelColor, flags & kButtonEdgesExchanged ? uInt32(kShapeSunken) : 0u);
  SelectColour(edges.light);
  Line(r - 2, t + 1, r - 2, b - 2);
  Line(l + 1, b - 2, r - 2, b - 2);
  SelectColour(edges.dark);
  Line(l + 1, t + 1, l + 1, b - 2);
  Line(l + 1, t + 1, r - 2, t + 1);
  const int32 w = r - l, h = b - t;
  Rect arrow;
  DColor colour;
  if (flags & kButtonSmallGreyArrow) {
    arrow = MakeRect(Fraction(t, h, 0.35), Fraction(l, w, 0.47), Fraction(t, h, 0.77), Fraction(l, w, 0.77));
    colour = kMidGrey;
  } else {
    arrow = MakeRect(Fraction(t, h, 0.27), Fraction(l, w, 0.36), Fraction(t, h, 0.71), Fraction(l, w, 0.67));
    colour = flags & kButtonDarkFillArrow ? DarkVariant(fillColor, 0.35, kDTransparent) : kBlack;
  }
  DrawArrowTri(&arrow, colour, colour, kButtonArrowFlags, direction);
}
