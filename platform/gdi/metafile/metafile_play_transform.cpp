// The metafile's mapping as the player keeps it: the records that change
// it, and coordinates, widths and heights taken through it and through the
// frame's mapping to the target.
//
// World transforms are taken when they scale and translate; one that
// rotates or shears (or collapses an axis) ends playback, since nothing
// after it could be drawn where the picture means it.
#include <climits>
#include <cmath>

#include "platform/gdi/metafile/metafile_player.h"

namespace platform::gdi_detail::emf_play {
namespace mapping_math {
int32_t RoundedCoordinate(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::round(std::clamp(v, -kCoordinateReach, kCoordinateReach)));
}

// extent * numerator / denominator; false when it is 0 or past 32 bits.
bool ScaledExtent(int32_t extent, int32_t numerator, int32_t denominator, int32_t *out) {
  if (denominator == 0) return false;
  const int64_t v = int64_t(extent) * numerator / denominator;
  if (v == 0 || v > INT32_MAX || v < INT32_MIN) return false;
  *out = int32_t(v);
  return true;
}

int32_t ExtentOf(double units) { return int32_t(std::clamp(std::round(units), 1.0, double(INT32_MAX))); }

Xform Multiply(const Xform &a, const Xform &b) {
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,      a.m21 * b.m11 + a.m22 * b.m21,
          a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

bool Isotropic(int mode) { return mode == kMapIsotropic; }
bool Scalable(int mode) { return mode == kMapIsotropic || mode == MM_ANISOTROPIC; }
}  // namespace mapping_math

Xform ReadXform(Record &r, uint32_t offset) {
  return {r.F32(offset),      r.F32(offset + 4),  r.F32(offset + 8),
          r.F32(offset + 12), r.F32(offset + 16), r.F32(offset + 20)};
}

bool ScalingOf(const Xform &x, Scaling *out) {
  for (double v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy})
    if (!std::isfinite(v)) return false;
  if (x.m12 != 0 || x.m21 != 0 || x.m11 == 0 || x.m22 == 0) return false;
  *out = Scaling{x.m11, x.m22, x.dx, x.dy};
  return true;
}

// The fixed modes map the reference device's size in their units onto its
// pixels, y growing upwards; isotropic mapping starts from the tenths of
// a millimetre, anisotropic mapping from the extents it had.
void Player::SetMode(int mode) {
  using namespace mapping_math;
  PageMapping &m = mapping_;
  m.mode = mode;
  if (mode == MM_TEXT) {
    m.windowExtent = m.viewportExtent = SIZE{1, 1};
    return;
  }
  if (mode == MM_ANISOTROPIC) return;
  double unitsPerMillimetre = 10;
  switch (mode) {
    case kMapHiMetric: unitsPerMillimetre = 100; break;
    case kMapLoEnglish: unitsPerMillimetre = 100 / 25.4; break;
    case kMapHiEnglish: unitsPerMillimetre = 1000 / 25.4; break;
    case kMapTwips: unitsPerMillimetre = 1440 / 25.4; break;
    default: break;
  }
  const ENHMETAHEADER &h = metafile_.info.header;
  const bool micrometres = h.szlMicrometers.cx > 0 && h.szlMicrometers.cy > 0;
  const double wide = micrometres ? h.szlMicrometers.cx / 1000.0 : h.szlMillimeters.cx;
  const double high = micrometres ? h.szlMicrometers.cy / 1000.0 : h.szlMillimeters.cy;
  m.windowExtent = SIZE{ExtentOf(wide * unitsPerMillimetre), ExtentOf(high * unitsPerMillimetre)};
  m.viewportExtent = SIZE{h.szlDevice.cx, -h.szlDevice.cy};
  KeepIsotropic();
}

// Isotropic mapping shrinks the viewport's larger scale to the smaller.
void Player::KeepIsotropic() {
  PageMapping &m = mapping_;
  if (!mapping_math::Isotropic(m.mode)) return;
  const double xs = double(m.viewportExtent.cx) / m.windowExtent.cx;
  const double ys = double(m.viewportExtent.cy) / m.windowExtent.cy;
  const auto fitted = [](double magnitude, int32_t sign) {
    const int32_t v = int32_t(std::clamp(std::round(magnitude), 1.0, double(INT32_MAX)));
    return sign < 0 ? -v : v;
  };
  if (std::fabs(xs) < std::fabs(ys))
    m.viewportExtent.cy = fitted(std::fabs(m.windowExtent.cy * xs), m.viewportExtent.cy);
  else if (std::fabs(ys) < std::fabs(xs))
    m.viewportExtent.cx = fitted(std::fabs(m.windowExtent.cx * ys), m.viewportExtent.cx);
}

void Player::UpdateTransform() {
  const PageMapping &m = mapping_;
  if (!ScalingOf(m.world, &world_)) world_ = Scaling{};  // the records keep it a scaling
  const Scaling &world = world_;
  const bool scaled = m.mode != MM_TEXT;
  const double kx = scaled ? double(m.viewportExtent.cx) / m.windowExtent.cx : 1.0;
  const double ky = scaled ? double(m.viewportExtent.cy) / m.windowExtent.cy : 1.0;
  toDevice_ = Scaling{world.sx * kx, world.sy * ky, (world.dx - m.windowOrigin.x) * kx + m.viewportOrigin.x,
                      (world.dy - m.windowOrigin.y) * ky + m.viewportOrigin.y};
  toTarget_ = Scaling{toDevice_.sx * frameMap_.sx, toDevice_.sy * frameMap_.sy,
                      toDevice_.dx * frameMap_.sx + frameMap_.dx, toDevice_.dy * frameMap_.sy + frameMap_.dy};
}

