// The one road of every blit onto a context: from a source rect to a
// destination rect in device coordinates, stretched by the nearest pixel,
// through the clip, under a raster operation of three operands (two with a
// mask).
//
// Destination pixel i of a run of n (0 <= i < n) takes source pixel
// floor((2i + 1) * m / (2n)) of the source's run of m: the one under its
// centre. The destination rect is first cut to the clip's extents, so the
// maps of columns and rows are never longer than the surface; then the
// columns and rows whose source (or mask) pixel lies outside its bitmap are
// cut off. Each row of a clip box gathers its source pixels, converts them
// for the destination's depth and combines them with the destination.
// Plain copies of a surface go to pixman.
#include <climits>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
// The source pixel of each destination pixel of a run; the part of the run
// whose source lies in [0, limit) is [*first, *last).
std::vector<int> MapRun(int destinationFirst, int destinationLength, int visibleFirst, int visibleLast, int sourceFirst,
                        int sourceLength, int limit, int *first, int *last) {
  std::vector<int> map(size_t(std::max(visibleLast - visibleFirst, 0)));
  *first = visibleLast;
  *last = visibleFirst;
  if (sourceLength == destinationLength) {
    // Unstretched, the formula reduces to source = at + shift: the map
    // counts up by one and the part inside [0, limit) is one interval.
    const int64_t shift = int64_t(sourceFirst) - destinationFirst;
    for (int at = visibleFirst; at < visibleLast; ++at)
      map[size_t(at - visibleFirst)] = int(std::clamp<int64_t>(at + shift, INT_MIN, INT_MAX));
    const int64_t from = std::max<int64_t>(visibleFirst, -shift), to = std::min<int64_t>(visibleLast, limit - shift);
    if (from < to) *first = int(from), *last = int(to);
    return map;
  }
  // (2i + 1) * m / (2n) stepped from i to i + 1 without dividing: the
  // quotient grows by 2m / 2n and the remainder by 2m % 2n, carrying one.
  const int64_t denominator = 2 * int64_t(destinationLength), step = 2 * int64_t(sourceLength);
  const int64_t stepQuotient = step / denominator, stepRemainder = step % denominator;
  const int64_t start = (2 * int64_t(visibleFirst - destinationFirst) + 1) * sourceLength;
  int64_t quotient = start / denominator, remainder = start % denominator;
  for (int at = visibleFirst; at < visibleLast; ++at) {
    const int64_t source = sourceFirst + quotient;
    map[size_t(at - visibleFirst)] = int(std::clamp<int64_t>(source, INT_MIN, INT_MAX));
    quotient += stepQuotient;
    remainder += stepRemainder;
    if (remainder >= denominator) remainder -= denominator, ++quotient;
    if (source < 0 || source >= limit) continue;
    *first = std::min(*first, at);
    *last = std::max(*last, at + 1);
  }
  return map;
}
}  // namespace

void ConvertPixels(const Conversion &c, uint32_t *pixels, int count) {
  switch (c.kind) {
    case SourceConversion::kNone: return;
    case SourceConversion::kMonoToColour:
      for (int i = 0; i < count; ++i) pixels[i] = (pixels[i] & 0xFFFFFF) ? c.paper : c.ink;
      return;
    case SourceConversion::kColourToMono:
      for (int i = 0; i < count; ++i) pixels[i] = (pixels[i] & 0xFFFFFF) == c.paper ? 0xFFFFFF : 0;
      return;
    case SourceConversion::kNearestMono:
      for (int i = 0; i < count; ++i) pixels[i] = MonoOf(pixels[i]);
      return;
  }
}

namespace {
// Keeps the destination pixels whose mask bit is 0 from `kept`.
void SelectByMask(uint32_t *destination, const uint32_t *kept, const uint32_t *maskRow, int count) {
  for (int i = 0; i < count; ++i)
    if (!(maskRow[i] & 0xFFFFFF)) destination[i] = kept[i];
}
}  // namespace

Conversion ConversionFor(const Dc &destination, int sourceDepth, uint32_t sourcePaper) {
  Conversion c;
  const bool monoDestination = destination.surface && destination.surface->depth == 1;
  if (sourceDepth == 1 && !monoDestination) {
    c.kind = SourceConversion::kMonoToColour;
    c.ink = ResolvePixel(destination, destination.state.textColor);
    c.paper = ResolvePixel(destination, destination.state.bkColor);
    if (c.ink == 0 && c.paper == 0xFFFFFF) c.kind = SourceConversion::kNone;
  } else if (sourceDepth != 1 && monoDestination) {
    c.kind = SourceConversion::kColourToMono;
    c.paper = sourcePaper;
  }
  return c;
}

