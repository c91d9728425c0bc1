// Picture files for the import tests, written straight from their formats:
//
// BMP: 14-byte file header {"BM", u32 file size, u32 0, u32 offset of the
//   bits}, then an info header of 12 bytes {u32 12, u16 width, u16 height,
//   u16 planes 1, u16 bits} or 40 bytes {u32 40, i32 width, i32 height
//   (negative: rows top-down), u16 planes 1, u16 bits, u32 compression,
//   u32 image size, i32 x and y pixels a metre, u32 colours used, u32
//   colours important}, the colour table (B, G, R, and a 0 byte with the
//   40-byte header), then the rows, each padded to 4 bytes, bottom row
//   first unless the height is negative.
// Clipboard files: u16 id, u16 entry count, then the entries from offset 4:
//   id 50000 entries of 89 bytes {u16 format, u32 data length, u32 data
//   offset, 79 bytes of name}; ids 50001 and 50002 entries of 172 bytes
//   {u32 format, u32 length, u32 offset, 160 bytes of name}. The data
//   follow the entries. A Windows metafile (format 3) is stored after an
//   8-byte metafile-picture header {i16 mapping mode, i16 x extent, i16 y
//   extent, u16 0}.
#pragma once

#include <cstdint>
#include <vector>

namespace picture_file_writer {

using Bytes = std::vector<uint8_t>;

struct Bmp {
  int headerSize = 40;            // 12 or 40
  int depth = 8;                  // bits a pixel
  int32_t width = 0, height = 0;  // height < 0: rows top-down
  std::vector<uint32_t> colours;  // 0xRRGGBB, written B, G, R (, 0)
  // Top row first: indices (depth up to 8) or 0xRRGGBB (24 bits), width a row.
  std::vector<uint32_t> pixels;
  uint32_t compression = 0;
  int dropTail = 0;  // bytes cut from the end of the file
};
Bytes WriteBmp(const Bmp &bmp);

struct ClipEntry {
  uint32_t format;
  Bytes data;                // what the entry's offset and length cover
  int32_t lengthDelta = 0;   // added to the stored length
  uint32_t offsetDelta = 0;  // added to the stored offset
};
Bytes WriteClipFile(uint16_t id, const std::vector<ClipEntry> &entries);
// The data of a format-3 entry: the metafile-picture header before the bits.
Bytes MetaFilePict(const Bytes &windowsMetafile);

}  // namespace picture_file_writer
