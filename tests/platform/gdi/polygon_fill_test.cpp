// Scan conversion of polygons: every pixel checked against a ray cast from
// its point, shapes that share edges tiling without gap or overlap, the
// two fill rules, degenerate input, coordinates across the whole int32
// range, and fills made within a box against the whole fill cut to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "tests/platform/gdi/region_picture.h"

namespace polygon_fill_test {
namespace {
using platform::ALTERNATE;
using platform::POINT;
using platform::PS_SOLID;
using platform::RECT;
using platform::WINDING;
using platform::gdi_detail::DashWalker;
using platform::gdi_detail::FillPolygons;
using platform::gdi_detail::FillPolygonsUpTo;
using platform::gdi_detail::Region;
using platform::gdi_detail::Stroke;
using platform::gdi_detail::StrokePath;
using platform::gdi_detail::StrokePixels;
using Polygon = std::vector<POINT>;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();

Region Fill(const std::vector<Polygon> &polygons, int mode, const RECT &within = region_picture::kWholePlane) {
  std::vector<POINT> points;
  std::vector<int> counts;
  for (const Polygon &p : polygons) {
    points.insert(points.end(), p.begin(), p.end());
    counts.push_back(int(p.size()));
  }
  return FillPolygons(points.data(), counts.data(), int(counts.size()), mode, within);
}
Region Fill(const Polygon &polygon, int mode) { return Fill(std::vector<Polygon>{polygon}, mode); }
std::optional<Region> FillUpTo(const std::vector<Polygon> &polygons, int mode, size_t mostBoxes,
                               const RECT &within = region_picture::kWholePlane) {
  std::vector<POINT> points;
  std::vector<int> counts;
  for (const Polygon &p : polygons) {
    points.insert(points.end(), p.begin(), p.end());
    counts.push_back(int(p.size()));
  }
  return FillPolygonsUpTo(points.data(), counts.data(), int(counts.size()), mode, within, mostBoxes);
}
int BoxCount(const Region &region) {
  int count = 0;
  region.Boxes(&count);
  return count;
}

// Whether the point (x, y) of pixel (x, y) lies inside, by a ray cast from
// the point to the left, counting the edges it crosses. An edge crosses
// row y when one end lies on or above it and the other below it, so of
// two edges meeting at a vertex on the row one counts, and horizontal
// edges none; an edge crossing exactly at the point is counted, so a point
// on an edge belongs to the side right of the edge.
bool PointInside(const std::vector<Polygon> &polygons, int mode, int64_t x, int64_t y) {
  int crossings = 0, winding = 0;
  for (const Polygon &p : polygons) {
    if (p.size() < 3) continue;
    for (size_t i = 0; i < p.size(); ++i) {
      const POINT &a = p[i], &b = p[(i + 1) % p.size()];
      const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
      if ((ay <= y) == (by <= y)) continue;
      // The crossing lies at ax + (y - ay)(bx - ax) / (by - ay).
      const int64_t den = by - ay, num = ax * den + (y - ay) * (bx - ax);
      const bool leftOfPoint = den > 0 ? num <= x * den : num >= x * den;
      if (!leftOfPoint) continue;
      ++crossings;
      winding += by > ay ? 1 : -1;
    }
  }
  return mode == WINDING ? winding != 0 : crossings % 2 == 1;
}

// Compares the region with the oracle over the box, and checks the region
// holds nothing outside it.
::testing::AssertionResult MatchesOracle(const Region &region, const std::vector<Polygon> &polygons, int mode,
                                         const RECT &box) {
  int wrong = 0;
  std::string where;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (region.Contains(x, y) != PointInside(polygons, mode, x, y) && ++wrong <= 5)
        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  const RECT bounds = region.Box();
  if (!region.Empty() &&
      (bounds.left < box.left || bounds.top < box.top || bounds.right > box.right || bounds.bottom > box.bottom))
    return ::testing::AssertionFailure() << "pixels outside the polygons' box";
  if (wrong) return ::testing::AssertionFailure() << wrong << " pixels differ, first at" << where;
  return ::testing::AssertionSuccess();
}

RECT BoxOf(const std::vector<Polygon> &polygons) {
  RECT box{kMax, kMax, kMin, kMin};
  for (const Polygon &p : polygons)
    for (const POINT &v : p) {
      box.left = std::min(box.left, v.x);
      box.top = std::min(box.top, v.y);
      box.right = std::max(box.right, v.x + 1);
      box.bottom = std::max(box.bottom, v.y + 1);
    }
  return box;
}

using region_picture::Picture;
using region_picture::Rows;

Region RegionOf(std::initializer_list<RECT> rects) {
  Region out;
  for (const RECT &r : rects) out.Unite(Region(r));
  return out;
}

TEST(PolygonFill, RectangleCoversItsHalfOpenBoxWhicheverWayRound) {
  const Region expected(RECT{3, -2, 9, 5});
  const Polygon ways[] = {{{3, -2}, {9, -2}, {9, 5}, {3, 5}},
                          {{3, -2}, {3, 5}, {9, 5}, {9, -2}},
                          {{9, 5}, {3, 5}, {3, -2}, {9, -2}},
                          {{3, 5}, {3, -2}, {9, -2}, {9, 5}}};
  for (const Polygon &p : ways)
    for (int mode : {ALTERNATE, WINDING}) EXPECT_TRUE(Fill(p, mode) == expected) << "mode " << mode;
}

// Points on a slanted edge: x + y = 6 holds for the points of the pixels
// the edge from (6, 0) to (0, 6) passes. The upper-left triangle has that
// edge on its right and leaves them out; the lower-right one has it on its
// left and keeps them, so together the two fill the square once. Row 6 is
// the bottom edge of both, left out.
TEST(PolygonFill, PointsOnASlantedEdgeGoToTheShapeRightOfIt) {
  const RECT box{0, 0, 6, 7};
  EXPECT_EQ(Picture(Fill(Polygon{{0, 0}, {6, 0}, {0, 6}}, ALTERNATE), box),
            Rows({"######",  //
                  "#####.",  //
                  "####..",  //
                  "###...",  //
                  "##....",  //
                  "#.....",  //
                  "......"}));
  EXPECT_EQ(Picture(Fill(Polygon{{6, 0}, {6, 6}, {0, 6}}, ALTERNATE), box),
            Rows({"......",  //
                  ".....#",  //
                  "....##",  //
                  "...###",  //
                  "..####",  //
                  ".#####",  //
                  "......"}));
  // A sliver: on row y its left edge, towards (1, 6), lies at x = y / 6
  // and its right edge, towards (3, 6), at x = y / 2; the row keeps the
  // points x in [y / 6, y / 2).
  EXPECT_EQ(Picture(Fill(Polygon{{0, 0}, {3, 6}, {1, 6}}, ALTERNATE), RECT{0, 0, 4, 7}),
            Rows({"....",     // [0, 0): the top vertex alone
                  "....",     // [0.17, 0.5): no point
                  "....",     // [0.33, 1): no point
                  ".#..",     // [0.5, 1.5): 1
                  ".#..",     // [0.67, 2): 1
                  ".##.",     // [0.83, 2.5): 1 and 2
                  "...."}));  // the bottom edge
}

// The pixels a 1-pixel frame through the polygon's points leaves enclosed:
// those of the box that no 4-connected path of unframed pixels joins to
// the box's border (the box holds a free ring round the shape).
std::vector<bool> EnclosedByFrame(const Region &frame, const RECT &box) {
  const int width = box.right - box.left, height = box.bottom - box.top;
  std::vector<bool> reached(size_t(width * height)), enclosed(size_t(width * height));
  std::vector<std::pair<int, int>> todo = {{box.left, box.top}};
  reached[0] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (const auto &[nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
      if (nx < box.left || nx >= box.right || ny < box.top || ny >= box.bottom) continue;
      const size_t at = size_t((ny - box.top) * width + (nx - box.left));
      if (reached[at] || frame.Contains(nx, ny)) continue;
      reached[at] = true;
      todo.push_back({nx, ny});
    }
  }
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const size_t at = size_t((y - box.top) * width + (x - box.left));
      enclosed[at] = !reached[at] && !frame.Contains(x, y);
    }
  return enclosed;
}

// A polygon painted and framed with the same points: the fill must cover
// exactly the pixels its frame encloses, no pixel outside the frame and no
// gap between frame and fill. Convex polygons of random points, and thin
// slanted ones, where a half-pixel shift between the two shows first.
TEST(PolygonFill, FillCoversExactlyWhatItsFrameEncloses) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> coordinate(0, 30), vertices(3, 9);
  std::vector<Polygon> shapes = {{{1, 1}, {13, 7}, {13, 9}, {1, 3}},
                                 {{2, 9}, {9, 2}, {10, 3}, {3, 10}},
                                 {{8, 0}, {16, 8}, {8, 16}, {0, 8}},
                                 {{7, 0}, {14, 14}, {0, 14}}};
  for (int round = 0; round < 150; ++round) {
    // The convex hull of random points (gift wrapping), kept when it has
    // some area.
    std::vector<POINT> points(size_t(vertices(random)));
    for (POINT &p : points) p = {coordinate(random), coordinate(random)};
    const auto cross = [](POINT o, POINT a, POINT b) {
      return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x);
    };
    std::sort(points.begin(), points.end(), [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(std::unique(points.begin(), points.end(), [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    Polygon hull;
    for (int pass = 0; pass < 2; ++pass) {
      const size_t start = hull.size();
      for (const POINT &p : points) {
        while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
        hull.push_back(p);
      }
      hull.pop_back();
      std::reverse(points.begin(), points.end());
    }
    if (hull.size() >= 3) shapes.push_back(hull);
  }
  for (const Polygon &shape : shapes) {
    Stroke stroke;
    DashWalker dash(PS_SOLID, 1);
    StrokePixels frame;
    StrokePath(shape.data(), int(shape.size()), true, stroke, dash, region_picture::kWholePlane, &frame);
    const RECT tight = BoxOf({shape});
    const RECT box{tight.left - 1, tight.top - 1, tight.right + 1, tight.bottom + 1};
    const std::vector<bool> enclosed = EnclosedByFrame(frame.on, box);
    for (int mode : {ALTERNATE, WINDING}) {
      Region fill = Fill(shape, mode);
      fill.Subtract(frame.on);
      std::string wrong;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
          if (fill.Contains(x, y) != enclosed[size_t((y - box.top) * (box.right - box.left) + (x - box.left))])
            wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      std::string points;
      for (const POINT &p : shape) points += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
      EXPECT_TRUE(wrong.empty()) << "polygon" << points << ": fill and frame disagree at" << wrong;
    }
  }
}

TEST(PolygonFill, RandomPolygonsMatchRayCasting) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-12, 12), vertices(3, 11), parts(1, 3);
  for (int round = 0; round < 400; ++round) {
    std::vector<Polygon> polygons(size_t(round < 300 ? 1 : parts(random)));
    for (Polygon &p : polygons) {
      p.resize(size_t(vertices(random)));
      for (POINT &v : p) v = {coordinate(random), coordinate(random)};
    }
    const RECT box = BoxOf(polygons);
    for (int mode : {ALTERNATE, WINDING})
      ASSERT_TRUE(MatchesOracle(Fill(polygons, mode), polygons, mode, box)) << "round " << round << " mode " << mode;
  }
}

// A star drawn in one stroke crosses itself: the centre is wound twice, so
// the winding rule fills it and the even-odd rule leaves it empty.
TEST(PolygonFill, PentagramCentreByFillMode) {
  const Polygon star = {{30, 4}, {45, 52}, {5, 22}, {55, 22}, {15, 52}};
  const RECT box = BoxOf({star});
  const Region alternate = Fill(star, ALTERNATE), winding = Fill(star, WINDING);
  EXPECT_TRUE(MatchesOracle(alternate, {star}, ALTERNATE, box));
  EXPECT_TRUE(MatchesOracle(winding, {star}, WINDING, box));
  EXPECT_FALSE(alternate.Contains(30, 32));
  EXPECT_TRUE(winding.Contains(30, 32));
  EXPECT_TRUE(alternate.Contains(30, 10) && winding.Contains(30, 10)) << "a point of the star";
  Region centre = winding;
  centre.Subtract(alternate);
  EXPECT_FALSE(centre.Empty());
  Region extra = alternate;
  extra.Subtract(winding);
  EXPECT_TRUE(extra.Empty()) << "the even-odd fill lies within the winding fill";
}

TEST(PolygonFill, ManyVerticesMatchRayCasting) {
  // A star of 300 points about (60, 60), its radius alternating.
  Polygon star;
  for (int i = 0; i < 300; ++i) {
    const double angle = i * 2 * 3.14159265358979 / 300, radius = i % 2 ? 58 : 31 + i % 7;
    star.push_back({int(60 + radius * std::cos(angle)), int(60 + radius * std::sin(angle))});
  }
  for (int mode : {ALTERNATE, WINDING})
    EXPECT_TRUE(MatchesOracle(Fill(star, mode), {star}, mode, BoxOf({star}))) << mode;
}

// Counts how often each pixel of a box is covered by the regions.
std::vector<int> Coverage(const std::vector<Region> &regions, const RECT &box) {
  std::vector<int> count(size_t((box.right - box.left) * (box.bottom - box.top)));
  for (const Region &r : regions)
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (r.Contains(x, y)) ++count[size_t((y - box.top) * (box.right - box.left) + (x - box.left))];
  return count;
}

::testing::AssertionResult TilesOnce(const std::vector<Polygon> &tiles, int mode, const RECT &area) {
  std::vector<Region> regions;
  for (const Polygon &t : tiles) regions.push_back(Fill(t, mode));
  const RECT box{area.left - 2, area.top - 2, area.right + 2, area.bottom + 2};
  const std::vector<int> count = Coverage(regions, box);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      const int c = count[size_t((y - box.top) * (box.right - box.left) + (x - box.left))];
      if (c != (inArea ? 1 : 0))
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") covered " << c << " times";
    }
  return ::testing::AssertionSuccess();
}

TEST(PolygonFill, ShapesSharingEdgesTileTheirArea) {
  const RECT square{0, 0, 17, 13};
  struct Case {
    const char *what;
    std::vector<Polygon> tiles;
  } const cases[] = {
      {"split along one diagonal", {{{0, 0}, {17, 0}, {17, 13}}, {{0, 0}, {17, 13}, {0, 13}}}},
      {"split along the other", {{{17, 0}, {0, 13}, {0, 0}}, {{17, 0}, {17, 13}, {0, 13}}}},
      {"a fan from a point inside",
       {{{7, 3}, {0, 0}, {17, 0}},
        {{7, 3}, {17, 0}, {17, 13}},
        {{7, 3}, {17, 13}, {0, 13}},
        {{7, 3}, {0, 13}, {0, 0}}}},
      {"a fan from a point on the bottom edge",
       {{{5, 13}, {0, 0}, {17, 0}}, {{5, 13}, {17, 0}, {17, 13}}, {{5, 13}, {0, 13}, {0, 0}}}},
  };
  for (const Case &c : cases)
    for (int mode : {ALTERNATE, WINDING}) EXPECT_TRUE(TilesOnce(c.tiles, mode, square)) << c.what;

  // Quads between grid points moved at random, the outer ones kept on the
  // border (a quad's corners move by less than a quarter of the spacing,
  // so each stays a simple polygon).
  std::mt19937 random(11);
  std::uniform_int_distribution<int> shift(-3, 3);
  constexpr int kCells = 6, kSpacing = 14, kSide = kCells * kSpacing;
  for (int round = 0; round < 5; ++round) {
    POINT grid[kCells + 1][kCells + 1];
    for (int i = 0; i <= kCells; ++i)
      for (int j = 0; j <= kCells; ++j) {
        grid[i][j] = {j * kSpacing, i * kSpacing};
        if (i > 0 && i < kCells) grid[i][j].y += shift(random);
        if (j > 0 && j < kCells) grid[i][j].x += shift(random);
      }
    std::vector<Polygon> tiles;
    for (int i = 0; i < kCells; ++i)
      for (int j = 0; j < kCells; ++j) {
        Polygon quad = {grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]};
        if ((i + j) % 2) std::reverse(quad.begin(), quad.end());  // either way round
        tiles.push_back(quad);
      }
    for (int mode : {ALTERNATE, WINDING})
      EXPECT_TRUE(TilesOnce(tiles, mode, RECT{0, 0, kSide, kSide})) << "round " << round;
  }
}

