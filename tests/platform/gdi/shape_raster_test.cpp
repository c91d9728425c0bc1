// Ellipses, round rectangles, arcs and pies, pixel by pixel: pictures of
// small shapes drawn by hand from the pixel rules, and random boxes
// checked against oracles written here from the same rules (centres inside
// the ellipse, side neighbours outside the shape, angles of pixel centres
// about the box's centre walked counter-clockwise from three o'clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "tests/platform/gdi/region_picture.h"

namespace shape_raster_test {
namespace {
using platform::POINT;
using platform::PS_DASH;
using platform::PS_DOT;
using platform::PS_SOLID;
using platform::RECT;
using platform::gdi_detail::DashWalker;
using platform::gdi_detail::FillEllipse;
using platform::gdi_detail::FillRoundRect;
using platform::gdi_detail::OutlineOf;
using platform::gdi_detail::RasteriseArc;
using platform::gdi_detail::RasterisePie;
using platform::gdi_detail::RasteriseShape;
using platform::gdi_detail::Region;
using platform::gdi_detail::Shape;
using platform::gdi_detail::ShapeKind;
using platform::gdi_detail::ShapePixels;
using platform::gdi_detail::SpanSet;
using platform::gdi_detail::Stroke;
using platform::gdi_detail::StrokePath;
using platform::gdi_detail::StrokePixels;
using region_picture::kWholePlane;

struct Pixel {
  int y, x;  // in order of rows, then columns
  friend bool operator<(Pixel a, Pixel b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
  friend bool operator==(Pixel a, Pixel b) { return a.y == b.y && a.x == b.x; }
};
Pixel At(int x, int y) { return {y, x}; }
void PrintTo(const Pixel &p, std::ostream *out) { *out << "(" << p.x << "," << p.y << ")"; }
// Sorted, each pixel once: the oracles make theirs row by row, in order.
using PixelSet = std::vector<Pixel>;

constexpr double kTurn = 2 * std::numbers::pi;

PixelSet Sorted(std::vector<Pixel> pixels) {
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}
bool Has(const PixelSet &set, Pixel p) { return std::binary_search(set.begin(), set.end(), p); }
PixelSet PixelsOf(const Region &region) {
  PixelSet out;
  int count = 0;
  const pixman_box32_t *boxes = region.Boxes(&count);
  for (int i = 0; i < count; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) out.push_back(At(x, y));
  return Sorted(std::move(out));
}
PixelSet Unite(const PixelSet &a, const PixelSet &b) {
  PixelSet out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
PixelSet Minus(const PixelSet &a, const PixelSet &b) {
  PixelSet out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
PixelSet Common(const PixelSet &a, const PixelSet &b) {
  PixelSet out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
bool Within(const PixelSet &pixels, const RECT &box) {
  return std::all_of(pixels.begin(), pixels.end(), [&](const Pixel &p) {
    return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
  });
}

Stroke Pen(int width, uint32_t style = PS_SOLID) {
  Stroke pen;
  pen.width = width;
  pen.style = style;
  return pen;
}
Shape EllipseIn(const RECT &box) {
  Shape shape;
  shape.box = box;
  return shape;
}
Shape RoundRectIn(const RECT &box, int cornerWidth, int cornerHeight) {
  Shape shape;
  shape.kind = ShapeKind::kRoundRect;
  shape.box = box;
  shape.cornerWidth = cornerWidth;
  shape.cornerHeight = cornerHeight;
  return shape;
}
ShapePixels Rasterised(const Shape &shape, const Stroke *pen, const RECT &within = kWholePlane) {
  ShapePixels out;
  RasteriseShape(shape, pen, within, &out);
  return out;
}
StrokePixels ArcPixels(const RECT &box, POINT from, POINT to, const Stroke &pen, const RECT &within = kWholePlane) {
  StrokePixels out;
  RasteriseArc(box, from, to, pen, within, &out);
  return out;
}
ShapePixels PiePixels(const RECT &box, POINT from, POINT to, const Stroke *pen, const RECT &within = kWholePlane) {
  ShapePixels out;
  RasterisePie(box, from, to, pen, within, &out);
  return out;
}

// ---- Pictures ----------------------------------------------------------------

using region_picture::Rows;
using region_picture::Picture;
// 'o' pen on, '-' pen off, '+' interior, '.' none, '!' a pixel in two parts.
std::string Picture(const ShapePixels &parts, const RECT &box) {
  std::string out;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const bool on = parts.pen.on.Contains(x, y), off = parts.pen.off.Contains(x, y),
                 in = parts.interior.Contains(x, y);
      out += on + off + in > 1 ? '!' : on ? 'o' : off ? '-' : in ? '+' : '.';
    }
    out += '\n';
  }
  return out;
}
ShapePixels PenOnly(StrokePixels pen) {
  ShapePixels out;
  out.pen = std::move(pen);
  return out;
}

// ---- Oracles -----------------------------------------------------------------

// Whether pixel (x, y) of a box w x h (coordinates from the box's corner)
// is the ellipse's: its centre lies inside the ellipse, or it is the middle
// one or two of its row. In doubled offsets from the centre, u = 2x + 1 - w
// and v = 2y + 1 - h, the centre lies inside when (u/w)^2 + (v/h)^2 < 1.
bool InEllipse(int64_t w, int64_t h, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const int64_t u = 2 * x + 1 - w, v = 2 * y + 1 - h;
  return std::abs(u) <= 1 || u * u * h * h + v * v * w * w < w * w * h * h;
}

// A round rectangle: the corner sizes clamped to the box; its top and
// bottom cornerHeight / 2 rows lose, at either end, what the corner
// ellipse's row loses; a corner of 0 or 1 leaves a rectangle.
bool InRoundRect(int64_t w, int64_t h, int64_t cw, int64_t ch, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  cw = std::clamp<int64_t>(cw, 0, w);
  ch = std::clamp<int64_t>(ch, 0, h);
  if (cw <= 1 || ch <= 1) return true;
  const int64_t rows = ch / 2, columns = cw / 2;
  const int64_t ry = y < rows ? y : y >= h - rows ? h - 1 - y : -1;
  const int64_t rx = x < columns ? x : x >= w - columns ? w - 1 - x : -1;
  return ry < 0 || rx < 0 || InEllipse(cw, ch, rx, ry);
}

PixelSet ShapeOracle(const Shape &shape) {
  PixelSet out;
  const RECT &b = shape.box;
  const int64_t w = int64_t(b.right) - b.left, h = int64_t(b.bottom) - b.top;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const bool in = shape.kind == ShapeKind::kEllipse
                          ? InEllipse(w, h, x, y)
                          : InRoundRect(w, h, shape.cornerWidth, shape.cornerHeight, x, y);
      if (in) out.push_back(At(int(b.left + x), int(b.top + y)));
    }
  return out;
}

// The pixels with a side neighbour outside the set.
PixelSet OutlineOracle(const PixelSet &shape) {
  PixelSet out;
  for (const Pixel &p : shape)
    if (!Has(shape, At(p.x + 1, p.y)) || !Has(shape, At(p.x - 1, p.y)) || !Has(shape, At(p.x, p.y + 1)) ||
        !Has(shape, At(p.x, p.y - 1)))
      out.push_back(p);
  return out;
}

// The shape of the box grown by `by` on every side (shrunk when negative),
// a round rectangle's corners by twice that, at least 0.
Shape GrownShape(Shape shape, int by) {
  shape.box = {shape.box.left - by, shape.box.top - by, shape.box.right + by, shape.box.bottom + by};
  shape.cornerWidth = std::max(0, shape.cornerWidth + 2 * by);
  shape.cornerHeight = std::max(0, shape.cornerHeight + 2 * by);
  return shape;
}

// Angles about the box's centre, counter-clockwise (y up) from three
// o'clock, in [0, 2 pi); the centre itself lies at 0.
double AngleAbout(const RECT &box, double x, double y) {
  const double a = std::atan2((box.top + box.bottom) / 2.0 - y, x - (box.left + box.right) / 2.0);
  return a < 0 ? a + kTurn : a;
}
double PixelAngle(const RECT &box, Pixel p) { return AngleAbout(box, p.x + 0.5, p.y + 0.5); }
double RayAngle(const RECT &box, POINT p) { return AngleAbout(box, p.x + 0.5, p.y + 0.5); }

// Whether the ray from the centre through the centre of `ray` passes
// through the centre of pixel p, exactly, in doubled coordinates; a centre
// at the box's centre counts as lying at three o'clock.
bool OnRay(const RECT &box, POINT ray, Pixel p) {
  const int64_t sx = int64_t(box.left) + box.right, sy = int64_t(box.top) + box.bottom;
  auto offset = [&](int64_t x, int64_t y) {
    const std::pair<int64_t, int64_t> d{2 * x + 1 - sx, 2 * y + 1 - sy};
    return d == std::pair<int64_t, int64_t>{0, 0} ? std::pair<int64_t, int64_t>{1, 0} : d;
  };
  const auto [rx, ry] = offset(ray.x, ray.y);
  const auto [px, py] = offset(p.x, p.y);
  return rx * py - ry * px == 0 && rx * px + ry * py > 0;
}

// Counter-clockwise from the ray through `from` to the ray through `to`,
// both included; parallel rays sweep the whole turn. Distinct directions
// of pixel centres in these small boxes differ by far more than the
// rounding allowed for. Made without rays: the whole turn from three
// o'clock.
struct SweepOracle {
  double start = 0, span = 0;
  bool whole = true;
  SweepOracle() = default;
  SweepOracle(const RECT &box, POINT from, POINT to) : start(RayAngle(box, from)) {
    span = RayAngle(box, to) - start;
    if (span < 0) span += kTurn;
    whole = span < 1e-9 || span > kTurn - 1e-9;
  }
  // How far past the start, or -1 outside the sweep.
  double Along(double angle) const {
    double along = angle - start;
    if (along < 0) along += kTurn;
    if (along > kTurn - 1e-9) along = 0;
    return whole || along <= span + 1e-9 ? along : -1;
  }
  bool Contains(double angle) const { return Along(angle) >= 0; }
};

// The pixels in the order a style walks them, counter-clockwise from the
// sweep's start, the nearer first where two share a direction.
std::vector<Pixel> WalkOrder(const PixelSet &pixels, const RECT &box, const SweepOracle &sweep) {
  struct Entry {
    int64_t along;  // in units of 1e-9 radians: equal for a shared direction
    double distance;
    Pixel p;
  };
  std::vector<Entry> entries;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  for (const Pixel &p : pixels) {
    const double along = sweep.Along(PixelAngle(box, p));
    if (along < 0) continue;
    entries.push_back({std::llround(along * 1e9), std::hypot(p.x + 0.5 - cx, p.y + 0.5 - cy), p});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    return a.along != b.along ? a.along < b.along : a.distance < b.distance;
  });
  std::vector<Pixel> out;
  for (const Entry &e : entries) out.push_back(e.p);
  return out;
}

PixelSet WithinSweep(const PixelSet &pixels, const RECT &box, const SweepOracle &sweep) {
  PixelSet out;
  for (const Pixel &p : pixels)
    if (sweep.Contains(PixelAngle(box, p))) out.push_back(p);
  return out;
}

// ---- Random shapes -------------------------------------------------------------

class RandomShapes {
 public:
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // Sides of 1 to 40, odd and even, anywhere near the origin.
  RECT Box() {
    const int left = Between(-30, 30), top = Between(-30, 30);
    return {left, top, left + Between(1, 40), top + Between(1, 40)};
  }
  // A point a ray goes through: often a pixel of the outline, so that
  // pixels lie exactly on the rays.
  POINT RayPoint(const RECT &box, const PixelSet &outline) {
    if (Between(0, 1) == 0 && !outline.empty()) {
      const Pixel p = outline[size_t(Between(0, int(outline.size()) - 1))];
      return {p.x, p.y};
    }
    return {Between(box.left - 20, box.right + 20), Between(box.top - 20, box.bottom + 20)};
  }
  // The rays of an arc: a third of them a hair apart, sweeping almost
  // nothing or almost the whole turn.
  std::pair<POINT, POINT> Rays(const RECT &box, const PixelSet &outline) {
    const POINT from = RayPoint(box, outline);
    if (Between(0, 2) > 0) return {from, RayPoint(box, outline)};
    // Doubled offsets from the centre d; the point at 65 d turned by
    // 2 / 65 of a radian either way has doubled offsets of d's parity.
    const int64_t sx = int64_t(box.left) + box.right, sy = int64_t(box.top) + box.bottom;
    const int64_t dx = 2 * int64_t(from.x) + 1 - sx, dy = 2 * int64_t(from.y) + 1 - sy;
    const int side = Between(0, 1) ? 1 : -1;
    const int64_t tx = 65 * dx - 2 * side * dy, ty = 65 * dy + 2 * side * dx;
    return {from, {int((tx + sx - 1) / 2), int((ty + sy - 1) / 2)}};
  }

