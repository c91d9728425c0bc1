// The drawing routines of LEDs and of the small glyphs of the classic
// look: refnum and document pages with a folded corner, the path glyph,
// the class glyph and the tag glyphs. The class and tag glyphs are fixed
// pixel figures around the rect's centre, not scaled.
#include <algorithm>
#include <cmath>

#include "panel/methods/picc/picc_internal.h"
#include "zr/draw.h"

using namespace picc;

namespace {
// Paints LEDs, folded pages and small figures into a rect from one or two colours and a word of
// flag bits. An empty rect draws nothing. The LED routines share a helper that nests two shapes
// and adds the glint; the others select a pen and then issue lines, rects or polygons, with fills
// laid down before outlines. Those strokes use the pen selected last, so the order of pen changes
// and strokes matters. A colour is tested for transparency before it becomes the pen.
constexpr uInt32 kLit = 0xC00;
constexpr int32 kRefnumBand = 4, kMaxFold = 10;

// Draws an outer shape as the surround, then a second one two pixels further in as the lamp.
// Without c1 the surround is skipped, but the lamp is still drawn.
void Led(const Rect *rect, DColor c1, DColor c2, uInt32 state, bool round) {
  auto shape = [round](const Rect &r, DColor edge, DColor fill) {
    if (round)
      ShapeOval(r, edge, fill, kRaisedPlainBW, 1);
    else
      ShapeRect(r, edge, fill, kRaisedPlainBW, 1, 0);
  };
  // On a black and white port the surround is filled with c2, because a c1 fill would hide its c1
  // edge.
  if (Set(c1)) shape(*rect, c1, BW() ? c2 : c1);
  const Rect inner = Inset(*rect, 2);
  // Either bit of kLit makes the lamp lit. On colour ports both branches fill with c2, so only the
  // glint can differ; on black and white ports a lit lamp is filled with c1 instead.
  if (state & kLit) {
    shape(inner, c1, BW() ? c1 : c2);
    DrawLEDGlint(&inner, c2, state);
  } else {
    shape(inner, c1, c2);
    // An unlit lamp gets a glint only on request through bit 0x100.
    if (state & 0x100) DrawLEDGlint(&inner, c2, state);
  }
}

void HLine(int32 v, int32 h0, int32 h1) { Line(v, h0, v, h1); }
void VLine(int32 h, int32 v0, int32 v1) { Line(v0, h, v1, h); }

void FrameSides(int32 top, int32 left, int32 bottom, int32 right) {
  const Rect r = Sides(top, left, bottom, right);
  DFrameRect(&r);
}
void PaintSides(int32 top, int32 left, int32 bottom, int32 right) {
  const Rect r = Sides(top, left, bottom, right);
  DPaintRect(&r);
}
}  // namespace

void DrawLEDGlint(const Rect *rect, DColor colour, uInt32 state) {
  if (!Set(colour) || DEmptyRect(rect)) return;
  Pen(Light(colour));
  // A quarter of the shorter side sets the scale of both glint forms, so the glint grows with the
  // lamp.
  const int32 d = std::min(Width(*rect), Height(*rect)) >> 2;
  // With bits 0x200 and 0x800 both clear the glint is an arc, otherwise rays. A state of 0x400 is
  // therefore lit with an arc, and 0x800 is lit with rays.
  if (!(state & 0xA00)) {
    const Rect r = Inset(*rect, d);
    DFrameArc(&r, -90, 90);
    // The same arc one pixel down and to the right thickens the stroke.
    const Rect lower = Sides(r.top + 1, r.left + 1, r.bottom + 1, r.right + 1);
    DFrameArc(&lower, -90, 90);
    return;
  }
  // Eight rays toward the centre, stopping at a hole of radius d / 2.
  const int32 t = rect->top, l = rect->left, b = rect->bottom - 1, r = rect->right - 1;
  const int32 mv = (t + b) >> 1, mh = (l + r) >> 1, hole = d >> 1;
  // 0.7071 is the cosine of 45 degrees, which keeps the diagonal rays about as far from the centre
  // as the straight ones. A 16 by 16 rect at 0,0 gives d 4, hole 2, diagonal 1 and centre 7,7: the
  // left ray spans columns 2 to 5, and the first diagonal runs from 4,4 to 6,6.
  const int32 diagonal = int32(hole * 0.7071);
  Line(mv, l + 2, mv, mh - hole);
  Line(mv, r - 2, mv, mh + hole);
  Line(t + 2, mh, mv - hole, mh);
  Line(b - 2, mh, mv + hole, mh);
  Line(t + d, l + d, mv - diagonal, mh - diagonal);
  Line(t + d, r - d, mv - diagonal, mh + diagonal);
  Line(b - d, l + d, mv + diagonal, mh - diagonal);
  Line(b - d, r - d, mv + diagonal, mh + diagonal);
}

