// Text boxes drawn on a window port in "ZrTest", against pictures drawn by
// hand from its glyphs. "AB" is 12 pixels wide (two advances of 6); a box
// of 20 pixels leaves 8: right-justified text starts at 20 - 12 - k and
// centred text at (20 - 12 - k) / 2, where k is 1 for kind 8 and 0 for
// kind 0. The capitals stand on rows 1 to 7 of the 10-pixel cell drawn
// at the box's top.
#include "tests/support/debug_capture.h"
#include "tests/ui/text/text_draw_fixture.h"
#include "zr/support.h"

namespace text_draw_box_test {
using text_draw_fixture::kGreen;
using text_draw_fixture::kInk;
using text_draw_fixture::TextDrawTest;

constexpr DColor kWhite = 0xFFFFFF, kBlack = 0x000000;

TEST_F(TextDrawTest, BoxesPlaceTheirTextByJustificationAndKind) {
  const struct {
    const char *name;
    uInt32 mode;
    const char *text;
    const char *picture;
  } cases[] = {
      {"left, kind 0", 0x00, "AB", R"(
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
      )"},
      {"right, kind 0: 20 - 12", 0x10, "AB", R"(
          ....................gg
          ..........#...####..gg
          .........#.#..#...#.gg
          ........#...#.#...#.gg
          ........#...#.####..gg
          ........#####.#...#.gg
          ........#...#.#...#.gg
          ........#...#.####..gg
          ....................gg
          ....................gg
          gggggggggggggggggggggg
      )"},
      {"right, kind 8: 20 - 12 - 1", 0x18, "AB", R"(
          ....................gg
          .........#...####...gg
          ........#.#..#...#..gg
          .......#...#.#...#..gg
          .......#...#.####...gg
          .......#####.#...#..gg
          .......#...#.#...#..gg
          .......#...#.####...gg
          ....................gg
          ....................gg
          gggggggggggggggggggggg
      )"},
      {"centred, kind 0, on its visible characters: (20 - 12) / 2", 0x20, "AB  ", R"(
          ....................gg
          ......#...####......gg
          .....#.#..#...#.....gg
          ....#...#.#...#.....gg
          ....#...#.####......gg
          ....#####.#...#.....gg
          ....#...#.#...#.....gg
          ....#...#.####......gg
          ....................gg
          ....................gg
          gggggggggggggggggggggg
      )"},
      {"centred, kind 8, trailing tab and space dropped: (20 - 12 - 1) / 2", 0x28, "AB\t ", R"(
          ....................gg
          .....#...####.......gg
          ....#.#..#...#......gg
          ...#...#.#...#......gg
          ...#...#.####.......gg
          ...#####.#...#......gg
          ...#...#.#...#......gg
          ...#...#.####.......gg
          ....................gg
          ....................gg
          gggggggggggggggggggggg
      )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FillDevice(0, 0, 22, 11, kGreen);
    const Rect box = Device(0, 0, 20, 10);
    const std::string text = c.text;
    TBox(&box, c.mode, Bytes(text), int32(text.size()), font_, kBlack, kWhite, kBlack, kWhite);
    EXPECT_TRUE(Matches(c.name, 22, 11, kInk, c.picture));
  }
}

// An autosized box would change its rect on every drawing: it is drawn as
// a single line, with a warning.
TEST_F(TextDrawTest, AnAutosizedBoxIsDrawnAsOneLine) {
  FillDevice(0, 0, 22, 11, kGreen);
  const Rect box = Device(0, 0, 20, 10);
  const std::string output =
      CaptureDebugOutput([&] { TBox(&box, 0x13, Bytes("AB"), 2, font_, kBlack, kWhite, kBlack, kWhite); });
  EXPECT_NE(output.find("TBox and autosize can cause infinite inval loop"), std::string::npos);
  EXPECT_TRUE(Matches("autosize as kind 0, right", 22, 11, kInk, R"(
      ....................gg
      ..........#...####..gg
      .........#.#..#...#.gg
      ........#...#.#...#.gg
      ........#...#.####..gg
      ........#####.#...#.gg
      ........#...#.#...#.gg
      ........#...#.####..gg
      ....................gg
      ....................gg
      gggggggggggggggggggggg
  )"));
}

// An empty text paints only the background, and a transparent one nothing.
TEST_F(TextDrawTest, AnEmptyBoxIsItsBackground) {
  const Rect box = Device(1, 1, 4, 3);
  FillDevice(0, 0, 5, 4, kGreen);
  TBox(&box, 0, Bytes(""), 0, font_, kBlack, kDTransparent, kBlack, kWhite);
  EXPECT_TRUE(Matches("transparent", 5, 4, kInk, R"(
      ggggg
      ggggg
      ggggg
      ggggg
  )"));
  TBox(&box, 0, Bytes(""), 0, font_, kBlack, kWhite, kBlack, kWhite);
  EXPECT_TRUE(Matches("white", 5, 4, kInk, R"(
      ggggg
      g...g
      g...g
      ggggg
  )"));
}

// Disabled text (edit level 0x100) is drawn in system colour 7; on a
// background of that colour it would not show, so it is drawn black and
// the box is faded toward white afterwards: each channel keeps 0.4 of
// itself and takes 0.6 of 255, black becoming 153.
TEST_F(TextDrawTest, DisabledTextOnItsOwnColourIsDrawnBlackAndDimmed) {
  DRefreshSystemColors();
  DColor disabled = 0x01000007;
  ASSERT_EQ(DResolveColor(&disabled), 0);
  const auto fade = [](DColor c) {
    DColor out = 0;
    for (int shift : {16, 8, 0}) out |= DColor(((c >> shift & 0xFF) * 4 + 255 * 6 + 5) / 10) << shift;
    return out;
  };
  ASSERT_NE(fade(disabled), 0x999999u) << "the faded background must differ from faded black";
  const text_picture::Legend legend{
      {'o', fade(disabled)}, {'x', 0x999999}, {'g', kGreen}, {'d', disabled}, {'.', kWhite}};
  const Rect box = Device(0, 0, 13, 9);
  FillDevice(0, 0, 14, 10, kGreen);
  TBox(&box, 0x100, Bytes("AB"), 2, font_, kBlack, 0x01000007, kBlack, kWhite);
  EXPECT_TRUE(Matches("black, then dimmed", 14, 10, legend, R"(
      ooooooooooooog
      ooxoooxxxxooog
      oxoxooxoooxoog
      xoooxoxoooxoog
      xoooxoxxxxooog
      xxxxxoxoooxoog
      xoooxoxoooxoog
      xoooxoxxxxooog
      ooooooooooooog
      gggggggggggggg
  )"));
  // On white the disabled colour shows as it is.
  FillDevice(0, 0, 14, 10, kGreen);
  TBox(&box, 0x100, Bytes("AB"), 2, font_, kBlack, kWhite, kBlack, kWhite);
  EXPECT_TRUE(Matches("in the disabled colour", 14, 10, legend, R"(
      .............g
      ..d...dddd...g
      .d.d..d...d..g
      d...d.d...d..g
      d...d.dddd...g
      ddddd.d...d..g
      d...d.d...d..g
      d...d.dddd...g
      .............g
      gggggggggggggg
  )"));
}

// A shadowed box is drawn one pixel right and down in the shadow colour
// first, then in place in the text colour.
TEST_F(TextDrawTest, AShadowedBoxShowsItsShadowUnderTheText) {
  FillDevice(0, 0, 15, 11, kWhite);
  const Rect box = Device(0, 0, 14, 10);
  const text_picture::Legend legend{{'.', kWhite}, {'#', kBlack}, {'r', 0xFF0000}};
  TBoxShadow(&box, 0, Bytes("AB"), 2, font_, kBlack, kDTransparent, kBlack, kWhite, 0xFF0000, 1);
  EXPECT_TRUE(Matches("shadowed", 15, 11, legend, R"(
      ...............
      ..#...####.....
      .#.#..#rrr#....
      #.r.#.#r..#r...
      #r..#r####.r...
      #####r#rrr#....
      #rrr#r#r..#r...
      #r..#r####.r...
      .r...r.rrrr....
      ...............
      ...............
  )"));
}

}  // namespace text_draw_box_test
