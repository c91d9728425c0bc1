// PNG files and memory blocks to and from the engine's pixel data (the
// writer to a file, ZRImageDataToPNG, is declared with the JPEG writer in
// image_codecs.h). Every stream goes through a libmng handle: the reader
// lets libmng check and store the chunks, then decodes the image data
// itself; the writer puts the chunks on a handle and lets libmng write
// them.
//
// Pixel data: depth 1, 2 (writing only), 4 or 8 indices with a colour
// table of DColor, rows padded to 16 bits (depth 8: width, plus 1 when
// odd); 24: R, G, B; 32: A, R, G, B; 48 and 64 (writing only): the same
// with 16-bit components, high byte first. Rows run top first.
//
// Results are MgErr: 0; 1 a bad argument or data the engine cannot
// convert; 2 no memory or a chunk libmng refused; 6 a stream that cannot
// be opened, read or written; 16 a stream that is no PNG.
#pragma once

#include <cstdio>  // libmng's JPEG declarations name FILE

#define MNG_USE_SO
#include <libmng.h>

#include "zr/colors.h"
#include "zr/path.h"
#include "zr/types.h"

// Engine depth, width, height and row stride of the PNG file at path
// (rows made even when padRows and the depth is below 24).
ZR_EXPORT MgErr PNGToZRImageDataPreflight(Path path, int32 *width, int32 *height, int16 *depth, int32 *rowBytes,
                                          Bool32 padRows);
// Reads the file into pixels (rowBytes × height bytes, sized from the
// preflight) and, for depths up to 8, its colours into the table (sized by
// the depth: 2^depth entries).
ZR_EXPORT MgErr PNGToZRImageData(Path path, int32 *width, int32 *height, int16 *depth, int32 *rowBytes, uInt8 *pixels,
                                 DColor *colours, Bool32 padRows);

// The same over a PNG held in memory: size bytes at block, never read
// past. These also report the number of colours in the table.
MgErr PNGMemToZRImageDataPreflight(const uInt8 *block, int32 size, int32 *width, int32 *height, int16 *depth,
                                   int32 *rowBytes, int32 *colourCount, Bool32 padRows);
MgErr PNGMemToZRImageData(const uInt8 *block, int32 size, int32 *width, int32 *height, int16 *depth, int32 *rowBytes,
                          uInt8 *pixels, DColor *colours, int32 *colourCount, Bool32 padRows);

// Puts the chunks of one image (IHDR, PLTE for depths up to 8, IDAT at the
// zlib level, -1 for zlib's default, IEND) on a fresh handle, which is
// then written by the caller. Depths up to 8 need a table of 1 to 2^depth
// colours.
MgErr ZRImageDataToPNGStream(mng_handle handle, const uInt8 *pixels, int32 width, int32 height, int32 depth,
                             const DColor *colours, int32 colourCount, int32 level);
// Writes the image as a PNG into the AZ handle from its start: the handle
// grows as needed and ends at exactly the bytes written, which *byteCount
// receives (an empty handle is given room first). Callers pass level -1.
MgErr ZRImageDataToPNGHandle(UHandle handle, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                             const DColor *colours, int32 colourCount, int32 *byteCount);

// Path-text forms of the file functions: the text (NUL-terminated) is made
// a path and the Path form called. Null text gives 1, text that is no path
// its path error.
ZR_EXPORT MgErr ZRImageToPNG(const char *text, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                             const DColor *colours, int32 colourCount);
ZR_EXPORT MgErr PNGToZRImage(const char *text, int32 *width, int32 *height, int16 *depth, int32 *rowBytes,
                             uInt8 *pixels, DColor *colours, Bool32 padRows);
ZR_EXPORT MgErr PNGToZRImagePreflight(const char *text, int32 *width, int32 *height, int16 *depth, int32 *rowBytes,
                                      Bool32 padRows);
