// Fades and translucent images of the off-screen renderer, on a window
// port, against pixels worked out by hand: a fade mixes each channel that
// differs from the colour's as floor(channel x keep + colour x (1 - keep)
// + 0.5); a translucent image lays its pixels over the port with opacity
// floor((1 - transparency) x 255) / 255, blended here
// ((255 - a) x port + a x image) / 255 rounded down, or by the system's
// alpha blend (premultiplied, rounded to the nearest 255th). Only what the
// clip rect shows changes, and tiles never touch a pixel twice.
#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "draw/render/render.h"
#include "draw/render/render_tiles.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "zr/draw_port.h"
#include "zr/images.h"

namespace render_fades_test {
using screen_shapes_fixture::kBlack;
using screen_shapes_fixture::kBlue;
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;

constexpr uint32_t kGreen = 0x00FF00;

class RenderFadesTest : public ScreenShapesTest {
 protected:
  void TearDown() override {
    RMShutdown();
    ScreenShapesTest::TearDown();
  }
  // A pixmap of the rect, its left half blue and its right half green.
  static ImageID BlueGreenPixmap(const Rect &rect) {
    ImageID pixmap = 0;
    EXPECT_EQ(ICreatePixmap(IGetPortWindow(), &rect, 0, &pixmap, 0), kErrNone);
    ImagePortSave save{};
    IOpen(pixmap, &save);
    const int16 middle = int16((rect.left + rect.right) / 2);
    const Rect left{rect.top, rect.left, rect.bottom, middle}, right{rect.top, middle, rect.bottom, rect.right};
    DSelectNormPen(kBlue, kBlue);
    DPaintRect(&left);
    DSelectNormPen(kGreen, kGreen);
    DPaintRect(&right);
    (void)IClose(pixmap, &save);
    return pixmap;
  }
};

// ---- Tiles -------------------------------------------------------------------

TEST(RenderTiles, StepsAndSpans) {
  struct Case {
    int32 size, count;
    std::vector<std::pair<int32, int32>> spans;
  };
  const Case cases[] = {
      {1, 1, {{0, 1}}},
      {466, 1, {{0, 466}}},
      {467, 2, {{0, 234}, {233, 467}}},
      // 1000 x 300: three tiles 334 wide.
      {1000, 3, {{0, 334}, {333, 667}, {666, 1000}}},
      // 1001 / 3 leaves 2: the last tile runs to the end, no column is lost.
      {1001, 3, {{0, 334}, {333, 667}, {666, 1001}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(RMTileCount(c.size), c.count);
    for (int32 i = 0; i < c.count; ++i) {
      int32 start = 0, end = 0;
      RMTileSpan(0, c.size, c.count, i, &start, &end);
      EXPECT_EQ(start, c.spans[size_t(i)].first);
      EXPECT_EQ(end, c.spans[size_t(i)].second);
    }
  }
}

// ---- Fades -------------------------------------------------------------------

struct FadeCase {
  const char *what;
  uint32_t before, colour;
  double keep;
  uint32_t after;
};
const FadeCase kFades[] = {
    {"white towards white changes nothing", kWhite, kWhite, 0.4, kWhite},
    {"white towards black keeps 0.4: 255 x 0.4 + 0.5 = 102.5, 102", kWhite, kBlack, 0.4, 0x666666},
    // red 0x33 equals the colour's and stays; green 128 x 0.5 + 102 x 0.5
    // + 0.5 = 115.5, 115; blue 0 + 153 x 0.5 + 0.5 = 77.
    {"a channel equal to the colour's stays", 0x338000, 0x336699, 0.5, 0x33734D},
    {"keep 1 changes nothing", 0x123456, kBlack, 1.0, 0x123456},
    {"keep 0 gives the colour", 0x123456, 0x336699, 0.0, 0x336699},
    // The same colour as before at another keep: red 18 x 0.5 + 51 x 0.5 +
    // 0.5 = 35, green 52 x 0.5 + 102 x 0.5 + 0.5 = 77.5, 77; blue 86 x 0.5
    // + 153 x 0.5 + 0.5 = 120.
    {"the colour of the fade before at another keep", 0x123456, 0x336699, 0.5, 0x234D78},
    // 18 x 0.5 + 0.5 = 9.5, 9; 26.5, 26; 43.5, 43.
    {"and that keep towards another colour", 0x123456, kBlack, 0.5, 0x091A2B},
    // A picture's factor is any float: 128 x 2 + 0.5 = 256.5 is held at
    // 255, 128 x -1 at 0, and a factor that is no number gives 0 in each
    // channel that is not the colour's.
    {"keep 2 is held at white", 0x808080, kBlack, 2.0, kWhite},
    {"keep -1 is held at black", 0x808080, kBlack, -1.0, kBlack},
    {"a keep that is no number", 0x808033, 0x000033, std::nan(""), 0x000033},
};

TEST_F(RenderFadesTest, FadesEachChannel) {
  OpenPort();
  for (const FadeCase &c : kFades) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 4, 3, c.before);
    const Rect r = Engine(Rect{0, 0, 3, 4});
    EXPECT_EQ(RMFadeRect(&r, c.colour, c.keep), 1);
    for (uint32_t pixel : draw_fixture::ReadPixels(0, 0, 4, 3)) EXPECT_EQ(pixel, c.after);
  }
}

// Only what the clip rect shows is faded.
TEST_F(RenderFadesTest, FadesOnlyWhatTheClipShows) {
  OpenPort();
  FillDevice(0, 0, 6, 3, kWhite);
  const Rect clip = Engine(Rect{1, 2, 3, 6});
  DSetClipRect(&clip);
  const Rect r = Engine(Rect{0, 0, 3, 4});
  EXPECT_EQ(RMFadeRect(&r, kBlack, 0.4), 1);
  const text_picture::Legend legend{{'W', kWhite}, {'f', 0x666666}};
  EXPECT_TRUE(Matches("clipped fade", 6, 3, legend, R"(
    WWWWWW
    WWffWW
    WWffWW
  )"));
}

// A fade wider than one tile: the column where two tiles meet is faded
// once, like every other.
TEST_F(RenderFadesTest, TilesFadeEveryPixelOnce) {
  MakePort(Rect{100, 100, 103, 600});
  FillDevice(0, 0, 480, 2, kWhite);
  const Rect r = Engine(Rect{0, 0, 2, 480});
  ASSERT_EQ(RMTileCount(480), 2);
  EXPECT_EQ(RMFadeRect(&r, kBlack, 0.4), 1);
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 480, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 480; ++x) ASSERT_EQ(pixels[size_t(y * 480 + x)], 0x666666u) << x << ", " << y;
}

// ---- Translucent images ------------------------------------------------------

// Blue at transparency 0.5 (opacity 127) over red: red (128 x 255) / 255 =
// 128, blue (127 x 255) / 255 = 127. Green the same: 0x807F00 over red.
// Both paths give these values: the system's blend premultiplies blue to
// 127 and adds 255 x 128 / 255 of the red.
struct TranslucentCase {
  const char *what;
  bool alphaBlend;
  double transparency;
  const text_picture::Legend legend;
  const char *picture;
};
const TranslucentCase kTranslucent[] = {
    {"blended here, half transparent", false, 0.5, {{'R', kRed}, {'b', 0x80007F}, {'g', 0x807F00}}, R"(
      RRRRRR
      RbbggR
      RbbggR
      RRRRRR
    )"},
    {"the system's alpha blend, half transparent", true, 0.5, {{'R', kRed}, {'b', 0x80007F}, {'g', 0x807F00}}, R"(
      RRRRRR
      RbbggR
      RbbggR
      RRRRRR
    )"},
    {"opaque", false, 0.0, {{'R', kRed}, {'B', kBlue}, {'G', kGreen}}, R"(
      RRRRRR
      RBBGGR
      RBBGGR
      RRRRRR
    )"},
    {"fully transparent", false, 1.0, {{'R', kRed}}, R"(
      RRRRRR
      RRRRRR
      RRRRRR
      RRRRRR
    )"},
    // A picture's transparency is any double: one that is no number draws
    // nothing, as a full one does.
    {"a transparency that is no number", false, std::nan(""), {{'R', kRed}}, R"(
      RRRRRR
      RRRRRR
      RRRRRR
      RRRRRR
    )"},
    {"the system's alpha blend, a transparency that is no number", true, std::nan(""), {{'R', kRed}}, R"(
      RRRRRR
      RRRRRR
      RRRRRR
      RRRRRR
    )"},
};

TEST_F(RenderFadesTest, TranslucentImagesBlendByOpacity) {
  OpenPort();
  const Rect r = Engine(Rect{1, 1, 3, 5});
  const ImageID pixmap = BlueGreenPixmap(r);
  for (const TranslucentCase &c : kTranslucent) {
    SCOPED_TRACE(c.what);
    RMSetBlending(c.alphaBlend, false);
    FillDevice(0, 0, 6, 4, kRed);
    EXPECT_EQ(RMDrawImageTranslucent(&r, pixmap, c.transparency), 1);
    EXPECT_TRUE(Matches(c.what, 6, 4, c.legend, c.picture));
  }
  (void)IRelease(pixmap);
}

// The clip cuts the rect on the left: the image loses as many columns, so
// its green half still lands on the rect's right half.
TEST_F(RenderFadesTest, TranslucentImagesKeepTheirPlaceUnderAClip) {
  OpenPort();
  RMSetBlending(false, false);
  const Rect r = Engine(Rect{1, 1, 3, 5});
  const ImageID pixmap = BlueGreenPixmap(r);
  FillDevice(0, 0, 6, 4, kRed);
  const Rect clip = Engine(Rect{0, 2, 4, 6});
  DSetClipRect(&clip);
  EXPECT_EQ(RMDrawImageTranslucent(&r, pixmap, 0.0), 1);
  EXPECT_TRUE(Matches("clipped image", 6, 4, {{'R', kRed}, {'B', kBlue}, {'G', kGreen}}, R"(
    RRRRRR
    RRBGGR
    RRBGGR
    RRRRRR
  )"));
  (void)IRelease(pixmap);
}

// An image that is no pixmap of the rect's size is drawn into one first.
TEST_F(RenderFadesTest, OtherImagesAreDrawnIntoATemporaryPixmap) {
  OpenPort();
  RMSetBlending(false, false);
  const Rect small = Engine(Rect{0, 0, 1, 2});
  const ImageID pixmap = BlueGreenPixmap(small);
  FillDevice(0, 0, 6, 4, kRed);
  const Rect r = Engine(Rect{1, 1, 3, 5});
  EXPECT_EQ(RMDrawImageTranslucent(&r, pixmap, 0.0), 1);
  EXPECT_TRUE(Matches("stretched image", 6, 4, {{'R', kRed}, {'B', kBlue}, {'G', kGreen}}, R"(
    RRRRRR
    RBBGGR
    RBBGGR
    RRRRRR
  )"));
  (void)IRelease(pixmap);
}
}  // namespace render_fades_test
