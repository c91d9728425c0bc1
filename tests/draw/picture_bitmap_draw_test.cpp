// Playing the bitmap records of pictures: bitmaps at every depth in their
// colours, at their own size and scaled; dithered on one-bit ports by the
// drawing settings; masked bitmaps; alpha bitmaps and 32-bit PNG bitmaps
// blended over what the port holds; bitmaps played into a recording
// picture; and records whose fields lie.
#include "draw/pictures/picture_bitmap_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/images/image_entries.h"
#include "draw/pictures/picture_bitmap_compress.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_player.h"
#include "draw/pictures/picture_record_read.h"
#include "tests/draw/picture_bitmap_golden.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/startup_prefs.h"

namespace picture_bitmap_draw_test {
using namespace picture_bitmap_golden;
using screen_shapes_fixture::kBlack;
using screen_shapes_fixture::kBlue;
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::kWhite;

constexpr uint32_t kGreen = 0x00FF00, kYellow = 0xFFFF00, kGrey = 0x808080;
const text_picture::Legend kLegend{{'.', kWhite}, {'#', kBlack},  {'R', kRed}, {'G', kGreen},
                                   {'B', kBlue},  {'Y', kYellow}, {'g', kGrey}};

class PictureBitmapDrawTest : public screen_shapes_fixture::ScreenShapesTest {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ScreenShapesTest::SetUp();
    window_ = MakePort(screen_shapes_fixture::kPlace);
    FillDevice(0, 0, 40, 30, kWhite);
    prefs_ = *TheDrawingPrefs();
  }
  void TearDown() override {
    *TheDrawingPrefs() = prefs_;
    for (ImageID image : images_) (void)IRelease(image);
    ScreenShapesTest::TearDown();
  }
  ImageID FromBytes(const Bytes &bytes, const Rect &frame) {
    UHandle h = AZNewHandle(int32(bytes.size()));
    EXPECT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    ImageID image = 0;
    EXPECT_EQ(ICreatePict(window_, &frame, 0, h, kImageAZPict, &image), kErrNone);
    images_.push_back(image);
    return image;
  }
  // Plays the picture of the records at the frame into the device rect.
  void Play(const Bytes &picture, const Rect &frame, const Rect &to) {
    (void)IDraw(FromBytes(picture, frame), &frame, &to, kBlack, kWhite, kBlack, kWhite);
  }

  WindHandle window_ = 0;
  std::vector<ImageID> images_;
  DrawingPrefs prefs_{};
};

// A bitmap record's data: the head, the table entries, the pixel rows.
Bytes BitmapData(int32 pixelSize, Rect r, int16 depth, uint32_t fore, uint32_t back, const std::vector<uint32_t> &table,
                 const Bytes &pixels) {
  Bytes data = BitmapHead(pixelSize, r.top, r.left, r.bottom, r.right, depth, fore, back,
                          int16(table.empty() ? 0 : table.size() - 1));
  for (size_t i = 0; i < table.size(); ++i) TableEntry(&data, int32(i), table[i]);
  Append(&data, pixels);
  return data;
}

// Bitmaps at each depth played at their own frame: every pixel in the
// colour its value names.
TEST_F(PictureBitmapDrawTest, BitmapsAtEveryDepthInTheirColours) {
  const Rect frame = Engine(Rect{0, 0, 4, 8});
  const Rect r{frame.top, frame.left, int16(frame.top + 2), int16(frame.left + 4)};
  struct Case {
    const char *what;
    Bytes record;
    const char *expected;  // 6 x 3 device pixels
  };
  const Case cases[] = {
      {"1 bit: set bits the foreground (red), clear ones the background (blue)",
       Record(29, BitmapData(4, r, 1, kRed, kBlue, {}, {0xA0, 0x00, 0x50, 0x00})),
       "RBRB..\n"
       "BRBR..\n"
       "......\n"},
      {"1 bit, current colours: the player's black and white",
       Record(29, BitmapData(4, r, 1, 0x01000001, 0x01000001, {}, {0xC0, 0x00, 0x30, 0x00})),
       "##....\n"
       "..##..\n"
       "......\n"},
      {"4 bits: indices into the table",
       Record(29, BitmapData(4, r, 4, 0, 0, {kWhite, kRed, kGreen, kBlue}, {0x12, 0x30, 0x00, 0x21})),
       "RGB...\n"
       "..GR..\n"
       "......\n"},
      {"8 bits: indices into the table",
       Record(29, BitmapData(8, r, 8, 0, 0, {kWhite, kRed, kGreen, kBlue, kYellow}, {1, 2, 3, 4, 4, 3, 2, 1})),
       "RGBY..\n"
       "YBGR..\n"
       "......\n"},
      {"24 bits: R, G, B",
       Record(29, BitmapData(24, r, 24, 0, 0, {}, {0xFF, 0, 0, 0,    0xFF, 0,    0,    0,    0xFF, 0xFF, 0xFF, 0,
                                                   0,    0, 0, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0})),
       "RGBY..\n"
       "#g.R..\n"
       "......\n"},
      {"32 bits in a record 29: A, R, G, B, the alpha not used",
       Record(29, BitmapData(32, r, 32, 0, 0, {},
                             {0x00, 0xFF, 0, 0, 0x00, 0,    0xFF, 0,    0x80, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0,
                              0x00, 0,    0, 0, 0x00, 0x80, 0x80, 0x80, 0,    0xFF, 0xFF, 0xFF, 0,    0xFF, 0,    0})),
       "RGBY..\n"
       "#g.R..\n"
       "......\n"},
  };
  for (const Case &c : cases) {
    FillDevice(0, 0, 40, 30, kWhite);
    Play(Picture({c.record}), frame, frame);
    EXPECT_TRUE(Matches(c.what, 6, 3, kLegend, c.expected));
  }
}

