// Device-independent bitmap headers for tests, written field by field at
// their byte offsets, little-endian, straight from the format's layout:
//   12 bytes: size, u16 width, u16 height, u16 planes, u16 bit count
//   40 bytes: size, i32 width, i32 height, u16 planes, u16 bit count,
//             compression, image size, two resolutions, used colours,
//             important colours
//   108 bytes: the 40, then the red, green, blue and alpha masks, the
//             colour space and its 48 bytes of end points and gamma
// and palettes of a colour table's colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace dib_bytes {
using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes &b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes &b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set32(Bytes &b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + size_t(i)] = uint8_t(v >> (8 * i));
}

struct Fields {
  int32_t width = 4, height = 2;
  uint16_t planes = 1, bitCount = 32;
  uint32_t compression = 0, imageSize = 0, used = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // 108-byte headers
};

inline Bytes CoreHeader(uint16_t width, uint16_t height, uint16_t bitCount) {
  Bytes b;
  Put32(b, 12);
  Put16(b, width);
  Put16(b, height);
  Put16(b, 1);
  Put16(b, bitCount);
  return b;
}

// A 40-byte header, or a 108-byte one when `v4`.
inline Bytes InfoHeader(const Fields &f, bool v4 = false) {
  Bytes b;
  Put32(b, v4 ? 108 : 40);
  Put32(b, uint32_t(f.width));
  Put32(b, uint32_t(f.height));
  Put16(b, f.planes);
  Put16(b, f.bitCount);
  Put32(b, f.compression);
  Put32(b, f.imageSize);
  Put32(b, 2835);  // 72 dots per inch
  Put32(b, 2835);
  Put32(b, f.used);
  Put32(b, 0);
  if (v4) {
    for (uint32_t m : f.masks) Put32(b, m);
    Put32(b, 0x73524742);                      // 'sRGB'
    for (int i = 0; i < 12; ++i) Put32(b, 0);  // end points and gamma
  }
  return b;
}

// Colour table entries B, G, R, 0 (or B, G, R in 12-byte headers) of
// pixels 0x00RRGGBB.
inline void PutTable(Bytes &b, const std::vector<uint32_t> &pixels, bool core = false) {
  for (uint32_t p : pixels) {
    b.push_back(uint8_t(p));
    b.push_back(uint8_t(p >> 8));
    b.push_back(uint8_t(p >> 16));
    if (!core) b.push_back(0);
  }
}
// A palette of the table's colours (0x00RRGGBB), so that a colour table
// read back through it is the one written.
inline platform::HPALETTE PaletteOf(const std::vector<uint32_t> &table) {
  std::vector<uint8_t> bytes(4 + 4 * table.size());
  auto *palette = reinterpret_cast<platform::LOGPALETTE *>(bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = uint16_t(table.size());
  for (size_t i = 0; i < table.size(); ++i)
    palette->palPalEntry[i] = {uint8_t(table[i] >> 16), uint8_t(table[i] >> 8), uint8_t(table[i]), 0};
  return platform::CreatePalette(palette);
}

}  // namespace dib_bytes
