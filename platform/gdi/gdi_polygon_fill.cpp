// Scan conversion of polygons by the points of their pixels.
//
// Pixel (x, y) is covered when the point (x, y) lies inside. The outline
// drawn through the same points with a 1-pixel pen lights the pixels of
// the points it passes, so the fill covers exactly the pixels inside the
// framed outline: nothing outside the frame, no gap between the frame and
// the fill. A vertex lies on a row, so an edge crosses row y when
// top <= y < bottom (of two edges meeting at a vertex, one counts), and
// horizontal edges cross no row: a row on a top edge is in, a row on a
// bottom edge out. Where a point lies on a slanted or vertical edge, it
// counts as lying just right of it: inside on a left edge, outside on a
// right one. So a pixel is right of an edge's crossing X when x >= X, that
// is when x >= ceil(X): each crossing becomes a whole column, worked out
// with integers only, and the spans of a row run from column to column.
// A rectangle so covers its half-open box, right and bottom edges left out.
//
// Only the rows of the box the caller can draw in are walked: an edge that
// begins above the box joins on its first row, its column there worked out
// in one step, and the spans are cut to the box's columns. The edges that
// join on a row are sorted once and merged into the active ones, which the
// rows before kept in order. The spans of a row hold down to the next row
// where an edge begins or ends or an edge's column moves, which each edge
// works out from its own step: the rows between are passed over, so a
// steep shape costs its bands rather than its rows.
//
// The boxes are made as the region holds them: a run of rows with the same
// spans is one band, and no two neighbouring bands have the same spans. So
// the count of boxes made so far is a count of the region's own boxes, and
// a caller that can take no more than some number of them learns that the
// region is too large on the row where it passes that number, without
// walking the rows below.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_division.h"
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace polygon_fill {
namespace {
// An edge from its top vertex (xt, yt) to its bottom vertex (xb, yb). On
// row y it crosses at X, where
//   X = xt + N / D,  N = (y - yt) (xb - xt),  D = yb - yt,
// so its column is xt + ceil(N / D). The column is stepped from row to row
// by the quotient and remainder of (xb - xt) / D, so no product grows
// with the height of the polygon: every number stays within 2^33.
struct Edge {
  int64_t top = 0, bottom = 0;  // the rows top <= y < bottom
  int winding = 0;              // +1 downwards, -1 upwards
  int64_t topColumn = 0;        // xt
  int64_t column = 0;           // ceil(X) on the current row
  int64_t remainder = 0;        // N - (column - xt) D, in (-D, 0]
  int64_t denominator = 0;      // D
  int64_t stepColumn = 0;       // floor((xb - xt) / D)
  int64_t stepRemainder = 0;    // (xb - xt) - stepColumn D, in [0, D)

  // To row `row` (top <= row < bottom) at once, k = row - top rows below
  // the top (0 <= k < D): the column is xt + k stepColumn +
  // ceil(k stepRemainder / D), and k stepRemainder is below D^2 < 2^64, so
  // it is worked out unsigned.
  void MoveTo(int64_t row) {
    const int64_t k = row - top;
    const uint64_t part = uint64_t(k) * uint64_t(stepRemainder), d = uint64_t(denominator);
    const int64_t rest = int64_t(part % d);
    column = topColumn + k * stepColumn + int64_t(part / d) + (rest > 0);
    remainder = rest > 0 ? rest - denominator : 0;
  }
  void NextRow() {
    column += stepColumn;
    remainder += stepRemainder;
    if (remainder > 0) {
      ++column;
      remainder -= denominator;
    }
  }
  // The first row below `row` (the current one) on which the column may
  // differ from the one on `row`, or the bottom. A step adds stepColumn,
  // and one more where the remainder passes 0: the column stays while
  // steps of stepColumn 0 do not pass it (the remainder grows by
  // stepRemainder a step) or steps of stepColumn -1 all do (the remainder
  // shrinks by D - stepRemainder a step); any other step moves it.
  int64_t NextChange(int64_t row) const {
    int64_t steps = 1;
    if (stepColumn == 0) {
      if (stepRemainder == 0) return bottom;  // vertical
      steps = -remainder / stepRemainder + 1;
    } else if (stepColumn == -1 && remainder + stepRemainder > 0) {
      steps = CeilDiv(remainder + stepRemainder, denominator - stepRemainder) + 1;
    }
    return std::min(bottom, row + steps);
  }
};

Edge EdgeOf(POINT from, POINT to) {
  const bool down = to.y > from.y;
  const POINT &t = down ? from : to;
  const POINT &b = down ? to : from;
  Edge e;
  e.top = t.y;
  e.bottom = b.y;
  e.winding = down ? 1 : -1;
  const int64_t dx = int64_t(b.x) - t.x, dy = int64_t(b.y) - t.y;
  e.denominator = dy;
  e.topColumn = t.x;
  e.column = t.x;  // the edge starts on its top vertex: N = 0
  e.remainder = 0;
  e.stepColumn = FloorDiv(dx, e.denominator);
  e.stepRemainder = dx - e.stepColumn * e.denominator;
  return e;
}

// The edges of all polygons that cross any row, ordered by their top row;
// none when a count is negative (the points cannot be told apart then).
std::vector<Edge> EdgesOf(const POINT *points, const int *counts, int polygons) {
  std::vector<Edge> edges;
  if (!points || !counts || polygons <= 0) return edges;
  const POINT *first = points;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return {};
    if (counts[i] >= 3) {
      for (int k = 0; k < counts[i]; ++k) {
        const POINT &from = first[k], &to = first[(k + 1) % counts[i]];
        if (from.y != to.y) edges.push_back(EdgeOf(from, to));
      }
    }
    first += counts[i];
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.top < b.top; });
  return edges;
}

