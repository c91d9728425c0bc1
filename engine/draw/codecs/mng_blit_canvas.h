// Copying 32-bit canvases of pixels onto the port, blended by their
// alpha or not, scaled by nearest neighbour when the rects differ.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

// Flags of the canvas layout.
enum : int32 {
  kCanvasBottomUp = 0x1,     // rows addressed from the bottom (stored top first)
  kCanvasAlphaFirst = 0x2,   // pixels A, R, G, B (else R, G, B, A)
  kCanvasTopDownARGB = 0x4,  // both
};

// Copies the source rect of a canvas (pixelBytes bytes, rows rowLength
// pixels long) to the destination rect of the port (engine coordinates).
// blend: the pixels are laid over what the port holds by their alpha (0
// leaves the port's pixel, 255 replaces it); else they replace it. The
// four colour words are not used. 0; 1 for an empty source or a source
// rect outside the canvas; 2 without memory; else the port's error.
MgErr MNGBlitCanvas(const Rect *source, const Rect *destination, const uInt8 *pixels, int32 pixelBytes, int32 blend,
                    uInt32 a, uInt32 b, uInt32 c, uInt32 d, int32 flags, int32 rowLength);
