// PNG data inside pictures and image resources: a decoded PNG (pixels and
// a colour table in the form picture bitmaps store them), and the turning
// of a PNG image resource's entry into an off-screen pixmap.
#pragma once

#include "zr/images.h"

// A PNG decoded into pixel rows (padded to 16 bits up to 8 bits a pixel,
// 3 bytes a pixel at 24 bits, A, R, G, B at 32) and, for depths up to 8,
// a colour table of ColorSpecs {entry number, red, green, blue}, each
// component the 8-bit value times 257. The constructor raises ZRExcept:
// 74 when the PNG's header cannot be read or its pixels would pass the
// PNG reader's size limit, 2 without memory, 1 when the data does not
// decode. The pixels are a DS pointer, the table an AZ pointer.
class DecompressedPNG {
 public:
  DecompressedPNG(const uInt8 *png, int32 size);
  ~DecompressedPNG();
  DecompressedPNG(const DecompressedPNG &) = delete;
  DecompressedPNG &operator=(const DecompressedPNG &) = delete;

  // Hands the colour table to the caller (an AZ pointer it disposes of
  // with AZDisposePtr); null when there is none.
  ColorSpec *TakeColourTable();

  uInt8 *pixels = nullptr;
  int32 pixelSize = 0;  // height x row bytes
  ColorSpec *colourTable = nullptr;
  int32 colourCount = 0;
  int32 rowBytes = 0;
  int32 depth = 0;
  int32 width = 0;
  int32 height = 0;

 private:
  void Release();
};

// The header at the top of the data handle of a pixmap made from pixel
// rows: row bytes at byte 4, height at byte 10, width at byte 12 (i16,
// machine order), the pixels from byte 14.
constexpr int32 kPixmapBitsHeader = 14;
void PixmapBitsHeader(uInt8 *header, int32 rowBytes, int32 height, int32 width);

// Turns the entry of a PNG image resource into an owned off-screen pixmap
// of the PNG's pixels: 0; 17 without memory, or the decoder's error
// (74, 2, 1). On failure the entry is freed and *image becomes 0; the PNG
// handle is disposed of whenever the entry owned it.
MgErr IMakePixmapFromPNG(ImageID *image, UHandle png);
