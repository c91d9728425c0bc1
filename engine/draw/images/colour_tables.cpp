// Colour tables of the image manager: how many colours each depth has,
// the engine's default table of a depth, greys of colours, and the 16-bit
// colour table entries of pixmaps and pictures as colours.
#include "draw/images/image_entries.h"

int32 INumColorsForDepth(int32 *depth) {
  if (!depth) return 0;
  switch (*depth) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: *depth = 8; return 256;
  }
}

int32 IGetDefaultColorTable(int32 depth, DColor *table) {
  if (depth != 1 && depth != 4 && depth != 8) return 0;
  const int32 count = INumColorsForDepth(&depth);
  if (!table) return count;
  for (int32 i = 0; i < count; ++i) table[i] = MIndexToDColor(i, depth);
  return count;
}

void DColorsToGrays(const DColor *colours, uInt8 *out, int32 n) {
  for (int32 i = 0; i < n; ++i) {
    const uInt32 r = colours[i] >> 16 & 0xFF, g = colours[i] >> 8 & 0xFF, b = colours[i] & 0xFF;
    out[i] = uInt8((g >> 1) + (r >> 2) + (r >> 3) + (b >> 3));
  }
}

void ColorSpecsToDColors(const ColorSpec *entries, int32 n, DColor *out) {
  for (int32 i = 0; i < n; ++i)
    out[i] = DColor(entries[i].red >> 8) << 16 | (entries[i].green & 0xFF00) | DColor(entries[i].blue >> 8);
}
