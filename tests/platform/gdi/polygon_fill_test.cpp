// Scan conversion of polygons: every pixel checked against a ray cast from
// its centre, shapes that share edges tiling without gap or overlap, the
// two fill rules, degenerate input and coordinates across the whole int32
// range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "tests/platform/gdi/region_picture.h"

namespace polygon_fill_test {
namespace {
using platform::ALTERNATE;
using platform::POINT;
using platform::RECT;
using platform::WINDING;
using platform::gdi_detail::FillPolygons;
using platform::gdi_detail::Region;
using Polygon = std::vector<POINT>;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();

Region Fill(const std::vector<Polygon> &polygons, int mode) {
  std::vector<POINT> points;
  std::vector<int> counts;
  for (const Polygon &p : polygons) {
    points.insert(points.end(), p.begin(), p.end());
    counts.push_back(int(p.size()));
  }
  return FillPolygons(points.data(), counts.data(), int(counts.size()), mode);
}
Region Fill(const Polygon &polygon, int mode) { return Fill(std::vector<Polygon>{polygon}, mode); }

// Whether the centre of pixel (x, y) lies inside, by a ray cast from the
// centre to the left, counting the edges it crosses. In doubled
// coordinates the centre (2x + 1, 2y + 1) is odd and every vertex even, so
// the ray never meets a vertex; an edge crossing exactly at the centre is
// counted, so a centre on an edge belongs to the side right of the edge.
bool CentreInside(const std::vector<Polygon> &polygons, int mode, int64_t x, int64_t y) {
  const int64_t cx = 2 * x + 1, cy = 2 * y + 1;
  int crossings = 0, winding = 0;
  for (const Polygon &p : polygons) {
    if (p.size() < 3) continue;
    for (size_t i = 0; i < p.size(); ++i) {
      const POINT &a = p[i], &b = p[(i + 1) % p.size()];
      const int64_t ax = 2 * int64_t(a.x), ay = 2 * int64_t(a.y), bx = 2 * int64_t(b.x), by = 2 * int64_t(b.y);
      if ((ay < cy) == (by < cy)) continue;
      // The crossing lies at ax + (cy - ay)(bx - ax) / (by - ay).
      const int64_t den = by - ay, num = ax * den + (cy - ay) * (bx - ax);
      const bool leftOfCentre = den > 0 ? num <= cx * den : num >= cx * den;
      if (!leftOfCentre) continue;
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
      if (region.Contains(x, y) != CentreInside(polygons, mode, x, y) && ++wrong <= 5)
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

// Centres on a slanted edge: x + y = 5 holds for the centres with
// (x + 1/2) + (y + 1/2) = 6. The lower-left triangle has that edge on its
// right and leaves them out; the upper-right one has it on its left and
// keeps them, so together the two fill the square once.
TEST(PolygonFill, CentresOnASlantedEdgeGoToTheShapeRightOfIt) {
  const RECT box{0, 0, 6, 6};
  EXPECT_EQ(Picture(Fill(Polygon{{0, 0}, {6, 0}, {0, 6}}, ALTERNATE), box),
            Rows({"#####.",  //
                  "####..",  //
                  "###...",  //
                  "##....",  //
                  "#.....",  //
                  "......"}));
  EXPECT_EQ(Picture(Fill(Polygon{{6, 0}, {6, 6}, {0, 6}}, ALTERNATE), box),
            Rows({".....#",  //
                  "....##",  //
                  "...###",  //
                  "..####",  //
                  ".#####",  //
                  "######"}));
  // A sliver: on row y the centre line y + 1/2 = Y meets its left edge,
  // towards (1, 6), at x = Y / 6 and its right edge, towards (3, 6), at
  // x = Y / 2; the row keeps the centres x + 1/2 in [Y / 6, Y / 2).
  EXPECT_EQ(Picture(Fill(Polygon{{0, 0}, {3, 6}, {1, 6}}, ALTERNATE), RECT{0, 0, 4, 6}),
            Rows({"....",     // [0.08, 0.25): no centre
                  "#...",     // [0.25, 0.75): 0.5
                  "#...",     // [0.42, 1.25): 0.5
                  ".#..",     // [0.58, 1.75): 1.5
                  ".#..",     // [0.75, 2.25): 1.5
                  ".##."}));  // [0.92, 2.75): 1.5 and 2.5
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
  EXPECT_TRUE(FillPolygons(square, negative, 2, ALTERNATE).Empty()) << "a negative count";
  EXPECT_TRUE(FillPolygons(nullptr, &four, 1, ALTERNATE).Empty());
  EXPECT_TRUE(FillPolygons(square, nullptr, 1, ALTERNATE).Empty());
  EXPECT_TRUE(FillPolygons(square, &four, 0, ALTERNATE).Empty());
  EXPECT_TRUE(FillPolygons(square, &four, -3, ALTERNATE).Empty());
  // Polygons too short to enclose anything take up their points: the
  // square after them is still found.
  const POINT mixed[] = {{9, 9}, {20, 20}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const int counts[] = {2, 4};
  EXPECT_TRUE(FillPolygons(mixed, counts, 2, ALTERNATE) == Region(RECT{0, 0, 4, 4}));
}

TEST(PolygonFill, CoordinatesAcrossTheWholeRange) {
  // The largest rectangle a region can hold.
  EXPECT_TRUE(Fill(Polygon{{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}, WINDING) ==
              Region(RECT{kMin, kMin, kMax, kMax}));
  // A parallelogram four rows high, nearly 2^32 wide. Its left edge runs
  // from (kMin, 0) to (kMin + 8, 4) and crosses the centre line of row y at
  // kMin + 2 (y + 1/2) = kMin + 2y + 1, on a pixel centre, which is kept
  // (a left edge); the right edge stands at kMax - 1, which leaves out the
  // column kMax - 1.
  const Polygon wide = {{kMin, 0}, {kMax - 1, 0}, {kMax - 1, 4}, {kMin + 8, 4}};
  EXPECT_TRUE(Fill(wide, ALTERNATE) == RegionOf({{kMin + 1, 0, kMax - 1, 1},
                                                 {kMin + 3, 1, kMax - 1, 2},
                                                 {kMin + 5, 2, kMax - 1, 3},
                                                 {kMin + 7, 3, kMax - 1, 4}}));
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
      EXPECT_FALSE(CentreInside(triangle, WINDING, int64_t(b.x1) - 1, y)) << y;
      EXPECT_TRUE(CentreInside(triangle, WINDING, b.x1, y)) << y;
      EXPECT_TRUE(CentreInside(triangle, WINDING, int64_t(b.x2) - 1, y)) << y;
      EXPECT_FALSE(CentreInside(triangle, WINDING, b.x2, y)) << y;
    }
  }
  const RECT bounds = region.Box();
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 11);
}
}  // namespace
}  // namespace polygon_fill_test
