// Pens and brushes. A pen keeps its style bits, width and colour; a
// pattern brush keeps a copy of the bitmap's top-left 8 x 8 pixels (the
// bitmap tiled when smaller), so the bitmap may go at once.
#include "platform/gdi/gdi_internal.h"

namespace platform {
using namespace gdi_detail;

namespace {
// Checks nothing itself: both callers refuse bad styles and widths before they get here.
HPEN AddPen(uint32_t style, int width, COLORREF colour, bool extended) {
  auto pen = std::make_unique<Pen>();
  pen->style = style;
  pen->width = width;
  pen->colour = colour;
  pen->extended = extended;
  return AddObject(std::move(pen));
}

// Relies on the accepted styles being numbered from 0 up to PS_NULL, so one comparison refuses
// every higher value.
bool KnownStyle(uint32_t style) { return (style & PS_STYLE_MASK) <= PS_NULL; }
}  // namespace

HPEN CreatePen(uint32_t style, int width, COLORREF colour) {
  // Any bit outside the style mask fails the call, as does a negative width; a width of 0 passes.
  if (!KnownStyle(style) || (style & ~PS_STYLE_MASK) != 0 || width < 0) return 0;
  return AddPen(style, width, colour, false);
}

HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH *brush, uint32_t styleCount,
                  const uint32_t *styles) {
  if (!brush || styleCount != 0 || styles || !KnownStyle(style)) return 0;
  if (brush->lbStyle != BS_SOLID) return 0;
  const uint32_t type = style & PS_TYPE_MASK;
  const uint32_t caps = style & PS_ENDCAP_MASK;
  // Round joins and round caps are both 0, so a style that names neither passes.
  if ((style & PS_JOIN_MASK) != PS_JOIN_ROUND || (caps != PS_ENDCAP_ROUND && caps != PS_ENDCAP_FLAT)) return 0;
  if (style & ~(PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK)) return 0;
  if (type == PS_COSMETIC) {
    // A cosmetic pen must be 1 wide with the round cap, whose bits are 0.
    if (width != 1 || caps != 0) return 0;
  } else if (type != PS_GEOMETRIC || width > 0x7FFF) {
    // The upper bound on a geometric width also keeps the conversion to int below lossless.
    return 0;
  }
  return AddPen(style, int(width), brush->lbColor, true);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  LOGBRUSH brush{BS_SOLID, colour, 0};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreatePatternBrush(HBITMAP handle) {
  LOGBRUSH brush{BS_PATTERN, 0, handle};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *description) {
  if (!description) return 0;
  auto brush = std::make_unique<Brush>();
  brush->style = description->lbStyle;
  switch (description->lbStyle) {
    case BS_SOLID: brush->colour = description->lbColor; break;
    case BS_NULL: break;
    case BS_PATTERN: {
      // For a pattern, lbHatch carries the bitmap's handle, as CreatePatternBrush passes it.
      const Bitmap *bitmap = Find<Bitmap>(HBITMAP(description->lbHatch));
      if (!bitmap || bitmap->surface->depth != 1) return 0;
      Surface &s = *bitmap->surface;
      TakeMonoWrites(s);
      for (int y = 0; y < 8; ++y) {
        const uint32_t *row = s.Row(y % s.height);
        uint8_t bits = 0;
        // The leftmost pixel ends in the top bit: a row with only x = 0 lit gives 0x80. With a
        // bitmap 3 wide, the columns read are 0 1 2 0 1 2 0 1.
        for (int x = 0; x < 8; ++x) bits = uint8_t(bits << 1 | (row[x % s.width] != 0));
        brush->pattern[y] = bits;
      }
      break;
    }
    default: return 0;
  }
  return AddObject(std::move(brush));
}

// Leaves the brush as it is; the result only tells whether the handle names a brush.
bool UnrealizeObject(HGDIOBJ brush) {
  NoteWork();
  return Find<Brush>(brush) != nullptr;
}
}  // namespace platform
