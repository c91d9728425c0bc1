/*
 * Changes rendered RGBA pixels in place and keeps no state between calls. The two border passes
 * look at a pixel's neighbours, so they read from a copy of the buffer while writing to the
 * original. The renderer runs them on the whole buffer, margin included, before caching it.
 * Embossing and dithering come later, on the gathered tile, with embossing first so that the
 * dither reduces the final colours.
 */
#include "draw/render/part_postprocess.h"

#include <cstring>
#include <vector>

namespace {
constexpr uInt8 kBorderGrey = 68;

uInt8 *PixelAt(uInt8 *pixels, int32 width, int32 x, int32 y) {
  return pixels + 4 * (size_t(y) * size_t(width) + size_t(x));
}
// Border pixels are known by colour alone, so a model pixel of exactly this grey counts as border
// too.
bool IsGrey(const uInt8 *p) { return p[0] == kBorderGrey && p[1] == kBorderGrey && p[2] == kBorderGrey; }
}  // namespace

void RMBlackBorder(uInt8 *pixels, int32 width, int32 height, uInt8 a) {
  const std::vector<uInt8> before(pixels, pixels + 4 * size_t(width) * size_t(height));
  uInt8 *source = const_cast<uInt8 *>(before.data());
  for (int32 y = 0; y < height; ++y)
    for (int32 x = 0; x < width; ++x) {
      int32 shaded = 0, grey = 0;
      for (int32 dy = -1; dy <= 1; ++dy)
        for (int32 dx = -1; dx <= 1; ++dx) {
          const int32 nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const uInt8 *n = PixelAt(source, width, nx, ny);
          if (!n[3]) continue;
          if (IsGrey(n))
            ++grey;
          else
            ++shaded;
        }
      // The counts include the pixel itself. Along a straight edge, the empty pixel just outside
      // sees 3 shaded ones and turns grey, while the edge pixel inside sees 6 and stays. A total
      // of 9 means a fully covered neighbourhood, which is no border.
      if (shaded >= 3 && shaded <= 5 && shaded + grey < 9) {
        uInt8 *p = PixelAt(pixels, width, x, y);
        p[0] = p[1] = p[2] = kBorderGrey, p[3] = a;
      }
    }
}

void RMBlendBorder(uInt8 *pixels, int32 width, int32 height, uInt8 a) {
  const std::vector<uInt8> before(pixels, pixels + 4 * size_t(width) * size_t(height));
  uInt8 *source = const_cast<uInt8 *>(before.data());
  const uInt8 half = uInt8(a / 2);
  // Above, below, left, right, above-left, below-left, above-right,
  // below-right (rows bottom-up: above is y + 1); the weights in 16ths.
  static const int32 kDx[8] = {0, 0, -1, 1, -1, -1, 1, 1}, kDy[8] = {1, -1, 0, 0, 1, -1, 1, -1};
  static const int32 kWeight[8] = {2, 2, 2, 2, 1, 1, 1, 1};
  for (int32 y = 0; y < height; ++y)
    for (int32 x = 0; x < width; ++x) {
      const uInt8 *self = PixelAt(source, width, x, y);
      // Each counting pixel adds its weight times a, not its own alpha. With a = 255, a pixel just
      // outside a straight edge gets 4/16, stored as 62, one just inside gets 12/16, stored as
      // 190, and an interior one gets 254.
      double sum = self[3] >= half ? 4.0 / 16 * a : 0;
      int32 first = -1;
      for (int32 i = 0; i < 8; ++i) {
        const int32 nx = x + kDx[i], ny = y + kDy[i];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        if (PixelAt(source, width, nx, ny)[3] < half) continue;
        sum += kWeight[i] / 16.0 * a;
        if (first < 0) first = i;
      }
      const double s = sum - 1;
      // The sum was 0, so nothing counted and the pixel stays as it is.
      if (s == -1) continue;
      uInt8 *p = PixelAt(pixels, width, x, y);
      if (self[3] != a && first >= 0) std::memcpy(p, PixelAt(source, width, x + kDx[first], y + kDy[first]), 3);
      p[3] = uInt8(s < 0 ? 0 : s > 255 ? 255 : s);
    }
}

void RMEmbossOntoDest(uInt8 *rendered, const uInt8 *dest, int32 count) {
  for (int32 i = 0; i < count; ++i, rendered += 4, dest += 4) {
    // Tested before the alpha, so this applies to fully transparent pixels too; their alpha is
    // kept.
    if (rendered[2] == 127) {
      std::memcpy(rendered, dest, 3);
      continue;
    }
    if (!rendered[3]) continue;
    for (int c = 0; c < 3; ++c) {
      // 127 is neutral: dest 100 with rendered 97 gives 70, and 200 with 227 gives 300, clamped to
      // 255.
      const int32 v = int32(dest[c]) + rendered[c] - 127;
      rendered[c] = uInt8(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
}

void RMDither(uInt8 *pixels, int32 width, int32 height, int32 levels) {
  if (levels < 2 || width <= 0 || height <= 0) return;
  const int32 step = 255 / (levels - 1);
  // Errors are held in 16ths and divided only when read, so small shares are not rounded away one
  // by one.
  std::vector<int32> error(size_t(width) * size_t(height) * 3, 0);
  const auto spread = [&](int32 x, int32 y, int c, int32 amount) {
    // No test against height is needed, because errors only go to the same row or the one below.
    if (x < 0 || x >= width || y < 0) return;
    error[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] += amount;
  };
  for (int32 y = height - 1; y >= 0; --y)
    for (int32 x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        uInt8 *p = PixelAt(pixels, width, x, y) + c;
        const int32 v = int32(*p) + error[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] / 16;
        // Rounds to the nearest step: with 6 levels the step is 51, so 100 becomes 102 and the
        // error is -2. With 32 levels the step is 8 and 255 rounds to 256, hence the clamp.
        int32 q = step * ((v + step / 2) / step);
        if (v + step / 2 < 0) q = 0;
        q = q < 0 ? 0 : q > 255 ? 255 : q;
        *p = uInt8(q);
        const int32 e = v - q;  // in 16ths below
        spread(x + 1, y, c, 7 * e);
        spread(x - 1, y - 1, c, 3 * e);
        spread(x, y - 1, c, 5 * e);
        spread(x + 1, y - 1, c, 1 * e);
      }
}
