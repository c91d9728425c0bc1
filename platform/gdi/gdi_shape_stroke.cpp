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
// that can be seen. The walk of a style counts every pixel of the centre
// line, seen or not, so that each seen pixel takes the state it has in the
// whole shape, but it counts them without visiting them: only the walked
// pixels that the seen ones need are made (gdi_outline_walk.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_outline_walk.h"
#include "platform/gdi/gdi_shape_angles.h"

namespace platform::gdi_detail {
namespace shape_stroke {
namespace {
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

Region ShapeFill(const Shape &shape, const RECT &within = kWholePlane) {
  if (shape.kind == ShapeKind::kRoundRect)
    return FillRoundRect(shape.box, shape.cornerWidth, shape.cornerHeight, within);
  return FillEllipse(shape.box, within);
}

bool Holds(const RECT &outer, const RECT &inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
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
  Region band;        // the pen's, within the box it was made for
  Region interior;    // the brush's, within that box too
  bool whole = false;  // the whole band lies within that box
};

// A shape that covers no pixel has no outline for a pen to follow, so a
// wide pen paints nothing for it either. The centre line is made whole,
// as the walk of a style counts all of it; a wide pen's band and the
// interior are made only within the box, their rows outside it never
// visited.
Bands PenBands(const Shape &shape, int width, const RECT &within) {
  Bands out;
  const Region fill = ShapeFill(shape);
  if (fill.Empty()) return out;
  out.centreLine = OutlineOf(fill);
  if (width <= 1) {
    out.band = out.centreLine;
    out.whole = Holds(within, out.band.Box());
    out.interior = fill;
    out.interior.Subtract(out.band);
    return out;
  }
  const Shape outer = Grown(shape, width / 2);
  out.band = ShapeFill(outer, within);
  // The band lies within the grown shape's box.
  out.whole = Holds(within, outer.box);
  out.interior = ShapeFill(Grown(shape, -int64_t(width - width / 2)), within);
  out.band.Subtract(out.interior);
  return out;
}

// ---- The style of a band ----------------------------------------------------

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
// from the sweep's start; `dash` is left as the style stands after the
// whole walk. A solid pen walks nothing.
StrokePixels StyledBand(const Bands &bands, const Stroke &pen, const Frame &frame, const Sweep &sweep,
                        const Region &seen, DashWalker &dash) {
  Region band = bands.band;
  band.Intersect(seen);
  if (!Styled(pen.style)) return {WithinSweep(band, frame, sweep), Region()};
  const OutlineWalk walk(bands.centreLine, frame, sweep);
  const DashWalker start = dash;
  dash.Skip(walk.Size());
  std::vector<WalkPixel> asked;
  ForEachPixel(band, [&](int x, int y) {
    const Direction d = frame.Of(x, y);
    if (sweep.Contains(d)) asked.push_back({x, y, d, false});
  });
  SpanJoiner on, off;
  if (walk.Size() == 0) {
    // A band with no walked pixel to follow keeps the style's first state.
    for (const WalkPixel &p : asked) (start.On() ? on : off).Add(p.x, p.y);
    return {on.Take(), off.Take()};
  }
  if (asked.empty()) return {};
  const bool wide = pen.width > 1;
  // A band wholly in view needs the whole walk.
  const bool whole = bands.whole;
  std::vector<Direction> directions;
  if (!whole) {
    directions.reserve(asked.size());
    for (const WalkPixel &p : asked) directions.push_back(p.direction);
  }
  const WalkWindow window = whole ? WholeWindow(walk, start) : WindowOf(walk, directions, wide, start);
  if (!wide) {
    // The band is the centre line: each pixel has its own state.
    for (const WalkPixel &p : window.pixels)
      if (seen.Contains(p.x, p.y)) (p.on ? on : off).Add(p.x, p.y);
  } else {
    for (const WalkPixel &p : asked)
      (NearestInAngle(window.pixels, window.order, p.direction).on ? on : off).Add(p.x, p.y);
  }
  return {on.Take(), off.Take()};
}
}  // namespace
}  // namespace shape_stroke

void RasteriseShape(const Shape &shape, const Stroke *pen, const RECT &within, ShapePixels *out) {
  using namespace shape_stroke;
  if (!out) return;
  *out = ShapePixels();
  const Region seen(within);
  if (!pen) {
    out->interior = ShapeFill(shape, within);
    return;
  }
  Bands bands = PenBands(shape, pen->width, within);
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
  *out = StyledBand(PenBands(shape, pen.width, within), pen, frame, Sweep(frame.Ray(from), frame.Ray(to)),
                    Region(within), dash);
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
    out->interior = WithinSweep(FillEllipse(box, within), frame, sweep);
    return;
  }
  Shape shape;
  shape.box = box;
  Bands bands = PenBands(shape, pen->width, within);
  DashWalker dash(pen->style, pen->width);
  out->pen = StyledBand(bands, *pen, frame, sweep, seen, dash);
  const OutlineWalk arc(bands.centreLine, frame, sweep);
  POINT first, last;
  if (arc.Size() == 0) {
    // The whole turn from the start ray: its first pixel is the nearest
    // after the ray, its last the nearest before it. The box is not empty,
    // so neither is its outline.
    const Direction ray = sweep.Start();
    const OutlineWalk round(bands.centreLine, frame, Sweep(ray, ray));
    const WalkPixel front = round.First(), back = round.Last();
    const WalkPixel &nearest = Nearness(back.direction, ray) > Nearness(front.direction, ray) ? back : front;
    first = last = {nearest.x, nearest.y};
  } else {
    const WalkPixel front = arc.First(), back = arc.Last();
    first = {front.x, front.y};
    last = {back.x, back.y};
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
