// The drawing attributes the records set on the target, the states they
// save and restore, and their clip.
//
// The metafile's clip is kept in its device space, where its records put
// it, and given to the target mapped onto the target's device space and
// always within the clip the target had when playback began.
#include <climits>
#include <cmath>

#include "platform/gdi/metafile/metafile_player.h"

namespace platform::gdi_detail::emf_play {
namespace clip_records {
// Every pixel there is, for a clip that is not set: what excluding from
// and combining with such a clip starts from.
Region Everything() {
  constexpr int32_t kReach = int32_t(kCoordinateReach);
  return Region(RECT{-kReach, -kReach, kReach, kReach});
}

RECT Normalised(const RECT &r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

int32_t Rounded(double v) { return int32_t(std::round(std::clamp(v, -kCoordinateReach, kCoordinateReach))); }
}  // namespace clip_records

bool Player::SaveState() {
  if (saved_.size() >= size_t(kMaxSaveDepth) || SaveDC(dc_) == 0) return false;
  saved_.push_back(SavedPlayState{mapping_, hasClip_, clip_, textAlign_});
  return true;
}

// Negative: that many states back; positive: the metafile's own level,
// counted from its first save. The target's states from before playback
// are never reached.
bool Player::RestoreState(int32_t which) {
  const int64_t depth = int64_t(saved_.size());
  const int64_t level = which < 0 ? depth + 1 + which : which;
  if (level < 1 || level > depth || !RestoreDC(dc_, baseLevel_ + int(level))) return false;
  SavedPlayState &s = saved_[size_t(level - 1)];
  mapping_ = s.mapping;
  hasClip_ = s.hasClip;
  clip_ = std::move(s.clip);
  textAlign_ = s.textAlign;
  saved_.resize(size_t(level - 1));
  UpdateTransform();
  return true;
}

bool Player::StateRecord(Record &r) {
  if (r.Type() == EMR_SAVEDC) return SaveState();
  const uint32_t value = r.U32(8);
  switch (r.Type()) {
    case EMR_SETBKMODE: return SetBkMode(dc_, int(value)) != 0;
    case EMR_SETPOLYFILLMODE: return SetPolyFillMode(dc_, int(value)) != 0;
    case EMR_SETROP2: return SetROP2(dc_, int(value)) != 0;
    case EMR_SETSTRETCHBLTMODE: return SetStretchBltMode(dc_, int(value)) != 0;
    case EMR_SETTEXTCOLOR: return SetTextColor(dc_, value) != CLR_INVALID;
    case EMR_SETBKCOLOR: return SetBkColor(dc_, value) != CLR_INVALID;
    case EMR_SETTEXTALIGN: textAlign_ = value; return true;
    case EMR_SETBRUSHORGEX: {
      // In the metafile's device space, where patterns are aligned.
      const POINT p = r.Point(8);
      const DPoint t = TargetOfDevice(DPoint{double(p.x), double(p.y)});
      const POINT device = ToDevice(target_, POINT{clip_records::Rounded(t.x), clip_records::Rounded(t.y)});
      return SetBrushOrgEx(dc_, device.x, device.y, nullptr);
    }
    case EMR_SETMAPPERFLAGS:
    case EMR_SETICMMODE: return true;  // nothing here depends on them
    case EMR_RESTOREDC: return RestoreState(int32_t(value));
    default: return false;
  }
}

bool Player::ClipRecord(Record &r) {
  using namespace clip_records;
  switch (r.Type()) {
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
      const Region box(MetaDeviceRect(r.Rect(8)));
      Region clip = hasClip_ ? clip_ : Everything();
      if (r.Type() == EMR_INTERSECTCLIPRECT)
        clip.Intersect(box);
      else
        clip.Subtract(box);
      clip_ = std::move(clip);
      hasClip_ = true;
      break;
    }
    case EMR_OFFSETCLIPRGN: {
      const POINT by = r.Point(8);
      if (hasClip_) clip_.Offset(Rounded(by.x * toDevice_.sx), Rounded(by.y * toDevice_.sy));
      break;
    }
    case EMR_EXTSELECTCLIPRGN: {
      const uint32_t bytes = r.U32(8);
      const int32_t mode = r.S32(12);
      if (mode < RGN_AND || mode > RGN_COPY) return false;
      if (bytes == 0) {
        // Only a copy may go without a region: it removes the clip.
        if (mode != RGN_COPY) return false;
        hasClip_ = false;
        clip_.Clear();
        break;
      }
      std::vector<RECT> boxes;
      if (!ReadRegion(r, 16, bytes, &boxes)) return false;
      SpanSet spans;
      for (const RECT &b : boxes) {
        const RECT n = Normalised(b);
        spans.AddRect(n.left, n.top, n.right, n.bottom);
      }
      Region region = spans.Take();
      Region clip = hasClip_ ? clip_ : Everything();
      switch (mode) {
        case RGN_AND: clip.Intersect(region); break;
        case RGN_OR: clip.Unite(region); break;
        case RGN_XOR: clip.Xor(region); break;
        case RGN_DIFF: clip.Subtract(region); break;
        default: clip = std::move(region); break;
      }
      clip_ = std::move(clip);
      hasClip_ = true;
      break;
    }
    default: return false;
  }
  return ApplyClip();
}

// Box by box: from the metafile's device space through the frame's
// mapping to the target's logical space, kept within reach of the clip
// the target had (nothing beyond it is drawn), and through the target's
// own mapping to its device space.
Region Player::TargetDeviceRegion(const Region &metaDevice) const {
  using namespace clip_records;
  int count = 0;
  const pixman_box32_t *boxes = metaDevice.Boxes(&count);
  SpanSet spans;
  for (int i = 0; i < count; ++i) {
    const DPoint a = TargetOfDevice(DPoint{double(boxes[i].x1), double(boxes[i].y1)});
    const DPoint b = TargetOfDevice(DPoint{double(boxes[i].x2), double(boxes[i].y2)});
    RECT t = Normalised(RECT{Rounded(a.x), Rounded(a.y), Rounded(b.x), Rounded(b.y)});
    t = {std::max(t.left, reach_.left), std::max(t.top, reach_.top), std::min(t.right, reach_.right),
         std::min(t.bottom, reach_.bottom)};
    if (t.left >= t.right || t.top >= t.bottom) continue;
    const RECT d = ToDeviceRect(target_, t);
    spans.AddRect(d.left, d.top, d.right, d.bottom);
  }
  return spans.Take();
}

// The target's clip box when playback begins, in its logical space, with
// room for the rounding of the mapping back from its device space.
void Player::FindReach() {
  RECT box{};
  GetClipBox(dc_, &box);
  const DcState &s = target_.state;
  int64_t marginX = 2, marginY = 2;
  if (s.mapMode == MM_ANISOTROPIC) {
    marginX += int64_t(std::ceil(std::fabs(double(s.windowExtent.cx) / s.viewportExtent.cx)));
    marginY += int64_t(std::ceil(std::fabs(double(s.windowExtent.cy) / s.viewportExtent.cy)));
  }
  const auto clamped = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  reach_ = {clamped(box.left - marginX), clamped(box.top - marginY), clamped(box.right + marginX),
            clamped(box.bottom + marginY)};
}

// Through SetClip, so that a recording target records the clip too.
bool Player::ApplyClip() {
  if (!hasClip_) return SetClip(target_, hadClip_ ? &startClip_ : nullptr);
  Region mapped = TargetDeviceRegion(clip_);
  if (hadClip_) mapped.Intersect(startClip_);
  return SetClip(target_, &mapped);
}
}  // namespace platform::gdi_detail::emf_play
