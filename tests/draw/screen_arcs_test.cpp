// Arcs and pies: the device points of an arc's ends (with the one-pixel
// moves at multiples of 90 degrees and for ends that fall on one pixel),
// and the pixels drawn for the quarters at 0, 90, 180 and 270 degrees both
// ways, a 1-degree pie, and pens wider than 1.
#include "draw/screen_arcs.h"

#include <gtest/gtest.h>

#include "tests/draw/screen_shapes_fixture.h"

namespace screen_arcs_test {
using screen_shapes_fixture::kInkLegend;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;

// Rects are {top, left, bottom, right}.
constexpr Rect kBox{0, 0, 8, 8};

// h = trunc(left + W/2 + W/2 sin a), v = trunc(top + H/2 - H/2 cos a), then
// the one-pixel moves at multiples of 90 degrees.
TEST(ScreenArcPointTest, PointsOnTheEllipse) {
  const struct {
    Rect rect;
    int32 angle;
    bool flag;
    int16 h, v;
  } kCases[] = {
      {kBox, 0, false, 4, 0},
      {kBox, 0, true, 5, 0},  // flag set: 0 one to the right
      {kBox, 90, false, 8, 4},
      {kBox, 90, true, 8, 5},  // flag set: 90 one down
      {kBox, 180, false, 5, 8},
      {kBox, 180, true, 4, 8},  // flag clear: 180 one to the right
      {kBox, 270, false, 0, 5},
      {kBox, 270, true, 0, 4},  // flag clear: 270 one down
      {kBox, 360, true, 5, 0},
      {kBox, 450, true, 8, 5},                  // a whole turn more is the same
      {kBox, 45, false, 6, 1},                  // 4 + 2.83 and 4 - 2.83
      {Rect{-8, -8, 0, 0}, 45, false, -1, -6},  // -1.17 and -6.83 truncate toward zero
  };
  for (const auto &c : kCases) {
    const Point p = DArcPoint(c.rect, c.angle, c.flag);
    EXPECT_EQ(p.h, c.h) << c.angle << " " << c.flag;
    EXPECT_EQ(p.v, c.v) << c.angle << " " << c.flag;
  }
}

// A clockwise arc runs on the device from its end back to its start. When
// both ends of a 1-degree arc fall on one pixel, the end point (the start
// angle's) moves by the quadrant of the start angle: up from 46 to 135,
// right from 136 to 225, down from 226 to 315, left otherwise.
TEST(ScreenArcPointTest, EndsOnOnePixelAreMovedApart) {
  const struct {
    int32 start, arc;
    Point p1, p2;  // {v, h}
  } kCases[] = {
      {10, 1, {0, 4}, {0, 3}},  {370, 1, {0, 4}, {0, 3}}, {10, -1, {0, 4}, {0, 3}}, {100, 1, {4, 7}, {3, 7}},
      {190, 1, {7, 3}, {7, 4}}, {280, 1, {3, 0}, {4, 0}}, {-80, 1, {3, 0}, {4, 0}},  // the start reduced to 280
      {0, 90, {4, 8}, {0, 5}},                                                       // ends apart: unchanged
  };
  for (const auto &c : kCases) {
    Point p1{}, p2{};
    DArcPoints(kBox, c.start, c.arc, &p1, &p2);
    EXPECT_EQ(p1.h, c.p1.h) << c.start << " " << c.arc;
    EXPECT_EQ(p1.v, c.p1.v) << c.start << " " << c.arc;
    EXPECT_EQ(p2.h, c.p2.h) << c.start << " " << c.arc;
    EXPECT_EQ(p2.v, c.p2.v) << c.start << " " << c.arc;
  }
}

class ScreenArcsTest : public ScreenShapesTest {
 protected:
  // A white area and the normal pen in black.
  void PrepareInk(int side) {
    FillDevice(0, 0, side, side, kWhite);
    DSelectNormPen(0x000000, 0x000000);
  }
};

// The 8 x 8 ellipse's outline, centre (4, 4), and the rays of the device
// arc's two points. A frame paints the outline pixels whose centres lie in
// the sweep; a pie adds the radii, drawn from the arc's last pixel to the
// centre pixel and on to its first, and the inside within the sweep. Each
// quarter comes out the same drawn either way.
TEST_F(ScreenArcsTest, QuartersBothWays) {
  const char *const k12To3 = R"(
      .....#..
      ......#.
      .......#
      .......#
      ........
      ........
      ........
      ........
  )";
  const char *const k3To6 = R"(
      ........
      ........
      ........
      ........
      ........
      .......#
      ......#.
      .....#..
  )";
  const char *const k6To9 = R"(
      ........
      ........
      ........
      ........
      ........
      #.......
      .#......
      ..##....
  )";
  const char *const k9To12 = R"(
      ..###...
      .#......
      #.......
      #.......
      #.......
      ........
      ........
      ........
  )";
  const char *const kPie12To3 = R"(
      .....#..
      .....##.
      ....####
      ....####
      ....##..
      ........
      ........
      ........
  )";
  const char *const kPie3To6 = R"(
      ........
      ........
      ........
      ........
      ....##..
      ....####
      .....##.
      .....#..
  )";
  const char *const kPie6To9 = R"(
      ........
      ........
      ........
      ........
      ...##...
      #####...
      .###....
      ..##....
  )";
  const char *const kPie9To12 = R"(
      ..###...
      .####...
      #####...
      #####...
      #####...
      ........
      ........
      ........
  )";
  const struct {
    int32 start, arc;
    const char *frame, *pie;
  } kCases[] = {
      {0, 90, k12To3, kPie12To3},  // DFrameArc(r, 0, 90): the quarter from 12 to 3 o'clock
      {90, -90, k12To3, kPie12To3}, {90, 90, k3To6, kPie3To6},   {180, -90, k3To6, kPie3To6},
      {180, 90, k6To9, kPie6To9},   {270, -90, k6To9, kPie6To9}, {270, 90, k9To12, kPie9To12},
      {0, -90, k9To12, kPie9To12},
  };
  OpenPort();
  const Rect box = Engine(kBox);
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.arc);
    PrepareInk(8);
    DFrameArc(&box, c.start, c.arc);
    EXPECT_TRUE(Matches("frame", 8, 8, kInkLegend, c.frame));
    PrepareInk(8);
    DPaintArc(&box, c.start, c.arc);
    EXPECT_TRUE(Matches("pie", 8, 8, kInkLegend, c.pie));
  }
}

