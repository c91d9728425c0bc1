// The converter's mapping, saved states and clip: the metafile's own
// mapping mode and extents made into what the recording context takes,
// and the clip rectangle records built from regions.
#include <cstdlib>

#include "platform/gdi/metafile/metafile_wmf.h"

namespace platform::gdi_detail::wmf {
namespace {
// Units an inch of the modes of fixed units.
int UnitsPerInch(int mode) {
  switch (mode) {
    case kWmfLoMetric: return 254;
    case kWmfHiMetric: return 2540;
    case kWmfLoEnglish: return 100;
    case kWmfHiEnglish: return 1000;
    case kWmfTwips: return 1440;
    default: return 0;
  }
}

// v * numerator / denominator rounded to the nearest, halves away from
// zero, within 32 bits.
int32_t MulDivRounded(int64_t v, int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  const int64_t product = v * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  // Half the divisor is added before the division, on magnitudes, so both signs round alike: 5 * 1
  // / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
  const int64_t magnitude = (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
  return int32_t(std::clamp<int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
}

// Isotropic mapping: the axis of the larger scale takes the other's, its
// direction kept; never zero.
SIZE IsotropicViewport(SIZE window, SIZE viewport) {
  const int64_t wx = std::llabs(window.cx), wy = std::llabs(window.cy);
  const int64_t vx = std::llabs(viewport.cx), vy = std::llabs(viewport.cy);
  SIZE out = viewport;
  // Compares vx / wx with vy / wy by cross products, so no fraction is lost. A window of 100 x 100
  // and a viewport of 200 x -100 give 20000 > 10000: x shrinks to 100 and the result is 100 x
  // -100.
  if (vx * wy > vy * wx) {
    const int32_t x = std::max(1, MulDivRounded(vy, wx, wy));
    out.cx = viewport.cx < 0 ? -x : x;
  } else if (vy * wx > vx * wy) {
    const int32_t y = std::max(1, MulDivRounded(vx, wy, wx));
    out.cy = viewport.cy < 0 ? -y : y;
  }
  return out;
}
}  // namespace

void WmfConverter::ApplyMapping() {
  const WmfMapping &m = mapping_;
  // The extents in mapping_ stay as they are, so a later record that sets an isotropic or
  // anisotropic mode picks them up again.
  if (m.mode == MM_TEXT) {
    SetMapMode(dc_, MM_TEXT);
    return;
  }
  SIZE window = m.windowExt, viewport = m.viewportExt;
  if (const int units = UnitsPerInch(m.mode)) {
    // One inch in the mode's units maps to one inch of device pixels. With kWmfLoMetric at 96
    // pixels an inch, 254 units become 96 pixels; the negative height makes y grow upwards, as in
    // these modes.
    window = {units, units};
    viewport = {GetDeviceCaps(dc_, LOGPIXELSX), -GetDeviceCaps(dc_, LOGPIXELSY)};
  } else if (m.mode == kWmfIsotropic) {
    viewport = IsotropicViewport(window, viewport);
  }
  const DcState &s = Context().state;
  // Each mode but MM_TEXT is recorded as anisotropic, with the extents worked out above carrying
  // the scale. Setters run only for values that differ from the context's.
  if (s.mapMode != MM_ANISOTROPIC) SetMapMode(dc_, MM_ANISOTROPIC);
  if (s.windowExtent.cx != window.cx || s.windowExtent.cy != window.cy)
    SetWindowExtEx(dc_, window.cx, window.cy, nullptr);
  if (s.viewportExtent.cx != viewport.cx || s.viewportExtent.cy != viewport.cy)
    SetViewportExtEx(dc_, viewport.cx, viewport.cy, nullptr);
}

bool WmfConverter::SetMapModeRecord(const WmfRecord &r) {
  if (!r.Has(1)) return false;
  const int mode = r.U16(0);
  // An unknown mode is skipped and the old mapping stays; false is kept for a record too short to
  // read.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return true;
  mapping_.mode = mode;
  ApplyMapping();
  return true;
}

bool WmfConverter::ExtentRecord(const WmfRecord &r) {
  if (!r.Has(2)) return false;
  const SIZE extent{r.S16(1), r.S16(0)};
  // An extent with a zero on either axis is dropped whole, leaving the earlier pair in force.
  // Others are stored even in a mode that doesn't use them yet.
  if (extent.cx == 0 || extent.cy == 0) return true;
  (r.Function() == META_SETWINDOWEXT ? mapping_.windowExt : mapping_.viewportExt) = extent;
  ApplyMapping();
  return true;
}

bool WmfConverter::OriginRecord(const WmfRecord &r) {
  if (!r.Has(2)) return false;
  const int x = r.S16(1), y = r.S16(0);
  switch (r.Function()) {
    case META_SETWINDOWORG: SetWindowOrgEx(dc_, x, y, nullptr); break;
    case META_SETVIEWPORTORG: SetViewportOrgEx(dc_, x, y, nullptr); break;
    default: {
      // Offsets add to the origin the context holds now, since mapping_ keeps no origins: (10, 20)
      // moved by (5, -3) becomes (15, 17).
      const POINT origin = Context().state.windowOrigin;
      SetWindowOrgEx(dc_, origin.x + x, origin.y + y, nullptr);
    }
  }
  return true;
}

bool WmfConverter::SaveRecord() {
  if (saved_.size() >= size_t(kMaxWmfSaveDepth)) return false;
  // Pushed only when the context saved too, so that saved_ and the context's own stack keep the
  // same depth.
  if (!SaveDC(dc_)) return true;
  saved_.push_back(WmfSaved{mapping_, hasClip_, clip_});
  return true;
}

bool WmfConverter::RestoreRecord(const WmfRecord &r) {
  if (!r.Has(1)) return false;
  const int which = r.S16(0);
  const int depth = int(saved_.size());
  // Negative values count back from the newest state, positive ones up from the oldest. With 3
  // saved, -1 gives level 3 and -3 gives level 1; 0 gives 4 - 0 = 4 when taken as positive it
  // stays 0, and is ignored.
  const int level = which < 0 ? depth + 1 + which : which;
  // RestoreDC comes last in the test, so a level out of range never reaches it, and when it fails
  // mapping_, the clip and saved_ stay unchanged.
  if (level < 1 || level > depth || !RestoreDC(dc_, which)) return true;
  WmfSaved &back = saved_[size_t(level - 1)];
  mapping_ = back.mapping;
  hasClip_ = back.hasClip;
  clip_ = std::move(back.clip);
  // Drops the restored state and those saved after it: going back to level 2 of 3 leaves 1. This
  // is why the clip above can be moved out.
  saved_.resize(size_t(level - 1));
  return true;
}

void WmfConverter::SelectClip() {
  if (!hasClip_) {
    SelectClipRgn(dc_, 0);
    return;
  }
  // RegionHandle takes its region by value, so clip_ itself stays for later records to cut
  // further.
  const HRGN handle = RegionHandle(clip_);
  if (!handle) return;
  SelectClipRgn(dc_, handle);
  DeleteObject(handle);
}

bool WmfConverter::ClipRectRecord(const WmfRecord &r) {
  if (!r.Has(4)) return false;
  // Mapped to device units with the mapping in force now, so later mapping records don't move the
  // clip.
  const Region rect(ToDeviceRect(Context(), RECT{r.S16(3), r.S16(2), r.S16(1), r.S16(0)}));
  if (r.Function() == META_INTERSECTCLIPRECT) {
    if (hasClip_)
      clip_.Intersect(rect);
    else
      clip_ = rect;
  } else {
    // With no clip set, clip_ holds nothing to cut from, so exclusion starts from whole_;
    // intersection can simply take the rectangle.
    if (!hasClip_) clip_ = Region(whole_);
    clip_.Subtract(rect);
  }
  hasClip_ = true;
  SelectClip();
  return true;
}
}  // namespace platform::gdi_detail::wmf
