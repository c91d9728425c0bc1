// Rectangles painted with the brush under a raster operation of three
// operands that reads no source, and rectangles inverted. The rectangle
// is cut by the clip's boxes directly: no region is made.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
// Each rectangle is cut by the clip's boxes; the clip is looked up once for
// all of them and each brush's source once for its run of rectangles
// (brushes[k] 0, or no brushes: the selected brush; with colours, a solid
// brush of colours[k] instead, made by no object). Where the drawing
// changed pixels is noted once, as the union of the rectangles, except on a
// one-bit section, whose memory takes each rectangle's pixels as painted.
bool PaintRects(Dc &dc, const RECT *logical, const HBRUSH *brushes, int count, RopTable table,
                const COLORREF *colours = nullptr) {
  if (!dc.surface) return true;
  Source source;
  const bool readsPattern = ((table >> 2) ^ table) & 3;
  HBRUSH sourceOf = 0;
  COLORREF colourOf = 0;
  bool haveSource = false, paints = false, sourceIsColour = false;
  int clipCount = 0;
  const pixman_box32_t *clip = SurfaceClip(dc).Boxes(&clipCount);
  const pixman_box32_t *bounds = SurfaceClip(dc).Extents();
  pixman_box32_t drawn{0, 0, 0, 0};
  bool anyDrawn = false;
  const bool eachNoted = dc.surface->mono != nullptr;
  for (int k = 0; k < count; ++k) {
    if (readsPattern && colours && !(brushes && brushes[k])) {
      if (!haveSource || !sourceIsColour || colours[k] != colourOf) {
        source = SolidSource(dc, colours[k]);
        colourOf = colours[k];
        haveSource = paints = sourceIsColour = true;
      }
    } else if (readsPattern) {
      const HBRUSH brush = brushes && brushes[k] ? brushes[k] : dc.state.brush;
      if (!haveSource || sourceIsColour || brush != sourceOf) {
        paints = BrushSource(dc, brush, &source);  // a null brush paints nothing
        sourceOf = brush;
        haveSource = true;
        sourceIsColour = false;
      }
      if (!paints) continue;
    }
    RECT r = ToDeviceRect(dc, logical[k]);
    r = {r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y};
    for (int i = 0; i < clipCount; ++i) {
      const pixman_box32_t &c = clip[i];
      if (c.y1 >= r.bottom) break;  // boxes run top to bottom
      const pixman_box32_t box{std::max(c.x1, r.left), std::max(c.y1, r.top), std::min(c.x2, r.right),
                               std::min(c.y2, r.bottom)};
      PaintSurfaceBox(*dc.surface, box, source, table, dc.origin);
    }
    const pixman_box32_t box{std::max(bounds->x1, r.left), std::max(bounds->y1, r.top), std::min(bounds->x2, r.right),
                             std::min(bounds->y2, r.bottom)};
    if (box.x1 >= box.x2 || box.y1 >= box.y2) continue;
    if (eachNoted) {
      dc.surface->NoteDrawn(box);
    } else if (!anyDrawn) {
      drawn = box;
      anyDrawn = true;
    } else {
      drawn = {std::min(drawn.x1, box.x1), std::min(drawn.y1, box.y1), std::max(drawn.x2, box.x2),
               std::max(drawn.y2, box.y2)};
    }
  }
  if (anyDrawn) dc.surface->NoteDrawn(drawn);
  return true;
}

// A recording context records each rectangle as a PatBlt with its brush
// selected, and the brush it had selected again after.
bool RecordRects(HDC handle, Dc &dc, const RECT *rects, const HBRUSH *brushes, int count, uint32_t rop) {
  const HGDIOBJ selected = dc.state.brush;
  bool ok = true;
  for (int k = 0; k < count && ok; ++k) {
    const RECT &r = rects[k];
    if (brushes && brushes[k] && brushes[k] != dc.state.brush && !SelectObject(handle, brushes[k])) ok = false;
    if (ok) ok = RecordPatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
  }
  if (dc.state.brush != selected && !SelectObject(handle, selected)) ok = false;
  return ok;
}
}  // namespace

bool PatBlt(HDC handle, int x, int y, int width, int height, uint32_t rop) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !RopTableOf3(rop, &table)) return false;
  if (dc->recorder) return RecordPatBlt(*dc, x, y, width, height, rop);
  const RECT rect{x, y, x + width, y + height};
  return PaintRects(*dc, &rect, nullptr, 1, table);
}

bool PatBltRects(HDC handle, const RECT *rects, int count, uint32_t rop) {
  return PatBltRectsWith(handle, rects, nullptr, count, rop);
}

bool PatBltRectsWith(HDC handle, const RECT *rects, const HBRUSH *brushes, int count, uint32_t rop) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !RopTableOf3(rop, &table) || count < 0 || (count > 0 && !rects)) return false;
  if (dc->recorder) return RecordRects(handle, *dc, rects, brushes, count, rop);
  return PaintRects(*dc, rects, brushes, count, table);
}

bool PatBltRectsInColours(HDC handle, const RECT *rects, const HBRUSH *brushes, const COLORREF *colours, int count,
                          uint32_t rop) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || dc->recorder || !RopTableOf3(rop, &table) || count < 0 || (count > 0 && (!rects || !colours)))
    return false;
  return PaintRects(*dc, rects, brushes, count, table, colours);
}

bool InvertRect(HDC handle, const RECT *rect) {
  Dc *dc = FindDc(handle);
  RopTable table;
  if (!dc || !rect || !RopTableOf3(DSTINVERT, &table)) return false;
  if (dc->recorder) return RecordInvertRect(*dc, *rect);
  return PaintRects(*dc, rect, nullptr, 1, table);
}

// Drawing is done when a call returns; nothing is batched.
bool GdiFlush() { return true; }
}  // namespace platform
