// Random images through SetDIBits and back through GetDIBits at every
// depth, header size, row order and size of colour table, each pixel
// checked against a decoder of the format written here.
#include <random>

#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"

namespace dib_round_trip_test {
using namespace platform;
using dib_bytes::Bytes;
using gdi_test_kit::Canvas;
using DibRoundTripTest = gdi_test_kit::GdiTest;

// A width of 13 also leaves the last byte partly used at 1 bit (13 of 16 bits) and at 4 bits (52
// of 56). Only rows of 32 bits, 52 bytes, end on a 4-byte boundary by themselves.
constexpr int kWidth = 13, kHeight = 5;  // rows of 1, 4 and 24 bits need padding

// One combination to test. A nonzero masks[0] is what the helpers take as the sign of bit fields,
// so red must never be zero when masks are meant.
struct Layout {
  uint16_t bitCount;
  int headerSize;  // 12, 40 or 108
  bool topDown;
  uint32_t used;      // 0: a full table
  uint32_t masks[3];  // bit fields; all 0: none
};

std::string Describe(const Layout &l) {
  return std::to_string(l.bitCount) + " bits, " + std::to_string(l.headerSize) + "-byte header, " +
         (l.topDown ? "top down" : "bottom up") + ", used " + std::to_string(l.used) +
         (l.masks[0] ? ", bit fields" : "");
}

std::vector<Layout> Layouts() {
  std::vector<Layout> out;
  // The 12-byte headers have unsigned sides and no field for used colours, so they come bottom up
  // and with full tables only.
  for (uint16_t bits : {1, 4, 8, 24}) out.push_back({bits, 12, false, 0, {}});
  for (int header : {40, 108})
    for (bool topDown : {false, true}) {
      for (uint16_t bits : {1, 4, 8}) {
        out.push_back({bits, header, topDown, 0, {}});
        // Partly filled tables: 2 / 2 + 1 - 1 = 1 entry at 1 bit, 9 at 4 bits and 129 at 8 bits.
        // Without the subtraction, 1 bit would give 2, the full table again.
        out.push_back({bits, header, topDown, (1u << bits) / 2 + 1 - (bits == 1), {}});
      }
      for (uint16_t bits : {16, 24, 32}) out.push_back({bits, header, topDown, 0, {}});
      out.push_back({16, header, topDown, 0, {0xF800, 0x07E0, 0x001F}});
      out.push_back({32, header, topDown, 0, {0xFF0000, 0x00FF00, 0x0000FF}});
    }
  return out;
}

// Rounds the bits up to whole 32-bit units: 13 pixels of 4 bits are 52 bits, (52 + 31) / 32 = 2
// units, so 8 bytes.
size_t RowBytes(int bitCount) { return size_t((kWidth * bitCount + 31) / 32 * 4); }

Bytes HeaderBlock(const Layout &l, const std::vector<uint32_t> &table) {
  Bytes block;
  if (l.headerSize == 12) {
    block = dib_bytes::CoreHeader(kWidth, kHeight, l.bitCount);
    dib_bytes::PutTable(block, table, true);
    return block;
  }
  dib_bytes::Fields f;
  f.width = kWidth;
  // A negative height is how the format marks rows stored top down.
  f.height = l.topDown ? -kHeight : kHeight;
  f.bitCount = l.bitCount;
  f.compression = l.masks[0] ? BI_BITFIELDS : BI_RGB;
  f.used = l.used;
  for (int i = 0; i < 3; ++i) f.masks[i] = l.masks[i];
  block = dib_bytes::InfoHeader(f, l.headerSize == 108);
  // A 40-byte header has no mask fields, so the masks go between it and the table; the 108-byte
  // header already holds them.
  if (l.headerSize == 40 && l.masks[0])
    for (uint32_t m : l.masks) dib_bytes::Put32(block, m);
  dib_bytes::PutTable(block, table);
  return block;
}

// One channel of `bits` bits widened to 8 by repeating its bits.
uint32_t Widen(uint32_t value, int bits) {
  // Full scale stays full scale: 31 gives 248 | 7 = 255 and 63 gives 252 | 3 = 255. Widths other
  // than 8 and 6 are treated as 5.
  return bits == 8 ? value : bits == 6 ? (value << 2 | value >> 4) : (value << 3 | value >> 2);
}

// The pixel 0x00RRGGBB at x of a row, as the format defines it.
uint32_t Decode(const Layout &l, const std::vector<uint32_t> &table, const uint8_t *row, int x) {
  switch (l.bitCount) {
    case 1:
    case 4:
    case 8: {
      const int perByte = 8 / l.bitCount;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 reads row[1] shifted by 8 -
      // 4 * 1 = 4, the high half, and x = 3 shifts by 0, the low half.
      const unsigned index = row[x / perByte] >> (8 - l.bitCount * (x % perByte + 1)) & ((1u << l.bitCount) - 1);
      // Random rows can hold indexes past a partly filled table, such as 12 with 9 entries; those
      // are expected to be black.
      return index < table.size() ? table[index] : 0;
    }
    case 16: {
      const uint32_t w = uint32_t(row[2 * x] | row[2 * x + 1] << 8);
      if (l.masks[0]) return Widen(w >> 11, 5) << 16 | Widen(w >> 5 & 63, 6) << 8 | Widen(w & 31, 5);
      // In 5-5-5 the top bit belongs to no channel, so red is masked too. The 5-6-5 case needs no
      // mask for red, which reaches the top bit.
      return Widen(w >> 10 & 31, 5) << 16 | Widen(w >> 5 & 31, 5) << 8 | Widen(w & 31, 5);
    }
    case 24: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    default: return uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
  }
}

// The index of the first entry nearest to the pixel.
unsigned Nearest(const std::vector<uint32_t> &table, uint32_t p) {
  unsigned best = 0;
  int bestDistance = INT32_MAX;
  for (unsigned i = 0; i < table.size(); ++i) {
    const int dr = int(table[i] >> 16 & 255) - int(p >> 16 & 255), dg = int(table[i] >> 8 & 255) - int(p >> 8 & 255),
              db = int(table[i] & 255) - int(p & 255);
    // The strict comparison keeps the earliest of equally near entries. The largest distance, 3 *
    // 255 * 255 = 195075, fits an int.
    if (dr * dr + dg * dg + db * db < bestDistance) bestDistance = dr * dr + dg * dg + db * db, best = i;
  }
  return best;
}

// Writes random rows, checks the canvas against Decode, then reads the canvas back and checks that
// result against the canvas rather than the first rows, since unused bits and out-of-range indexes
// need not survive.
TEST_F(DibRoundTripTest, RandomImagesReadAndWriteByTheFormatsDefinition) {
  // A fixed seed repeats the same images on every run, so a failure can be reproduced.
  std::mt19937 random(81);
  for (const Layout &l : Layouts()) {
    SCOPED_TRACE(Describe(l));
    const int entries = l.bitCount > 8 ? 0 : l.used ? int(l.used) : 1 << l.bitCount;
    std::vector<uint32_t> table;
    for (int i = 0; i < entries; ++i) table.push_back(random() & 0xFFFFFF);
    const Bytes header = HeaderBlock(l, table);
    const size_t rowBytes = RowBytes(l.bitCount);
    Bytes rows(rowBytes * kHeight, 0);
    // Fills through the last byte that holds pixels, its spare bits included, so those bits have
    // to be ignored. The padding bytes stay 0.
    for (size_t line = 0; line < kHeight; ++line)
      for (size_t i = 0; i < (size_t(kWidth) * l.bitCount + 7) / 8; ++i) rows[line * rowBytes + i] = uint8_t(random());

    Canvas canvas(kWidth, kHeight, 0x5A5A5A);
    const HBITMAP bitmap = HBITMAP(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
    ASSERT_EQ(SetDIBits(canvas.dc(), bitmap, 0, kHeight, rows.data(), rows.size(),
                        reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS),
              kHeight);
    for (int line = 0; line < kHeight; ++line) {
      const int y = l.topDown ? line : kHeight - 1 - line;
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(canvas.At(x, y), Decode(l, table, rows.data() + size_t(line) * rowBytes, x)) << x << ", " << y;
    }

    // Read back: at 4 and 8 bits through a palette of the table, so the
    // table comes back; at 1 bit the table is black and white.
    const std::vector<uint32_t> outTable = l.bitCount == 1 ? std::vector<uint32_t>{0, 0xFFFFFF} : table;
    const HPALETTE palette = l.bitCount == 4 || l.bitCount == 8 ? dib_bytes::PaletteOf(table) : 0;
    const HPALETTE previous = palette ? SelectPalette(canvas.dc(), palette, false) : 0;
    Bytes asked = header;
    // The filler makes rows or padding that GetDIBits fails to write stand out.
    Bytes back(rows.size(), 0xEE);
    ASSERT_EQ(GetDIBits(canvas.dc(), bitmap, 0, kHeight, back.data(), back.size(),
                        reinterpret_cast<BITMAPINFO *>(asked.data()), asked.size(), DIB_RGB_COLORS),
              kHeight);
    if (palette) {
      SelectPalette(canvas.dc(), previous, false);
      DeleteObject(palette);
    }
    EXPECT_EQ(asked.size(), header.size());
    // The table ends the block, so counting back from the end finds it after any header. With 9
    // entries of 4 bytes in a 76-byte block it starts at 40.
    const size_t tableAt = header.size() - table.size() * (l.headerSize == 12 ? 3 : 4);
    for (size_t i = 0; i < table.size(); ++i) {
      const uint8_t *e = asked.data() + tableAt + i * (l.headerSize == 12 ? 3 : 4);
      EXPECT_EQ(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0], outTable[i]) << "table entry " << i;
    }
    for (int line = 0; line < kHeight; ++line) {
      const uint8_t *row = back.data() + size_t(line) * rowBytes;
      const int y = l.topDown ? line : kHeight - 1 - line;
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t shown = canvas.At(x, y);
        // Up to 8 bits a pixel comes back as the nearest colour of the table. At 1 bit the random
        // colours therefore turn black or white, and black from an out-of-range index becomes the
        // entry nearest to black.
        const uint32_t expected = l.bitCount <= 8 ? outTable[Nearest(outTable, shown)] : shown;
        ASSERT_EQ(Decode(l, outTable, row, x), expected) << x << ", " << y;
        if (l.bitCount <= 8) {
          const int perByte = 8 / l.bitCount;
          // Compares the index itself, because a table with the same colour twice would decode
          // alike from either entry.
          ASSERT_EQ(row[x / perByte] >> (8 - l.bitCount * (x % perByte + 1)) & ((1u << l.bitCount) - 1),
                    Nearest(outTable, shown))
              << "the first of equal entries is taken, at " << x << ", " << y;
        }
      }
      for (size_t i = (size_t(kWidth) * l.bitCount + 7) / 8; i < rowBytes; ++i) EXPECT_EQ(row[i], 0) << "padding";
    }
  }
}

