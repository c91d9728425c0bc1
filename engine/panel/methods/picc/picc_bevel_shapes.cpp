// The bevelled-shape family of the classic look: rectangles, ovals,
// frames, half ovals, rounded rectangles, oblongs, triangles, diamonds,
// tabs and the plain fills. Each procedure hands its rect, colours and
// param fields to one shape call of the drawing manager, hit-tests its own
// shape, and passes every other message to a default procedure.
#include <algorithm>
#include <optional>

#include "panel/methods/picc/picc_internal.h"
#include "zr/config.h"
#include "zr/draw.h"
#include "zr/pens.h"

using namespace picc;

namespace {
constexpr int32 kRingInsetBevelled = 5, kRingInsetPlain = 3;
constexpr int32 kMenuColourToken = 8;
constexpr DColor kRefnumOutlineEdge = 0x00A0A0;

struct Call {
  const Rect *rect;  // null: nothing to draw in
  DColor c1, c2;
  uInt32 w;
  uInt32 flags() const { return w & kPiccShapeFlags; }
  int32 bevel() const { return int32(w & kPiccBevelMask); }
  uInt32 direction() const { return w & kPiccDirectionMask; }
};

Call CallOf(const int32 *data, PiccMsgRec *rec) {
  return Call{PiccRect(rec), PiccFore(rec), PiccBack(rec), PiccParam(data)};
}

bool Flat(uInt32 w) { return PortBit(w, kPiccFlat) != 0; }

int32 RingInset(uInt32 w) { return (w & kPiccBevelMask) ? kRingInsetBevelled : kRingInsetPlain; }

int32 AnswerHit(PiccMsgRec *rec, bool hit) {
  rec->answer = hit ? 1 : 0;
  return 0;
}

int32 RingHitAnswer(const Call &c, PiccMsgRec *rec) {
  return AnswerHit(rec, RingHit(c.rect, rec->point, Flat(c.w), RingInset(c.w)));
}

// A groove is drawn only across or along: other directions have none.
uInt32 GrooveOf(uInt32 w) {
  const uInt32 d = w & kPiccDirectionMask;
  return d == kPiccHorizontal || d == kPiccVertical ? d : 0;
}

// The mirrored rect of which the half oval is the half facing the
// direction.
Rect FullOval(const Rect &r, uInt32 direction) {
  if (direction & kPiccLeft) return Sides(r.top, r.left, r.bottom, 2 * r.right - r.left);
  if (direction & kPiccRight) return Sides(r.top, 2 * r.left - r.right, r.bottom, r.right);
  if (direction & kPiccUp) return Sides(r.top, r.left, 2 * r.bottom - r.top, r.right);
  return Sides(2 * r.top - r.bottom, r.left, r.bottom, r.right);
}

bool TriangleOf(const Call &c, bool right, Point points[3]) {
  if (!c.rect) return false;
  return right ? MakeRightTri(c.rect, c.direction(), points) != 0 : MakeTri(c.rect, c.direction(), points) != 0;
}

// The side flag of a triangle: the raised bit (left-pointing triangles,
// down-pointing right triangles) or the sunken bit, for the port.
uInt32 TriangleEdge(const Call &c, bool right) {
  const bool raised = right ? (c.w & kPiccDown) != 0 : c.direction() == kPiccLeft;
  return PortBit(c.w, raised ? kPiccRaised : kPiccSunken);
}

int32 Triangle(int32 message, int32 *data, PiccMsgRec *rec, bool right) {
  const Call c = CallOf(data, rec);
  Point points[3];
  if (message == kPiccDraw) {
    const ClipToPicture clip(c.rect);
    if (TriangleOf(c, right, points)) DrawTri(points, c.c1, c.c2, c.flags(), TriangleEdge(c, right));
    return 0;
  }
  if (message == kPiccHit) return AnswerHit(rec, TriangleOf(c, right, points) && PiccPtInPoly(rec->point, 3, points));
  return DefPiccRect(message, data, rec);
}

// The diamond's four points: bottom, left, top and right, on the rect's
// last row and column.
void DiamondPoints(const Rect &r, Point p[4]) {
  const int16 t = r.top, l = r.left, b = int16(r.bottom - 1), rt = int16(r.right - 1);
  const int16 mv = int16((t + b) >> 1), mh = int16((l + rt) >> 1);
  p[0] = Point{b, mh}, p[1] = Point{mv, l}, p[2] = Point{t, mh}, p[3] = Point{mv, rt};
}

// The points are pixels here: a polygon painted with the normal pen covers
// its outline, and a framed one draws the pixels through its points. So the
// plain diamond is the polygon through the four points painted in colour 2
// and framed in colour 1 along the rect's edges, and the flat one the same
// polygon painted in colour 1: the shifts by a pixel that a fill leaving
// out its bottom and right edges would need are already in the points.
void DrawDiamond(const Call &c) {
  if (DEmptyRect(c.rect)) return;
  Point p[4];
  DiamondPoints(*c.rect, p);
  if (Flat(c.w)) {
    if (!Set(c.c1)) return;
    Pen(c.c1);
    PaintPolygon(p, 4);
    return;
  }
  if (Set(c.c2)) {
    Pen(c.c2);
    PaintPolygon(p, 4);
  }
  if (Set(c.c1)) {
    Pen(c.c1);
    FramePolygon(p, 4);
  }
}

DColor MenuColour() { return DColor(CfgDefaults()[kMenuColourToken]); }

void DrawPatternFrame(const Call &c) {
  if (DEmptyRect(c.rect)) return;
  if (Set(c.c2) && Width(*c.rect) > 1 && Height(*c.rect) > 1) {
    Pen(c.c2);
    DPaintRect(c.rect);
  }
  if (!Set(c.c1)) return;
  // The dotted-frame pen: the grey pattern in colour 1 over colour 2.
  PenState state{};
  const uInt8 dots[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  std::copy(dots, dots + 8, state.pattern);
  state.foreColor = c.c1;
  state.backColor = Set(c.c2) ? c.c2 : kWhite;
  const int32 pen = DNewPen(-1, kPenPattern | kPenFore | kPenBack, &state);
  if (!pen) return;
  DSelectPen(pen, state.foreColor, state.backColor);
  DFrameRect(c.rect);
  Pen(c.c1);
  (void)DDestroyPen(pen);
}
}  // namespace

int32 PiccBevelRect(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccShape) return Covers(rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  if (!c.rect) return 0;
  uInt32 groove = GrooveOf(c.w);
  // The bevelled box, the gradient face and the well stay inside the rect
  // (the bevel is held to the rect's size); only a groove or a black
  // outline can reach past a rect too small for them. Narrowing the port's
  // clip for each of many plain boxes would cost more than the boxes.
  std::optional<ClipToPicture> clip;
  if (groove || (c.w & kPiccBlackFrame)) clip.emplace(c.rect);
  if (c.w & kPiccGradient) {
    if (!BW() && DGetDepth() > 7) {
      PiccGradientRect(c.rect, c.c2, c.direction());
      return 0;
    }
    groove = 0;
  } else if ((c.w & kPiccVariant) && (c.w & kPiccSunken)) {
    PiccSunkenWell(c.rect);
    return 0;
  }
  ShapeRect(*c.rect, c.c1, c.c2, c.flags(), c.bevel(), groove);
  return 0;
}

int32 PiccBevelOval(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return DefPiccOval(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) ShapeOval(*c.rect, c.c1, c.c2, c.flags(), c.bevel());
  return 0;
}

int32 PiccBevelFrame(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccHit) return RingHitAnswer(c, rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (!c.rect) return 0;
  if (c.bevel()) ShapeRectFrame(*c.rect, c.c1, c.c2, c.flags(), 4);
  ShapeRectFrame(*c.rect, c.c1, c.c2, c.flags(), 2);
  return 0;
}

int32 PiccOvalFrame(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  switch (message) {
    case kPiccDraw: {
      if (!c.rect) return 0;
      const ClipToPicture clip(c.rect);
      if (c.bevel()) ShapeOvalFrame(*c.rect, c.c1, c.c2, c.flags(), 5);
      ShapeOvalFrame(*c.rect, c.c1, c.c2, c.flags(), 3);
      return 0;
    }
    case kPiccHit: {
      if (!c.rect) return AnswerHit(rec, false);
      if (Flat(c.w)) return AnswerHit(rec, DPtInRect(PointOfPacked(rec->point), c.rect) != 0);
      const Rect inner = Inset(*c.rect, c.bevel() ? 6 : 4);
      return AnswerHit(rec, PiccPtInOval(rec->point, c.rect) && !PiccPtInOval(rec->point, &inner));
    }
    case kPiccShape: rec->answer2 = 1, rec->answer = 0; return 0;
  }
  return DefPiccOval(message, data, rec);
}

int32 PiccWideFrame(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccShape) return Covers(rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) {
    const int32 width = std::min(Width(*c.rect), Height(*c.rect)) >> 2;
    ShapeRectFrame(*c.rect, c.c1, c.c2, c.flags() | kPiccFlat | kPiccFlatBW, width);
  }
  return 0;
}