 private:
  std::mt19937 random_{20240607};
};
constexpr int kRandomCases = 100;

// ---- Hand-drawn pictures -------------------------------------------------------

TEST(ShapeRasterPictures, FilledEllipses) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char *what;
    RECT box;
    std::string picture;
  } const cases[] = {
      {"8 x 8",
       {0, 0, 8, 8},
       Rows({"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."})},
      {"8 x 8 at the far corner of the plane",
       {kMax - 8, kMin, kMax, kMin + 8},
       Rows({"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."})},
      {"7 x 5", {3, -2, 10, 3}, Rows({".#####.", "#######", "#######", "#######", ".#####."})},
      {"9 x 9",
       {0, 0, 9, 9},
       Rows({"..#####..", ".#######.", "#########", "#########", "#########", "#########", "#########", ".#######.",
             "..#####.."})},
      {"1 x 1", {5, 5, 6, 6}, Rows({"#"})},
      {"2 x 2", {0, 0, 2, 2}, Rows({"##", "##"})},
      {"1 x 6: the middle pixel of each row", {0, 0, 1, 6}, Rows({"#", "#", "#", "#", "#", "#"})},
      {"12 x 2: the ends' centres lie outside", {0, 0, 12, 2}, Rows({".##########.", ".##########."})},
      {"no height", {4, 4, 9, 4}, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(Picture(FillEllipse(c.box), c.box), c.picture) << c.what;
}

TEST(ShapeRasterPictures, FilledRoundRects) {
  struct Case {
    const char *what;
    RECT box;
    int cornerWidth, cornerHeight;
    std::string picture;
  } const cases[] = {
      {"10 x 8, 4 x 4 corners",
       {0, 0, 10, 8},
       4,
       4,
       Rows({".########.", "##########", "##########", "##########", "##########", "##########", "##########",
             ".########."})},
      {"12 x 9, 8 x 6 corners",
       {-3, 1, 9, 10},
       8,
       6,
       Rows({"..########..", ".##########.", "############", "############", "############", "############",
             "############", ".##########.", "..########.."})},
      {"corners larger than the box: the ellipse",
       {0, 0, 8, 6},
       50,
       70,
       Rows({"..####..", ".######.", "########", "########", ".######.", "..####.."})},
      {"corners of 1: a rectangle", {0, 0, 4, 3}, 1, 6, Rows({"####", "####", "####"})},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Picture(FillRoundRect(c.box, c.cornerWidth, c.cornerHeight), c.box), c.picture) << c.what;
}

TEST(ShapeRasterPictures, PensAndBrushes) {
  const RECT box8{0, 0, 8, 8}, box9{0, 0, 9, 9};
  const Stroke thin = Pen(1), wide = Pen(2), dotted = Pen(1, PS_DOT);
  // Rays of the 9 x 9 box, whose centre is the centre of pixel (4, 4).
  const POINT threeOClock{20, 4}, twelveOClock{4, -20};
  struct Case {
    const char *what;
    ShapePixels parts;
    RECT picture;
    std::string expected;
  } const cases[] = {
      {"thin pen", Rasterised(EllipseIn(box8), &thin), box8,
       Rows({"..oooo..", ".o++++o.", "o++++++o", "o++++++o", "o++++++o", "o++++++o", ".o++++o.", "..oooo.."})},
      {"no pen", Rasterised(EllipseIn(box8), nullptr), box8,
       Rows({"..++++..", ".++++++.", "++++++++", "++++++++", "++++++++", "++++++++", ".++++++.", "..++++.."})},
      {"pen 2 wide: the 10 x 10 ellipse less the 6 x 6 one",
       Rasterised(EllipseIn(box8), &wide),
       {-1, -1, 9, 9},
       Rows({"...oooo...", ".oooooooo.", ".oo++++oo.", "oo++++++oo", "oo++++++oo", "oo++++++oo", "oo++++++oo",
             ".oo++++oo.", ".oooooooo.", "...oooo..."})},
      {"dots from three o'clock, counter-clockwise", Rasterised(EllipseIn(box8), &dotted), box8,
       Rows({"..o---..", ".o++++o.", "o++++++o", "-++++++o", "-++++++o", "-++++++o", ".o++++-.", "..oo--.."})},
      {"an empty box has no outline for even a wide pen",
       Rasterised(EllipseIn({3, 2, 3, 7}), &wide),
       {0, 0, 6, 9},
       Rows({"......", "......", "......", "......", "......", "......", "......", "......", "......"})},
      {"thin round rectangle",
       Rasterised(RoundRectIn({0, 0, 10, 8}, 4, 4), &thin),
       {0, 0, 10, 8},
       Rows({".oooooooo.", "o++++++++o", "o++++++++o", "o++++++++o", "o++++++++o", "o++++++++o", "o++++++++o",
             ".oooooooo."})},
      {"quarter arc from three o'clock to twelve, both ends", PenOnly(ArcPixels(box9, threeOClock, twelveOClock, thin)),
       box9,
       Rows({"....ooo..", ".......o.", "........o", "........o", "........o", ".........", ".........", ".........",
             "........."})},
      {"three quarters from twelve o'clock to three", PenOnly(ArcPixels(box9, twelveOClock, threeOClock, thin)), box9,
       Rows({"..ooo....", ".o.......", "o........", "o........", "o.......o", "o.......o", "o.......o", ".o.....o.",
             "..ooooo.."})},
      {"quarter pie: radii from the arc's end through the centre", PiePixels(box9, threeOClock, twelveOClock, &thin),
       box9,
       Rows({"....ooo..", "....o++o.", "....o+++o", "....o+++o", "....ooooo", ".........", ".........", ".........",
             "........."})},
      {"pie whose sweep holds no pixel of the outline: one radius", PiePixels(box9, {104, 2}, {104, -10}, &thin), box9,
       Rows({".........", ".........", ".........", ".........", "....ooooo", ".........", ".........", ".........",
             "........."})},
  };
  for (const Case &c : cases) EXPECT_EQ(Picture(c.parts, c.picture), c.expected) << c.what;
}

// ---- Filled shapes against the oracles -------------------------------------------

// Rows of a filled ellipse or round rectangle: one span each, symmetric
// about the box's centre lines, within the box, every row of the box
// covered, and the box's left and right columns reached by a middle row.
void ExpectWellFormed(const Region &fill, const RECT &box, bool touchesSides, const std::string &what) {
  const PixelSet pixels = PixelsOf(fill);
  EXPECT_TRUE(Within(pixels, box)) << what;
  for (const Pixel &p : pixels)
    ASSERT_TRUE(Has(pixels, At(box.left + box.right - 1 - p.x, p.y)) &&
                Has(pixels, At(p.x, box.top + box.bottom - 1 - p.y)))
        << what << ": not symmetric at " << p.x << "," << p.y;
  int count = 0;
  const pixman_box32_t *boxes = fill.Boxes(&count);
  int rows = 0;
  for (int i = 0; i < count; ++i) rows += boxes[i].y2 - boxes[i].y1;
  EXPECT_EQ(rows, box.bottom - box.top) << what << ": one span on every row";
  const RECT extent = fill.Box();
  if (touchesSides) {
    EXPECT_EQ(extent.left, box.left) << what;
    EXPECT_EQ(extent.right, box.right) << what;
  }
}

TEST(ShapeRasterFill, EllipsesCoverTheCentresInsideAndTheMiddlePixels) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const std::string what = "ellipse " + std::to_string(box.right - box.left) + " x " +
                             std::to_string(box.bottom - box.top) + " at " + std::to_string(box.left) + "," +
                             std::to_string(box.top);
    const Region fill = FillEllipse(box);
    ASSERT_EQ(PixelsOf(fill), ShapeOracle(EllipseIn(box))) << what << "\n" << Picture(fill, box);
    // The middle row (one of the two middle rows) reaches the sides when
    // the height is odd; a flat even one may fall short.
    ExpectWellFormed(fill, box, (box.bottom - box.top) % 2 == 1, what);
  }
}

