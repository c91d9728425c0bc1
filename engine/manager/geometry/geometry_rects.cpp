// Rectangle arithmetic: set, measure, move, intersect, unite, compare.
#include "manager/geometry/coordinate_range.h"
#include "zr/geometry.h"

namespace {

void OffsetClamped(Rect *r, int32 dh, int32 dv) {
  r->top = Clamp16(r->top + dv);
  r->bottom = Clamp16(r->bottom + dv);
  r->left = Clamp16(r->left + dh);
  r->right = Clamp16(r->right + dh);
}

// Takes the inner one of each pair of edges. The result is built in a local, so out may be the
// same rectangle as a or b, and out may be null when only the answer matters.
template <typename R>
Bool32 Sect(const R *a, const R *b, R *out) {
  R s;
  s.top = a->top > b->top ? a->top : b->top;
  s.left = a->left > b->left ? a->left : b->left;
  s.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
  s.right = a->right < b->right ? a->right : b->right;
  const bool empty = s.right <= s.left || s.bottom <= s.top;
  if (out) {
    // Disjoint inputs leave the edges crossed; they collapse to zero size instead. For 0..10 and
    // 20..30, left is 20 and right is raised from 10 to 20.
    if (s.right < s.left) s.right = s.left;
    if (s.bottom < s.top) s.bottom = s.top;
    *out = s;
  }
  return !empty;
}

}  // namespace

void DSetRect(Rect *r, int16 left, int16 top, int16 right, int16 bottom) {
  r->top = top;
  r->left = left;
  r->bottom = bottom;
  r->right = right;
}

void LSetRect(LRect *r, int32 left, int32 top, int32 right, int32 bottom) {
  r->top = top;
  r->left = left;
  r->bottom = bottom;
  r->right = right;
}

// Right and bottom are derived from left and top, so an odd size survives the halving: centre 10
// and width 5 give 8..13.
void DSetRectCtr(Rect *r, int16 hCentre, int16 vCentre, int16 width, int16 height) {
  r->left = int16(hCentre - (width >> 1));
  r->top = int16(vCentre - (height >> 1));
  r->right = int16(r->left + width);
  r->bottom = int16(r->top + height);
}

int32 RectHeight(const Rect *r) { return r->bottom - r->top; }
int32 RectWidth(const Rect *r) { return r->right - r->left; }
// Subtracting in 64 bits avoids signed overflow; a size beyond 32 bits then wraps.
int32 LRectHeight(const LRect *r) { return Wrap32(int64(r->bottom) - r->top); }
int32 LRectWidth(const LRect *r) { return Wrap32(int64(r->right) - r->left); }

// The shift rounds down on both sides of zero, where a division would round toward it: edges -3
// and 0 give -2.
void RectCentroid(const Rect *r, Point *centre) {
  centre->h = int16((r->left + r->right) >> 1);
  centre->v = int16((r->top + r->bottom) >> 1);
}

// The 64-bit sum keeps two large edges from overflowing before they are halved.
void LRectCentroid(const LRect *r, LPoint *centre) {
  centre->h = int32((int64(r->left) + r->right) >> 1);
  centre->v = int32((int64(r->top) + r->bottom) >> 1);
}

// Positive amounts shrink the rectangle and negative ones grow it. Edges wrap here, unlike in
// DOffsetRect.
void DInsetRect(Rect *r, int16 dh, int16 dv) {
  r->top = int16(r->top + dv);
  r->bottom = int16(r->bottom - dv);
  r->left = int16(r->left + dh);
  r->right = int16(r->right - dh);
}

void DOffsetRect(Rect *r, int16 dh, int16 dv) { OffsetClamped(r, dh, dv); }

void LOffsetRect(LRect *r, int32 dh, int32 dv) {
  r->top = Wrap32(int64(r->top) + dv);
  r->bottom = Wrap32(int64(r->bottom) + dv);
  r->left = Wrap32(int64(r->left) + dh);
  r->right = Wrap32(int64(r->right) + dh);
}

void DAddRect(const Rect *a, Rect *b) {
  b->top = Clamp16(b->top + a->top);
  b->left = Clamp16(b->left + a->left);
  b->bottom = Clamp16(b->bottom + a->bottom);
  b->right = Clamp16(b->right + a->right);
}

