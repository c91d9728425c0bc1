// Strokes of paths: thin lines by Bresenham's rule, wider pens as bands of
// their width with round joins and round or flat ends; both split into the
// on and off runs of the pen's style.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/gdi/gdi_division.h"
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace stroke_raster {
namespace {
bool Styled(uint32_t style) {
  const uint32_t kind = style & PS_STYLE_MASK;
  return kind >= PS_DASH && kind <= PS_DASHDOTDOT;
}

int Sign(int64_t v) { return (v > 0) - (v < 0); }

// a * b - c * d where the products may pass 2^63 but the difference is
// known to fit: worked modulo 2^64.
int64_t SmallDifference(int64_t a, int64_t b, int64_t c, int64_t d) {
  return int64_t(uint64_t(a) * uint64_t(b) - uint64_t(c) * uint64_t(d));
}

// The pixels x0 <= x < x1, y0 <= y < y1. A box ends before 2^31 at most,
// so pixels of coordinate 2^31 - 1 are left out.
void AddBox(SpanSet &set, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  set.AddRect(int(std::max(x0, kLow)), int(std::max(y0, kLow)), int(std::min(x1, kHigh)), int(std::min(y1, kHigh)));
}

// The union of a stroke's pieces (a segment, a band, a disc), each
// collected on its own and united in pairs as a merge sort does, so that
// each box takes part in few unions: given the boxes of many pieces that
// overlap in the same rows at once, pixman sorts them out slowly.
class PieceUnion {
 public:
  void Add(SpanSet &piece) {
    if (piece.Empty()) return;
    pieces_.push_back({piece.Take(), 0});
    while (pieces_.size() >= 2 && pieces_[pieces_.size() - 2].rank == pieces_.back().rank) {
      Ranked &below = pieces_[pieces_.size() - 2];
      below.region.Unite(pieces_.back().region);
      ++below.rank;
      pieces_.pop_back();
    }
  }
  Region Take() {
    Region out;
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it) out.Unite(it->region);
    pieces_.clear();
    return out;
  }

 private:
  struct Ranked {
    Region region;
    int rank;  // 2^rank pieces went into it
  };
  std::vector<Ranked> pieces_;
};

// ---- Thin lines -------------------------------------------------------------

// A segment walked along its major axis, n pixels long: pixel k (0 <= k < n)
// lies k steps along the major axis from the start and
//   floor((2 k m + n) / (2 n))
// steps along the minor one (m the minor extent), so a step that falls
// exactly half way is taken away from the start. The pixels of minor offset
// j form a run from k_j = ceil((2 j - 1) n / (2 m)) up to k_(j+1); the run
// starts are stepped by a quotient and a remainder, so no number grows past
// 2^34 and a line across the whole plane costs one box a run. Only the runs
// over the pixels that can be seen are made: the walk starts at the first
// of them, its run found from the formulas (estimated in floating point and
// put right exactly), so the cost follows the part of the line in view.
class ThinSegment {
 public:
  ThinSegment(POINT a, POINT b) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    xMajor_ = std::abs(dx) >= std::abs(dy);
    n_ = xMajor_ ? std::abs(dx) : std::abs(dy);
    m_ = xMajor_ ? std::abs(dy) : std::abs(dx);
    major_ = xMajor_ ? a.x : a.y;
    minor_ = xMajor_ ? a.y : a.x;
    majorSign_ = Sign(xMajor_ ? dx : dy);
    minorSign_ = Sign(xMajor_ ? dy : dx);
  }

  int64_t Length() const { return n_; }

  // The pixels k0 <= k < k1 whose major coordinate lies within the box
  // (k0 = k1 when none does).
  void InView(const RECT &within, int64_t *k0, int64_t *k1) const {
    const int64_t lo = xMajor_ ? within.left : within.top, hi = xMajor_ ? within.right : within.bottom;
    int64_t first = 0, end = 0;
    if (majorSign_ > 0) {
      first = lo - major_;
      end = hi - major_;
    } else if (majorSign_ < 0) {
      first = major_ - hi + 1;
      end = major_ - lo + 1;
    }
    *k0 = std::clamp<int64_t>(first, 0, n_);
    *k1 = std::clamp<int64_t>(end, *k0, n_);
  }

  // Calls run(j, k0, k1) for the runs over the pixels from <= k < to, in
  // order: pixels k0 <= k < k1 at minor offset j.
  template <typename Run>
  void ForEachRun(int64_t from, int64_t to, Run &&run) const {
    if (from >= to) return;
    if (m_ == 0) {
      run(int64_t(0), from, to);
      return;
    }
    const int64_t d = 2 * m_;
    int64_t j = MinorOffset(from), next, excess;
    RunEnd(j, &next, &excess);
    const int64_t stepNext = 2 * n_ / d, stepExcess = 2 * n_ - stepNext * d;
    for (int64_t k = from; k < to; ++j) {
      const int64_t end = std::min(next, to);
      run(j, k, end);
      k = end;
      next += stepNext;
      excess -= stepExcess;
      if (excess < 0) {
        ++next;
        excess += d;
      }
    }
  }

  // The pixels k0 <= k < k1 of the run at minor offset j.
  void AddRun(SpanSet &set, int64_t j, int64_t k0, int64_t k1) const {
    const int64_t first = major_ + majorSign_ * k0, last = major_ + majorSign_ * (k1 - 1);
    const int64_t lo = std::min(first, last), hi = std::max(first, last) + 1, minor = minor_ + minorSign_ * j;
    if (xMajor_)
      AddBox(set, lo, minor, hi, minor + 1);
    else
      AddBox(set, minor, lo, minor + 1, hi);
  }

 private:
  // floor((2 k m + n) / (2 n)), the minor offset of pixel k (m > 0).
  int64_t MinorOffset(int64_t k) const {
    const int64_t d = 2 * n_;
    int64_t j = int64_t((2.0 * double(k) * double(m_) + double(n_)) / double(d));
    int64_t remainder = SmallDifference(2 * k, m_, d, j) + n_;  // 2 k m + n - 2 n j
    for (; remainder < 0; remainder += d) --j;
    for (; remainder >= d; remainder -= d) ++j;
    return j;
  }
  // The end of run j, ceil((2 j + 1) n / (2 m)), and how far 2 m times it
  // passes (2 j + 1) n.
  void RunEnd(int64_t j, int64_t *next, int64_t *excess) const {
    const int64_t d = 2 * m_, odd = 2 * j + 1;
    int64_t k = int64_t(std::ceil(double(odd) * double(n_) / double(d)));
    int64_t over = SmallDifference(k, d, odd, n_);
    for (; over < 0; over += d) ++k;
    for (; over >= d; over -= d) --k;
    *next = k;
    *excess = over;
  }

  bool xMajor_ = true;
  int64_t n_ = 0, m_ = 0, major_ = 0, minor_ = 0;
  int majorSign_ = 0, minorSign_ = 0;
};

