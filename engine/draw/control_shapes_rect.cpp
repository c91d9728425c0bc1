// The rectangular control shapes: the bevelled rectangle with its divider,
// the rectangular ring, and a tab pane's body.
//
// A colour bevel of n rings is drawn as n light right-angled lines along
// the left and top edges and n dark ones along the right and bottom edges,
// each ring one pixel further in; the two corners where light meets dark
// take the bevel colour itself. A black-and-white port shows the bevel as
// an outline in the bevel colour with a dither shading inside it.
#include "draw/control_shapes_internal.h"
#include "zr/draw.h"

using namespace control_shapes;

namespace {
constexpr DColor kTabPaneFillInstead = 0xEEEEEE;
constexpr int32 kTabPaneDarkStyle = 5;

void DrawColourRectBevel(ShapePieces &pieces, Rect rect, int32 rings, DColor bevelColor, uInt32 flags) {
  // With a black outline the rings lie one pixel further in.
  const bool outline = flags & kShapeBlackOutline;
  rect = Inset(rect, outline ? 1 - rings : -rings);
  // No edge covers the two corners where light meets dark; they take the
  // bevel colour, with an outline too, or the fill or what lay under the
  // shape would show through there.
  pieces.Colour(bevelColor);
  pieces.Pixel(rect.right - 1, rect.top);
  pieces.Pixel(rect.left, rect.bottom - 1);
  const EdgeColours edges = EdgesOf(bevelColor, flags);
  pieces.Colour(edges.light);
  for (int32 j = 0; j < rings; ++j) pieces.CornerLine(rect.left + j, rect.bottom - 2, rect.right - 2, rect.top + j);
  pieces.Colour(edges.dark);
  const int32 darkRings = rings + (flags & kShapeDarkRingMore ? 1 : 0);
  for (int32 j = 1; j <= darkRings; ++j)
    pieces.CornerLine(rect.right - j, rect.top + 1, rect.left + 1, rect.bottom - j);
  if (outline) {
    pieces.Draw();
    rect = Inset(rect, -1);
    SelectColour(kBlack);
    DFrameRect(&rect);
  }
}

void DrawBWRectBevel(const Rect &filled, int32 rings, const ShapeRequest &request) {
  SelectColour(request.bevelColor);
  DFrameRect(&filled);
  SelectDitherPen(request.bevelColor, request.fillColor);
  const Rect &r = filled;
  if (request.flags & kShapeShadeTopLeftBW) {
    for (int32 k = 1; k <= rings + 1; ++k) CornerLine(r.left + k, r.bottom - k - 1, r.right - k - 1, r.top + k);
  } else {
    for (int32 j = 2; j <= rings + 2; ++j) CornerLine(r.right - j, r.top + j - 1, r.left + j - 1, r.bottom - j);
  }
}

// The four rects of the ring between outer and inner.
void PaintRing(ShapePieces &pieces, const Rect &outer, const Rect &inner) {
  pieces.PaintRect(MakeRect(outer.top, outer.left, outer.bottom, inner.left));
  pieces.PaintRect(MakeRect(outer.top, outer.left, inner.top, inner.right));
  pieces.PaintRect(MakeRect(outer.top, inner.right, outer.bottom, outer.right));
  pieces.PaintRect(MakeRect(inner.bottom, outer.left, outer.bottom, outer.right));
}

// Light along the top-left of one rect and the bottom-right of the other,
// dark along the rest: a ring one pixel wide on each edge.
void DrawColourFrameBevel(ShapePieces &pieces, const Rect &outer, const Rect &inner, DColor bevelColor, uInt32 flags) {
  pieces.Colour(bevelColor);
  for (const Rect *r : {&outer, &inner}) {
    pieces.Pixel(r->right - 1, r->top);
    pieces.Pixel(r->left, r->bottom - 1);
  }
  auto topLeft = [&pieces](const Rect &r) { pieces.CornerLine(r.left, r.bottom - 2, r.right - 2, r.top); };
  auto bottomRight = [&pieces](const Rect &r) { pieces.CornerLine(r.right - 1, r.top + 1, r.left + 1, r.bottom - 1); };
  const EdgeColours edges = EdgesOf(bevelColor, flags);
  pieces.Colour(edges.light);
  topLeft(outer);
  bottomRight(inner);
  pieces.Colour(edges.dark);
  topLeft(inner);
  bottomRight(outer);
}
}  // namespace

