// Painting a context's regions: what the pen and brush paint with, and the
// one road from a region in device coordinates through the clip onto the
// surface.
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
Source SolidSource(const Dc &dc, COLORREF colour) {
  Source source;
  source.pixel = ResolvePixel(dc, colour);
  return source;
}

// Returns false, with *source untouched, for a handle that is no brush and for styles that paint
// nothing here. Colours are resolved now, against the context's current state.
bool BrushSource(const Dc &dc, HBRUSH handle, Source *source) {
  const Brush *brush = Find<Brush>(handle);
  if (!brush) return false;
  switch (brush->style) {
    case BS_SOLID:
      source->pattern = false;
      source->pixel = ResolvePixel(dc, brush->colour);
      return true;
    case BS_PATTERN: {
      const uint32_t ink = ResolvePixel(dc, dc.state.textColor);
      const uint32_t paper = ResolvePixel(dc, dc.state.bkColor);
      source->pattern = true;
      source->origin = dc.state.brushOrigin;
      // The highest bit of a row is its leftmost pixel; a set bit takes the background colour and
      // a clear one the text colour. A row of 0x80 gives one paper cell, then seven of ink.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) source->cells[y * 8 + x] = (brush->pattern[y] >> (7 - x) & 1) ? paper : ink;
      return true;
    }
    // These cells carry their own colours, so the text and background colours play no part.
    case BS_DIBPATTERNPT:
      source->pattern = true;
      source->origin = dc.state.brushOrigin;
      for (int i = 0; i < 64; ++i) source->cells[i] = ResolvePixel(dc, ColorOfPixel(brush->cells[i]));
      return true;
    default: return false;
  }
}

// False means there is no outline to draw, and the outputs are left unset.
bool PenStroke(const Dc &dc, Stroke *stroke, COLORREF *colour) {
  const Pen *pen = Find<Pen>(dc.state.pen);
  if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) return false;
  // Pens that are not extended count as geometric, so their width follows the mapping. An extended
  // pen of another type is one pixel wide whatever its width says.
  const bool geometric = !pen->extended || (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC;
  stroke->style = pen->style & PS_STYLE_MASK;
  stroke->width = geometric ? std::max(DeviceWidth(dc, pen->width), 1) : 1;
  stroke->flatCaps = pen->extended && (pen->style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT;
  *colour = pen->colour;
  return true;
}

// Shifts a copy of the region by dc.origin, since the clip and the surface's boxes are in surface
// coordinates. The origin is also handed on with each box, for the source to be placed by.
void PaintRegion(Dc &dc, const Region &region, const Source &source, int rop2) {
  if (!dc.surface || region.Empty()) return;
  Region onSurface(region);
  onSurface.Offset(dc.origin.x, dc.origin.y);
  onSurface.Intersect(SurfaceClip(dc));
  int count = 0;
  const pixman_box32_t *boxes = onSurface.Boxes(&count);
  const RopTable table = RopTableOf2(rop2);
  for (int i = 0; i < count; ++i) PaintSurfaceBox(*dc.surface, boxes[i], source, table, dc.origin);
  dc.surface->NoteDrawn(*onSurface.Extents());
}

void PaintRect(Dc &dc, const RECT &rect, const Source &source, int rop2) {
  if (!dc.surface || rect.left >= rect.right || rect.top >= rect.bottom) return;
  int count = 0;
  const pixman_box32_t *clip = SurfaceClip(dc).Boxes(&count);
  // With a clip of one box the intersection is plain arithmetic and needs no region. Any other
  // count, zero included, takes the general road.
  if (count != 1) {
    PaintRegion(dc, Region(rect), source, rop2);
    return;
  }
  // With origin 5 and a clip from 20 to 40, a rectangle from 10 to 50 moves to 15 to 55 and is cut
  // to 20 to 40.
  const pixman_box32_t box{std::max<int>(rect.left + dc.origin.x, clip->x1), std::max<int>(rect.top + dc.origin.y, clip->y1),
                           std::min<int>(rect.right + dc.origin.x, clip->x2),
                           std::min<int>(rect.bottom + dc.origin.y, clip->y2)};
  if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
  PaintSurfaceBox(*dc.surface, box, source, RopTableOf2(rop2), dc.origin);
  dc.surface->NoteDrawn(box);
}

// The bounds of the clip in device coordinates, or an empty rectangle when nothing can be drawn.
RECT DrawableBox(Dc &dc) {
  if (!dc.surface) return RECT{};
  RECT box = SurfaceClip(dc).Box();
  if (box.right <= box.left) return RECT{};
  box = {box.left - dc.origin.x, box.top - dc.origin.y, box.right - dc.origin.x, box.bottom - dc.origin.y};
  return box;
}

void PaintStroke(Dc &dc, const StrokePixels &stroke, COLORREF colour) {
  PaintRegion(dc, stroke.on, SolidSource(dc, colour), dc.state.rop2);
  // The gaps of a styled line are filled only in OPAQUE mode, with the same raster operation;
  // otherwise what lies under them stays.
  if (dc.state.bkMode == OPAQUE) PaintRegion(dc, stroke.off, SolidSource(dc, dc.state.bkColor), dc.state.rop2);
}
}  // namespace platform::gdi_detail