using Spans = std::vector<std::pair<int64_t, int64_t>>;  // [x0, x1) each, ordered, apart

// Rows whose spans repeat those of the row above become one box of
// several rows, which keeps the box count of tall shapes down. Boxes past
// `most` are not kept: the region is then too large. A row's spans that
// begin a band are taken over, not copied, and the caller's are left empty.
class RowBoxes {
 public:
  explicit RowBoxes(size_t most) : most_(most) {}
  void Row(int64_t y, Spans *spans) {
    if (*spans == spans_) return;
    Flush(y);
    spans_.swap(*spans);
    top_ = y;
  }
  void Flush(int64_t y) {
    if (spans_.size() > most_ - made_) {
      made_ = most_;
      over_ = true;
    } else {
      made_ += spans_.size();
      for (const auto &[x0, x1] : spans_) out_.AddRect(int(x0), int(top_), int(x1), int(y));
    }
    spans_.clear();
  }
  bool Over() const { return over_; }
  Region Take() { return out_.Take(); }

 private:
  SpanSet out_;
  Spans spans_;
  int64_t top_ = 0;
  size_t most_, made_ = 0;
  bool over_ = false;
};

// The spans of one row from its crossings, ordered by column, cut to the
// columns left <= x < right.
void SpansOf(const std::vector<Edge> &active, bool winding, int64_t left, int64_t right, Spans *spans) {
  spans->clear();
  int inside = 0;  // winding number, or parity
  int64_t start = 0;
  for (const Edge &e : active) {
    const bool was = inside != 0;
    inside = winding ? inside + e.winding : inside ^ 1;
    const bool now = inside != 0;
    if (!was && now) {
      start = std::max(e.column, left);
    } else if (was && !now) {
      const int64_t end = std::min(e.column, right);
      if (start >= end) continue;
      if (!spans->empty() && spans->back().second == start)
        spans->back().second = end;
      else
        spans->emplace_back(start, end);
    }
  }
}

bool ByColumn(const Edge &a, const Edge &b) { return a.column < b.column; }

// Puts the active edges in column order, the first `kept` of them (in
// order on the row before, so nearly in order now: an insertion sort
// costs little more than a pass) and those that join on this row (sorted,
// then merged in).
void Order(std::vector<Edge> &active, size_t kept) {
  for (size_t i = 1; i < kept; ++i)
    for (size_t j = i; j > 0 && active[j].column < active[j - 1].column; --j) std::swap(active[j], active[j - 1]);
  if (kept == active.size()) return;
  std::sort(active.begin() + std::ptrdiff_t(kept), active.end(), ByColumn);
  std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(kept), active.end(), ByColumn);
}
}  // namespace
}  // namespace polygon_fill

Region FillPolygons(const POINT *points, const int *counts, int polygons, int fillMode, const RECT &within) {
  return *FillPolygonsUpTo(points, counts, polygons, fillMode, within, SIZE_MAX);
}

std::optional<Region> FillPolygonsUpTo(const POINT *points, const int *counts, int polygons, int fillMode,
                                       const RECT &within, size_t mostBoxes) {
  using namespace polygon_fill;
  const int64_t left = within.left, top = within.top, right = within.right, bottom = within.bottom;
  if (left >= right || top >= bottom) return Region();
  std::vector<Edge> edges = EdgesOf(points, counts, polygons);
  const bool winding = fillMode == WINDING;
  RowBoxes boxes(mostBoxes);
  std::vector<Edge> active;
  Spans spans;
  size_t next = 0;
  // Edges that end above the box take no part; those that cross its first
  // row join there.
  for (; next < edges.size() && edges[next].top < top; ++next) {
    Edge &e = edges[next];
    if (e.bottom <= top) continue;
    e.MoveTo(top);
    active.push_back(e);
  }
  int64_t y = top;
  size_t kept = 0;
  while ((next < edges.size() || !active.empty()) && y < bottom) {
    if (active.empty()) {
      // Rows left empty end the band above; an edge that begins on this
      // very row goes on from it.
      if (edges[next].top > y) boxes.Flush(y);
      y = edges[next].top;
      if (y >= bottom) break;
    }
    while (next < edges.size() && edges[next].top == y) active.push_back(edges[next++]);
    Order(active, kept);
    SpansOf(active, winding, left, right, &spans);
    boxes.Row(y, &spans);
    if (boxes.Over()) return std::nullopt;
    // The spans stay those of this row down to the next row where an
    // edge begins or ends or an active edge's column moves: those rows
    // are passed over, so a fill costs its bands, not its rows.
    int64_t nextRow = next < edges.size() ? edges[next].top : INT64_MAX;
    for (const Edge &e : active) nextRow = std::min(nextRow, e.NextChange(y));
    if (nextRow == y + 1) {
      for (Edge &e : active) e.NextRow();
    } else {
      for (Edge &e : active)
        if (e.bottom > nextRow) e.MoveTo(nextRow);
    }
    y = nextRow;
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge &e) { return e.bottom <= y; }),
                 active.end());
    kept = active.size();
  }
  boxes.Flush(std::min(y, bottom));
  if (boxes.Over()) return std::nullopt;
  return boxes.Take();
}
}  // namespace platform::gdi_detail
