// The pixel rules of the 32-bit canvas blit, as tables worked out by hand:
// how one source pixel meets a destination pixel in each byte order and
// mode, which source pixel each destination pixel of a scaled blit takes
// for both row orders, and what the blit refuses before it touches a port.
#include "draw/codecs/mng_canvas_blit.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/errors.h"
#include "zr/geometry.h"

namespace mng_canvas_blit_test {

using Pixel = std::array<uInt8, 4>;

struct BlendCase {
  const char *what;
  Pixel source;
  Pixel before;  // B, G, R, A
  int32 mode;
  int32 flags;
  Pixel after;
};

const BlendCase kBlendCases[] = {
    {"opaque replaces, alpha too", {10, 20, 30, 255}, {1, 2, 3, 4}, kMNGOverDest, 0, {10, 20, 30, 255}},
    {"alpha 0 leaves the destination", {10, 20, 30, 0}, {1, 2, 3, 4}, kMNGOverDest, 0, {1, 2, 3, 4}},
    {"alpha 0 is written when copying", {10, 20, 30, 0}, {1, 2, 3, 4}, kMNGCopy, 0, {10, 20, 30, 0}},
    {"half-transparent copied as it is", {10, 20, 30, 128}, {1, 2, 3, 4}, kMNGCopy, 0, {10, 20, 30, 128}},
    // Red at 128 over white: 255 + 128 x (0 - 255) / 255 = 127 for blue and
    // green; red stays; the destination's alpha stays.
    {"red at 128 over white", {0, 0, 255, 128}, {255, 255, 255, 7}, kMNGOverDest, 0, {127, 127, 255, 7}},
    // 200 + 128 x (0 - 200) / 255 = 200 - 100.39: truncated toward zero
    // to 100; 0 + 128 x 200 / 255 = 100.39: 100.
    {"truncated toward zero both ways", {0, 200, 0, 128}, {200, 0, 0, 9}, kMNGOverDest, 0, {100, 100, 0, 9}},
    // 255 - 255 / 255 = 254; 254 - 254 / 255 = 254 - 0.996: stays 254.
    {"alpha 1 barely moves", {0, 0, 0, 1}, {255, 254, 0, 0}, kMNGOverDest, 0, {254, 254, 0, 0}},
    {"A, R, G, B opaque lands as B, G, R, 255",
     {255, 10, 20, 30},
     {1, 2, 3, 4},
     kMNGOverDest,
     kMNGBlitARGB,
     {30, 20, 10, 255}},
    {"A, R, G, B red at 128 over black", {128, 255, 0, 0}, {0, 0, 0, 0}, kMNGOverDest, kMNGBlitARGB, {0, 0, 128, 0}},
    {"A, R, G, B with rows from the top",
     {255, 10, 20, 30},
     {0, 0, 0, 0},
     kMNGCopy,
     kMNGBlitARGBRowsFromTop,
     {30, 20, 10, 255}},
    {"A, R, G, B alpha 0 leaves", {0, 10, 20, 30}, {1, 2, 3, 4}, kMNGOverDest, kMNGBlitARGB, {1, 2, 3, 4}},
    {"R, G, B, A lands as B, G, R, A", {10, 20, 30, 255}, {1, 2, 3, 4}, kMNGOverDest, kMNGBlitRGBA, {30, 20, 10, 255}},
    {"R, G, B, A blue at 128 over white",
     {0, 0, 255, 128},
     {255, 255, 255, 255},
     kMNGOverDest,
     kMNGBlitRGBA,
     {255, 127, 127, 255}},
};

TEST(MNGBlendRows, OnePixelInEachOrderAndMode) {
  for (const BlendCase &c : kBlendCases) {
    SCOPED_TRACE(c.what);
    // The pixel twice: each pixel of a row is treated alike.
    const uInt8 source[8] = {c.source[0], c.source[1], c.source[2], c.source[3],
                             c.source[0], c.source[1], c.source[2], c.source[3]};
    uInt8 row[12];
    for (int i = 0; i < 12; ++i) row[i] = c.before[size_t(i % 4)];
    row[8] = 0xEE;  // past the width: untouched
    MNGBlendRows(source, row, 2, c.mode, c.flags);
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < 4; ++i) EXPECT_EQ(row[4 * p + i], c.after[size_t(i)]) << "pixel " << p << " byte " << i;
    EXPECT_EQ(row[8], 0xEE);
  }
}

// A 3 x 2 image whose pixels are numbered 1 2 3 / 4 5 6 (the number in
// the first byte, the pixels opaque), stored bottom-up (the canvas) or top
// row first.
std::vector<uInt8> Numbered(bool fromTop) {
  const uInt8 top[3] = {1, 2, 3}, bottom[3] = {4, 5, 6};
  std::vector<uInt8> bytes;
  for (const uInt8 *row : fromTop ? std::array{top, bottom} : std::array{bottom, top})
    for (int x = 0; x < 3; ++x) bytes.insert(bytes.end(), {row[x], 0, 0, 255});
  return bytes;
}

struct ScaleCase {
  const char *what;
  Rect source;
  int32 width, height;
  // The number each destination pixel shows, rows from the bottom.
  std::vector<std::vector<int>> rows;
};

