// Reverses the row filters of a PNG image's inflated IDAT data and, for an
// interlaced image, gathers its seven passes into one picture.
//
// The inflated data is a sequence of rows, each a filter-type byte followed
// by the row's pixels packed at bitsPerPixel (bit depth × channels), most
// significant bits first. A non-interlaced image is one run of height rows;
// an interlaced one is seven runs (Adam7), one per pass, each covering a
// sub-grid of the picture; a pass whose grid holds no pixel has no rows at
// all. Sizes are computed in 64 bits so that a header's width and height
// cannot wrap them; the callers refuse sizes above their own limit.
#pragma once

#include "zr/errors.h"
#include "zr/types.h"

// Bytes of one packed row of width pixels (no filter byte).
uInt64 PngPackedRowBytes(uInt32 width, int32 bitsPerPixel);
// Bytes of inflated data the image holds: every row of every pass, each
// with its filter byte; UINT64_MAX when that does not fit 64 bits.
uInt64 PngFilteredBytes(uInt32 width, uInt32 height, int32 bitsPerPixel, bool interlaced);

// The rows of one pass and the bytes of each with its filter byte (no
// rows for a pass whose grid holds no pixel).
struct PngPassShape {
  uInt32 rows;
  uInt64 rowBytes;
};
constexpr int32 kPngMaxPasses = 7;
// Fills the shapes of the image's passes (seven when interlaced, else one)
// and returns how many there are.
int32 PngPassShapes(uInt32 width, uInt32 height, int32 bitsPerPixel, bool interlaced,
                    PngPassShape shapes[kPngMaxPasses]);
// The highest filter type (Paeth).
constexpr uInt8 kPngLastFilter = 4;

// Unfilters every row of `filtered` (PngFilteredBytes long) in place, pass
// by pass; a row's bytes then follow its (unchanged) filter byte. 0, or
// kErrBadData for a filter type other than None, Sub, Up, Average, Paeth.
[[nodiscard]] MgErr PngUnfilterRows(uInt8 *filtered, uInt32 width, uInt32 height, int32 bitsPerPixel, bool interlaced);

// Places the pixels of the seven unfiltered passes into `image`: height rows
// of PngPackedRowBytes bytes, top row first.
void PngGatherPasses(const uInt8 *unfiltered, uInt32 width, uInt32 height, int32 bitsPerPixel, uInt8 *image);