void DrawRoundLED(const Rect *rect, DColor c1, DColor c2, uInt32 state) {
  if (Refused(rect, "DrawRoundLED empty rect")) return;
  Led(rect, c1, c2, state, true);
}

void DrawSquareLED(const Rect *rect, DColor c1, DColor c2, uInt32 state) {
  if (Refused(rect, "DrawSquareLED empty rect")) return;
  Led(rect, c1, c2, state, false);
}

void DrawLEDButt(const Rect *rect, DColor c1, DColor c2, uInt32 state) {
  if (Refused(rect, "DrawLEDButt empty rect")) return;
  const DColor c = BW() && Set(c1) ? c2 : c1;
  ShapeRect(*rect, c1, c, kRaisedPlainBW, 1, 0);
  // The lamp takes the upper two thirds less a margin of 2, and the bar is placed from the lamp's
  // bottom. At height 30 the lamp covers rows 2 to 17 and the bar rows 20 to 27, counted from the
  // top.
  const Rect led = Inset(Sides(rect->top, rect->left, rect->top + 2 * Height(*rect) / 3, rect->right), 2);
  // Tested here because DrawRoundLED would print its refusal message for a button too small to
  // hold a lamp.
  if (!DEmptyRect(&led)) DrawRoundLED(&led, c1, c2, state);
  const Rect bar = Sides(led.bottom + 2, led.left, rect->bottom - 2, led.right);
  if (DEmptyRect(&bar)) return;
  ShapeRect(bar, c1, c, kPiccPlainBW | kPiccSunken, 1, 0);
  const Rect in = Inset(bar, 1);
  // The inner bar is sunken while lit and raised otherwise, on both kinds of port.
  if (!DEmptyRect(&in)) ShapeRect(in, c1, c, (state & kLit) ? 0x1100 : 0x2200, 1, 0);
}

void DrawRefNum(const Rect *rect, DColor c1, DColor c2, uInt32 flags, bool outline) {
  if (Refused(rect, "DrawRefNum empty rect")) return;
  const int32 t = rect->top, l = rect->left, b = rect->bottom, r = rect->right;
  // The fold is at most half the shorter side, so it fits in a small rect: 12 by 30 gives 6, while
  // 40 by 30 is held to 10.
  const int32 d = std::min(kMaxFold, std::min(Width(*rect), Height(*rect)) >> 1);
  const bool framed = PortBit(flags, kPiccRaised) == 0;
  const int32 n = kRefnumBand;
  if (Set(c2)) {
    Pen(c2);
    // A framed refnum paints just a band along the sides and leaves the middle untouched. Both
    // forms keep clear of the d by d corner, which the triangle at the end fills.
    if (framed) {
      PaintSides(t + d, r - n, b, r);  // right band, below the corner
      PaintSides(t, l, b, l + n);      // left band
      PaintSides(b - n, l, b, r);      // bottom band
      PaintSides(t, l, t + n, r - d);  // top band, up to the corner
    } else {
      PaintSides(t + d, l, b, r);
      PaintSides(t, l, t + d, r - d);
    }
  }
  if (Set(c1)) {
    // With outline set, both bevel colours collapse to c1 and the same strokes give a plain
    // outline.
    const DColor light = outline ? c1 : Light(c1), dark = outline ? c1 : Dark(c1);
    Pen(light);
    VLine(l, b - 1, t);
    HLine(t, l, r - d - 1);
    if (framed) {
      // The band's inner edges are lit the opposite way to the outer ones, bottom and right light,
      // top and left dark, so the band reads as a raised ridge.
      HLine(b - 1 - n, l + n, r - 1 - n);
      VLine(r - 1 - n, b - 1 - n, t + d);
    }
    Pen(dark);
    VLine(r - 1, t + d, b - 1);
    HLine(b - 1, r - 1, l);
    if (framed) {
      VLine(l + n, b - 1 - n, t + n);
      HLine(t + n, l + n, r - d - 1);
    }
    Pen(c1);
    // The light left edge and the dark bottom edge meet in this pixel, so it gets the neutral
    // colour last.
    Pixel(b - 1, l);
  }
  const Rect corner = Sides(t, r - d, t + d, r);
  Point points[3];
  if (MakeRightTri(&corner, kPiccLeft, points))
    DrawTri(points, c1, c2, outline ? kPiccPlain : (kPiccPlainBW | kPiccRaised), 0);
}

