// The pen and brush parts of ellipses, round rectangles, arcs and pies.
//
// A pen of width 1 paints the shape's outline, a wider pen the band between
// the shape of the box grown by half its width and the shape of the box
// shrunk by the rest; the brush fills what lies inside the pen. A styled
// pen walks the outline of the shape in its own box counter-clockwise,
// pixel by pixel in the order of the angles of the pixels' centres about
// the box's centre, and each pixel of the band takes the style of the
// walked pixel nearest to it in angle.
//
// Only the pixels within a given box (the part of the device that can be
// drawn on) are made, so that the cost of a band is that of its pixels
// that can be seen; the walk of a style still counts every pixel of the
// centre line, seen or not, so that each seen pixel takes the state it
// has in the whole shape.
//
// Angles are compared exactly, on the offsets of pixel centres from the
// box's centre in half pixels: they are whole numbers, so a pixel whose
// centre lies on a ray belongs to every sweep that ends at that ray.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace shape_stroke {
namespace {
// An offset from the box's centre in half pixels, y upwards.
struct Direction {
  int64_t x, y;
};
int64_t Cross(Direction a, Direction b) { return a.x * b.y - a.y * b.x; }
int64_t Dot(Direction a, Direction b) { return a.x * b.x + a.y * b.y; }
int64_t LengthSquared(Direction d) { return Dot(d, d); }
bool SameDirection(Direction a, Direction b) { return Cross(a, b) == 0 && Dot(a, b) > 0; }
// The cosine of the angle between a direction and d, times |d|: the
// larger, the nearer in angle to d.
double Nearness(Direction a, Direction d) { return double(Dot(a, d)) / std::sqrt(double(LengthSquared(a))); }

// A number that grows with the angle of a direction counter-clockwise from
// three o'clock, in [0, 4): the quadrant and, within it, the share of |y|
// in |x| + |y|. For directions whose |x| + |y| is below 2^24 (the pixels of
// any box up to 2^23 pixels a side) it is exact: the shares of two
// directions are fractions of such denominators, equal when the directions
// are and otherwise apart by far more than the rounding of the division
// and the quadrant's offset, which keep their order.
double AngleKey(Direction d) {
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

 private:
  // Half a turn or more from the start.
  bool FarHalf(Direction d) const {
    const int64_t c = Cross(start_, d);
    return c < 0 || (c == 0 && Dot(start_, d) < 0);
  }
  Direction start_, end_;
  bool whole_;
};

template <typename Visit>
void ForEachPixel(const Region &region, Visit &&visit) {
  int count = 0;
  const pixman_box32_t *boxes = region.Boxes(&count);
  for (int i = 0; i < count; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) visit(x, y);
}

// Gathers pixels into spans, joining each to the one before it when it
// continues that span's row.
class SpanJoiner {
 public:
  void Add(int x, int y) {
    if (y == y_ && x == x1_ && x1_ > x0_) {
      ++x1_;
      return;
    }
    Flush();
    y_ = y;
    x0_ = x;
    x1_ = x + 1;
  }
  Region Take() {
    Flush();
    return spans_.Take();
  }

 private:
  void Flush() {
    spans_.Add(y_, x0_, x1_);
    x0_ = x1_ = 0;
  }
  SpanSet spans_;
  int y_ = 0, x0_ = 0, x1_ = 0;
};

// Along a row the direction from the centre turns one way only, so the
// row meets the line of each ray at most once, and whether a pixel lies
// within the sweep changes only next to those places. (The row through the
// centre meets the line of every ray that is not level at the centre; when
// both rays are level the sweep holds that whole row.) A long span is cut
// a pixel or two either side of each place (found in floating point, hence
// the margin) and each piece tested at one pixel; a short one is tested
// pixel by pixel.
struct RowCuts {
  RowCuts(const Frame &frame, const Sweep &sweep, int64_t y) {
    for (const Direction ray : {sweep.Start(), sweep.End()})
      if (ray.y != 0) CutAround(frame.RowMeets(y, ray));
  }
  // The first cut after x, or `end`.
  int64_t After(int64_t x, int64_t end) const {
    for (int i = 0; i < count; ++i)
      if (at[i] > x) end = std::min(end, at[i]);
    return end;
  }

