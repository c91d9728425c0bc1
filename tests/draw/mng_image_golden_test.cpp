// MNG and PNG images drawn through the image table over a checkerboard
// (white where x + y is even, black where odd), at their own size and
// scaled, against pictures worked out by hand from the drawing rules:
// - an image that can be transparent (or drawn from part of itself) is
//   blended: alpha 255 replaces, alpha 0 leaves the port, alpha a moves
//   each channel d to d + a x (s - d) / 255, truncated toward zero;
// - an opaque image drawn whole is copied, its alpha ignored;
// - scaling is nearest-neighbour counted from the bottom-left corner:
//   destination row i from the bottom shows source row
//   floor(i x sourceHeight / height) from the bottom, column j source
//   column floor(j x sourceWidth / width).
#include <gtest/gtest.h>

#include <vector>

#include "draw/codecs/mng_canvas_blit.h"
#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_entries.h"
#include "tests/draw/mng_image_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "zr/draw.h"
#include "zr/images.h"

namespace mng_image_golden_test {
using mng_image_fixture::MNGImageTest;
using namespace mng_stream_builder;

// Blends used below (source over white or black):
//   'r' red 128 over black: 128, 0, 0
//   'p' red 128 over white: 255, 255 - 128, 255 - 128 = 255, 127, 127
//   'h' green 64 over black: 0, 64, 0
//   'G' green 64 over white: 255 - 64, 255, 255 - 64 = 191, 255, 191
//   'b' blue 128 over white: 127, 127, 255
//   'n' blue 128 over black: 0, 0, 128

// 3 x 2 RGBA: red, red at 128, blue at 0 / green at 64, blue at 128, black.
const Pixels kAlphaPixels{0xFF0000FF, 0xFF000080, 0x0000FF00, 0x00FF0040, 0x0000FF80, 0x000000FF};
// Those pixels at (1, 1) at their own size and at twice it: columns
// 0, 0, 1, 1, 2, 2 and rows 0, 0, 1, 1.
constexpr const char *kAlphaAtItsOwnSize = R"(
    .k.k.k.k
    kRr.k.k.
    .hbk.k.k
    k.k.k.k.
    .k.k.k.k
    k.k.k.k.
  )";
constexpr const char *kAlphaDoubled = R"(
    .k.k.k.k
    kRRpr.k.
    .RRrpk.k
    kGhbnkk.
    .hGnbkkk
    k.k.k.k.
  )";

// 3 x 2 of an MNG whose profile says it has no transparency: red, green,
// blue / black, white, red at 128.
const Pixels kOpaqueFrame{0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x000000FF, 0xFFFFFFFF, 0xFF000080};
const std::string kOpaqueMNG = MngOf(3, 2, 0x03, FramDelay(100) + ImageChunks(3, 2, kOpaqueFrame));

TEST_F(MNGImageTest, AnAlphaPNGAtItsOwnSizeBlendsOverThePattern) {
  const ImageID image = Entry(Png(3, 2, kAlphaPixels));
  EXPECT_EQ(Object(image)->hasAlpha, 1);
  Checkerboard(8, 6);
  const Rect dest{1, 1, 3, 4};
  EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("alpha PNG", 8, 6, kAlphaAtItsOwnSize));
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(MNGImageTest, AnAlphaPNGAtTwiceItsSizeBlendsEachCopyOverItsOwnSquare) {
  const ImageID image = Entry(Png(3, 2, kAlphaPixels));
  Checkerboard(8, 6);
  const Rect dest{1, 1, 5, 7};
  EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("alpha PNG doubled", 8, 6, kAlphaDoubled));
  EXPECT_EQ(IRelease(image), kErrNone);
}