void DrawDocument(const Rect *rect, DColor c1, DColor c2, uInt32 flags) {
  if (Refused(rect, "DrawDocument empty rect")) return;
  // b and r are the last row and column inside the rect, since the polygon points name pixels
  // rather than exclusive sides.
  const int16 t = rect->top, l = rect->left, b = int16(rect->bottom - 1), r = int16(rect->right - 1);
  const int16 c = int16(std::min(kMaxFold, std::min(Width(*rect), Height(*rect)) >> 1));
  const Point F{t, int16(r - c)}, G{int16(t + c), r}, H{int16(t + c), int16(r - c)};
  const Point fold[3] = {F, G, H};
  const Point page[6] = {F, Point{t, l}, Point{b, l}, Point{b, r}, G, H};
  const bool flat = PortBit(flags, kPiccFlat) != 0;
  if (Set(c2)) {
    Pen(c2);
    PaintPolygon(fold, 3);
  }
  // A flat page is filled with c1 so that the c2 fold stands out; otherwise page and fold share c2
  // and only the outline parts them.
  const DColor pageFill = flat ? c1 : c2;
  if (Set(pageFill)) {
    Pen(pageFill);
    PaintPolygon(page, 6);
  }
  if (Set(c1)) {
    // One stroke of seven segments goes round the fold, back to F, then round the page to G. The
    // count passed is one less than the number of points.
    const Point outline[8] = {F, G, H, F, Point{t, l}, Point{b, l}, Point{b, r}, G};
    Pen(c1);
    DPolyLine(outline, 7);
  }
}

void DrawPathGlyph(const Rect *rect, DColor c1, DColor c2, uInt32 flags) {
  if (Refused(rect, "DrawPathGlyph empty rect")) return;
  const int32 t = rect->top, l = rect->left, b = rect->bottom, r = rect->right;
  const int32 g = std::min(Width(*rect), Height(*rect)) >> 1;
  const Rect first = Sides(t, l, t + g + 1, l + g + 1), second = Sides(b - g - 1, r - g - 1, b, r);
  if (PortBit(flags, kPiccFlat)) {
    if (!Set(c1)) return;
    Pen(c1);
    DPaintRect(&first);
    DPaintRect(&second);
  } else {
    if (Set(c2)) {
      Pen(c2);
      DPaintRect(&first);
      DPaintRect(&second);
    }
    if (Set(c1)) {
      Pen(c1);
      DFrameRect(&first);
      DFrameRect(&second);
    }
  }
  if (!Set(c1)) return;
  // Moves the line's ends in from the squares' facing corners to about the middle of their sides.
  // A rect 20 wide and 40 high gives g 10 and m 5, so the line runs from row 10, column 6 to row
  // 29, column 14.
  const int32 m = (g + 1) >> 1;
  Pen(c1);
  Line(t + g, l + g + 1 - m, b - g - 1, r - g - 1 + m);
}

