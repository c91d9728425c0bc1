// Text records drawn on a window port, against pictures drawn by hand from
// the glyphs of "ZrTest" and "ZrTestTall". A laid-out line starts one
// pixel left of its dest rect, which lies one pixel inside the view, so
// the text starts at the view's left edge.
#include "tests/ui/text/text_draw_fixture.h"

namespace text_draw_record_test {
using text_draw_fixture::kGreen;
using text_draw_fixture::kInk;
using text_draw_fixture::TextDrawTest;

constexpr DColor kWhite = 0xFFFFFF, kBlack = 0x000000;

// A line of two fonts is as high as the larger ascent and descent (12 + 2)
// and every run stands on its baseline, 12 rows down: the 8-pixel ascent
// of ZrTest starts its cell 4 rows lower than ZrTestTall's 12 rows of l.
// Below the line the view shows its background.
TEST_F(TextDrawTest, RunsOfTwoFontsShareTheLinesBaseline) {
  FillDevice(0, 0, 18, 17, kGreen);
  TextRecHandle record =
      Record("AlB", 0, Device(0, 0, 16, 16), kWhite, {{0, font_, kBlack}, {1, tall_, kBlack}, {2, font_, kBlack}});
  TDraw(record);
  EXPECT_TRUE(Matches("AlB", 18, 17, kInk, R"(
      ......#.........gg
      ......#.........gg
      ......#.........gg
      ......#.........gg
      ......#.........gg
      ..#...#.####....gg
      .#.#..#.#...#...gg
      #...#.#.#...#...gg
      #...#.#.####....gg
      #####.#.#...#...gg
      #...#.#.#...#...gg
      #...#.#.####....gg
      ................gg
      ................gg
      ................gg
      ................gg
      gggggggggggggggggg
  )"));
}

// An active record whose highlight is on the screen shows it again over
// the fresh text: the selection [1, 2] runs from dest left + 6 (the width
// of "A") to dest left + 12, the whole line high.
TEST_F(TextDrawTest, AnActiveTextRedrawsItsSelection) {
  FillDevice(0, 0, 22, 11, kGreen);
  TextRecHandle record = Record("AB", 0, Device(0, 0, 20, 10), kWhite);
  textrec::Flags(record) |= kTextRecActive | kTextRecHighlightShown;
  textrec::SelStart(record) = 1;
  textrec::SelEnd(record) = 2;
  TDraw(record);
  EXPECT_TRUE(Matches("B selected", 22, 11, kInk, R"(
      .......######.......gg
      ..#...#...###.......gg
      .#.#..####.##.......gg
      #...#.####.##.......gg
      #...#.#...###.......gg
      #####.####.##.......gg
      #...#.####.##.......gg
      #...#.#...###.......gg
      .......######.......gg
      .......######.......gg
      gggggggggggggggggggggg
  )"));
}

// Two lines, "A" and "B", turned a quarter: clockwise the text reads from
// top to bottom and its first line is at the right; counter-clockwise it
// reads from bottom to top and its first line is at the left. The view is
// 20 pixels wide (two lines of 10) and 12 high (the text's width).
TEST_F(TextDrawTest, ARotatedRecordPutsItsFirstLineWhereItTurns) {
  const struct {
    const char *name;
    uInt32 mode;
    const char *picture;
  } cases[] = {
      {"clockwise", uInt32(kTextKindHardBreaks) | kTextModeRotatedCW, R"(
          ..#######...#####...gg
          ..#..#..#.....#..#..gg
          ..#..#..#.....#...#.gg
          ..#..#..#.....#..#..gg
          ...##.##....#####...gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          gggggggggggggggggggggg
      )"},
      {"counter-clockwise", uInt32(kTextKindHardBreaks) | kTextModeRotatedCCW, R"(
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ....................gg
          ...#####....##.##...gg
          ..#..#.....#..#..#..gg
          .#...#.....#..#..#..gg
          ..#..#.....#..#..#..gg
          ...#####...#######..gg
          gggggggggggggggggggggg
      )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FillDevice(0, 0, 22, 13, kGreen);
    TDraw(Record("A\rB", c.mode, Device(0, 0, 20, 12), kWhite));
    EXPECT_TRUE(Matches(c.name, 22, 13, kInk, c.picture));
  }
}

// A record of one line and one style is drawn as a box without a line
// table.
TEST_F(TextDrawTest, ASimpleRecordIsDrawnWithoutALineTable) {
  FillDevice(0, 0, 22, 11, kGreen);
  TextRecHandle record = Record("AB", 0x10, Device(0, 0, 20, 10), kWhite);
  TDraw(record);
  EXPECT_EQ(textrec::LineTable(record), nullptr);
  EXPECT_TRUE(Matches("right, as kind 8: 20 - 12 - 1", 22, 11, kInk, R"(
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
  )"));
}

}  // namespace text_draw_record_test
