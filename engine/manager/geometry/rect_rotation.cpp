// Quarter turns of rectangles: width and height exchange, and the centre
// turns about the given point as RotatePtAboutPt turns a point.
#include "manager/geometry/coordinate_range.h"
#include "zr/geometry.h"

namespace {

// Centre and size come in 64 bits so that callers need not wrap them first; wrapping happens only
// as each edge is stored.
void LSetRectCtr(LRect *r, int64 hCentre, int64 vCentre, int64 width, int64 height) {
  r->left = Wrap32(hCentre - (width >> 1));
  r->top = Wrap32(vCentre - (height >> 1));
  r->right = Wrap32(int64(r->left) + width);
  r->bottom = Wrap32(int64(r->top) + height);
}

}  // namespace

void RotateRect90(Rect *r) {
  Point centre;
  RectCentroid(r, &centre);
  // Height and width are read as arguments before the call rewrites r, and passing them in swapped
  // order makes the turn.
  DSetRectCtr(r, centre.h, centre.v, int16(RectHeight(r)), int16(RectWidth(r)));
}

void RotateRectAboutPt(Rect *r, Point centre, Bool32 flag) {
  Point c;
  RectCentroid(r, &c);
  const int32 dv = c.v - centre.v, dh = c.h - centre.h;
  // The signs match RotatePtAboutPt, so a rectangle and a point turned with the same flag stay
  // together.
  const int32 h = centre.h + (flag ? -dv : dv);
  const int32 v = centre.v + (flag ? dh : -dh);
  DSetRectCtr(r, int16(h), int16(v), int16(RectHeight(r)), int16(RectWidth(r)));
}

void LRotateRectAboutPt(LRect *r, LPoint centre, Bool32 flag) {
  LPoint c;
  LRectCentroid(r, &c);
  const int64 dv = int64(c.v) - centre.v, dh = int64(c.h) - centre.h;
  const int64 h = centre.h + (flag ? -dv : dv);
  const int64 v = centre.v + (flag ? dh : -dh);
  LSetRectCtr(r, h, v, int64(r->bottom) - r->top, int64(r->right) - r->left);
}

void LRotateRect90(LRect *r) {
  LPoint c;
  LRectCentroid(r, &c);
  // Turning about its own centre makes both offsets zero, so the flag has no effect on the result.
  LRotateRectAboutPt(r, c, 1);
}
