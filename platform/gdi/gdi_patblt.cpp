// Rectangles painted with the brush under a raster operation of three
// operands that reads no source, and rectangles inverted. The rectangle
// is cut by the clip's boxes directly: no region is made.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
// Each rectangle is cut by the clip's boxes; the brush's source and the
// clip are looked up once for all of them.
bool PaintRects(Dc &dc, const RECT *logical, int count, RopTable table) {
  Source source;
  const bool readsPattern = ((table >> 2) ^ table) & 3;
  if (readsPattern && !BrushSource(dc, dc.state.brush, &source)) return true;  // a null brush paints nothing
  if (!dc.surface) return true;
  int clipCount = 0;
  const pixman_box32_t *clip = SurfaceClip(dc).Boxes(&clipCount);
  const pixman_box32_t *bounds = SurfaceClip(dc).Extents();
  for (int k = 0; k < count; ++k) {
    RECT r = ToDeviceRect(dc, logical[k]);
    r = {r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y};
    for (int i = 0; i < clipCount; ++i) {
      const pixman_box32_t &c = clip[i];
      if (c.y1 >= r.bottom) break;  // boxes run top to bottom
      const pixman_box32_t box{std::max(c.x1, r.left), std::max(c.y1, r.top), std::min(c.x2, r.right),
                               std::min(c.y2, r.bottom)};
      PaintSurfaceBox(*dc.surface, box, source, table, dc.origin);
    }
    dc.surface->NoteDrawn(pixman_box32_t{std::max(bounds->x1, r.left), std::max(bounds->y1, r.top),
                                         std::min(bounds->x2, r.right), std::min(bounds->y2, r.bottom)});
  }
  return true;
}
}  // namespace

bool PatBlt(HDC handle, int x, int y, int width, int height, uint32_t rop) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !RopTableOf3(rop, &table)) return false;
  if (dc->recorder) return RecordPatBlt(*dc, x, y, width, height, rop);
  const RECT rect{x, y, x + width, y + height};
  return PaintRects(*dc, &rect, 1, table);
}

bool PatBltRects(HDC handle, const RECT *rects, int count, uint32_t rop) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !RopTableOf3(rop, &table) || count < 0 || (count > 0 && !rects)) return false;
  if (dc->recorder) {
    for (int k = 0; k < count; ++k) {
      const RECT &r = rects[k];
      if (!RecordPatBlt(*dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop)) return false;
    }
    return true;
  }
  return PaintRects(*dc, rects, count, table);
}

bool InvertRect(HDC handle, const RECT *rect) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !rect || !RopTableOf3(DSTINVERT, &table)) return false;
  if (dc->recorder) return RecordInvertRect(*dc, *rect);
  return PaintRects(*dc, rect, 1, table);
}

// Drawing is done when a call returns; nothing is batched.
bool GdiFlush() { return true; }
}  // namespace platform