TEST(ShapeRasterFill, RoundRectsTakeTheirCornersFromTheCornerEllipse) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int cw = random.Between(-2, w + 3), ch = random.Between(-2, h + 3);
    const std::string what = "round rect " + std::to_string(w) + " x " + std::to_string(h) + " corners " +
                             std::to_string(cw) + " x " + std::to_string(ch);
    const Region fill = FillRoundRect(box, cw, ch);
    ASSERT_EQ(PixelsOf(fill), ShapeOracle(RoundRectIn(box, cw, ch))) << what << "\n" << Picture(fill, box);
    // Rows between the corners are whole; with corners as tall as an even
    // box there are none.
    ExpectWellFormed(fill, box, std::clamp(ch, 0, h) < h || h % 2 == 1 || std::clamp(cw, 0, w) <= 1, what);
  }
}

TEST(ShapeRasterFill, OutlineIsThePixelsWithASideNeighbourOutside) {
  // Any set of pixels, holes and single pixels included.
  RandomShapes random;
  for (int i = 0; i < 40; ++i) {
    std::vector<Pixel> blob;
    SpanSet spans;
    for (int k = 0; k < 60; ++k) {
      const int x = random.Between(0, 11), y = random.Between(0, 11);
      blob.push_back(At(x, y));
      spans.Add(y, x, x + 1);
    }
    const Region shape = spans.Take();
    EXPECT_EQ(PixelsOf(OutlineOf(shape)), OutlineOracle(Sorted(blob))) << Picture(shape, {0, 0, 12, 12});
  }
}

