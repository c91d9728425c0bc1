// The drawing routines of the moving parts of classic Boolean and numeric
// controls: knob, arrow button, check box, switches, toggle lever, push
// buttons and slider thumbs. They build on the drawing manager's shape
// calls; colour 1 draws edges and strokes, colour 2 fills.
#include <algorithm>
#include <cmath>

#include "panel/methods/picc/picc_internal.h"
#include "zr/draw.h"
#include "zr/pens.h"

using namespace picc;

namespace {
// Paints the movable control parts in layers, from slot or base up to face, grip and highlights,
// so the order of the calls decides what stays visible. The public routines first turn away a rect
// that Refused rejects, then work out their geometry and paint. Square pushes and slider thumbs
// share PushFace, while round pushes step arcs outward instead. Either colour may be unset, which
// drops the strokes or fills that depend on it, and black-and-white ports take their own branches
// where shades are not available.
constexpr uInt32 kSideRight = 0x1000, kSideBottom = 0x2000;

void GreyPatternPen() { DSelectPen(gGrayPatPen, kBlack, kWhite); }

// The vertical shift comes first, as in Point: Offset(r, e, -e) moves down and left.
Rect Offset(const Rect &r, int32 dv, int32 dh) { return Sides(r.top + dv, r.left + dh, r.bottom + dv, r.right + dh); }

// The face of a push button standing e pixels out of its base toward the
// top-right (or straight up for side 0x2000, straight right for 0x1000);
// the face's final rect comes back.
Rect PushFace(Rect r, DColor c1, DColor c2, int32 e, uInt32 side) {
  // With no depth the sides are skipped and just the face is drawn, in its original place.
  if (e > 0) {
    if (side == kSideBottom) {
      // The half tone is painted before the bevel, whose transparent fill then leaves it showing.
      // A black-and-white port has no half tone here and lets the bevel fill with colour 2.
      if (!BW() && Set(c2)) {
        PiccHalfTonePen(c2, true);
        DPaintRect(&r);
      }
      ShapeRect(r, c1, BW() ? c2 : kDTransparent, kRaisedPlainBW, 1, 0);
      r = Offset(r, e, 0);
    } else if (side == kSideRight) {
      ShapeRect(r, c1, BW() ? c1 : Dark(c2), kRaisedPlainBW, 1, 0);
      r = Offset(r, 0, -e);
    } else if (e == 1) {
      if (Set(c1)) {
        Pen(Light(c1));
        Line(r.top, r.left, r.top, r.right - 1);
        Pen(Dark(c1));
        Line(r.top, r.right - 1, r.bottom - 1, r.right - 1);
      }
      r = Offset(r, 1, -1);
    } else {
      // Corners are taken on the last row and column because the polygons are given in pixels. For
      // a base of top 10, left 20, bottom 30, right 40 and e = 4, the top side runs (10,20),
      // (10,39), (14,35), (14,16) in (v, h), and the face then lands at top 14, left 16, meeting
      // it exactly.
      const int16 t = r.top, l = r.left, b = int16(r.bottom - 1), rt = int16(r.right - 1);
      const Point top[4] = {{t, l}, {t, rt}, {int16(t + e), int16(rt - e)}, {int16(t + e), int16(l - e)}};
      const Point right[4] = {{t, rt}, {b, rt}, {int16(b + e), int16(rt - e)}, {int16(t + e), int16(rt - e)}};
      if (Set(c2)) {
        PiccHalfTonePen(c2, true);
        PaintPolygon(top, 4);
      }
      if (Set(c1)) {
        Pen(Light(c1));
        FramePolygon(top, 4);
      }
      if (Set(c2)) {
        PiccHalfTonePen(c2, false);
        PaintPolygon(right, 4);
      }
      if (Set(c1)) {
        // A face in one colour keeps its edge apart from the half tone.
        Pen(c1 == c2 ? Dark(Dark(c2)) : Dark(c1));
        FramePolygon(right, 4);
      }
      r = Offset(r, e, -e);
    }
  }
  // The face goes on after the sides, covering the part of them that lies beneath it.
  ShapeRect(r, c1, c2, kRaisedPlainBW, 1, 0);
  if (Set(c1)) {
    // The top-right pixel belongs to two bevel edges of different tone, so it is set explicitly,
    // last.
    Pen(side == kSideRight ? Light(c1) : Dark(c1));
    Pixel(r.top, r.right - 1);
  }
  return r;
}

// The round face: arcs step out from the base toward the top-right.
void RoundPushFace(Rect r, DColor c1, DColor c2, int32 e, uInt32 side) {
  // The lit arc runs from -90 to a and the dark one from a on to 2a + 90, so they meet at a. With
  // a = 45 they span -90 to 45 and 45 to 180.
  const int32 a = LightAngle(r);
  if (Set(c1)) {
    Pen(Light(c1));
    DFrameArc(&r, -90, a + 90);
    Pen(Dark(c1));
    DFrameArc(&r, a, a + 90);
  }
  // One step outward: straight down for 0x2000, straight left for 0x1000, otherwise both at once.
  const int32 dh = side == kSideBottom ? 0 : -1, dv = side == kSideRight ? 0 : 1;
  if (Set(c2)) {
    Rect step = r;
    PiccHalfTonePen(c2, true);
    for (int32 i = 0; i < e - 1; ++i) {
      step = Offset(step, dv, dh);
      DFrameArc(&step, -90, a + 90);
    }
    PiccHalfTonePen(c2, false);
    // This loop walks back over the offsets of the first, starting where that left step, so it
    // draws before it moves. With e = 4 the lit arcs fall at 1, 2, 3 and the dark ones at 3, 2, 1;
    // the face follows at 4.
    for (int32 i = 0; i < e - 1; ++i) {
      DFrameArc(&step, a, a + 90);
      step = Offset(step, -dv, -dh);
    }
  }
  ShapeOval(Offset(r, dv * e, dh * e), c1, c2, kRaisedPlainBW, 1);
}

// A full depth of 8 becomes 4 for 0x300 and 2 for 0x100; other values keep it whole.
int32 PushDepth(int32 e, uInt32 depth) {
  if (depth == 0x300) return e >> 1;
  if (depth == 0x100) return e >> 2;
  return e;
}

void Push(const Rect *rect, DColor c1, DColor c2, uInt32 depth, uInt32 side, bool round) {
  // A quarter of the shorter side: a 40 x 40 rect gives e = 10 and a give of 7, taken from the
  // left and bottom, where the face moves. Below 16 pixels e is at most 3 and nothing is taken.
  int32 e = std::min(Width(*rect), Height(*rect)) >> 2;
  // The base gives the face room to stand out; it never grows past the
  // rect, however small.
  const int32 give = std::max<int32>(0, e - 3);
  Rect base = *rect;
  if (side != kSideBottom) base = Sides(base.top, base.left + give, base.bottom, base.right);
  if (side != kSideRight) base = Sides(base.top, base.left, base.bottom - give, base.right);
  if (round)
    ShapeOval(base, c1, c2, kRaisedBothPorts, 1);
  else
    ShapeRect(base, c1, c2, kRaisedBothPorts, 1, 0);
  (void)BevelWidth(&base, 3);
  // Depth is applied only after the base has been sized, so a pressed button keeps its base and
  // just the face travels less.
  e = PushDepth(e, depth);
  if (round)
    RoundPushFace(base, c1, c2, e, side);
  else
    (void)PushFace(base, c1, c2, e, side);
}

// A switch's paddle in one half of its slot.
void Switch(const Rect *rect, DColor c1, DColor c2, bool vertical, bool firstHalf) {
  if (Set(c2)) ShapeRect(*rect, BW() ? c1 : c2, c2, kSunkenBothPorts, 1, 0);
  const Rect inner = Inset(*rect, 1);
  Rect half = inner;
  if (vertical) {
    // Each half stops short of the middle: with inner rows 1 to 20, mid is 11, the upper paddle
    // ends at row 9 and the lower starts at 12.
    const int32 mid = (inner.top + inner.bottom) >> 1;
    half = firstHalf ? Sides(inner.top, inner.left, mid - 1, inner.right)
                     : Sides(mid + 1, inner.left, inner.bottom, inner.right);
  } else {
    const int32 mid = (inner.left + inner.right) >> 1;
    half = firstHalf ? Sides(inner.top, inner.left, inner.bottom, mid - 1)
                     : Sides(inner.top, mid + 1, inner.bottom, inner.right);
  }
  if (Set(c1)) ShapeRect(half, c1, BW() ? c2 : c1, kRaisedPlainBW, 1, vertical ? kPiccHorizontal : kPiccVertical);
}

void Slider(const Rect *rect, DColor c1, DColor c2, bool vertical, bool firstHalf, uInt32 side) {
  // The slot gives up an eighth of its cross size at left and bottom, the same distance the thumb
  // is later pushed out, so the raised thumb has somewhere to go.
  const int32 f = (vertical ? Width(*rect) : Height(*rect)) >> 3;
  const Rect slot = Sides(rect->top, rect->left + f, rect->bottom - f, rect->right);
  if (Set(c2)) ShapeRect(slot, BW() ? c1 : c2, c2, kSunkenBothPorts, 1, 0);
  const Rect inner = Inset(slot, 1);
  Rect thumb = inner;
  if (vertical) {
    const int32 mid = (inner.top + inner.bottom) >> 1;
    thumb =
        firstHalf ? Sides(inner.top, inner.left, mid, inner.right) : Sides(mid, inner.left, inner.bottom, inner.right);
  } else {
    const int32 mid = (inner.left + inner.right) >> 1;
    thumb =
        firstHalf ? Sides(inner.top, inner.left, inner.bottom, mid) : Sides(inner.top, mid, inner.bottom, inner.right);
  }
  // Without colour 1 just the slot appears. A slot too small to leave a thumb stops here as well.
  if (!Set(c1) || DEmptyRect(&thumb)) return;
  // The returned rect is the shifted face; the grooves must be placed on that, not on the thumb's
  // resting place.
  thumb = PushFace(thumb, c1, c2, f, side);
  // Three grip grooves across the thumb, a quarter of it apart.
  const int32 q = (vertical ? Height(thumb) : Width(thumb)) / 4;
  for (int32 i = 0; i < 3; ++i) {
    // Each groove gets a rect two quarters long, centred on its line: for a 40-pixel thumb the
    // spans 0-20, 10-30 and 20-40 centre on 10, 20 and 30. A thumb under 4 pixels has q = 0 and
    // empty rects, which are skipped.
    const Rect g = vertical ? Sides(thumb.top + i * q, thumb.left, thumb.top + (i + 2) * q, thumb.right)
                            : Sides(thumb.top, thumb.left + i * q, thumb.bottom, thumb.left + (i + 2) * q);
    if (!DEmptyRect(&g)) DrawDivider(&g, c1, kRaisedPlainBW, vertical ? kPiccHorizontal : kPiccVertical);
  }
}

// One polygon of the toggle's lever, filled and outlined when its colours
// are set.
void LeverPart(const Point *p, DColor fill, bool greyFill, DColor outline) {
  // The grey pattern takes precedence over the fill colour, and the outline comes last so that the
  // fill cannot cover it.
  if (greyFill) {
    GreyPatternPen();
    PaintPolygon(p, 4);
  } else if (Set(fill)) {
    Pen(fill);
    PaintPolygon(p, 4);
  }
  if (Set(outline)) {
    Pen(outline);
    FramePolygon(p, 4);
  }
}

// The lever's points along its axis: vertical levers take (v, h) as
// (along, across), horizontal ones the other way round.
Point At(bool vertical, int32 along, int32 across) {
  // At(true, 5, 9) is v = 5, h = 9, and At(false, 5, 9) is v = 9, h = 5, which lets one set of
  // formulas serve both orientations.
  return vertical ? Point{int16(along), int16(across)} : Point{int16(across), int16(along)};
}
}  // namespace

