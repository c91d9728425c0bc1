// The row filters and Adam7 passes of PNG image data, with every expected
// byte worked by hand from the filter definitions.
#include "draw/codecs/png_unfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
using Bytes = std::vector<uInt8>;

struct FilterCase {
  const char *what;
  int32 bitsPerPixel;
  uInt32 width;
  Bytes filtered;  // rows, each its filter byte and its bytes
  Bytes expected;  // the unfiltered rows, filter bytes left out
};

// Unfilters a non-interlaced image and returns its rows without the
// filter bytes.
Bytes Unfiltered(Bytes data, uInt32 width, int32 bitsPerPixel, MgErr *err) {
  size_t rowBytes = static_cast<size_t>(PngPackedRowBytes(width, bitsPerPixel));
  uInt32 height = static_cast<uInt32>(data.size() / (rowBytes + 1));
  *err = PngUnfilterRows(data.data(), width, height, bitsPerPixel, false);
  Bytes rows;
  for (uInt32 y = 0; y < height; y++) {
    const uInt8 *row = data.data() + y * (rowBytes + 1) + 1;
    rows.insert(rows.end(), row, row + rowBytes);
  }
  return rows;
}

TEST(PngUnfilter, EachFilterReversesItsPrediction) {
  // The first row, unfiltered, is 100 100 150 for the two-row cases.
  const FilterCase cases[] = {
      {"none", 8, 3, {0, 100, 100, 150, 0, 1, 200, 3}, {100, 100, 150, 1, 200, 3}},
      {"sub adds the byte to the left", 8, 3, {0, 100, 100, 150, 1, 1, 200, 3}, {100, 100, 150, 1, 201, 204}},
      {"up adds the byte above", 8, 3, {0, 100, 100, 150, 2, 1, 200, 3}, {100, 100, 150, 101, 44, 153}},
      {"average adds the floor of the mean", 8, 3, {0, 100, 100, 150, 3, 1, 200, 3}, {100, 100, 150, 51, 19, 87}},
      // The mean of two bytes is taken on nine bits: (100 + 200) / 2 is 150.
      {"average does not wrap the sum", 8, 3, {0, 200, 200, 200, 3, 0, 0, 0}, {200, 200, 200, 100, 150, 175}},
      // Predictions: b (101), a (45), then c (103: a 45, b 150, c 100).
      {"paeth picks b, a and c", 8, 3, {0, 100, 100, 150, 4, 1, 200, 3}, {100, 100, 150, 101, 45, 103}},
      {"up on the first row adds zero", 8, 3, {2, 5, 6, 7}, {5, 6, 7}},
      {"average on the first row halves the left byte", 8, 3, {3, 5, 6, 7}, {5, 8, 11}},
      {"paeth on the first row is sub", 8, 3, {4, 5, 6, 7}, {5, 11, 18}},
      {"sub steps by whole pixels of three bytes", 24, 2, {1, 10, 20, 30, 5, 5, 5}, {10, 20, 30, 15, 25, 35}},
      {"sub steps by two bytes at 16 bits", 16, 2, {1, 1, 2, 3, 4}, {1, 2, 4, 6}},
      {"sub steps by one byte below 8 bits", 1, 16, {1, 0x0F, 0x01}, {0x0F, 0x10}},
  };
  for (const FilterCase &c : cases) {
    MgErr err = -1;
    EXPECT_EQ(Unfiltered(c.filtered, c.width, c.bitsPerPixel, &err), c.expected) << c.what;
    EXPECT_EQ(err, kErrNone) << c.what;
  }
}

TEST(PngUnfilter, UnknownFilterTypeIsBadData) {
  for (uInt8 type : {5, 255}) {
    Bytes data = {0, 1, 2, type, 3, 4};
    EXPECT_EQ(PngUnfilterRows(data.data(), 2, 2, 8, false), kErrBadData) << int(type);
  }
}

TEST(PngUnfilter, FilteredSizes) {
  struct SizeCase {
    const char *what;
    uInt32 width, height;
    int32 bitsPerPixel;
    bool interlaced;
    uInt64 bytes;
  } cases[] = {
      {"one grey pixel", 1, 1, 8, false, 2},
      {"rgb rows", 3, 2, 24, false, 20},
      {"nine 1-bit pixels take two bytes", 9, 1, 1, false, 3},
      {"interlaced single pixel: pass 1 only", 1, 1, 8, true, 2},
      // Passes of 1x1, 1x1, 2x1, 2x2, 4x2, 4x4, 8x4 pixels.
      {"interlaced 8 x 8", 8, 8, 8, true, 2 + 2 + 3 + 6 + 10 + 20 + 36},
      // Passes 2 and 3 are empty; passes 1, 4, 5, 6, 7 hold 1, 1, 2, 2, 3 pixels.
      {"interlaced 3 x 3 at 1 bit", 3, 3, 1, true, 2 + 2 + 2 + 4 + 2},
      {"no rows", 5, 0, 8, false, 0},
      {"past 64 bits saturates", 0x7FFFFFFF, 0x7FFFFFFF, 64, false, UINT64_MAX},
  };
  for (const SizeCase &c : cases)
    EXPECT_EQ(PngFilteredBytes(c.width, c.height, c.bitsPerPixel, c.interlaced), c.bytes) << c.what;
}

TEST(PngUnfilter, InterlacedPassesLandOnTheirPixels) {
  // 3 x 3 at 1 bit, rows 101 / 011 / 110. Pass 1 holds (0,0); pass 4
  // (2,0); pass 5 (0,2) and (2,2); pass 6 (1,0), then (1,2) on its second
  // row; pass 7 row 1.
  Bytes passes = {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x00, 0, 0x80, 0, 0x60};
  ASSERT_EQ(PngFilteredBytes(3, 3, 1, true), passes.size());
  ASSERT_EQ(PngUnfilterRows(passes.data(), 3, 3, 1, true), kErrNone);
  Bytes image(3, 0);
  PngGatherPasses(passes.data(), 3, 3, 1, image.data());
  EXPECT_EQ(image, (Bytes{0xA0, 0x60, 0xC0}));
}

TEST(PngUnfilter, PassesDoNotPredictFromEachOther) {
  // 2 x 2 at 16 bits: pass 1 holds (0,0), pass 6 (1,0), pass 7 row 1. Pass
  // 6 is filtered Up: its first row sees zeros above, not pass 1's row.
  Bytes passes = {0, 1, 2, 2, 3, 4, 0, 5, 6, 7, 8};
  ASSERT_EQ(PngFilteredBytes(2, 2, 16, true), passes.size());
  ASSERT_EQ(PngUnfilterRows(passes.data(), 2, 2, 16, true), kErrNone);
  Bytes image(8, 0);
  PngGatherPasses(passes.data(), 2, 2, 16, image.data());
  EXPECT_EQ(image, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}
}  // namespace