// ---- Pens of closed shapes --------------------------------------------------------

Shape RandomShape(RandomShapes &random) {
  const RECT box = random.Box();
  if (random.Between(0, 1)) return EllipseIn(box);
  return RoundRectIn(box, random.Between(0, box.right - box.left + 2), random.Between(0, box.bottom - box.top + 2));
}

TEST(ShapeRasterPen, ThinPenTakesTheOutlineAndTheBrushTheRest) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const Shape shape = RandomShape(random);
    const Stroke pen = Pen(1);
    const ShapePixels parts = Rasterised(shape, &pen);
    const PixelSet fill = ShapeOracle(shape), outline = OutlineOracle(fill);
    EXPECT_EQ(PixelsOf(parts.pen.on), outline) << Picture(parts, shape.box);
    EXPECT_TRUE(parts.pen.off.Empty());
    EXPECT_EQ(PixelsOf(parts.interior), Minus(fill, outline)) << Picture(parts, shape.box);
  }
}

TEST(ShapeRasterPen, WidePenIsTheBandBetweenTheGrownAndTheShrunkShape) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const Shape shape = RandomShape(random);
    const int width = random.Between(2, 7);
    const Stroke pen = Pen(width);
    const ShapePixels parts = Rasterised(shape, &pen);
    const PixelSet outer = ShapeOracle(GrownShape(shape, width / 2)),
                   inner = ShapeOracle(GrownShape(shape, -(width - width / 2)));
    const RECT view = GrownShape(shape, width).box;
    EXPECT_EQ(PixelsOf(parts.pen.on), Minus(outer, inner)) << "width " << width << "\n" << Picture(parts, view);
    EXPECT_TRUE(parts.pen.off.Empty());
    EXPECT_EQ(PixelsOf(parts.interior), inner) << "width " << width << "\n" << Picture(parts, view);
  }
}