 private:
  void CutAround(double x) {
    const int64_t base = int64_t(std::floor(std::clamp(x, -0x1p40, 0x1p40)));
    for (int64_t k = -1; k <= 2; ++k) at[count++] = base + k;
  }
  int64_t at[8];
  int count = 0;
};
constexpr int kShortSpan = 16;

Region WithinSweep(const Region &region, const Frame &frame, const Sweep &sweep) {
  if (sweep.Whole()) return region;
  SpanSet kept;
  int count = 0;
  const pixman_box32_t *boxes = region.Boxes(&count);
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t &box = boxes[i];
    for (int y = box.y1; y < box.y2; ++y) {
      if (box.x2 - int64_t(box.x1) <= kShortSpan) {
        for (int x = box.x1; x < box.x2; ++x)
          if (sweep.Contains(frame.Of(x, y))) kept.Add(y, x, x + 1);
        continue;
      }
      const RowCuts cuts(frame, sweep, y);
      for (int64_t x = box.x1, end; x < box.x2; x = end) {
        end = cuts.After(x, box.x2);
        if (sweep.Contains(frame.Of(x, y))) kept.Add(y, int(x), int(end));
      }
    }
  }
  return kept.Take();
}

// ---- Bands of pens ----------------------------------------------------------

Region ShapeFill(const Shape &shape) {
  if (shape.kind == ShapeKind::kRoundRect) return FillRoundRect(shape.box, shape.cornerWidth, shape.cornerHeight);
  return FillEllipse(shape.box);
}

int32_t ClampToInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The shape of the box moved out by `by` pixels on every side (in, when
// negative); a round rectangle's corners grow or shrink by twice that and
// stay at least 0.
Shape Grown(const Shape &shape, int64_t by) {
  Shape out = shape;
  out.box = {ClampToInt32(shape.box.left - by), ClampToInt32(shape.box.top - by), ClampToInt32(shape.box.right + by),
             ClampToInt32(shape.box.bottom + by)};
  out.cornerWidth = ClampToInt32(std::max<int64_t>(0, shape.cornerWidth + 2 * by));
  out.cornerHeight = ClampToInt32(std::max<int64_t>(0, shape.cornerHeight + 2 * by));
  return out;
}

struct Bands {
  Region centreLine;  // the outline of the shape in its own box: the walk
  Region band;        // the pen's
  Region interior;    // the brush's
};

// A shape that covers no pixel has no outline for a pen to follow, so a
// wide pen paints nothing for it either.
Bands PenBands(const Shape &shape, int width) {
  Bands out;
  const Region fill = ShapeFill(shape);
  if (fill.Empty()) return out;
  out.centreLine = OutlineOf(fill);
  if (width <= 1) {
    out.band = out.centreLine;
    out.interior = fill;
    out.interior.Subtract(out.band);
    return out;
  }
  out.band = ShapeFill(Grown(shape, width / 2));
  out.interior = ShapeFill(Grown(shape, -int64_t(width - width / 2)));
  out.band.Subtract(out.interior);
  return out;
}

// ---- The walk of a style ----------------------------------------------------

struct WalkPixel {
  int x, y;
  Direction direction;
  bool on;  // the style there
};

// The pixels of the centre line within the sweep, counter-clockwise from
// its start (a nearer pixel first where two share a direction), each with
// the state of the style as the walk passes it. The pixels are sorted by
// their angles from three o'clock, which exact keys make cheap to compare,
// and the turn is then started at the sweep's start ray, found with the
// exact test: rays are far longer than the keys are exact for.
std::vector<WalkPixel> Walk(const Region &centreLine, const Frame &frame, const Sweep &sweep, DashWalker &dash) {
  struct Keyed {
    double angle;
    int64_t lengthSquared;
    WalkPixel pixel;
  };
  std::vector<Keyed> keyed;
  ForEachPixel(centreLine, [&](int x, int y) {
    const Direction d = frame.Of(x, y);
    if (sweep.Contains(d)) keyed.push_back({AngleKey(d), LengthSquared(d), {x, y, d, false}});
  });
  // A merge sort: the pixels come row by row, an order that can drive a
  // quicksort to its slow fallback.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    return a.angle != b.angle ? a.angle < b.angle : a.lengthSquared < b.lengthSquared;
  });
  const Sweep fromThreeOClock({1, 0}, {1, 0});
  const auto start = std::partition_point(keyed.begin(), keyed.end(), [&](const Keyed &k) {
    return fromThreeOClock.Before(k.pixel.direction, sweep.Start());
  });
  std::rotate(keyed.begin(), start, keyed.end());
  std::vector<WalkPixel> walk;
  walk.reserve(keyed.size());
  for (const Keyed &k : keyed) {
    walk.push_back(k.pixel);
    walk.back().on = dash.On();
    dash.Step();
  }
  return walk;
}

