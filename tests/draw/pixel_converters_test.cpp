// The pixel converters against per-pixel oracles written here: every pair
// of depths through ConvertPixelRows at byte-aligned and unaligned
// offsets, ordered dithering of grey ramps, the Bayer matrix, device rows
// to the engine's, and the colour tables of depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using image_fixture::ImageTest;
using Bytes = std::vector<uInt8>;

// A pixel of a row as a colour, read by the rules of host rows: indices
// through the engine's tables, 16 bits x-5-5-5 low byte first with each
// channel widened, 24 bits R, G, B, 32 bits 0, R, G, B.
DColor ReadOracle(const uInt8 *row, int32 x, int32 depth) {
  // Repeating the top bits of a 5-bit channel in the low bits maps 31 to 255 and 0 to 0; a plain
  // shift would stop at 248. 16 gives 128 | 4 = 132. The mask drops the bits of the neighbouring
  // channels, so callers only shift.
  auto widen = [](uInt32 c) { return (c & 31) << 3 | (c & 31) >> 2; };
  switch (depth) {
    case 16: {
      const uInt32 p = row[2 * x] | uInt32(row[2 * x + 1]) << 8;
      return widen(p >> 10) << 16 | widen(p >> 5) << 8 | widen(p);
    }
    case 24: return uInt32(row[3 * x]) << 16 | uInt32(row[3 * x + 1]) << 8 | row[3 * x + 2];
    case 32: return uInt32(row[4 * x + 1]) << 16 | uInt32(row[4 * x + 2]) << 8 | row[4 * x + 3];
    default: {
      // Packed pixels run from the high bits down. At depth 4, pixel 0 gets shift 4 and pixel 1
      // shift 0; at depth 1, pixel 3 gets shift 8 - 4 = 4.
      const int32 perByte = 8 / depth, shift = 8 - depth * (x % perByte + 1);
      return MIndexToDColor(row[x / perByte] >> shift & ((1 << depth) - 1), depth);
    }
  }
}

// Not the exact inverse of ReadOracle: 16-bit pixels are written high byte first here but read low
// byte first there, since the converter's 16-bit output has the other byte order.
void WriteOracle(uInt8 *row, int32 x, int32 depth, DColor c) {
  const uInt8 r = uInt8(c >> 16), g = uInt8(c >> 8), b = uInt8(c);
  switch (depth) {
    case 16: {
      // Each channel is cut to its top five bits without rounding, so 0xFF becomes 31 and 0x07
      // becomes 0.
      const uInt32 p = uInt32(r >> 3) << 10 | uInt32(g >> 3) << 5 | b >> 3;
      row[2 * x] = uInt8(p >> 8), row[2 * x + 1] = uInt8(p);
      return;
    }
    case 24: row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b; return;
    case 32: row[4 * x] = 0, row[4 * x + 1] = r, row[4 * x + 2] = g, row[4 * x + 3] = b; return;
    default: {
      const int32 perByte = 8 / depth, shift = 8 - depth * (x % perByte + 1);
      const uInt8 mask = uInt8(((1 << depth) - 1) << shift);
      // Only the bits under the mask change. The neighbours in the byte, and the fill bits after
      // the last pixel, have to survive because the test compares whole buffers.
      row[x / perByte] = uInt8((row[x / perByte] & ~mask) | (DColorToMIndex(c, depth) << shift & mask));
    }
  }
}

// Indexed rows are rounded up to whole 16-bit words: 13 pixels take 2 bytes at 1 bit, 67 / 16 * 2
// = 8 at 4 bits and 14 at 8 bits. Deeper rows are left unpadded, so 13 pixels at 24 bits take 39
// bytes.
int32 RowBytesOf(int32 width, int32 depth) {
  return depth == 16 ? 2 * width : depth == 24 ? 3 * width : depth == 32 ? 4 * width : (width * depth + 15) / 16 * 2;
}

