// Points and rectangles. Screen geometry is 16-bit; LRect and LPoint are
// 32-bit twins for layout code whose coordinates can leave that range.
// Right and bottom are exclusive: a rectangle is empty when right <= left
// or bottom <= top. Where an operation clamps, it clamps to -32768..32767.
#pragma once

#include "zr/types.h"

struct Rect {
  int16 top;
  int16 left;
  int16 bottom;
  int16 right;
};
static_assert(sizeof(Rect) == 8 && __builtin_offsetof(Rect, left) == 2 && __builtin_offsetof(Rect, right) == 6);

// A point; passed by value it is the "packed point", one 32-bit word with
// v in the low half and h in the high half.
struct Point {
  int16 v;
  int16 h;
};
static_assert(sizeof(Point) == 4 && __builtin_offsetof(Point, h) == 2);

// A point packed in one 32-bit word, as drawing calls and events pass it:
// v in the low half, h in the high half.
constexpr int32 PackedPoint(Point p) { return int32(uInt32(uInt16(p.v)) | uInt32(uInt16(p.h)) << 16); }
constexpr Point PointOfPacked(int32 packed) {
  return Point{int16(uInt32(packed) & 0xFFFF), int16(uInt32(packed) >> 16)};
}

struct LRect {
  int32 top;
  int32 left;
  int32 bottom;
  int32 right;
};
static_assert(sizeof(LRect) == 16 && __builtin_offsetof(LRect, right) == 12);

struct LPoint {
  int32 v;
  int32 h;
};
static_assert(sizeof(LPoint) == 8 && __builtin_offsetof(LPoint, h) == 4);

// Points.
ZR_EXPORT void DAddPt(Point p, Point *q);  // q += p, no clamping
ZR_EXPORT void DSubPt(Point p, Point *q);  // q -= p, no clamping
// Each coordinate times its factor, rounded half away from zero.
ZR_EXPORT void DScalePt(Point *pt, double vFactor, double hFactor);
ZR_EXPORT double DPtDistance(Point a, Point b);
// The cell of a grid of rectangle-sized cells anchored at the rectangle;
// a zero-sized side counts as one pixel.
ZR_EXPORT void DPtToCell(Point pt, const Rect *r, Point *cell);
ZR_EXPORT Bool32 DPtInRect(Point pt, const Rect *r);
ZR_EXPORT void DPinRect(Point pt, const Rect *r, Point *out);
ZR_EXPORT void DPt2Rect(Point a, Point b, Rect *r);
ZR_EXPORT void DPtAndRect(Point pt, Rect *r);
// A quarter turn about the centre: (v, h) = centre + (d.h, -d.v) with the
// flag set, centre + (-d.h, d.v) with it clear, d = point - centre.
ZR_EXPORT void RotatePtAboutPt(Point *pt, Point centre, Bool32 flag);
ZR_EXPORT void LRotatePtAboutPt(LPoint *pt, LPoint centre, Bool32 flag);
ZR_EXPORT void LPtToPt(const LPoint *lp, Point *pt);  // clamped

// Rectangles.
ZR_EXPORT void DSetRect(Rect *r, int16 left, int16 top, int16 right, int16 bottom);
ZR_EXPORT void LSetRect(LRect *r, int32 left, int32 top, int32 right, int32 bottom);
ZR_EXPORT void DSetRectCtr(Rect *r, int16 hCentre, int16 vCentre, int16 width, int16 height);
ZR_EXPORT int32 RectHeight(const Rect *r);
ZR_EXPORT int32 RectWidth(const Rect *r);
ZR_EXPORT int32 LRectHeight(const LRect *r);
ZR_EXPORT int32 LRectWidth(const LRect *r);
ZR_EXPORT void RectCentroid(const Rect *r, Point *centre);
ZR_EXPORT void LRectCentroid(const LRect *r, LPoint *centre);
ZR_EXPORT void DInsetRect(Rect *r, int16 dh, int16 dv);   // no clamping
ZR_EXPORT void DOffsetRect(Rect *r, int16 dh, int16 dv);  // clamped
ZR_EXPORT void LOffsetRect(LRect *r, int32 dh, int32 dv);
ZR_EXPORT void DAddRect(const Rect *a, Rect *b);  // b += a side by side, clamped
ZR_EXPORT void DSubRect(const Rect *a, Rect *b);  // b -= a side by side, no clamping
// Each side of r moves by that side of to minus that side of from, clamped.
ZR_EXPORT void ScaleRect(const Rect *from, const Rect *to, Rect *r);
// The intersection; true when it is not empty. An empty one is stored with
// right raised to left and bottom raised to top. out may be a, b or NULL.
ZR_EXPORT Bool32 DSectRect(const Rect *a, const Rect *b, Rect *out);
ZR_EXPORT Bool32 LSectRect(const LRect *a, const LRect *b, LRect *out);
// b becomes a copy of a when b is empty, else the smallest rectangle
// holding both when a is not empty.
ZR_EXPORT void DUnionRect(const Rect *a, Rect *b);
ZR_EXPORT Bool32 DEqualRect(const Rect *a, const Rect *b);
ZR_EXPORT Bool32 LEqualRect(const LRect *a, const LRect *b);
ZR_EXPORT Bool32 DEmptyRect(const Rect *r);
ZR_EXPORT Bool32 LEmptyRect(const LRect *r);
ZR_EXPORT Bool32 DRectInRect(const Rect *inner, const Rect *outer);
// 0 when left and top are shared, 1 left and bottom, 3 right and bottom,
// 2 right and top, else -1 (also for a NULL argument).
ZR_EXPORT int32 DRectSharedCorner(const Rect *a, const Rect *b);
// Moves r into outer as far as it fits; top and left win when it does not.
ZR_EXPORT void PinRectInRect(const Rect *outer, Rect *r);
ZR_EXPORT void CenterRect(Rect *r);  // its centre to the origin

// Mapping between rectangles. A point maps proportionally from `from` to
// `to`, each coordinate clamped to -15000..15000; a zero-sized side of
// `from` maps every coordinate to the matching side of `to`. NULL `to` (or
// `from`): nothing.
ZR_EXPORT void DMapPt(Point *pt, const Rect *from, const Rect *to);
ZR_EXPORT void DMapRect(Rect *r, const Rect *from, const Rect *to);
// r becomes the reference's size times a scale (1 when r holds the
// reference 1 to 2 times, else 0.8 times the count), centred on r.
ZR_EXPORT void FitScaledRect(Rect *r, const Rect *reference);
// The source's size centred in the frame, shrunk to fit with its aspect
// ratio kept; each side at least 2.
ZR_EXPORT void FitRectAspect(const Rect *source, const Rect *frame, Rect *out);

// Quarter turns: width and height exchanged.
ZR_EXPORT void RotateRect90(Rect *r);
ZR_EXPORT void RotateRectAboutPt(Rect *r, Point centre, Bool32 flag);
ZR_EXPORT void LRotateRectAboutPt(LRect *r, LPoint centre, Bool32 flag);
ZR_EXPORT void LRotateRect90(LRect *r);

ZR_EXPORT void LRectToRect(const LRect *lr, Rect *r);  // clamped
ZR_EXPORT void RectToLRect(const Rect *r, LRect *lr);
