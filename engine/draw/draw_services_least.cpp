// The least forms of what drawing calls of the PostScript page output and
// the off-screen renderer, until those are built: a page only empties its
// spool file, a fade works pixel by pixel on the port's device context,
// and translucent images draw nothing. The render scale factor is kept
// for the renderer.
#include <cmath>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "editor/printer_port_record.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/regions.h"
#include "zr/window_ops.h"

namespace {
double gRenderScale = 1.0;

uInt32 FadedChannel(uInt32 pixel, uInt32 colour, double keep) {
  if (pixel == colour) return pixel;
  return uInt32(std::floor(pixel * keep + colour * (1 - keep) + 0.5));
}
}  // namespace

void PSOpenPage(ImageID image) {
  const File spool = PrinterPortOf(IHandleWord(IValidEntry(image), 0))->value;
  int32 size = 0;
  if (FGetEOF(spool, &size) != kErrNone) {
    DPrintf("PSFlushFileToPrinter: FGetEOF error");
    return;
  }
  if (size > 0 && FSetEOF(spool, 0) != kErrNone) DPrintf("PSOpenPage: the spool file was not emptied");
}

void PSClosePage(ImageID) {}

double RMSetScaleFactor(double scale) {
  const double previous = gRenderScale;
  gRenderScale = scale;
  return previous;
}

int32 RMFadeRect(const Rect *rect, DColor colour, double keep) {
  if (!rect || !gPort.hdc) return 1;
  (void)DResolveColor(&colour);
  const Rect device = DMapRectToOS(rect);
  const auto dc = platform::HDC(gPort.hdc);
  for (int32 y = device.top; y < device.bottom; ++y) {
    for (int32 x = device.left; x < device.right; ++x) {
      const platform::COLORREF pixel = platform::GetPixel(dc, x, y);
      if (pixel == platform::CLR_INVALID) continue;
      platform::COLORREF faded = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uInt32 from = pixel >> shift & 0xFF;
        const uInt32 to = colour >> (16 - shift) & 0xFF;  // the colour is 0x00RRGGBB, the pixel 0x00BBGGRR
        faded |= FadedChannel(from, to, keep) << shift;
      }
      (void)platform::SetPixelV(dc, x, y, faded);
    }
  }
  return 1;
}

int32 RMDrawImageTranslucent(const Rect *, ImageID, double) { return 1; }