const ScaleCase kScaleCases[] = {
    {"the same size", {0, 0, 2, 3}, 3, 2, {{4, 5, 6}, {1, 2, 3}}},
    {"twice the size",
     {0, 0, 2, 3},
     6,
     4,
     {{4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}, {1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}}},
    // Columns floor(j x 3 / 4) = 0, 0, 1, 2; rows from the bottom
    // floor(i x 2 / 3) = 0, 0, 1.
    {"four thirds by three halves", {0, 0, 2, 3}, 4, 3, {{4, 4, 5, 6}, {4, 4, 5, 6}, {1, 1, 2, 3}}},
    // Columns floor(j x 3 / 2) = 0, 1; rows floor(i x 2 / 1) = 0.
    {"shrunk to 2 x 1", {0, 0, 2, 3}, 2, 1, {{4, 5}}},
    {"the top row's right pixels doubled", {0, 1, 1, 3}, 4, 2, {{2, 2, 3, 3}, {2, 2, 3, 3}}},
    {"the bottom row", {1, 0, 2, 3}, 3, 1, {{4, 5, 6}}},
    {"the top row", {0, 0, 1, 3}, 3, 1, {{1, 2, 3}}},
    {"one pixel to 2 x 2", {1, 2, 2, 3}, 2, 2, {{6, 6}, {6, 6}}},
};

TEST(MNGScaleBlend, NearestNeighbourFromTheBottomLeftInBothRowOrders) {
  for (const bool fromTop : {false, true}) {
    const std::vector<uInt8> pixels = Numbered(fromTop);
    for (const ScaleCase &c : kScaleCases) {
      SCOPED_TRACE(std::string(c.what) + (fromTop ? ", rows from the top" : ", rows bottom-up"));
      const MNGSourcePixels source{pixels.data(), 3, 2, c.source, fromTop ? kMNGBlitRowsFromTop : 0};
      std::vector<uInt8> out(size_t(c.width * c.height * 4), 0xEE);
      MNGScaleBlend(source, out.data(), c.width, c.height, kMNGCopy);
      for (int i = 0; i < c.height; ++i)
        for (int j = 0; j < c.width; ++j) {
          EXPECT_EQ(out[size_t((i * c.width + j) * 4)], c.rows[size_t(i)][size_t(j)]) << "row " << i << " column " << j;
          EXPECT_EQ(out[size_t((i * c.width + j) * 4 + 3)], 255);
        }
    }
  }
}

TEST(MNGBlendOverDest, RowByRowAtTheSameSize) {
  const std::vector<uInt8> pixels = Numbered(false);
  const MNGSourcePixels source{pixels.data(), 3, 2, Rect{0, 1, 2, 3}, 0};
  std::vector<uInt8> out(2 * 2 * 4, 0);
  MNGBlendOverDest(source, out.data());
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[4], 6);
  EXPECT_EQ(out[8], 2);
  EXPECT_EQ(out[12], 3);
}

struct RefusalCase {
  const char *what;
  Rect source, dest;
  bool pixels;
  MgErr result;
};

// The blit's answers that need no port (its scratch buffer is engine
// memory).
class MNGBlitCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

TEST_F(MNGBlitCanvasTest, WhatItRefuses) {
  const std::vector<uInt8> pixels = Numbered(false);
  const RefusalCase cases[] = {
      {"an empty source", {0, 0, 0, 3}, {0, 0, 2, 3}, true, kErrArg},
      {"a source turned inside out", {2, 0, 0, 3}, {0, 0, 2, 3}, true, kErrArg},
      {"a source right of the pixels", {0, 1, 2, 4}, {0, 0, 2, 3}, true, kErrArg},
      {"a source below the pixels", {1, 0, 3, 3}, {0, 0, 2, 3}, true, kErrArg},
      {"a source left of the pixels", {0, -1, 2, 2}, {0, 0, 2, 3}, true, kErrArg},
      {"an empty destination", {0, 0, 2, 3}, {5, 5, 5, 9}, true, kErrNone},
      {"no pixels", {0, 0, 2, 3}, {0, 0, 2, 3}, false, kErrNone},
      {"a destination too large for a buffer", {0, 0, 2, 3}, {-30000, -30000, 30000, 30000}, true, kErrMemFull},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MNGBlitCanvas(&c.source, &c.dest, c.pixels ? pixels.data() : nullptr, int32(pixels.size()), 1, 0, 0, 0, 0,
                            0, 3),
              c.result);
    EXPECT_EQ(MNGBlitScratchSize(), 0);  // no image object keeps it
  }
  EXPECT_EQ(MNGBlitCanvas(nullptr, &cases[0].dest, pixels.data(), 24, 1, 0, 0, 0, 0, 0, 3), kErrArg);
  // A row length that does not fit the bytes: no row lies in them.
  const Rect whole{0, 0, 2, 3};
  EXPECT_EQ(MNGBlitCanvas(&whole, &whole, pixels.data(), 23, 1, 0, 0, 0, 0, 0, 3), kErrArg);
  EXPECT_EQ(MNGBlitCanvas(&whole, &whole, pixels.data(), 24, 1, 0, 0, 0, 0, 0, 0), kErrArg);
}

}  // namespace mng_canvas_blit_test
