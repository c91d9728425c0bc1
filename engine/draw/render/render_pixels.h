// Pixel arithmetic the renderer's compositing paths share.
#pragma once

#include "zr/types.h"

// A channel value worked out in doubles as a byte: below 0 (and not a
// number, which a picture's factor can make) is 0, above 255 is 255.
inline uInt8 RMChannelByte(double value) { return value > 0 ? (value < 255 ? uInt8(value) : 255) : 0; }

// One channel of source laid over dest with the opacity alpha / 255:
// (1 - alpha / 255) x dest + alpha / 255 x source, rounded down.
inline uInt8 RMBlendChannel(uInt8 dest, uInt8 source, uInt8 alpha) {
  return uInt8((uInt32(255 - alpha) * dest + uInt32(alpha) * source) / 255);
}

// The R, G, B bytes of count pixels of source laid over dest by the
// source pixels' alpha bytes (both R, G, B, A).
inline void RMBlendPixels(uInt8 *dest, const uInt8 *source, int32 count) {
  for (int32 i = 0; i < count; ++i, dest += 4, source += 4)
    for (int c = 0; c < 3; ++c) dest[c] = RMBlendChannel(dest[c], source[c], source[3]);
}
