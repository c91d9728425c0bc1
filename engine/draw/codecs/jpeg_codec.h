// The engine's pixel data to and from JPEG files, through libjpeg. Every
// function here answers 1 for success and 0 for failure; failures are
// written to the debug log and nothing shows an alert.
//
// Pixel data as these functions exchange it, rows top first:
//   depth 1   1 bit a pixel, leftmost in the most significant bit; rows of
//             (width + 15) / 16 * 2 bytes. A set bit is black, a clear one
//             white, and no colour table is read.
//   depth 4   4 bits a pixel, high nibble first, through the colour table;
//             rows of (width + 3) / 4 * 2 bytes.
//   depth 8   one index a pixel through the colour table; rows of width
//             bytes, plus one when the width is odd.
//   depth 24  bytes R, G, B; rows of width * 3 bytes.
//   depth 32  bytes A, R, G, B (the alpha is not written); rows of width * 4.
// Colour tables hold DColor values, 0x00RRGGBB.
#pragma once

#include "zr/colors.h"
#include "zr/path.h"
#include "zr/types.h"

// The most bytes an image's pixels may take, counted as 24-bit pixels
// (width * height * 3): larger images are refused before anything is
// allocated for them, and the library's own work buffers are held to it.
constexpr int64 kJPEGMaxImageBytes = int64(1) << 28;

// Writes the pixels as a JPEG file at quality 0..100 (baseline). Depths 4
// and 8 need a colour table.
ZR_EXPORT int32 ZRImageDataToJPEG(Path path, int32 quality, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                                  const DColor *colours);

// The size of the image in a JPEG file, which is then not decoded.
ZR_EXPORT int32 JPEGToZRImageDataPreflight(Path path, int32 *width, int32 *height);
// Decodes a JPEG file into pixels sized by the preflight. Without eightBit
// the rows are 24-bit (width * 3 bytes, padRows has no effect). With
// eightBit the library chooses up to 256 colours, which are written into
// the colour table, and the rows hold one index a pixel: width bytes, made
// even with padRows. Once the header is read the width and height are set,
// also when decoding then fails.
ZR_EXPORT int32 JPEGToZRImageData(Path path, int32 *width, int32 *height, uInt8 *pixels, DColor *colours,
                                  Bool32 padRows, Bool32 eightBit);

// The same three taking a NUL-terminated path text: 0 for a NULL text or
// one that is no path.
ZR_EXPORT int32 ZRImageToJPEG(const char *text, int32 quality, int32 width, int32 height, int32 depth,
                              const uInt8 *pixels, const DColor *colours);
ZR_EXPORT int32 JPEGToZRImage(const char *text, int32 *width, int32 *height, uInt8 *pixels, DColor *colours,
                              Bool32 padRows, Bool32 eightBit);
ZR_EXPORT int32 JPEGToZRImagePreflight(const char *text, int32 *width, int32 *height);
