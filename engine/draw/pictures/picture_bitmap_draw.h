// Drawing the bitmap records of pictures (29, 40 and 47): the bits record
// handed to the port's drawBits operation, the screen's drawing of it,
// and the drawing through temporary pixmap images that masked bitmaps and
// recording ports use.
#pragma once

#include "draw/pictures/picture_records.h"
#include "zr/images.h"

// What the port's drawBits operation receives with the colour table
// (native ColorSpecs) and the pixels.
struct PictBitsRecord {
  int32 pixelSize;   // bytes of pixels
  Rect source;       // {0, 0, height, width}
  Rect destination;  // engine coordinates
  int16 depth;
  DColor fore, back;  // for depth 1
  int16 colourCount;  // table entries, 0 when none
  int16 tableFlags;
};
static_assert(__builtin_offsetof(PictBitsRecord, source) == 4 &&
              __builtin_offsetof(PictBitsRecord, destination) == 12 &&
              __builtin_offsetof(PictBitsRecord, depth) == 20 && __builtin_offsetof(PictBitsRecord, fore) == 24 &&
              __builtin_offsetof(PictBitsRecord, colourCount) == 32 && sizeof(PictBitsRecord) == 36);

// Plays one bitmap record: its rect mapped from the source frame to the
// destination, stored "current" colours standing for fore and back.
// PNG data is decoded first; a record whose fields describe more than it
// holds, or whose PNG does not decode, draws nothing.
void PictPlayBitmap(const PictRecordReader &record, const Rect &source, const Rect &destination, DColor fore,
                    DColor back);

// The screen table's drawBits operation: nothing while the port records
// or when both colours are transparent; colour bitmaps are dithered to
// one bit on one-bit ports when the drawing settings ask for it.
void DDrawBits(const void *bits, const void *colourTable, const void *pixels);
// Draws the bits through temporary pixmap images (with the one-bit mask
// of mask bytes when mask is not null); in a recording port this records
// image records of copies the picture owns.
void DDrawBitsViaIDraw(const PictBitsRecord *bits, const ColorSpec *colourTable, const uInt8 *pixels, const uInt8 *mask,
                       int32 maskSize);
// Draws device-independent pixels with their header from the source rect
// to the destination (window coordinates); one-bit pixels in the two
// colours.
void DrawPCData(const void *pixels, void *header, const Rect *source, const Rect *destination, DColor fore, DColor back,
                int32 depth);