using WalkStep = std::vector<WalkPixel>::const_iterator;

// The walked pixel nearest in angle to a direction within the sweep; the
// walk goes on round the turn from its last pixel to its first only when
// the sweep is whole. Of walked pixels that share a direction, the one
// whose distance from the centre is nearest the direction's own. The walk
// is not empty.
const WalkPixel &NearestInAngle(const std::vector<WalkPixel> &walk, const Sweep &sweep, Direction d) {
  const WalkStep next =
      std::partition_point(walk.begin(), walk.end(), [&](const WalkPixel &p) { return sweep.Before(p.direction, d); });
  WalkStep best;
  if (!sweep.Whole() && next == walk.begin()) {
    best = next;
  } else if (!sweep.Whole() && next == walk.end()) {
    best = next - 1;
  } else {
    const WalkStep after = next == walk.end() ? walk.begin() : next;
    const WalkStep prior = (next == walk.begin() ? walk.end() : next) - 1;
    best = Nearness(prior->direction, d) >= Nearness(after->direction, d) ? prior : after;
  }
  // Pixels of one direction lie together in the walk, nearer first.
  auto off = [&](WalkStep p) {
    return std::abs(std::sqrt(double(LengthSquared(p->direction))) - std::sqrt(double(LengthSquared(d))));
  };
  auto closer = [&](WalkStep p) { return SameDirection(p->direction, best->direction) && off(p) < off(best); };
  while (best != walk.begin() && closer(best - 1)) --best;
  while (best + 1 != walk.end() && closer(best + 1)) ++best;
  return *best;
}

bool Styled(uint32_t style) {
  const uint32_t kind = style & PS_STYLE_MASK;
  return kind >= PS_DASH && kind <= PS_DASHDOTDOT;
}

// The band within the sweep and within `seen`, split by the style walked
// from the sweep's start; `walk`, when given, answers the walked pixels
// (all of them, seen or not). A solid pen walks nothing.
StrokePixels StyledBand(const Bands &bands, const Stroke &pen, const Frame &frame, const Sweep &sweep,
                        const Region &seen, DashWalker &dash, std::vector<WalkPixel> *walked = nullptr) {
  Region band = bands.band;
  band.Intersect(seen);
  if (!Styled(pen.style)) return {WithinSweep(band, frame, sweep), Region()};
  std::vector<WalkPixel> own;
  std::vector<WalkPixel> *walk = walked ? walked : &own;
  *walk = Walk(bands.centreLine, frame, sweep, dash);
  SpanJoiner on, off;
  if (pen.width <= 1) {
    // The band is the centre line: each pixel has its own state.
    for (const WalkPixel &p : *walk)
      if (seen.Contains(p.x, p.y)) (p.on ? on : off).Add(p.x, p.y);
  } else {
    // A band with no walked pixel to follow keeps the style's first state.
    ForEachPixel(band, [&](int x, int y) {
      const Direction d = frame.Of(x, y);
      if (!sweep.Contains(d)) return;
      const bool lit = walk->empty() ? dash.On() : NearestInAngle(*walk, sweep, d).on;
      (lit ? on : off).Add(x, y);
    });
  }
  return {on.Take(), off.Take()};
}

