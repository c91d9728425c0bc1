// The enhanced metafile format, as the recorder writes it and the player
// reads it: record types, the header's layout, and the checks every
// reader of outside metafile bytes makes first.
//
// A metafile is a list of records, each beginning with its type and its
// size in bytes (a multiple of 4, at least 8), the header first and the
// end-of-file record last. Numbers are little-endian; points are pairs of
// 32-bit (or, in the "16" records, 16-bit) signed numbers; rectangles are
// left, top, right, bottom, inclusive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/metafile.h"

namespace platform::gdi_detail {
enum EnhRecordType : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPPERFLAGS = 16,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31,
  EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_SELECTPALETTE = 48,
  EMR_CREATEPALETTE = 49,
  EMR_SETPALETTEENTRIES = 50,
  EMR_REALIZEPALETTE = 52,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_GDICOMMENT = 70,
  EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73,
  EMR_PAINTRGN = 74,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_MASKBLT = 78,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_CREATEMONOBRUSH = 93,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
  EMR_SETICMMODE = 98,
  EMR_ALPHABLEND = 114,
};

// " EMF" as a little-endian number, and the version the recorder writes.
constexpr uint32_t kEnhSignature = 0x464D4520;
constexpr uint32_t kEnhVersion = 0x00010000;

// Byte offsets in the header record. The header is at least
// kEnhHeaderBaseSize bytes; a longer one carries the pixel format fields,
// and one of kEnhHeaderSize bytes the reference device in micrometres too.
enum EnhHeaderOffset : uint32_t {
  kEnhType = 0,
  kEnhSize = 4,
  kEnhBounds = 8,
  kEnhFrame = 24,
  kEnhSignatureAt = 40,
  kEnhVersionAt = 44,
  kEnhBytes = 48,
  kEnhRecords = 52,
  kEnhHandles = 56,  // 16 bits, then 16 reserved bits
  kEnhDescriptionLength = 60,
  kEnhDescriptionOffset = 64,
  kEnhPaletteEntries = 68,
  kEnhDevice = 72,
  kEnhMillimeters = 80,
  kEnhHeaderBaseSize = 88,
  kEnhPixelFormatSize = 88,
  kEnhPixelFormatOffset = 92,
  kEnhOpenGL = 96,
  kEnhMicrometers = 100,
  kEnhHeaderSize = 108,
};

// The end-of-file record: the palette's entry count and offset (entries of
// 4 bytes: red, green, blue, flags), and its own size again at its end.
enum EnhEofOffset : uint32_t {
  kEofPaletteEntries = 8,
  kEofPaletteOffset = 12,
  kEofBaseSize = 20,
};

// Object indices with this bit set name stock objects (the low bits are a
// GetStockObject index); index 0 is never an object of the metafile.
constexpr uint32_t kEnhStockObject = 0x80000000;

// The frame (hundredths of a millimetre) and the reference device's pixels
// relate through the header's szlDevice and szlMicrometers, axis by axis:
// frame coordinate f is pixel f * szlDevice * 10 / szlMicrometers, rounded
// to the nearest (halves away from zero), as playing reads it. The
// recorder makes the frame of its bounds with the converse, pixel p as
// p * szlMicrometers / (szlDevice * 10) rounded the same way, which gives
// each pixel back exactly whenever a pixel is at least a hundredth of a
// millimetre. 0 for a size that is not positive.
int32_t PixelsToFrame(int32_t pixels, int32_t devicePixels, int32_t micrometres);

// The largest metafile taken in from outside: a picture file or resource
// of more is refused before it is read.
constexpr size_t kMaxEnhMetaFileBytes = size_t(64) << 20;

// What a reader needs of the header, checked against the bytes: a header
// record of its type, size and signature inside the bytes, the whole
// metafile's byte count not past them, a description inside the header
// record, at least one object slot.
struct EnhHeaderInfo {
  ENHMETAHEADER header{};
  uint32_t headerSize = 0;  // of the header record
  uint32_t bytes = 0;       // of the metafile: records are read up to here
};
[[nodiscard]] bool ReadEnhHeader(const uint8_t *bits, size_t size, EnhHeaderInfo *info);
}  // namespace platform::gdi_detail
