// PNG and MNG streams written byte by byte from the formats' definitions:
// chunks of {length, type, data, CRC} (the CRC from zlib), image data as
// rows after filter byte 0 deflated with zlib. Independent of the engine's
// libmng adapter, so each side checks the other.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mng_stream_builder {

inline std::string Be32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline std::string Chunk(const char *type, const std::string &data) {
  const std::string typed = std::string(type, 4) + data;
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size())));
  return Be32(uint32_t(data.size())) + typed + Be32(crc);
}

inline const std::string kPNGSignature("\x89PNG\r\n\x1a\n", 8);
inline const std::string kMNGSignature("\x8aMNG\r\n\x1a\n", 8);

// RGBA pixels, rows from the top, 0xRRGGBBAA each.
using Pixels = std::vector<uint32_t>;

// IHDR, IDAT and IEND of an 8-bit RGBA image (no signature).
inline std::string ImageChunks(int width, int height, const Pixels &pixels) {
  std::string ihdr = Be32(uint32_t(width)) + Be32(uint32_t(height));
  ihdr += std::string{8, 6, 0, 0, 0};  // depth 8, RGBA, deflate, filter 0, not interlaced
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) raw += Be32(pixels[size_t(y * width + x)]);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(raw.data()),
           uLong(raw.size()));
  packed.resize(packedSize);
  return Chunk("IHDR", ihdr) + Chunk("IDAT", packed) + Chunk("IEND", "");
}

inline std::string Png(int width, int height, const Pixels &pixels) {
  return kPNGSignature + ImageChunks(width, height, pixels);
}

// MHDR of a frame of width x height at 1000 ticks a second with the given
// simplicity profile.
inline std::string Mhdr(int width, int height, uint32_t simplicity) {
  return Chunk("MHDR", Be32(uint32_t(width)) + Be32(uint32_t(height)) + Be32(1000) + Be32(0) + Be32(0) + Be32(0) +
                           Be32(simplicity));
}

// FRAM: framing mode 1, no name, the interframe delay set from here on.
inline std::string FramDelay(uint32_t ticks) { return Chunk("FRAM", std::string{1, 0, 2, 0, 0, 0} + Be32(ticks)); }

// DEFI: object id, shown, concrete, placed at (x, y).
inline std::string Defi(uint16_t id, int32_t x, int32_t y) {
  return Chunk("DEFI", std::string{char(id >> 8), char(id), 0, 1} + Be32(uint32_t(x)) + Be32(uint32_t(y)));
}

// LOOP of the nest level and iteration count, and its ENDL.
inline std::string Loop(uint8_t level, uint32_t count) {
  return Chunk("LOOP", std::string(1, char(level)) + Be32(count));
}
inline std::string Endl(uint8_t level) { return Chunk("ENDL", std::string(1, char(level))); }

// An MNG of the frame size and simplicity profile around the chunks.
inline std::string MngOf(int width, int height, uint32_t simplicity, const std::string &chunks) {
  return kMNGSignature + Mhdr(width, height, simplicity) + chunks + Chunk("MEND", "");
}

// An MNG animation of full-frame images, each shown for its delay (ms).
// Simplicity: valid profile, simple features, transparency (bits 0, 1, 3).
inline std::string Mng(int width, int height, const std::vector<Pixels> &frames, const std::vector<uint32_t> &delays) {
  std::string s = kMNGSignature + Mhdr(width, height, 0x0B);
  for (size_t i = 0; i < frames.size(); ++i) s += FramDelay(delays[i]) + ImageChunks(width, height, frames[i]);
  return s + Chunk("MEND", "");
}
}  // namespace mng_stream_builder
