// The walk of a style round a shape's centre line, answered piece by piece.
//
// Along a straight run of pixels whose line misses the centre, the angle
// of the pixels' centres turns one way, by less than half a turn, so the
// walk's order along the run rises or falls but for one place: where the
// run crosses the start ray, the walk's order jumps from the end of the
// turn to its start. That is also where the run passes from the far half
// of the turn from the start ray to the near half (or back), which happens
// at most once along a straight line, found by a binary search; the run is
// cut there (and where it meets the opposite ray, which does no harm).
// A run on a row or column through the centre is cut at the centre: each
// side is a line of pixels of one direction, walked nearer first, and the
// centre pixel counts as lying at three o'clock. The pixels of a piece
// within the sweep are those up to the end ray, a first part of the
// piece's order.
#include "platform/gdi/gdi_outline_walk.h"

#include <algorithm>
#include <utility>

namespace platform::gdi_detail::shape_stroke {
namespace {
// The first i in [0, n) where a test that fails and then holds holds, or n.
template <typename Test>
int64_t FirstWhere(int64_t n, Test &&holds) {
  int64_t lo = 0, hi = n;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (holds(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}
}  // namespace

// No box of an outline is three pixels wide and three high, as its middle
// pixel would have all its side neighbours in the shape: a box is cut into
// its rows when it is no taller than wide, else into its columns.
OutlineWalk::OutlineWalk(const Region &centreLine, const Frame &frame, const Sweep &sweep)
    : frame_(frame), sweep_(sweep) {
  int count = 0;
  const pixman_box32_t *boxes = centreLine.Boxes(&count);
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t &b = boxes[i];
    const int64_t width = int64_t(b.x2) - b.x1, height = int64_t(b.y2) - b.y1;
    if (height <= width)
      for (int64_t y = b.y1; y < b.y2; ++y) AddRun(b.x1, y, true, width);
    else
      for (int64_t x = b.x1; x < b.x2; ++x) AddRun(x, b.y1, false, height);
  }
}

WalkPixel OutlineWalk::Pixel(const Piece &piece, int64_t index) const {
  const int64_t x = piece.alongRow ? piece.x + index : piece.x, y = piece.alongRow ? piece.y : piece.y + index;
  return {int(x), int(y), frame_.Of(x, y), false};
}

WalkPixel OutlineWalk::AtRank(const Piece &piece, int64_t rank) const {
  return Pixel(piece, piece.rising ? rank : piece.count - 1 - rank);
}

void OutlineWalk::AddRun(int64_t x, int64_t y, bool alongRow, int64_t count) {
  const Piece run{x, y, alongRow, count, true};
  auto direction = [&](int64_t i) { return Pixel(run, i).direction; };
  // Cuts at the centre: a row's pixels left of it, then the centre and
  // those right of it (all at three o'clock); a column's pixels above it,
  // the centre, those below it.
  int64_t cuts[4] = {0, count, count, count};
  if (alongRow && frame_.RowThroughCentre(y)) {
    cuts[1] = FirstWhere(count, [&](int64_t i) { return direction(i).x > 0; });
  } else if (!alongRow && frame_.ColumnThroughCentre(x)) {
    cuts[1] = FirstWhere(count, [&](int64_t i) { return direction(i).y <= 0; });
    cuts[2] = FirstWhere(count, [&](int64_t i) { return direction(i).y < 0; });
  }
  for (int k = 0; k < 3; ++k) {
    Piece piece = run;
    piece.count = cuts[k + 1] - cuts[k];
    if (piece.count <= 0) continue;
    (alongRow ? piece.x : piece.y) += cuts[k];
    const bool lastNear = !sweep_.FarHalf(Pixel(piece, piece.count - 1).direction);
    const int64_t flip =
        FirstWhere(piece.count, [&](int64_t i) { return !sweep_.FarHalf(Pixel(piece, i).direction) == lastNear; });
    if (flip > 0) {
      Piece before = piece;
      before.count = flip;
      AddMonotone(before);
      (alongRow ? piece.x : piece.y) += flip;
      piece.count -= flip;
    }
    AddMonotone(piece);
  }
}

void OutlineWalk::AddMonotone(Piece piece) {
  if (piece.count >= 2) piece.rising = Precedes(Pixel(piece, 0), Pixel(piece, 1));
  const int64_t kept =
      FirstWhere(piece.count, [&](int64_t rank) { return !sweep_.Contains(AtRank(piece, rank).direction); });
  if (kept == 0) return;
  if (!piece.rising) (piece.alongRow ? piece.x : piece.y) += piece.count - kept;
  piece.count = kept;
  pieces_.push_back(piece);
  size_ += kept;
}

bool OutlineWalk::Precedes(const WalkPixel &a, const WalkPixel &b) const {
  if (sweep_.Before(a.direction, b.direction)) return true;
  return SameDirection(a.direction, b.direction) && LengthSquared(a.direction) < LengthSquared(b.direction);
}

int64_t OutlineWalk::RanksBefore(const Piece &piece, Direction d) const {
  return FirstWhere(piece.count, [&](int64_t rank) { return !sweep_.Before(AtRank(piece, rank).direction, d); });
}

WalkPixel OutlineWalk::First() const {
  WalkPixel best{};
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const WalkPixel p = AtRank(pieces_[i], 0);
    if (i == 0 || Precedes(p, best)) best = p;
  }
  return best;
}

WalkPixel OutlineWalk::Last() const {
  WalkPixel best{};
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const WalkPixel p = AtRank(pieces_[i], pieces_[i].count - 1);
    if (i == 0 || Precedes(best, p)) best = p;
  }
  return best;
}

