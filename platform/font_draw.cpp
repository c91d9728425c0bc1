// Drawing lines of text.
//
// A line is laid out first, under one hold of the font's glyph cache: each
// character's glyph is looked up once, its pen position is the sum of the
// advances (and character extras) before it, and the box its pixels cover
// grows the line's ink box. Painting, under the same hold, cuts that box
// by the clip into the few boxes the pixels can land in and writes each
// run of pixels of the glyphs into those boxes. Text always paints its
// pixels in the text colour; raster operations are for pens and brushes.
#include <algorithm>
#include <climits>

#include "platform/font_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::font_detail {
using gdi_detail::Region;

void LayOutHeld(RealFont::Held &glyphs, const int *dx, int extra, TextLayout *layout) {
  const std::u32string &c = layout->codes;
  layout->positions.resize(c.size() + 1);
  layout->glyphs.resize(c.size());
  layout->positions[0] = 0;
  RECT ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int at = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Glyph &g = glyphs.Of(c[i]);
    layout->glyphs[i] = &g;
    if (g.left < g.right && g.top < g.bottom) {
      ink = {std::min<int>(ink.left, at + g.left), std::min<int>(ink.top, g.top),
             std::max<int>(ink.right, at + g.right), std::max<int>(ink.bottom, g.bottom)};
    }
    layout->positions[i + 1] = at += (dx ? dx[i] : g.advance) + extra;
  }
  layout->ink = ink.left < ink.right ? ink : RECT{0, 0, 0, 0};
}

void LayOut(RealFont &font, std::u32string codes, const int *dx, int extra, TextLayout *layout) {
  layout->codes = std::move(codes);
  RealFont::Held glyphs(font);
  LayOutHeld(glyphs, dx, extra, layout);
  layout->glyphs.clear();
}

TextLayout &ThreadLayout() {
  thread_local TextLayout layout;
  return layout;
}

int WidthOf(RealFont &font, const std::u32string &codes, int extra) {
  int width = 0;
  font.ForEachAdvance(codes.data(), codes.size(), [&](size_t, int advance) { width += advance + extra; });
  return width;
}

namespace {
// The underline and strikeout lines a style draws; answers how many.
int StyleLinesOf(RealFont &font, LineStyle style, TextLine (&lines)[2]) {
  int count = 0;
  if (style.underline) lines[count++] = font.Underline();
  if (style.strikeout) lines[count++] = font.Strikeout();
  return count;
}
}  // namespace

namespace {
// Writes a glyph's runs of pixels with its origin at pixel (x, y) of the
// surface, every run inside the surface. What the loop reads is held in
// locals: its stores are of pixels, which the compiler cannot tell apart
// from the surface's and the layout's integers.
void WriteRuns(gdi_detail::Surface &surface, int x, int y, const std::vector<GlyphSpan> &spans, uint32_t pixel) {
  uint32_t *const pixels = surface.pixels;
  const ptrdiff_t stride = surface.stride, origin = ptrdiff_t(y) * stride + x;
  for (const GlyphSpan &s : spans) {
    uint32_t *to = pixels + (origin + s.y * stride + s.x0);
    for (int n = s.x1 - s.x0; n > 0; --n) *to++ = pixel;
  }
}
}  // namespace

RECT InkBox(RealFont &font, POINT at, const TextLayout &layout, LineStyle style) {
  const int baseline = at.y + font.Metrics().tmAscent;
  const int width = layout.positions.back();
  TextLine lines[2];
  const int lineCount = StyleLinesOf(font, style, lines);
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  const auto cover = [&box](int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    box = {std::min(box.left, left), std::min(box.top, top), std::max(box.right, right), std::max(box.bottom, bottom)};
  };
  const RECT &ink = layout.ink;
  cover(at.x + ink.left, baseline + ink.top, at.x + ink.right, baseline + ink.bottom);
  for (int i = 0; i < lineCount; ++i)
    cover(at.x + std::min(0, width), baseline + lines[i].top, at.x + std::max(0, width),
          baseline + lines[i].top + lines[i].thickness);
  return box;
}

