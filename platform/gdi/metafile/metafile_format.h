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

#include "platform/gdi/gdi_internal.h"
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

// The frame in pixels of the reference device. The frame (hundredths of a
// millimetre, inclusive) becomes pixels as
//   round(frame * szlDevice / (szlMicrometers / 10))
// when the header carries the device's size in micrometres, else as
//   round(frame * szlDevice / (szlMillimeters * 100)),
// each axis on its own, halves away from zero. The pixel box is inclusive
// too: a picture of one pixel has left == right. Playing maps that box
// onto a rectangle (left, top, right, bottom) whose right and bottom are
// exclusive, so that the pixel column `frame.left` lands on rect.left and
// column `frame.right` + 1 on rect.right:
//   x' = rect.left + (x - frame.left) * (rect.right - rect.left) / (frame.right - frame.left + 1)
// Playing into (frame.left, frame.top, frame.right + 1, frame.bottom + 1)
// is then the identity, and every coordinate passes through unchanged.
// False when a size of the reference device is not positive or a side of
// the box is past kMaxEnhPictureSide (or below one pixel).
constexpr int64_t kMaxEnhPictureSide = kMaxShapeSide;
[[nodiscard]] bool EnhFramePixels(const ENHMETAHEADER &header, RECT *pixels);
// The converse, as the recorder makes the frame of its bounds: pixel p is
// frame coordinate p * szlMicrometers / (szlDevice * 10), rounded to the
// nearest (halves away from zero), which EnhFramePixels turns back into p
// exactly whenever a pixel is at least a hundredth of a millimetre. 0 for
// a size that is not positive.
int32_t PixelsToFrame(int32_t pixels, int32_t devicePixels, int32_t micrometres);
// True when the bounds (device pixels, inclusive; right < left when
// nothing was drawn) need no surface with a side past kMaxEnhPictureSide.
bool EnhBoundsFit(const RECT &bounds);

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

// One record: its bytes (type and size first), type and size.
struct EnhRecord {
  const uint8_t *bytes = nullptr;
  uint32_t type = 0;
  uint32_t size = 0;
};
// Steps from the record at *offset (the first one lies at
// info.headerSize) to the next. kEnd when *offset is the metafile's end;
// kBad for a record shorter than 8 bytes, of a size that is not a
// multiple of 4, or reaching past the end.
enum class EnhStep { kRecord, kEnd, kBad };
EnhStep NextEnhRecord(const uint8_t *bits, const EnhHeaderInfo &info, uint32_t *offset, EnhRecord *record);
}  // namespace platform::gdi_detail
