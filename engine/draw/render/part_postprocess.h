// Work on rendered RGBA pixels (rows bottom-up, width x 4 bytes apart)
// after OpenGL drew them.
#pragma once

#include "zr/types.h"

// Black border: a pixel becomes (68, 68, 68) at alpha a when, in its 3 x 3
// neighbourhood, the pixels with alpha that are not yet that grey number
// 3 to 5 and, with the grey ones, fewer than 9.
void RMBlackBorder(uInt8 *pixels, int32 width, int32 height, uInt8 a);
// Blend border: smooths the silhouette's alpha by the weights 1/4 (the
// pixel), 1/8 (orthogonal) and 1/16 (diagonal) of the neighbours whose
// alpha is at least a / 2; a pixel that gains alpha takes the colour of its
// first counting neighbour.
void RMBlendBorder(uInt8 *pixels, int32 width, int32 height, uInt8 a);
// Emboss: a rendered pixel whose third byte is 127 takes the destination's
// colour; any other with alpha gets clamp(dest + rendered - 127) per
// channel. Both R, G, B, A; the rendered pixels change.
void RMEmbossOntoDest(uInt8 *rendered, const uInt8 *dest, int32 count);
// Reduces each channel to levels steps, the error spread Floyd-Steinberg
// fashion (rows bottom-up: "below" is the previous row in memory).
void RMDither(uInt8 *pixels, int32 width, int32 height, int32 levels);
