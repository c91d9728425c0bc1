// Text turned a quarter through off-screen pixmaps: boxes both ways, a
// transparent one over what the port already shows, boxes the clip cuts,
// and the pixel turning
// itself at every depth against a turn written here.
#include <set>
#include <vector>

#include "tests/draw/image_fixture.h"
#include "tests/ui/text/text_draw_fixture.h"

namespace text_draw_rotated_test {
using text_draw_fixture::kGreen;
using text_draw_fixture::kInk;
using text_draw_fixture::TextDrawTest;

constexpr DColor kWhite = 0xFFFFFF, kBlack = 0x000000;

// "AB" in a box 10 wide and 20 high: the text is drawn in the box turned
// about its centre (20 x 10), then turned back onto the port.
TEST_F(TextDrawTest, RotatedBoxesTurnTheirTextBothWays) {
  const struct {
    const char *name;
    uInt32 mode;
    const char *picture;
  } cases[] = {
      {"clockwise: read from the top, the text's top at the right", kTextModeRotatedCW, R"(
          ..#####...gg
          ....#..#..gg
          ....#...#.gg
          ....#..#..gg
          ..#####...gg
          ..........gg
          ..#######.gg
          ..#..#..#.gg
          ..#..#..#.gg
          ..#..#..#.gg
          ...##.##..gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          gggggggggggg
          gggggggggggg
      )"},
      {"counter-clockwise: read from the bottom, the text's top at the left", kTextModeRotatedCCW, R"(
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..........gg
          ..##.##...gg
          .#..#..#..gg
          .#..#..#..gg
          .#..#..#..gg
          .#######..gg
          ..........gg
          ...#####..gg
          ..#..#....gg
          .#...#....gg
          ..#..#....gg
          ...#####..gg
          gggggggggggg
          gggggggggggg
      )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FillDevice(0, 0, 12, 22, kGreen);
    const Rect box = Device(0, 0, 10, 20);
    TBox(&box, c.mode, Bytes("AB"), 2, font_, kBlack, kWhite, kBlack, kWhite);
    EXPECT_TRUE(Matches(c.name, 12, 22, kInk, c.picture));
  }
}

// Transparent rotated text is drawn over what the port shows: white and
// green rows stay, only the glyphs' pixels turn black.
TEST_F(TextDrawTest, TransparentRotatedTextKeepsThePatternUnderIt) {
  for (int y = 0; y < 22; ++y) FillDevice(0, y, 12, 1, y % 2 ? kGreen : kWhite);
  const Rect box = Device(0, 0, 10, 20);
  TBox(&box, kTextModeRotatedCW, Bytes("AB"), 2, font_, kBlack, kDTransparent, kBlack, kWhite);
  EXPECT_TRUE(Matches("over stripes", 12, 22, kInk, R"(
      ..#####.....
      gggg#gg#gggg
      ....#...#...
      gggg#gg#gggg
      ..#####.....
      gggggggggggg
      ..#######...
      gg#gg#gg#ggg
      ..#..#..#...
      gg#gg#gg#ggg
      ...##.##....
      gggggggggggg
      ............
      gggggggggggg
      ............
      gggggggggggg
      ............
      gggggggggggg
      ............
      gggggggggggg
      ............
      gggggggggggg
  )"));
}

// Only the part of a rotated box that the port's clip shows is turned and
// drawn: the clip cuts the box on one side across and on two sides along,
// and what shows is the matching part of the whole box's drawing (the
// pictures above), green or the stripes beyond it.
TEST_F(TextDrawTest, RotatedBoxesDrawOnlyWhatTheClipShows) {
  const struct {
    const char *name;
    uInt32 mode;
    DColor background;
    Rect clip;
    const char *picture;
  } cases[] = {
      {"clockwise, cut at the left, top and bottom", kTextModeRotatedCW, kWhite, Device(3, 4, 12, 14), R"(
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          ggg####...gg
          ggg.......gg
          ggg######.gg
          ggg..#..#.gg
          ggg..#..#.gg
          ggg..#..#.gg
          ggg##.##..gg
          ggg.......gg
          ggg.......gg
          ggg.......gg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
      )"},
      {"counter-clockwise, cut at the right, top and bottom", kTextModeRotatedCCW, kWhite, Device(0, 8, 7, 18), R"(
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          .......ggggg
          ..##.##ggggg
          .#..#..ggggg
          .#..#..ggggg
          .#..#..ggggg
          .######ggggg
          .......ggggg
          ...####ggggg
          ..#..#.ggggg
          .#...#.ggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
      )"},
      {"transparent, clockwise, over stripes", kTextModeRotatedCW, kDTransparent, Device(3, 4, 12, 14), R"(
          ............
          gggggggggggg
          ............
          gggggggggggg
          ...####.....
          gggggggggggg
          ...######...
          ggggg#gg#ggg
          .....#..#...
          ggggg#gg#ggg
          ...##.##....
          gggggggggggg
          ............
          gggggggggggg
          ............
          gggggggggggg
          ............
          gggggggggggg
          ............
          gggggggggggg
          ............
          gggggggggggg
      )"},
      {"nothing shows", kTextModeRotatedCW, kWhite, Device(10, 0, 12, 22), R"(
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
          gggggggggggg
      )"},
  };
  Rect whole{};
  DGetClipRect(&whole);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.background == kDTransparent)
      for (int y = 0; y < 22; ++y) FillDevice(0, y, 12, 1, y % 2 ? kGreen : kWhite);
    else
      FillDevice(0, 0, 12, 22, kGreen);
    DSetClipRect(&c.clip);
    const Rect box = Device(0, 0, 10, 20);
    TBox(&box, c.mode, Bytes("AB"), 2, font_, kBlack, c.background, kBlack, kWhite);
    DSetClipRect(&whole);
    EXPECT_TRUE(Matches(c.name, 12, 22, kInk, c.picture));
  }
}

