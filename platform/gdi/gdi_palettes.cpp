// Logical palettes. Surfaces hold 32 bits a pixel, so a palette only
// changes colours on a device declared at 8 bits or less: there every
// colour drawn becomes the nearest entry of the selected palette (entry i
// itself for PALETTEINDEX(i)), and realising maps all of its entries.
#include <algorithm>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
const Palette &SelectedPalette(const Dc &dc) {
  if (const Palette *p = Find<Palette>(dc.state.palette)) return *p;
  return *Find<Palette>(GetStockObject(DEFAULT_PALETTE));
}

COLORREF EntryColour(const PALETTEENTRY &e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// The first entry at the least squared distance.
COLORREF Nearest(const Palette &palette, COLORREF c) {
  const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF), b = int(c >> 16 & 0xFF);
  COLORREF best = c & 0xFFFFFF;
  int bestDistance = -1;
  for (const PALETTEENTRY &e : palette.entries) {
    const int dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = EntryColour(e);
    }
  }
  return best;
}

COLORREF DeviceColour(const Dc &dc, COLORREF c) {
  if (c >> 24 != 1 && dc.bitsPerPixel > 8) return c & 0xFFFFFF;
  const Palette &palette = SelectedPalette(dc);
  if (c >> 24 == 1) {
    const size_t index = c & 0xFFFF;
    return index < palette.entries.size() ? EntryColour(palette.entries[index]) : EntryColour(palette.entries[0]);
  }
  return Nearest(palette, c);
}
}  // namespace

uint32_t ResolvePixel(const Dc &dc, COLORREF colour) { return PixelOf(DeviceColour(dc, colour)); }
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

HPALETTE CreatePalette(const LOGPALETTE *description) {
  if (!description || description->palNumEntries == 0) return 0;
  auto palette = std::make_unique<Palette>();
  palette->entries.assign(description->palPalEntry, description->palPalEntry + description->palNumEntries);
  return AddObject(std::move(palette));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, bool) {
  Dc *dc = FindDc(handle);
  if (!dc || !Find<Palette>(palette) || !HoldObject(palette)) return 0;
  const HPALETTE previous = dc->state.palette;
  if (previous) LetObject(previous);
  dc->state.palette = palette;
  return previous;
}

unsigned RealizePalette(HDC handle) {
  const Dc *dc = FindDc(handle);
  if (!dc || dc->bitsPerPixel > 8) return 0;
  return unsigned(SelectedPalette(*dc).entries.size());
}

COLORREF GetNearestColor(HDC handle, COLORREF colour) {
  const Dc *dc = FindDc(handle);
  if (!dc) return CLR_INVALID;
  return DeviceColour(*dc, colour);
}

unsigned GetPaletteEntries(HPALETTE handle, unsigned start, unsigned count, PALETTEENTRY *entries) {
  const Palette *palette = Find<Palette>(handle);
  if (!palette) return 0;
  const unsigned size = unsigned(palette->entries.size());
  if (!entries) return size;
  if (start >= size) return 0;
  const unsigned n = std::min(count, size - start);
  std::copy_n(palette->entries.begin() + start, n, entries);
  return n;
}
}  // namespace platform
