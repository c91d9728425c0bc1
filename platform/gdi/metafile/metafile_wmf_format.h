// The Windows metafile format, as the converter reads it: an 18-byte
// header, then records, numbers little-endian in 16-bit words.
//
//   header: u16 type (1 in memory, 2 on disk), u16 header size in words
//           (9), u16 version (0x0100 or 0x0300), u32 size of the whole
//           metafile in words, u16 number of object slots, u32 size of the
//           largest record in words, u16 unused
//   record: u32 size in words (at least 3, header words included), u16
//           function, then the parameters, in the reverse order of the
//           call's arguments (y before x, bottom before top)
//
// The function's high byte is the count of parameter words of its plain
// form. The records end with the one of function 0, or with the header's
// size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/little_endian.h"

namespace platform::gdi_detail {
enum WmfFunction : uint16_t {
  META_EOF = 0x0000,
  META_REALIZEPALETTE = 0x0035,
  META_SAVEDC = 0x001E,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_RESTOREDC = 0x0127,
  META_INVERTREGION = 0x012A,
  META_PAINTREGION = 0x012B,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_FILLREGION = 0x0228,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_FRAMEREGION = 0x0429,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_ESCAPE = 0x0626,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_STRETCHDIB = 0x0F43,
};

// Byte offsets in the header.
enum WmfHeaderOffset : uint32_t {
  kWmfType = 0,
  kWmfHeaderWords = 2,
  kWmfVersion = 4,
  kWmfSizeWords = 6,
  kWmfObjects = 10,
  kWmfLargestRecord = 12,
  kWmfMembers = 16,
  kWmfHeaderBytes = 18,
};

// The largest Windows metafile taken in: a file or a picture of more is
// refused before it is read.
constexpr size_t kMaxWinMetaFileBytes = size_t(16) << 20;

// What the converter needs of the header, checked against the bytes.
struct WmfHeader {
  uint32_t bytes = 0;    // of the metafile, the header included: records are read up to here
  uint16_t objects = 0;  // object slots
};
// False when the header is not one of a Windows metafile, or its size is
// past the bytes given.
[[nodiscard]] bool ReadWmfHeader(const uint8_t *bits, size_t size, WmfHeader *header);

// One record: its function and its parameter words. Each read of a word
// past the record answers 0; callers check Has first.
class WmfRecord {
 public:
  WmfRecord() = default;
  WmfRecord(uint16_t function, const uint8_t *params, uint32_t words)
      : function_(function), params_(params), words_(words) {}
  uint16_t Function() const { return function_; }
  uint32_t Words() const { return words_; }
  bool Has(uint64_t words) const { return words <= words_; }
  uint16_t U16(uint32_t i) const { return i < words_ ? LoadLittle16(params_ + 2 * size_t(i)) : 0; }
  int16_t S16(uint32_t i) const { return int16_t(U16(i)); }
  // Two words, the low one first.
  uint32_t U32(uint32_t i) const { return uint32_t(U16(i)) | uint32_t(U16(i + 1)) << 16; }
  // The parameter bytes from word i on (empty past the end).
  const uint8_t *BytesAt(uint32_t i) const { return params_ + 2 * size_t(i < words_ ? i : words_); }
  size_t BytesFrom(uint32_t i) const { return i < words_ ? 2 * size_t(words_ - i) : 0; }

 private:
  uint16_t function_ = 0;
  const uint8_t *params_ = nullptr;
  uint32_t words_ = 0;
};

// The records of a metafile whose header ReadWmfHeader accepted, in order.
class WmfRecords {
 public:
  WmfRecords(const uint8_t *bits, const WmfHeader &header) : bits_(bits), end_(header.bytes) {}
  enum class Step { kRecord, kEnd, kBad };
  // kEnd at the end-of-file record or the header's size; kBad for a record
  // shorter than its own header or running past the metafile.
  Step Next(WmfRecord *record);

 private:
  const uint8_t *bits_;
  size_t end_;
  size_t at_ = kWmfHeaderBytes;
};
}  // namespace platform::gdi_detail
