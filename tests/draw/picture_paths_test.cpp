// Paths of the image manager that pictures of bitmaps now reach: a
// picture turned into pixels by PictToPix (sized by its drawn bounds),
// the bits of its first bitmap record, and whether a recorded picture
// covers its rect.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/startup/init_main.h"
#include "draw/images/image_drawing.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/draw/picture_bitmap_golden.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"

namespace picture_paths_test {
using namespace picture_bitmap_golden;

using PicturePathsTest = image_drawing_fixture::ManagedImageDrawTest;

UHandle DSHandleOf(const Bytes &bytes) {
  UHandle h = DSNewHandle(bytes.size());
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// A 3 x 2 8-bit bitmap at {2, 3, 4, 6}: red, green, blue over blue,
// green, red.
Bytes ThreeByTwo() {
  Bytes data = BitmapHead(8, 2, 3, 4, 6, 8, 0, 0xFFFFFF, 2);
  TableEntry(&data, 0, 0xFF0000);
  TableEntry(&data, 1, 0x00FF00);
  TableEntry(&data, 2, 0x0000FF);
  Append(&data, {0, 1, 2, 0, 2, 1, 0, 0});
  return Picture({Record(29, data)});
}

// An empty rect asks for the picture's drawn bounds: the rect grown from
// {0, 0, 0, 0} by the bitmap's {2, 3, 4, 6}; the pixels read at 32 bits
// (0, R, G, B) hold the background and the bitmap in its place.
TEST_F(PicturePathsTest, PictToPixSizesThePixelsByTheDrawnBounds) {
  // The pixmap is made and drawn while the work window is the port.
  ASSERT_EQ(CreateUtilityWindow(), kErrNone);
  UHandle picture = DSHandleOf(ThreeByTwo());
  UHandle bits = DSNewHandle(0);
  int32 depth = 32;
  Rect rect{0, 0, 0, 0};
  ASSERT_EQ(PictToPix(picture, &depth, &rect, bits, 0, 0xFFFF00), kErrNone);
  EXPECT_TRUE(rect.top == 0 && rect.left == 0 && rect.bottom == 4 && rect.right == 6);
  ASSERT_EQ(DSGetHandleSize(bits), 4 + 6 * 4 * 4);
  int32 count = 0;
  std::memcpy(&count, *bits, 4);
  EXPECT_EQ(count, 6 * 4 * 4);
  auto pixel = [&](int x, int y) {
    const uInt8 *p = *bits + 4 + (y * 6 + x) * 4;
    return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const uint32_t Y = 0xFFFF00, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
  const uint32_t expected[4][6] = {
      {Y, Y, Y, Y, Y, Y},
      {Y, Y, Y, Y, Y, Y},
      {Y, Y, Y, R, G, B},
      {Y, Y, Y, B, G, R},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel(x, y), expected[y][x]) << x << ", " << y;
  EXPECT_EQ(DSDisposeHandle(bits), kErrNone);
  EXPECT_EQ(DSDisposeHandle(picture), kErrNone);
  ClearUtilityWindow();
}

// A picture with nothing drawn has empty bounds: 1.
TEST_F(PicturePathsTest, PictToPixOfAnEmptyPictureIsRefused) {
  UHandle picture = DSHandleOf(Picture({}));
  UHandle bits = DSNewHandle(0);
  int32 depth = 32;
  Rect rect{0, 0, 0, 0};
  EXPECT_EQ(PictToPix(picture, &depth, &rect, bits, 0, 0xFFFFFF), kErrArg);
  EXPECT_EQ(DSDisposeHandle(bits), kErrNone);
  EXPECT_EQ(DSDisposeHandle(picture), kErrNone);
}

// The bits of the first bitmap record: {rows + 1, width from the pixel
// bytes, the pixels}; a compressed first record holds no pixels to give.
TEST_F(PicturePathsTest, ThePictureBitsOfItsFirstBitmap) {
  ImageID image = 0;
  const Rect frame{0, 0, 10, 10};
  UHandle picture = AZNewHandle(ThreeByTwo().size());
  std::memcpy(*picture, ThreeByTwo().data(), ThreeByTwo().size());
  ASSERT_EQ(ICreatePict(window_, &frame, 0, picture, kImageAZPict, &image), kErrNone);
  UHandle bits = DSNewHandle(0);
  ASSERT_EQ(IGetZRPictBits(image, bits), kErrNone);
  int32 words[2] = {};
  ASSERT_EQ(DSGetHandleSize(bits), 8 + 8);
  std::memcpy(words, *bits, 8);
  EXPECT_EQ(words[0], 3);
  EXPECT_EQ(words[1], 64 / 3 / 8);
  EXPECT_EQ(Bytes(*bits + 8, *bits + 16), (Bytes{0, 1, 2, 0, 2, 1, 0, 0}));
  EXPECT_EQ(IRelease(image), kErrNone);

  ImageID compressed = 0;
  picture = AZNewHandle(GoldenCompressedPicture().size());
  std::memcpy(*picture, GoldenCompressedPicture().data(), GoldenCompressedPicture().size());
  ASSERT_EQ(ICreatePict(window_, &frame, 0, picture, kImageAZPict, &compressed), kErrNone);
  EXPECT_EQ(IGetZRPictBits(compressed, bits), kErrArg);
  EXPECT_EQ(IRelease(compressed), kErrNone);
  EXPECT_EQ(DSDisposeHandle(bits), kErrNone);
}

// A recorded picture of a black rectangle covering the rect is solid
// after one pass; an empty one is not, with a clear mask.
TEST_F(PicturePathsTest, WhetherARecordedPictureIsSolid) {
  const Rect rect{0, 0, 8, 32};
  struct Case {
    const char *what;
    Bytes picture;
    int32 solid;
  };
  Bytes black;
  for (int16_t v : {int16_t(0), int16_t(0), int16_t(8), int16_t(32)}) Be16(&black, v);
  const Case cases[] = {
      {"a black rectangle over the rect", Picture({Record(10, black)}), 1},
      {"an empty picture", Picture({}), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UHandle h = AZNewHandle(c.picture.size());
    std::memcpy(*h, c.picture.data(), c.picture.size());
    ImageID image = 0;
    ASSERT_EQ(ICreatePict(window_, &rect, 0, h, kImageAZPict, &image), kErrNone);
    int32 solid = 7;
    UHandle mask = nullptr;
    EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
    EXPECT_EQ(solid, c.solid);
    if (c.solid) {
      EXPECT_EQ(mask, nullptr);
    } else {
      ASSERT_NE(mask, nullptr);
      EXPECT_EQ(Bytes(*mask, *mask + DSGetHandleSize(mask)), Bytes(32, 0));
      EXPECT_EQ(DSDisposeHandle(mask), kErrNone);
    }
    EXPECT_EQ(IRelease(image), kErrNone);
  }
}
}  // namespace picture_paths_test
