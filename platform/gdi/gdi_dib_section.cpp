// Sections: bitmaps whose pixels live in memory the caller holds too.
//
// A 32-bit section's memory is its surface's: the rows of pixels B, G, R,
// A are the surface's rows, bottom row first in memory for a bottom-up
// section (the surface's stride is then negative), so each side sees the
// other's writes at once. A one-bit section keeps its packed rows beside a
// surface: drawing packs the pixels it changed back into the rows as it
// finishes, and the rows are unpacked into the surface before anything
// reads it (selecting it, blitting from, onto or through it, GetDIBits).
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
void GiveMonoWrites(Surface &surface, const pixman_box32_t &box) {
  const MonoMemory &m = *surface.mono;
  const uint32_t one = m.shade[0] == m.shade[1] ? 0xFFFFFFFF : m.shade[1];
  for (int y = std::max(box.y1, 0); y < std::min(box.y2, surface.height); ++y) {
    const uint32_t *pixels = surface.Row(y);
    uint8_t *bits = m.Row(y, surface.height);
    for (int x = std::max(box.x1, 0); x < std::min(box.x2, surface.width); ++x) {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      if ((pixels[x] & 0xFFFFFF) == one)
        bits[x >> 3] |= bit;
      else
        bits[x >> 3] &= uint8_t(~bit);
    }
  }
}

void TakeMonoWrites(Surface &surface) {
  if (!surface.mono) return;
  const MonoMemory &m = *surface.mono;
  for (int y = 0; y < surface.height; ++y) {
    uint32_t *pixels = surface.Row(y);
    const uint8_t *bits = m.Row(y, surface.height);
    for (int x = 0; x < surface.width; ++x) pixels[x] = m.shade[bits[x >> 3] >> (7 - (x & 7)) & 1];
  }
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

namespace {
bool PlainMasks(const DibFormat &f) { return f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF; }

std::shared_ptr<Surface> MonoSection(const DibFormat &f) {
  std::shared_ptr<Surface> surface = Surface::Make(f.width, f.height, 1);
  if (!surface) return nullptr;
  auto mono = std::make_unique<MonoMemory>();
  mono->bits = static_cast<uint8_t *>(std::calloc(f.rowBytes, size_t(f.height)));
  if (!mono->bits) return nullptr;
  mono->rowBytes = int(f.rowBytes);
  mono->bottomUp = !f.topDown;
  mono->shade[0] = MonoOf(f.table[0]);
  mono->shade[1] = MonoOf(f.table[1]);
  surface->mono = std::move(mono);
  TakeMonoWrites(*surface);
  return surface;
}
}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO *info, size_t infoSize, uint32_t usage, void **bits) {
  if (!bits) return 0;
  *bits = nullptr;
  DibFormat format;
  if (usage != DIB_RGB_COLORS || !ReadDibFormat(info, infoSize, true, &format)) return 0;
  std::shared_ptr<Surface> surface;
  void *memory = nullptr;
  if (format.bitCount == 32 && PlainMasks(format)) {
    surface = Surface::MakeShared(format.width, format.height, !format.topDown);
    if (surface) memory = surface->memory;
  } else if (format.bitCount == 1) {
    surface = MonoSection(format);
    if (surface) memory = surface->mono->bits;
  }
  if (!surface) return 0;
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->surface = std::move(surface);
  bitmap->sectionBits = memory;
  bitmap->sectionRowBytes = int(format.rowBytes);
  const HBITMAP handle = AddObject(std::move(bitmap));
  if (handle) *bits = memory;
  return handle;
}
}  // namespace platform