TEST_F(DibRoundTripTest, ScanLinesCountFromTheFirstRowTheBitsHold) {
  // Two bottom-up lines of 24 bits, starting at scan line 1 of 3: the
  // rows of y 1 and 0.
  dib_bytes::Fields f;
  f.width = 1;
  f.height = 3;
  f.bitCount = 24;
  const Bytes header = dib_bytes::InfoHeader(f);
  const Bytes rows = {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0};
  Canvas canvas(1, 3, 0x000000);
  const HBITMAP bitmap = HBITMAP(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
  const auto *info = reinterpret_cast<const BITMAPINFO *>(header.data());
  EXPECT_EQ(SetDIBits(canvas.dc(), bitmap, 1, 5, rows.data(), rows.size(), info, header.size(), DIB_RGB_COLORS), 2)
      << "lines past the image are not counted";
  EXPECT_EQ(canvas.At(0, 2), 0x000000u);
  EXPECT_EQ(canvas.At(0, 1), 0x332211u);
  EXPECT_EQ(canvas.At(0, 0), 0x665544u);
  EXPECT_EQ(SetDIBits(canvas.dc(), bitmap, 3, 1, rows.data(), rows.size(), info, header.size(), DIB_RGB_COLORS), 0);
}
}  // namespace dib_round_trip_test
