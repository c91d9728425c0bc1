// Regions of the engine, kept as regions of the platform's drawing layer
// in engine coordinates, and their mapping to the current port's device
// coordinates.
#include "zr/regions.h"

#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw_port.h"

namespace {
platform::HRGN H(Region region) { return platform::HRGN(region); }

platform::RECT ToRECT(const Rect &r) { return platform::RECT{r.left, r.top, r.right, r.bottom}; }

Region NewEmpty() { return Region(platform::CreateRectRgn(0, 0, 0, 0)); }

Region CopyOffset(Region region, int32 dh, int32 dv) {
  const Region copy = NewEmpty();
  if (!region) {
    DInternalWarn("bad parameter");
    return copy;
  }
  (void)platform::CombineRgn(H(copy), H(region), 0, platform::RGN_COPY);
  (void)platform::OffsetRgn(H(copy), dh, dv);
  return copy;
}
}  // namespace

Region DRectRgn(const Rect *rect) {
  if (!rect) return NewEmpty();
  const platform::RECT r = ToRECT(*rect);
  return Region(platform::CreateRectRgnIndirect(&r));
}

void DSetRectRgn(Region region, const Rect *rect) {
  if (!region || !rect) {
    DInternalWarn("bad parameter");
    return;
  }
  (void)platform::SetRectRgn(H(region), rect->left, rect->top, rect->right, rect->bottom);
}

void DSetEmptyRgn(Region region) {
  if (!region) {
    DInternalWarn("bad parameter");
    return;
  }
  (void)platform::SetRectRgn(H(region), 0, 0, 0, 0);
}

void DDestroyRgn(Region region) {
  if (!region) {
    DInternalWarn("bad parameter");
    return;
  }
  if (!platform::DeleteObject(H(region))) DAbort("%s", "");
}

int32 DPtInRgn(Point point, Region region) {
  return region && platform::PtInRegion(H(region), point.h, point.v) ? 1 : 0;
}

int32 DRectInRgn(const Rect *rect, Region region) {
  if (!rect) {
    DInternalWarn("bad parameter");
    return 0;
  }
  if (!region) return 0;
  const platform::RECT r = ToRECT(*rect);
  return platform::RectInRegion(H(region), &r) ? 1 : 0;
}

int32 DEmptyRgn(Region region) {
  if (!region) DAbort("%s", "");
  platform::RECT box{};
  return platform::GetRgnBox(H(region), &box) == platform::NULLREGION ? 1 : 0;
}

void DCombineRgn(Region dest, Region a, Region b, int32 op) {
  if (!dest) {
    DInternalWarn("bad parameter");
    return;
  }
  int mode = platform::RGN_XOR;
  switch (op) {
    case kRgnSect: mode = platform::RGN_AND; break;
    case kRgnCopy: mode = platform::RGN_COPY; break;
    case kRgnDiff: mode = platform::RGN_DIFF; break;
    case kRgnUnion: mode = platform::RGN_OR; break;
    default: break;
  }
  (void)platform::CombineRgn(H(dest), H(a), mode == platform::RGN_COPY ? 0 : H(b), mode);
}

void DOffsetRgn(Region region, int32 dh, int32 dv) {
  if (!region) {
    DInternalWarn("bad parameter");
    return;
  }
  (void)platform::OffsetRgn(H(region), dh, dv);
}

void DGetRgnBox(Region region, Rect *box) {
  if (!box) {
    DInternalWarn("bad parameter");
    return;
  }
  platform::RECT r{};
  if (region) (void)platform::GetRgnBox(H(region), &r);
  *box = Rect{int16(r.top), int16(r.left), int16(r.bottom), int16(r.right)};
}

Rect DMapRectToOS(const Rect *rect) {
  if (!rect) {
    DInternalWarn("bad parameter");
    return Rect{0, 0, 0, 0};
  }
  Rect mapped = *rect;
  DOffsetRect(&mapped, int16(-gPort.originH), int16(-gPort.originV));
  return mapped;
}

Rect DMapRectToZR(const Rect *rect) {
  if (!rect) {
    DInternalWarn("bad parameter");
    return Rect{0, 0, 0, 0};
  }
  Rect mapped = *rect;
  DOffsetRect(&mapped, int16(gPort.originH), int16(gPort.originV));
  return mapped;
}

Region DMapRegionToOS(Region region) { return CopyOffset(region, -gPort.originH, -gPort.originV); }

Region DMapRegionToZR(Region region) { return CopyOffset(region, gPort.originH, gPort.originV); }
