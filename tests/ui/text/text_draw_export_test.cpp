// Text drawn while a panel image with transparency is exported (export
// mode 2): boxes and records take the black-and-white colours instead of
// their own, and transparent rotated text is drawn a second time into
// 1-bit masks, through which the turned pixmap is drawn. Drawing through a
// mask in this mode only blackens the mask's silhouette on the port (the
// destination is and'ed with the mask): a glyph that the first pass drew
// in red ends black on the port.
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "tests/ui/text/text_draw_fixture.h"
#include "ui/text/text_record_fields.h"

namespace text_draw_export_test {
using text_draw_fixture::kGreen;
using text_draw_fixture::TextDrawTest;

constexpr DColor kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00;
const text_picture::Legend kColours{{'.', kWhite}, {'#', kBlack}, {'g', kGreen},
                                    {'r', kRed},   {'b', kBlue},  {'y', kYellow}};

// The export mode is set for each test and put back to 0 after it, with
// the inverse flag of the black-and-white pair.
class TextExportTest : public TextDrawTest {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    ISetExportMode(kExportPanelImage);
  }
  void TearDown() override {
    ISetExportMode(0);
    gTextInverseBW = 0;
    TextDrawTest::TearDown();
  }

  // Rows from the top alternately white and green.
  static void PaintWhiteGreenStripes(int width, int height) {
    for (int y = 0; y < height; ++y) FillDevice(0, y, width, 1, y % 2 ? kGreen : kWhite);
  }

  // The live 1-bit pixmaps of the image table: the rotation masks, as
  // nothing else in these tests makes any.
  static std::vector<ImageID> OneBitPixmaps() {
    std::vector<ImageID> found;
    for (int32 i = 1; i <= IImageCount(); ++i)
      if (IEntryOf(i) && IGetType(i) == kPixmapImage && IGetDepth(i) == 1) found.push_back(i);
    return found;
  }
  // The one of them that is width x height.
  static ImageID MaskOfSize(int32 width, int32 height) {
    for (ImageID mask : OneBitPixmaps()) {
      Rect rect{};
      (void)IGetRect(mask, &rect);
      if (RectWidth(&rect) == width && RectHeight(&rect) == height) return mask;
    }
    return 0;
  }

  // A mask's pixels, each through the colour table of its depth, against
  // a picture.
  static ::testing::AssertionResult MaskMatches(const char *name, ImageID mask, int width, int height,
                                                const char *picture) {
    int32 depth = 1, rowBytes = 0, size = 0;
    Rect all{};
    if (IGetHostBits(mask, 0, &depth, &all, &rowBytes, &size, nullptr, nullptr) != kErrNone)
      return ::testing::AssertionFailure() << name << ": the mask's size cannot be read";
    std::vector<uInt8> bits(static_cast<size_t>(size));
    std::vector<DColor> table(256);
    if (IGetHostBits(mask, 0, &depth, &all, &rowBytes, &size, bits.data(), table.data()) != kErrNone)
      return ::testing::AssertionFailure() << name << ": the mask's bits cannot be read";
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int bit = bits[size_t(y * rowBytes + x / 8)] >> (7 - x % 8) & 1;
        pixels.push_back(table[size_t(bit)] & 0xFFFFFF);
      }
    return text_picture::MatchesPicture(name, pixels.data(), width, height, width, kColours, picture);
  }
};

// Boxes and records whose own colours are blue on red are drawn in the
// black-and-white pair: the caller's pair for a box, black on white (white
// on black under the inverse flag) for a record. "AB" in a box 20 wide,
// left-justified; the record is one line of one style, drawn as a box of
// kind 8.
TEST_F(TextExportTest, BoxesAndRecordsUseTheBlackAndWhiteColours) {
  const char *blackOnWhite = R"(
      ....................gg
      ..#...####..........gg
      .#.#..#...#.........gg
      #...#.#...#.........gg
      #...#.####..........gg
      #####.#...#.........gg
      #...#.#...#.........gg
      #...#.####..........gg
      ....................gg
      ....................gg
      gggggggggggggggggggggg
  )";
  const char *whiteOnBlack = R"(
      ####################gg
      ##.###....##########gg
      #.#.##.###.#########gg
      .###.#.###.#########gg
      .###.#....##########gg
      .....#.###.#########gg
      .###.#.###.#########gg
      .###.#....##########gg
      ####################gg
      ####################gg
      gggggggggggggggggggggg
  )";
  const struct {
    const char *name;
    bool record;
    int32 inverse;
    DColor bwText, bwBackground;
    const char *picture;
  } cases[] = {
      {"box, the caller's pair black on white", false, 0, kBlack, kWhite, blackOnWhite},
      {"box, the caller's pair white on black", false, 0, kWhite, kBlack, whiteOnBlack},
      {"record", true, 0, 0, 0, blackOnWhite},
      {"record under the inverse flag", true, 1, 0, 0, whiteOnBlack},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gTextInverseBW = c.inverse;
    FillDevice(0, 0, 22, 11, kGreen);
    const Rect box = Device(0, 0, 20, 10);
    if (c.record) {
      TextRecHandle record = Record("AB", 0, box, kRed);
      textrec::HeaderRun(record).colour = kBlue;
      TDraw(record);
    } else {
      TBox(&box, 0, Bytes("AB"), 2, font_, kBlue, kRed, c.bwText, c.bwBackground);
    }
    EXPECT_TRUE(Matches(c.name, 22, 11, kColours, c.picture));
  }
}

