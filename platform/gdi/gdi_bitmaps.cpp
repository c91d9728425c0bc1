// Bitmaps: compatible ones, ones made from rows of a device's bits or from
// a device-independent bitmap, and what GetObject tells of them. Every
// bitmap is a surface of 32 bits a pixel tagged with its depth; a one-bit
// bitmap holds only black and white.
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
HBITMAP AddBitmap(std::shared_ptr<Surface> surface) {
  if (!surface) return 0;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = std::move(surface);
  return AddObject(std::move(bitmap));
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

namespace {
// The depth of a context's bitmaps: a memory context holding a one-bit
// bitmap makes one-bit bitmaps.
int CompatibleDepth(const Dc &dc) { return dc.memory && dc.surface && dc.surface->depth == 1 ? 1 : 32; }

size_t WordRowBytes(int width, int bitCount) { return size_t((int64_t(width) * bitCount + 15) / 16 * 2); }
}  // namespace

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  const Dc *dc = FindDc(handle);
  if (!dc) return 0;
  return AddBitmap(Surface::Make(width, height, CompatibleDepth(*dc)));
}

HBITMAP CreateBitmap(int width, int height, uint32_t planes, uint32_t bitsPerPixel, const void *bits) {
  // Rows of 4 or 8 bits would be indices into a palette the call does not
  // name: such bitmaps are made only empty.
  const bool indexed = bitsPerPixel == 4 || bitsPerPixel == 8;
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32 && !indexed) ||
      (indexed && bits))
    return 0;
  std::shared_ptr<Surface> surface = Surface::Make(width, height, int(bitsPerPixel));
  if (!surface) return 0;
  if (bits) {
    const DibFormat format = PlainFormat(width, height, int(bitsPerPixel), WordRowBytes(width, int(bitsPerPixel)));
    StoreDibLines(*surface, format, static_cast<const uint8_t *>(bits), 0, height);
  }
  return AddBitmap(std::move(surface));
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFO *info, size_t infoSize, uint32_t init, const void *bits,
                       size_t bitsSize, uint32_t usage) {
  const Dc *dc = FindDc(handle);
  const bool initialise = init == CBM_INIT;
  DibFormat format;
  if (!dc || usage != DIB_RGB_COLORS || (init != 0 && !initialise) ||
      !ReadDibFormat(info, infoSize, initialise, &format))
    return 0;
  if (initialise && (!bits || bitsSize / format.rowBytes < size_t(format.height))) return 0;
  std::shared_ptr<Surface> surface = Surface::Make(format.width, format.height, CompatibleDepth(*dc));
  if (!surface) return 0;
  if (initialise) StoreDibLines(*surface, format, static_cast<const uint8_t *>(bits), 0, format.height);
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
  info.bmWidthBytes = bitmap->sectionBits ? bitmap->sectionRowBytes : int(WordRowBytes(s.width, s.depth));
  info.bmBits = bitmap->sectionBits;
  std::memcpy(out, &info, sizeof info);
  return int(sizeof info);
}
}  // namespace platform
