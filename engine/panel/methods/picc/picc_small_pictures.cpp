// Small pictures of the classic look: glyph buttons, the ring's pull-down
// mark with its chiseled line, the tree view's expander box and arrow, and
// the system-colour fill that panels in system colours are painted with.
#include <algorithm>
#include <cmath>

#include "panel/methods/picc/picc_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/look.h"
#include "zr/panel_methods.h"

using namespace picc;

namespace {
constexpr int32 kGlyphBase = 2053;  // control image of glyph 0
// The icons of the sized image: 0x100 (or none of the three bits), 0x200
// and 0x400.
constexpr int32 kSizedIconSmall = 7096, kSizedIconMedium = 7097, kSizedIconLarge = 7098;
constexpr DColor kTreeArrowFill = 0x9B9BFF;
constexpr int32 kMinChisel = 2, kMaxChisel = 6;

// The lowest of the three bits wins: 0x600 gives the medium icon.
int32 SizedIconIndex(uInt32 w) {
  if (w & 0x100) return kSizedIconSmall;
  if (w & 0x200) return kSizedIconMedium;
  if (w & 0x400) return kSizedIconLarge;
  return kSizedIconSmall;
}

// The glyph drawn into the box: at its own size, centred, while the box is
// at most twice the glyph each way; stretched to the box otherwise.
void DrawGlyph(ImageID glyph, const Rect &box, DColor c1, DColor c2) {
  Rect natural{};
  (void)IGetRect(glyph, &natural);
  const int32 gw = natural.right - natural.left, gh = natural.bottom - natural.top;
  Rect dest = box;
  // Both sides must pass: if one is more than twice the glyph's, the glyph is stretched along
  // both.
  if (Height(box) <= 2 * gh && Width(box) <= 2 * gw) {
    const int32 cv = (box.top + box.bottom) >> 1, ch = (box.left + box.right) >> 1;
    // Each side is centred by itself: a glyph 10 high in a box from 0 to 16 goes to 3 through 13.
    // A side on which the box is no larger than the glyph keeps the box's edges, so the glyph is
    // squeezed there.
    if (Height(box) > gh) dest = Sides(cv - gh / 2, dest.left, cv - gh / 2 + gh, dest.right);
    if (Width(box) > gw) dest = Sides(dest.top, ch - gw / 2, dest.bottom, ch - gw / 2 + gw);
  }
  (void)IDraw(glyph, &natural, &dest, c1, c2, c1, c2);
}

// Works on its own copy, so the caller's colour keeps its symbolic value.
DColor Resolved(DColor colour) {
  (void)DResolveColor(&colour);
  return colour;
}
}  // namespace

int32 PiccGlyphButton(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const Rect *rect = PiccRect(rec);
  if (!rect) return 0;
  const ClipToPicture clip(rect);
  const uInt32 w = PiccParam(data);
  const DColor c1 = PiccFore(rec), c2 = PiccBack(rec);
  ShapeRect(*rect, BW() ? c1 : c2, c2, w & kPiccShapeFlags, 1, 0);
  // The button's shape is already drawn by now; without a foreground colour only the glyph is left
  // out.
  if (!Set(c1)) return 0;
  // The masked bits are added to the base unshifted, so a value of 3 picks image 2056.
  const ImageID glyph = CtrlImageFromIndex(kGlyphBase + int32(w & kPiccBevelMask));
  if (glyph) DrawGlyph(glyph, Inset(*rect, 1), c1, c2);
  return 0;
}

