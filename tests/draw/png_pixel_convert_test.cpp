// The engine's form of each PNG colour type and bit depth, the grey ramp,
// and the conversion of packed PNG rows to engine pixels, with the
// expected bytes written out by hand.
#include "draw/codecs/png_pixel_convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Bytes = std::vector<uInt8>;

// Grey gets a colour count, the size of its ramp; the other types expect 0. 2-bit pixels are held
// at depth 4, yet 2-bit grey still has 4 colours, not 16.
TEST(PngPixelConvert, EngineFormatOfEachColourTypeAndDepth) {
  struct FormatCase {
    uInt8 colourType, bitDepth;
    bool valid;
    int32 depth, colourCount;
  } cases[] = {
      {0, 1, true, 1, 2},   {0, 2, true, 4, 4},    {0, 4, true, 4, 16},  {0, 8, true, 8, 256}, {0, 16, true, 8, 256},
      {2, 8, true, 24, 0},  {2, 16, true, 24, 0},  {3, 1, true, 1, 0},   {3, 2, true, 4, 0},   {3, 4, true, 4, 0},
      {3, 8, true, 8, 0},   {4, 8, true, 32, 0},   {4, 16, true, 32, 0}, {6, 8, true, 32, 0},  {6, 16, true, 32, 0},
      {0, 3, false, 0, 0},  {0, 0, false, 0, 0},   {0, 32, false, 0, 0}, {2, 4, false, 0, 0},  {2, 1, false, 0, 0},
      {3, 16, false, 0, 0}, {4, 4, false, 0, 0},   {6, 1, false, 0, 0},  {1, 8, false, 0, 0},  {5, 8, false, 0, 0},
      {7, 8, false, 0, 0},  {255, 8, false, 0, 0},
  };
  for (const FormatCase &c : cases) {
    PngEngineFormat format;
    EXPECT_EQ(PngEngineFormatFor(c.colourType, c.bitDepth, &format), c.valid)
        << int(c.colourType) << "/" << int(c.bitDepth);
    // For a refused pair only the return value is checked, not what format holds.
    if (!c.valid) continue;
    EXPECT_EQ(format.depth, c.depth) << int(c.colourType) << "/" << int(c.bitDepth);
    EXPECT_EQ(format.colourCount, c.colourCount) << int(c.colourType) << "/" << int(c.bitDepth);
  }
}

// The steps are even from black to white: 255 / (count - 1) in each component, so 0x55 for 4
// colours, 0x11 for 16 and 1 for 256.
TEST(PngPixelConvert, GreyRamps) {
  std::vector<DColor> four(4), two(2), sixteen(16), all(256);
  PngGreyRamp(4, four.data());
  EXPECT_EQ(four, (std::vector<DColor>{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
  PngGreyRamp(2, two.data());
  EXPECT_EQ(two, (std::vector<DColor>{0x000000, 0xFFFFFF}));
  PngGreyRamp(16, sixteen.data());
  EXPECT_EQ(sixteen[1], 0x111111u);
  EXPECT_EQ(sixteen[15], 0xFFFFFFu);
  PngGreyRamp(256, all.data());
  EXPECT_EQ(all[128], 0x808080u);
  EXPECT_EQ(all[255], 0xFFFFFFu);
}

// Set bits past the width must not reach the output: 0xBF is 10111111, and a width of 3 keeps 101,
// giving 0xA0. 16-bit samples are cut, not rounded: 0x1199 lies nearer to 0x12 on the 8-bit scale,
// but 0x11 is expected.
TEST(PngPixelConvert, RowsBecomeEnginePixels) {
  struct RowCase {
    const char *what;
    uInt8 colourType, bitDepth;
    uInt32 width;
    size_t stride;
    Bytes row;
    Bytes expected;  // stride bytes; a pad byte the conversion leaves stays 0xEE
  } cases[] = {
      // Samples 3 2 1 0 3 repacked as nibbles; the row is padded to four bytes.
      {"2-bit grey widens to nibbles", 0, 2, 5, 4, {0xE4, 0xC0}, {0x32, 0x10, 0x30, 0xEE}},
      {"2-bit indexed widens to nibbles", 3, 2, 2, 2, {0x70}, {0x13, 0xEE}},
      {"1-bit grey clears the bits past the width", 0, 1, 3, 2, {0xBF}, {0xA0, 0xEE}},
      {"4-bit indexed clears the nibble past the width", 3, 4, 3, 2, {0x12, 0x3F}, {0x12, 0x30}},
      {"8-bit indexed is copied, pad byte kept", 3, 8, 3, 4, {7, 8, 9}, {7, 8, 9, 0xEE}},
      {"16-bit grey gives high bytes", 0, 16, 2, 2, {0x12, 0x34, 0xAB, 0xCD}, {0x12, 0xAB}},
      {"8-bit rgb is copied", 2, 8, 2, 6, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"16-bit rgb gives high bytes", 2, 16, 1, 3, {0x11, 0x99, 0x22, 0x98, 0x33, 0x97}, {0x11, 0x22, 0x33}},
      {"grey+alpha repeats the grey after the alpha",
       4,
       8,
       2,
       8,
       {0x40, 0x80, 0x41, 0x81},
       {0x80, 0x40, 0x40, 0x40, 0x81, 0x41, 0x41, 0x41}},
      {"16-bit grey+alpha gives high bytes", 4, 16, 1, 4, {0x40, 0x01, 0x80, 0x02}, {0x80, 0x40, 0x40, 0x40}},
      {"rgba becomes argb", 6, 8, 1, 4, {1, 2, 3, 4}, {4, 1, 2, 3}},
      {"16-bit rgba becomes argb of high bytes", 6, 16, 1, 4, {1, 9, 2, 9, 3, 9, 4, 9}, {4, 1, 2, 3}},
  };
  for (const RowCase &c : cases) {
    // Filled with 0xEE so that a write into a pad byte, or a pixel byte left unwritten, shows in
    // the comparison.
    Bytes out(c.stride, 0xEE);
    // Each case is a single row, so the source pitch and the stride never move to a second one
    // here; RowsAdvanceByPitchAndStride covers that.
    PngRowsToEnginePixels(c.row.data(), c.row.size(), c.width, 1, c.colourType, c.bitDepth, out.data(), c.stride);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(PngPixelConvert, RowsAdvanceByPitchAndStride) {
  // Two rows of one rgb pixel, each behind a filter byte (pitch 4), into
  // rows of 3 bytes.
  Bytes rows = {0, 1, 2, 3, 0, 4, 5, 6};
  Bytes out(6, 0xEE);
  // The start skips the first filter byte, and the pitch of 4 steps from pixel 1 2 3 over the next
  // filter byte to 4 5 6. A step of 3 would read 0 4 5 as the second row.
  PngRowsToEnginePixels(rows.data() + 1, 4, 1, 2, 2, 8, out.data(), 3);
  EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5, 6}));
}
}  // namespace
