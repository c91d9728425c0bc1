// Bitmaps: compatible ones of 32 bits a pixel, and one-bit ones, whose
// pixels are black or white on the same kind of surface.
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform {
using namespace gdi_detail;

namespace {
HBITMAP AddBitmap(std::shared_ptr<Surface> surface) {
  if (!surface) return 0;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = std::move(surface);
  return AddObject(std::move(bitmap));
}
}  // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!FindDc(dc)) return 0;
  return AddBitmap(Surface::Make(width, height, 32));
}

HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bitsPerPixel, const void *bits) {
  if (planes != 1 || bitsPerPixel != 1) return 0;
  std::shared_ptr<Surface> surface = Surface::Make(width, height, 1);
  if (!surface) return 0;
  if (bits) {
    const auto *rows = static_cast<const uint8_t *>(bits);
    const int rowBytes = (width + 15) / 16 * 2;
    for (int y = 0; y < height; ++y) {
      const uint8_t *row = rows + size_t(y) * rowBytes;
      uint32_t *out = surface->Row(y);
      for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 0xFFFFFF : 0;
    }
  }
  return AddBitmap(std::move(surface));
}

int GetObject(HGDIOBJ object, int size, void *out) {
  if (TypeOf(object) == GdiType::kFont) return FontInfo(object, size, out);
  Bitmap *bitmap = Find<Bitmap>(object);
  if (!bitmap || !out || size < int(sizeof(BITMAP))) return 0;
  const Surface &s = *bitmap->surface;
  BITMAP info{};
  info.bmWidth = s.width;
  info.bmHeight = s.height;
  info.bmPlanes = 1;
  info.bmBitsPixel = uint16_t(s.depth);
  info.bmWidthBytes = s.depth == 1 ? (s.width + 15) / 16 * 2 : s.width * 4;
  std::memcpy(out, &info, sizeof info);
  return int(sizeof info);
}
}  // namespace platform
