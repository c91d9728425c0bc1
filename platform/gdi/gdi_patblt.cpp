// Rectangles painted with the brush under a raster operation of three
// operands that reads no source, and rectangles inverted. The rectangle
// is cut by the clip's boxes directly: no region is made.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
bool PaintRect(Dc &dc, const RECT &logical, RopTable table) {
  Source source;
  const bool readsPattern = ((table >> 2) ^ table) & 3;
  if (readsPattern && !BrushSource(dc, dc.state.brush, &source)) return true;  // a null brush paints nothing
  if (!dc.surface) return true;
  RECT r = ToDeviceRect(dc, logical);
  r = {r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y};
  int count = 0;
  const pixman_box32_t *clip = SurfaceClip(dc).Boxes(&count);
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t &c = clip[i];
    if (c.y1 >= r.bottom) break;  // boxes run top to bottom
    const pixman_box32_t box{std::max(c.x1, r.left), std::max(c.y1, r.top), std::min(c.x2, r.right),
                             std::min(c.y2, r.bottom)};
    PaintSurfaceBox(*dc.surface, box, source, table, dc.origin);
  }
  const pixman_box32_t *bounds = SurfaceClip(dc).Extents();
  dc.surface->NoteDrawn(pixman_box32_t{std::max(bounds->x1, r.left), std::max(bounds->y1, r.top),
                                       std::min(bounds->x2, r.right), std::min(bounds->y2, r.bottom)});
  return true;
}
}  // namespace

bool PatBlt(HDC handle, int x, int y, int width, int height, uint32_t rop) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !RopTableOf3(rop, &table)) return false;
  if (dc->recorder) return RecordPatBlt(*dc, x, y, width, height, rop);
  return PaintRect(*dc, RECT{x, y, x + width, y + height}, table);
}

bool InvertRect(HDC handle, const RECT *rect) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !rect || !RopTableOf3(DSTINVERT, &table)) return false;
  if (dc->recorder) return RecordInvertRect(*dc, *rect);
  return PaintRect(*dc, *rect, table);
}

// Drawing is done when a call returns; nothing is batched.
bool GdiFlush() { return true; }
}  // namespace platform