void DrawRect(const ShapeRequest *request) {
  if (RefusedEmpty(request->rect, "DrawRect empty rect")) return;
  const PortKind port = KindOfPort(request->flags);
  if (port.flat) {
    SelectColour(request->bevelColor);
    DPaintRect(&request->rect);
    return;
  }
  Rect inner = request->rect;
  const int32 rings = BevelWidth(&inner, request->bevelWidth);
  const bool fillUnder = port.bw && (request->flags & kShapeFillUnderBevelBW) == kShapeFillUnderBevelBW;
  const Rect filled = fillUnder ? request->rect : inner;
  // The fill and a colour bevel are one drawing call.
  ShapePieces pieces;
  pieces.Colour(request->fillColor);
  pieces.PaintRect(filled);
  if (request->bevelColor == kDTransparent) return;
  if (port.plainRings) {
    pieces.Draw();
    SelectColour(request->bevelColor);
    for (int32 i = 1; i <= rings; ++i) {
      const Rect ring = Inset(inner, -i);
      DFrameRect(&ring);
    }
  } else if (port.bw) {
    pieces.Draw();
    DrawBWRectBevel(filled, rings, *request);
  } else {
    DrawColourRectBevel(pieces, inner, rings, request->bevelColor, request->flags);
    pieces.Draw();
  }
  if (request->divider) DrawDivider(&request->rect, request->bevelColor, request->flags, request->divider);
}

void DrawRectFrame(const ShapeRequest *request) {
  const Rect &outer = request->rect;
  if (RefusedEmpty(outer, "DrawRectFrame empty rect")) return;
  const PortKind port = KindOfPort(request->flags);
  Rect inner = outer;
  (void)BevelWidth(&inner, request->bevelWidth);
  // The fill and a colour bevel are one drawing call.
  ShapePieces pieces;
  if (request->fillColor != kDTransparent) {
    pieces.Colour(request->fillColor);
    if (port.flat)
      pieces.PaintRect(outer);
    else
      PaintRing(pieces, outer, inner);
  }
  if (request->bevelColor == kDTransparent) return;
  if (port.flat) {
    pieces.Colour(request->bevelColor);
    pieces.PaintRect(inner);
  }
  if (port.bw || (request->flags & kShapePlainRings)) {
    pieces.Draw();
    SelectColour(request->bevelColor);
    DFrameRect(&outer);
    DFrameRect(&inner);
  } else {
    DrawColourFrameBevel(pieces, outer, inner, request->bevelColor, request->flags);
    pieces.Draw();
  }
}

void DrawDivider(const Rect *rect, DColor colour, uInt32 flags, uInt32 direction) {
  const bool vertical = (direction & kShapeVertical) == kShapeVertical;
  // A line across the rect at `at`, `shorten` pixels short of its far edge.
  auto across = [&](int32 at, int32 shorten) {
    if (vertical)
      Line(at, rect->top, at, rect->bottom - shorten);
    else
      Line(rect->left, at, rect->right - shorten, at);
  };
  const int32 centre = vertical ? (rect->left + rect->right) / 2 : (rect->top + rect->bottom) / 2;
  if (!DIsBW() && !(flags & (kShapePlainRings | kShapeFlat))) {
    const EdgeColours edges = EdgesOf(colour, flags);
    SelectColour(edges.dark);
    across(centre, 2);
    SelectColour(edges.light);
    across(centre - 1, 2);
  } else {
    SelectColour(colour);
    across(centre, 1);
  }
}

void DrawTabPaneRect(const Rect *rect, DColor bevelColor, DColor fillColor, uInt32 flags, int32 bevelWidth,
                     uInt32 divider, int32 style) {
  if (style == kTabPaneDarkStyle) fillColor = DarkVariant(fillColor, 0.35, kTabPaneFillInstead);
  const ShapeRequest request{*rect, bevelColor, fillColor, flags, bevelWidth, divider};
  DrawRect(&request);
}
