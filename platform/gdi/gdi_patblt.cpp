// Rectangles painted with the brush under a raster operation of three
// operands that reads no source, and rectangles inverted. The rectangle
// is cut by the clip's boxes directly: no region is made.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
// The source of each rectangle: brushes[k] (0, or no brushes: the selected
// brush), or with colours a solid brush of colours[k] made by no object,
// looked up again only when it differs from the last rectangle's.
class Sources {
 public:
  Sources(const Dc &dc, const HBRUSH *brushes, const COLORREF *colours)
      : dc_(dc), brushes_(brushes), colours_(colours) {}
  // False when the brush paints nothing (a null brush).
  bool Of(int k, const Source **source) {
    *source = &source_;
    if (colours_ && !(brushes_ && brushes_[k])) {
      if (!have_ || !isColour_ || colours_[k] != colour_) {
        source_ = SolidSource(dc_, colours_[k]);
        colour_ = colours_[k];
        have_ = isColour_ = paints_ = true;
      }
      return true;
    }
    const HBRUSH brush = brushes_ && brushes_[k] ? brushes_[k] : dc_.state.brush;
    if (!have_ || isColour_ || brush != brush_) {
      paints_ = BrushSource(dc_, brush, &source_);
      brush_ = brush;
      have_ = true;
      isColour_ = false;
    }
    return paints_;
  }

 private:
  const Dc &dc_;
  const HBRUSH *brushes_;
  const COLORREF *colours_;
  Source source_;
  HBRUSH brush_ = 0;
  COLORREF colour_ = 0;
  bool have_ = false, isColour_ = false, paints_ = false;
};

RECT SurfaceRect(const Dc &dc, const RECT &logical) {
  const RECT r = ToDeviceRect(dc, logical);
  return {r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y};
}

// Each rectangle is cut by the clip's boxes; the clip is looked up once for
// all of them. Rectangles in solid sources that follow one another side by
// side on the same rows, left to right, under an operation that ignores
// the destination, form a band painted a row at a time: no pixel is in two
// of them, so the band paints what painting each in turn paints, in the
// order memory holds it (a gradient's strips, a few pixels wide each).
// Where the drawing changed pixels is noted once, as the union of the
// rectangles, except on a one-bit section, whose memory takes each
// rectangle's pixels as painted.
bool PaintRects(Dc &dc, const RECT *logical, const HBRUSH *brushes, int count, RopTable table,
                const COLORREF *colours = nullptr) {
  if (!dc.surface) return true;
  const bool readsPattern = ((table >> 2) ^ table) & 3;
  const bool eachNoted = dc.surface->mono != nullptr;
  const bool bands = readsPattern && RopIgnoresDestination(table) && !eachNoted;
  Sources sources(dc, brushes, colours);
  const Source none{};  // what an operation that reads no pattern is given
  const Source *source = &none;
  int clipCount = 0;
  const pixman_box32_t *clip = SurfaceClip(dc).Boxes(&clipCount);
  const pixman_box32_t *bounds = SurfaceClip(dc).Extents();
  pixman_box32_t drawn{0, 0, 0, 0};
  bool anyDrawn = false;
  auto note = [&](const RECT &r) {
    const pixman_box32_t box{std::max(bounds->x1, r.left), std::max(bounds->y1, r.top), std::min(bounds->x2, r.right),
                             std::min(bounds->y2, r.bottom)};
    if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    if (eachNoted) {
      dc.surface->NoteDrawn(box);
    } else if (!anyDrawn) {
      drawn = box;
      anyDrawn = true;
    } else {
      drawn = {std::min(drawn.x1, box.x1), std::min(drawn.y1, box.y1), std::max(drawn.x2, box.x2),
               std::max(drawn.y2, box.y2)};
    }
  };
  constexpr int kBandRoom = 64;
  BandSpan band[kBandRoom];
  for (int k = 0; k < count; ++k) {
    if (readsPattern && !sources.Of(k, &source)) continue;
    const RECT r = SurfaceRect(dc, logical[k]);
    if (bands && !source->pattern && r.left < r.right && r.top < r.bottom) {
      int n = 0;
      bool lookedAhead = false;
      band[n++] = BandSpan{r.left, r.right, source->pixel};
      while (n < kBandRoom && k + n < count) {
        const RECT s = SurfaceRect(dc, logical[k + n]);
        if (s.top != r.top || s.bottom != r.bottom || s.left < band[n - 1].x2 || s.left >= s.right) break;
        const Source *next = nullptr;
        lookedAhead = true;
        if (!sources.Of(k + n, &next) || next->pattern) break;
        band[n++] = BandSpan{s.left, s.right, next->pixel};
      }
      if (n > 1) {
        PaintSurfaceBand(*dc.surface, r.top, r.bottom, band, n, clip, clipCount, table);
        for (int j = 0; j < n; ++j) note(RECT{band[j].x1, r.top, band[j].x2, r.bottom});
        k += n - 1;
        continue;
      }
      // Alone on its rows: painted as a box, its own source looked up again
      // when the next one's took its place.
      if (lookedAhead) (void)sources.Of(k, &source);
    }
    for (int i = 0; i < clipCount; ++i) {
      const pixman_box32_t &c = clip[i];
      if (c.y1 >= r.bottom) break;  // boxes run top to bottom
      const pixman_box32_t box{std::max(c.x1, r.left), std::max(c.y1, r.top), std::min(c.x2, r.right),
                               std::min(c.y2, r.bottom)};
      PaintSurfaceBox(*dc.surface, box, *source, table, dc.origin);
    }
    note(r);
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