void Blit(Dc &dc, const BlitRects &rects, BlitSource &source, const Conversion &conversion, uint32_t rop,
          const BlitMask *mask) {
  if (!dc.surface) return;
  Surface &surface = *dc.surface;
  const RECT &d = rects.destination, &s = rects.source;
  const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const RECT onSurface{d.left + dc.origin.x, d.top + dc.origin.y, d.right + dc.origin.x, d.bottom + dc.origin.y};
  const Region &clip = SurfaceClip(dc);
  const pixman_box32_t *extents = clip.Extents();
  const int left = std::max(onSurface.left, extents->x1), right = std::min(onSurface.right, extents->x2);
  const int top = std::max(onSurface.top, extents->y1), bottom = std::min(onSurface.bottom, extents->y2);
  if (left >= right || top >= bottom) return;

  // A mask is read at the same offsets as an unstretched source.
  int columnsFirst, columnsLast, rowsFirst, rowsLast;
  const int sourceWidth =
      mask ? std::min(source.Width(), mask->surface->width - mask->origin.x + s.left) : source.Width();
  const int sourceHeight =
      mask ? std::min(source.Height(), mask->surface->height - mask->origin.y + s.top) : source.Height();
  const int lowestColumn = mask ? std::max(0, s.left - mask->origin.x) : 0;
  const int lowestRow = mask ? std::max(0, s.top - mask->origin.y) : 0;
  std::vector<int> columns =
      MapRun(onSurface.left, dw, left, right, s.left, sw, sourceWidth, &columnsFirst, &columnsLast);
  std::vector<int> rows = MapRun(onSurface.top, dh, top, bottom, s.top, sh, sourceHeight, &rowsFirst, &rowsLast);
  auto columnInside = [&](int at) { return columns[size_t(at - left)] >= lowestColumn; };
  while (columnsFirst < columnsLast && !columnInside(columnsFirst)) ++columnsFirst;
  if (columnsFirst >= columnsLast || rowsFirst >= rowsLast) return;

  Source pattern;
  if (!BrushSource(dc, dc.state.brush, &pattern)) pattern.pixel = 0;
  const Rop3Rows fore(rop, pattern, dc.origin);
  const Rop3Rows back(mask ? mask->backRop : rop, pattern, dc.origin);
  const bool stretched = dw != sw || dh != sh;
  // The source is never the destination's surface (SurfaceSource reads a
  // copy then), so a plain copy may go straight into the destination.
  const bool copiesAsIs = fore.Copies() && !mask && conversion.kind == SourceConversion::kNone;
  Surface *plain = source.AsSurface();
  const bool pixmanCopy = copiesAsIs && plain && !stretched;

  std::vector<uint32_t> gathered(size_t(right - left)), kept(mask ? size_t(right - left) : 0);
  int count = 0;
  const pixman_box32_t *boxes = clip.Boxes(&count);
  for (int b = 0; b < count; ++b) {
    const pixman_box32_t box{std::max(boxes[b].x1, columnsFirst), std::max(boxes[b].y1, rowsFirst),
                             std::min(boxes[b].x2, columnsLast), std::min(boxes[b].y2, rowsLast)};
    if (box.x1 >= box.x2 || box.y1 >= box.y2) continue;
    const int width = box.x2 - box.x1;
    if (pixmanCopy) {
      pixman_image_composite32(PIXMAN_OP_SRC, plain->image, nullptr, surface.image, columns[size_t(box.x1 - left)],
                               rows[size_t(box.y1 - top)], 0, 0, box.x1, box.y1, width, box.y2 - box.y1);
      continue;
    }
    int previousRow = -1;
    for (int y = box.y1; y < box.y2; ++y) {
      const int sourceRow = rows[size_t(y - top)];
      if (sourceRow < lowestRow) continue;
      const int *map = columns.data() + (box.x1 - left);
      uint32_t *to = surface.Row(y) + box.x1;
      // A plain copy gathers straight into the destination, and a row
      // stretched from the same source row as the one above copies it.
      if (copiesAsIs) {
        if (sourceRow == previousRow) {
          std::copy_n(surface.Row(y - 1) + box.x1, width, to);
          continue;
        }
        previousRow = sourceRow;
      }
      const uint32_t *from = source.Row(sourceRow);
      uint32_t *line = copiesAsIs ? to : gathered.data();
      if (stretched) {
        for (int i = 0; i < width; ++i) line[i] = from[map[i]];
      } else {
        std::copy_n(from + map[0], width, line);
      }
      if (copiesAsIs) continue;
      ConvertPixels(conversion, line, width);
      if (!mask) {
        fore.Apply(to, line, width, box.x1, y);
        continue;
      }
      std::copy_n(to, width, kept.data());
      back.Apply(kept.data(), line, width, box.x1, y);
      fore.Apply(to, line, width, box.x1, y);
      const int maskX = mask->origin.x + map[0] - s.left, maskY = mask->origin.y + sourceRow - s.top;
      SelectByMask(to, kept.data(), mask->surface->Row(maskY) + maskX, width);
    }
  }
  surface.NoteDrawn(pixman_box32_t{columnsFirst, rowsFirst, columnsLast, rowsLast});
}
}  // namespace platform::gdi_detail