// A style runs along the walk: the k-th pixel walked is on when k falls in
// an on run. A wide pen counts its runs in pen widths, and every pixel of
// its band takes the state of a walked pixel; those walked pixels that lie
// in its band keep their own.
TEST(ShapeRasterPen, StylesRunCounterClockwiseFromThreeOClock) {
  RandomShapes random;
  struct Style {
    uint32_t style;
    int width;
    std::vector<int> runs;  // in walked pixels, on first
  };
  const Style styles[] = {{PS_DOT, 1, {3, 3}}, {PS_DASH, 1, {18, 6}}, {PS_DOT, 3, {3, 3}}, {PS_DOT, 2, {2, 2}}};
  for (int i = 0; i < kRandomCases; ++i) {
    const Shape shape = RandomShape(random);
    const Style &s = styles[i % std::size(styles)];
    const Stroke pen = Pen(s.width, s.style);
    const ShapePixels parts = Rasterised(shape, &pen);
    const PixelSet on = PixelsOf(parts.pen.on), off = PixelsOf(parts.pen.off);
    ASSERT_TRUE(Common(on, off).empty());
    const PixelSet band =
        Minus(ShapeOracle(GrownShape(shape, s.width / 2)), ShapeOracle(GrownShape(shape, -(s.width - s.width / 2))));
    ASSERT_EQ(Unite(on, off), s.width == 1 ? OutlineOracle(ShapeOracle(shape)) : band);

    const std::vector<Pixel> walk = WalkOrder(OutlineOracle(ShapeOracle(shape)), shape.box, SweepOracle());
    int64_t period = 0;
    for (int r : s.runs) period += r;
    for (size_t k = 0; k < walk.size(); ++k) {
      if (s.width > 1 && !Has(band, walk[k])) continue;
      int64_t into = int64_t(k) % period;
      size_t run = 0;
      while (into >= s.runs[run]) into -= s.runs[run++];
      EXPECT_EQ(Has(on, walk[k]), run % 2 == 0)
          << "pixel " << k << " of " << walk.size() << " at " << walk[k].x << "," << walk[k].y << "\n"
          << Picture(parts, GrownShape(shape, s.width).box);
    }
  }
}