int32 PiccWideOvalFrame(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return DefPiccOval(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) {
    const int32 width = std::min(Width(*c.rect), Height(*c.rect)) >> 2;
    ShapeOvalFrame(*c.rect, c.c1, c.c2, c.flags() | kPiccFlat | kPiccFlatBW, width);
  }
  return 0;
}

int32 PiccHalfOval(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccDraw) {
    if (!c.rect) return 0;
    const ClipToPicture clip(c.rect);
    const ShapeRequest q{FullOval(*c.rect, c.direction()), c.c1, c.c2, c.flags(), 0, c.direction()};
    DrawHalfOval(&q);
    return 0;
  }
  if (message == kPiccHit) {
    if (!c.rect) return AnswerHit(rec, false);
    const Rect full = FullOval(*c.rect, c.direction());
    return AnswerHit(rec, DPtInRect(PointOfPacked(rec->point), c.rect) && PiccPtInOval(rec->point, &full));
  }
  return DefPiccRect(message, data, rec);
}

int32 PiccRoundRect(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) {
    const ShapeRequest q{*c.rect, c.c1, c.c2, c.flags(), c.bevel(), 0};
    DrawRndRect(&q);
  }
  return 0;
}

int32 PiccOblong(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) {
    const ShapeRequest q{*c.rect, c.c1, c.c2, c.flags(), c.bevel(), c.direction()};
    DrawOblong(&q);
  }
  return 0;
}

