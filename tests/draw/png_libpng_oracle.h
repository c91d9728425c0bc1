// libpng as the tests' oracle for PNG: pictures written with it in memory,
// and what it decodes them to, one byte a sample.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

namespace png_oracle {
using Bytes = std::vector<uint8_t>;

// An image as PNG stores it: packed rows of samples (16-bit ones high byte
// first), top row first.
struct PngPicture {
  uint32_t width = 0, height = 0;
  int bitDepth = 8, colourType = 0;
  bool interlaced = false;
  std::vector<Bytes> rows;
  std::vector<std::array<uint8_t, 3>> palette;
};

// Rows of pseudo-random bytes for the picture's size, colour type and bit
// depth (seeded, so each run writes the same picture); indexed pictures
// get a palette of 2^depth colours.
PngPicture RandomPicture(uint32_t width, uint32_t height, int bitDepth, int colourType, bool interlaced, uint32_t seed);
// The picture as libpng writes it at the zlib level with the given filters.
Bytes WriteWithLibpng(const PngPicture &picture, int level = 6, int filters = PNG_ALL_FILTERS);

// What libpng decodes: channels bytes a pixel (samples below 8 bits as
// their values, 16-bit samples as their high bytes), top row first; and
// the palette as 0x00RRGGBB.
struct LibpngSamples {
  uint32_t width = 0, height = 0;
  int channels = 0;
  Bytes samples;
  std::vector<uint32_t> palette;
};
// False when libpng refuses the data.
bool ReadWithLibpng(const Bytes &png, LibpngSamples *out);
}  // namespace png_oracle
