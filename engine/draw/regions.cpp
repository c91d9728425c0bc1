// Regions of the engine, kept as regions of the platform's drawing layer
// in engine coordinates. The results of the layer's region calls are not
// checked except where a failure has something to say.
#include "zr/regions.h"

#include "draw/pen_internal.h"
#include "draw/screen_primitives.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"

namespace {
platform::HRGN RgnHandle(Region region) { return platform::HRGN(region); }

platform::RECT DeviceRectOf(const Rect &r) { return platform::RECT{r.left, r.top, r.right, r.bottom}; }

bool BadRegion(Region region) { return BadParameter(reinterpret_cast<const void *>(region)); }
}  // namespace

Region DRectRgn(const Rect *rect) {
  if (!rect) return Region(platform::CreateRectRgn(0, 0, 0, 0));
  const platform::RECT r = DeviceRectOf(*rect);
  return Region(platform::CreateRectRgnIndirect(&r));
}

Region DRoundRectRgn(const Rect *rect, int32 ovalWidth, int32 ovalHeight) {
  if (!rect) return DRectRgn(nullptr);
  return Region(platform::CreateRoundRectRgn(rect->left, rect->top, rect->right, rect->bottom, ovalWidth, ovalHeight));
}

Region DOvalRgn(const Rect *rect) {
  if (!rect) return DRectRgn(nullptr);
  return Region(platform::CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom));
}

void DSetRectRgn(Region region, const Rect *rect) {
  if (BadRegion(region) || BadParameter(rect)) return;
  (void)platform::SetRectRgn(RgnHandle(region), rect->left, rect->top, rect->right, rect->bottom);
}

void DSetEmptyRgn(Region region) {
  if (BadRegion(region)) return;
  (void)platform::SetRectRgn(RgnHandle(region), 0, 0, 0, 0);
}

void DDestroyRgn(Region region) {
  if (BadRegion(region)) return;
  if (!platform::DeleteObject(RgnHandle(region))) DAbort("%s", "");
}

int32 DPtInRgn(Point point, Region region) {
  return region && platform::PtInRegion(RgnHandle(region), point.h, point.v) ? 1 : 0;
}

// The rect is intersected with the region in the scratch region, so that
// the question makes no region of its own.
int32 DRectInRgn(const Rect *rect, Region region) {
  if (BadParameter(rect) || !region) return 0;
  const auto scratch = platform::HRGN(gPens.scratchRegion);
  (void)platform::SetRectRgn(scratch, rect->left, rect->top, rect->right, rect->bottom);
  const int kind = platform::CombineRgn(scratch, scratch, RgnHandle(region), platform::RGN_AND);
  if (kind == platform::ERROR) {
    DInternalWarn("What went wrong with the regions?");
    return 0;
  }
  return kind != platform::NULLREGION ? 1 : 0;
}

// The layer tells whether a region is empty only as the answer of an
// operation on it, so the region is copied into a temporary one.
int32 DEmptyRgn(Region region) {
  if (!region) DAbort("%s", "");
  const Region copy = DRectRgn(nullptr);
  const int kind = platform::CombineRgn(RgnHandle(copy), RgnHandle(region), 0, platform::RGN_COPY);
  if (!platform::DeleteObject(RgnHandle(copy))) DAbort("%s", "");
  return kind == platform::NULLREGION ? 1 : 0;
}

void DGetRgnBox(Region region, Rect *box) {
  if (BadParameter(box)) return;
  platform::RECT r{};
  if (region) (void)platform::GetRgnBox(RgnHandle(region), &r);
  const LRect wide{r.top, r.left, r.bottom, r.right};
  LRectToRect(&wide, box);
}

void DCombineRgn(Region dest, Region a, Region b, int32 op) {
  if (BadRegion(dest)) return;
  int mode = platform::RGN_XOR;
  switch (op) {
    case kRgnSect: mode = platform::RGN_AND; break;
    case kRgnCopy: mode = platform::RGN_COPY; break;
    case kRgnDiff: mode = platform::RGN_DIFF; break;
    case kRgnUnion: mode = platform::RGN_OR; break;
    default: break;
  }
  (void)platform::CombineRgn(RgnHandle(dest), RgnHandle(a), mode == platform::RGN_COPY ? 0 : RgnHandle(b), mode);
}

void DOffsetRgn(Region region, int32 dh, int32 dv) {
  if (BadRegion(region)) return;
  (void)platform::OffsetRgn(RgnHandle(region), dh, dv);
}

void DInsetRgn(Region region, int32, int32) { (void)BadRegion(region); }