// Wraps where DAddRect clamps, so it undoes an addition only if no edge was clamped.
void DSubRect(const Rect *a, Rect *b) {
  b->top = int16(b->top - a->top);
  b->left = int16(b->left - a->left);
  b->bottom = int16(b->bottom - a->bottom);
  b->right = int16(b->right - a->right);
}

// No ratio is applied: each edge moves by the difference between the matching edges of to and
// from. With right edges 100 and 120, a right edge of 50 becomes 70.
void ScaleRect(const Rect *from, const Rect *to, Rect *r) {
  r->top = Clamp16(r->top + (to->top - from->top));
  r->left = Clamp16(r->left + (to->left - from->left));
  r->bottom = Clamp16(r->bottom + (to->bottom - from->bottom));
  r->right = Clamp16(r->right + (to->right - from->right));
}

Bool32 DSectRect(const Rect *a, const Rect *b, Rect *out) { return Sect(a, b, out); }
Bool32 LSectRect(const LRect *a, const LRect *b, LRect *out) { return Sect(a, b, out); }

// An empty b is replaced by a, and an empty a leaves b alone, so a running union can start from an
// empty rectangle.
void DUnionRect(const Rect *a, Rect *b) {
  if (DEmptyRect(b)) {
    *b = *a;
  } else if (!DEmptyRect(a)) {
    if (a->top < b->top) b->top = a->top;
    if (a->left < b->left) b->left = a->left;
    if (a->bottom > b->bottom) b->bottom = a->bottom;
    if (a->right > b->right) b->right = a->right;
  }
}

Bool32 DEqualRect(const Rect *a, const Rect *b) {
  return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Bool32 LEqualRect(const LRect *a, const LRect *b) {
  return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// Crossed edges count as empty too, not just equal ones.
Bool32 DEmptyRect(const Rect *r) { return r->right <= r->left || r->bottom <= r->top; }
Bool32 LEmptyRect(const LRect *r) { return r->right <= r->left || r->bottom <= r->top; }

Bool32 DRectInRect(const Rect *inner, const Rect *outer) {
  return inner->top >= outer->top && inner->left >= outer->left && inner->bottom <= outer->bottom &&
         inner->right <= outer->right;
}

// The result is 0 for top left, 1 for bottom left, 2 for top right and 3 for bottom right. The
// first match wins, so equal rectangles give 0.
int32 DRectSharedCorner(const Rect *a, const Rect *b) {
  if (!a || !b) return -1;
  if (a->left == b->left && a->top == b->top) return 0;
  if (a->left == b->left && a->bottom == b->bottom) return 1;
  if (a->right == b->right && a->bottom == b->bottom) return 3;
  if (a->right == b->right && a->top == b->top) return 2;
  return -1;
}

void PinRectInRect(const Rect *outer, Rect *r) {
  int32 dh = 0, dv = 0;
  if (r->right > outer->right) dh = outer->right - r->right;
  // Tested with the shift already applied, so the left edge wins when r is too wide. With outer
  // 0..100 and r 50..170, dh goes from -70 to -50 and r ends at 0..120. Top wins over bottom in
  // the same way.
  if (r->left + dh < outer->left) dh = outer->left - r->left;
  if (r->bottom > outer->bottom) dv = outer->bottom - r->bottom;
  if (r->top + dv < outer->top) dv = outer->top - r->top;
  OffsetClamped(r, dh, dv);
}

// Moves the rectangle so that its middle lies at the origin: 10..21 has its middle at 15 and
// becomes -5..6.
void CenterRect(Rect *r) {
  const int32 h = r->left + (r->right - r->left) / 2;
  const int32 v = r->top + (r->bottom - r->top) / 2;
  OffsetClamped(r, -h, -v);
}

// A rectangle wholly out of range turns empty, since both edges clamp to the same limit.
void LRectToRect(const LRect *lr, Rect *r) {
  r->top = Clamp16(lr->top);
  r->left = Clamp16(lr->left);
  r->bottom = Clamp16(lr->bottom);
  r->right = Clamp16(lr->right);
}

void RectToLRect(const Rect *r, LRect *lr) {
  lr->top = r->top;
  lr->left = r->left;
  lr->bottom = r->bottom;
  lr->right = r->right;
}
