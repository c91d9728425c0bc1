// Bitmap records of pictures written by hand, field by field, from the
// picture format, and the PNGs they carry written chunk by chunk (CRCs by
// zlib's crc32, deflate streams worked out bit by bit in the comments).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/draw/png_fixture.h"

namespace picture_bitmap_golden {
using png_fixture::Bytes;

inline void Be16(Bytes *out, int32_t v) { out->insert(out->end(), {uInt8(v >> 8), uInt8(v)}); }
inline void Be32(Bytes *out, int32_t v) {
  out->insert(out->end(), {uInt8(uint32_t(v) >> 24), uInt8(uint32_t(v) >> 16), uInt8(uint32_t(v) >> 8), uInt8(v)});
}
inline void Append(Bytes *out, const Bytes &more) { out->insert(out->end(), more.begin(), more.end()); }

// A record: u16 opcode, i32 data size, the data.
inline Bytes Record(int32_t opcode, const Bytes &data) {
  Bytes out;
  Be16(&out, opcode);
  Be32(&out, int32_t(data.size()));
  Append(&out, data);
  return out;
}
// The length word (machine order) and the records.
inline Bytes Picture(const std::vector<Bytes> &records) {
  Bytes body;
  for (const Bytes &r : records) Append(&body, r);
  Bytes out(4);
  const int32_t length = int32_t(body.size());
  std::memcpy(out.data(), &length, 4);
  Append(&out, body);
  return out;
}

// The fields every bitmap record starts with: P, the rect, the depth, the
// two colours and the count field, then the flags word when the count
// field is not 0.
inline Bytes BitmapHead(int32_t pixelSize, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t depth,
                        uint32_t fore, uint32_t back, int16_t countField, int16_t flags = int16_t(0x8000)) {
  Bytes out;
  Be32(&out, pixelSize);
  for (int16_t v : {top, left, bottom, right}) Be16(&out, v);
  Be16(&out, depth);
  Be32(&out, int32_t(fore));
  Be32(&out, int32_t(back));
  Be16(&out, countField);
  if (countField) Be16(&out, flags);
  return out;
}
// A stored colour table entry {number, red, green, blue}, components
// the 8-bit value times 257.
inline void TableEntry(Bytes *out, int32_t number, uint32_t rgb) {
  Be16(out, number);
  Be16(out, int32_t((rgb >> 16) & 0xFF) * 257);
  Be16(out, int32_t((rgb >> 8) & 0xFF) * 257);
  Be16(out, int32_t(rgb & 0xFF) * 257);
}

// The picture of the golden: one 4 x 2 8-bit bitmap at {10, 20, 12, 24}
// whose table has 256 greys (entry i = i, i, i), rows 00 01 02 03 and
// 03 02 01 00, followed by a DPaintRect {1, 2, 3, 4}. Data size
// 26 + 256 x 8 + 8 = 2082.
inline Bytes GoldenBitmapData() {
  Bytes data = BitmapHead(8, 10, 20, 12, 24, 8, 0x000000, 0xFFFFFF, 255);
  for (int32_t i = 0; i < 256; ++i) TableEntry(&data, i, uint32_t(i) * 0x010101);
  Append(&data, {0x00, 0x01, 0x02, 0x03, 0x03, 0x02, 0x01, 0x00});
  return data;
}
inline const Bytes kPaintRect = Record(10, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04});

inline Bytes GoldenPicture() { return Picture({Record(29, GoldenBitmapData()), kPaintRect}); }

// The PNG the writer makes of the golden's pixels: IHDR 4 x 2, 8 bits,
// indexed; PLTE of the 256 greys; IDAT holding the zlib stream of the
// rows behind filter bytes 0: 00 00 01 02 03 00 03 02 01 00. At zlib's
// default level these ten bytes, which hold no repeat of three, go in one
// final block of fixed codes: the bits 1 (last), 1 0 (type 1), then each
// byte v as the 8-bit code 0x30 + v written from its high bit, then the
// 7 zero bits of the end code, packed from the low bit of each byte:
// 63 60 60 64 62 66 60 66 62 64 00 00. Header 78 9C (default level);
// Adler-32 of the bytes: a = 1 + 12 = 13, b = 1+1+2+4+7+7+10+12+13+13 =
// 70, stored as 00 46 00 0D. 8 + 25 + 780 + 30 + 12 = 855 bytes.
inline Bytes GoldenPng() {
  Bytes palette;
  for (int32_t i = 0; i < 256; ++i) palette.insert(palette.end(), {uInt8(i), uInt8(i), uInt8(i)});
  return png_fixture::Png({
      png_fixture::Ihdr(4, 2, 8, 3),
      png_fixture::Chunk("PLTE", palette),
      png_fixture::Chunk("IDAT", {0x78, 0x9C, 0x63, 0x60, 0x60, 0x64, 0x62, 0x66, 0x60, 0x66, 0x62, 0x64, 0x00, 0x00,
                                  0x00, 0x46, 0x00, 0x0D}),
      png_fixture::Chunk("IEND", {}),
  });
}

// The golden compressed: P = -855, the fields and flags word kept, the PNG
// at data offset 26 and one padding byte (26 + 855 rounded up to even =
// 882), the DPaintRect unchanged after it.
inline Bytes GoldenCompressedPicture() {
  const Bytes png = GoldenPng();
  Bytes data = BitmapHead(-int32_t(png.size()), 10, 20, 12, 24, 8, 0x000000, 0xFFFFFF, 255);
  Append(&data, png);
  data.push_back(0);
  return Picture({Record(29, data), kPaintRect});
}

// The PNG of the codec's own golden: 2 x 1 8-bit indexed, indices 0 and 1
// of a palette red, blue, its data in one stored deflate block (zlib
// stream 78 01 | 01 03 00 FC FF | 00 00 01 | 00 04 00 02). 89 bytes.
inline Bytes StoredBlockPng() {
  return png_fixture::Png({
      png_fixture::Ihdr(2, 1, 8, 3),
      png_fixture::Chunk("PLTE", {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}),
      png_fixture::Chunk("IDAT", {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02}),
      png_fixture::Chunk("IEND", {}),
  });
}

}  // namespace picture_bitmap_golden