void DrawKnob(const Rect *rect, DColor c1, DColor c2) {
  if (Refused(rect, "DrawKnob empty rect")) return;
  const int32 a = LightAngle(*rect);
  if (BW()) {
    if (Set(c2)) {
      Pen(c2);
      DPaintOval(rect);
    }
    if (Set(c1)) {
      Pen(c1);
      DFrameOval(rect);
    }
    if (Set(c2)) {
      // The pattern is held one pixel inside so the outline survives. The arcs skip 10 degrees on
      // either side of the long one, leaving two streaks of colour 2 as highlights.
      const Rect in = Inset(*rect, 1);
      GreyPatternPen();
      DPaintArc(&in, a + 20, 140);
      DPaintArc(&in, a, 10);
      DPaintArc(&in, a + 170, 10);
    }
  } else {
    if (Set(c2)) {
      // The four wedges make up the full circle: 180 lit, 140 shaded and two of 20 in plain colour
      // 2 that soften the change between them.
      PiccHalfTonePen(c2, true);
      DPaintArc(rect, a + 180, 180);
      PiccHalfTonePen(c2, false);
      DPaintArc(rect, a + 20, 140);
      Pen(c2);
      DPaintArc(rect, a, 20);
      DPaintArc(rect, a + 160, 20);
    }
    if (Set(c1)) {
      Pen(Dark(c1));
      DFrameArc(rect, a, 180);
      Pen(Light(c1));
      DFrameArc(rect, a + 180, 180);
    }
  }
  // The rim is an eighth of the height but at least 2, so a height of 40 gives 5 and a height of
  // 10 gives 2. The raised cap inside it is painted last, over the middle of the wedges.
  const int32 g = std::max<int32>(2, Height(*rect) >> 3);
  ShapeOval(Inset(*rect, g), c1, c2, kRaisedPlainBW, 1);
}

