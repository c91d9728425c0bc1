// Row filters and Adam7 passes of PNG image data.
//
// Each filter predicts a byte from its neighbours in the unfiltered image:
// a, the byte one pixel to the left (bytes per pixel back, at least one);
// b, the byte above; c, the byte above and to the left; the first row of a
// pass sees a zero row above it and the first pixel zero bytes to its left.
// Reversing a filter adds the prediction back, modulo 256, left to right,
// so a row can be unfiltered in place once the row above is. Rows of
// different passes never predict from one another.
#include "draw/codecs/png_unfilter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace png_unfilter {
namespace {
struct Pass {
  uInt32 x0, y0, dx, dy;
};
// Adam7: where each pass starts and how far apart its pixels lie.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

uInt32 PassExtent(uInt32 size, uInt32 start, uInt32 step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// The passes of the image: seven when interlaced, else one covering it.
int32 PassCount(bool interlaced) { return interlaced ? 7 : 1; }
const Pass &PassAt(bool interlaced, int32 i) { return interlaced ? kAdam7[i] : kWhole; }

uInt8 Paeth(int32 a, int32 b, int32 c) {
  int32 p = a + b - c;
  int32 pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uInt8>(a);
  return static_cast<uInt8>(pb <= pc ? b : c);
}

// Unfilters one row in place; prev is the unfiltered row above, or null for
// the first row of a pass.
bool UnfilterRow(uInt8 filter, uInt8 *row, const uInt8 *prev, size_t bytes, size_t bpp) {
  switch (filter) {
    case 0: return true;
    case 1:
      for (size_t i = bpp; i < bytes; i++) row[i] = static_cast<uInt8>(row[i] + row[i - bpp]);
      return true;
    case 2:
      if (prev)
        for (size_t i = 0; i < bytes; i++) row[i] = static_cast<uInt8>(row[i] + prev[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bytes; i++) {
        uInt32 a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0;
        row[i] = static_cast<uInt8>(row[i] + ((a + b) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < bytes; i++) {
        int32 a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0;
        int32 c = prev && i >= bpp ? prev[i - bpp] : 0;
        row[i] = static_cast<uInt8>(row[i] + Paeth(a, b, c));
      }
      return true;
    default: return false;
  }
}

// Copies the pixel at index `from` of a packed row to index `to` of another.
void CopyPixel(const uInt8 *src, uInt32 from, uInt8 *dst, uInt32 to, int32 bitsPerPixel) {
  if (bitsPerPixel >= 8) {
    size_t bytes = static_cast<size_t>(bitsPerPixel) / 8;
    std::memcpy(dst + to * bytes, src + from * bytes, bytes);
    return;
  }
  uInt32 fromBit = from * bitsPerPixel, toBit = to * bitsPerPixel;
  uInt32 mask = (1u << bitsPerPixel) - 1;
  uInt32 value = (src[fromBit / 8] >> (8 - bitsPerPixel - fromBit % 8)) & mask;
  uInt32 shift = 8 - bitsPerPixel - toBit % 8;
  uInt8 &out = dst[toBit / 8];
  out = static_cast<uInt8>((out & ~(mask << shift)) | (value << shift));
}
}  // namespace
}  // namespace png_unfilter

uInt64 PngPackedRowBytes(uInt32 width, int32 bitsPerPixel) {
  return (static_cast<uInt64>(width) * static_cast<uInt64>(bitsPerPixel) + 7) / 8;
}

uInt64 PngFilteredBytes(uInt32 width, uInt32 height, int32 bitsPerPixel, bool interlaced) {
  uInt64 total = 0;
  for (int32 i = 0; i < png_unfilter::PassCount(interlaced); i++) {
    const png_unfilter::Pass &pass = png_unfilter::PassAt(interlaced, i);
    uInt32 columns = png_unfilter::PassExtent(width, pass.x0, pass.dx),
           rows = png_unfilter::PassExtent(height, pass.y0, pass.dy);
    if (!columns || !rows) continue;
    uInt64 rowBytes = PngPackedRowBytes(columns, bitsPerPixel) + 1;
    // Widths and heights up to 2^31 at 64 bits a pixel pass 64 bits.
    if (rowBytes > (UINT64_MAX - total) / rows) return UINT64_MAX;
    total += rows * rowBytes;
  }
  return total;
}

int32 PngPassShapes(uInt32 width, uInt32 height, int32 bitsPerPixel, bool interlaced,
                    PngPassShape shapes[kPngMaxPasses]) {
  const int32 count = png_unfilter::PassCount(interlaced);
  for (int32 i = 0; i < count; i++) {
    const png_unfilter::Pass &pass = png_unfilter::PassAt(interlaced, i);
    uInt32 columns = png_unfilter::PassExtent(width, pass.x0, pass.dx),
           rows = png_unfilter::PassExtent(height, pass.y0, pass.dy);
    shapes[i] = columns && rows ? PngPassShape{rows, PngPackedRowBytes(columns, bitsPerPixel) + 1} : PngPassShape{0, 0};
  }
  return count;
}

MgErr PngUnfilterRows(uInt8 *filtered, uInt32 width, uInt32 height, int32 bitsPerPixel, bool interlaced) {
  size_t bpp = bitsPerPixel >= 8 ? static_cast<size_t>(bitsPerPixel) / 8 : 1;
  for (int32 i = 0; i < png_unfilter::PassCount(interlaced); i++) {
    const png_unfilter::Pass &pass = png_unfilter::PassAt(interlaced, i);
    uInt32 columns = png_unfilter::PassExtent(width, pass.x0, pass.dx),
           rows = png_unfilter::PassExtent(height, pass.y0, pass.dy);
    if (!columns || !rows) continue;
    size_t bytes = static_cast<size_t>(PngPackedRowBytes(columns, bitsPerPixel));
    const uInt8 *prev = nullptr;
    for (uInt32 y = 0; y < rows; y++) {
      if (!png_unfilter::UnfilterRow(filtered[0], filtered + 1, prev, bytes, bpp)) return kErrBadData;
      prev = filtered + 1;
      filtered += bytes + 1;
    }
  }
  return kErrNone;
}

void PngGatherPasses(const uInt8 *unfiltered, uInt32 width, uInt32 height, int32 bitsPerPixel, uInt8 *image) {
  size_t imageRowBytes = static_cast<size_t>(PngPackedRowBytes(width, bitsPerPixel));
  for (const png_unfilter::Pass &pass : png_unfilter::kAdam7) {
    uInt32 columns = png_unfilter::PassExtent(width, pass.x0, pass.dx),
           rows = png_unfilter::PassExtent(height, pass.y0, pass.dy);
    if (!columns || !rows) continue;
    size_t bytes = static_cast<size_t>(PngPackedRowBytes(columns, bitsPerPixel));
    for (uInt32 y = 0; y < rows; y++) {
      const uInt8 *src = unfiltered + 1;
      uInt8 *dst = image + (pass.y0 + y * pass.dy) * imageRowBytes;
      for (uInt32 x = 0; x < columns; x++) png_unfilter::CopyPixel(src, x, dst, pass.x0 + x * pass.dx, bitsPerPixel);
      unfiltered += bytes + 1;
    }
  }
}
