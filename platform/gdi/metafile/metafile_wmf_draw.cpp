// The converter's drawing records: lines, shapes, polygons, text and
// bitmaps, each made into the call of its kind once its words are checked.
#include <optional>
#include <utility>

#include "platform/fonts.h"
#include "platform/gdi/metafile/metafile_recorder.h"
#include "platform/gdi/metafile/metafile_wmf.h"

namespace platform::gdi_detail::wmf {
namespace {
// Parameter words of the fixed part of the shape records.
int ShapeWords(uint16_t function) {
  switch (function) {
    case META_MOVETO:
    case META_LINETO: return 2;
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_SETPIXEL: return 4;
    case META_ROUNDRECT:
    case META_PATBLT: return 6;
    default: return 8;  // arcs and pies
  }
}

// Words of `count` text bytes.
uint64_t TextWords(uint64_t count) { return (count + 1) / 2; }
}  // namespace

bool WmfConverter::ShapeRecord(const WmfRecord &r) {
  if (!r.Has(ShapeWords(r.Function()))) return false;
  // Words are the call's arguments from the last one back.
  const auto a = [&r](uint32_t i) { return int(r.S16(i)); };
  switch (r.Function()) {
    case META_MOVETO: MoveToEx(dc_, a(1), a(0), nullptr); break;
    case META_LINETO: LineTo(dc_, a(1), a(0)); break;
    case META_RECTANGLE: Rectangle(dc_, a(3), a(2), a(1), a(0)); break;
    case META_ELLIPSE: Ellipse(dc_, a(3), a(2), a(1), a(0)); break;
    case META_SETPIXEL: SetPixelV(dc_, a(3), a(2), r.U32(0)); break;
    case META_ROUNDRECT: RoundRect(dc_, a(5), a(4), a(3), a(2), a(1), a(0)); break;
    case META_PATBLT: PatBlt(dc_, a(5), a(4), a(3), a(2), r.U32(0)); break;
    case META_ARC: Arc(dc_, a(7), a(6), a(5), a(4), a(3), a(2), a(1), a(0)); break;
    default: Pie(dc_, a(7), a(6), a(5), a(4), a(3), a(2), a(1), a(0));
  }
  return true;
}

bool WmfConverter::PolyRecord(const WmfRecord &r) {
  if (!r.Has(1)) return false;
  const int count = r.S16(0);
  if (count < 0 || !r.Has(1 + 2 * uint64_t(count))) return false;
  std::vector<POINT> points(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points[size_t(i)] = {r.S16(1 + 2 * uint32_t(i)), r.S16(2 + 2 * uint32_t(i))};
  if (r.Function() == META_POLYGON)
    Polygon(dc_, points.data(), count);
  else
    Polyline(dc_, points.data(), count);
  return true;
}

// The parts' region filled with the brush, then each part stroked closed.
// The region is recorded whole: nothing of it is cut.
bool WmfConverter::PolyPolygonRecord(const WmfRecord &r) {
  if (!r.Has(1)) return false;
  const uint32_t parts = r.U16(0);
  if (!r.Has(1 + uint64_t(parts))) return false;
  std::vector<int> counts(parts);
  uint64_t total = 0;
  for (uint32_t i = 0; i < parts; ++i) total += counts[i] = r.U16(1 + i);
  if (!r.Has(1 + uint64_t(parts) + 2 * total)) return false;
  std::vector<POINT> points(total);
  const uint32_t first = 1 + parts;
  for (uint32_t i = 0; i < total; ++i) points[i] = {r.S16(first + 2 * i), r.S16(first + 2 * i + 1)};

  const Dc &context = Context();
  std::vector<POINT> device(points);
  for (POINT &p : device) p = ToDevice(context, p);
  const HBRUSH brush = HBRUSH(GetCurrentObject(dc_, OBJ_BRUSH));
  if (brush != GetStockObject(NULL_BRUSH) && PointsFitShapeLimit(device.data(), int(device.size()), 0)) {
    // A region of more rects than any record holds would be refused by the
    // recording: its making stops as soon as it is known to be one, and the
    // fill is passed over as that refusal would have it.
    std::optional<Region> fill = FillPolygonsUpTo(device.data(), counts.data(), int(parts), context.state.fillMode,
                                                  kWholePlane, kMaxRecordedRegionRects);
    if (fill) {
      if (const HRGN region = RegionHandle(std::move(*fill))) {
        FillRgn(dc_, region, brush);
        DeleteObject(region);
      }
    }
  }
  const POINT *part = points.data();
  for (int count : counts) {
    if (count > 0) {
      std::vector<POINT> closed(part, part + count);
      closed.push_back(part[0]);
      Polyline(dc_, closed.data(), int(closed.size()));
    }
    part += count;
  }
  return true;
}

// Count, the text padded to whole words, y, x.
bool WmfConverter::TextRecord(const WmfRecord &r) {
  if (!r.Has(1)) return false;
  const int count = r.S16(0);
  if (count < 0 || !r.Has(1 + TextWords(uint64_t(count)) + 2)) return false;
  const uint32_t at = 1 + uint32_t(TextWords(uint64_t(count)));
  ExtTextOutA(dc_, r.S16(at + 1), r.S16(at), 0, nullptr, reinterpret_cast<const char *>(r.BytesAt(1)), uint32_t(count),
              nullptr);
  return true;
}

// y, x, count, options, the rectangle when the options name one, the text
// padded to whole words, and the advances when the record holds them.
bool WmfConverter::ExtTextRecord(const WmfRecord &r) {
  if (!r.Has(4)) return false;
  const int count = r.S16(2);
  const uint32_t options = r.U16(3);
  const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
  const uint32_t textAt = hasRect ? 8 : 4;
  if (count < 0 || !r.Has(textAt + TextWords(uint64_t(count)))) return false;
  const RECT rect{r.S16(4), r.S16(5), r.S16(6), r.S16(7)};
  const uint32_t dxAt = textAt + uint32_t(TextWords(uint64_t(count)));
  std::vector<int> dx;
  if (r.Has(dxAt + uint64_t(count))) {
    dx.resize(size_t(count));
    for (int i = 0; i < count; ++i) dx[size_t(i)] = r.S16(dxAt + uint32_t(i));
  }
  ExtTextOutA(dc_, r.S16(1), r.S16(0), options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &rect : nullptr,
              reinterpret_cast<const char *>(r.BytesAt(textAt)), uint32_t(count), dx.empty() ? nullptr : dx.data());
  return true;
}

// The three bitmap records: the raster operation, the source and
// destination rectangles (y before x, height before width), then a packed
// bitmap. DIBBITBLT and DIBSTRETCHBLT of exactly their plain word count
// (one reserved word more, no bitmap) paint with the brush instead.
bool WmfConverter::BlitRecord(const WmfRecord &r) {
  const uint16_t function = r.Function();
  const uint32_t plainWords = function >> 8;
  if (function != META_STRETCHDIB && r.Words() == plainWords) {
    const uint32_t at = plainWords - 4;  // destination height, width, y, x
    PatBlt(dc_, r.S16(at + 3), r.S16(at + 2), r.S16(at + 1), r.S16(at), r.U32(0));
    return true;
  }
  const uint32_t usageWords = function == META_STRETCHDIB ? 1 : 0;
  const uint32_t fixed = function == META_DIBBITBLT ? 8 : 10 + usageWords;
  if (!r.Has(fixed)) return false;
  const uint32_t s = 2 + usageWords;  // the first word of the rectangles
  int sourceWidth, sourceHeight, sourceX, sourceY, width, height, x, y;
  if (function == META_DIBBITBLT) {
    sourceY = r.S16(s), sourceX = r.S16(s + 1), height = r.S16(s + 2), width = r.S16(s + 3);
    y = r.S16(s + 4), x = r.S16(s + 5);
    sourceWidth = width, sourceHeight = height;
  } else {
    sourceHeight = r.S16(s), sourceWidth = r.S16(s + 1), sourceY = r.S16(s + 2), sourceX = r.S16(s + 3);
    height = r.S16(s + 4), width = r.S16(s + 5), y = r.S16(s + 6), x = r.S16(s + 7);
  }
  const uint8_t *dib = r.BytesAt(fixed);
  const size_t size = r.BytesFrom(fixed);
  size_t infoSize = 0;
  if (!PackedDibInfoSize(dib, size, &infoSize) || (usageWords && r.U16(2) != DIB_RGB_COLORS)) return true;
  StretchDIBits(dc_, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, dib + infoSize, size - infoSize,
                reinterpret_cast<const BITMAPINFO *>(dib), infoSize, DIB_RGB_COLORS, r.U32(0));
  return true;
}
}  // namespace platform::gdi_detail::wmf
