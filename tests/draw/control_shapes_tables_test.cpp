// Control shapes, the parts that need no pixels: the bevel-width clamp, the
// triangle's points for each direction, the message each shape logs for an
// empty rect, and the tab that is too thin to draw.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/draw/control_shapes_fixture.h"
#include "tests/support/debug_capture.h"

namespace control_shapes_tables_test {
// BevelWidth and MakeTri are called directly and their results checked against tables, while the
// drawing calls are handed rects they must turn down and are judged by what they log.
// CaptureDebugOutput runs a lambda and returns the text logged meanwhile, which the tests then
// search. The thin-tab test also reads pixels before and after the calls. One loop covers a whole
// table, so the case's label goes into each failure message.
class ControlShapesTablesTest : public control_shapes_fixture::ShapeTest {};

bool SameRect(const Rect &a, const Rect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(ControlShapesTablesTest, BevelWidthFitsTheRingsIntoTheSmallerSide) {
  const struct {
    Rect rect;  // {top, left, bottom, right}
    int32 asked, rings;
    const char *what;
  } kCases[] = {
      {{0, 0, 6, 20}, 10, 2, "6 high: (6 - 2) / 2"},
      {{0, 0, 3, 20}, 10, 0, "3 high: no room"},
      {{0, 0, 20, 4}, 10, 1, "4 wide: (4 - 2) / 2"},
      {{0, 0, 7, 20}, 10, 2, "an odd side is rounded down to even first"},
      {{0, 0, 20, 20}, 3, 3, "room to spare: as asked"},
      {{0, 0, 2, 2}, 1, 0, "2 x 2"},
      {{0, 0, 10, 10}, 0, 0, "none asked"},
      {{0, 0, 10, 10}, -2, -2, "a negative width is applied as given"},
  };
  for (const auto &c : kCases) {
    // BevelWidth insets the rect it is given in place, so it gets a copy and c.rect stays as the
    // base for the expected inset. For {0, 0, 7, 20} the side 7 counts as 6, (6 - 2) / 2 is 2
    // rings, and the copy must become {2, 2, 5, 18}.
    Rect r = c.rect;
    EXPECT_EQ(BevelWidth(&r, c.asked), c.rings) << c.what;
    // The sums are int, and braces refuse to narrow them without the casts. A width of -2 makes
    // the rect grow: {0, 0, 10, 10} becomes {-2, -2, 12, 12}.
    const Rect inset{int16(c.rect.top + c.rings), int16(c.rect.left + c.rings), int16(c.rect.bottom - c.rings),
                     int16(c.rect.right - c.rings)};
    EXPECT_TRUE(SameRect(r, inset)) << c.what << ": the rect is inset by the rings";
  }
}

// The order of the points counts as much as their places, because DrawTri shades the first two
// edges apart from the closing one. Bottom and right lie outside the rect: up in {2, 3, 9, 8} has
// its base on row 9 - 1 = 8 and its tip at column 3 + 5 / 2 = 5.
TEST_F(ControlShapesTablesTest, MakeTriPointsEachWay) {
  // Points are {v, h}.
  const struct {
    Rect rect;
    uInt32 direction;
    Point p[3];
    const char *what;
  } kCases[] = {
      {{0, 0, 10, 10}, kShapeUp, {{9, 0}, {0, 5}, {9, 9}}, "up"},
      {{0, 0, 10, 10}, kShapeDown, {{9, 5}, {0, 0}, {0, 9}}, "down"},
      {{0, 0, 10, 10}, kShapeLeft, {{0, 9}, {9, 9}, {5, 0}}, "left"},
      {{0, 0, 10, 10}, kShapeRight, {{9, 0}, {0, 0}, {5, 9}}, "right"},
      {{0, 0, 10, 10}, 0, {{9, 0}, {0, 0}, {5, 9}}, "no direction points right"},
      {{2, 3, 9, 8}, kShapeUp, {{8, 3}, {2, 5}, {8, 7}}, "odd sizes halve down, offset rect"},
      {{2, 3, 9, 8}, kShapeLeft, {{2, 7}, {8, 7}, {5, 3}}, "left in the offset rect"},
  };
  for (const auto &c : kCases) {
    Point p[3] = {};
    ASSERT_EQ(MakeTri(&c.rect, c.direction, p), 1) << c.what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p[i].v, c.p[i].v) << c.what << " point " << i;
      EXPECT_EQ(p[i].h, c.p[i].h) << c.what << " point " << i;
    }
  }
}