// Each segment leaves out its last pixel, where the next one begins. The
// style goes on over the pixels out of view without their being made.
void StrokeThin(const POINT *points, int count, bool closed, bool styled, const RECT &within, DashWalker &dash,
                PieceUnion &onPixels, PieceUnion &offPixels) {
  const int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    const ThinSegment line(points[i], points[(i + 1) % count]);
    int64_t from, to;
    line.InView(within, &from, &to);
    if (styled) dash.Skip(from);
    SpanSet on, off;
    line.ForEachRun(from, to, [&](int64_t j, int64_t k0, int64_t k1) {
      if (!styled) {
        line.AddRun(on, j, k0, k1);
        return;
      }
      while (k0 < k1) {
        const bool lit = dash.On();
        int64_t k = k0;
        do {
          dash.Step();
          ++k;
        } while (k < k1 && dash.On() == lit);
        line.AddRun(lit ? on : off, j, k0, k);
        k0 = k;
      }
    });
    if (styled) dash.Skip(line.Length() - to);
    onPixels.Add(on);
    offPixels.Add(off);
  }
}

// ---- Wide pens --------------------------------------------------------------

// Wide pens work within kReach of the origin, far outside any surface, so
// that their products fit the integers below: a segment reaching farther is
// cut where it leaves that square. Pens are at most kWidest wide.
constexpr int64_t kReach = int64_t(1) << 25;
constexpr int kWidest = 1 << 24;

bool Within(POINT p) { return std::abs(int64_t(p.x)) <= kReach && std::abs(int64_t(p.y)) <= kReach; }

