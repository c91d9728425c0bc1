// The first steps every shape and gray-out takes before drawing: a null
// rect is warned of as a bad parameter, a port that records a picture
// records instead of drawing, and the transparent normal pen draws
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/draw/screen_shapes_fixture.h"

namespace screen_shape_steps_test {
using draw_fixture::Count;
using screen_shapes_fixture::kInkLegend;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;

class ScreenShapeStepsTest : public ScreenShapesTest {};

const char *const kUntouched = R"(
    ........
    ........
    ........
    ........
    ........
    ........
    ........
    ........
)";

TEST_F(ScreenShapeStepsTest, NullRectsRecordingAndTheTransparentPenDrawNothing) {
  const struct {
    const char *name;
    std::function<void(const Rect *)> draw;
  } kShapes[] = {
      {"frame round rect", [](const Rect *r) { DFrameRoundRect(r, 4, 4); }},
      {"paint round rect", [](const Rect *r) { DPaintRoundRect(r, 4, 4); }},
      {"frame oval", DFrameOval},
      {"paint oval", DPaintOval},
      {"frame arc", [](const Rect *r) { DFrameArc(r, 0, 90); }},
      {"paint arc", [](const Rect *r) { DPaintArc(r, 0, 90); }},
      {"gray out", [](const Rect *r) { DGrayOutRect(r, 0x000000); }},
  };
  OpenPort();
  ASSERT_GT(gPort.depth, 8) << "gray-out fades here";
  const Rect shape = Engine(Rect{1, 1, 7, 7});
  for (const auto &c : kShapes) {
    SCOPED_TRACE(c.name);
    FillDevice(0, 0, 8, 8, kWhite);
    DSelectNormPen(0x000000, 0x000000);
    const std::string output = CaptureDebugOutput([&] { c.draw(nullptr); });
    EXPECT_EQ(Count(output, "bad parameter"), 1) << output;
    gPort.recording = 1;
    c.draw(&shape);
    gPort.recording = 0;
    EXPECT_TRUE(Matches("recording", 8, 8, kInkLegend, kUntouched));
    DSelectNormPen(kDTransparent, 0x000000);
    c.draw(&shape);
    EXPECT_TRUE(Matches("transparent pen", 8, 8, kInkLegend, kUntouched));
  }
}

}  // namespace screen_shape_steps_test
