// The drop-down arrow button in its four styles, arrow colour 6 and fill
// colour 21, compared with pictures drawn by hand.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/system_look_fixture.h"

namespace system_look_drop_arrow_test {
using namespace system_look_fixture;

class SystemLookDropArrowTest : public SystemLookTest {};

constexpr int32 kWithBackground = 0x100000;

// Styles 256 and 512 draw the down arrow glyph in the whole 14 x 14 rect
// (a few pixels' height is too small for the glyph): s = 14, f = 3, q = 1,
// g = 1 around the centre (7, 7), the base on row 6 from column 5 to 9;
// pressed one pixel right and down. 256 frames the fill in the arrow
// colour; 512 is the raised button frame.
TEST_P(SystemLookDropArrowTest, FramedAndRaisedDrawTheGlyphInTheWholeRect) {
  const struct {
    int32 style;
    const char *picture;
  } kCases[] = {
      {256, R"(
          66666666666666
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          6FFFFF66666FF6
          6FFFFFF666FFF6
          6FFFFFFF6FFFF6
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          6FFFFFFFFFFFF6
          66666666666666
      )"},
      {512, R"(
          LLLLLLLLLLLLLD
          L444444444445D
          L4FFFFFFFFFF5D
          L4FFFFFFFFFF5D
          L4FFFFFFFFFF5D
          L4FFFFFFFFFF5D
          L4FFF66666FF5D
          L4FFFF666FFF5D
          L4FFFFF6FFFF5D
          L4FFFFFFFFFF5D
          L4FFFFFFFFFF5D
          L4FFFFFFFFFF5D
          L555555555555D
          DDDDDDDDDDDDDD
      )"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.style);
    ClearArea(14, 14);
    const Rect rect = At(0, 0, 14, 14);
    DrawSystemDropArrow(&rect, LookColor(6), LookColor(21), c.style);
    EXPECT_TRUE(Matches("drop arrow", 14, 14, c.picture));
  }
}

// Styles 1024 and 2048 in a 14 x 8 rect: a flat triangle in the box
// {2, 2, 6, 12} (4 high, centred, 2 in from the sides) with the points
// {h, v} (7, 5), (2, 2), (11, 2). Its edges as lines: (6, 4), (5, 4), (4,
// 3), (3, 3) on the left and (10, 3), (9, 4), (8, 4) on the right (the
// half at column 9 rounding away from (11, 2)); inside, the pixels the
// edges enclose, (9, 3) among them. 'a' is the
// background, 'b' the rect's frame and 't' the triangle.
const char *const kFlat = R"(
    bbbbbbbbbbbbbb
    baaaaaaaaaaaab
    battttttttttab
    baattttttttaab
    baaaatttttaaab
    baaaaaataaaaab
    baaaaaaaaaaaab
    bbbbbbbbbbbbbb
)";

TEST_P(SystemLookDropArrowTest, FlatTrianglesWithAndWithoutTheirBackground) {
  const struct {
    const char *what;
    int32 style;
    char background, frame, triangle;
  } kCases[] = {
      {"1024", 1024, '.', '.', '6'},
      {"1024 with background", 1024 | kWithBackground, 'F', '6', '6'},
      {"2048", 2048, '.', '.', 'F'},
      {"2048 with background", 2048 | kWithBackground, '6', '6', 'F'},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    ClearArea(14, 8);
    const Rect rect = At(0, 0, 8, 14);
    DrawSystemDropArrow(&rect, LookColor(6), LookColor(21), c.style);
    std::string picture(kFlat);
    for (char &ch : picture) ch = ch == 'a' ? c.background : ch == 'b' ? c.frame : ch == 't' ? c.triangle : ch;
    EXPECT_TRUE(Matches(c.what, 14, 8, picture.c_str()));
  }
}

TEST_P(SystemLookDropArrowTest, OtherStylesDrawNothing) {
  for (int32 style : {0, 128, 4096, kWithBackground}) {
    SCOPED_TRACE(style);
    ClearArea(14, 8);
    const Rect rect = At(0, 0, 8, 14);
    DrawSystemDropArrow(&rect, LookColor(6), LookColor(21), style);
    EXPECT_TRUE(Matches("nothing", 14, 8, R"(
        ..............
        ..............
        ..............
        ..............
        ..............
        ..............
        ..............
        ..............
    )"));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookDropArrowTest, ::testing::Bool(), LookName);

}  // namespace system_look_drop_arrow_test