// Cuts the segment to the square of kReach, rounding the points where it
// leaves to whole pixels; false when nothing of it is left.
bool CutToReach(POINT &a, POINT &b) {
  if (Within(a) && Within(b)) return true;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, reach = double(kReach);
  double u0 = 0, u1 = 1;
  // Keeps the part where p u <= q.
  auto keep = [&](double p, double q) {
    if (p == 0) return q >= 0;
    if (p < 0)
      u0 = std::max(u0, q / p);
    else
      u1 = std::min(u1, q / p);
    return u0 <= u1;
  };
  if (!keep(-dx, a.x + reach) || !keep(dx, reach - a.x) || !keep(-dy, a.y + reach) || !keep(dy, reach - a.y))
    return false;
  auto at = [&](double u) {
    auto round = [](double v) { return int32_t(std::clamp<int64_t>(std::llround(v), -kReach, kReach)); };
    return POINT{round(a.x + u * dx), round(a.y + u * dy)};
  };
  const POINT from = Within(a) ? a : at(u0), to = Within(b) ? b : at(u1);
  a = from;
  b = to;
  return a.x != b.x || a.y != b.y;
}

// The band a wide pen paints along one segment: the rectangle of the pen's
// width centred on the segment between the centres of its end pixels, with
// flat ends at them. A pixel's centre, taken from the start's centre, is
// (rx, ry) in whole pixels; with d = (dx, dy) the segment and L = |d|^2 it
// lies at t = d . r along the segment (0 <= t <= L inside) and s = d x r
// across it (inside when |s| <= H = w |d| / 2), all integers but H. With
// F = floor(H), |s| < F is inside and |s| > F outside, and |s| = F is
// inside unless F = H exactly, a centre on the border. Such a centre is
// decided as polygons decide it: it counts as lying a hair right of, and a
// far smaller hair below, where it is, so a left or top border keeps it
// and a right or bottom one does not.
class Band {
 public:
  Band(POINT a, POINT b, int64_t width)
      : x0_(a.x), y0_(a.y), dx_(int64_t(b.x) - a.x), dy_(int64_t(b.y) - a.y), width_(width) {
    length2_ = dx_ * dx_ + dy_ * dy_;
    pixels_ = std::max(std::abs(dx_), std::abs(dy_));
    // F from a floating-point estimate: w^2 L - 4 F^2 is small next to
    // either term, so it is worked exactly modulo 2^64.
    halfFloor_ = int64_t(double(width) * std::sqrt(double(length2_)) / 2);
    auto excess = [&](int64_t h) { return SmallDifference(width * width, length2_, 4 * h, h); };  // w^2 L - 4 h^2
    while (excess(halfFloor_) < 0) --halfFloor_;
    while (excess(halfFloor_ + 1) >= 0) ++halfFloor_;
    onBorder_ = excess(halfFloor_) == 0;
    // The signs of t and s as the centre moves by the hair.
    alongNudge_ = dx_ != 0 ? Sign(dx_) : Sign(dy_);
    acrossNudge_ = dy_ != 0 ? -Sign(dy_) : Sign(dx_);
    alongFirst_ = alongNudge_ > 0 ? 0 : 1;
    alongLast_ = alongNudge_ > 0 ? length2_ - 1 : length2_;
    // Along a row the nearest line pixel's numerator (below) grows by
    // 2 n dx a pixel.
    stepPixel_ = FloorDiv(2 * pixels_ * dx_, 2 * length2_);
    stepRemainder_ = 2 * pixels_ * dx_ - stepPixel_ * 2 * length2_;
  }

  int64_t Top() const { return y0_ + std::min<int64_t>(0, dy_) - width_ / 2 - 1; }
  int64_t Bottom() const { return y0_ + std::max<int64_t>(0, dy_) + width_ / 2 + 2; }

  // The pixels x0 <= x <= x1 of row y; false when the row has none. The
  // ends along the segment are exact; across it they are taken with F + 1
  // for H, which may take in a pixel or two too many at each end, and the
  // exact test then leaves those out.
  bool Row(int64_t y, int64_t *x0, int64_t *x1) const {
    const int64_t ry = y - y0_;
    int64_t first = std::numeric_limits<int64_t>::min(), last = std::numeric_limits<int64_t>::max();
    auto narrow = [&](int64_t lo, int64_t hi) {
      first = std::max(first, lo);
      last = std::min(last, hi);
    };
    // alongFirst <= dx rx + dy ry <= alongLast.
    if (dx_ > 0)
      narrow(CeilDiv(alongFirst_ - dy_ * ry, dx_), FloorDiv(alongLast_ - dy_ * ry, dx_));
    else if (dx_ < 0)
      narrow(CeilDiv(dy_ * ry - alongLast_, -dx_), FloorDiv(dy_ * ry - alongFirst_, -dx_));
    else if (!Along(dy_ * ry))
      return false;
    // |dx ry - dy rx| <= F + 1.
    const int64_t reach = halfFloor_ + 1;
    if (dy_ > 0)
      narrow(FloorDiv(dx_ * ry - reach, dy_), CeilDiv(dx_ * ry + reach, dy_));
    else if (dy_ < 0)
      narrow(FloorDiv(-dx_ * ry - reach, -dy_), CeilDiv(-dx_ * ry + reach, -dy_));
    else if (!Across(dx_ * ry))
      return false;
    while (first <= last && !Inside(first, ry)) ++first;
    if (first > last) return false;
    while (!Inside(last, ry)) --last;
    *x0 = x0_ + first;
    *x1 = x0_ + last;
    return true;
  }