TEST(PolygonFill, OverlapsFollowTheFillMode) {
  const Polygon a = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Polygon sameWay = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
  const Polygon otherWay = {{5, 5}, {5, 15}, {15, 15}, {15, 5}};
  const Region both = RegionOf({{0, 0, 10, 10}, {5, 5, 15, 15}});
  Region either = RegionOf({{0, 0, 10, 10}});
  either.Xor(Region(RECT{5, 5, 15, 15}));
  EXPECT_TRUE(Fill({a, sameWay}, ALTERNATE) == either);
  EXPECT_TRUE(Fill({a, otherWay}, ALTERNATE) == either);
  EXPECT_TRUE(Fill({a, sameWay}, WINDING) == both);
  EXPECT_TRUE(Fill({a, otherWay}, WINDING) == either) << "windings of opposite sense cancel";
}

TEST(PolygonFill, DegenerateInputCoversNothing) {
  const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const int four = 4;
  struct Case {
    const char *what;
    std::vector<Polygon> polygons;
  } const cases[] = {
      {"no polygon", {}},
      {"one point", {{{1, 1}}}},
      {"two points", {{{1, 1}, {5, 9}}}},
      {"collinear points", {{{0, 0}, {3, 3}, {9, 9}, {6, 6}}}},
      {"no height", {{{0, 2}, {9, 2}, {4, 2}}}},
      {"all one point", {{{3, 3}, {3, 3}, {3, 3}}}},
      {"a spike out and back", {{{0, 0}, {5, 7}, {0, 0}, {5, 7}}}},
  };
  for (const Case &c : cases)
    for (int mode : {ALTERNATE, WINDING}) EXPECT_TRUE(Fill(c.polygons, mode).Empty()) << c.what;
  const int negative[] = {4, -1};
  constexpr RECT kAll = region_picture::kWholePlane;
  EXPECT_TRUE(FillPolygons(square, negative, 2, ALTERNATE, kAll).Empty()) << "a negative count";
  EXPECT_TRUE(FillPolygons(nullptr, &four, 1, ALTERNATE, kAll).Empty());
  EXPECT_TRUE(FillPolygons(square, nullptr, 1, ALTERNATE, kAll).Empty());
  EXPECT_TRUE(FillPolygons(square, &four, 0, ALTERNATE, kAll).Empty());
  EXPECT_TRUE(FillPolygons(square, &four, -3, ALTERNATE, kAll).Empty());
  // Polygons too short to enclose anything take up their points: the
  // square after them is still found.
  const POINT mixed[] = {{9, 9}, {20, 20}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const int counts[] = {2, 4};
  EXPECT_TRUE(FillPolygons(mixed, counts, 2, ALTERNATE, kAll) == Region(RECT{0, 0, 4, 4}));
}

TEST(PolygonFill, CoordinatesAcrossTheWholeRange) {
  // The largest rectangle a region can hold.
  EXPECT_TRUE(Fill(Polygon{{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}, WINDING) ==
              Region(RECT{kMin, kMin, kMax, kMax}));
  // A parallelogram four rows high, nearly 2^32 wide. Its left edge runs
  // from (kMin, 0) to (kMin + 8, 4) and lies at kMin + 2y on row y, on a
  // point, which is kept (a left edge); the right edge stands at kMax - 1,
  // which leaves out the column kMax - 1.
  const Polygon wide = {{kMin, 0}, {kMax - 1, 0}, {kMax - 1, 4}, {kMin + 8, 4}};
  EXPECT_TRUE(Fill(wide, ALTERNATE) == RegionOf({{kMin, 0, kMax - 1, 1},
                                                 {kMin + 2, 1, kMax - 1, 2},
                                                 {kMin + 4, 2, kMax - 1, 3},
                                                 {kMin + 6, 3, kMax - 1, 4}}));
  // A triangle whose edges cross almost the whole range in a few rows: each
  // row is one span, whose ends the ray cast confirms.
  const std::vector<Polygon> triangle = {{{kMin, 0}, {kMax, 3}, {-7, 11}}};
  const Region region = Fill(triangle, WINDING);
  int boxes = 0;
  const pixman_box32_t *box = region.Boxes(&boxes);
  ASSERT_GT(boxes, 0);
  for (int i = 0; i < boxes; ++i) {
    const pixman_box32_t &b = box[i];
    for (int y = b.y1; y < b.y2; ++y) {
      EXPECT_FALSE(PointInside(triangle, WINDING, int64_t(b.x1) - 1, y)) << y;
      EXPECT_TRUE(PointInside(triangle, WINDING, b.x1, y)) << y;
      EXPECT_TRUE(PointInside(triangle, WINDING, int64_t(b.x2) - 1, y)) << y;
      EXPECT_FALSE(PointInside(triangle, WINDING, b.x2, y)) << y;
    }
  }
  // Row 0 holds only the top vertex, which lies on the right edge too, so
  // the first row with a pixel is row 1; row 11 is the bottom vertex's.
  const RECT bounds = region.Box();
  EXPECT_EQ(bounds.top, 1);
  EXPECT_EQ(bounds.bottom, 11);
}

// Made within a box, a fill is the whole fill cut to the box. The boxes
// lie across the polygons, inside them, past them and empty, so edges
// join on the box's first row part-way down (their column there worked
// out in one step) and spans are cut at both sides. Polygons of many
// vertices join the active edges many at once.
TEST(PolygonFillWithin, AFillWithinABoxIsTheWholeFillCutToIt) {
  std::mt19937 random(31);
  std::uniform_int_distribution<int> coordinate(-40, 40), vertices(3, 60), parts(1, 3), corner(-50, 50), side(0, 40);
  for (int round = 0; round < 400; ++round) {
    std::vector<Polygon> polygons(size_t(parts(random)));
    for (Polygon &p : polygons) {
      p.resize(size_t(vertices(random)));
      for (POINT &v : p) v = {coordinate(random), coordinate(random)};
    }
    const int left = corner(random), top = corner(random);
    const RECT within{left, top, left + side(random), top + side(random)};
    for (int mode : {ALTERNATE, WINDING}) {
      Region cut = Fill(polygons, mode);
      cut.Intersect(Region(within));
      ASSERT_TRUE(Fill(polygons, mode, within) == cut)
          << "round " << round << " mode " << mode << " box (" << within.left << "," << within.top << ")-("
          << within.right << "," << within.bottom << ")";
    }
  }
}

// An edge as long as the coordinates allow, from (kMin, kMin) to
// (kMax - 1, kMax), seen through boxes far down it. With D = 2^32 - 1 rows
// and a run of D - 1, on row y = kMin + k it crosses at kMin + k - k / D,
// just left of column y, so its column there is y: the triangle left of
// it holds the pixels x < y, the quad right of it those with x >= y. Its
// column on a box's first row takes the product k (D - 1), past 2^63.
TEST(PolygonFillWithin, AnEdgeAcrossTheWholeRangeJoinsABoxAtItsColumnThere) {
  const Polygon left = {{kMin, kMin}, {kMax - 1, kMax}, {kMin, kMax}};
  const Polygon right = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMax - 1, kMax}};
  // Rows y0 to y0 + 3, columns y0 - 4 to y0 + 3.
  for (int y0 : {0, kMax - 4}) {
    const RECT box{y0 - 4, y0, y0 + 4, y0 + 4};
    for (int mode : {ALTERNATE, WINDING}) {
      EXPECT_EQ(Picture(Fill({left}, mode, box), box), Rows({"####....",  //
                                                             "#####...",  //
                                                             "######..",  //
                                                             "#######."}))
          << "left of the edge, from row " << y0;
      EXPECT_EQ(Picture(Fill({right}, mode, box), box), Rows({"....####",  //
                                                              ".....###",  //
                                                              "......##",  //
                                                              ".......#"}))
          << "right of the edge, from row " << y0;
    }
  }
}