// Scaled bitmaps go through the device-independent path: a 2 x 2 8-bit
// bitmap at twice its size, each pixel a 2 x 2 block.
TEST_F(PictureBitmapDrawTest, AScaledBitmapStretches) {
  const Rect frame = Engine(Rect{0, 0, 2, 2});
  const Bytes record = Record(29, BitmapData(4, frame, 8, 0, 0, {kWhite, kRed, kGreen, kBlue}, {1, 2, 3, 0}));
  Play(Picture({record}), frame, Engine(Rect{0, 0, 4, 4}));
  EXPECT_TRUE(Matches("doubled", 5, 5, kLegend,
                      "RRGG.\n"
                      "RRGG.\n"
                      "BB...\n"
                      "BB...\n"
                      ".....\n"));
}

// A PNG-compressed bitmap plays as its pixels: the compressed golden.
TEST_F(PictureBitmapDrawTest, ACompressedBitmapPlaysAsItsPixels) {
  // The golden's bitmap lies at {10, 20, 12, 24} of greys 0 to 3 (near
  // black); played from a frame of {10, 20, 14, 28}.
  const Rect frame{10, 20, 14, 28};
  const text_picture::Legend near{{'.', kWhite}, {'0', 0x000000}, {'1', 0x010101}, {'2', 0x020202}, {'3', 0x030303}};
  Play(GoldenCompressedPicture(), frame, Engine(Rect{0, 0, 4, 8}));
  // The DPaintRect {1, 2, 3, 4} after it lies outside the frame.
  EXPECT_TRUE(Matches("the golden's rows", 5, 3, near,
                      "0123.\n"
                      "3210.\n"
                      ".....\n"));
}

// On a one-bit port colour bitmaps are dithered when the setting for the
// port asks for it: setting 63 while not printing, 64 while printing. An
// 8 x 4 24-bit bitmap, its left half black, its right half the grey
// (8, 8, 8), whose weight 8/8 + 8/2 + 8/8 + 8/4 = 8 lies below every
// threshold of the 4 x 4 dither matrix but the 0 at each tile's top-left:
// dithered, the right half is black but for its tile's top-left pixel.
// Undithered, the grey is drawn as the nearest of black and white: black.
TEST_F(PictureBitmapDrawTest, ColourBitmapsAreDitheredOnOneBitPortsBySetting) {
  const Rect frame{0, 0, 4, 8};
  Bytes pixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const uInt8 v = x < 4 ? 0 : 8;
      pixels.insert(pixels.end(), {v, v, v});
    }
  const Bytes picture = Picture({Record(29, BitmapData(96, frame, 24, 0, 0, {}, pixels))});
  struct Case {
    const char *what;
    Bool32 setting63, setting64;
    int32 printing;
    const char *expected;
  };
  const char *dithered =
      "####.###\n"
      "########\n"
      "########\n"
      "########\n";
  const char *plain =
      "########\n"
      "########\n"
      "########\n"
      "########\n";
  const Case cases[] = {
      {"setting 63 on, not printing: dithered", 1, 0, 0, dithered},
      {"setting 63 off: drawn as it is", 0, 1, 0, plain},
      {"setting 64 on while printing: dithered", 0, 1, 1, dithered},
      {"setting 63 alone while printing: drawn as it is", 1, 0, 1, plain},
  };
  for (const Case &c : cases) {
    TheDrawingPrefs()->ditherBW = c.setting63;
    TheDrawingPrefs()->ditherBWPrinting = c.setting64;
    // Made before the port prints: a picture made while printing is one
    // for printing, drawn through a shadow.
    const ImageID played = FromBytes(picture, frame);
    ImageID port = 0;
    ASSERT_EQ(ICreatePixmap(window_, &frame, 1, &port, 0), kErrNone);
    ImagePortSave save{};
    IOpen(port, &save);
    ASSERT_EQ(DGetDepth(), 1);
    FillDevice(0, 0, 8, 4, kWhite);
    gPort.printing = c.printing;
    // The player itself: the image manager prints pictures its own way.
    IDrawPicture(played, &frame, &frame);
    gPort.printing = 0;
    EXPECT_TRUE(Matches(c.what, 8, 4, kLegend, c.expected));
    (void)IClose(port, &save);
    (void)IRelease(port);
  }
}

