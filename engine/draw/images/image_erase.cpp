// Preparing the image that is the open port before it is drawn into: the
// clip becomes the image's bounds and the normal pen white. A metafile
// records, so painting it white would only add a white rectangle to the
// recording; instead the bottom and right edges are inverted one pixel
// wide, which makes the recording reach the whole bounds. Any other image
// is painted white.
#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/window_port.h"

void IEraseImage(ImageID image) {
  const int32 kind = IValidEntry(image)->kind;
  Rect bounds{};
  (void)IGetRect(image, &bounds);
  WSetClipRect(&bounds, nullptr);
  DSelectNormPen(kImageWhite, kImageWhite);
  if (kind != kEMFImage) {
    DPaintRect(&bounds);
    return;
  }
  // The bounds are taken as device coordinates here.
  const auto dc = platform::HDC(gPort.hdc);
  const bool column =
      platform::PatBlt(dc, bounds.right - 1, bounds.top, 1, bounds.bottom - bounds.top - 1, platform::PATINVERT);
  const bool row =
      platform::PatBlt(dc, bounds.left + 1, bounds.bottom - 1, bounds.right - bounds.left - 1, 1, platform::PATINVERT);
  if (!column || !row) DWarn("IEraseImage: the metafile's edges were not marked");
}