int64_t OutlineWalk::CountBefore(Direction d) const {
  int64_t count = 0;
  for (const Piece &piece : pieces_) count += RanksBefore(piece, d);
  return count;
}

bool OutlineWalk::LastBefore(Direction d, WalkPixel *out) const {
  bool found = false;
  for (const Piece &piece : pieces_) {
    const int64_t rank = RanksBefore(piece, d);
    if (rank == 0) continue;
    const WalkPixel p = AtRank(piece, rank - 1);
    if (!found || Precedes(*out, p)) *out = p;
    found = true;
  }
  return found;
}

bool OutlineWalk::FirstFrom(Direction d, WalkPixel *out) const {
  bool found = false;
  for (const Piece &piece : pieces_) {
    const int64_t rank = RanksBefore(piece, d);
    if (rank == piece.count) continue;
    const WalkPixel p = AtRank(piece, rank);
    if (!found || Precedes(p, *out)) *out = p;
    found = true;
  }
  return found;
}

std::vector<WalkPixel> OutlineWalk::Between(Direction lo, Direction hi) const {
  std::vector<WalkPixel> out;
  for (const Piece &piece : pieces_) {
    const int64_t from = RanksBefore(piece, lo);
    const int64_t to =
        FirstWhere(piece.count, [&](int64_t rank) { return sweep_.Before(hi, AtRank(piece, rank).direction); });
    for (int64_t rank = from; rank < to; ++rank) out.push_back(AtRank(piece, rank));
  }
  InWalkOrder(out);
  return out;
}

std::vector<WalkPixel> OutlineWalk::All() const {
  std::vector<WalkPixel> out;
  out.reserve(size_t(size_));
  for (const Piece &piece : pieces_)
    for (int64_t rank = 0; rank < piece.count; ++rank) out.push_back(AtRank(piece, rank));
  InWalkOrder(out);
  return out;
}

// Sorted by exact angle keys from three o'clock, nearer first within a
// direction, then turned to start at the sweep's start ray, found with the
// exact test: rays are far longer than the keys are exact for. A merge
// sort: the pixels come piece by piece, an order that can drive a
// quicksort to its slow fallback.
void OutlineWalk::InWalkOrder(std::vector<WalkPixel> &pixels) const {
  struct Keyed {
    double angle;
    int64_t lengthSquared;
    WalkPixel pixel;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(pixels.size());
  for (const WalkPixel &p : pixels) keyed.push_back({AngleKey(p.direction), LengthSquared(p.direction), p});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
    return a.angle != b.angle ? a.angle < b.angle : a.lengthSquared < b.lengthSquared;
  });
  const Sweep fromThreeOClock({1, 0}, {1, 0});
  const auto start = std::partition_point(keyed.begin(), keyed.end(), [&](const Keyed &k) {
    return fromThreeOClock.Before(k.pixel.direction, sweep_.Start());
  });
  std::rotate(keyed.begin(), start, keyed.end());
  for (size_t i = 0; i < keyed.size(); ++i) pixels[i] = keyed[i].pixel;
}

