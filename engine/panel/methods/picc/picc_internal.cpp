// The steps shared by the picture procedures (see picc_internal.h).
#include "panel/methods/picc/picc_internal.h"

#include <algorithm>
#include <cmath>

#include "zr/debug.h"
#include "zr/draw.h"

namespace picc {

// Thin helpers between the picture routines and the drawing manager: they choose flag bits and
// colours for the port, build clamped rects, wrap line, polygon and shape calls, and answer common
// hit and cover questions. Coordinates are passed vertical first here and swapped where a drawing
// call wants horizontal first.
bool BW() { return DIsBW() != 0; }

// The result is the masked bit, not 0 or 1. For 0x4200 and colour bit 0x200 it is 0x200 on a
// colour port, but 0 on a black and white one, where 0x2000 is tested.
uInt32 PortBit(uInt32 w, uInt32 colourBit) { return w & (BW() ? colourBit << 4 : colourBit); }

DColor Light(DColor colour) {
  DColor light = colour;
  DGetHilites(colour, &light, nullptr, 0.5, 0.5);
  return light;
}

DColor Dark(DColor colour) {
  DColor dark = colour;
  DGetHilites(colour, nullptr, &dark, 0.5, 0.5);
  return dark;
}

void Pen(DColor colour) { DSelectNormPen(colour, colour); }

Rect Sides(int32 top, int32 left, int32 bottom, int32 right) {
  // Clamping keeps an overflowing side at its end of the range: 40000 becomes 32767, where a bare
  // cast would wrap to a negative number.
  auto clamp16 = [](int32 x) { return int16(std::clamp<int32>(x, -32768, 32767)); };
  return Rect{clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
}

Rect Inset(const Rect &rect, int32 by) {
  // Nothing stops the sides from crossing when the rect is narrower than twice the inset, so
  // callers test the result where that matters.
  return Sides(rect.top + by, rect.left + by, rect.bottom - by, rect.right - by);
}

int32 Width(const Rect &rect) { return rect.right - rect.left; }
int32 Height(const Rect &rect) { return rect.bottom - rect.top; }

int32 LightAngle(const Rect &rect) {
  // Guards the division. A rect 20 wide and 10 high gives 63.
  if (Height(rect) == 0) return 45;
  return int32(std::atan(double(Width(rect)) / double(Height(rect))) * 180.0 / M_PI);
}

void Line(int32 v0, int32 h0, int32 v1, int32 h1) {
  DMoveTo(h0, v0);
  DLineTo(h1, v1);
}

void Pixel(int32 v, int32 h) { DSetPixel(h, v); }

namespace {
// The points with the first repeated after the last, as the polygon calls
// take them.
template <typename F>
void Closed(const Point *points, int32 n, F call) {
  Point closed[9];
  // The buffer holds eight points and the repeated first one; other counts draw nothing, without a
  // message.
  if (n < 1 || n > 8) return;
  std::copy(points, points + n, closed);
  closed[n] = points[0];
  call(closed);
}
}  // namespace

void PaintPolygon(const Point *points, int32 n) {
  Closed(points, n, [n](const Point *p) { DPaintPoly(p, n, 0); });
}

void FramePolygon(const Point *points, int32 n) {
  Closed(points, n, [n](const Point *p) { DPolyLine(p, n); });
}

void ShapeRect(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 bevel, uInt32 groove) {
  const ShapeRequest q{rect, edge, fill, flags, bevel, groove};
  DrawRect(&q);
}

void ShapeRectFrame(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 width) {
  // The frame width travels in the field that ShapeRect uses for the bevel.
  const ShapeRequest q{rect, edge, fill, flags, width, 0};
  DrawRectFrame(&q);
}

void ShapeOval(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 bevel) {
  const ShapeRequest q{rect, edge, fill, flags, bevel, 0};
  DrawOval(&q);
}

void ShapeOvalFrame(const Rect &rect, DColor edge, DColor fill, uInt32 flags, int32 width) {
  const ShapeRequest q{rect, edge, fill, flags, width, 0};
  DrawOvalFrame(&q);
}

ClipToPicture::ClipToPicture(const Rect *rect) {
  // Without a rect or a current port window no clip is saved, and limited_ stays false so that the
  // destructor restores nothing.
  if (!rect || !WCurrentPortWindow()) return;
  WLimitClip(rect, &saved_);
  limited_ = true;
}

ClipToPicture::~ClipToPicture() {
  if (limited_) WRestoreClip(&saved_);
}

bool Refused(const Rect *rect, const char *message) {
  // A null rect is refused as well, so callers may read the rect once this returns false.
  if (rect && !DEmptyRect(rect)) return false;
  DPrintf("%s", message);
  return true;
}

int32 Covers(PiccMsgRec *rec) {
  rec->answer2 = 0;
  // The verdict goes into the record; the return value is 0 either way.
  rec->answer = Set(PiccFore(rec)) && Set(PiccBack(rec)) ? 1 : 0;
  return 0;
}

bool RingHit(const Rect *rect, int32 point, bool flat, int32 inset) {
  if (!rect || !DPtInRect(PointOfPacked(point), rect)) return false;
  if (flat) return true;
  Rect inner = *rect;
  (void)BevelWidth(&inner, inset);
  // The point is already known to lie in the outer rect, so being outside the inner one puts it on
  // the ring.
  return !DPtInRect(PointOfPacked(point), &inner);
}

}  // namespace picc
