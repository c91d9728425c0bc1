// The current drawing port and its switch to an image. Closing the port
// gives back the device context it had from a window and deletes one it
// made; opening it sets the image, its depth and drawing table, and, for a
// window image, the window's device context and origin.
#include "zr/draw_port.h"

#include "draw/image_entries.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "zr/debug.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

GPort gPort;

namespace {
WindHandle gCurWind;

void ClosePort() {
  if (gPort.image) DSetDrawFuncTable(0);
  if (gPort.windowDC && !platform::ReleaseDC(WGetHWND(gCurWind), platform::HDC(gPort.windowDC)))
    DInternalWarn(" release DC failed");
  if (gPort.ownedDC && !platform::DeleteDC(platform::HDC(gPort.ownedDC))) DInternalWarn(" Delete DC failed");
  const Rect clipRect = gPort.clipRect;
  const Region clipRgn = gPort.clipRgn;
  gPort = GPort{};
  gPort.clipRect = clipRect;
  gPort.clipRgn = clipRgn;
  gCurWind = 0;
}

void OpenWindowImage(WindHandle window) {
  gPort.printing = WGetStyle(window) == kWStylePrintingWindow;
  gPort.hdc = WGetPaintDC(window);
  const uInt32 os = WGetHWND(window);
  if (!gPort.hdc && os) {
    gPort.windowDC = platform::GetDC(os);
    if (!gPort.windowDC) DWarn("GetDC failed in ISetGPort");
    gPort.hdc = gPort.windowDC;
  }
  if (gPort.hdc) (void)platform::SetBkMode(platform::HDC(gPort.hdc), platform::TRANSPARENT);
  if (!WIsDisposed(window)) {
    Rect content;
    WGetRect(window, &content);
    DSetOrigin(int32(uInt32(uInt16(content.top)) | (uInt32(uInt16(content.left)) << 16)));
  }
}
}  // namespace

void ISetGPort(ImageID image, WindHandle window) {
  ClosePort();
  if (!image && !window) return;
  if (!window) {
    DWarn("image but no window");
    return;
  }
  if (!image) {
    DWarn("NULL image in ISetGPort");
    return;
  }
  gCurWind = window;
  gPort.image = image;
  gPort.depth = IGetDepth(image);
  gPort.bw = gPort.depth == 1 ? 1 : 0;
  DSetDrawFuncTable(image);
  switch (IGetType(image)) {
    case kWindowImage: OpenWindowImage(window); break;
    case kPrinterImage: gPort.printing = WGetStyle(window) == kWStylePrintingWindow; break;
    default: DPrintf("ISetGPort: unrecognized imageType %d", int(IGetType(image))); break;
  }
}

void IGetPort(ImageID *image, WindHandle *window) {
  if (image) *image = gPort.image;
  if (window) *window = gCurWind;
}

void DSetOrigin(int32 packedPoint) {
  gPort.originV = int16(uInt32(packedPoint) & 0xFFFF);
  gPort.originH = int16(uInt32(packedPoint) >> 16);
}

void DSetClipRect(const Rect *rect) {
  if (!DCurrentDrawFuncTable()) return;
  Rect clip{0, 0, 0, 0};
  if (rect)
    clip = *rect;
  else if (gPort.image && IGetType(gPort.image) == kWindowImage)
    WGetRect(gCurWind, &clip);
  gPort.clipRect = clip;
  if (!gPort.clipRgn)
    gPort.clipRgn = DRectRgn(&clip);
  else
    DSetRectRgn(gPort.clipRgn, &clip);
}

void DGetClipRect(Rect *rect) {
  if (rect && DCurrentDrawFuncTable()) *rect = gPort.clipRect;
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
  if (!gPort.hdc) return;
  const Region mapped = DMapRegionToOS(region);
  (void)platform::SelectClipRgn(platform::HDC(gPort.hdc), platform::HRGN(mapped));
  DDestroyRgn(mapped);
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
