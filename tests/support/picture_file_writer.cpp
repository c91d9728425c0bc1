/*
 * Builds picture files in memory, field by field in little-endian order, including deliberately
 * damaged ones. Sizes and offsets are worked out before the bytes they describe are appended, so
 * the headers always describe the whole file. The damage is applied apart from that: a bitmap
 * loses its tail at the end, and a clipboard entry has only its stored length and offset shifted.
 */
#include "tests/support/picture_file_writer.h"

#include <cstdlib>

namespace picture_file_writer {
namespace {
void Put16(Bytes *out, uint32_t v) { out->insert(out->end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes *out, uint32_t v) {
  out->insert(out->end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
}  // namespace

Bytes WriteBmp(const Bmp &bmp) {
  const int32_t rows = std::abs(bmp.height);
  // Rounds up to whole 32-bit units: 3 pixels of 8 bits give (24 + 31) / 32 * 4 = 4 bytes. The
  // 64-bit product keeps wide rows from overflowing.
  const uint32_t rowBytes = uint32_t((int64_t(bmp.width) * bmp.depth + 31) / 32 * 4);
  const uint32_t entry = bmp.headerSize == 12 ? 3 : 4;
  const uint32_t bitsAt = 14 + uint32_t(bmp.headerSize) + entry * uint32_t(bmp.colours.size());
  Bytes out{'B', 'M'};
  Put32(&out, bitsAt + rowBytes * uint32_t(rows));
  Put32(&out, 0);
  Put32(&out, bitsAt);
  if (bmp.headerSize == 12) {
    Put32(&out, 12);
    Put16(&out, uint32_t(bmp.width));
    Put16(&out, uint32_t(bmp.height));
    Put16(&out, 1);
    Put16(&out, uint32_t(bmp.depth));
  } else {
    Put32(&out, 40);
    Put32(&out, uint32_t(bmp.width));
    Put32(&out, uint32_t(bmp.height));
    Put16(&out, 1);
    Put16(&out, uint32_t(bmp.depth));
    Put32(&out, bmp.compression);
    Put32(&out, rowBytes * uint32_t(rows));
    Put32(&out, 2835);
    Put32(&out, 2835);
    Put32(&out, uint32_t(bmp.colours.size()));
    Put32(&out, 0);
  }
  for (uint32_t c : bmp.colours) {
    out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    if (entry == 4) out.push_back(0);
  }
  for (int32_t stored = 0; stored < rows; ++stored) {
    // Bottom row first unless the height is negative.
    const int32_t y = bmp.height < 0 ? stored : rows - 1 - stored;
    Bytes row(rowBytes, 0);
    for (int32_t x = 0; x < bmp.width; ++x) {
      const uint32_t p = bmp.pixels[size_t(y) * size_t(bmp.width) + size_t(x)];
      if (bmp.depth > 8) {
        // Little-endian pixel values (B, G, R at 24 bits).
        for (int b = 0; b < bmp.depth / 8; ++b) row[size_t(x * (bmp.depth / 8) + b)] = uint8_t(p >> (8 * b));
      } else {
        const int bit = x * bmp.depth;
        // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 shifts by 4 and pixel 1 by
        // 0, sharing a byte.
        row[size_t(bit / 8)] |= uint8_t(p << (8 - bmp.depth - bit % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  // The header still gives the full size, so a reader meets data that end early.
  out.resize(out.size() - size_t(bmp.dropTail));
  return out;
}

Bytes WriteClipFile(uint16_t id, const std::vector<ClipEntry> &entries) {
  const bool old = id == 50000;
  const uint32_t entrySize = old ? 89 : 172;
  Bytes out;
  Put16(&out, id);
  Put16(&out, uint32_t(entries.size()));
  uint32_t dataAt = 4 + entrySize * uint32_t(entries.size());
  for (const ClipEntry &e : entries) {
    const size_t start = out.size();
    if (old)
      Put16(&out, e.format);
    else
      Put32(&out, e.format);
    Put32(&out, uint32_t(int64_t(e.data.size()) + e.lengthDelta));
    Put32(&out, dataAt + e.offsetDelta);
    // Zeros fill the name field up to the fixed entry size, after 10 bytes of fields in the old
    // form or 12 in the newer.
    out.resize(start + entrySize, 0);
    // Advances by the real length, so one entry's deltas do not disturb the offsets of the next.
    dataAt += uint32_t(e.data.size());
  }
  for (const ClipEntry &e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

Bytes MetaFilePict(const Bytes &windowsMetafile) {
  Bytes out;
  Put16(&out, 8);
  Put16(&out, 3000);
  Put16(&out, 3000);
  Put16(&out, 0);
  out.insert(out.end(), windowsMetafile.begin(), windowsMetafile.end());
  return out;
}

}  // namespace picture_file_writer
