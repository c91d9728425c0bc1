// Logical palettes. Surfaces hold 32 bits a pixel, so a palette only
// changes colours on a device declared at 8 bits or less: there every
// colour drawn becomes the nearest entry of the selected palette (entry i
// itself for PALETTEINDEX(i)), and realising maps all of its entries. On a
// one-bit bitmap every colour then becomes the nearer of black and white.
#include <algorithm>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace {
const Palette &SelectedPalette(const Dc &dc) {
  if (const Palette *p = Find<Palette>(dc.state.palette)) return *p;
  return *Find<Palette>(GetStockObject(DEFAULT_PALETTE));
}

COLORREF EntryColour(const PALETTEENTRY &e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

COLORREF Nearest(const Palette &palette, COLORREF c) {
  if (palette.entries.empty()) return c & 0xFFFFFF;
  const int index = NearestIndex(int(palette.entries.size()), PixelOf(c),
                                 [&](int i) { return PixelOf(EntryColour(palette.entries[size_t(i)])); });
  return EntryColour(palette.entries[size_t(index)]);
}

// A context drawing on a one-bit bitmap shows black or white; a device of
// 8 bits or less the selected palette's colours.
COLORREF DeviceColour(const Dc &dc, COLORREF c) {
  const bool mono = dc.surface && dc.surface->depth == 1;
  if (c >> 24 != 1 && dc.bitsPerPixel > 8) return mono ? ColorOfPixel(MonoOf(PixelOf(c))) : c & 0xFFFFFF;
  const Palette &palette = SelectedPalette(dc);
  COLORREF shown;
  if (c >> 24 == 1) {
    const size_t index = c & 0xFFFF;
    shown = index < palette.entries.size() ? EntryColour(palette.entries[index]) : EntryColour(palette.entries[0]);
  } else {
    shown = Nearest(palette, c);
  }
  return mono ? ColorOfPixel(MonoOf(PixelOf(shown))) : shown;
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
  if (!dc || !Find<Palette>(palette) || (dc->recorder && !RecordSelectPalette(*dc, palette)) || !HoldObject(palette))
    return 0;
  const HPALETTE previous = dc->state.palette;
  if (previous) LetObject(previous);
  dc->state.palette = palette;
  return previous;
}

unsigned RealizePalette(HDC handle) {
  Dc *dc = FindDc(handle);
  if (!dc || (dc->recorder && !RecordRealizePalette(*dc)) || dc->bitsPerPixel > 8) return 0;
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
