// The rounded control shapes: the rounded rectangle and the oblong (a
// stadium of two half ovals joined by a rectangle).
//
// Their bevels are built ring by ring from pieces: the light pieces are
// the arcs and straight edges that face up and left, the dark pieces those
// that face down and right. A colour bevel draws each ring's light and
// dark pieces, from the innermost ring outward; a black-and-white bevel
// draws only the shaded side's pieces with the dither pen, then the outline.
#include <algorithm>

#include "draw/control_shapes_internal.h"
#include "zr/draw.h"

using namespace control_shapes;

namespace {

// Draws the light or the dark pieces of the ring `inset` pixels inside the
// shape.
struct RingPieces {
  virtual void Draw(int32 inset, bool light) const = 0;
  // The shape's outline in the current pen, `inset` pixels inside it.
  virtual void Outline(int32 inset) const = 0;

 protected:
  ~RingPieces() = default;
};

// The bevel of `rings` rings inside the shape (its caller has painted the
// fill). With a black outline one more ring lies outside them: its dark
// pieces, or all of it when `blackOutlineWhole`, are black.
void DrawRoundBevel(const ShapeRequest &request, const PortKind &port, int32 rings, const RingPieces &pieces,
                    bool blackOutlineWhole) {
  if (port.plainRings) {
    SelectColour(request.bevelColor);
    for (int32 inset = rings - 1; inset >= 0; --inset) pieces.Outline(inset);
    return;
  }
  if (port.bw) {
    const bool light = request.flags & kShapeShadeTopLeftBW;
    SelectDitherPen(request.bevelColor, request.fillColor);
    for (int32 inset = rings + 1; inset >= 1; --inset) pieces.Draw(inset, light);
    SelectColour(request.bevelColor);
    pieces.Outline(0);
    return;
  }
  const bool outline = request.flags & kShapeBlackOutline;
  const EdgeColours edges = EdgesOf(request.bevelColor, request.flags);
  for (int32 inset = rings - (outline ? 0 : 1); inset >= 0; --inset) {
    const bool black = outline && inset == 0;
    SelectColour(black && blackOutlineWhole ? kBlack : edges.light);
    pieces.Draw(inset, true);
    SelectColour(black ? kBlack : edges.dark);
    pieces.Draw(inset, false);
  }
}

// A rounded rectangle's rings: corner arcs on the corner ovals of diameter
// d, straight edges between them.
struct RndRectPieces final : RingPieces {
  RndRectPieces(const Rect &rect, int32 diameter) : rect(rect), d(diameter) {}
  void Draw(int32 inset, bool light) const override {
    const Rect b = Inset(rect, inset);
    const int32 r = d / 2;
    const Rect topLeft = MakeRect(b.top, b.left, b.top + d, b.left + d);
    const Rect topRight = MakeRect(b.top, b.right - d, b.top + d, b.right);
    const Rect bottomLeft = MakeRect(b.bottom - d, b.left, b.bottom, b.left + d);
    const Rect bottomRight = MakeRect(b.bottom - d, b.right - d, b.bottom, b.right);
    if (light) {
      DFrameArc(&bottomLeft, 225, 45);
      DFrameArc(&topLeft, -90, 90);
      DFrameArc(&topRight, 0, 45);
      Line(b.left, b.bottom - r - 1, b.left, b.top + r);
      Line(b.left + r, b.top, b.right - r - 1, b.top);
    } else {
      DFrameArc(&topRight, 45, 45);
      DFrameArc(&bottomRight, 90, 90);
      DFrameArc(&bottomLeft, 180, 45);
      Line(b.right - 1, b.top + r, b.right - 1, b.bottom - r);
      Line(b.right - r - 1, b.bottom - 1, b.left + r, b.bottom - 1);
    }
  }
  void Outline(int32 inset) const override {
    const Rect b = Inset(rect, inset);
    DFrameRoundRect(&b, d, d);
  }
  Rect rect;
  int32 d;
};

// An oblong's rings: arcs on the two end caps (squares as deep as the
// oblong is thick), straight edges along the middle between the caps'
// centres. Along is the long axis, across the short one.
struct OblongPieces final : RingPieces {
  OblongPieces(const Rect &rect, bool vertical) : rect(rect), vertical(vertical) {
    const int32 e = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    if (vertical) {
      first = MakeRect(rect.top, rect.left, rect.top + e, rect.right);
      last = MakeRect(rect.bottom - e, rect.left, rect.bottom, rect.right);
      middle = MakeRect(rect.top + e / 2, rect.left, rect.bottom - e / 2, rect.right);
    } else {
      first = MakeRect(rect.top, rect.left, rect.bottom, rect.left + e);
      last = MakeRect(rect.top, rect.right - e, rect.bottom, rect.right);
      middle = MakeRect(rect.top, rect.left + e / 2, rect.bottom, rect.right - e / 2);
    }
  }
  // The two long edges of the ring `inset` pixels in: the top or left one
  // (near) or the bottom or right one.
  void Edge(int32 inset, bool near) const {
    if (vertical) {
      const int32 h = near ? rect.left + inset : rect.right - 1 - inset;
      Line(h, middle.top, h, middle.bottom - 1);
    } else {
      const int32 v = near ? rect.top + inset : rect.bottom - 1 - inset;
      Line(middle.left, v, middle.right - 1, v);
    }
  }
  void Draw(int32 inset, bool light) const override {
    const Rect a = Inset(first, inset), b = Inset(last, inset);
    if (vertical) {
      DFrameArc(&a, light ? -90 : 45, light ? 135 : 45);
      DFrameArc(&b, light ? 225 : 90, light ? 45 : 135);
    } else {
      DFrameArc(&a, light ? 225 : 180, light ? 135 : 45);
      DFrameArc(&b, light ? 0 : 45, light ? 45 : 135);
    }
    Edge(inset, light);
  }
  void Outline(int32 inset) const override {
    const Rect a = Inset(first, inset), b = Inset(last, inset);
    DFrameArc(&a, vertical ? 270 : 180, 180);
    DFrameArc(&b, vertical ? 90 : 0, 180);
    Edge(inset, true);
    Edge(inset, false);
  }
  // The outer halves of the caps and the middle, painted.
  void Paint() const {
    DPaintArc(&first, vertical ? 270 : 180, 180);
    DPaintArc(&last, vertical ? 90 : 0, 180);
    DPaintRect(&middle);
  }
  Rect rect, first, last, middle;
  bool vertical;
};
}  // namespace

