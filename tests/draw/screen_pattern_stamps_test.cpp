// Pattern stamps: a 5 x 5 pattern, a byte a column from two pixels left to
// two right, bits 0x80 to 0x08 the rows from two pixels up to two down,
// painted around each point with the current pen; the pen position ends
// at the last point.
#include <gtest/gtest.h>

#include <string>

#include "draw/screen_primitives.h"
#include "tests/draw/screen_shapes_fixture.h"

namespace screen_pattern_stamps_test {
using draw_fixture::Count;
using screen_shapes_fixture::kInkLegend;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;

// The corner two up and left, the one up and left, the middle column and
// the corner two down and right: no stamp looks the same turned or
// mirrored.
constexpr uInt8 kStamp[5] = {0x80, 0x40, 0xF8, 0x00, 0x08};
const int32 kExtra = 1;

class ScreenPatternStampsTest : public ScreenShapesTest {
 protected:
  void SetUp() override {
    ScreenShapesTest::SetUp();
    OpenPort();
    FillDevice(0, 0, 10, 6, kWhite);
    DSelectNormPen(0x000000, 0x000000);
    // Device points (2, 2) and (7, 3), {v, h}.
    points_[0] = Point{int16(2 + gPort.originV), int16(2 + gPort.originH)};
    points_[1] = Point{int16(3 + gPort.originV), int16(7 + gPort.originH)};
    gScreenPenPos = Point{0, 0};
  }
  bool PenAt(Point p) const { return gScreenPenPos.h == p.h && gScreenPenPos.v == p.v; }

  Point points_[2];
};

const char *const kUntouched = R"(
    ..........
    ..........
    ..........
    ..........
    ..........
    ..........
)";

TEST_F(ScreenPatternStampsTest, StampsEachPoint) {
  const std::string output = CaptureDebugOutput([&] { DPolyPattern(kStamp, 2, points_, &kExtra); });
  EXPECT_EQ(Count(output, "onscreen pattern"), 1) << output;
  EXPECT_TRUE(Matches("stamps", 10, 6, kInkLegend, R"(
      #.#.......
      .##..#.#..
      ..#...##..
      ..#....#..
      ..#.#..#..
      .......#.#
  )"));
  EXPECT_TRUE(PenAt(points_[1]));
}

// A transparent pen only moves to the last point; a recorded picture takes
// the stamps and the pen stays.
TEST_F(ScreenPatternStampsTest, TransparentAndRecorded) {
  DSelectNormPen(kDTransparent, 0x000000);
  DPolyPattern(kStamp, 2, points_, &kExtra);
  EXPECT_TRUE(Matches("transparent pen", 10, 6, kInkLegend, kUntouched));
  EXPECT_TRUE(PenAt(points_[1]));
  DSelectNormPen(0x000000, 0x000000);
  gScreenPenPos = Point{0, 0};
  gPort.recording = 1;
  DPolyPattern(kStamp, 2, points_, &kExtra);
  gPort.recording = 0;
  EXPECT_TRUE(Matches("recording", 10, 6, kInkLegend, kUntouched));
  EXPECT_TRUE(PenAt(Point{0, 0}));
}

// No points leave nothing to stamp and no last point to end at: the pen
// stays, and does not take the point that lies before the list.
TEST_F(ScreenPatternStampsTest, NoPointsDrawNothing) {
  for (const int32 n : {0, -3}) {
    DPolyPattern(kStamp, n, points_ + 1, &kExtra);
    EXPECT_TRUE(Matches("no points", 10, 6, kInkLegend, kUntouched)) << n;
    EXPECT_TRUE(PenAt(Point{0, 0})) << n;
  }
  const std::string output = CaptureDebugOutput([] { DPolyPattern(kStamp, 1, nullptr, &kExtra); });
  EXPECT_EQ(Count(output, "bad parameter"), 1) << output;
}

TEST_F(ScreenPatternStampsTest, APatternAndItsExtraAreBothNeeded) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(DPolyPattern(nullptr, 2, points_, &kExtra), testing::ExitedWithCode(1),
              "Invalid arguments to dpolypattern");
  EXPECT_EXIT(DPolyPattern(kStamp, 2, points_, nullptr), testing::ExitedWithCode(1),
              "Invalid arguments to dpolypattern");
}

}  // namespace screen_pattern_stamps_test
