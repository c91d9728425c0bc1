// The current drawing port and its switch to an image. Closing the port
// gives back the device context it had from a window and deletes one it
// made; opening it sets the image, its depth and drawing table, and, for a
// window image, the window's device context and origin.
#include "zr/draw_port.h"

#include "draw/draw_services.h"
#include "draw/draw_slots.h"
#include "draw/images/image_entries.h"
#include "draw/pen_internal.h"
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
  // The context keeps none of the engine's pens and brushes.
  DSelectStockObjects();
  DForgetCurPen();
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
    DSetOrigin(PackedPoint(Point{content.top, content.left}));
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
  DForgetCurPen();
}

void IGetPort(ImageID *image, WindHandle *window) {
  if (image) *image = gPort.image;
  if (window) *window = gCurWind;
}

void DSetClipRect(const Rect *rect) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (!table) return;
  Rect clip{0, 0, 0, 0};
  if (rect)
    clip = *rect;
  else
    (void)SlotOf<kDrawGetDrawableRect>(*table)(&clip);
  gPort.clipRect = clip;
  // While a panel image with transparency is made, the clip is taken in
  // the context's device units.
  if (IGetExportMode() == 2 && gPort.hdc) {
    const Rect window = DMapRectToOS(&clip);
    platform::POINT corners[2] = {{window.left, window.top}, {window.right, window.bottom}};
    (void)platform::LPtoDP(platform::HDC(gPort.hdc), corners, 2);
    const Rect device{int16(corners[0].y), int16(corners[0].x), int16(corners[1].y), int16(corners[1].x)};
    clip = DMapRectToZR(&device);
  }
  if (!gPort.clipRgn)
    gPort.clipRgn = DRectRgn(&clip);
  else
    DSetRectRgn(gPort.clipRgn, &clip);
  SlotOf<kDrawSetClip>(*table)(&clip);
}

void DGetClipRect(Rect *rect) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (rect && table) SlotOf<kDrawGetClip>(*table)(rect);
}