// Every pixel of a wide styled band takes the state of the walked pixel
// nearest to it in angle (within an arc, not round past its ends) and, of
// walked pixels in that one direction, of the one nearest in distance from
// the centre. Pixels as near to two walked pixels in different directions
// may take either and are left unchecked.
TEST(ShapeRasterPen, WideBandsTakeTheStyleOfTheWalkedPixelNearestInAngle) {
  RandomShapes random;
  int checked = 0;
  for (int i = 0; i < kRandomCases / 2; ++i) {
    const bool arc = i % 2 == 1;
    const Shape shape = arc ? EllipseIn(random.Box()) : RandomShape(random);
    const RECT &box = shape.box;
    const int width = random.Between(2, 5);
    const Stroke pen = Pen(width, PS_DOT);
    const PixelSet outline = OutlineOracle(ShapeOracle(shape));
    SweepOracle sweep;
    StrokePixels got;
    if (arc) {
      const auto [from, to] = random.Rays(box, outline);
      sweep = SweepOracle(box, from, to);
      got = ArcPixels(box, from, to, pen);
    } else {
      got = Rasterised(shape, &pen).pen;
    }
    const std::vector<Pixel> walk = WalkOrder(outline, box, sweep);
    if (walk.empty()) continue;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    auto distance = [&](Pixel p) { return std::hypot(p.x + 0.5 - cx, p.y + 0.5 - cy); };
    std::vector<double> along;
    for (const Pixel &w : walk) along.push_back(sweep.Along(PixelAngle(box, w)));

    const PixelSet on = PixelsOf(got.on);
    const PixelSet band =
        Minus(ShapeOracle(GrownShape(shape, width / 2)), ShapeOracle(GrownShape(shape, -(width - width / 2))));
    for (const Pixel &p : band) {
      const double a = sweep.Along(PixelAngle(box, p));
      if (a < 0) continue;
      auto gap = [&](size_t k) {
        const double g = std::abs(a - along[k]);
        return sweep.whole ? std::min(g, kTurn - g) : g;
      };
      double nearest = kTurn;
      for (size_t k = 0; k < walk.size(); ++k) nearest = std::min(nearest, gap(k));
      std::vector<size_t> candidates;
      for (size_t k = 0; k < walk.size(); ++k)
        if (gap(k) < nearest + 1e-9) candidates.push_back(k);
      const auto [lo, hi] = std::minmax_element(candidates.begin(), candidates.end(),
                                                [&](size_t j, size_t k) { return along[j] < along[k]; });
      if (along[*hi] - along[*lo] > 1e-9) continue;  // two directions as near
      std::sort(candidates.begin(), candidates.end(), [&](size_t j, size_t k) {
        return std::abs(distance(walk[j]) - distance(p)) < std::abs(distance(walk[k]) - distance(p));
      });
      if (candidates.size() > 1 && std::abs(std::abs(distance(walk[candidates[0]]) - distance(p)) -
                                            std::abs(distance(walk[candidates[1]]) - distance(p))) < 1e-9)
        continue;
      const size_t k = candidates.front();
      EXPECT_EQ(Has(on, p), k / size_t(width) % 2 == 0)
          << "pixel " << p.x << "," << p.y << " near walked pixel " << k << " at " << walk[k].x << "," << walk[k].y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

// ---- Arcs and pies ---------------------------------------------------------------

TEST(ShapeRasterArc, ArcsAreTheOutlinePixelsWithinTheSweep) {
  RandomShapes random;
  const Stroke thin = Pen(1);
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const auto [from, to] = random.Rays(box, outline);
    const SweepOracle sweep(box, from, to);
    const StrokePixels arc = ArcPixels(box, from, to, thin);
    const PixelSet pixels = PixelsOf(arc.on);
    EXPECT_TRUE(arc.off.Empty());
    EXPECT_TRUE(Within(pixels, box));
    EXPECT_EQ(pixels, WithinSweep(outline, box, sweep))
        << "from " << from.x << "," << from.y << " to " << to.x << "," << to.y << "\n"
        << Picture(arc.on, box);
  }
}

TEST(ShapeRasterArc, EqualRaysGiveTheWholeOutline) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const POINT from = random.RayPoint(box, outline);
    // The same point, and a point farther along the same ray.
    const int64_t dx = 2 * int64_t(from.x) + 1 - (box.left + box.right),
                  dy = 2 * int64_t(from.y) + 1 - (box.top + box.bottom);
    const POINT farther{int(from.x + dx), int(from.y + dy)};
    EXPECT_EQ(PixelsOf(ArcPixels(box, from, from, Pen(1)).on), outline);
    EXPECT_EQ(PixelsOf(ArcPixels(box, from, farther, Pen(1)).on), outline);
  }
}

// Both arcs include the pixels whose centres lie on a ray they end at, so
// two arcs that split the turn at the same rays share exactly those.
TEST(ShapeRasterArc, TwoArcsSplittingTheTurnShareOnlyThePixelsOnTheRays) {
  RandomShapes random;
  int shared = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const auto [a, b] = random.Rays(box, outline);
    if (SweepOracle(box, a, b).whole) continue;
    const PixelSet one = PixelsOf(ArcPixels(box, a, b, Pen(1)).on), other = PixelsOf(ArcPixels(box, b, a, Pen(1)).on);
    PixelSet onRays;
    for (const Pixel &p : outline)
      if (OnRay(box, a, p) || OnRay(box, b, p)) onRays.push_back(p);
    EXPECT_EQ(Unite(one, other), outline);
    EXPECT_EQ(Common(one, other), onRays);
    shared += int(onRays.size());
  }
  EXPECT_GT(shared, 0) << "no case put a pixel on a ray";
}

TEST(ShapeRasterArc, WideArcsAreTheBandWithinTheSweep) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const int width = random.Between(2, 6);
    const Shape ellipse = EllipseIn(box);
    const PixelSet outline = OutlineOracle(ShapeOracle(ellipse));
    const auto [from, to] = random.Rays(box, outline);
    const PixelSet band =
        Minus(ShapeOracle(GrownShape(ellipse, width / 2)), ShapeOracle(GrownShape(ellipse, -(width - width / 2))));
    const StrokePixels arc = ArcPixels(box, from, to, Pen(width, i % 2 ? PS_DOT : PS_SOLID));
    const PixelSet on = PixelsOf(arc.on), off = PixelsOf(arc.off);
    EXPECT_TRUE(Common(on, off).empty());
    EXPECT_EQ(Unite(on, off), WithinSweep(band, box, SweepOracle(box, from, to)));
  }
}

// A thin dotted arc walks from its start ray: the k-th pixel from there is
// on when k mod 6 < 3.
TEST(ShapeRasterArc, StyleStartsAtTheStartRay) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const auto [from, to] = random.Rays(box, outline);
    const StrokePixels arc = ArcPixels(box, from, to, Pen(1, PS_DOT));
    const std::vector<Pixel> walk = WalkOrder(outline, box, SweepOracle(box, from, to));
    ASSERT_EQ(Unite(PixelsOf(arc.on), PixelsOf(arc.off)), Sorted(walk));
    for (size_t k = 0; k < walk.size(); ++k) EXPECT_EQ(arc.on.Contains(walk[k].x, walk[k].y), k % 6 < 3);
  }
}

