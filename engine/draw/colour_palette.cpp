// The application palette and the default palette built from it, and the
// M-index tables: what each palette index and each stored colour number
// stands for at each depth.
//
// The application palette is a handle of 32-bit words: one leading word
// the engine does not read, then per palette index i the pair {colour at
// 4 bits, colour at 8 bits}. The default palette (an HPALETTE) lists the
// colours of the screen's depth; at depth 8 it lists them from the last
// index to the first. Every table is read through its handle's size, so a
// short table answers black past its end instead of reading beyond it.
#include <cstring>

#include "draw/colour_internal.h"
#include "platform/gdi/gdi.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

int32 gDAltColorMode = 0;
UHandle gAppPalette = nullptr;

namespace {
constexpr int32 kPaletteVersion = 0x300;

UHandle gSystemColorList;
DColorMaps gMaps;

// Word `index` of a handle of 32-bit words; false past its end.
bool WordAt(UHandle h, int32 index, uInt32 *out) {
  if (!h || index < 0 || index >= AZGetHandleSize(h) / 4) return false;
  std::memcpy(out, *h + size_t(index) * 4, 4);
  return true;
}

void Replace(UHandle *slot, UHandle h) {
  if (*slot && *slot != h) AZDisposeHandle(*slot);
  *slot = h;
}

// The colour of palette entry `index` for the 4-bit (half 0) or 8-bit
// (half 1) depths.
DColor PaletteColour(int32 index, int32 half) {
  uInt32 c = 0;
  if (index >= 0 && index < 0x40000000 && WordAt(gAppPalette, 1 + 2 * index + half, &c)) return c;
  return 0;
}

// Depths the default palette is built for: 1, 4 or 8.
int32 PaletteDepth(int32 depth) {
  if (depth > 8) return 8;
  if (depth < 8 && depth != 4) return 1;
  return depth;
}

MgErr BuildDefaultPalette() {
  const int32 depth = PaletteDepth(WGetDepth(0));
  const int32 n = GetPaletteSize(depth);
  const size_t bytes = sizeof(platform::LOGPALETTE) + size_t(n) * sizeof(platform::PALETTEENTRY);
  UPtr record = AZNewPtr(bytes);
  if (!record) return kErrMemFull;
  auto *palette = reinterpret_cast<platform::LOGPALETTE *>(record);
  palette->palVersion = kPaletteVersion;
  palette->palNumEntries = uInt16(n);
  for (int32 i = 0; i < n; ++i) {
    const DColor c = depth == 8 ? PaletteColour(n - 1 - i, 1) : depth == 4 ? PaletteColour(i, 0) : DIndexToColor(i, 1);
    palette->palPalEntry[i] = platform::PALETTEENTRY{uInt8(c >> 16), uInt8(c >> 8), uInt8(c), 0};
  }
  const platform::HPALETTE made = platform::CreatePalette(palette);
  (void)AZDisposePtr(record);
  if (!made) DAbort(" couldn't create dflt palette");
  if (gDefaultWinPalette) (void)platform::DeleteObject(platform::HGDIOBJ(gDefaultWinPalette));
  gDefaultWinPalette = made;
  return kErrNone;
}
}  // namespace

MgErr DSetAppColors(UHandle systemColors, UHandle appPalette) {
  if (!systemColors || !appPalette) return kErrArg;
  Replace(&gSystemColorList, systemColors);
  Replace(&gAppPalette, appPalette);
  return BuildDefaultPalette();
}

int16 GetPaletteSize(int32 depth) {
  if (depth < 4) return 2;
  return depth == 4 ? 129 : 221;
}

DColor DIndexToColor(int32 index, int32 depth) {
  if (depth < 4) return index ? 0xFFFFFF : 0;
  if (depth == 4) return PaletteColour(index, 0);
  if (depth < 8) {
    DPrintf("Weird depth (%d) in DIndexToColor", int(depth));
    return 0;
  }
  return PaletteColour(index, 1);
}

DColor MIndexToDColor(int32 mIndex, int32 depth) {
  if (depth < 4) return mIndex == 0 ? 0xFFFFFF : 0;
  const UHandle table = depth == 4 ? gMaps.colors4 : gMaps.colors8;
  const int32 count = table ? AZGetHandleSize(table) / 4 : 0;
  uInt32 c = 0;
  if (count > 0) (void)WordAt(table, mIndex >= 0 && mIndex < count ? mIndex : count - 1, &c);
  return c;
}

uInt8 DColorToMIndex(DColor colour, int32 depth) {
  if (depth < 4) {
    (void)DResolveColor(&colour);
    const uInt32 r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const uInt32 luminance = (g >> 1) + (b >> 3) + (r >> 3) + (r >> 2);
    return luminance < 127 ? 1 : 0;
  }
  const UHandle table = depth == 4 ? gMaps.inverse4 : gMaps.inverse8;
  const int32 index = DColorToIndex(colour, depth, nullptr);
  if (!table || index >= AZGetHandleSize(table)) return 0;
  return (*table)[index];
}

void DSetColorMaps(const DColorMaps &maps) {
  Replace(&gMaps.colors4, maps.colors4);
  Replace(&gMaps.colors8, maps.colors8);
  Replace(&gMaps.inverse4, maps.inverse4);
  Replace(&gMaps.inverse8, maps.inverse8);
  Replace(&gMaps.toIndex4, maps.toIndex4);
  Replace(&gMaps.toIndex8, maps.toIndex8);
  Replace(&gMaps.preferred, maps.preferred);
}

const DColorMaps &DGetColorMaps(void) { return gMaps; }

void DDisposeAppColors(void) {
  DSetColorMaps(DColorMaps{});
  Replace(&gSystemColorList, nullptr);
  Replace(&gAppPalette, nullptr);
}