void PaintText(gdi_detail::Surface &surface, const Region &clip, POINT at, RealFont::Held &glyphs,
               const TextLayout &layout, LineStyle style, uint32_t pixel) {
  RealFont &font = glyphs.Font();
  const RECT box = InkBox(font, at, layout, style);
  if (box.left >= box.right) return;
  const int baseline = at.y + font.Metrics().tmAscent;
  const std::vector<int> &positions = layout.positions;
  const int width = positions.back();
  TextLine lines[2];
  const int lineCount = StyleLinesOf(font, style, lines);

  // The boxes the pixels can land in: the ink box within the surface and
  // the clip. A clip of one box (the usual case) is cut by arithmetic.
  const pixman_box32_t inSurface{std::max<int>(box.left, 0), std::max<int>(box.top, 0), std::min<int>(box.right, surface.width),
                                 std::min<int>(box.bottom, surface.height)};
  int clipCount = 0;
  const pixman_box32_t *clipBoxes = clip.Boxes(&clipCount);
  Region area;
  pixman_box32_t single{};
  int count = 0;
  const pixman_box32_t *boxes = &single;
  if (clipCount == 1) {
    const pixman_box32_t &c = clipBoxes[0];
    single = {std::max(inSurface.x1, c.x1), std::max(inSurface.y1, c.y1), std::min(inSurface.x2, c.x2),
              std::min(inSurface.y2, c.y2)};
    count = single.x1 < single.x2 && single.y1 < single.y2 ? 1 : 0;
  } else if (clipCount > 1) {
    area.SetRect(RECT{inSurface.x1, inSurface.y1, inSurface.x2, inSurface.y2});
    area.Intersect(clip);
    boxes = area.Boxes(&count);
  }
  if (count == 0) return;
  // With one box, a glyph whose box lies wholly inside it has its runs
  // written without cutting each one.
  const pixman_box32_t *const whole = count == 1 ? &boxes[0] : nullptr;
  const auto inside = [whole](int left, int top, int right, int bottom) {
    return whole && left >= whole->x1 && right <= whole->x2 && top >= whole->y1 && bottom <= whole->y2;
  };
  const auto fillIn = [&](const pixman_box32_t &c, int y, int x0, int x1) {
    if (y < c.y1 || y >= c.y2) return;
    const int from = std::max(x0, c.x1), to = std::min(x1, c.x2);
    if (from < to) std::fill_n(surface.Row(y) + from, to - from, pixel);
  };
  const auto paint = [&](const auto &fill) {
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
      const Glyph &g = *layout.glyphs[i];
      const int x = at.x + positions[i];
      if (inside(x + g.left, baseline + g.top, x + g.right, baseline + g.bottom)) {
        WriteRuns(surface, x, baseline, g.spans, pixel);
        continue;
      }
      for (const GlyphSpan &s : g.spans) fill(baseline + s.y, x + s.x0, x + s.x1);
    }
    for (int i = 0; i < lineCount; ++i)
      for (int row = 0; row < lines[i].thickness; ++row)
        fill(baseline + lines[i].top + row, at.x + std::min(0, width), at.x + std::max(0, width));
  };
  if (count == 1) {
    const pixman_box32_t c = boxes[0];
    paint([&](int y, int x0, int x1) { fillIn(c, y, x0, x1); });
    surface.NoteDrawn(c);
  } else {
    paint([&](int y, int x0, int x1) {
      for (int b = 0; b < count; ++b) fillIn(boxes[b], y, x0, x1);
    });
    surface.NoteDrawn(*area.Extents());
  }
}
}  // namespace platform::font_detail