// A plain scan for the test: on every row of the box, the column of each
// crossing edge, ceil of its exact crossing, the crossings sorted and the
// spans between them by the fill rule, each row its own boxes.
Region ScannedRowByRow(const std::vector<Polygon> &polygons, int mode, const RECT &box) {
  platform::gdi_detail::SpanSet rows;
  for (int64_t y = box.top; y < box.bottom; ++y) {
    std::vector<std::pair<int64_t, int>> crossings;  // column, winding
    for (const Polygon &p : polygons) {
      if (p.size() < 3) continue;
      for (size_t i = 0; i < p.size(); ++i) {
        const POINT &a = p[i], &b = p[(i + 1) % p.size()];
        const bool down = b.y > a.y;
        const POINT &t = down ? a : b, &u = down ? b : a;
        if (y < t.y || y >= u.y) continue;
        const int64_t num = (y - t.y) * (int64_t(u.x) - t.x), den = int64_t(u.y) - t.y;
        const int64_t quotient = num / den, column = t.x + quotient + (quotient * den < num ? 1 : 0);
        crossings.emplace_back(column, down ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    int inside = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      inside = mode == WINDING ? inside + crossings[i].second : inside ^ 1;
      const int64_t x0 = std::max<int64_t>(crossings[i].first, box.left);
      const int64_t x1 = std::min<int64_t>(crossings[i + 1].first, box.right);
      if (inside != 0 && x0 < x1) rows.Add(int(y), int(x0), int(x1));
    }
  }
  return rows.Take();
}

// Rows whose spans repeat those above are passed over, down to the next
// row where an edge's column moves: tall polygons of steep edges, leaning
// either way (a column that holds for a run of rows, then steps right or
// left), nearly vertical and shallow ones, within boxes that begin and end
// part-way down the edges, fill as the plain scan does.
TEST(PolygonFillWithin, TallPolygonsFillAsAScanOfEveryRow) {
  std::mt19937 random(59);
  std::uniform_int_distribution<int> across(-40, 40), down(-900, 900), vertices(3, 12), parts(1, 2), wide(0, 3);
  std::uniform_int_distribution<int> corner(-1000, 1000), side(0, 1200);
  for (int round = 0; round < 100; ++round) {
    std::vector<Polygon> polygons(size_t(parts(random)));
    for (Polygon &p : polygons) {
      p.resize(size_t(vertices(random)));
      for (POINT &v : p) v = {across(random) * (wide(random) == 0 ? 40 : 1), down(random)};
    }
    const RECT box = round % 3 == 0 ? BoxOf(polygons) : [&] {
      const int left = corner(random) / 20, top = corner(random);
      return RECT{left, top, left + side(random) / 10, top + side(random)};
    }();
    for (int mode : {ALTERNATE, WINDING})
      ASSERT_TRUE(Fill(polygons, mode, box) == ScannedRowByRow(polygons, mode, box))
          << "round " << round << " mode " << mode;
  }
}

// A fill allowed as many boxes as the whole fill has is that fill; allowed
// one fewer it is refused. So the boxes counted as the rows are made are
// the region's own, also where one polygon ends on the row where the next
// begins with the same spans (the two bands are one in the region), and
// within a box that cuts the spans.
TEST(PolygonFillUpTo, RefusesExactlyTheFillsOfMoreBoxes) {
  struct Case {
    const char *what;
    std::vector<Polygon> polygons;
    RECT within;
  } cases[] = {
      {"a rectangle", {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}}, region_picture::kWholePlane},
      {"two rectangles stacked", {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}, {{0, 4}, {6, 4}, {6, 9}, {0, 9}}},
       region_picture::kWholePlane},
      {"stacked, the upper one's last row outside the box",
       {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}, {{0, 4}, {6, 4}, {6, 9}, {0, 9}}},
       RECT{-5, 2, 20, 7}},
      {"stacked rectangles of other widths cut to the same columns",
       {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}, {{-3, 4}, {9, 4}, {9, 9}, {-3, 9}}},
       RECT{1, -5, 5, 20}},
      {"a gap of rows between two rectangles", {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}, {{0, 6}, {6, 6}, {6, 9}, {0, 9}}},
       region_picture::kWholePlane},
      {"a zigzag", {{{0, 0}, {3, 30}, {7, 0}, {9, 30}, {14, 0}, {15, 30}, {20, 0}, {20, 31}, {0, 31}}},
       region_picture::kWholePlane},
      {"a box no pixel of the fill lies in", {{{0, 0}, {6, 0}, {6, 4}, {0, 4}}}, RECT{10, 10, 20, 20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (int mode : {ALTERNATE, WINDING}) {
      Region whole = Fill(c.polygons, mode);
      whole.Intersect(Region(c.within));
      const size_t boxes = size_t(BoxCount(whole));
      const std::optional<Region> fits = FillUpTo(c.polygons, mode, boxes, c.within);
      ASSERT_TRUE(fits.has_value()) << boxes << " boxes";
      EXPECT_TRUE(*fits == whole);
      if (boxes > 0) {
        EXPECT_FALSE(FillUpTo(c.polygons, mode, boxes - 1, c.within).has_value()) << boxes << " boxes";
      }
    }
  }

  std::mt19937 random(43);
  std::uniform_int_distribution<int> coordinate(-20, 20), vertices(3, 40), parts(1, 4);
  for (int round = 0; round < 300; ++round) {
    std::vector<Polygon> polygons(size_t(parts(random)));
    for (Polygon &p : polygons) {
      p.resize(size_t(vertices(random)));
      for (POINT &v : p) v = {coordinate(random), coordinate(random)};
    }
    for (int mode : {ALTERNATE, WINDING}) {
      const Region whole = Fill(polygons, mode);
      const size_t boxes = size_t(BoxCount(whole));
      const std::optional<Region> fits = FillUpTo(polygons, mode, boxes);
      ASSERT_TRUE(fits.has_value()) << "round " << round << " mode " << mode;
      EXPECT_TRUE(*fits == whole) << "round " << round << " mode " << mode;
      if (boxes > 0) {
        EXPECT_FALSE(FillUpTo(polygons, mode, boxes - 1).has_value()) << "round " << round;
      }
    }
  }
}

// A triangle as tall as the coordinates allow has a box on every one of
// its 2^32 rows: refused once past the boxes allowed, the rows below are
// never walked, so the call returns at once.
TEST(PolygonFillUpTo, StopsOnTheRowWhereTheBoxesRunOut) {
  const Polygon tall = {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}};
  EXPECT_FALSE(FillUpTo({tall}, ALTERNATE, 1000).has_value());
  const RECT rows{kMin, 0, kMax, 1000};
  const std::optional<Region> thousand = FillUpTo({tall}, ALTERNATE, 1000, rows);
  ASSERT_TRUE(thousand.has_value());
  EXPECT_EQ(BoxCount(*thousand), 1000);
}
}  // namespace
}  // namespace polygon_fill_test
