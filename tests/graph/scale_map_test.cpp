// The value-to-pixel and value-to-point mappings of a scale's map, by the
// rows of the pixel numbers: rounded half away from zero, kept within
// +-15000, 15005 for NaN; logarithmic scales whose two ends lie above 0,
// other scales linear.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zr/scale_map.h"

namespace scale_map_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

ScaleMap Straight(double min, double max, int16 start, int16 end, int16 kind = 0) {
  ScaleMap map{};
  map.min = min;
  map.max = max;
  map.pixelStart = start;
  map.pixelEnd = end;
  map.kind = kind;
  return map;
}

TEST(ScaleMapTest, AValueMapsToAPixelNumber) {
  const struct {
    const char *what;
    ScaleMap map;
    double value;
    int32 pixel, inSpan;
  } cases[] = {
      {"linear, a quarter", Straight(0, 10, 100, 0), 2.5, 75, 75},
      {"linear, the maximum", Straight(0, 10, 100, 0), 10, 0, 0},
      {"linear, below the minimum", Straight(0, 10, 100, 0), -1, 110, 100},
      {"linear, NaN (the larger end in the span)", Straight(0, 10, 100, 0), kNaN, 15005, 100},
      {"linear, far beyond the maximum", Straight(0, 10, 100, 0), 1e9, -15000, 0},
      // Past the range of a 32-bit number before the limit.
      {"linear, beyond 32 bits", Straight(0, 10, 0, 100), 1e20, 15000, 100},
      {"linear, infinity", Straight(0, 10, 0, 100), -kInf, -15000, 0},
      {"half a pixel rounds away from zero", Straight(0, 10, 0, 10), 2.5, 3, 3},
      {"half a pixel below 0 too", Straight(0, 10, 0, 10), -2.5, -3, 0},
      {"a NaN end", Straight(kNaN, 4, 6, 2), 3, 15005, 6},
      {"a scale of one value puts every value at its start", Straight(5, 5, 6, 2), 7, 6, 6},
      {"logarithmic, a decade", Straight(1, 1000, 0, 300, kScaleMapLogarithmic), 10, 100, 100},
      {"logarithmic, below the minimum", Straight(1, 1000, 0, 300, kScaleMapLogarithmic), 0.5, -30, 0},
      {"logarithmic, 0", Straight(1, 1000, 0, 300, kScaleMapLogarithmic), 0, -15000, 0},
      {"logarithmic, below 0", Straight(1, 1000, 0, 300, kScaleMapLogarithmic), -5, -15000, 0},
      {"logarithmic, the minimum at the bottom", Straight(1, 1000, 300, 0, kScaleMapLogarithmic), 0, 15000, 300},
      // A logarithm of an end not above 0 has no number: such a scale is
      // mapped linearly.
      {"logarithmic with an end below 0", Straight(-10, 10, 0, 100, kScaleMapLogarithmic), 5, 75, 75},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScaleValueToPixel(c.map, c.value), c.pixel);
    EXPECT_EQ(ScaleValueToPixelInSpan(c.map, c.value), c.inSpan);
  }
}

// A half circle from the left (the minimum, at 180 degrees) over the top
// to the right around (50, 50), at radius 10.
TEST(ScaleMapTest, AValueMapsToAPointAroundTheCentre) {
  ScaleMap map = Straight(0, 2, 0, 0);
  map.startAngle = kPi;
  map.sweep = kPi;
  map.centre = Point{50, 50};
  const struct {
    const char *what;
    double value;
    int32 radius;
    int16 v, h;
  } cases[] = {
      {"the minimum", 0, 10, 50, 40},
      {"the middle", 1, 10, 40, 50},
      {"the maximum", 2, 10, 50, 60},
      {"beyond the maximum", 5, 10, 50, 60},
      {"below the minimum", -5, 10, 50, 40},
      {"NaN counts as the minimum", kNaN, 10, 50, 40},
      {"radius 0", 1, 0, 50, 50},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Point p = ScaleValueToPoint(map, c.radius, c.value);
    EXPECT_EQ(p.v, c.v);
    EXPECT_EQ(p.h, c.h);
  }
  // A logarithmic knob over a decade: 10 of 1..100 lies half-way.
  ScaleMap log = map;
  log.kind = kScaleMapLogarithmic;
  log.min = 1;
  log.max = 100;
  EXPECT_EQ(ScaleValueToPoint(log, 10, 10).v, 40);
  EXPECT_EQ(ScaleValueToPoint(log, 10, 10).h, 50);
  // One whose minimum is 0 has no logarithm: mapped linearly.
  log.min = 0;
  log.max = 2;
  EXPECT_EQ(ScaleValueToPoint(log, 10, 1).v, 40);
  EXPECT_EQ(ScaleValueToPoint(log, 10, 1).h, 50);
  // A sweep that gives no angle stands at the start angle; a start angle
  // that is no number, at the centre.
  map.sweep = kNaN;
  EXPECT_EQ(ScaleValueToPoint(map, 10, 2).h, 40);
  map.startAngle = kNaN;
  EXPECT_EQ(ScaleValueToPoint(map, 10, 2).h, 50);
}

}  // namespace scale_map_test
