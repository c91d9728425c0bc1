// How a decoded PNG image becomes the engine's pixel data: the engine depth
// and colour count chosen from the header's colour type and bit depth, the
// grey ramp of grey images, and the conversion of the packed PNG rows.
//
//   colour type       bit depth  engine depth  colours
//   0 grey            1, 4, 8    same          2^depth, grey ramp
//   0 grey            2          4             4, grey ramp
//   0 grey            16         8             256, grey ramp (high bytes)
//   2 RGB             8, 16      24            none
//   3 indexed         1, 4, 8    same          from PLTE
//   3 indexed         2          4             from PLTE
//   4 grey+alpha      8, 16      32            none (A, grey, grey, grey)
//   6 RGBA            8, 16      32            none (A, R, G, B)
//
// Samples of 16 bits give their high byte.
#pragma once

#include <cstddef>

#include "zr/colors.h"
#include "zr/types.h"

struct PngEngineFormat {
  int32 depth = 0;        // engine depth
  int32 colourCount = 0;  // grey ramp entries, or 0 (indexed images take PLTE's)
};

// Channels per pixel of a colour type: 0 for one PNG does not define.
int32 PngChannels(uInt8 colourType);
// The engine's form of a colour type and bit depth: false for a pair the
// table above does not hold.
bool PngEngineFormatFor(uInt8 colourType, uInt8 bitDepth, PngEngineFormat *out);
// Entry i = (i × (255 / (count − 1))) × 0x010101, for count 2 to 256.
void PngGreyRamp(int32 count, DColor *table);
// Converts height packed PNG rows (rows, pitch bytes apart) of a valid
// colour type and bit depth into engine pixels, stride bytes apart. Bytes of
// a row past its pixels are left as they are, except the unused low bits of
// a packed row's last byte, which are cleared.
void PngRowsToEnginePixels(const uInt8 *rows, size_t pitch, uInt32 width, uInt32 height, uInt8 colourType,
                           uInt8 bitDepth, uInt8 *pixels, size_t stride);
