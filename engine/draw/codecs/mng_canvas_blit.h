// 32-bit pixels with alpha onto the current port: the frames of MNG and
// PNG images (libmng's canvas, R, G, B, A, rows bottom-up) and the 32-bit
// bitmaps of recorded pictures (A, R, G, B, rows top first).
//
// The port's pixels travel through the 3-D pixel exchange (IMesaBuffer),
// whose rows run bottom-up like a device-independent bitmap. The blit
// composes into one scratch buffer of the destination's size, shared by
// all callers and only ever grown; it is freed when the last MNG image
// object goes, and straight after a blit when none is alive.
//
// Main thread only.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

// Flags of the source pixels. Without any, the rows are stored bottom-up
// (the last image row first) and each pixel is B, G, R, A.
enum : int32 {
  kMNGBlitRowsFromTop = 1,      // rows stored top row first
  kMNGBlitARGB = 2,             // pixels are A, R, G, B
  kMNGBlitARGBRowsFromTop = 4,  // both
  kMNGBlitRGBA = 8,             // pixels are R, G, B, A (with rows bottom-up)
};

// How a source pixel meets the destination.
enum MNGBlendMode : int32 {
  kMNGCopy = 0,      // the destination becomes the source pixel
  kMNGOverDest = 2,  // blended over the destination by the source's alpha
};

// Draws the source rect (image coordinates, rows from the top) of the
// pixels (pixelBytes bytes, rows of sourceRowLength pixels) into the dest
// rect (engine coordinates) of the current port, scaled nearest-neighbour
// when the sizes differ and blended over what the port shows when blend is
// set (else copied). The four words are the image call's colours
// and change nothing. 0 (also for null pixels or an empty destination),
// 1 for an empty source or one that does not lie in the pixels, 2 without
// memory for the scratch buffer, else the pixel exchange's error.
[[nodiscard]] MgErr MNGBlitCanvas(const Rect *source, const Rect *dest, const void *pixels, int32 pixelBytes,
                                  int32 blend, uInt32 word1, uInt32 word2, uInt32 word3, uInt32 word4, int32 flags,
                                  int32 sourceRowLength);

// Where the pixels of a source rect lie and how they are stored.
struct MNGSourcePixels {
  const uInt8 *pixels;
  int32 rowLength;  // pixels a row
  int32 rows;       // stored rows
  Rect rect;        // image coordinates, within the stored rows
  int32 flags;      // kMNGBlit*
};

// Composes width pixels of one row onto a destination row (B, G, R, A):
// a source pixel of alpha 255 replaces the destination; in kMNGOverDest
// one of alpha 0 leaves it, and one in between moves each of red, green
// and blue by alpha x (source - destination) / 255, truncated, keeping the
// destination's alpha. kMNGCopy writes every pixel as it is. Source pixels
// in A, R, G, B or R, G, B, A (flags) land as B, G, R, A.
void MNGBlendRows(const uInt8 *source, uInt8 *destination, int32 width, int32 mode, int32 flags);
// The source rect at the destination's size (width x height, rows
// bottom-up, 4 bytes a pixel): destination row i from the bottom takes the
// source rect's row floor(i x sourceHeight / height) from its bottom,
// column j its column floor(j x sourceWidth / width).
void MNGScaleBlend(const MNGSourcePixels &source, uInt8 *destination, int32 width, int32 height, int32 mode);
// The source rect over a destination of the same size, row by row.
void MNGBlendOverDest(const MNGSourcePixels &source, uInt8 *destination);

// The MNG image objects alive, who keep the scratch buffer between blits.
void MNGBlitAddUser(void);
void MNGBlitRemoveUser(void);
int32 MNGBlitUsers(void);
// Bytes the scratch buffer holds now (0 when freed).
int32 MNGBlitScratchSize(void);
