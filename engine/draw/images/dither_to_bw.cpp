// Ordered dithering to one bit a pixel with a 4 x 4 Bayer matrix: a pixel
// becomes black when the matrix threshold at its place is at least its
// grey. Greys of indexed pixels come from their colour table; 4-bit pixels
// are dithered two at a time, both against the threshold of the first.
#include <cstring>

#include "draw/images/image_entries.h"

namespace {
constexpr int32 kMatrixSide = 4;
constexpr double kFullScale = 256.0;

uInt8 Grey24(const uInt8 *p) { return uInt8(p[2] / 8 + p[1] / 2 + p[0] / 8 + p[0] / 4); }

// Source row bytes: 24-bit rows are unpadded, 8-bit rows even, 4-bit rows
// a multiple of four pixels.
int32 SourceRowBytes(int32 depth, int32 width) {
  if (depth == 24) return 3 * width;
  if (depth == 8) return (width + 1) & ~1;
  return ((width + 3) & ~3) / 2;
}
}  // namespace

void MakeBayerMatrix(uInt8 *out, double scale) {
  for (int32 i = 0; i < kMatrixSide * kMatrixSide; ++i) {
    uInt32 a = uInt32(i / kMatrixSide), b = uInt32(i % kMatrixSide), v = 0;
    for (int32 step = 0; step < 4; ++step) {
      v = v << 2 | ((a ^ b) & 1) << 1 | (b & 1);
      a >>= 1;
      b >>= 1;
    }
    out[i] = uInt8(int32(scale * v / kFullScale));
  }
}

void DitherToBW(int32 depth, const uInt8 *source, uInt8 *destination, int32 width, int32 height, const DColor *colours,
                int32 count) {
  if ((depth != 4 && depth != 8 && depth != 24) || width <= 0 || height <= 0) return;
  uInt8 matrix[kMatrixSide * kMatrixSide];
  MakeBayerMatrix(matrix, kFullScale);
  // Indices past the table are black.
  uInt8 greys[256] = {};
  if (depth != 24 && colours) DColorsToGrays(colours, greys, count < 0 ? 0 : count > 256 ? 256 : count);
  const int32 sourceRowBytes = SourceRowBytes(depth, width), destinationRowBytes = (width + 15) / 16 * 2;
  for (int32 y = 0; y < height; ++y) {
    const uInt8 *from = source + y * sourceRowBytes;
    uInt8 *to = destination + y * destinationRowBytes;
    std::memset(to, 0, size_t(destinationRowBytes));
    const uInt8 *thresholds = matrix + (y % kMatrixSide) * kMatrixSide;
    for (int32 x = 0; x < width; ++x) {
      uInt8 grey, threshold = thresholds[x % kMatrixSide];
      if (depth == 24) {
        grey = Grey24(from + 3 * x);
      } else if (depth == 8) {
        grey = greys[from[x]];
      } else {
        grey = greys[x % 2 ? from[x / 2] & 0xF : from[x / 2] >> 4];
        threshold = thresholds[(x & ~1) % kMatrixSide];
      }
      if (threshold >= grey) to[x / 8] |= uInt8(0x80 >> (x % 8));
    }
  }
}