// A recorded picture's 32-bit bitmap (A, R, G, B, rows from the top) goes
// through the same blit: the alpha PNG's pixels give the same pictures.
TEST_F(MNGImageTest, ABitmapOfAPictureBlendsLikeTheAlphaPNG) {
  std::vector<uInt8> argb;
  for (const uint32_t rgba : kAlphaPixels)
    argb.insert(argb.end(), {uInt8(rgba), uInt8(rgba >> 24), uInt8(rgba >> 16), uInt8(rgba >> 8)});
  const MNGImageObj holder;  // keeps the blit's buffer between the two blits
  const Rect source{0, 0, 2, 3}, own{1, 1, 3, 4}, doubled{1, 1, 5, 7};
  Checkerboard(8, 6);
  EXPECT_EQ(MNGBlitCanvas(&source, &own, argb.data(), int32(argb.size()), 1, 0, 0xFFFFFF, 0, 0xFFFFFF,
                          kMNGBlitARGBRowsFromTop, 3),
            0);
  EXPECT_TRUE(Shows("bitmap", 8, 6, kAlphaAtItsOwnSize));
  Checkerboard(8, 6);
  EXPECT_EQ(MNGBlitCanvas(&source, &doubled, argb.data(), int32(argb.size()), 1, 0, 0xFFFFFF, 0, 0xFFFFFF,
                          kMNGBlitARGBRowsFromTop, 3),
            0);
  EXPECT_TRUE(Shows("bitmap doubled", 8, 6, kAlphaDoubled));
}

TEST_F(MNGImageTest, AnOpaqueMNGAtItsOwnSizeIsCopiedWithItsAlphaIgnored) {
  const ImageID image = Entry(kOpaqueMNG);
  EXPECT_EQ(Object(image)->hasAlpha, 0);
  Checkerboard(8, 6);
  const Rect dest{1, 1, 3, 4};
  EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("opaque MNG", 8, 6, R"(
    .k.k.k.k
    kRgBk.k.
    .k.R.k.k
    k.k.k.k.
    .k.k.k.k
    k.k.k.k.
  )"));
  EXPECT_EQ(IRelease(image), kErrNone);
}

// 3 x 2 to 4 x 3: columns 0, 0, 1, 2; rows from the bottom 1, 1, 0 (that
// is, from the top: row 0, row 1, row 1). Drawn whole, it is copied.
TEST_F(MNGImageTest, AnOpaqueMNGScaledByFourThirdsAndThreeHalves) {
  const ImageID image = Entry(kOpaqueMNG);
  Checkerboard(8, 6);
  const Rect dest{1, 1, 4, 5};
  EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("opaque MNG scaled", 8, 6, R"(
    .k.k.k.k
    kRRgB.k.
    .kk.Rk.k
    kkk.R.k.
    .k.k.k.k
    k.k.k.k.
  )"));
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Part of the image is blended even when the image is opaque: the red at
// 128 shows the white under it.
TEST_F(MNGImageTest, PartOfAnOpaqueMNGIsBlended) {
  const ImageID image = Entry(kOpaqueMNG);
  Checkerboard(8, 6);
  const Rect rightColumns{0, 1, 2, 3}, dest{1, 1, 3, 3};
  EXPECT_EQ(IDraw(image, &rightColumns, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("right columns", 8, 6, R"(
    .k.k.k.k
    kgB.k.k.
    ..pk.k.k
    k.k.k.k.
    .k.k.k.k
    k.k.k.k.
  )"));
  EXPECT_EQ(IRelease(image), kErrNone);
}

// The top row drawn alone is the top row (the canvas is stored bottom-up;
// a rect counted from the wrong end would show the bottom row).
TEST_F(MNGImageTest, TheTopRowOfAnMNGDrawnAlone) {
  const ImageID image = Entry(kOpaqueMNG);
  Checkerboard(8, 3);
  const Rect topRow{0, 0, 1, 3}, dest{1, 1, 2, 4};
  EXPECT_EQ(IDraw(image, &topRow, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("top row", 8, 3, R"(
    .k.k.k.k
    kRgBk.k.
    .k.k.k.k
  )"));
  const Rect bottomRow{1, 0, 2, 3};
  Checkerboard(8, 3);
  EXPECT_EQ(IDraw(image, &bottomRow, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
  EXPECT_TRUE(Shows("bottom row", 8, 3, R"(
    .k.k.k.k
    kk.pk.k.
    .k.k.k.k
  )"));
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace mng_image_golden_test
