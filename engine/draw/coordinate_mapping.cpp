// The mapping between engine coordinates and the device coordinates of the
// current port: a device coordinate is the engine coordinate minus the
// port's origin. Rect sides are worked out in 64 bits and then clamped, so
// that an origin beyond 16 bits moves a rect to the edge of the range
// instead of wrapping it; points are cut to 16 bits, as packed points are.
#include "draw/screen_primitives.h"
#include "manager/geometry/coordinate_range.h"
#include "zr/draw_port.h"
#include "zr/regions.h"

namespace {
Rect OffsetClamped(const Rect *rect, int64 dh, int64 dv) {
  if (BadParameter(rect)) return Rect{0, 0, 0, 0};
  return Rect{Clamp16(rect->top + dv), Clamp16(rect->left + dh), Clamp16(rect->bottom + dv), Clamp16(rect->right + dh)};
}

// -x, wrapping as 32-bit words do instead of overflowing.
int32 Negated(int32 x) { return int32(0u - uInt32(x)); }

int32 PackedOffset(int32 h, int32 v, int32 dh, int32 dv) {
  return PackedPoint(Point{int16(uInt32(v) + uInt32(dv)), int16(uInt32(h) + uInt32(dh))});
}

// A new region: a copy of the region moved by (dh, dv); an empty one for
// a null region.
Region MovedCopy(Region region, int32 dh, int32 dv) {
  const Region copy = DRectRgn(nullptr);
  if (BadParameter(reinterpret_cast<const void *>(region))) return copy;
  DCombineRgn(copy, region, 0, kRgnCopy);
  DOffsetRgn(copy, dh, dv);
  return copy;
}
}  // namespace

Rect DMapRectToOS(const Rect *rect) { return OffsetClamped(rect, -int64(gPort.originH), -int64(gPort.originV)); }

Rect DMapRectToZR(const Rect *rect) { return OffsetClamped(rect, gPort.originH, gPort.originV); }

int32 DMapPtCoordsToOS(int32 h, int32 v) { return PackedOffset(h, v, Negated(gPort.originH), Negated(gPort.originV)); }

int32 DMapPtCoordsToZR(int32 h, int32 v) { return PackedOffset(h, v, gPort.originH, gPort.originV); }

int32 DMapPtToOS(const Point *point) { return BadParameter(point) ? 0 : DMapPtCoordsToOS(point->h, point->v); }

int32 DMapPtToZR(const Point *point) { return BadParameter(point) ? 0 : DMapPtCoordsToZR(point->h, point->v); }

Region DMapRegionToOS(Region region) { return MovedCopy(region, Negated(gPort.originH), Negated(gPort.originV)); }

Region DMapRegionToZR(Region region) { return MovedCopy(region, gPort.originH, gPort.originV); }