void DrawArrowRect(const Rect *rect, DColor c1, DColor c2, uInt32 flags, uInt32 direction) {
  if (Refused(rect, "DrawArrowRect empty rect")) return;
  ShapeRect(*rect, !BW() && (flags & 0x300) ? c2 : c1, c2, flags, 1, 0);
  if (!Set(c1)) return;
  const int32 f = std::min(Width(*rect), Height(*rect)) - 2;
  // 0.866 is about half the square root of 3, the height of an equilateral triangle of side 1. A
  // shorter side of 22 gives f = 20 and x = 17, so an up or down arrow gets a box 20 wide and 17
  // high, centred in the rect.
  const int32 x = int32(f * 0.866);
  const bool upDown = (direction & kPiccVertical) != 0;
  const int32 w = upDown ? f : x, h = upDown ? x : f;
  const int32 top = rect->top + (Height(*rect) - h) / 2, left = rect->left + (Width(*rect) - w) / 2;
  const Rect box = Sides(top, left, top + h, left + w);
  Point points[3];
  if (MakeTri(&box, direction, points)) DrawTri(points, c1, c1, kPiccFlatBW | kPiccFlat, 0);
}

void DrawCheckBox(const Rect *rect, DColor c1, DColor c2, uInt32 flags) {
  if (Refused(rect, "DrawCheckBox empty rect")) return;
  ShapeRect(*rect, c1, c2, flags, 1, 0);
  // The cross hangs on colour 1 alone; leaving that colour unset yields a box without a cross.
  if (!Set(c1)) return;
  Pen(c1);
  Line(rect->top, rect->left, rect->bottom - 1, rect->right - 1);
  Line(rect->bottom - 1, rect->left, rect->top, rect->right - 1);
}