// Both ends of the arc from 10 to 11 degrees fall on (4, 0); the end moved
// to (3, 0) keeps the device from taking the equal rays for a whole turn,
// so the pie is the two pixels of the outline at the top and its radii.
TEST_F(ScreenArcsTest, AOneDegreePieIsASliver) {
  OpenPort();
  PrepareInk(8);
  const Rect box = Engine(kBox);
  DPaintArc(&box, 10, 1);
  EXPECT_TRUE(Matches("sliver", 8, 8, kInkLegend, R"(
      ...##...
      ...##...
      ....#...
      ....#...
      ....#...
      ........
      ........
      ........
  )"));
}

// A frame of size 2 draws in the box inset by 1, (1, 1) to (9, 9): its band
// runs from the 10 x 10 ellipse of the rect in to the 6 x 6 one of (2, 2)
// to (8, 8). A pie of size 3 is drawn with a pen of size 1 in the box
// inset by 1, and the pen keeps its size.
TEST_F(ScreenArcsTest, WidePensFitTheBox) {
  OpenPort();
  const Rect box = Engine(Rect{0, 0, 10, 10});
  FillDevice(0, 0, 10, 10, kWhite);
  const int32 two = SelectNewPen(0x000000, 2, 0);
  DFrameArc(&box, 0, 90);
  EXPECT_TRUE(Matches("frame of size 2", 10, 10, kInkLegend, R"(
      ..........
      ......###.
      .......##.
      ........##
      ........##
      .........#
      ..........
      ..........
      ..........
      ..........
  )"));
  FillDevice(0, 0, 10, 10, kWhite);
  const int32 three = SelectNewPen(0x000000, 3, 0);
  DPaintArc(&box, 0, 90);
  EXPECT_TRUE(Matches("pie of size 3", 10, 10, kInkLegend, R"(
      ..........
      ......#...
      ......##..
      .....####.
      .....####.
      .....##...
      ..........
      ..........
      ..........
      ..........
  )"));
  PenState state{};
  ASSERT_EQ(DGetPenState(three, kPenSize, &state), kErrNone);
  EXPECT_EQ(state.size, 3);
  DSelectNormPen(0, 0);
  EXPECT_EQ(DDestroyPen(two), kErrNone);
  EXPECT_EQ(DDestroyPen(three), kErrNone);
}

}  // namespace screen_arcs_test