int32 PiccTriangle(int32 message, int32 *data, PiccMsgRec *rec) { return Triangle(message, data, rec, false); }

int32 PiccRightTriangle(int32 message, int32 *data, PiccMsgRec *rec) { return Triangle(message, data, rec, true); }

int32 PiccPlainFrame(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccHit) return RingHitAnswer(c, rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect && !DEmptyRect(c.rect) && Set(c.c1)) {
    Pen(c.c1);
    DFrameRect(c.rect);
  }
  return 0;
}

int32 PiccRefnumOutline(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccHit) {
    if (PortBit(c.w, 0xE00)) return AnswerHit(rec, c.rect && DPtInRect(PointOfPacked(rec->point), c.rect));
    return RingHitAnswer(c, rec);
  }
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) DrawRefNum(c.rect, kRefnumOutlineEdge, kWhite, c.flags(), true);
  return 0;
}

int32 PiccPatternFrame(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return PiccBevelRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) DrawPatternFrame(c);
  return 0;
}

int32 PiccGrooveEnd(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (!c.rect) return 0;
  Rect narrowed = *c.rect;
  const int32 cut = (Width(narrowed) >> 2) + 1;
  if (c.direction() == kPiccLeft)
    narrowed = Sides(narrowed.top, narrowed.left, narrowed.bottom, narrowed.right - cut);
  else
    narrowed = Sides(narrowed.top, narrowed.left + cut, narrowed.bottom, narrowed.right);
  ShapeRect(narrowed, c.c1, BW() ? c.c2 : c.c1, kPiccPlainBW | kPiccRaised, 1, kPiccVertical);
  return 0;
}

int32 PiccDiamond(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccDraw) {
    const ClipToPicture clip(c.rect);
    if (c.rect) DrawDiamond(c);
    return 0;
  }
  if (message == kPiccHit) {
    if (!c.rect || DEmptyRect(c.rect)) return AnswerHit(rec, false);
    Point p[4];
    DiamondPoints(*c.rect, p);
    return AnswerHit(rec, PiccPtInPoly(rec->point, 4, p));
  }
  return DefPiccRect(message, data, rec);
}

int32 PiccTab(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) DrawTab(c.rect, c.c1, c.c2, int32(c.w & 0xF), c.direction());
  return 0;
}

int32 PiccTabBevel(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccShape) return Covers(rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  if (!c.rect) return 0;
  const ClipToPicture clip(c.rect);
  uInt32 groove = c.direction();
  if ((c.w & kPiccGradient) && (BW() || DGetDepth() < 8)) groove = 0;
  DrawTabPaneRect(c.rect, c.c1, c.c2, c.flags(), 1, groove, int32(c.w & 0xF));
  return 0;
}

int32 PiccTabAlt(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccShape) return Covers(rec);
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) DrawTabArrowButton(c.rect, c.c1, c.c2, c.flags(), c.direction());
  return 0;
}

int32 PiccAppColorFill(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccShape) return rec->answer2 = 0, rec->answer = 1, 0;
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  const DColor menu = MenuColour();
  if (c.rect) ShapeRect(*c.rect, menu, menu, kPiccFlat | kPiccFlatBW, 0, 0);
  return 0;
}

int32 PiccAppColorBevel(int32 message, int32 *data, PiccMsgRec *rec) {
  const Call c = CallOf(data, rec);
  if (message == kPiccShape) return rec->answer2 = 0, rec->answer = 1, 0;
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const ClipToPicture clip(c.rect);
  if (c.rect) ShapeRect(*c.rect, kBlack, MenuColour(), kPiccPlainBW | kPiccPlain, 1, 0);
  return 0;
}

int32 PiccBlank(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message == kPiccShape) return Covers(rec);
  if (message == kPiccDraw) return 0;
  return DefPiccRect(message, data, rec);
}