int32 PiccSizedImage(int32 message, int32 *data, PiccMsgRec *rec) {
  const Rect *rect = PiccRect(rec);
  if (message == kPiccDraw) {
    // Unscaled: the icon's own rect with its bottom and right set to the
    // rect's height and width.
    const ImageID icon = CtrlImageFromIndex(SizedIconIndex(PiccParam(data)));
    if (!rect || DEmptyRect(rect) || !icon) return 0;
    const ClipToPicture clip(rect);
    Rect source{};
    (void)IGetRect(icon, &source);
    // For an icon whose rect starts at 0, 0 the source is as large as the destination, so pixels
    // are copied one to one and a smaller rect shows the icon's top-left part.
    source = Sides(source.top, source.left, Height(*rect), Width(*rect));
    (void)IDraw(icon, &source, rect, kBlack, kWhite, kBlack, kWhite);
    return 0;
  }
  if (message == kPiccHit) {
    const ImageID icon = CtrlImageFromIndex(SizedIconIndex(PiccParam(data)));
    // Set before the early return, so a missing rect or icon answers as a miss instead of leaving
    // the old answer in the record.
    rec->answer = 0;
    if (!rect || !icon) return 0;
    Rect own{};
    (void)IGetRect(icon, &own);
    // Tests against the icon at its own size from the rect's top-left corner, to match the
    // unscaled drawing; the rect's own size plays no part.
    const Rect at = Sides(rect->top, rect->left, rect->top + Height(own), rect->left + Width(own));
    rec->answer = IPtInImage(rec->point, icon, &at) ? 1 : 0;
    return 0;
  }
  return DefPiccRect(message, data, rec);
}

// Builds the line from parallel one-pixel lines, the first half shaded towards black and the rest
// towards white. A width outside 2 to 6 is reported and limited, which also keeps half above zero
// for the divisions below.
void PiccChiselLine(Point a, Point b, int32 width, DColor colour) {
  if (width < kMinChisel) {
    DPrintf("Can't draw a chiseled line less than 2 pixels wide, width set to 2");
    width = kMinChisel;
  } else if (width > kMaxChisel) {
    DPrintf("Exceeded maximum chiseled line width, width set to %d", kMaxChisel);
    width = kMaxChisel;
  }
  if (a.h > b.h) std::swap(a, b);
  // The parallel lines are stacked vertically when the line is nearer to horizontal and sideways
  // when it is steeper, so that they lie next to each other instead of on top of each other.
  const bool shallow = std::abs(b.v - a.v) <= std::abs(b.h - a.h);
  // Only a system-colour code can qualify, not a plain RGB value that equals the face colour. The
  // comparison is of resolved values, so another system colour that looks the same as the face
  // also gets the shadow and highlight pair.
  const bool faceColour = colour > kDTransparent && colour <= kDTransparent + kDLastSystemColor && width == 2 &&
                          Resolved(colour) == Resolved(SystemColour(kSysColorFace));
  const int32 half = width >> 1;
  for (int32 i = 0; i < width; ++i) {
    // For width 4 the blend fractions are 0.165 and 0.33 towards black, then 0.5 and 0.25 towards
    // white, so the contrast is strongest in the middle.
    DColor shade = colour;
    if (faceColour)
      shade = SystemColour(i == 0 ? kSysColorShadow : kSysColorHilite);
    else if (i < half)
      DBlendColors(colour, 0x000000, (i + 1) * 0.33 / half, &shade);
    else
      DBlendColors(colour, 0xFFFFFF, (width - i) * 0.5 / half, &shade);
    DSelectNormPen(shade, shade);
    const int32 o = i - half;
    if (shallow)
      Line(a.v + o, a.h, b.v + o, b.h);
    else
      Line(a.v, a.h + o, b.v, b.h + o);
  }
}

int32 PiccRingIndicator(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const Rect *rect = PiccRect(rec);
  if (!rect || DEmptyRect(rect)) return 0;
  const ClipToPicture clip(rect);
  const uInt32 w = PiccParam(data);
  // A 2-pixel chisel covers h - 1 and h: the columns left and left + 1 for a right direction,
  // otherwise right - 3 and right - 2.
  const int32 h = (w & kPiccDirectionMask) == kPiccRight ? rect->left + 1 : rect->right - 2;
  PiccChiselLine(Point{int16(rect->top + 3), int16(h)}, Point{int16(rect->bottom - 5), int16(h)}, 2, PiccFore(rec));
  const int32 height = Height(*rect), width = Width(*rect);
  // A rect less than 4 high keeps its chiseled line but gets no mark. The test also protects the
  // clamp below, whose upper limit must not fall under 2.
  if (height / 2 <= 1) return 0;
  // The mark is e high and 2e - 1 wide, an odd width that gives the tip a single middle column. A
  // rect 20 wide and 32 high gives e = 3 and a 5 x 3 box.
  const int32 e = std::clamp((width / 3 + 1) / 2, 2, height / 2);
  const int32 cv = (rect->top + rect->bottom) >> 1, ch = (rect->left + rect->right) >> 1;
  const int32 top = cv - e / 2, left = ch - (2 * e - 1) / 2;
  const Rect box = Sides(top, left, top + e, left + 2 * e - 1);
  Point points[3];
  const DColor mark = SystemColour(kSysColorMark);
  if (MakeTri(&box, kPiccDown, points)) DrawTri(points, mark, mark, kPiccFlat, 0);
  return 0;
}