TEST_F(ImageTest, ConvertPixelRowsBetweenEveryPairOfDepths) {
  const int32 kDepths[] = {1, 4, 8, 16, 24, 32};
  // Rect fields run top, left, bottom, right, so this covers columns 20 to 32 and rows 10 to 15.
  const Rect source{10, 20, 16, 33};                            // 13 x 6
  // Pixel 3 starts inside a byte at 1 and 4 bits (bits 3 and 12), while pixel 8 starts on a byte
  // at all the depths. Both rects also begin one row below the source's top, so the row offset is
  // exercised too.
  const Rect kWanted[] = {{11, 23, 15, 30}, {11, 28, 14, 33}};  // from pixel 3 and from pixel 8
  for (int32 from : kDepths) {
    // Two bytes beyond the packed row make the stride differ from the row's own size, so a
    // converter that derived its own stride would drift after the first row.
    const int32 stride = RowBytesOf(13, from) + 2;
    Bytes rows(size_t(stride) * 6);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uInt8(i * 89 + from);
    for (int32 to : kDepths) {
      for (const Rect &wanted : kWanted) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " from pixel " +
                     std::to_string(wanted.left - source.left));
        const int32 width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
        const int32 rowBytes = RowBytesOf(width, to) + 4;
        // Both buffers start with the same fill, and each row has four spare bytes. A byte written
        // past the wanted pixels therefore shows up as a difference.
        Bytes expected(size_t(rowBytes) * size_t(height), 0xC3), made = expected;
        const int32 firstPixel = wanted.left - source.left;
        const uInt8 *first = rows.data() + (wanted.top - source.top) * stride;
        for (int32 y = 0; y < height; ++y) {
          // Equal depths on a byte boundary are a byte copy, not a pixel conversion. For 16 to 16
          // this branch is taken at both offsets and keeps the source's byte order, which
          // WriteOracle would swap.
          if (from == to && firstPixel * from % 8 == 0) {
            // Whole bytes are copied as far as either row reaches.
            const int32 start = firstPixel * from / 8, n = std::min(rowBytes, stride - start);
            std::memcpy(&expected[size_t(y * rowBytes)], first + y * stride + start, size_t(n));
          } else {
            for (int32 x = 0; x < width; ++x)
              WriteOracle(&expected[size_t(y * rowBytes)], x, to, ReadOracle(first + y * stride, firstPixel + x, from));
          }
        }
        // The converter gets the start of the whole source and both rects, and has to find the
        // first wanted row and pixel itself; the oracle did that through first and firstPixel.
        ConvertPixelRows(rows.data(), made.data(), &source, &wanted, from, to, stride, rowBytes);
        EXPECT_EQ(made, expected);
      }
    }
  }
}

