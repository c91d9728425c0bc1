// Triangles, tabs and tab arrow buttons compared with pictures drawn by
// hand. Lines include both ends and step along their major axis, rounding
// the minor one to the nearest pixel (a half rounds away from the start); a
// polygon fills the pixels between its edges.
#include <gtest/gtest.h>

#include "tests/draw/control_shapes_fixture.h"

namespace control_shapes_tri_tab_golden_test {
using namespace control_shapes_fixture;

class ControlShapesTriTabGoldenTest : public ShapeTest {};

// An arrow up in the 8 x 8 rect at (1, 1): (1, 8) to (5, 1) to (8, 8). The
// first two edges are light and the closing one along the bottom dark. The
// polygon's fill covers what its outline encloses, up to the edges' lines.
const char *const kUpArrow = R"(
    ..........
    .....L....
    ....LL....
    ....LfL...
    ...LffL...
    ...LfffL..
    ..LffffL..
    ..LfffffL.
    .DDDDDDDD.
    ..........
)";
const char *const kUpArrowPlain = R"(
    ..........
    .....b....
    ....bb....
    ....bfb...
    ...bffb...
    ...bfffb..
    ..bffffb..
    ..bfffffb.
    .bbbbbbbb.
    ..........
)";
const char *const kUpArrowFlat = R"(
    ..........
    .....b....
    ....bb....
    ....bbb...
    ...bbbb...
    ...bbbbb..
    ..bbbbbb..
    ..bbbbbbb.
    .bbbbbbbb.
    ..........
)";
// Black and white: the outline, then the closing edge again 2 and 1 rows
// above itself, pulled in at both ends, in the grey pattern pen's own
// colour (lines are not patterned).
const char *const kUpArrowBW = R"(
    ..........
    .....b....
    ....bb....
    ....bfb...
    ...bffb...
    ...bfffb..
    ..bkkkkb..
    ..kkkkkkb.
    .bbbbbbbb.
    ..........
)";

TEST_F(ControlShapesTriTabGoldenTest, DrawArrowTri) {
  const struct {
    const char *name;
    bool bw;
    uInt32 flags;
    const char *picture;
    const text_picture::Legend *legend;
  } kCases[] = {
      {"raised", false, 0, kUpArrow, &Legend()},
      {"side 0x100: the first edges dark", false, 0x100, kUpArrow, &SunkenLegend()},
      {"left-pointing side 0x200 does not apply upward", false, 0x200, kUpArrow, &Legend()},
      {"plain", false, kShapePlainRings, kUpArrowPlain, &Legend()},
      {"flat", false, kShapeFlat, kUpArrowFlat, &Legend()},
      {"bw", true, 0, kUpArrowBW, &Legend()},
      {"bw flat", true, kShapeFlatBW, kUpArrowFlat, &Legend()},
      {"bw plain", true, kShapePlainRingsBW, kUpArrowPlain, &Legend()},
  };
  for (const auto &c : kCases) {
    DSetBW(c.bw);
    ClearArea(10, 10);
    const Rect rect = At(1, 1, 9, 9);
    DrawArrowTri(&rect, kBevel, kFill, c.flags, kShapeUp);
    EXPECT_TRUE(Matches(c.name, 10, 10, c.picture, *c.legend));
  }
}

