// Angles about a shape's centre, as the pen of an ellipse, round rectangle,
// arc or pie measures them: directions of pixel centres from the centre of
// the shape's box, in half pixels, compared exactly.
//
// Offsets of pixel centres from the box's centre in half pixels are whole
// numbers, so a pixel whose centre lies on a ray belongs to every sweep
// that ends at that ray.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail::shape_stroke {
// An offset from the box's centre in half pixels, y upwards.
struct Direction {
  int64_t x, y;
};
inline int64_t Cross(Direction a, Direction b) { return a.x * b.y - a.y * b.x; }
inline int64_t Dot(Direction a, Direction b) { return a.x * b.x + a.y * b.y; }
inline int64_t LengthSquared(Direction d) { return Dot(d, d); }
inline bool SameDirection(Direction a, Direction b) { return Cross(a, b) == 0 && Dot(a, b) > 0; }
// The cosine of the angle between a direction and d, times |d|: the
// larger, the nearer in angle to d.
inline double Nearness(Direction a, Direction d) { return double(Dot(a, d)) / std::sqrt(double(LengthSquared(a))); }

// A number that grows with the angle of a direction counter-clockwise from
// three o'clock, in [0, 4): the quadrant and, within it, the share of |y|
// in |x| + |y|. For directions whose |x| + |y| is below 2^24 (the pixels of
// any box up to 2^23 pixels a side) it is exact: the shares of two
// directions are fractions of such denominators, equal when the directions
// are and otherwise apart by far more than the rounding of the division
// and the quadrant's offset, which keep their order.
inline double AngleKey(Direction d) {
  const double ax = std::abs(double(d.x)), ay = std::abs(double(d.y)), share = ay / (ax + ay);
  if (d.y >= 0) return d.x > 0 ? share : 2 - share;
  return d.x < 0 ? 2 + share : 4 - share;
}

// Rays are shortened to this, keeping their direction but for rounding,
// so that their products with the offsets of pixels of any box (below
// 2^33) fit 64 bits. Products of two pixels' offsets fit for boxes with
// sides below 2^30, far more than can be walked pixel by pixel.
constexpr int64_t kLongestRay = int64_t(1) << 28;

// The box's centre and the directions of pixel centres from it.
class Frame {
 public:
  explicit Frame(const RECT &box) : sumX_(int64_t(box.left) + box.right), sumY_(int64_t(box.top) + box.bottom) {}
  // The centre of pixel (x, y); the centre pixel of a box of odd sizes
  // counts as lying at three o'clock.
  Direction Of(int64_t x, int64_t y) const {
    Direction d{2 * x + 1 - sumX_, sumY_ - (2 * y + 1)};
    if (d.x == 0 && d.y == 0) d.x = 1;
    return d;
  }
  // The ray from the centre through the centre of pixel p.
  Direction Ray(POINT p) const {
    Direction d = Of(p.x, p.y);
    while (std::max(std::abs(d.x), std::abs(d.y)) > kLongestRay) {
      d.x /= 2;
      d.y /= 2;
    }
    return d;
  }
  // The x, in pixels and fractions of one, where row y meets the line of
  // the direction (not a level one) through the centre.
  double RowMeets(int64_t y, Direction d) const {
    const double up = double(sumY_ - (2 * y + 1));
    return (double(d.x) * up / double(d.y) + double(sumX_) - 1) / 2;
  }
  // Whether row y, or column x, passes through the centre.
  bool RowThroughCentre(int64_t y) const { return 2 * y + 1 == sumY_; }
  bool ColumnThroughCentre(int64_t x) const { return 2 * x + 1 == sumX_; }
  // The pixel whose area holds the centre.
  POINT CentrePixel() const { return {int32_t(sumX_ >> 1), int32_t(sumY_ >> 1)}; }

 private:
  int64_t sumX_, sumY_;  // twice the centre
};

// The directions counter-clockwise from a start ray up to an end ray, both
// included; equal rays sweep the whole turn.
class Sweep {
 public:
  Sweep(Direction start, Direction end) : start_(start), end_(end), whole_(SameDirection(start, end)) {}
  bool Whole() const { return whole_; }
  Direction Start() const { return start_; }
  Direction End() const { return end_; }
  bool Contains(Direction d) const { return whole_ || !Before(end_, d); }
  // Whether a comes before b turning counter-clockwise from the start.
  bool Before(Direction a, Direction b) const {
    const bool aFar = FarHalf(a), bFar = FarHalf(b);
    if (aFar != bFar) return bFar;
    return Cross(a, b) > 0;
  }
  // Half a turn or more from the start.
  bool FarHalf(Direction d) const {
    const int64_t c = Cross(start_, d);
    return c < 0 || (c == 0 && Dot(start_, d) < 0);
  }

 private:
  Direction start_, end_;
  bool whole_;
};

// A pixel of the centre line a style walks, with the state of the style as
// the walk passes it.
struct WalkPixel {
  int x, y;
  Direction direction;
  bool on;
};
}  // namespace platform::gdi_detail::shape_stroke
