// The blitting core of image drawing, case by case: one-bit and colour
// bitmaps, with and without a mask, on colour and one-bit ports, at their
// size and stretched, through the device context's colours and with
// forceCorrectColors, and in export mode 2. Each picture is drawn by hand:
// one-bit images show set pixels in the fore colour (red) and clear ones
// in the back colour; masks keep the destination (green) outside them.
#include <gtest/gtest.h>

#include "draw/draw_services.h"
#include "draw/images/image_drawing.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/support/debug_capture.h"
#include "ui/windows/force_correct_colors.h"

namespace copy_image_test {
using namespace image_drawing_fixture;

constexpr const char *kOneBitImage = R"(
  #..#
  .##.
  .#..
  #..#
)";
constexpr const char *kColourImage = R"(
  RBRB
  BRBR
  RRBB
  BBRR
)";
constexpr const char *kMask = R"(
  ....
  .###
  .###
  ....
)";

struct Case {
  const char *what;
  bool colourImage, masked, oneBitPort;
  DColor back;
  bool stretched, force;
  int32 exportMode;
  const char *picture;
};

const Case kCases[] = {
    {"no mask, back white", false, false, false, kWhite, false, false, 0, R"(
      gggggg
      gR..Rg
      g.RR.g
      g.R..g
      gR..Rg
      gggggg
    )"},
    {"no mask, back white, forced", false, false, false, kWhite, false, true, 0, R"(
      gggggg
      gR..Rg
      g.RR.g
      g.R..g
      gR..Rg
      gggggg
    )"},
    {"no mask, back transparent", false, false, false, kDTransparent, false, false, 0, R"(
      gggggg
      gRggRg
      ggRRgg
      ggRggg
      gRggRg
      gggggg
    )"},
    {"no mask, back transparent, forced and stretched", false, false, false, kDTransparent, true, true, 0, R"(
      gggggggggg
      gRRggggRRg
      gRRggggRRg
      gggRRRRggg
      gggRRRRggg
      gggRRggggg
      gggRRggggg
      gRRggggRRg
      gRRggggRRg
      gggggggggg
    )"},
    {"no mask, back blue", false, false, false, kBlue, false, false, 0, R"(
      gggggg
      gRBBRg
      gBRRBg
      gBRBBg
      gRBBRg
      gggggg
    )"},
    {"colour, no mask, back blue", true, false, false, kBlue, false, false, 0, R"(
      gggggg
      gRBRBg
      gBRBRg
      gRRBBg
      gBBRRg
      gggggg
    )"},
    // MaskBlt: fore on back inside the mask, nothing outside.
    {"mask, one-bit, plain", false, true, false, kBlue, false, false, 0, R"(
      gggggg
      gggggg
      ggRRBg
      ggRBBg
      gggggg
      gggggg
    )"},
    // The four passes also paint the set pixels outside the mask.
    {"mask, one-bit, forced", false, true, false, kBlue, false, true, 0, R"(
      gggggg
      gRggRg
      ggRRBg
      ggRBBg
      gRggRg
      gggggg
    )"},
    {"mask, one-bit, stretched", false, true, false, kBlue, true, false, 0, R"(
      gggggggggg
      gRRggggRRg
      gRRggggRRg
      gggRRRRBBg
      gggRRRRBBg
      gggRRBBBBg
      gggRRBBBBg
      gRRggggRRg
      gRRggggRRg
      gggggggggg
    )"},
    // A transparent back keeps the destination under clear pixels.
    {"mask, one-bit, back transparent", false, true, false, kDTransparent, false, false, 0, R"(
      gggggg
      gRggRg
      ggRRgg
      ggRggg
      gRggRg
      gggggg
    )"},
    // On a one-bit port (white before) the mask whitens its inside and
    // the image's set pixels are ANDed in black everywhere.
    {"mask, one-bit port", false, true, true, kWhite, false, false, 0, R"(
      ......
      .#..#.
      ..##..
      ..#...
      .#..#.
      ......
    )"},
    {"mask, colour, plain", true, true, false, kWhite, false, false, 0, R"(
      gggggg
      gggggg
      ggRBRg
      ggRBBg
      gggggg
      gggggg
    )"},
    {"mask, colour, forced", true, true, false, kWhite, false, true, 0, R"(
      gggggg
      gggggg
      ggRBRg
      ggRBBg
      gggggg
      gggggg
    )"},
    {"mask, colour, stretched", true, true, false, kWhite, true, false, 0, R"(
      gggggggggg
      gggggggggg
      gggggggggg
      gggRRBBRRg
      gggRRBBRRg
      gggRRBBBBg
      gggRRBBBBg
      gggggggggg
      gggggggggg
      gggggggggg
    )"},
    // Export mode 2 leaves the mask's black silhouette.
    {"mask, colour, export mode 2", true, true, false, kWhite, false, false, 2, R"(
      gggggg
      gggggg
      ggkkkg
      ggkkkg
      gggggg
      gggggg
    )"},
    {"mask, colour, export mode 2, forced and stretched", true, true, false, kWhite, true, true, 2, R"(
      gggggggggg
      gggggggggg
      gggggggggg
      gggkkkkkkg
      gggkkkkkkg
      gggkkkkkkg
      gggkkkkkkg
      gggggggggg
      gggggggggg
      gggggggggg
    )"},
};

