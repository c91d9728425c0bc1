// Rows of 4-byte pixels copied between buffers of different strides, as
// they are or with the red and blue bytes traded (R, G, B, A and B, G, R,
// A, the orders of the 3-D renderer and of device-independent bitmaps).
#include <bit>
#include <cstddef>
#include <cstring>

#include "zr/debug.h"
#include "zr/images.h"

namespace {
constexpr int32 kSwapRedBlue = 2;
constexpr int32 kAsTheyAre = 3;
}  // namespace

void CopyPixelRows(const void *source, int32 sourceStride, void *destination, int32 destinationStride, int32 rows,
                   int32 pixels, int32 mode) {
  if (mode != kSwapRedBlue && mode != kAsTheyAre) {
    DPrintf("what are we here for");
    return;
  }
  if (pixels <= 0) return;
  for (int32 y = 0; y < rows; ++y) {
    const auto *from = static_cast<const uInt8 *>(source) + ptrdiff_t(y) * sourceStride;
    auto *to = static_cast<uInt8 *>(destination) + ptrdiff_t(y) * destinationStride;
    if (mode == kAsTheyAre) {
      std::memmove(to, from, 4 * size_t(pixels));
      continue;
    }
    // As a little-endian word R, G, B, A byte-swapped is A, B, G, R, and
    // rotated down a byte B, G, R, A (and the other way round).
    for (int32 x = 0; x < pixels; ++x, from += 4, to += 4) {
      uInt32 pixel;
      std::memcpy(&pixel, from, 4);
      pixel = std::rotr(__builtin_bswap32(pixel), 8);
      std::memcpy(to, &pixel, 4);
    }
  }
}
