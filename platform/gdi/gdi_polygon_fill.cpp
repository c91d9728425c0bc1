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
#include <algorithm>
#include <cstdint>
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
  int64_t column = 0;           // ceil(X) on the current row
  int64_t remainder = 0;        // N - (column - xt) D, in (-D, 0]
  int64_t denominator = 0;      // D
  int64_t stepColumn = 0;       // floor((xb - xt) / D)
  int64_t stepRemainder = 0;    // (xb - xt) - stepColumn D, in [0, D)

  bool Vertical() const { return stepColumn == 0 && stepRemainder == 0; }
  void NextRow() {
    column += stepColumn;
    remainder += stepRemainder;
    if (remainder > 0) {
      ++column;
      remainder -= denominator;
    }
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
// several rows, which keeps the box count of tall shapes down.
class RowBoxes {
 public:
  void Row(int64_t y, const Spans &spans) {
    if (spans == spans_) return;
    Flush(y);
    spans_ = spans;
    top_ = y;
  }
  void Flush(int64_t y) {
    for (const auto &[x0, x1] : spans_) out_.AddRect(int(x0), int(top_), int(x1), int(y));
    spans_.clear();
  }
  Region Take() { return out_.Take(); }

 private:
  SpanSet out_;
  Spans spans_;
  int64_t top_ = 0;
};

// The spans of one row from its crossings, ordered by column.
void SpansOf(const std::vector<Edge> &active, bool winding, Spans *spans) {
  spans->clear();
  int inside = 0;  // winding number, or parity
  int64_t start = 0;
  for (const Edge &e : active) {
    const bool was = inside != 0;
    inside = winding ? inside + e.winding : inside ^ 1;
    const bool now = inside != 0;
    if (!was && now) {
      start = e.column;
    } else if (was && !now && start < e.column) {
      if (!spans->empty() && spans->back().second == start)
        spans->back().second = e.column;
      else
        spans->emplace_back(start, e.column);
    }
  }
}
}  // namespace
}  // namespace polygon_fill

Region FillPolygons(const POINT *points, const int *counts, int polygons, int fillMode) {
  using namespace polygon_fill;
  std::vector<Edge> edges = EdgesOf(points, counts, polygons);
  const bool winding = fillMode == WINDING;
  RowBoxes boxes;
  std::vector<Edge> active;
  Spans spans;
  size_t next = 0;
  int64_t y = 0;
  while (next < edges.size() || !active.empty()) {
    if (active.empty()) {
      boxes.Flush(y);
      y = edges[next].top;
    }
    while (next < edges.size() && edges[next].top == y) active.push_back(edges[next++]);
    // The crossings keep nearly the same order from row to row, so an
    // insertion sort costs little more than a pass.
    for (size_t i = 1; i < active.size(); ++i)
      for (size_t j = i; j > 0 && active[j].column < active[j - 1].column; --j) std::swap(active[j], active[j - 1]);
    SpansOf(active, winding, &spans);
    boxes.Row(y, spans);
    // While only vertical edges are active, the rows repeat up to the next
    // row where an edge begins or ends.
    int64_t nextRow = y + 1;
    if (std::all_of(active.begin(), active.end(), [](const Edge &e) { return e.Vertical(); })) {
      nextRow = next < edges.size() ? edges[next].top : INT64_MAX;
      for (const Edge &e : active) nextRow = std::min(nextRow, e.bottom);
    }
    for (Edge &e : active) e.NextRow();
    y = nextRow;
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge &e) { return e.bottom <= y; }),
                 active.end());
  }
  boxes.Flush(y);
  return boxes.Take();
}
}  // namespace platform::gdi_detail