// The directions are taken in the walk's order; in a whole turn, from the
// one after the widest gap between them (measured roughly on angle keys:
// it only decides how much is walked), so that directions either side of
// the start ray stay near. The lowest and highest of them are then found
// exactly. A wide pen also needs the walked pixels either side of them:
// the last before the lowest and the first from the highest, round past
// the turn's end when the sweep is whole. The window is the walked pixels
// whose directions lie from the lowest needed to the highest, whole groups
// of one direction; when that runs round past the end of the turn it is
// the end of the walk and then its start, and when it comes round to
// where it began it is the whole walk.
WalkWindow WindowOf(const OutlineWalk &walk, const std::vector<Direction> &directions, bool neighbours,
                    const DashWalker &start) {
  const Sweep &sweep = walk.Order();
  Direction lo = directions.front();
  if (sweep.Whole() && directions.size() > 1) {
    const double startKey = AngleKey(sweep.Start());
    std::vector<std::pair<double, size_t>> along;
    along.reserve(directions.size());
    for (size_t i = 0; i < directions.size(); ++i) {
      const double a = AngleKey(directions[i]) - startKey;
      along.push_back({a < 0 ? a + 4 : a, i});
    }
    std::sort(along.begin(), along.end());
    double widest = along.front().first + 4 - along.back().first;
    size_t after = 0;
    for (size_t i = 1; i < along.size(); ++i)
      if (along[i].first - along[i - 1].first > widest) {
        widest = along[i].first - along[i - 1].first;
        after = i;
      }
    lo = directions[along[after].second];
  }
  // Taken from lo round the turn, or along the sweep.
  const Sweep taken = sweep.Whole() ? Sweep(lo, lo) : sweep;
  Direction hi = lo;
  for (const Direction d : directions) {
    if (taken.Before(d, lo)) lo = d;
    if (taken.Before(hi, d)) hi = d;
  }
  int roundsPastEnd = sweep.Before(hi, lo);
  const WalkPixel walkFirst = walk.First(), walkLast = walk.Last();
  if (neighbours) {
    WalkPixel p;
    if (walk.LastBefore(lo, &p)) {
      lo = p.direction;
    } else {
      lo = sweep.Whole() ? walkLast.direction : walkFirst.direction;
      roundsPastEnd += sweep.Whole();
    }
    if (walk.FirstFrom(hi, &p)) {
      hi = p.direction;
    } else {
      hi = sweep.Whole() ? walkFirst.direction : walkLast.direction;
      roundsPastEnd += sweep.Whole();
    }
  }

  if (roundsPastEnd > 1 || (roundsPastEnd == 1 && !sweep.Before(hi, lo))) return WholeWindow(walk, start);
  WalkWindow window{{}, sweep};
  auto take = [&](std::vector<WalkPixel> pixels, int64_t skipped) {
    DashWalker dash = start;
    dash.Skip(skipped);
    for (WalkPixel &p : pixels) {
      p.on = dash.On();
      dash.Step();
      window.pixels.push_back(p);
    }
  };
  if (roundsPastEnd == 0) {
    take(walk.Between(lo, hi), walk.CountBefore(lo));
  } else {
    take(walk.Between(lo, walkLast.direction), walk.CountBefore(lo));
    take(walk.Between(walkFirst.direction, hi), 0);
    window.order = Sweep(lo, lo);
  }
  return window;
}

WalkWindow WholeWindow(const OutlineWalk &walk, const DashWalker &start) {
  WalkWindow window{walk.All(), walk.Order()};
  DashWalker dash = start;
  for (WalkPixel &p : window.pixels) {
    p.on = dash.On();
    dash.Step();
  }
  return window;
}
}  // namespace platform::gdi_detail::shape_stroke
