// Filled ellipses and round rectangles as spans of rows, and the outline of
// a filled shape.
//
// An ellipse covers, on each row, the pixels whose centres lie inside it,
// at least the middle one (odd width) or two (even width). A row of the
// bottom half takes the insets of the row of the top half it mirrors, and
// both sides of a row the same inset, so the shape is exactly symmetric
// whatever the rounding. Only the rows and columns of the box a caller can
// draw in are made, each row worked out on its own, so the cost follows
// the part of the shape that can be seen.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace ellipse_fill {
namespace {
// The offset of the first pixel of row `row` of the top half (the middle
// row too when the height is odd) of the ellipse in a box `width` x
// `height` from the box's left edge; the row ends as far from the right
// edge. No pixel centre lies exactly on an ellipse of a whole-pixel box
// (u^2 h^2 + v^2 w^2 = w^2 h^2 has no solution in the doubled centre
// offsets u, v of the parity a centre has), so the floating point only has
// to be close, not exact.
int64_t TopHalfRowStart(int64_t width, int64_t height, int64_t row) {
  const double a = double(width) / 2, b = double(height) / 2;
  const int64_t fewest = width % 2 ? 1 : 2;
  const double dy = (b - (double(row) + 0.5)) / b;
  const double halfWidth = a * std::sqrt(std::max(0.0, 1 - dy * dy));
  int64_t start = int64_t(std::floor(a - halfWidth + 0.5));
  if (width - 2 * start < fewest) start = (width - fewest) / 2;
  return start;
}

int64_t WidthOf(const RECT &box) { return int64_t(box.right) - box.left; }
int64_t HeightOf(const RECT &box) { return int64_t(box.bottom) - box.top; }

// The rows of the box that lie within `within`: the first and one past the
// last, counted from the box's top (none when first >= end).
struct RowsWithin {
  int64_t first, end;
};
RowsWithin RowsOf(const RECT &box, const RECT &within) {
  return {std::max<int64_t>(0, int64_t(within.top) - box.top),
          std::min<int64_t>(HeightOf(box), int64_t(within.bottom) - box.top)};
}

// Row `row` from the top of the box, `inset` pixels in from either side,
// cut to the columns of `within`.
void AddRow(SpanSet &spans, const RECT &box, const RECT &within, int64_t row, int64_t inset) {
  const int64_t x0 = std::max<int64_t>(box.left + inset, within.left);
  const int64_t x1 = std::min<int64_t>(box.right - inset, within.right);
  if (x0 < x1) spans.Add(int(box.top + row), int(x0), int(x1));
}

// Of a row `row` from the top of a shape `height` rows tall, the row of
// the top half it mirrors (itself when it lies in the top half).
int64_t MirroredRow(int64_t height, int64_t row) { return std::min(row, height - 1 - row); }
}  // namespace
}  // namespace ellipse_fill

Region FillEllipse(const RECT &box, const RECT &within) {
  using namespace ellipse_fill;
  const int64_t width = WidthOf(box), height = HeightOf(box);
  if (width <= 0 || height <= 0) return Region();
  const RowsWithin rows = RowsOf(box, within);
  SpanSet spans;
  for (int64_t row = rows.first; row < rows.end; ++row)
    AddRow(spans, box, within, row, TopHalfRowStart(width, height, MirroredRow(height, row)));
  return spans.Take();
}

// The corners are the quarters of the ellipse in a box of the corner size:
// the top cornerHeight / 2 rows take their insets from that ellipse's top
// rows, the bottom ones mirror them, and the rows between are whole. A
// corner of width or height 0 or 1 leaves every row whole: a rectangle.
Region FillRoundRect(const RECT &box, int cornerWidth, int cornerHeight, const RECT &within) {
  using namespace ellipse_fill;
  const int64_t width = WidthOf(box), height = HeightOf(box);
  if (width <= 0 || height <= 0) return Region();
  const int64_t cw = std::clamp<int64_t>(cornerWidth, 0, width), ch = std::clamp<int64_t>(cornerHeight, 0, height);
  const int64_t cornerRows = cw > 1 && ch > 1 ? ch / 2 : 0;
  const RowsWithin rows = RowsOf(box, within);
  SpanSet spans;
  for (int64_t row = rows.first; row < rows.end; ++row) {
    const int64_t mirrored = MirroredRow(height, row);
    if (mirrored >= cornerRows) {
      // The whole rows between the corners, at once.
      const int64_t last = std::min(rows.end, height - cornerRows);
      const int64_t x0 = std::max<int64_t>(box.left, within.left), x1 = std::min<int64_t>(box.right, within.right);
      if (x0 < x1) spans.AddRect(int(x0), int(box.top + row), int(x1), int(box.top + last));
      row = last - 1;
      continue;
    }
    AddRow(spans, box, within, row, TopHalfRowStart(cw, ch, mirrored));
  }
  return spans.Take();
}

// A pixel of the shape is off its outline when all four side neighbours
// are in the shape, that is when it lies in each of the four copies of the
// shape moved by one pixel.
Region OutlineOf(const Region &shape) {
  Region inner = shape;
  constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto &step : kSteps) {
    Region moved = shape;
    moved.Offset(step[0], step[1]);
    inner.Intersect(moved);
  }
  Region outline = shape;
  outline.Subtract(inner);
  return outline;
}
}  // namespace platform::gdi_detail
