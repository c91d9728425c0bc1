// Chunk streams (PNG, MNG, JNG) with their CRCs made right, so that a
// fuzzer's mutations reach past the decoder's CRC check.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Rewrites the CRC of each chunk, after the 8-byte signature, that lies
// whole in the block.
inline void MakeCrcsRight(std::vector<uint8_t> &block) {
  size_t at = 8;
  while (block.size() >= at + 12) {
    const uint32_t length =
        uint32_t(block[at]) << 24 | uint32_t(block[at + 1]) << 16 | uint32_t(block[at + 2]) << 8 | block[at + 3];
    if (length > block.size() - at - 12) return;
    const uint32_t crc = uint32_t(crc32(0, block.data() + at + 4, uInt(length + 4)));
    uint8_t *out = block.data() + at + 8 + length;
    out[0] = uint8_t(crc >> 24), out[1] = uint8_t(crc >> 16), out[2] = uint8_t(crc >> 8), out[3] = uint8_t(crc);
    at += 12 + size_t(length);
  }
}
