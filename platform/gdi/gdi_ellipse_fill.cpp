// Filled ellipses and round rectangles as spans of rows, and the outline of
// a filled shape.
//
// An ellipse covers, on each row, the pixels whose centres lie inside it,
// at least the middle one (odd width) or two (even width). Each row is
// worked out once for the top half and mirrored, left to right and top to
// bottom, so the shape is exactly symmetric whatever the rounding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace ellipse_fill {
namespace {
// For the rows of the top half (the middle row too when the height is
// odd) of the ellipse in a box `width` x `height`, the offset of the row's
// first pixel from the box's left edge; the row ends as far from the right
// edge. No pixel centre lies exactly on an ellipse of a whole-pixel box
// (u^2 h^2 + v^2 w^2 = w^2 h^2 has no solution in the doubled centre
// offsets u, v of the parity a centre has), so the floating point only has
// to be close, not exact.
std::vector<int64_t> TopHalfRowStarts(int64_t width, int64_t height) {
  std::vector<int64_t> starts(size_t((height + 1) / 2));
  const double a = double(width) / 2, b = double(height) / 2;
  const int64_t fewest = width % 2 ? 1 : 2;
  for (size_t row = 0; row < starts.size(); ++row) {
    const double dy = (b - (double(row) + 0.5)) / b;
    const double halfWidth = a * std::sqrt(std::max(0.0, 1 - dy * dy));
    int64_t start = int64_t(std::floor(a - halfWidth + 0.5));
    if (width - 2 * start < fewest) start = (width - fewest) / 2;
    starts[row] = start;
  }
  return starts;
}

int64_t WidthOf(const RECT &box) { return int64_t(box.right) - box.left; }
int64_t HeightOf(const RECT &box) { return int64_t(box.bottom) - box.top; }

// Row `row` from the top and its mirror from the bottom, `inset` pixels in
// from either side of the box.
void AddMirroredRows(SpanSet &spans, const RECT &box, int64_t row, int64_t inset) {
  const int x0 = int(box.left + inset), x1 = int(box.right - inset);
  const int top = int(box.top + row), bottom = int(box.bottom - 1 - row);
  spans.Add(top, x0, x1);
  if (bottom != top) spans.Add(bottom, x0, x1);
}
}  // namespace
}  // namespace ellipse_fill

Region FillEllipse(const RECT &box) {
  using namespace ellipse_fill;
  const int64_t width = WidthOf(box), height = HeightOf(box);
  if (width <= 0 || height <= 0) return Region();
  const std::vector<int64_t> starts = TopHalfRowStarts(width, height);
  SpanSet spans;
  for (size_t row = 0; row < starts.size(); ++row) AddMirroredRows(spans, box, int64_t(row), starts[row]);
  return spans.Take();
}

// The corners are the quarters of the ellipse in a box of the corner size:
// the top cornerHeight / 2 rows take their insets from that ellipse's top
// rows, the bottom ones mirror them, and the rows between are whole. A
// corner of width or height 0 or 1 leaves every row whole: a rectangle.
Region FillRoundRect(const RECT &box, int cornerWidth, int cornerHeight) {
  using namespace ellipse_fill;
  const int64_t width = WidthOf(box), height = HeightOf(box);
  if (width <= 0 || height <= 0) return Region();
  const int64_t cw = std::clamp<int64_t>(cornerWidth, 0, width), ch = std::clamp<int64_t>(cornerHeight, 0, height);
  SpanSet spans;
  int64_t cornerRows = 0;
  if (cw > 1 && ch > 1) {
    const std::vector<int64_t> starts = TopHalfRowStarts(cw, ch);
    cornerRows = ch / 2;
    for (int64_t row = 0; row < cornerRows; ++row) AddMirroredRows(spans, box, row, starts[size_t(row)]);
  }
  spans.AddRect(box.left, int(box.top + cornerRows), box.right, int(box.bottom - cornerRows));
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
