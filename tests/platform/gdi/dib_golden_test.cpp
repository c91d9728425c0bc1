// A 4 x 2 image at every depth, its bytes written by hand (40-byte header,
// rows padded to 4 bytes, bottom row first): read into a bitmap it gives
// the pixels written beside it, and read back it gives the same bytes.
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"

namespace dib_golden_test {
using namespace platform;
using dib_bytes::Bytes;
using gdi_test_kit::Canvas;
using DibGoldenTest = gdi_test_kit::GdiTest;

// Pairs row bytes with the pixels they stand for. The two are in opposite row orders, so the first
// half of `rows` belongs to pixels[1] and the second half to pixels[0]. An empty `table` marks a
// depth whose pixels hold their colours directly.
struct Golden {
  const char *what;
  uint16_t bitCount;
  std::vector<uint32_t> table;  // the used colours, 0x00RRGGBB
  Bytes rows;                   // bottom row first
  uint32_t pixels[2][4];        // top row first
};

// At 1 bit the bottom row 0x90 is 1001 from the highest bit down, so white, black, black, white.
// At 5-5-5 the bytes 0x10, 0x42 make 0x4210, 16 in every channel, widened to 16 << 3 | 16 >> 2 =
// 0x84. Padding and unused bits are zero here because the rows read back are compared whole.
const Golden kGoldens[] = {
    {"1 bit",
     1,
     {0x000000, 0xFFFFFF},
     {0x90, 0, 0, 0, /* top: */ 0x60, 0, 0, 0},
     {{0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}, {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}}},
    {"4 bits",
     4,
     {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
     {0x32, 0x10, 0, 0, /* top: */ 0x12, 0x30, 0, 0},
     {{0xFF0000, 0x00FF00, 0x0000FF, 0x000000}, {0x0000FF, 0x00FF00, 0xFF0000, 0x000000}}},
    {"8 bits",
     8,
     {0xFFFFFF, 0x808080, 0xFF00FF},
     {2, 1, 0, 2, /* top: */ 0, 1, 2, 1},
     {{0xFFFFFF, 0x808080, 0xFF00FF, 0x808080}, {0xFF00FF, 0x808080, 0xFFFFFF, 0xFF00FF}}},
    {"16 bits (5-5-5)",
     16,
     {},
     {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, /* top: */ 0x00, 0x00, 0x10, 0x42, 0x1F, 0x7C, 0xFF, 0x03},
     {{0x000000, 0x848484, 0xFF00FF, 0x00FFFF}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}}},
    {"24 bits",
     24,
     {},
     {0x56,
      0x34,
      0x12,
      0xEF,
      0xCD,
      0xAB,
      0x00,
      0x00,
      0x00,
      0xFF,
      0xFF,
      0xFF,
      /* top: */ 0x03,
      0x02,
      0x01,
      0x80,
      0x80,
      0x80,
      0x00,
      0x00,
      0xFF,
      0x00,
      0xFF,
      0x00},
     {{0x010203, 0x808080, 0xFF0000, 0x00FF00}, {0x123456, 0xABCDEF, 0x000000, 0xFFFFFF}}},
    {"32 bits",
     32,
     {},
     {0x30,
      0x20,
      0x10,
      0,
      0,
      0,
      0,
      0,
      0x99,
      0x88,
      0x77,
      0,
      0xFF,
      0xFF,
      0xFF,
      0,
      /* top: */ 0x01,
      0,
      0,
      0,
      0,
      0x01,
      0,
      0,
      0,
      0,
      0x01,
      0,
      0x7F,
      0x7F,
      0x7F,
      0},
     {{0x000001, 0x000100, 0x010000, 0x7F7F7F}, {0x102030, 0x000000, 0x778899, 0xFFFFFF}}},
};

// The header block: header and colour table.
Bytes HeaderOf(const Golden &g) {
  dib_bytes::Fields f;
  f.bitCount = g.bitCount;
  // The exact row size has to stand here, since the header that GetDIBits fills in is later
  // compared with this one byte for byte.
  f.imageSize = uint32_t(g.rows.size());
  f.used = uint32_t(g.table.size());
  Bytes block = dib_bytes::InfoHeader(f);
  dib_bytes::PutTable(block, g.table);
  return block;
}

TEST_F(DibGoldenTest, EachDepthReadsIntoKnownPixelsAndWritesBackTheSameBytes) {
  for (const Golden &g : kGoldens) {
    SCOPED_TRACE(g.what);
    // No golden pixel is 0x5A5A5A, so a pixel that SetDIBits leaves alone fails the comparison.
    Canvas canvas(4, 2, 0x5A5A5A);
    const HBITMAP bitmap = HBITMAP(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
    const Bytes header = HeaderOf(g);
    const auto *info = reinterpret_cast<const BITMAPINFO *>(header.data());
    ASSERT_EQ(SetDIBits(canvas.dc(), bitmap, 0, 2, g.rows.data(), g.rows.size(), info, header.size(), DIB_RGB_COLORS),
              2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, y), g.pixels[y][x]) << "pixel " << x << ", " << y;

    // At 4 and 8 bits the table read back comes from the selected palette. The 1-bit table is
    // already black and white and is expected back without one.
    const HPALETTE palette = g.bitCount > 1 && !g.table.empty() ? dib_bytes::PaletteOf(g.table) : 0;
    const HPALETTE previous = palette ? SelectPalette(canvas.dc(), palette, false) : 0;
    Bytes asked = header;
    dib_bytes::Set32(asked, 20, 0);  // the image size is answered
    // Overwrites the colour table, so a match with `header` proves that GetDIBits wrote every
    // entry, its zero fourth byte included. Without a table the range is empty.
    std::fill(asked.begin() + 40, asked.end(), 0xEE);
    Bytes rows(g.rows.size(), 0xEE);
    EXPECT_EQ(GetDIBits(canvas.dc(), bitmap, 0, 2, rows.data(), rows.size(),
                        reinterpret_cast<BITMAPINFO *>(asked.data()), asked.size(), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(asked, header);
    EXPECT_EQ(rows, g.rows);
    // The previous palette goes back first, so that the new one is no longer selected when it is
    // deleted.
    if (palette) {
      SelectPalette(canvas.dc(), previous, false);
      DeleteObject(palette);
    }
  }
}
}  // namespace dib_golden_test