TEST_F(ImageTest, ConvertPixelRowsTakes15As16AndRefusesUnknownDepths) {
  const Rect rect{0, 0, 1, 4};
  const Bytes rows{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xFF, 0x7F};  // blue, green, red, white
  Bytes made(16, 0), as16(16, 0);
  // Depth 15 has to give the same bytes as depth 16. The literal below then pins the values
  // themselves, so both being wrong in the same way would still fail.
  ConvertPixelRows(rows.data(), made.data(), &rect, &rect, 15, 32, 8, 16);
  ConvertPixelRows(rows.data(), as16.data(), &rect, &rect, 16, 32, 8, 16);
  EXPECT_EQ(made, as16);
  EXPECT_EQ(made, (Bytes{0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
  const struct {
    int32 from, to;
    const char *said;
  } kCases[] = {{12, 8, "What color depth is this?"}, {8, 12, "What dest depth is this?"}, {2, 0, "What dest"}};
  for (const auto &c : kCases) {
    Bytes out(16, 0x99);
    const std::string output =
        CaptureDebugOutput([&] { ConvertPixelRows(rows.data(), out.data(), &rect, &rect, c.from, c.to, 8, 16); });
    // The text is matched as a substring, so it may stand anywhere in the captured output.
    EXPECT_NE(output.find(c.said), std::string::npos) << output;
    EXPECT_EQ(out, Bytes(16, 0x99));
  }
  // A wanted rect outside the source's rows reads nothing.
  const Rect outside{0, 2, 1, 6};
  Bytes out(16, 0x99);
  // The wanted columns 2 to 5 overlap the source's 0 to 3 in two pixels, yet not even those two
  // are converted: the call leaves the whole buffer as it was.
  ConvertPixelRows(rows.data(), out.data(), &rect, &outside, 16, 32, 8, 16);
  EXPECT_EQ(out, Bytes(16, 0x99));
}

// The matrix thresholds of pixel (x, y), as the rules give them for scale
// 256.
constexpr uInt8 kBayer[16] = {0, 192, 48, 240, 128, 64, 176, 112, 32, 224, 16, 208, 160, 96, 144, 80};

TEST_F(ImageTest, BayerMatrixAndGreys) {
  uInt8 matrix[16];
  MakeBayerMatrix(matrix, 256);
  EXPECT_EQ(Bytes(matrix, matrix + 16), Bytes(kBayer, kBayer + 16));
  MakeBayerMatrix(matrix, 128);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], kBayer[i] / 2) << i;
  MakeBayerMatrix(matrix, 100);
  // The product is taken before the division and truncated: 48 * 100 / 256 is 18, from 18.75.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], kBayer[i] * 100 / 256) << i;

  const DColor colours[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  uInt8 greys[6];
  DColorsToGrays(colours, greys, 6);
  // The grey is a sum of separately truncated shares: red / 4 + red / 8 + green / 2 + blue / 8.
  // White therefore reaches 63 + 31 + 127 + 31 = 252, not 255.
  EXPECT_EQ(Bytes(greys, greys + 6), (Bytes{252, 0, 63 + 31, 127, 31, 64 + 32 + 16 + 16}));
  // Each 16-bit component gives its high byte, so 0x00FF becomes 0 and 0x1234 becomes 0x12. The
  // leading field, 9 or 0, has no part in the result.
  const ColorSpec specs[] = {{9, 0x1234, 0xABCD, 0xFF00}, {0, 0xFFFF, 0x0000, 0x00FF}};
  DColor converted[2];
  ColorSpecsToDColors(specs, 2, converted);
  EXPECT_EQ(converted[0], 0x12ABFFu);
  EXPECT_EQ(converted[1], 0xFF0000u);
}

TEST_F(ImageTest, DitherOfGreyRampsAgainstTheMatrix) {
  const int32 width = 13, height = 9, destinationRowBytes = 2;
  std::vector<DColor> table(256);
  for (uInt32 i = 0; i < 256; ++i) table[i] = i << 16 | i << 8 | i;
  // Row sizes are for 13 pixels: 39 bytes at 24 bits, 14 at 8 bits and 8 at 4 bits. The run with
  // 200 colours makes some indices fall past the table.
  const struct { int32 depth, sourceRowBytes, count; } kCases[] = {{24, 39, 0}, {8, 14, 256}, {8, 14, 200}, {4, 8, 16}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::to_string(c.depth) + " bits, " + std::to_string(c.count) + " colours");
    // Ramps: grey values at 24 bits, indices of a grey table below.
    Bytes source(size_t(c.sourceRowBytes) * height);
    for (int32 y = 0; y < height; ++y)
      for (int32 x = 0; x < width; ++x) {
        // The cast wraps the ramp at 256. At x = 4, y = 0 the level is 76 * 3 = 228, which is a
        // grey with 256 colours but past the end with 200.
        const uInt8 level = uInt8((x * 19 + y * 7) * (c.depth == 4 ? 1 : 3));
        uInt8 *row = &source[size_t(y * c.sourceRowBytes)];
        if (c.depth == 24) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = level;
        if (c.depth == 8) row[x] = level;
        // The even pixel sets the whole byte and the odd one fills its low half, so x has to run
        // upwards.
        if (c.depth == 4) row[x / 2] = uInt8(x % 2 ? (row[x / 2] & 0xF0) | (level & 0xF) : (level & 0xF) << 4);
      }
    std::vector<DColor> colours = table;
    // Multiplying by 17 repeats the nibble, spreading 16 entries evenly from 0x00 to 0xFF; index 5
    // becomes 0x555555.
    if (c.depth == 4)
      for (uInt32 i = 0; i < 16; ++i) colours[i] = (i * 17) * 0x010101;
    Bytes expected(size_t(destinationRowBytes) * height, 0);
    for (int32 y = 0; y < height; ++y)
      for (int32 x = 0; x < width; ++x) {
        const uInt8 *row = &source[size_t(y * c.sourceRowBytes)];
        uInt32 grey = 0, column = uInt32(x % 4);
        if (c.depth == 24) {
          grey = row[3 * x + 2] / 8 + row[3 * x + 1] / 2 + row[3 * x] / 8 + row[3 * x] / 4;
        } else {
          const uInt32 index = c.depth == 8 ? row[x] : x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
          const DColor k = int32(index) < c.count ? colours[index] : 0;  // past the table: black
          // These are the 24-bit weights above, taken from a packed colour. Each mask removes bits
          // shifted in from the next channel: k >> 9 & 0x7F is green / 2.
          grey = (k >> 9 & 0x7F) + (k >> 18 & 0x3F) + (k >> 19 & 0x1F) + (k >> 3 & 0x1F);
          if (c.depth == 4) column = uInt32(x & ~1) % 4;  // both pixels of a byte against the first's
        }
        // A set bit is a dark dot. Grey 0 sets the bit at each threshold, even 0; grey 252 sets
        // none, as the largest threshold is 240; grey 128 sets 8 of the 16.
        if (kBayer[(y % 4) * 4 + int32(column)] >= grey) expected[size_t(y * 2 + x / 8)] |= uInt8(0x80 >> (x % 8));
      }
    // The expected rows start at 0 and these at 0xAA, so the three spare bits after pixel 13 must
    // be cleared by the call.
    Bytes made(expected.size(), 0xAA);
    DitherToBW(c.depth, source.data(), made.data(), width, height, colours.data(), c.count);
    EXPECT_EQ(made, expected);
  }
  Bytes untouched(4, 0xAA);
  const Bytes source(16, 0);
  DitherToBW(16, source.data(), untouched.data(), 4, 2, nullptr, 0);
  EXPECT_EQ(untouched, Bytes(4, 0xAA)) << "no other depth";
}

TEST_F(ImageTest, DeviceRowsBecomeTheEnginesRows) {
  // Two rows of 8 bytes: 3 pixels at 4 and 8 bits, 2 at 24 and 32 bits.
  const Bytes device{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::vector<DColor> table(256);
  // The table runs against the engine's index order, so copying indices unchanged would fail. The
  // remainder keeps the engine index within 0 to 220: entry 0 gets 255 % 221 = 34 and entry 35
  // gets 220.
  for (uInt32 i = 0; i < 256; ++i) table[i] = DIndexToColor(int32(255 - i) % 221, 8);
  const struct {
    int32 depth;
    int16 width;
    Bytes (*expected)(const Bytes &, const std::vector<DColor> &);
  } kCases[] = {
      {1, 3,
       [](const Bytes &d, const std::vector<DColor> &) {
         Bytes e = d;
         // Whole rows are inverted, all 8 bytes of each, although the rect is only 3 pixels wide.
         for (uInt8 &b : e) b = uInt8(~b);
         return e;
       }},
      {16, 3, [](const Bytes &d, const std::vector<DColor> &) { return d; }},
      {24, 2,
       [](const Bytes &d, const std::vector<DColor> &) {
         Bytes e = d;
         // Red and blue change places, so 12 34 56 becomes 56 34 12. Two pixels use 6 bytes; the
         // last 2 of each row stay as they are.
         for (size_t row = 0; row < 2; ++row)
           for (size_t x = 0; x < 2; ++x) std::swap(e[row * 8 + 3 * x], e[row * 8 + 3 * x + 2]);
         return e;
       }},
      {32, 2,
       [](const Bytes &d, const std::vector<DColor> &) {
         Bytes e = d;
         // Reversing the four bytes turns B, G, R, 0 into 0, R, G, B: 12 34 56 78 becomes 78 56 34
         // 12.
         for (size_t row = 0; row < 2; ++row)
           for (size_t x = 0; x < 2; ++x)
             std::reverse(e.begin() + long(row * 8 + 4 * x), e.begin() + long(row * 8 + 4 * x + 4));
         return e;
       }},
      {8, 3,
       [](const Bytes &d, const std::vector<DColor> &t) {
         Bytes e = d;
         // Each index goes through its table colour to the engine's index for that colour. Bytes 3
         // to 7 lie past the width and stay unchanged.
         for (size_t row = 0; row < 2; ++row)
           for (size_t x = 0; x < 3; ++x) e[row * 8 + x] = DColorToMIndex(t[d[row * 8 + x]], 8);
         return e;
       }},
      {4, 3,
       [](const Bytes &d, const std::vector<DColor> &t) {
         Bytes e = d;
         // Three 4-bit pixels reach into a second byte, and that byte is converted whole,
         // including the nibble after the last pixel.
         for (size_t row = 0; row < 2; ++row)
           for (size_t x = 0; x < 2; ++x) {
             const uInt8 b = d[row * 8 + x];
             e[row * 8 + x] = uInt8(DColorToMIndex(t[b >> 4], 4) << 4 | DColorToMIndex(t[b & 0xF], 4));
           }
         return e;
       }},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.depth);
    Bytes rows = device;
    const Rect rect{0, 0, 2, c.width};
    // The conversion works in place, so the expected rows are computed from the untouched device
    // copy.
    WinBitsToDColorBits(rows.data(), table.data(), &rect, c.depth, 8);
    EXPECT_EQ(rows, c.expected(device, table));
  }
  Bytes rows = device;
  const Rect rect{0, 0, 2, 3};
  const std::string output = CaptureDebugOutput([&] { WinBitsToDColorBits(rows.data(), nullptr, &rect, 2, 8); });
  EXPECT_NE(output.find("WinBitsToDColorBits: invalid depth"), std::string::npos) << output;
  EXPECT_EQ(rows, device);
}

TEST_F(ImageTest, ColoursOfEachDepth) {
  const struct {
    // An unlisted depth is rewritten to 8 with 256 colours. That includes 15, which
    // ConvertPixelRows accepts as 16.
    int32 depth, becomes, count;
  } kCases[] = {{1, 1, 2},   {4, 4, 16},  {8, 8, 256},  {16, 16, 0}, {24, 24, 0},
                {32, 32, 0}, {2, 8, 256}, {15, 8, 256}, {0, 8, 256}, {-1, 8, 256}};
  for (const auto &c : kCases) {
    int32 depth = c.depth;
    EXPECT_EQ(INumColorsForDepth(&depth), c.count) << c.depth;
    EXPECT_EQ(depth, c.becomes) << c.depth;
  }
  EXPECT_EQ(INumColorsForDepth(nullptr), 0);
  // The fill has a bit above the 24 colour bits, so an entry left unwritten cannot be mistaken for
  // black or another colour.
  std::vector<DColor> table(256, 0x01000000);
  EXPECT_EQ(IGetDefaultColorTable(1, table.data()), 2);
  EXPECT_EQ(table[0], 0xFFFFFFu);
  EXPECT_EQ(table[1], 0x000000u);
  EXPECT_EQ(table[2], 0x01000000u);
  EXPECT_EQ(IGetDefaultColorTable(4, table.data()), 16);
  for (int32 i = 0; i < 16; ++i) EXPECT_EQ(table[size_t(i)], DIndexToColor(i, 4)) << i;
  EXPECT_EQ(IGetDefaultColorTable(8, table.data()), 256);
  // 34 is 255 - 221, the same wrap that the device-row test uses to build its table.
  EXPECT_EQ(table[255], DIndexToColor(34, 8));
  EXPECT_EQ(IGetDefaultColorTable(24, table.data()), 0);
  EXPECT_EQ(IGetDefaultColorTable(2, table.data()), 0) << "only 1, 4 and 8 have tables";
}

}  // namespace