// The pixels of a centre line within the sweep, counter-clockwise from its
// start.
std::vector<WalkPixel> InOrder(const Region &centreLine, const Frame &frame, const Sweep &sweep) {
  DashWalker solid(PS_SOLID, 1);
  return Walk(centreLine, frame, sweep, solid);
}
}  // namespace
}  // namespace shape_stroke

void RasteriseShape(const Shape &shape, const Stroke *pen, const RECT &within, ShapePixels *out) {
  using namespace shape_stroke;
  if (!out) return;
  *out = ShapePixels();
  const Region seen(within);
  if (!pen) {
    out->interior = ShapeFill(shape);
    out->interior.Intersect(seen);
    return;
  }
  Bands bands = PenBands(shape, pen->width);
  DashWalker dash(pen->style, pen->width);
  out->pen = StyledBand(bands, *pen, Frame(shape.box), Sweep({1, 0}, {1, 0}), seen, dash);
  out->interior = std::move(bands.interior);
  out->interior.Intersect(seen);
}

void RasteriseArc(const RECT &box, POINT from, POINT to, const Stroke &pen, const RECT &within, StrokePixels *out) {
  using namespace shape_stroke;
  if (!out) return;
  Shape shape;
  shape.box = box;
  const Frame frame(box);
  DashWalker dash(pen.style, pen.width);
  *out = StyledBand(PenBands(shape, pen.width), pen, frame, Sweep(frame.Ray(from), frame.Ray(to)), Region(within), dash);
}

// The pen of a pie is its arc and the two radii, stroked as one open path
// from the arc's end through the centre pixel back to the arc's start, so
// that a style goes on from the arc along the radii and the joint at the
// centre is painted once. The radii end at the first and last pixels of
// the ellipse's outline within the sweep; a sweep too narrow to hold one
// has both end at the outline pixel nearest in angle to its start ray.
void RasterisePie(const RECT &box, POINT from, POINT to, const Stroke *pen, const RECT &within, ShapePixels *out) {
  using namespace shape_stroke;
  if (!out) return;
  *out = ShapePixels();
  if (box.right <= box.left || box.bottom <= box.top) return;
  const Frame frame(box);
  const Sweep sweep(frame.Ray(from), frame.Ray(to));
  const Region seen(within);
  if (!pen) {
    Region fill = FillEllipse(box);
    fill.Intersect(seen);
    out->interior = WithinSweep(fill, frame, sweep);
    return;
  }
  Shape shape;
  shape.box = box;
  Bands bands = PenBands(shape, pen->width);
  DashWalker dash(pen->style, pen->width);
  std::vector<WalkPixel> walk;
  out->pen = StyledBand(bands, *pen, frame, sweep, seen, dash, &walk);
  if (walk.empty()) walk = InOrder(bands.centreLine, frame, sweep);
  POINT first, last;
  if (walk.empty()) {
    // The whole turn from the start ray: its first pixel is the nearest
    // after the ray, its last the nearest before it.
    const Direction ray = sweep.Start();
    const std::vector<WalkPixel> round = InOrder(bands.centreLine, frame, Sweep(ray, ray));
    const WalkPixel &nearest =
        Nearness(round.back().direction, ray) > Nearness(round.front().direction, ray) ? round.back() : round.front();
    first = last = {nearest.x, nearest.y};
  } else {
    first = {walk.front().x, walk.front().y};
    last = {walk.back().x, walk.back().y};
  }
  const POINT radii[3] = {last, frame.CentrePixel(), first};
  StrokePixels stroked;
  StrokePath(radii, 3, false, *pen, dash, within, &stroked);
  out->pen.on.Unite(stroked.on);
  out->pen.off.Unite(stroked.off);
  out->pen.off.Subtract(out->pen.on);
  bands.interior.Intersect(seen);
  out->interior = WithinSweep(bands.interior, frame, sweep);
  out->interior.Subtract(out->pen.on);
  out->interior.Subtract(out->pen.off);
}
}  // namespace platform::gdi_detail