  // Calls run(x0, x1, lit) for the runs of pixels x0 <= x <= x1 of row y
  // (a row of the band) alike in style: a pixel takes the state that
  // `style`, as it stands at the segment's first pixel, reaches at the
  // pixel k of the segment's thin line nearest to where its centre falls
  // on the segment: of n pixels, the one nearest t n / L, a tie going
  // to the later one, and kept below n. That is k = floor((2 n t + L) /
  // (2 L)), whose numerator steps by 2 n dx from pixel to pixel.
  template <typename Run>
  void ForEachStyleRun(int64_t y, int64_t x0, int64_t x1, const DashWalker &style, Run &&run) const {
    const int64_t t = dx_ * (x0 - x0_) + dy_ * (y - y0_), denominator = 2 * length2_;
    int64_t k = int64_t((2.0 * double(pixels_) * double(t) + double(length2_)) / double(denominator));
    // The remainder is small next to the numerator: worked modulo 2^64.
    int64_t remainder = SmallDifference(2 * pixels_, t, denominator, k) + length2_;
    for (; remainder < 0; remainder += denominator) --k;
    for (; remainder >= denominator; remainder -= denominator) ++k;
    auto litAt = [&](int64_t pixel) {
      DashWalker at = style;
      at.Skip(std::clamp<int64_t>(pixel, 0, pixels_ - 1));
      return at.On();
    };
    int64_t start = x0;
    bool lit = litAt(k);
    for (int64_t x = x0 + 1; x <= x1; ++x) {
      k += stepPixel_;
      remainder += stepRemainder_;
      if (remainder >= denominator) {
        ++k;
        remainder -= denominator;
      }
      if (litAt(k) == lit) continue;
      run(start, x - 1, lit);
      start = x;
      lit = !lit;
    }
    run(start, x1, lit);
  }

 private:
  bool Along(int64_t t) const { return alongFirst_ <= t && t <= alongLast_; }
  bool Across(int64_t s) const {
    const int64_t a = std::abs(s);
    if (a != halfFloor_ || !onBorder_) return a <= halfFloor_;
    return s > 0 ? acrossNudge_ < 0 : acrossNudge_ > 0;
  }
  bool Inside(int64_t rx, int64_t ry) const { return Along(dx_ * rx + dy_ * ry) && Across(dx_ * ry - dy_ * rx); }

  int64_t x0_, y0_, dx_, dy_, width_;
  int64_t length2_ = 0, pixels_ = 0;
  int64_t halfFloor_ = 0;  // F
  bool onBorder_ = false;  // F = H
  int alongNudge_ = 0, acrossNudge_ = 0;
  int64_t alongFirst_ = 0, alongLast_ = 0;
  int64_t stepPixel_ = 0, stepRemainder_ = 0;
};