// A pie's pen is its arc and the thin path from the arc's last pixel
// through the centre pixel to its first; a sweep that holds no pixel of
// the outline has both radii end at the outline pixel nearest in angle to
// its start ray. A style goes on from the arc along that path; a pixel
// that both paint is on when either has it on. The brush fills the
// interior pixels within the sweep that the pen leaves.
TEST(ShapeRasterPie, PiesAreTheirArcRadiiAndSector) {
  RandomShapes random;
  int narrow = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const PixelSet fill = ShapeOracle(EllipseIn(box)), outline = OutlineOracle(fill);
    const auto [from, to] = random.Rays(box, outline);
    const SweepOracle sweep(box, from, to);
    const std::vector<Pixel> walk = WalkOrder(outline, box, sweep);
    Pixel first{}, last{};
    if (walk.empty()) {
      // Every pixel of the outline, in order from the start ray: the
      // nearest in angle is the first or the last.
      const SweepOracle turn(box, from, from);
      const std::vector<Pixel> round = WalkOrder(outline, box, turn);
      const double after = turn.Along(PixelAngle(box, round.front())),
                   before = kTurn - turn.Along(PixelAngle(box, round.back()));
      if (std::abs(after - before) < 1e-9) continue;
      first = last = after < before ? round.front() : round.back();
      ++narrow;
    } else {
      first = walk.front();
      last = walk.back();
    }
    const Stroke pen = Pen(1, i % 2 ? PS_DOT : PS_SOLID);
    std::vector<Pixel> arcOn, arcOff;
    for (size_t k = 0; k < walk.size(); ++k) (pen.style == PS_SOLID || k % 6 < 3 ? arcOn : arcOff).push_back(walk[k]);
    const POINT path[3] = {
        {last.x, last.y},
        {int(std::floor((box.left + box.right) / 2.0)), int(std::floor((box.top + box.bottom) / 2.0))},
        {first.x, first.y}};
    DashWalker dash(pen.style, 1);
    for (size_t k = 0; k < walk.size(); ++k) dash.Step();
    StrokePixels radii;
    StrokePath(path, 3, false, pen, dash, kWholePlane, &radii);
    const PixelSet on = Unite(Sorted(arcOn), PixelsOf(radii.on)),
                   off = Minus(Unite(Sorted(arcOff), PixelsOf(radii.off)), on);

    const ShapePixels pie = PiePixels(box, from, to, &pen);
    const std::string what = "box " + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
                             std::to_string(box.right) + "," + std::to_string(box.bottom) + " from " +
                             std::to_string(from.x) + "," + std::to_string(from.y) + " to " + std::to_string(to.x) +
                             "," + std::to_string(to.y) + "\n";
    EXPECT_EQ(PixelsOf(pie.pen.on), on) << what << Picture(pie, box);
    EXPECT_EQ(PixelsOf(pie.pen.off), off) << what << Picture(pie, box);
    const PixelSet pens = Unite(on, off);
    EXPECT_EQ(PixelsOf(pie.interior), Minus(WithinSweep(Minus(fill, outline), box, sweep), pens))
        << what << Picture(pie, box);
    EXPECT_TRUE(Within(Unite(pens, PixelsOf(pie.interior)), box));

    // Without a pen the brush fills the whole sector.
    EXPECT_EQ(PixelsOf(PiePixels(box, from, to, nullptr).interior), WithinSweep(fill, box, sweep));
  }
  EXPECT_GT(narrow, 0) << "no sweep fell between two pixels";
}

TEST(ShapeRasterPie, PartsNeverShareAPixel) {
  RandomShapes random;
  for (int i = 0; i < kRandomCases; ++i) {
    const RECT box = random.Box();
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const auto [from, to] = random.Rays(box, outline);
    const Stroke pen = Pen(random.Between(1, 5), i % 2 ? PS_DOT : PS_DASH);
    const ShapePixels pie = PiePixels(box, from, to, &pen);
    const PixelSet on = PixelsOf(pie.pen.on), off = PixelsOf(pie.pen.off), in = PixelsOf(pie.interior);
    EXPECT_TRUE(Common(on, off).empty());
    EXPECT_TRUE(Common(Unite(on, off), in).empty());
    EXPECT_FALSE(on.empty());
    const RECT reach = GrownShape(EllipseIn(box), pen.width).box;
    EXPECT_TRUE(Within(Unite(Unite(on, off), in), reach)) << Picture(pie, reach);
  }
}

// ---- Shapes cut to a box -----------------------------------------------------

ShapePixels CutTo(ShapePixels parts, const RECT &within) {
  const Region box(within);
  parts.pen.on.Intersect(box);
  parts.pen.off.Intersect(box);
  parts.interior.Intersect(box);
  return parts;
}
bool SameParts(const ShapePixels &a, const ShapePixels &b) {
  return a.pen.on == b.pen.on && a.pen.off == b.pen.off && a.interior == b.interior;
}

