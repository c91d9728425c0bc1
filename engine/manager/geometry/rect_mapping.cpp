// Mapping points and rectangles between rectangles, and fitting one
// rectangle to another's size.
//
// A zero-sized side of the rectangle mapped from (or of the reference)
// would divide by zero: such a side maps every coordinate to the matching
// side of the target, and sets no bound when fitting.
#include "manager/geometry/coordinate_range.h"
#include "zr/geometry.h"

namespace {

constexpr int64 kMapLimit = 15000;

int16 MapCoordinate(int32 c, int32 fromLow, int32 fromSize, int32 toLow, int32 toSize) {
  int64 mapped = toLow;
  if (fromSize != 0) mapped += int64(toSize) * (c - fromLow) / fromSize;
  return int16(mapped < -kMapLimit ? -kMapLimit : mapped > kMapLimit ? kMapLimit : mapped);
}

}  // namespace

void DMapPt(Point *pt, const Rect *from, const Rect *to) {
  if (!from || !to) return;
  pt->v = MapCoordinate(pt->v, from->top, RectHeight(from), to->top, RectHeight(to));
  pt->h = MapCoordinate(pt->h, from->left, RectWidth(from), to->left, RectWidth(to));
}

void DMapRect(Rect *r, const Rect *from, const Rect *to) {
  if (!from || !to) return;
  const bool hadHeight = r->bottom != r->top, hadWidth = r->right != r->left;
  Point topLeft = {r->top, r->left}, bottomRight = {r->bottom, r->right};
  DMapPt(&topLeft, from, to);
  DMapPt(&bottomRight, from, to);
  r->top = topLeft.v;
  r->left = topLeft.h;
  r->bottom = hadHeight ? bottomRight.v : r->top;
  r->right = hadWidth ? bottomRight.h : r->left;
  if (hadHeight && r->bottom == r->top) r->bottom = int16(r->top + 1);
  if (hadWidth && r->right == r->left) r->right = int16(r->left + 1);
}

void FitScaledRect(Rect *r, const Rect *reference) {
  const int32 refHeight = RectHeight(reference), refWidth = RectWidth(reference);
  const int32 byHeight = refHeight ? RectHeight(r) / refHeight : 0;
  const int32 byWidth = refWidth ? RectWidth(r) / refWidth : 0;
  int32 k = byHeight < byWidth ? byHeight : byWidth;
  if (!refHeight || !refWidth) k = refHeight ? byHeight : byWidth;
  const double scale = k >= 1 && k <= 2 ? 1.0 : 0.8 * k;
  Point centre;
  RectCentroid(r, &centre);
  DSetRectCtr(r, centre.h, centre.v, Clamp16(int64(refWidth * scale)), Clamp16(int64(refHeight * scale)));
}

void FitRectAspect(const Rect *source, const Rect *frame, Rect *out) {
  // Empty rectangles count as size 0 here.
  auto size = [](int32 s) { return int64(s > 0 ? s : 0); };
  int64 width = size(RectWidth(source)), height = size(RectHeight(source));
  const int64 frameWidth = size(RectWidth(frame)), frameHeight = size(RectHeight(frame));
  const bool wider = width > frameWidth, taller = height > frameHeight;
  if (wider && (!taller || width * frameHeight >= height * frameWidth)) {
    height = height * frameWidth / width;
    width = frameWidth;
  } else if (taller) {
    width = width * frameHeight / height;
    height = frameHeight;
  }
  if (width < 2) width = 2;
  if (height < 2) height = 2;
  Point centre;
  RectCentroid(frame, &centre);
  DSetRectCtr(out, centre.h, centre.v, Clamp16(width), Clamp16(height));
}
