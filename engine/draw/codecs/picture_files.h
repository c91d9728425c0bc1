// Picture files: IGetFile turns a file of any picture format the engine
// imports into an image of the image table. Each reader recognises its own
// kind by content (never by the name's extension), in a fixed order:
// enhanced, Windows, placeable and clipboard-file metafiles, BMP, JPEG,
// GIF (converted to MNG), then PNG and MNG. Also the device-independent
// bitmaps (packed DIBs: info header, colour table, rows bottom-up padded
// to 32 bits) the image manager exchanges with GDI, and pictures of one
// bitmap record made from DIB or RGB pixels.
#pragma once

#include "draw/codecs/mng_image_object.h"
#include "platform/gdi/gdi.h"
#include "zr/images.h"
#include "zr/path.h"
#include "zr/types.h"

// Clipboard-file ids (the u16 at offset 0).
constexpr uInt16 kClipFileOld = 50000, kClipFileNew = 50001, kClipFileNewer = 50002;
// The placeable metafile's key (little-endian at offset 0).
constexpr uInt32 kPlaceableMetaKey = 0x9AC6CDD7;

// The image of the picture file at path into *out: 0; 7 for a file that
// does not exist; 2 when its path has no text form; a reader's error. On
// failure (but a metafile's own) the user sees application string 66 when
// showAlert is set.
[[nodiscard]] MgErr IGetFile(Path path, ImageID *out, int32 showAlert);
// A new MNG image (kind 18) holding the object: 0; 1 without an object;
// 2 when the image table is full.
[[nodiscard]] MgErr IAddMNGImage(MNGImageObj *object, ImageID *out);

// Metafile readers: an enhanced metafile, or 0 (reasons go to the debug log).
uintptr_t GetPlaceableMetaFile(Path path);
uintptr_t GetClipMetaFile(Path path);
// The packed DIB of a BMP file (an AZ pointer the caller frees) and its
// size, or null when the file is no BMP the engine reads.
UPtr GetBitmap(Path path, int32 *size);

// A picture image of the packed DIB of size bytes: 0; 16 when it holds
// no header the engine reads or a depth of 16 or 32; 1 for a compressed
// DIB, a depth other than 1, 4, 8 and 24, a size past the largest image,
// or bits shorter than the rows the header promises; 2 or 17 as
// IDIBBitsToPict.
[[nodiscard]] MgErr DIBToDSIM(ImageID *out, const uInt8 *dib, int32 size);
// A picture image (kind 9) of one bitmap record: pixels rows of the
// record's stride, top row first; colourTable colourCount entries of
// B, G, R (and a fourth byte unless coreHeader). 0; 17 when the image
// table is full; 2 without memory.
[[nodiscard]] MgErr IDIBBitsToPict(ImageID *out, int32 depth, int32 width, int32 height, const uInt8 *pixels,
                                   int32 colourCount, const uInt8 *colourTable, bool coreHeader);
// The same of 24-bit rows of width x 3 bytes R, G, B.
[[nodiscard]] MgErr IRGBPixelsToPict(ImageID *out, int32 width, int32 height, const uInt8 *rgb);

// A 40-byte info header for bottom-up rows of the depth raised to the
// next of 1, 4, 8, 16, 24, 32.
void IFillBitmapInfoHeader(platform::BITMAPINFOHEADER *out, int32 width, int32 height, int32 depth);
// The bitmap's pixels as a packed DIB (an AZ pointer the caller frees),
// read through the screen with the palette (0: the engine's); null on
// failure.
UPtr IBitmapToDIB(platform::HBITMAP bitmap, platform::HPALETTE palette);

// Puts the image on the system clipboard, which it empties: a pixmap as
// CF_BITMAP (with the engine's palette as CF_PALETTE up to 8 bits), an
// enhanced metafile as CF_ENHMETAFILE; anything else leaves it empty. 0.
[[nodiscard]] MgErr ISetClipboard(ImageID image);
