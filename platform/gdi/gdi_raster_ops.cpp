// Raster operations on surface pixels.
//
// A raster operation combines the source (or pen, or pattern) P with the
// destination D bit by bit. For one value of P each bit of the result is
// 0, 1, D or not D, so for a given source pixel the whole operation is
// (D & keep) ^ flip, with keep and flip taken from the truth table once.
// A solid source needs one pair of masks for a whole box; a pattern one
// pair per pattern cell. Operations whose keep mask is 0 are plain fills:
// small boxes are stored row by row, larger ones handed to pixman.
#include <emmintrin.h>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
constexpr uint32_t kColourBits = 0x00FFFFFF;
constexpr int kNarrowFill = 8;
// Boxes of up to this many pixels (a text box, a control's face) are
// filled with 16-byte stores here: pixman's dispatch and its alignment of
// each row cost more than their pixels.
constexpr int kSmallFill = 4096;

struct Masks {
  uint32_t keep, flip;
};

// Stores `pixel` in the box of `width` (at least 4) by `height` pixels
// whose top left pixel is `first`, rows `stride` pixels apart. Each row's
// last four pixels are stored apart, overlapping the pixels before them,
// so no row needs a loop of single pixels.
[[gnu::target("sse2")]] void FillBoxWide(uint32_t *first, ptrdiff_t stride, int width, int height, uint32_t pixel) {
  const __m128i four = _mm_set1_epi32(int(pixel));
  for (; height > 0; --height, first += stride) {
    uint32_t *d = first, *const last = first + width - 4;
    for (; d + 16 <= last; d += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d), four);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4), four);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), four);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 12), four);
    }
    for (; d < last; d += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(d), four);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(last), four);
  }
}

uint32_t Spread(unsigned bit) { return bit ? kColourBits : 0; }

Masks MasksOf(uint32_t p, RopTable t) {
  const unsigned f00 = t & 1, f01 = t >> 1 & 1, f10 = t >> 2 & 1, f11 = t >> 3 & 1;
  return {(p & Spread(f10 ^ f11)) | (~p & Spread(f00 ^ f01)), (p & Spread(f10)) | (~p & Spread(f00))};
}

void ApplySolid(Surface &s, const pixman_box32_t &b, Masks m) {
  const int width = b.x2 - b.x1, height = b.y2 - b.y1;
  if (m.keep == 0) {
    // Narrow boxes (a bevel's edges, single pixels) are stored straight:
    // pixman's dispatch costs more than their few pixels.
    if (width <= kNarrowFill) {
      for (int y = b.y1; y < b.y2; ++y) {
        uint32_t *d = s.Row(y) + b.x1;
        for (int x = 0; x < width; ++x) d[x] = m.flip;
      }
      return;
    }
    if (width * height <= kSmallFill && __builtin_cpu_supports("sse2")) {
      FillBoxWide(s.Row(b.y1) + b.x1, s.stride, width, height, m.flip);
      return;
    }
    if (pixman_fill(s.pixels, s.stride, 32, b.x1, b.y1, width, height, m.flip)) return;
    for (int y = b.y1; y < b.y2; ++y) std::fill_n(s.Row(y) + b.x1, width, m.flip);
    return;
  }
  if (m.keep == kColourBits && m.flip == 0) return;
  for (int y = b.y1; y < b.y2; ++y) {
    uint32_t *d = s.Row(y) + b.x1;
    for (int x = 0; x < width; ++x) d[x] = (d[x] & m.keep) ^ m.flip;
  }
}

void ApplyPattern(Surface &s, const pixman_box32_t &b, const Source &source, RopTable t, POINT origin) {
  Masks cells[64];
  for (int i = 0; i < 64; ++i) cells[i] = MasksOf(source.cells[i] & kColourBits, t);
  for (int y = b.y1; y < b.y2; ++y) {
    const Masks *row = cells + ((y - origin.y - source.origin.y) & 7) * 8;
    uint32_t *d = s.Row(y);
    int column = (b.x1 - origin.x - source.origin.x) & 7;
    for (int x = b.x1; x < b.x2; ++x) {
      const Masks &m = row[column];
      d[x] = (d[x] & m.keep) ^ m.flip;
      column = (column + 1) & 7;
    }
  }
}
}  // namespace

void PaintSurfaceBand(Surface &surface, int y1, int y2, const BandSpan *spans, int count,
                      const pixman_box32_t *clip, int clipCount, RopTable table) {
  constexpr int kRoom = 64;
  struct Cut {
    int x1, width;
    uint32_t pixel;
  } cuts[kRoom];
  for (int from = 0; from < count; from += kRoom) {
    const int n = std::min(kRoom, count - from);
    for (int i = 0; i < clipCount; ++i) {
      const pixman_box32_t &c = clip[i];
      if (c.y1 >= y2) break;  // boxes run top to bottom
      const int top = std::max(c.y1, y1), bottom = std::min(c.y2, y2);
      if (top >= bottom) continue;
      int cutCount = 0;
      for (int k = from; k < from + n; ++k) {
        const int x1 = std::max(c.x1, spans[k].x1), x2 = std::min(c.x2, spans[k].x2);
        if (x1 < x2) cuts[cutCount++] = Cut{x1, x2 - x1, MasksOf(spans[k].pixel & kColourBits, table).flip};
      }
      for (int y = top; y < bottom; ++y) {
        uint32_t *row = surface.Row(y);
        for (int k = 0; k < cutCount; ++k) std::fill_n(row + cuts[k].x1, cuts[k].width, cuts[k].pixel);
      }
    }
  }
}

bool RopTableOf3(uint32_t rop3, RopTable *table) {
  if (RopReadsSource(rop3)) return false;
  const unsigned bits = rop3 >> 16 & 0xFF;
  *table = RopTable((bits & 1) | (bits >> 1 & 1) << 1 | (bits >> 4 & 1) << 2 | (bits >> 5 & 1) << 3);
  return true;
}

void PaintSurfaceBox(Surface &surface, const pixman_box32_t &box, const Source &source, RopTable table, POINT origin) {
  if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
  if (source.pattern)
    ApplyPattern(surface, box, source, table, origin);
  else
    ApplySolid(surface, box, MasksOf(source.pixel & kColourBits, table));
}
}  // namespace platform::gdi_detail