bool Player::MappingRecord(Record &r) {
  using namespace mapping_math;
  PageMapping &m = mapping_;
  switch (r.Type()) {
    case EMR_SETMAPMODE: {
      const int32_t mode = r.S32(8);
      if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return false;
      SetMode(mode);
      break;
    }
    case EMR_SETWINDOWORGEX: m.windowOrigin = r.Point(8); break;
    case EMR_SETVIEWPORTORGEX: m.viewportOrigin = r.Point(8); break;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX: {
      const SIZE extent{r.S32(8), r.S32(12)};
      if (extent.cx == 0 || extent.cy == 0) return false;
      // Extents count only where the mode scales.
      if (!Scalable(m.mode)) break;
      (r.Type() == EMR_SETWINDOWEXTEX ? m.windowExtent : m.viewportExtent) = extent;
      KeepIsotropic();
      break;
    }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
      SIZE &extent = r.Type() == EMR_SCALEWINDOWEXTEX ? m.windowExtent : m.viewportExtent;
      SIZE scaled;
      if (!ScaledExtent(extent.cx, r.S32(8), r.S32(12), &scaled.cx) ||
          !ScaledExtent(extent.cy, r.S32(16), r.S32(20), &scaled.cy))
        return false;
      if (!Scalable(m.mode)) break;
      extent = scaled;
      KeepIsotropic();
      break;
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
      const Xform given = ReadXform(r, 8);
      Xform next = given;
      if (r.Type() == EMR_MODIFYWORLDTRANSFORM) {
        switch (r.U32(32)) {
          case 1: next = Xform{}; break;                   // identity
          case 2: next = Multiply(given, m.world); break;  // the given one first
          case 3: next = Multiply(m.world, given); break;  // the given one after
          case 4: break;                                   // set
          default: return false;
        }
      }
      Scaling scaling;
      if (!ScalingOf(next, &scaling)) return false;
      m.world = next;
      break;
    }
    default: return false;
  }
  UpdateTransform();
  return true;
}

// Page coordinates less the window's origin, times the viewport's extent
// over the window's, plus the viewport's origin: products of whole numbers
// are exact, so a result half way between two pixels is exactly that.
DPoint Player::MetaDevice(DPoint p) const {
  const PageMapping &m = mapping_;
  const DPoint page = world_.Apply(p);
  const double x = page.x - m.windowOrigin.x, y = page.y - m.windowOrigin.y;
  if (m.mode == MM_TEXT) return {x + m.viewportOrigin.x, y + m.viewportOrigin.y};
  return {x * m.viewportExtent.cx / m.windowExtent.cx + m.viewportOrigin.x,
          y * m.viewportExtent.cy / m.windowExtent.cy + m.viewportOrigin.y};
}

DPoint Player::TargetOfDevice(DPoint p) const {
  return {
      (p.x - frame_.left) * (double(rect_.right) - rect_.left) / (double(frame_.right) - frame_.left + 1) + rect_.left,
      (p.y - frame_.top) * (double(rect_.bottom) - rect_.top) / (double(frame_.bottom) - frame_.top + 1) + rect_.top};
}

POINT Player::TargetOf(DPoint p) const {
  const DPoint t = TargetOfDevice(MetaDevice(p));
  return {mapping_math::RoundedCoordinate(t.x), mapping_math::RoundedCoordinate(t.y)};
}

POINT Player::Target(POINT p) const { return TargetOf(DPoint{double(p.x), double(p.y)}); }

RECT Player::TargetRect(const RECT &r) const {
  const POINT a = Target(POINT{r.left, r.top}), b = Target(POINT{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

RECT Player::MetaDeviceRect(const RECT &r) const {
  using mapping_math::RoundedCoordinate;
  const DPoint a = MetaDevice(DPoint{double(r.left), double(r.top)});
  const DPoint b = MetaDevice(DPoint{double(r.right), double(r.bottom)});
  const int32_t x0 = RoundedCoordinate(a.x), y0 = RoundedCoordinate(a.y);
  const int32_t x1 = RoundedCoordinate(b.x), y1 = RoundedCoordinate(b.y);
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

int Player::TargetWidth(int width) const {
  if (width <= 1) return width;
  return int(std::clamp(std::round(width * ScaleX()), 1.0, kCoordinateReach));
}

// A height of 0 asks for the em height of 12 pixels; a scaled height keeps
// its sign (cell or em height) and at least one pixel.
int Player::TargetHeight(int height) const {
  const double wanted = height == 0 ? -12.0 : double(height);
  const double magnitude = std::clamp(std::round(std::fabs(wanted) * ScaleY()), 1.0, double(1 << 20));
  return wanted < 0 ? -int(magnitude) : int(magnitude);
}
}  // namespace platform::gdi_detail::emf_play