// Made within a box, every part of a shape, arc or pie is that part of the
// whole one cut to the box: the styles keep the states the whole walk
// gives them, however little of it lies in the box.
TEST(ShapeRasterWithin, EachPartIsTheWholeShapesPartCutToTheBox) {
  RandomShapes random;
  constexpr uint32_t kStyles[] = {PS_SOLID, PS_DASH, PS_DOT};
  for (int i = 0; i < 3 * kRandomCases; ++i) {
    SCOPED_TRACE(i);
    const Shape shape = RandomShape(random);
    const RECT &box = shape.box;
    const Stroke pen = Pen(random.Between(1, 6), kStyles[random.Between(0, 2)]);
    const Stroke *tool = random.Between(0, 4) == 0 ? nullptr : &pen;
    const int left = random.Between(box.left - 8, box.right), top = random.Between(box.top - 8, box.bottom);
    const RECT within{left, top, left + random.Between(0, 20), top + random.Between(0, 20)};
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const auto [from, to] = random.Rays(box, outline);
    switch (i % 3) {
      case 0:
        EXPECT_TRUE(SameParts(Rasterised(shape, tool, within), CutTo(Rasterised(shape, tool), within)));
        break;
      case 1:
        EXPECT_TRUE(SameParts(PenOnly(ArcPixels(box, from, to, pen, within)),
                              CutTo(PenOnly(ArcPixels(box, from, to, pen)), within)));
        break;
      default:
        EXPECT_TRUE(
            SameParts(PiePixels(box, from, to, tool, within), CutTo(PiePixels(box, from, to, tool), within)));
    }
  }
}
// A filled ellipse or round rectangle made within a box is the whole fill
// cut to it: boxes over either half (a bottom row takes the insets of the
// top row it mirrors), over the corners and the whole rows between them,
// past the sides, and empty.
TEST(ShapeRasterWithin, FillsMadeWithinABoxAreTheWholeFillsCutToIt) {
  RandomShapes random;
  for (int i = 0; i < 3 * kRandomCases; ++i) {
    SCOPED_TRACE(i);
    const Shape shape = RandomShape(random);
    const RECT &box = shape.box;
    const int left = random.Between(box.left - 8, box.right), top = random.Between(box.top - 8, box.bottom);
    const RECT within{left, top, left + random.Between(0, 20), top + random.Between(0, 20)};
    const bool ellipse = shape.kind == ShapeKind::kEllipse;
    Region whole = ellipse ? FillEllipse(box) : FillRoundRect(box, shape.cornerWidth, shape.cornerHeight);
    whole.Intersect(Region(within));
    const Region cut =
        ellipse ? FillEllipse(box, within) : FillRoundRect(box, shape.cornerWidth, shape.cornerHeight, within);
    EXPECT_TRUE(cut == whole) << Picture(whole, box) << "made within the box:\n" << Picture(cut, box);
  }
}

// Outside the box a styled pen's walk is counted, not visited: each box
// below holds a different part of it (where a whole turn starts and ends,
// an arc's rays, the centre, so that the band there needs walked pixels
// far outside, a row or column across the whole shape), and the styled
// stroke made within it is the whole stroke cut to it.
TEST(ShapeRasterWithin, StyledPensKeepTheWholeWalksStatesInEveryPartOfTheTurn) {
  RandomShapes random;
  struct Place {
    const char *what;
    RECT (*box)(RandomShapes &random, const RECT &shape, POINT ray);
  };
  const Place places[] = {
      {"three o'clock",
       [](RandomShapes &r, const RECT &s, POINT) {
         const int x = s.right - r.Between(-3, 6), y = (s.top + s.bottom) / 2 - r.Between(0, 4);
         return RECT{x, y, x + r.Between(1, 8), y + r.Between(1, 8)};
       }},
      {"start ray",
       [](RandomShapes &r, const RECT &, POINT ray) {
         const int x = ray.x - r.Between(0, 4), y = ray.y - r.Between(0, 4);
         return RECT{x, y, x + r.Between(1, 8), y + r.Between(1, 8)};
       }},
      {"centre",
       [](RandomShapes &r, const RECT &s, POINT) {
         const int x = (s.left + s.right) / 2 - r.Between(0, 3), y = (s.top + s.bottom) / 2 - r.Between(0, 3);
         return RECT{x, y, x + r.Between(1, 6), y + r.Between(1, 6)};
       }},
      {"one column",
       [](RandomShapes &r, const RECT &s, POINT) {
         const int x = r.Between(s.left - 4, s.right + 4);
         return RECT{x, s.top - 10, x + 1, s.bottom + 10};
       }},
      {"one row",
       [](RandomShapes &r, const RECT &s, POINT) {
         const int y = r.Between(s.top - 4, s.bottom + 4);
         return RECT{s.left - 10, y, s.right + 10, y + 1};
       }},
  };
  constexpr uint32_t kStyled[] = {PS_DASH, PS_DOT};
  constexpr int kWidths[] = {1, 2, 3, 6, 15};
  for (int i = 0; i < 4 * kRandomCases; ++i) {
    const Shape shape = RandomShape(random);
    const RECT &box = shape.box;
    const Place &place = places[size_t(i) % std::size(places)];
    const Stroke pen = Pen(kWidths[random.Between(0, int(std::size(kWidths)) - 1)], kStyled[random.Between(0, 1)]);
    const PixelSet outline = OutlineOracle(ShapeOracle(EllipseIn(box)));
    const auto [from, to] = random.Rays(box, outline);
    const RECT within = place.box(random, box, from);
    SCOPED_TRACE(std::string(place.what) + " case " + std::to_string(i) + " width " + std::to_string(pen.width));
    EXPECT_TRUE(SameParts(Rasterised(shape, &pen, within), CutTo(Rasterised(shape, &pen), within)));
    EXPECT_TRUE(SameParts(PenOnly(ArcPixels(box, from, to, pen, within)),
                          CutTo(PenOnly(ArcPixels(box, from, to, pen)), within)));
    EXPECT_TRUE(SameParts(PiePixels(box, from, to, &pen, within), CutTo(PiePixels(box, from, to, &pen), within)));
  }
}
}  // namespace
}  // namespace shape_raster_test