void DrawUDSwitch(const Rect *rect, DColor c1, DColor c2, uInt32 direction) {
  if (Refused(rect, "DrawUDSwitch empty rect")) return;
  Switch(rect, c1, c2, true, (direction & kPiccVertical) == kPiccUp);
}

void DrawLRSwitch(const Rect *rect, DColor c1, DColor c2, uInt32 direction) {
  if (Refused(rect, "DrawLRSwitch empty rect")) return;
  Switch(rect, c1, c2, false, (direction & kPiccHorizontal) == kPiccLeft);
}

void DrawToggle(const Rect *rect, DColor c1, DColor c2, uInt32 direction) {
  if (Refused(rect, "DrawToggle empty rect")) return;
  const int32 t = rect->top, l = rect->left, b = rect->bottom, r = rect->right;
  const int32 ch = (l + r) >> 1, cv = (t + b) >> 1;
  // Directions are compared as whole values here, so one that matches none of the five names is
  // treated as horizontal and drawn as a lever to the right.
  const bool vertical = direction == kPiccUp || direction == kPiccDown || direction == kPiccVertical;
  // k is a quarter of the size across the lever: a width of 40 gives k = 10, a pivot 20 wide, and
  // u = 5.
  const int32 k = (vertical ? ch - l : cv - t) / 2;
  ShapeOval(Sides(cv - k, ch - k, cv + k, ch + k), c1, c2, kRaisedBothPorts, 1);
  const int32 u = k >> 1;
  // The middle position has no slant, so a plain bar across the full width stands in for shaft and
  // cap.
  if (direction == kPiccVertical) {
    ShapeRect(Sides(cv - u, l, cv + u, r), c1, c2, kRaisedPlainBW, 1, 0);
    return;
  }
  if (direction == kPiccHorizontal) {
    ShapeRect(Sides(t, ch - u, b, ch + u), c1, c2, kRaisedPlainBW, 1, 0);
    return;
  }
  // Along the lever's axis from its near end (top or left) and across it.
  const bool toStart = direction == kPiccUp || direction == kPiccLeft;
  const int32 start = vertical ? t : l, end = vertical ? b : r;
  const int32 lo = vertical ? l : t, hi = vertical ? r : b;
  const int32 centre = vertical ? cv : ch, middle = vertical ? ch : cv;
  // A is where shaft and cap meet, B the lever's outermost pixel. For a height of 80 from 0 and u
  // = 5, an up lever has A = 5 and B = 0, a down lever A = 74 and B = 79.
  const int32 A = toStart ? start + u : end - u - 1;
  const int32 B = toStart ? start : end - 1;
  const Point shaft[4] = {At(vertical, A, lo), At(vertical, centre, middle - u), At(vertical, centre, middle + u),
                          At(vertical, A, hi - 1)};
  const Point cap[4] = {At(vertical, A, lo), At(vertical, B, lo + u), At(vertical, B, hi - u - 1),
                        At(vertical, A, hi - 1)};
  // Unset colour 1 is carried through as transparent instead of being darkened, so that LeverPart
  // still recognises it and leaves the outline out.
  const DColor dark = Set(c1) ? Dark(c1) : kDTransparent;
  const DColor darker = Set(c1) ? Dark(dark) : kDTransparent;
  // Up and left levers show the shaded shaft and the lit cap; down and
  // right levers the other way round.
  const DColor shaftFill = !Set(c2) ? kDTransparent : toStart ? PiccHalfTone(c2, false) : c2;
  LeverPart(shaft, shaftFill, toStart && Set(c2) && BW(), toStart ? darker : dark);
  const DColor capFill = !Set(c2) ? kDTransparent : toStart ? c2 : PiccHalfTone(c2, false);
  // On a black-and-white port a shaded cap turns solid black, whereas a lit one keeps colour 2.
  LeverPart(cap, BW() && Set(capFill) && capFill != c2 ? kBlack : capFill, false, toStart ? dark : darker);
  if (Set(c1)) {
    // These two corners are shared by both polygons, whose outlines differ in tone; colour 1
    // settles them after both are drawn.
    Pen(c1);
    Pixel(cap[0].v, cap[0].h);
    Pixel(cap[3].v, cap[3].h);
  }
}

void DrawSquarePush(const Rect *rect, DColor c1, DColor c2, uInt32 depth, uInt32 side) {
  if (Refused(rect, "DrawSquarePush empty rect")) return;
  Push(rect, c1, c2, depth, side, false);
}

void DrawRoundPush(const Rect *rect, DColor c1, DColor c2, uInt32 depth, uInt32 side) {
  if (Refused(rect, "DrawRoundPush empty rect")) return;
  Push(rect, c1, c2, depth, side, true);
}

void DrawUDSlider(const Rect *rect, DColor c1, DColor c2, uInt32 direction, uInt32 side) {
  if (Refused(rect, "DrawUDSlider empty rect")) return;
  Slider(rect, c1, c2, true, (direction & kPiccVertical) == kPiccUp, side);
}

void DrawLRSlider(const Rect *rect, DColor c1, DColor c2, uInt32 direction, uInt32 side) {
  if (Refused(rect, "DrawLRSlider empty rect")) return;
  // Only an exact match with left picks the first half, so a direction with both horizontal bits,
  // or neither, puts the thumb at the right.
  Slider(rect, c1, c2, false, (direction & kPiccHorizontal) == kPiccLeft, side);
}
