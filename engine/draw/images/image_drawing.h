// Drawing images into the current port: the drawing of every image kind
// (the screen table's image slot), the blitting core on host bitmaps, and
// the host bitmaps themselves with the cache of metafiles rendered into
// bitmaps. Internal to the image manager and the drawing code.
#pragma once

#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"

// -- Drawing (screen table's image slot) --

// Draws any image kind into the current port, scaled from source (image
// coordinates, null: the image's bounds) to dest (engine coordinates,
// null: the same), with a mask (0: none); records it while the port
// records a picture. 0, or the MNG kind's error.
MgErr IDrawHost(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW,
                DColor backBW, ImageID mask);
// The blitting core: copies a host bitmap of the given depth from source
// (bitmap coordinates) to dest (window coordinates) in the given colours,
// through the mask image's host bitmap when mask is not 0.
void ICopyImage(platform::HBITMAP host, const Rect *source, const Rect *dest, DColor fore, DColor back, ImageID mask,
                int32 depth);
// bwColour when the port is black-and-white and colour is not transparent,
// or when colour is transparent and transparentToo is set; else colour.
DColor IBWColor(DColor colour, DColor bwColour, int32 transparentToo);
// Copies a window image's pixels: 0, or 1 without an OS window or DC.
int32 ICopyWindowImage(ImageID image, const Rect *source, const Rect *dest);
// Paints a masked 1-, 4- or 8-bit icon pixel by pixel as rectangles
// (printing ports, which cannot mask).
void IPaintMaskedIcon(ImageID image, ImageID mask, const Rect *source, const Rect *dest, DColor fore, DColor back,
                      DColor foreBW, DColor backBW);
// Prints a pixmap onto a printer DC band by band.
void IPrintPixmap(ImageID image, platform::HDC printer);

// -- Host bitmaps --

// The host bitmap of an icon (kinds 1 to 4) or a pixmap (kind 6), made on
// first use; its depth; source moved into the pixmap's own coordinates.
// 0 for other kinds or when it cannot be made.
platform::HBITMAP ILockHost(ImageID image, Rect *source, int32 *depth);
// A device bitmap from engine pixel rows (top row first); 0 on failure.
platform::HBITMAP CreateHostData(const void *bits, int32 width, int32 height, int32 depth, const ColorSpec *table,
                                 int32 colourCount);
// Device-independent form of engine pixel rows: 0, 1 (unsupported depth)
// or 2 (no memory). The outputs are AZ pointers the caller frees.
int32 PreparePCData(const void *bits, const ColorSpec *table, int32 width, int32 height, int32 depth,
                    int32 colourCount, void **dibBits, platform::BITMAPINFO **dibHeader);
// Keeps the number of icon host bitmaps bounded (after every bitmap draw).
void IPurgeHostData(void);
// Drops every icon host bitmap and those of purgeable pixmaps.
void IReleaseAllHostData(void);
// A copy of an image's host bitmap for another DC: 0, 1 or 2.
int32 ICopyHostBitmap(ImageID *image, platform::HBITMAP *out, platform::HDC dc, Rect *rect, int32 *depth);
// Draws a metafile image (kind 16) through the bitmap cache.
void IDrawMetafile(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW,
                   DColor backBW);
// Discards one entry of the metafile bitmap cache.
void IFreeMetaBitmap(int32 index);
// Whether an image covers rect completely, and optionally its coverage
// mask as a DS handle of 1-bit rows.
MgErr IIsSolid(ImageID image, const Rect *rect, DColor fore, DColor back, DColor foreBW, DColor backBW,
               UHandle *mask, int32 *solid);
