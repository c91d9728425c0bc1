// Bitmap images (icons and pixmaps) drawn through their host bitmaps.
// Printers that do not print through bitmaps cannot mask: an icon with a
// mask is painted rectangle by rectangle there, and an image without one
// is first drawn into a pixmap at the print window's depth.
#include "draw/images/image_draw_internal.h"
#include "draw/images/image_drawing.h"
#include "editor/print_state.h"
#include "zr/draw_port.h"
#include "zr/pens.h"
#include "zr/regions.h"
#include "zr/window_ops.h"

namespace {
// The depth of the window's device context; 0 (the port's) when it has
// none.
int32 WindowDCDepth(WindHandle window) {
  const uInt32 os = WGetHWND(window);
  const platform::HDC dc = os ? platform::GetDC(os) : 0;
  if (!dc) return 0;
  const int32 depth = platform::GetDeviceCaps(dc, platform::BITSPIXEL);
  (void)platform::ReleaseDC(os, dc);
  return depth;
}

// A pixmap of the source rect's size holding the image drawn in its
// colours; 0 when none can be made.
ImageID DrawnIntoPixmap(const BitmapDraw &draw, WindHandle window) {
  const Rect bounds{0, 0, int16(draw.source.bottom - draw.source.top), int16(draw.source.right - draw.source.left)};
  SavedPen pen{};
  DSaveCurPen(&pen);
  ImageID pixmap = 0;
  if (ICreatePixmap(window, &bounds, WindowDCDepth(window), &pixmap, 0) == kErrNone) {
    ImagePortSave save{};
    IOpen(pixmap, &save);
    (void)IDraw(draw.image, &draw.source, &bounds, draw.fore, draw.back, draw.foreBW, draw.backBW);
    (void)IClose(pixmap, &save);
  }
  DRestoreCurPen(&pen);
  return pixmap;
}

// While printing, the source is cut to the host bitmap and the
// destination's bottom and right edges in proportion.
void CutToBitmap(platform::HBITMAP host, Rect *source, Rect *dest) {
  platform::BITMAP bm{};
  if (platform::GetObject(host, sizeof bm, &bm) != int(sizeof bm)) return;
  const double scaleH = double(dest->right - dest->left) / (source->right - source->left);
  const double scaleV = double(dest->bottom - dest->top) / (source->bottom - source->top);
  if (source->right > bm.bmWidth) {
    dest->right = int16(dest->right - int32((source->right - bm.bmWidth) * scaleH));
    source->right = int16(bm.bmWidth);
  }
  if (source->bottom > bm.bmHeight) {
    dest->bottom = int16(dest->bottom - int32((source->bottom - bm.bmHeight) * scaleV));
    source->bottom = int16(bm.bmHeight);
  }
  if (source->left < 0) source->left = 0;
  if (source->top < 0) source->top = 0;
}
}  // namespace

void IDrawBitmapImage(const BitmapDraw &request) {
  BitmapDraw draw = request;
  ImageID temporary = 0;
  if (gPort.printing && !ThePrintState().bitmapPrintMode) {
    const WindHandle window = ThePrintState().jobWindow;
    if (!draw.mask && window) {
      temporary = DrawnIntoPixmap(draw, window);
      if (temporary) {
        draw.image = temporary;
        (void)IGetRect(temporary, &draw.source);
      }
    } else if (draw.mask && IGetType(draw.image) != kPixmapImage) {
      IPaintMaskedIcon(draw.image, draw.mask, &draw.source, &draw.dest, draw.fore, draw.back, draw.foreBW, draw.backBW);
      return;
    }
  }
  if (draw.mask && !draw.familyMask) {
    int32 maskDepth = 0;
    (void)ILockHost(draw.mask, &draw.maskSource, &maskDepth);
  }
  int32 depth = 0;
  if (const platform::HBITMAP host = ILockHost(draw.image, &draw.source, &depth)) {
    Rect dest = DMapRectToOS(&draw.dest);
    if (gPort.printing) CutToBitmap(host, &draw.source, &dest);
    if (!DEmptyRect(&draw.source) && !DEmptyRect(&dest)) {
      ICopyImage(host, &draw.source, &dest, draw.fore, draw.back, draw.mask, depth);
    }
  }
  if (temporary) (void)IRelease(temporary);
  IPurgeHostData();
}