// Record 40: the pixels drawn where the mask's bits are set, the port
// left where they are clear.
TEST_F(PictureBitmapDrawTest, AMaskedBitmapDrawsOnlyUnderItsMask) {
  const Rect frame = Engine(Rect{0, 0, 2, 4});
  FillDevice(0, 0, 6, 3, kYellow);
  Bytes data = BitmapData(8, frame, 8, 0, 0, {kWhite, kRed, kGreen, kBlue}, {1, 1, 2, 2, 3, 3, 1, 1});
  Append(&data, {0x90, 0x00, 0x60, 0x00});  // mask rows 1001 and 0110, two bytes each
  Play(Picture({Record(40, data)}), frame, frame);
  EXPECT_TRUE(Matches("masked", 6, 3, kLegend,
                      "RYYGYY\n"
                      "YBRYYY\n"
                      "YYYYYY\n"));
}

// A 2 x 2 32-bit bitmap whose alpha is 255, 0, 128 and 255, over black
// and white stripes. Blended: a = 255 the pixel, a = 0 the port's, a =
// 128 the port's channel d + 128 x (s - d) / 255 (integer division).
// Pixels: red; green (hidden); blue at 128 over white: red and green
// 255 + 128 x (0 - 255) / 255 = 127, blue 255 (0x7F7FFF); white.
TEST_F(PictureBitmapDrawTest, AlphaBitmapsAreBlendedOverThePort) {
  const Rect frame = Engine(Rect{0, 0, 2, 2});
  const Bytes argb = {0xFF, 0xFF, 0, 0, 0x00, 0, 0xFF, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const text_picture::Legend legend{{'.', kWhite},   {'#', kBlack}, {'R', kRed},
                                    {'b', 0x7F7FFF}, {'G', kGreen}, {'B', kBlue}};
  // Stored as they are in records 47 and 29, and as PNG data.
  auto paintStripes = [&] {
    FillDevice(0, 0, 4, 1, kBlack);
    FillDevice(0, 1, 4, 1, kWhite);
    FillDevice(0, 2, 4, 2, kWhite);
  };
  paintStripes();
  Play(Picture({Record(47, BitmapData(16, frame, 32, 0, 0, {}, argb))}), frame, frame);
  EXPECT_TRUE(Matches("record 47 blended", 3, 2, legend,
                      "R##\n"
                      "b..\n"));
  // The same pixels as a PNG in a record 29: RGBA rows 00 | FF 00 00 FF
  // 00 FF 00 00 and 00 | 00 00 FF 80 FF FF FF FF in one stored block
  // (01, length 12 00, complement ED FF); Adler-32: a = 1 + 2168 = 0x879,
  // b = 15703 = 0x3D57.
  const Bytes png = png_fixture::Png({
      png_fixture::Ihdr(2, 2, 8, 6),
      png_fixture::Chunk("IDAT",
                         {0x78, 0x01, 0x01, 0x12, 0x00, 0xED, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x3D, 0x57, 0x08, 0x79}),
      png_fixture::Chunk("IEND", {}),
  });
  Bytes compressed = BitmapHead(-int32(png.size()), frame.top, frame.left, frame.bottom, frame.right, 32, 0, 0, 0);
  Append(&compressed, png);
  paintStripes();
  Play(Picture({Record(29, compressed)}), frame, frame);
  EXPECT_TRUE(Matches("32-bit PNG in a record 29 blended", 3, 2, legend,
                      "R##\n"
                      "b..\n"));
  // Record 29 of the same pixels: no blending.
  paintStripes();
  Play(Picture({Record(29, BitmapData(16, frame, 32, 0, 0, {}, argb))}), frame, frame);
  EXPECT_TRUE(Matches("record 29 copied", 3, 2, legend,
                      "RG#\n"
                      "B..\n"));
}
// A bitmap record played into a picture being recorded becomes an image
// record of a copy the picture owns (a masked one an image record of two
// owned copies), also without kPictOwnsImages: the temporary images are
// gone when the draw returns. The recorded picture plays as the bitmaps.
TEST_F(PictureBitmapDrawTest, BitmapsPlayedIntoARecordingPictureBecomeOwnedImages) {
  const Rect frame = Engine(Rect{0, 0, 2, 8});
  const Rect left{frame.top, frame.left, int16(frame.top + 2), int16(frame.left + 4)};
  const Rect right{frame.top, int16(frame.left + 4), int16(frame.top + 2), int16(frame.left + 8)};
  Bytes masked = BitmapData(8, right, 8, 0, 0, {kWhite, kRed, kGreen, kBlue}, {1, 1, 2, 2, 3, 3, 1, 1});
  Append(&masked, {0x90, 0x00, 0x60, 0x00});
  const Bytes source =
      Picture({Record(29, BitmapData(8, left, 8, 0, 0, {kWhite, kRed, kGreen, kBlue}, {1, 2, 3, 1, 3, 2, 1, 3})),
               Record(40, masked)});
  const ImageID bitmaps = FromBytes(source, frame);
  ImageID recorded = 0;
  ASSERT_EQ(ICreatePict(window_, &frame, 0, nullptr, 0, &recorded), kErrNone);
  images_.push_back(recorded);
  ImagePortSave save{};
  IOpen(recorded, &save);
  // Played, not drawn: a picture drawn into a recording one is recorded
  // as an image record of itself.
  IDrawPicture(bitmaps, &frame, &frame);
  (void)IClose(recorded, &save);
  const ImageEntry *entry = IEntryOf(recorded);
  const UHandle data = IHandleWord(entry, 0);
  PictRecordReader records(*data, AZGetHandleSize(data));
  std::vector<int32> opcodes;
  while (records.Next()) {
    PictImageDraw draw{};
    if (records.opcode() != 20 && records.opcode() != 39) continue;
    opcodes.push_back(records.opcode());
    ASSERT_TRUE(PictReadImageDraw(records, &draw));
    for (int32 image : {draw.image, draw.mask}) {
      if (!image) continue;
      EXPECT_TRUE(PictOwns(IEntryOf(recorded), kPictOwnedImage, uInt32(image))) << image;
      ASSERT_NE(IEntryOf(ImageID(image)), nullptr);
      EXPECT_EQ(IGetType(ImageID(image)), kPixmapImage);
    }
  }
  EXPECT_EQ(opcodes, (std::vector<int32>{20, 39}));
  FillDevice(0, 0, 40, 30, kYellow);
  (void)IDraw(recorded, &frame, &frame, kBlack, kWhite, kBlack, kWhite);
  EXPECT_TRUE(Matches("the recorded picture", 9, 3, kLegend,
                      "RGBRRYYGY\n"
                      "BGRBYBRYY\n"
                      "YYYYYYYYY\n"));
}

// Bitmap records whose fields lie, and damaged PNG data: skipped, the
// records after them played.
TEST_F(PictureBitmapDrawTest, LyingBitmapRecordsAreSkipped) {
  const Rect frame = Engine(Rect{0, 0, 2, 4});
  const Bytes good = Record(29, BitmapData(8, frame, 8, 0, 0, {kWhite, kRed}, {1, 1, 1, 1, 1, 1, 1, 1}));
  Bytes bigRect = good;
  bigRect[6 + 8] = 0x40;  // bottom past the pixels' rows
  Bytes bigTable = good;
  bigTable[6 + 23] = 0x80;  // 129 colours: past the record
  Bytes badDepth = good;
  badDepth[6 + 13] = 40;
  Bytes png = BitmapHead(-20, frame.top, frame.left, frame.bottom, frame.right, 8, 0, 0, 0);
  Append(&png, Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2});
  Bytes mask = BitmapData(8, frame, 8, 0, 0, {kWhite, kRed}, {1, 1, 1, 1, 1, 1, 1, 1});
  Append(&mask, {0xFF});  // one byte of the four mask bytes
  Bytes paint;
  for (int16_t v : {frame.top, frame.left, int16_t(frame.top + 1), int16_t(frame.left + 1)}) Be16(&paint, v);
  struct Case {
    const char *what;
    Bytes record;
  };
  const Case cases[] = {
      {"a rect larger than the pixels", bigRect},
      {"a table past the record", bigTable},
      {"a depth of 40", badDepth},
      {"PNG data that is no PNG", Record(29, png)},
      {"a mask shorter than its rows", Record(40, mask)},
  };
  for (const Case &c : cases) {
    FillDevice(0, 0, 40, 30, kWhite);
    (void)CaptureDebugOutput([&] { Play(Picture({c.record, Record(10, paint)}), frame, frame); });
    EXPECT_TRUE(Matches(c.what, 5, 3, kLegend,
                        "#....\n"
                        ".....\n"
                        ".....\n"));
  }
}
}  // namespace picture_bitmap_draw_test