class CopyImageTest : public ImageDrawTest {
 protected:
  void TearDown() override {
    WSetForceCorrectColorsForTest(false);
    ISetExportMode(0);
    ImageDrawTest::TearDown();
  }
};

TEST_F(CopyImageTest, EveryCaseOfTheTable) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const int side = c.stretched ? 10 : 6;
    ImageID port = 0;
    ImagePortSave save{};
    if (c.oneBitPort) {
      const Rect bounds{0, 0, int16(side), int16(side)};
      ASSERT_EQ(ICreatePixmap(0, &bounds, 1, &port, 0), kErrNone);
      IOpen(port, &save);
      DSelectNormPen(kWhite, kWhite);
      DPaintRect(&bounds);
    } else {
      draw_fixture::FillDevice(0, 0, side, side, kGreen);
    }
    const platform::HBITMAP image = c.colourImage ? ColourBitmap(kColourImage) : OneBitBitmap(kOneBitImage);
    const ImageID mask = c.masked ? FillIconSlot(kIconMaskImage, OneBitIcon({}), OneBitBitmap(kMask)) : 0;
    WSetForceCorrectColorsForTest(c.force);
    ISetExportMode(c.exportMode);
    const Rect source{0, 0, 4, 4}, dest{1, 1, int16(side - 1), int16(side - 1)};
    ICopyImage(image, &source, &dest, c.oneBitPort ? kBlack : kRed, c.back, mask, c.colourImage ? 32 : 1);
    EXPECT_TRUE(Shows(c.what, c.picture));
    // The image's own pixels are never changed by drawing it.
    const std::vector<uint32_t> after = BitmapPixels(image, 4, 4);
    EXPECT_TRUE(text_picture::MatchesPicture("image after", after.data(), 4, 4, 4,
                                             c.colourImage ? kLegend : text_picture::Legend{{'#', 0}, {'.', kWhite}},
                                             c.colourImage ? kColourImage : kOneBitImage));
    if (port) {
      (void)IClose(port, &save);
      EXPECT_EQ(IRelease(port), kErrNone);
    }
    if (mask) {
      EXPECT_EQ(IRelease(mask), kErrNone);
    }
    EXPECT_TRUE(platform::DeleteObject(image));
  }
}

// Without a device context nothing is drawn and the warning says why.
TEST_F(CopyImageTest, NoPortContextIsTold) {
  const platform::HBITMAP image = OneBitBitmap(kOneBitImage);
  draw_fixture::FillDevice(0, 0, 6, 6, kGreen);
  const uintptr_t dc = gPort.hdc;
  gPort.hdc = 0;
  const Rect source{0, 0, 4, 4}, dest{1, 1, 5, 5};
  const std::string output = CaptureDebugOutput([&] { ICopyImage(image, &source, &dest, kRed, kWhite, 0, 1); });
  gPort.hdc = dc;
  EXPECT_NE(output.find("no gPort.hdc"), std::string::npos) << output;
  EXPECT_TRUE(Shows("untouched", R"(
    gggggg
    gggggg
    gggggg
    gggggg
    gggggg
    gggggg
  )"));
  EXPECT_TRUE(platform::DeleteObject(image));
}

// The black-and-white substitutes: on a colour port only a transparent
// colour that asks for it is replaced; on a black-and-white port every
// colour but a transparent one that does not ask.
TEST_F(CopyImageTest, BlackAndWhiteSubstitutes) {
  const struct {
    int32 bw;
    DColor colour;
    int32 transparentToo;
    DColor expected;
  } kSubstitutes[] = {
      {0, kRed, 1, kRed},   {0, kDTransparent, 1, kWhite}, {0, kDTransparent, 0, kDTransparent},
      {1, kRed, 0, kWhite}, {1, kDTransparent, 1, kWhite}, {1, kDTransparent, 0, kDTransparent},
  };
  const int32 bw = gPort.bw;
  for (const auto &s : kSubstitutes) {
    gPort.bw = s.bw;
    EXPECT_EQ(IBWColor(s.colour, kWhite, s.transparentToo), s.expected)
        << s.bw << " " << std::hex << s.colour << " " << s.transparentToo;
  }
  gPort.bw = bw;
}

}  // namespace copy_image_test