void DrawClassGlyph(const Rect *rect, DColor c1) {
  if (Refused(rect, "DrawClassGlyph empty rect")) return;
  if (!Set(c1)) return;
  const int32 cv = (rect->top + rect->bottom) >> 1, ch = (rect->left + rect->right) >> 1;
  Pen(c1);
  // A box with a pixel beside each end of its bottom edge.
  auto box = [](int32 v, int32 h, bool painted, bool sides) {
    painted ? PaintSides(v, h, v + 3, h + 3) : FrameSides(v, h, v + 3, h + 3);
    if (!sides) return;
    Pixel(v + 2, h - 1);
    Pixel(v + 2, h + 3);
  };
  // The five boxes span 11 rows and 12 columns around the centre whatever the rect's size, so a
  // smaller rect does not shrink them.
  box(cv - 5, ch - 2, false, true);
  box(cv - 1, ch - 6, false, false);
  box(cv - 1, ch + 2, false, true);
  box(cv + 3, ch - 6, true, false);
  box(cv + 3, ch + 2, false, false);
}

void DrawTagGlyph(const Rect *rect, DColor c1, DColor c2, uInt32 flags) {
  if (Refused(rect, "DrawTagGlyph empty rect")) return;
  const int32 cv = (rect->top + rect->bottom) >> 1, ch = (rect->left + rect->right) >> 1;
  const uInt32 kind = flags & 0x1F;
  // Picks the top row so that each figure sits about the centre: the page and the bit 1 figure are
  // 9 and 8 rows high, the letters 13 or 15.
  const int32 e = (kind & 0x11) ? cv - 4 : (kind & 2) ? cv - 8 : cv - 6;
  if (!Set(c1)) return;
  Pen(c1);
  // Bit 0x10 wins over bit 1, and the letters are drawn when neither is set.
  if (kind & 0x10) {
    // A page with its top-right corner folded.
    const Point page[6] = {{int16(e), int16(ch - 3)},     {int16(e), int16(ch + 2)},     {int16(e + 3), int16(ch + 5)},
                           {int16(e + 8), int16(ch + 5)}, {int16(e + 8), int16(ch - 3)}, {int16(e), int16(ch - 3)}};
    DPolyLine(page, 5);
    Line(e, ch + 2, e + 3, ch + 2);
    Line(e + 3, ch + 2, e + 3, ch + 5);
    return;
  }
  if (kind & 1) {
    HLine(e, ch - 1, ch + 1);
    HLine(e + 1, ch - 2, ch - 1);
    HLine(e + 1, ch + 1, ch + 2);
    VLine(ch, e + 2, e + 4);
    VLine(ch - 3, e + 3, e + 7);
    VLine(ch + 3, e + 3, e + 7);
    Pixel(e + 4, ch - 2), Pixel(e + 6, ch - 2), Pixel(e + 4, ch + 2), Pixel(e + 6, ch + 2);
    HLine(e + 5, ch - 1, ch + 1);
    // The flag is read directly, not through PortBit, so it picks the colour of these three pixels
    // on colour ports too.
    const bool inFill = (flags & kPiccPlainBW) != 0;
    if (inFill && !Set(c2)) return;
    Pen(inFill ? c2 : c1);
    Pixel(e + 1, ch), Pixel(e + 5, ch - 2), Pixel(e + 5, ch + 2);
    return;
  }
  // The letters I, / and O.
  HLine(e, ch - 3, ch - 1);
  HLine(e + 5, ch - 3, ch - 1);
  VLine(ch - 2, e, e + 5);
  // Bit 4 packs the letters closer: the ring starts at e + 7 instead of e + 9, so the whole is 13
  // rows high instead of 15.
  const int32 rise = (kind & 4) ? e + 3 : e + 4, o = (kind & 4) ? e + 7 : e + 9;
  Line(rise, ch + 3, rise + 6, ch - 3);
  const Rect ring = Sides(o, ch, o + 6, ch + 4);
  DFrameRoundRect(&ring, 4, 4);
}
