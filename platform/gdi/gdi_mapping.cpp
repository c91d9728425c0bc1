// Mapping of logical to device coordinates. In MM_TEXT a logical unit is a
// pixel and the two origins shift it; in MM_ANISOTROPIC each axis is also
// scaled by viewport extent over window extent, rounded to the nearest
// pixel (halves away from zero). Points are mapped before any rasteriser
// sees them.
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace {
// Computes value * numerator / denominator in 64 bits, so the product of a coordinate and an
// extent does not overflow. The sign is worked out apart from the magnitude because integer
// division truncates: half the divisor is added to the magnitude, so both signs round alike. With
// 3 over 2, 5 gives (15 + 1) / 2 = 8 and -5 gives -8. The denominator must not be zero.
int32_t Scale(int64_t value, int32_t numerator, int32_t denominator) {
  const int64_t product = value * numerator;
  const int64_t half = std::llabs(denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
  return int32_t(negative ? -magnitude : magnitude);
}

bool Anisotropic(const DcState &s) { return s.mapMode == MM_ANISOTROPIC; }
}  // namespace

// The result is relative to the context; dc.origin, its place on the surface, is added only when
// painting.
POINT ToDevice(const Dc &dc, POINT p) {
  const DcState &s = dc.state;
  if (!Anisotropic(s)) return {p.x - s.windowOrigin.x + s.viewportOrigin.x, p.y - s.windowOrigin.y + s.viewportOrigin.y};
  // Widened before the subtraction, so a point far from the window origin does not overflow. With
  // window origin 10, viewport origin 100 and extents 3 over 2, x = 15 becomes 8 + 100 = 108.
  return {Scale(int64_t(p.x) - s.windowOrigin.x, s.viewportExtent.cx, s.windowExtent.cx) + s.viewportOrigin.x,
          Scale(int64_t(p.y) - s.windowOrigin.y, s.viewportExtent.cy, s.windowExtent.cy) + s.viewportOrigin.y};
}

// Extents of opposite sign mirror an axis, so the mapped corners are put back in order: at -1 to
// 1, left 10 and right 30 become -30 and -10.
RECT ToScaledDeviceRect(const Dc &dc, const RECT &r) {
  const POINT a = ToDevice(dc, {r.left, r.top});
  const POINT b = ToDevice(dc, {r.right, r.bottom});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Scales by the horizontal extents alone and drops the sign a mirrored axis gives. A width above 1
// never shrinks below one pixel: 3 at 1 to 10 rounds to 0 and gives 1.
int DeviceWidth(const Dc &dc, int width) {
  if (width <= 1 || !Anisotropic(dc.state)) return width;
  const int scaled = std::abs(Scale(width, dc.state.viewportExtent.cx, dc.state.windowExtent.cx));
  return scaled < 1 ? 1 : scaled;
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

namespace {
template <typename T>
bool SetPair(HDC handle, T DcState::*field, int x, int y, T *previous, EnhRecordType record) {
  Dc *dc = FindDc(handle);
  // Recorded before the state changes, so a failed recording leaves both the context and *previous
  // untouched.
  if (!dc || (dc->recorder && !RecordPair(*dc, record, x, y))) return false;
  if (previous) *previous = dc->state.*field;
  dc->state.*field = T{x, y};
  return true;
}

// Device to logical, for the answers that go back to the caller.
POINT ToLogical(const Dc &dc, POINT p) {
  const DcState &s = dc.state;
  if (s.mapMode != MM_ANISOTROPIC)
    return {p.x - s.viewportOrigin.x + s.windowOrigin.x, p.y - s.viewportOrigin.y + s.windowOrigin.y};
  // Unlike Scale, this truncates towards zero. A zero viewport extent gives 0 instead of a
  // division by zero.
  auto back = [](int64_t v, int32_t vp, int32_t win) { return int32_t(vp ? v * win / vp : 0); };
  return {back(int64_t(p.x) - s.viewportOrigin.x, s.viewportExtent.cx, s.windowExtent.cx) + s.windowOrigin.x,
          back(int64_t(p.y) - s.viewportOrigin.y, s.viewportExtent.cy, s.windowExtent.cy) + s.windowOrigin.y};
}
}  // namespace

int SetMapMode(HDC handle, int mode) {
  Dc *dc = FindDc(handle);
  // The mode is checked first, so a refused one is never recorded. Neither accepted mode is 0,
  // which leaves 0 free to mean failure.
  if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC) ||
      (dc->recorder && !RecordValue(*dc, EMR_SETMAPMODE, uint32_t(mode))))
    return 0;
  const int previous = dc->state.mapMode;
  dc->state.mapMode = mode;
  return previous;
}

int GetMapMode(HDC handle) {
  const Dc *dc = FindDc(handle);
  return dc ? dc->state.mapMode : 0;
}

bool SetWindowOrgEx(HDC dc, int x, int y, POINT *previous) {
  return SetPair(dc, &DcState::windowOrigin, x, y, previous, EMR_SETWINDOWORGEX);
}
bool SetViewportOrgEx(HDC dc, int x, int y, POINT *previous) {
  return SetPair(dc, &DcState::viewportOrigin, x, y, previous, EMR_SETVIEWPORTORGEX);
}

// Extents only count in MM_ANISOTROPIC; a zero extent is refused.
bool SetWindowExtEx(HDC dc, int x, int y, SIZE *previous) {
  // The window extent is the divisor in Scale. The test comes first, so a refused extent is not
  // recorded either.
  return x != 0 && y != 0 && SetPair(dc, &DcState::windowExtent, x, y, previous, EMR_SETWINDOWEXTEX);
}
bool SetViewportExtEx(HDC dc, int x, int y, SIZE *previous) {
  return x != 0 && y != 0 && SetPair(dc, &DcState::viewportExtent, x, y, previous, EMR_SETVIEWPORTEXTEX);
}

bool LPtoDP(HDC handle, POINT *points, int count) {
  const Dc *dc = FindDc(handle);
  // A null array is accepted when count is 0.
  if (!dc || (!points && count > 0) || count < 0) return false;
  for (int i = 0; i < count; ++i) points[i] = ToDevice(*dc, points[i]);
  return true;
}

int GetClipBox(HDC handle, RECT *box) {
  Dc *dc = FindDc(handle);
  if (!dc || !box) return ERROR;
  // The clip is in surface coordinates; taking off dc.origin gives device coordinates, which
  // ToLogical expects.
  Region clip(SurfaceClip(*dc));
  clip.Offset(-dc->origin.x, -dc->origin.y);
  const RECT device = clip.Box();
  const POINT a = ToLogical(*dc, {device.left, device.top});
  const POINT b = ToLogical(*dc, {device.right, device.bottom});
  *box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return clip.Kind();
}

bool RectVisible(HDC handle, const RECT *rect) {
  Dc *dc = FindDc(handle);
  if (!dc || !rect) return false;
  // Compared as regions, not as bounding boxes, so a rectangle lying wholly in a gap of the clip
  // is not visible.
  Region part(ToScaledDeviceRect(*dc, *rect));
  Region clip(SurfaceClip(*dc));
  clip.Offset(-dc->origin.x, -dc->origin.y);
  part.Intersect(clip);
  return !part.Empty();
}
}  // namespace platform