// Rects that are not each other turned are refused before anything is
// made or drawn.
TEST_F(TextDrawTest, RotationRefusesRectsOfOtherShapes) {
  const Rect work = Device(0, 0, 20, 10), real = Device(0, 0, 10, 19);
  EXPECT_EQ(TXRotatePrepare(&work, &real, 1, 0, 1), 1);
}

// Pixel turning at each host depth. Pixels are read back after they are
// written, so that each depth's own form of a value is what is compared.
class RotateBitsTest : public TextDrawTest {
 protected:
  struct Pixmap {
    ImageID image = 0;
    Rect rect{};
    int32 rowBytes = 0, size = 0;
  };
  Pixmap Make(const Rect &rect, int32 depth) {
    Pixmap p;
    p.rect = rect;
    EXPECT_EQ(ICreatePixmap(window(), &rect, depth, &p.image, 0), kErrNone);
    images_.push_back(p.image);
    Rect all = rect;
    EXPECT_EQ(IGetHostBits(p.image, 0, &depth, &all, &p.rowBytes, &p.size, nullptr, nullptr), kErrNone);
    return p;
  }
  static std::vector<uInt8> Read(const Pixmap &p, int32 depth) {
    std::vector<uInt8> bytes(size_t(p.size));
    Rect rect = p.rect;
    int32 rowBytes = p.rowBytes, size = p.size;
    EXPECT_EQ(IGetHostBits(p.image, 0, &depth, &rect, &rowBytes, &size, bytes.data(), nullptr), kErrNone);
    return bytes;
  }
  // The pixel values row by row: depths under 8 bits from the high bits of
  // each byte, wider ones as little-endian bytes.
  static std::vector<std::vector<uInt32>> Pixels(const Pixmap &p, int32 depth) {
    const std::vector<uInt8> bytes = Read(p, depth);
    const int32 w = RectWidth(&p.rect), h = RectHeight(&p.rect);
    const int32 bits = depth == 15 ? 16 : depth;
    std::vector<std::vector<uInt32>> rows(static_cast<size_t>(h), std::vector<uInt32>(static_cast<size_t>(w)));
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        const uInt8 *row = &bytes[size_t(y * p.rowBytes)];
        uInt32 v = 0;
        if (bits < 8) {
          const int32 perByte = 8 / bits;
          v = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1u << bits) - 1);
        } else {
          for (int32 b = bits / 8 - 1; b >= 0; --b) v = v << 8 | row[x * (bits / 8) + b];
        }
        rows[size_t(y)][size_t(x)] = v;
      }
    return rows;
  }
  WindHandle window() const { return windows_.front(); }
  void TearDown() override {
    for (ImageID image : images_) (void)IRelease(image);
    TextDrawTest::TearDown();
  }
  std::vector<ImageID> images_;
};

TEST_F(RotateBitsTest, FourTurnsGiveBackTheSourceAndOneIsTheQuarterTurn) {
  const Rect wide{10, 20, 13, 27};  // 7 x 3
  const Rect tall{40, 50, 47, 53};  // 3 x 7
  for (int32 depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    // Indexed pixels are M indices, which keep their values through the
    // colours of a screen that shows that many.
    DeclareScreen(depth == 4 ? 4 : 32);
    draw_fixture::LoadTestPalette();
    image_fixture::LoadTestMaps();
    Pixmap a = Make(wide, depth), b = Make(tall, depth);
    // Bytes of a pattern that changes in every pixel.
    std::vector<uInt8> pattern(size_t(a.size));
    uInt32 seed = 12345;
    for (uInt8 &byte : pattern) byte = uInt8((seed = seed * 1103515245 + 12345) >> 16);
    ASSERT_EQ(IPutHostBits(a.image, 0, depth, &wide, a.rowBytes, pattern.data(), a.size), kErrNone);
    const auto source = Pixels(a, depth);
    std::set<uInt32> values;
    for (const auto &row : source) values.insert(row.begin(), row.end());
    ASSERT_GT(values.size(), 1u) << "a turn must be able to move a pixel to a place of another value";

    ASSERT_EQ(TXRotateBits(a.image, b.image, 1), 0);
    const auto turned = Pixels(b, depth);
    for (int32 y = 0; y < 3; ++y)
      for (int32 x = 0; x < 7; ++x) ASSERT_EQ(turned[size_t(x)][size_t(2 - y)], source[size_t(y)][size_t(x)]);

    for (int32 turn = 0; turn < 3; ++turn) {
      const bool toTall = turn % 2 == 1;
      ASSERT_EQ(TXRotateBits(toTall ? a.image : b.image, toTall ? b.image : a.image, 1), 0);
    }
    EXPECT_EQ(Pixels(a, depth), source);
    // Counter-clockwise undoes clockwise.
    ASSERT_EQ(TXRotateBits(a.image, b.image, 1), 0);
    ASSERT_EQ(TXRotateBits(b.image, a.image, 0), 0);
    EXPECT_EQ(Pixels(a, depth), source);
    // A destination of the source's own shape is refused.
    EXPECT_EQ(TXRotateBits(a.image, a.image, 1), 1);
  }
}

}  // namespace text_draw_rotated_test