int64_t SquareRootFloor(int64_t v) {
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// The pixels whose centres lie within w / 2 of the centre of pixel c, in
// the rows of the box.
void AddDisc(SpanSet &set, POINT c, int64_t width, const RECT &within) {
  const int64_t top = std::max<int64_t>(-width / 2, int64_t(within.top) - c.y);
  const int64_t bottom = std::min<int64_t>(width / 2, int64_t(within.bottom) - 1 - c.y);
  for (int64_t ry = top; ry <= bottom; ++ry) {
    const int64_t rest = width * width - 4 * ry * ry;  // 4 rx^2 may take up the rest
    if (rest < 0) continue;
    const int64_t rx = SquareRootFloor(rest / 4);
    AddBox(set, c.x - rx, c.y + ry, c.x + rx + 1, c.y + ry + 1);
  }
}

// The style of a segment's thin line is told from its state at the first
// pixel, so that only the pixels of the band in view are looked at.
struct WideSegment {
  POINT a, b;
  bool kept = false;  // anything of it within reach
  int64_t pixels = 0;  // of its thin line
  DashWalker style{PS_SOLID, 1};  // styled pens: the style at its first pixel
};

// The band's pixels within the box: its rows and their runs are cut to it
// before a pixel is looked at.
void PaintBand(const WideSegment &segment, int64_t width, bool styled, const RECT &within, PieceUnion &onPixels,
               PieceUnion &offPixels) {
  const Band band(segment.a, segment.b, width);
  SpanSet on, off;
  const int64_t top = std::max<int64_t>(band.Top(), within.top), bottom = std::min<int64_t>(band.Bottom(), within.bottom);
  for (int64_t y = top; y < bottom; ++y) {
    int64_t x0, x1;
    if (!band.Row(y, &x0, &x1)) continue;
    x0 = std::max<int64_t>(x0, within.left);
    x1 = std::min<int64_t>(x1, int64_t(within.right) - 1);
    if (x0 > x1) continue;
    if (!styled) {
      AddBox(on, x0, y, x1 + 1, y + 1);
      continue;
    }
    band.ForEachStyleRun(y, x0, x1, segment.style,
                         [&](int64_t from, int64_t to, bool lit) { AddBox(lit ? on : off, from, y, to + 1, y + 1); });
  }
  onPixels.Add(on);
  offPixels.Add(off);
}

// Bands along the segments, a disc at each joint and, for round ends, at
// each end. A styled pen walks the thin line through the centre of each
// segment, and a pixel of a band takes the style at the line pixel nearest
// to it; a disc takes the style at its point, an end disc of an open path
// that of the last pixel walked.
void StrokeWide(const POINT *points, int count, bool closed, const Stroke &stroke, bool styled, const RECT &within,
                DashWalker &dash, PieceUnion &on, PieceUnion &off) {
  const int64_t width = std::min(stroke.width, kWidest);
  // Repeated points make segments of no length, which paint nothing and
  // make no joint.
  std::vector<POINT> path;
  for (int i = 0; i < count; ++i)
    if (path.empty() || points[i].x != path.back().x || points[i].y != path.back().y) path.push_back(points[i]);
  while (closed && path.size() > 1 && path.back().x == path.front().x && path.back().y == path.front().y)
    path.pop_back();
  if (path.size() < 2) return;
  const size_t corners = path.size(), segmentCount = closed ? corners : corners - 1;

  std::vector<WideSegment> segments(segmentCount);
  for (size_t i = 0; i < segmentCount; ++i) {
    WideSegment &s = segments[i];
    s.a = path[i];
    s.b = path[(i + 1) % corners];
    s.kept = CutToReach(s.a, s.b);
    if (!s.kept) continue;
    s.pixels = std::max(std::abs(int64_t(s.b.x) - s.a.x), std::abs(int64_t(s.b.y) - s.a.y));
    if (styled) {
      s.style = dash;
      dash.Skip(s.pixels);
    }
    PaintBand(s, width, styled, within, on, off);
  }

  auto disc = [&](size_t corner, const WideSegment &segment, bool atEnd) {
    if (!Within(path[corner])) return;
    bool lit = !styled || !segment.kept || segment.style.On();
    if (styled && segment.kept && atEnd) {
      DashWalker last = segment.style;
      last.Skip(segment.pixels - 1);
      lit = last.On();
    }
    SpanSet pixels;
    AddDisc(pixels, path[corner], width, within);
    (lit ? on : off).Add(pixels);
  };
  for (size_t i = closed ? 0 : 1; i < (closed ? corners : corners - 1); ++i) disc(i, segments[i], false);
  if (!closed && !stroke.flatCaps) {
    disc(0, segments.front(), false);
    disc(corners - 1, segments.back(), true);
  }
}
}  // namespace
}  // namespace stroke_raster

void StrokePath(const POINT *points, int count, bool closed, const Stroke &stroke, DashWalker &dash,
                const RECT &within, StrokePixels *out) {
  using namespace stroke_raster;
  if (!out) return;
  PieceUnion on, off;
  if (points && count >= 2) {
    const bool styled = Styled(stroke.style);
    if (stroke.width > 1)
      StrokeWide(points, count, closed, stroke, styled, within, dash, on, off);
    else
      StrokeThin(points, count, closed, styled, within, dash, on, off);
  }
  // A pixel that a path passes more than once is painted once; where the
  // passes differ, it is on.
  // Thin lines keep to the box along their major axis only: the rest is
  // cut here.
  const Region seen(within);
  out->on = on.Take();
  out->on.Intersect(seen);
  out->off = off.Take();
  out->off.Intersect(seen);
  out->off.Subtract(out->on);
}
}  // namespace platform::gdi_detail
