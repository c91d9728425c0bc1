// Frame-shaped 3-D parts: only the border of the rendered rect carries
// the part's shading, so only its four border strips travel through the
// pixel buffer, and the inside, when the renderer asks, is painted in one
// colour: that of the pixel one column and one row in from the inside's
// bottom-left corner (h inset + 1, v inset + 1, rows counted from the
// bottom).
//
// The caller's rows are the rect's, 4 x width bytes each, bottom row
// first. A strip's rows are addressed in them from the strip's own bottom
// row: the left and bottom strips start at the first pixel, the right one
// width - h inset pixels in, the top one height - v inset rows up.
#include <cstddef>

#include "draw/draw_services.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/images.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kFrameOnly = 0x1;
constexpr int32 kFrameFilled = 0x2;
constexpr int32 kDropCacheEntry = 4;

// Bytes from the first pixel to pixel (x, y) of rows of the rect, when
// the cols x rows pixels from there lie inside them; else -1 after the
// warning.
ptrdiff_t OffsetInRows(int32 x, int32 y, int32 cols, int32 rows, int32 width, int32 height) {
  if (x < 0 || y < 0 || int64(x) + cols > width || int64(y) + rows > height) {
    DWarn("offset problems");
    return -1;
  }
  return (ptrdiff_t(y) * width + x) * 4;
}

bool IsFramed(const Rect &rect, int32 op, const MesaExchange *exchange) {
  return IGetExportMode() != kExportPanelImage && op != kDropCacheEntry && exchange &&
         (exchange->flags & (kFrameOnly | kFrameFilled)) && 2 * int32(exchange->hInset) < RectWidth(&rect) &&
         2 * int32(exchange->vInset) < RectHeight(&rect);
}
}  // namespace

MgErr IMesaBufferFramed(const Rect *rect, void *rows, int32 op, MesaExchange *exchange) {
  if (!rect) return kErrArg;
  const int32 width = RectWidth(rect), height = RectHeight(rect), rowLength = 4 * width;
  if (!IsFramed(*rect, op, exchange)) return IMesaBuffer(rect, rows, op, rowLength, exchange, nullptr);
  if (!rows) return kErrArg;
  const int16 h = int16(exchange->hInset), v = int16(exchange->vInset);
  auto *bytes = static_cast<uInt8 *>(rows);

  if ((op == kPutMesaBuffer || op == kPutMaskedMesaBuffer) && (exchange->flags & kFrameFilled)) {
    const ptrdiff_t at = OffsetInRows(h + 1, v + 1, 1, 1, width, height);
    if (at < 0) return kErrArg;
    const uInt8 *pixel = bytes + at;
    if (pixel[3]) {
      const DColor colour = DColor(pixel[0]) << 16 | DColor(pixel[1]) << 8 | pixel[2];
      DSelectNormPen(colour, colour);
      Rect inside = *rect;
      DInsetRect(&inside, h, v);
      if (!DEmptyRect(&inside)) DPaintRect(&inside);
    }
  }

  struct Strip {
    Rect rect;
    int32 x, y;  // its bottom-left pixel in the caller's rows
  };
  const Rect &r = *rect;
  const Strip strips[] = {
      {{r.top, r.left, r.bottom, int16(r.left + h)}, 0, 0},
      {{r.top, int16(r.right - h), r.bottom, r.right}, width - h, 0},
      {{r.top, r.left, int16(r.top + v), r.right}, 0, height - v},
      {{int16(r.bottom - v), r.left, r.bottom, r.right}, 0, 0},
  };
  for (const Strip &s : strips) {
    if (!WNeedsDraw(&s.rect)) continue;
    const ptrdiff_t at = OffsetInRows(s.x, s.y, RectWidth(&s.rect), RectHeight(&s.rect), width, height);
    if (at < 0) return kErrArg;
    Rect stripRect = s.rect;
    if (MgErr err = IMesaBuffer(&stripRect, bytes + at, op, rowLength, exchange, nullptr)) return err;
  }
  return kErrNone;
}
