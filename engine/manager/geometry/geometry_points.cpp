// Point arithmetic.
#include <cmath>

#include "manager/geometry/coordinate_range.h"
#include "zr/geometry.h"

namespace {

// floor(a / b) for b != 0.
int32 FloorDiv(int32 a, int32 b) {
  const int32 q = a / b;
  // Division truncates toward zero, so a remainder under differing signs means the quotient is one
  // too high: -7 / 2 gives -3, corrected to -4.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Half away from zero, kept inside the 16-bit range (a NaN gives 0).
int16 RoundScaled(double x) {
  // NaN fails both range tests below and would reach the int16 conversion, which is undefined for
  // it.
  if (x != x) return 0;
  const double r = std::round(x);
  return r < -32768 ? -32768 : r > 32767 ? 32767 : int16(r);
}

}  // namespace

// The sum is formed in int and then narrowed, so it wraps at 16 bits: 32767 + 1 gives -32768.
void DAddPt(Point p, Point *q) {
  q->v = int16(q->v + p.v);
  q->h = int16(q->h + p.h);
}

void DSubPt(Point p, Point *q) {
  q->v = int16(q->v - p.v);
  q->h = int16(q->h - p.h);
}

void DScalePt(Point *pt, double vFactor, double hFactor) {
  pt->v = RoundScaled(pt->v * vFactor);
  pt->h = RoundScaled(pt->h * hFactor);
}

double DPtDistance(Point a, Point b) {
  const double dv = double(a.v) - b.v, dh = double(a.h) - b.h;
  return std::sqrt(dv * dv + dh * dh);
}

void DPtToCell(Point pt, const Rect *r, Point *cell) {
  const int32 width = r->right - r->left, height = r->bottom - r->top;
  // A zero side counts as 1 to avoid dividing by zero. Flooring puts a point just left of the
  // rectangle in cell -1, not 0.
  cell->h = int16(FloorDiv(pt.h - r->left, width ? width : 1));
  cell->v = int16(FloorDiv(pt.v - r->top, height ? height : 1));
}

Bool32 DPtInRect(Point pt, const Rect *r) {
  return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

// Right and bottom are exclusive, as in DPtInRect, so a point beyond right = 10 lands on 9.
void DPinRect(Point pt, const Rect *r, Point *out) {
  Point p = pt;
  if (p.h < r->left) {
    p.h = r->left;
  } else if (p.h >= r->right) {
    p.h = int16(r->right - 1);
  }
  if (p.v < r->top) {
    p.v = r->top;
  } else if (p.v >= r->bottom) {
    p.v = int16(r->bottom - 1);
  }
  *out = p;
}

void DPt2Rect(Point a, Point b, Rect *r) {
  r->top = a.v < b.v ? a.v : b.v;
  r->bottom = a.v < b.v ? b.v : a.v;
  r->left = a.h < b.h ? a.h : b.h;
  r->right = a.h < b.h ? b.h : a.h;
}

void DPtAndRect(Point pt, Rect *r) {
  if (pt.v < r->top) r->top = pt.v;
  if (pt.v > r->bottom) r->bottom = pt.v;
  if (pt.h < r->left) r->left = pt.h;
  if (pt.h > r->right) r->right = pt.h;
}

// A quarter turn: with the flag the offset (dh, dv) becomes (-dv, dh), otherwise (dv, -dh). Both
// offsets are taken before pt changes.
void RotatePtAboutPt(Point *pt, Point centre, Bool32 flag) {
  const int32 dv = pt->v - centre.v, dh = pt->h - centre.h;
  pt->v = int16(flag ? centre.v + dh : centre.v - dh);
  pt->h = int16(flag ? centre.h - dv : centre.h + dv);
}

void LRotatePtAboutPt(LPoint *pt, LPoint centre, Bool32 flag) {
  // Wrapping 32-bit arithmetic, as the 16-bit version wraps.
  const uInt32 dv = uInt32(pt->v) - uInt32(centre.v), dh = uInt32(pt->h) - uInt32(centre.h);
  pt->v = int32(flag ? uInt32(centre.v) + dh : uInt32(centre.v) - dh);
  pt->h = int32(flag ? uInt32(centre.h) - dv : uInt32(centre.h) + dv);
}

// Out-of-range coordinates stop at the limit, so 40000 becomes 32767.
void LPtToPt(const LPoint *lp, Point *pt) {
  pt->v = Clamp16(lp->v);
  pt->h = Clamp16(lp->h);
}