namespace platform {
using namespace font_detail;
using gdi_detail::Region;

namespace {
// Draws the characters of the layout, which are the calling thread's
// (ThreadLayout), on the context in its font.
bool DrawCodes(gdi_detail::Dc *dc, Font *font, int x, int y, uint32_t options, const RECT *rect, TextLayout &layout,
               const int *dx) {
  if (dc->recorder) return gdi_detail::RecordTextOut(*dc, *font, x, y, options, rect, layout.codes, dx);
  if (!dc->surface) return true;
  const gdi_detail::DcState &state = dc->state;
  const POINT origin = dc->origin;
  if ((options & ETO_OPAQUE) && rect)
    PaintRect(*dc, gdi_detail::ToDeviceRect(*dc, *rect), gdi_detail::SolidSource(*dc, state.bkColor), R2_COPYPEN);

  const Region &surfaceClip = gdi_detail::SurfaceClip(*dc);
  Region clip;
  if ((options & ETO_CLIPPED) && rect) {
    RECT inside = gdi_detail::ToDeviceRect(*dc, *rect);
    inside = {inside.left + origin.x, inside.top + origin.y, inside.right + origin.x, inside.bottom + origin.y};
    int count = 0;
    const pixman_box32_t *boxes = surfaceClip.Boxes(&count);
    if (count == 1) {
      // A clip of one box is cut by arithmetic.
      const pixman_box32_t &b = boxes[0];
      clip.SetRect(RECT{std::max<int>(inside.left, b.x1), std::max<int>(inside.top, b.y1),
                        std::min<int>(inside.right, b.x2), std::min<int>(inside.bottom, b.y2)});
    } else if (count > 1) {
      clip = surfaceClip;
      clip.Intersect(Region(inside));
    }
  } else {
    clip = surfaceClip;
  }
  RealFont::Held glyphs(*font->real);
  LayOutHeld(glyphs, dx, state.charExtra, &layout);
  const POINT device = gdi_detail::ToDevice(*dc, POINT{x, y});
  const POINT at{device.x + origin.x, device.y + origin.y};
  if (state.bkMode == OPAQUE) {
    const int width = layout.positions.back();
    Region cell(
        RECT{at.x + std::min(0, width), at.y, at.x + std::max(0, width), at.y + font->real->Metrics().tmHeight});
    cell.Intersect(clip);
    const gdi_detail::Source paper = gdi_detail::SolidSource(*dc, state.bkColor);
    int count = 0;
    const pixman_box32_t *boxes = cell.Boxes(&count);
    for (int i = 0; i < count; ++i)
      PaintSurfaceBox(*dc->surface, boxes[i], paper, gdi_detail::RopTableOf2(R2_COPYPEN), origin);
    if (count > 0) dc->surface->NoteDrawn(*cell.Extents());
  }
  const LineStyle style{font->logical.lfUnderline != 0, font->logical.lfStrikeOut != 0};
  PaintText(*dc->surface, clip, at, glyphs, layout, style, gdi_detail::ResolvePixel(*dc, state.textColor));
  return true;
}
}  // namespace

bool ExtTextOutA(HDC dc, int x, int y, uint32_t options, const RECT *rect, const char *text, uint32_t count,
                 const int *dx) {
  gdi_detail::Dc *context = gdi_detail::FindDc(dc);
  Font *font = context ? FontOf(*context) : nullptr;
  if (!font || !TextFits(text, count)) return false;
  TextLayout &layout = ThreadLayout();
  DecodeCodePage(font->codePage, text, count, &layout.codes);
  if (dx && layout.codes.size() != count) return false;  // advances are per byte; double-byte text has none to give
  return DrawCodes(context, font, x, y, options, rect, layout, dx);
}

bool ExtTextOutW(HDC dc, int x, int y, uint32_t options, const RECT *rect, const char16_t *text, uint32_t count,
                 const int *dx) {
  gdi_detail::Dc *context = gdi_detail::FindDc(dc);
  Font *font = context ? FontOf(*context) : nullptr;
  if (!font || !TextFits(text, count)) return false;
  TextLayout &layout = ThreadLayout();
  DecodeUtf16(text, count, &layout.codes);
  if (dx && layout.codes.size() != count) return false;  // advances are per unit; surrogate pairs have none to give
  return DrawCodes(context, font, x, y, options, rect, layout, dx);
}
}  // namespace platform
