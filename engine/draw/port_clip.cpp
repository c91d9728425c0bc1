// The port's clip on the device. The clip rect and region are kept in
// engine coordinates; which device contexts take the region depends on the
// port's image: pixmaps, pictures of the platform and metafiles take it as
// their clip region, a recorded picture records the clip rect, and window
// ports are clipped by the window manager, which selects each window's
// clip region itself (through DSetClipRgn).
#include "draw/screen_primitives.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/window_port.h"

namespace {
// Selects the region, mapped to device coordinates, as the clip region of
// the port's context.
void SelectDeviceClip(Region region) {
  if (!gPort.hdc) return;
  const Region device = DMapRegionToOS(region);
  (void)platform::SelectClipRgn(platform::HDC(gPort.hdc), platform::HRGN(device));
  DDestroyRgn(device);
}

bool TakesDeviceClip(int32 imageType) {
  return imageType == kPixmapImage || imageType == kPICTImage || imageType == kEMFImage;
}
}  // namespace

// The rect is already in gPort.clipRect and gPort.clipRgn.
void HostSetClip(const Rect *) {
  if (!gPort.image) return;  // no image: no kind to clip by
  const int32 type = IGetType(gPort.image);
  if (type == kPictureImage)
    (void)IRecord(kOpSetClip, &gPort.clipRect);
  else if (TakesDeviceClip(type))
    SelectDeviceClip(gPort.clipRgn);
}

// A window port's clip is the window's own clip rect when it has one,
// unless a subpanel child is being drawn, whose clip is the port's.
void HostGetClip(Rect *out) {
  if (!out) return;
  if (gPort.image && IGetType(gPort.image) == kWindowImage && !WCurrentSubpanelWindow()) {
    WClipState window{};
    WGetClipState(&window);
    if (window.set) {
      *out = window.clip;
      return;
    }
  }
  *out = gPort.clipRect;
}

void DSetClipRgn(Region region) {
  if (!gPort.image) DAbort(" no image");
  if (!region) {
    DInternalWarn("Bad rgn");
    return;
  }
  DGetRgnBox(region, &gPort.clipRect);
  if (!gPort.clipRgn) gPort.clipRgn = DRectRgn(nullptr);
  DCombineRgn(gPort.clipRgn, region, 0, kRgnCopy);
  const int32 type = IGetType(gPort.image);
  if (type == kWindowImage || TakesDeviceClip(type)) SelectDeviceClip(region);
}

void DGetClipRgn(Region region) {
  if (!region) {
    DInternalWarn("Bad rgn");
    return;
  }
  if (gPort.clipRgn)
    DCombineRgn(region, gPort.clipRgn, 0, kRgnCopy);
  else
    DSetEmptyRgn(region);
}
