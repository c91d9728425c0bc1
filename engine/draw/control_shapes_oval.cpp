// The oval control shapes: the bevelled oval, the oval ring and the half
// oval.
//
// An oval's bevel is two half-turn arcs split at the angle of the rect's
// diagonal (atan of width over height), so the light half covers the left
// and top and the dark half the right and bottom whatever the oval's
// proportions. Angles are whole degrees, 0 at twelve o'clock, clockwise.
#include "draw/control_shapes_internal.h"
#include "zr/draw.h"

using namespace control_shapes;

namespace {
constexpr int32 kHalfTurn = 180;
// Black and white: the half oval's shading follows its dark arc.
constexpr uInt32 kShadeDarkArcBW = 0x2000;

void DrawColourOvalBevel(const Rect &rect, int32 rings, int32 split, DColor bevelColor, uInt32 flags) {
  const int32 first = flags & kShapeBlackOutline ? 1 : 0;
  const EdgeColours edges = EdgesOf(bevelColor, flags);
  SelectColour(edges.light);
  for (int32 i = rings - 1; i >= 0; --i) {
    const Rect ring = Inset(rect, first + i);
    DFrameArc(&ring, split + kHalfTurn, kHalfTurn);
  }
  SelectColour(edges.dark);
  for (int32 i = 0; i < rings; ++i) {
    const Rect ring = Inset(rect, first + i);
    DFrameArc(&ring, split, kHalfTurn);
  }
  if (first) {
    SelectColour(kBlack);
    DFrameOval(&rect);
  }
}

// Shading arcs that narrow toward the middle of the shaded side, from the
// innermost ring outward, then the outline.
void DrawBWOvalBevel(const ShapeRequest &request, int32 rings, int32 split) {
  const int32 start = split + (request.flags & kShapeShadeTopLeftBW ? kHalfTurn : 0);
  SelectDitherPen(request.bevelColor, request.fillColor);
  for (int32 i = rings; i >= 0; --i) {
    const Rect ring = Inset(request.rect, i + 1);
    DFrameArc(&ring, start + 4 * i, kHalfTurn - 16 * i);
  }
  SelectColour(request.bevelColor);
  DFrameOval(&request.rect);
}

// The ring between the rect's oval and the inner one, filled by framing the
// ovals between them, when it is equally wide on every side.
void FillOvalRing(const Rect &outer, const Rect &inner) {
  const int32 width = inner.left - outer.left;
  if (inner.top - outer.top != width || outer.right - inner.right != width || outer.bottom - inner.bottom != width)
    return;
  for (int32 i = 1; i < width; ++i) {
    const Rect ring = Inset(outer, i);
    DFrameOval(&ring);
  }
}

// The arcs of a half oval's colour bevel as (start, sweep).
struct ArcSpan {
  int32 start, sweep;
};
struct HalfOvalArcs {
  int32 halfStart;  // the half the shape keeps, 180 degrees from here
  ArcSpan light, dark;
};
HalfOvalArcs ArcsOfHalf(uInt32 direction, int32 a) {
  if (direction & kShapeLeft) return {180, {a + 180, 180 - a}, {180, a}};
  if (direction & kShapeRight) return {0, {0, a}, {a, 180 - a}};
  if (direction & kShapeUp) return {270, {270, 180 - a}, {a, a}};
  if (direction & kShapeDown) return {90, {a + 180, a}, {90, 180 - a}};
  return {90, {90, a}, {a, 180 - a}};
}
}  // namespace

void DrawOval(const ShapeRequest *request) {
  const Rect &rect = request->rect;
  if (RefusedEmpty(rect, "DrawOval empty rect")) return;
  const PortKind port = KindOfPort(request->flags);
  if (port.flat) {
    SelectColour(request->bevelColor);
    DPaintOval(&rect);
    return;
  }
  SelectColour(request->fillColor);
  DPaintOval(&rect);
  if (request->bevelColor == kDTransparent) return;
  Rect inner = rect;
  const int32 rings = BevelWidth(&inner, request->bevelWidth);
  const int32 split = SplitAngle(inner);
  if (port.plainRings) {
    SelectColour(request->bevelColor);
    for (int32 i = 1; i <= rings; ++i) {
      const Rect ring = Inset(inner, -i);
      DFrameOval(&ring);
    }
  } else if (port.bw) {
    DrawBWOvalBevel(*request, rings, split);
  } else {
    DrawColourOvalBevel(rect, rings, split, request->bevelColor, request->flags);
  }
}

void DrawOvalFrame(const ShapeRequest *request) {
  const Rect &outer = request->rect;
  if (RefusedEmpty(outer, "DrawOvalFrame empty rect")) return;
  const PortKind port = KindOfPort(request->flags);
  Rect inner = outer;
  (void)BevelWidth(&inner, request->bevelWidth);
  if (port.flat) {
    SelectColour(request->fillColor);
    DPaintOval(&outer);
    SelectColour(request->bevelColor);
    DPaintOval(&inner);
  } else if (request->fillColor != kDTransparent) {
    SelectColour(request->fillColor);
    FillOvalRing(outer, inner);
  }
  if (request->bevelColor == kDTransparent) return;
  if (port.bw || (request->flags & kShapePlainRings)) {
    SelectColour(request->bevelColor);
    DFrameOval(&outer);
    DFrameOval(&inner);
    return;
  }
  const int32 split = SplitAngle(outer);
  const EdgeColours edges = EdgesOf(request->bevelColor, request->flags);
  SelectColour(edges.light);
  DFrameArc(&outer, split + kHalfTurn, kHalfTurn);
  DFrameArc(&inner, split, kHalfTurn);
  SelectColour(edges.dark);
  DFrameArc(&outer, split, kHalfTurn);
  DFrameArc(&inner, split + kHalfTurn, kHalfTurn);
}

void DrawHalfOval(const ShapeRequest *request) {
  const Rect &rect = request->rect;
  if (RefusedEmpty(rect, "DrawHalfOval empty rect")) return;
  const PortKind port = KindOfPort(request->flags);
  const HalfOvalArcs arcs = ArcsOfHalf(request->divider, SplitAngle(Inset(rect, 1)));
  if (port.flat) {
    SelectColour(request->bevelColor);
    DPaintArc(&rect, arcs.halfStart, kHalfTurn);
    return;
  }
  const bool bevelled = request->bevelColor != kDTransparent;
  const Rect wedge = bevelled ? Inset(rect, 1) : rect;
  SelectColour(request->fillColor);
  DPaintArc(&wedge, arcs.halfStart, kHalfTurn);
  if (!bevelled) return;
  if (port.plainRings) {
    SelectColour(request->bevelColor);
    DFrameArc(&rect, arcs.halfStart, kHalfTurn);
  } else if (port.bw) {
    const ArcSpan shaded = request->flags & kShadeDarkArcBW ? arcs.dark : arcs.light;
    SelectDitherPen(request->bevelColor, request->fillColor);
    const Rect inside2 = Inset(rect, 2), inside1 = Inset(rect, 1);
    DFrameArc(&inside2, shaded.start + 2, shaded.sweep - 4);
    DFrameArc(&inside1, shaded.start, shaded.sweep);
    SelectColour(request->bevelColor);
    DFrameArc(&rect, arcs.halfStart, kHalfTurn);
  } else {
    const EdgeColours edges = EdgesOf(request->bevelColor, request->flags);
    SelectColour(edges.light);
    DFrameArc(&rect, arcs.light.start, arcs.light.sweep);
    SelectColour(edges.dark);
    DFrameArc(&rect, arcs.dark.start, arcs.dark.sweep);
  }
}
