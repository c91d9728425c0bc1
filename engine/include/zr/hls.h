// Colours as hue, lightness and saturation (the hexcone model with
// lightness): hue in degrees 0 <= hue < 360, -1 for greys, whose hue is
// undefined; lightness and saturation 0..1. Colours are 0x00RRGGBB.
#pragma once

#include "zr/types.h"

// A null out-pointer is reported as a bad parameter and nothing is set.
ZR_EXPORT void rgb2hls(uInt32 colour, float *hue, float *lightness, float *saturation);
// Channels that come out of 0..255 (a lightness or saturation outside
// 0..1) are clamped to it; one that is not a number is 0.
ZR_EXPORT void hls2rgb(float hue, float lightness, float saturation, int32 *colour);