TEST_F(ControlShapesTablesTest, MakeTriRefusesAnEmptyRect) {
  const Rect empty{0, 5, 10, 5};
  // The 7s are a marker: an upward triangle with bottom 10 would put its first point on row 9, so
  // a write before the refusal would show.
  Point p[3] = {{7, 7}, {7, 7}, {7, 7}};
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(MakeTri(&empty, kShapeUp, p), 0); });
  EXPECT_NE(output.find("MakeTri empty rect"), std::string::npos) << output;
  EXPECT_EQ(p[0].v, 7) << "the points are left alone";
}

TEST_F(ControlShapesTablesTest, EachShapeNamesItselfForAnEmptyRect) {
  const Rect empty = At(4, 4, 4, 12);  // no height
  const ShapeRequest request{empty, 0x808080, 0x3366CC, 0, 1, 0};
  const struct {
    // The shapes take different arguments, so each call is wrapped in a lambda. They hold request
    // and empty by reference, and both outlive the loop.
    std::function<void()> draw;
    const char *message;
  } kCases[] = {
      {[&] { DrawRect(&request); }, "DrawRect empty rect"},
      {[&] { DrawRectFrame(&request); }, "DrawRectFrame empty rect"},
      {[&] { DrawOval(&request); }, "DrawOval empty rect"},
      {[&] { DrawOvalFrame(&request); }, "DrawOvalFrame empty rect"},
      {[&] { DrawHalfOval(&request); }, "DrawHalfOval empty rect"},
      {[&] { DrawRndRect(&request); }, "DrawRndRect empty rect"},
      {[&] { DrawOblong(&request); }, "DrawOblong empty rect"},
      {[&] { DrawArrowTri(&empty, 0x808080, 0x3366CC, 0, kShapeUp); }, "MakeTri empty rect"},
      {[&] { DrawTab(&empty, 0x808080, 0x3366CC, 0, 0); }, "DrawTab: empty rect"},
      {[&] { DrawTabArrowButton(&empty, 0x808080, 0x3366CC, 0, kShapeLeft); }, "DrawTab: empty rect"},
  };
  for (const auto &c : kCases) {
    const std::string output = CaptureDebugOutput(c.draw);
    // Exactly one message: a shape that went on after refusing, or passed the rect to a helper
    // that complained as well, would raise the count.
    EXPECT_EQ(draw_fixture::Count(output, c.message), 1) << c.message << "\n" << output;
    EXPECT_EQ(output.find("not built yet"), std::string::npos) << c.message << ": nothing is drawn\n" << output;
  }
}

TEST_F(ControlShapesTablesTest, ATabThreePixelsWideIsTooThinEachWay) {
  const Rect thin = At(1, 1, 9, 4);
  // The area takes in pixels beyond the tab on each side, so strays outside the rect count too. It
  // is read once, and all directions are compared with it.
  const std::vector<uint32_t> before = draw_fixture::ReadPixels(0, 0, 6, 11);
  // A sideways tab is refused for its width as well, though the rect is 8 high. The casts give the
  // braced list the single type a range-for needs.
  for (const uInt32 direction : {0u, uInt32(kShapeLeft), uInt32(kShapeRight), uInt32(kShapeDown), uInt32(kShapeUp)}) {
    const std::string output = CaptureDebugOutput([&] { DrawTab(&thin, 0x808080, 0x3366CC, 0, direction); });
    EXPECT_EQ(draw_fixture::Count(output, "DrawTab: tab too thin"), 1) << std::hex << direction << "\n" << output;
    EXPECT_EQ(draw_fixture::ReadPixels(0, 0, 6, 11), before) << std::hex << direction << ": nothing is drawn";
  }
}

}  // namespace control_shapes_tables_test