// A record drawn line by line writes its text in the black-and-white text
// colour too, not in its runs' colour: "A" and "B" on two lines of 10.
TEST_F(TextExportTest, ARecordDrawnByLinesUsesTheBlackAndWhiteTextColour) {
  FillDevice(0, 0, 14, 21, kGreen);
  TextRecHandle record = Record("A\rB", kTextKindHardBreaks, Device(0, 0, 12, 20), kWhite);
  textrec::HeaderRun(record).colour = kBlue;
  TDraw(record);
  EXPECT_TRUE(Matches("black, not blue", 14, 21, kColours, R"(
      ............gg
      ..#.........gg
      .#.#........gg
      #...#.......gg
      #...#.......gg
      #####.......gg
      #...#.......gg
      #...#.......gg
      ............gg
      ............gg
      ............gg
      ####........gg
      #...#.......gg
      #...#.......gg
      ####........gg
      #...#.......gg
      #...#.......gg
      ####........gg
      ............gg
      ............gg
      gggggggggggggg
  )"));
}

// "AB" turned clockwise in a box 10 wide and 20 high, with a transparent
// background, in red on white and green stripes. The first pass draws the
// red glyphs over the stripes; the second draws "AB" into the text-shaped
// mask, whose turn into the screen-shaped mask blackens the glyphs on the
// port. The masks stay for the next rotated drawing and show the text
// unturned (20 x 10) and turned (10 x 20), black where the glyphs are.
TEST_F(TextExportTest, TransparentRotatedTextIsDrawnAgainThroughItsMask) {
  PaintWhiteGreenStripes(12, 22);
  const Rect box = Device(0, 0, 10, 20);
  TBox(&box, kTextModeRotatedCW, Bytes("AB"), 2, font_, kBlue, kDTransparent, kRed, kDTransparent);
  EXPECT_TRUE(Matches("black glyphs over the stripes", 12, 22, kColours, R"(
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
  ASSERT_EQ(OneBitPixmaps().size(), 2u);
  EXPECT_TRUE(MaskMatches("the text-shaped mask", MaskOfSize(20, 10), 20, 10, R"(
      ....................
      ..#...####..........
      .#.#..#...#.........
      #...#.#...#.........
      #...#.####..........
      #####.#...#.........
      #...#.#...#.........
      #...#.####..........
      ....................
      ....................
  )"));
  EXPECT_TRUE(MaskMatches("the screen-shaped mask", MaskOfSize(10, 20), 10, 20, R"(
      ..#####...
      ....#..#..
      ....#...#.
      ....#..#..
      ..#####...
      ..........
      ..#######.
      ..#..#..#.
      ..#..#..#.
      ..#..#..#.
      ...##.##..
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
  )"));
}

// Opaque rotated text takes one pass: the red glyphs of the first pass on
// the white of the black-and-white background stay red, and no mask is
// made (those of an earlier transparent drawing are released).
TEST_F(TextExportTest, OpaqueRotatedTextTakesOnePassWithoutMasks) {
  const Rect box = Device(0, 0, 10, 20);
  TBox(&box, kTextModeRotatedCW, Bytes("AB"), 2, font_, kBlue, kDTransparent, kRed, kDTransparent);
  ASSERT_EQ(OneBitPixmaps().size(), 2u) << "a transparent drawing leaves its masks";

  FillDevice(0, 0, 12, 22, kGreen);
  TBox(&box, kTextModeRotatedCW, Bytes("AB"), 2, font_, kBlue, kYellow, kRed, kWhite);
  EXPECT_TRUE(Matches("red on white", 12, 22, kColours, R"(
      ..rrrrr...gg
      ....r..r..gg
      ....r...r.gg
      ....r..r..gg
      ..rrrrr...gg
      ..........gg
      ..rrrrrrr.gg
      ..r..r..r.gg
      ..r..r..r.gg
      ..r..r..r.gg
      ...rr.rr..gg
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
  )"));
  EXPECT_TRUE(OneBitPixmaps().empty());
}

// A transparent, inactive record turned clockwise ("A" and "B" on two
// lines, view 20 x 12) over white and green stripes, in yellow: the first
// pass draws it in the black-and-white text colour, the second into the
// masks, and the turned mask holds its glyphs where the port shows them.
TEST_F(TextExportTest, ATransparentRotatedRecordIsDrawnAgainThroughItsMask) {
  PaintWhiteGreenStripes(22, 13);
  TextRecHandle record =
      Record("A\rB", uInt32(kTextKindHardBreaks) | kTextModeRotatedCW, Device(0, 0, 20, 12), kDTransparent);
  textrec::HeaderRun(record).colour = kYellow;
  TDraw(record);
  EXPECT_TRUE(Matches("black glyphs over the stripes", 22, 13, kColours, R"(
      ..#######...#####.....
      gg#gg#gg#ggggg#gg#gggg
      ..#..#..#.....#...#...
      gg#gg#gg#ggggg#gg#gggg
      ...##.##....#####.....
      gggggggggggggggggggggg
      ......................
      gggggggggggggggggggggg
      ......................
      gggggggggggggggggggggg
      ......................
      gggggggggggggggggggggg
      ......................
  )"));
  ASSERT_EQ(OneBitPixmaps().size(), 2u);
  EXPECT_TRUE(MaskMatches("the screen-shaped mask", MaskOfSize(20, 12), 20, 12, R"(
      ..#######...#####...
      ..#..#..#.....#..#..
      ..#..#..#.....#...#.
      ..#..#..#.....#..#..
      ...##.##....#####...
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
  )"));
}

}  // namespace text_draw_export_test