int32 PiccTreeExpander(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message == kPiccStyle) return rec->answer = kPiccSystemLook, 0;
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const Rect *rect = PiccRect(rec);
  if (!rect || DEmptyRect(rect)) return 0;
  const ClipToPicture clip(rect);
  const uInt32 w = PiccParam(data);
  const int32 cv = (rect->top + rect->bottom) >> 1, ch = (rect->left + rect->right) >> 1;
  // Sized by the smaller side, so a rect wider than high keeps the box
  // inside it.
  const int32 half = std::min(Width(*rect), Height(*rect)) / 2, d = half - 1;
  // Has an odd side, so the signs can cross on a true middle pixel: a smaller side of 16 gives
  // half 8 and d 7, a square of 15 with 7 pixels on each side of the centre.
  const Rect square = Sides(cv - d, ch - d, cv + half, ch + half);
  // The themed glyph replaces the whole classic drawing when it succeeds; otherwise the code below
  // draws box and sign.
  if (DUsingVisualStyles() && ThemeTreeGlyph(&square, (w & kPiccDown) ? 1 : 0)) return 0;
  DSelectNormPen(PiccBack(rec), kWhite);
  DPaintRect(&square);
  DSelectNormPen(PiccFore(rec), kBlack);
  DFrameRect(&square);
  DSelectNormPen(SystemColour(kSysColorTreeSign), kBlack);
  Line(cv, ch - d / 2, cv, ch + d / 2);
  // The horizontal stroke alone is a minus; the right direction adds the upright one and makes it
  // a plus.
  if (w & kPiccRight) Line(cv - d / 2, ch, cv + d / 2, ch);
  return 0;
}

int32 PiccTreeArrow(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message == kPiccStyle) return rec->answer = kPiccSystemLook, 0;
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const Rect *rect = PiccRect(rec);
  if (!rect || DEmptyRect(rect)) return 0;
  const ClipToPicture clip(rect);
  const bool down = (PiccParam(data) & kPiccDown) != 0;
  // The arrow's base runs through this centre and its tip lies half a side further on. Stepping
  // back one pixel keeps the tip inside: in a rect from 0 to 16 the centre is 8 and half is 8, so
  // the tip lands on 15 instead of 16.
  int32 cv = (rect->top + rect->bottom) >> 1, ch = (rect->left + rect->right) >> 1;
  if (down)
    --cv;
  else
    --ch;
  const int32 half = std::min(Width(*rect), Height(*rect)) / 2;
  auto at = [](int32 v, int32 h) { return Point{int16(v), int16(h)}; };
  const Point downArrow[3] = {at(cv, ch - half), at(cv, ch + half), at(cv + half, ch)};
  const Point rightArrow[3] = {at(cv - half, ch), at(cv + half, ch), at(cv, ch + half)};
  const Point *p = down ? downArrow : rightArrow;
  DSelectNormPen(kTreeArrowFill, kWhite);
  // Filled first, so that the black outline drawn next stays on top.
  PaintPolygon(p, 3);
  DSelectNormPen(kBlack, kBlack);
  FramePolygon(p, 3);
  return 0;
}

// A part of the system look, as its style answers; every other message is
// a plain rectangle's.
int32 PiccSysColorFill(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message == kPiccStyle) return rec->answer = kPiccSystemLook, 0;
  if (message != kPiccDraw) return DefPiccRect(message, data, rec);
  const Rect *rect = PiccRect(rec);
  // Without a background colour nothing is painted, and what lies beneath stays visible.
  if (!rect || DEmptyRect(rect) || !Set(PiccBack(rec))) return 0;
  const ClipToPicture clip(rect);
  DSelectNormPen(PiccBack(rec), kWhite);
  DPaintRect(rect);
  return 0;
}
