// The stored form of a resource file: a 32-byte header, a data section of
// length-prefixed items and a map {header copy, reserved words, file
// attributes, type list, reference lists, name list}, all big-endian on
// disk. In memory the engine keeps the header and the map in machine order;
// four-character codes and names keep their stored bytes.
#pragma once

#include <cstring>

#include "zr/types.h"

namespace rsrc {

constexpr int32 kHeaderSize = 32;
constexpr int32 kMapFixedSize = 52;  // header copy, two reserved words, attributes, list offsets
constexpr int32 kTypeEntrySize = 12;
constexpr int32 kRefEntrySize = 20;
constexpr int16 kVersion = 3;
constexpr uInt32 kMagic = FourCharTag("RSRC");

// Header fields (also the first 32 bytes of the map).
enum : int32 {
  kHdrMagic = 0,
  kHdrCrLf = 4,
  kHdrVersion = 6,
  kHdrFileType = 8,
  kHdrCreator = 12,
  kHdrMapOffset = 16,
  kHdrMapSize = 20,
  kHdrDataOffset = 24,
  kHdrDataSize = 28,
};
// Map fields after the header copy.
enum : int32 {
  kMapReserved1 = 32,
  kMapReserved2 = 36,
  kMapFileAttrs = 40,
  kMapTypeListOffset = 44,
  kMapNameListOffset = 48,
};
// Fields of a type entry (after the type count) and of a reference entry.
enum : int32 {
  kTypeCode = 0,
  kTypeCountMinus1 = 4,
  kTypeRefListOffset = 8,
  kRefId = 0,
  kRefNameOffset = 4,
  kRefAttrs = 8,
  kRefDataOffset = 12,
  kRefHolder = 16,  // reserved on disk; in memory the resource's holder
};

inline uInt32 Load32(const uInt8 *p) {
  uInt32 v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uInt8 *p, uInt32 v) { std::memcpy(p, &v, 4); }
inline int32 LoadI32(const uInt8 *p) { return int32(Load32(p)); }
inline int16 Load16(const uInt8 *p) {
  int16 v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uInt8 *p, int16 v) { std::memcpy(p, &v, 2); }

// Bytes a data item of n bytes occupies: its length word, the data and
// zero padding to a multiple of 4.
inline uInt32 ItemSize(uInt32 n) { return (n + 7) & ~3u; }

// Converts the header's version and four offsets between the stored order
// and the machine's (the same swap both ways).
void SwapHeader(uInt8 *header);
// True when the 32 bytes (machine order) are a header the engine reads:
// magic "RSRC" and version 2, or version 3 and more with CR LF after the
// magic.
bool IsValidHeader(const uInt8 *header);
// The header of a new, empty file (machine order).
void MakeEmptyHeader(uInt8 *header, uInt32 type, uInt32 creator);

// Converts a stored map of length bytes to machine order, checking every
// count and offset against the length: 0, or 6 for a map that does not
// hold the type list, reference lists and names it describes (the map is
// then left partly converted and must be discarded).
[[nodiscard]] MgErr MapToMachine(uInt8 *map, int32 length);
// Converts a map held in machine order (checked when it was read) to the
// stored order. The reserved fifth word of each reference entry is written
// as 0, so the holders kept there never reach the disk.
void MapToStored(uInt8 *map, int32 length);

}  // namespace rsrc