void DrawRndRect(const ShapeRequest *request) {
  const Rect &rect = request->rect;
  if (RefusedEmpty(rect, "DrawRndRect empty rect")) return;
  const PortKind port = KindOfPort(request->flags);
  const int32 d = std::min(rect.right - rect.left, rect.bottom - rect.top) / 2;
  if (port.flat) {
    SelectColour(request->bevelColor);
    DPaintRoundRect(&rect, d, d);
    return;
  }
  const Rect fill = Inset(rect, 1);
  SelectColour(request->fillColor);
  DPaintRoundRect(&fill, d, d);
  if (request->bevelColor == kDTransparent) return;
  Rect inner = rect;
  const int32 rings = BevelWidth(&inner, request->bevelWidth);
  DrawRoundBevel(*request, port, rings, RndRectPieces(rect, d), false);
}

void DrawOblong(const ShapeRequest *request) {
  const Rect &rect = request->rect;
  if (RefusedEmpty(rect, "DrawOblong empty rect")) return;
  const bool vertical = request->divider & kShapeVertical;
  const int32 width = rect.right - rect.left, height = rect.bottom - rect.top;
  if ((vertical ? height <= width : width <= height)) {
    DrawOval(request);
    return;
  }
  const PortKind port = KindOfPort(request->flags);
  const OblongPieces pieces(rect, vertical);
  SelectColour(port.flat ? request->bevelColor : request->fillColor);
  pieces.Paint();
  if (port.flat || request->bevelColor == kDTransparent) return;
  Rect cap = pieces.first;
  const int32 rings = BevelWidth(&cap, request->bevelWidth);
  DrawRoundBevel(*request, port, rings, pieces, true);
}