// Black and white with 0x1000: the side is set, so the first two edges are
// shaded, twice, through (P0.h + k, P0.v - k), (P1.h + k, P1.v + k) and
// (P2.h - k, P2.v + k) for k = 1, 2, reaching below the triangle.
TEST_F(ControlShapesTriTabGoldenTest, BlackAndWhiteSideShadesTheFirstEdges) {
  DSetBW(1);
  ClearArea(10, 12);
  const Rect rect = At(1, 1, 9, 9);
  DrawArrowTri(&rect, kBevel, kFill, kShapeShadeTopLeftBW, kShapeUp);
  EXPECT_TRUE(Matches("bw side", 10, 12, R"(
      ..........
      .....b....
      ....bbk...
      ....bkkk..
      ...bkkkk..
      ...bkfkk..
      ..bkfffk..
      ..kfffkkb.
      .bbbbbkkb.
      ......kk..
      ......k...
      ..........
  )"));
}

// DrawTri's side argument is its own, not taken from the flags.
TEST_F(ControlShapesTriTabGoldenTest, DrawTriShadesTheSideItIsGiven) {
  ClearArea(10, 10);
  Point points[3];
  const Rect rect = At(1, 1, 9, 9);
  ASSERT_EQ(MakeTri(&rect, kShapeUp, points), 1);
  DrawTri(points, kBevel, kFill, 0, 1);
  EXPECT_TRUE(Matches("side", 10, 10, kUpArrow, SunkenLegend()));
}

// Tabs in the 8 x 6 rect at (1, 1): light left and top, dark right, open
// where the pane is.
TEST_F(ControlShapesTriTabGoldenTest, DrawTabEachWay) {
  const struct {
    const char *name;
    uInt32 direction;
    int height;
    const char *picture;
  } kCases[] = {
      {"open at the bottom", 0, 8, R"(
          ..........
          ...LLLL...
          ..LffffD..
          .LfffffDD.
          .LfffffDD.
          .LfffffDD.
          .LfffffDD.
          ..........
      )"},
      {"open on the right", kShapeLeft, 8, R"(
          ..........
          ...LLLLL..
          .LLffffff.
          .Lfffffff.
          .Lfffffff.
          .LfDDDDDD.
          .LDDDDDDD.
          ..........
      )"},
      {"open on top", kShapeDown, 8, R"(
          ..ffffff..
          .LfffffDD.
          .LfffffDD.
          .LfffffDD.
          .LfffffDD.
          ..LDDDDD..
          ...DDDD...
          ..........
      )"},
      {"open on the left", kShapeRight, 10, R"(
          ..........
          .LLLLLL...
          fffffffDD.
          fffffffDD.
          fffffffDD.
          fffffffDD.
          fffffffDD.
          fDDDDDDDD.
          .DDDDDDD..
          ..........
      )"},
  };
  for (const auto &c : kCases) {
    ClearArea(10, c.height);
    const Rect rect = At(1, 1, 7, 9);
    DrawTab(&rect, kBevel, kFill, 0, c.direction);
    EXPECT_TRUE(Matches(c.name, 10, c.height, c.picture));
  }
}

// Style 4 darkens the body: 0.65 of 0x33, 0x66, 0xCC truncated.
TEST_F(ControlShapesTriTabGoldenTest, DrawTabStyleFourDarkensTheBody) {
  ClearArea(10, 8);
  const Rect rect = At(1, 1, 7, 9);
  DrawTab(&rect, kBevel, kFill, 4, 0);
  const text_picture::Legend legend{{'.', kBackground}, {'d', 0x214284}, {'L', kLight}, {'D', kDark}};
  EXPECT_TRUE(Matches("style 4", 10, 8, R"(
      ..........
      ...LLLL...
      ..LddddD..
      .LdddddDD.
      .LdddddDD.
      .LdddddDD.
      .LdddddDD.
      ..........
  )",
                      legend));
}

// A 10 x 10 button at (1, 1): a black outline without corners, light
// inside it on the right and bottom, dark on the left and top (drawn last,
// so they take the corners), and the arrow.
TEST_F(ControlShapesTriTabGoldenTest, DrawTabArrowButton) {
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill},  {'L', kLight},
                                    {'D', kDark},       {'k', kBlack}, {'g', 0x666666}};
  const struct {
    const char *name;
    uInt32 flags;
    const char *picture;
  } kCases[] = {
      // The arrow's rect runs from (1 + 3.6, 1 + 2.7) to (1 + 6.7, 1 + 7.1),
      // truncated {3, 4, 8, 7}: a left arrow (6, 3), (6, 7), (4, 5) in black.
      {"black arrow", 0, R"(
          ............
          ..kkkkkkkk..
          .kDDDDDDDDk.
          .kDfffkffLk.
          .kDffkkffLk.
          .kDfkkkffLk.
          .kDffkkffLk.
          .kDfffkffLk.
          .kDffffffLk.
          .kDLLLLLLLk.
          ..kkkkkkkk..
          ............
      )"},
      // 0x100: from (1 + 4.7, 1 + 3.5) to (1 + 7.7, 1 + 7.7): {4, 5, 8, 8},
      // the arrow (7, 4), (7, 7), (5, 6) in 0x666666. From (7, 7) to (5, 6)
      // the half step rounds away from row 7.
      {"small grey arrow", 0x100, R"(
          ............
          ..kkkkkkkk..
          .kDDDDDDDDk.
          .kDffffffLk.
          .kDffffgfLk.
          .kDfffggfLk.
          .kDffgggfLk.
          .kDffffgfLk.
          .kDffffffLk.
          .kDLLLLLLLk.
          ..kkkkkkkk..
          ............
      )"},
  };
  for (const auto &c : kCases) {
    ClearArea(12, 12);
    const Rect rect = At(1, 1, 11, 11);
    DrawTabArrowButton(&rect, kBevel, kFill, c.flags, kShapeLeft);
    EXPECT_TRUE(Matches(c.name, 12, 12, c.picture, legend));
  }
  // 0x200 exchanges the edges.
  ClearArea(12, 12);
  const Rect rect = At(1, 1, 11, 11);
  DrawTabArrowButton(&rect, kBevel, kFill, 0x200, kShapeLeft);
  const text_picture::Legend exchanged{{'.', kBackground}, {'f', kFill}, {'L', kDark}, {'D', kLight}, {'k', kBlack}};
  EXPECT_TRUE(Matches("edges exchanged", 12, 12, R"(
      ............
      ..kkkkkkkk..
      .kDDDDDDDDk.
      .kDfffkffLk.
      .kDffkkffLk.
      .kDfkkkffLk.
      .kDffkkffLk.
      .kDfffkffLk.
      .kDffffffLk.
      .kDLLLLLLLk.
      ..kkkkkkkk..
      ............
  )",
                      exchanged));
}

}  // namespace control_shapes_tri_tab_golden_test
