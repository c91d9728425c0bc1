// Strokes of paths, pixel by pixel against oracles written here from the
// pixel rules: thin lines by Bresenham's rule with the last pixel left out,
// the runs of the pen styles going on along a path, joints painted once;
// wide pens as bands of their width with round joins and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "tests/platform/gdi/region_picture.h"

namespace stroke_test {
namespace {
using platform::POINT;
using platform::PS_DASH;
using platform::PS_DASHDOT;
using platform::PS_DASHDOTDOT;
using platform::PS_DOT;
using platform::PS_SOLID;
using platform::RECT;
using platform::gdi_detail::DashWalker;
using platform::gdi_detail::Region;
using platform::gdi_detail::Stroke;
using platform::gdi_detail::StrokePath;
using platform::gdi_detail::StrokePixels;
using region_picture::kWholePlane;
using Path = std::vector<POINT>;
using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();

StrokePixels Draw(const Path &path, bool closed, uint32_t style = PS_SOLID, int width = 1, bool flatCaps = false,
                  const RECT &within = kWholePlane) {
  Stroke stroke;
  stroke.style = style;
  stroke.width = width;
  stroke.flatCaps = flatCaps;
  DashWalker dash(style, width);
  StrokePixels out;
  StrokePath(path.data(), int(path.size()), closed, stroke, dash, within, &out);
  return out;
}

PixelSet PixelsOf(const Region &region) {
  PixelSet out;
  int count = 0;
  const pixman_box32_t *boxes = region.Boxes(&count);
  for (int i = 0; i < count; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) out.insert({x, y});
  return out;
}

using region_picture::Picture;
using region_picture::Rows;

// ---- Oracles ---------------------------------------------------------------

// The pixels of a thin segment in order, the last one left out: pixel k of
// n steps k along the major axis and floor((2 k m + n) / (2 n)) along the
// minor one, m the minor extent.
std::vector<Pixel> SegmentPixels(POINT a, POINT b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int n = std::max(std::abs(dx), std::abs(dy)), m = std::min(std::abs(dx), std::abs(dy));
  const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  std::vector<Pixel> out;
  for (int k = 0; k < n; ++k) {
    const int minor = (2 * k * m + n) / (2 * n);
    if (std::abs(dx) >= std::abs(dy))
      out.push_back({a.x + sx * k, a.y + sy * minor});
    else
      out.push_back({a.x + sx * minor, a.y + sy * k});
  }
  return out;
}

std::vector<std::pair<POINT, POINT>> Segments(const Path &path, bool closed) {
  std::vector<std::pair<POINT, POINT>> out;
  for (size_t i = 0; i + 1 < path.size(); ++i) out.push_back({path[i], path[i + 1]});
  if (closed && path.size() >= 2) out.push_back({path.back(), path.front()});
  return out;
}

// The pen styles' runs, on first, in pixels for thin pens and in pen
// widths for wider ones.
std::vector<int> StyleRuns(uint32_t style, int width) {
  const bool wide = width > 1;
  std::vector<int> runs;
  switch (style) {
    case PS_DASH: runs = wide ? std::vector<int>{3, 1} : std::vector<int>{18, 6}; break;
    case PS_DOT: runs = wide ? std::vector<int>{1, 1} : std::vector<int>{3, 3}; break;
    case PS_DASHDOT: runs = wide ? std::vector<int>{3, 1, 1, 1} : std::vector<int>{9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: runs = wide ? std::vector<int>{3, 1, 1, 1, 1, 1} : std::vector<int>{9, 3, 3, 3, 3, 3}; break;
    default: return {1};  // solid: all on
  }
  for (int &r : runs) r *= wide ? width : 1;
  return runs;
}
bool StyleOn(const std::vector<int> &runs, int64_t index) {
  int64_t period = 0;
  for (int r : runs) period += r;
  index %= period;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (index < runs[i]) return i % 2 == 0;
    index -= runs[i];
  }
  return false;
}

struct Expected {
  PixelSet on, off;
};

// A thin path: its pixels in order, each taking the style at its place in
// the walk; a pixel met again that was off becomes on if on this time.
Expected ThinPath(const Path &path, bool closed, uint32_t style) {
  const std::vector<int> runs = StyleRuns(style, 1);
  Expected e;
  int64_t index = 0;
  for (const auto &[a, b] : Segments(path, closed))
    for (const Pixel &p : SegmentPixels(a, b)) (StyleOn(runs, index++) ? e.on : e.off).insert(p);
  for (const Pixel &p : e.on) e.off.erase(p);
  return e;
}

// The band of a wide segment: its rectangle holds the centre of pixel
// (x, y) when the centre, moved a hair right and a far smaller hair down,
// lies inside (so a left or top border keeps centres, a right or bottom
// one does not). Coordinates are taken from the segment's start centre.
bool InBand(POINT a, POINT b, int width, int x, int y) {
  const double kRight = 1e-8, kDown = 1e-12;
  const int64_t dx = b.x - a.x, dy = b.y - a.y, rx = x - a.x, ry = y - a.y;
  const int64_t length2 = dx * dx + dy * dy;
  const double along = double(dx * rx + dy * ry) + dx * kRight + dy * kDown;
  const double across = double(dx * ry - dy * rx) + dx * kDown - dy * kRight;
  return along >= 0 && along <= double(length2) && std::abs(across) <= width * std::sqrt(double(length2)) / 2;
}
bool InDisc(POINT c, int width, int x, int y) {
  const int64_t rx = x - c.x, ry = y - c.y;
  return 4 * (rx * rx + ry * ry) <= int64_t(width) * width;
}

// A wide path (no point repeated next to itself): bands along the
// segments, discs at the joints and, with round caps, at the ends. With a
// style, each segment's thin line is walked one style step a pixel, and a
// band pixel takes the style at the line pixel k = round(n t / L) nearest
// its projection (a tie going on along the line, k kept below n); a disc
// takes the style of the line pixel at its point, the end disc of an open
// path that of the last pixel walked. A pixel on in any piece is on.
Expected WidePath(const Path &path, bool closed, int width, bool flatCaps, uint32_t style, const RECT &box) {
  const std::vector<int> runs = StyleRuns(style, width);
  const auto segments = Segments(path, closed);
  std::vector<int64_t> firstStep;  // of each segment in the walk
  int64_t steps = 0;
  for (const auto &[a, b] : segments) {
    firstStep.push_back(steps);
    steps += std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  }
  struct Disc {
    POINT at;
    int64_t step;
  };
  std::vector<Disc> discs;
  for (size_t i = closed ? 0 : 1; i < (closed ? path.size() : path.size() - 1); ++i)
    discs.push_back({path[i], firstStep[i]});
  if (!closed && !flatCaps) {
    discs.push_back({path.front(), 0});
    discs.push_back({path.back(), steps - 1});
  }
  Expected e;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      bool on = false, off = false;
      for (size_t i = 0; i < segments.size(); ++i) {
        const auto &[a, b] = segments[i];
        if (!InBand(a, b, width, x, y)) continue;
        const int64_t dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const int64_t n = std::max(std::abs(dx), std::abs(dy)), t = dx * (x - a.x) + dy * (y - a.y);
        const int64_t k = std::min((2 * n * t + length2) / (2 * length2), n - 1);
        (StyleOn(runs, firstStep[i] + k) ? on : off) = true;
      }
      for (const Disc &d : discs)
        if (InDisc(d.at, width, x, y)) (StyleOn(runs, d.step) ? on : off) = true;
      if (on)
        e.on.insert({x, y});
      else if (off)
        e.off.insert({x, y});
    }
  return e;
}

RECT Around(const Path &path, int margin) {
  RECT box{kMax, kMax, kMin, kMin};
  for (const POINT &p : path) {
    box.left = std::min(box.left, p.x - margin);
    box.top = std::min(box.top, p.y - margin);
    box.right = std::max(box.right, p.x + margin + 1);
    box.bottom = std::max(box.bottom, p.y + margin + 1);
  }
  return box;
}

// A path of `count` points within [-range, range], no point the same as
// the one before it.
Path RandomPath(std::mt19937 &random, int range, int count) {
  std::uniform_int_distribution<int> coordinate(-range, range);
  Path path;
  while (int(path.size()) < count) {
    const POINT p{coordinate(random), coordinate(random)};
    if (path.empty() || p.x != path.back().x || p.y != path.back().y) path.push_back(p);
  }
  return path;
}

::testing::AssertionResult Same(const PixelSet &got, const PixelSet &want) {
  std::vector<Pixel> extra, missing;
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
  if (extra.empty() && missing.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << extra.size() << " extra, " << missing.size() << " missing:";
  for (size_t i = 0; i < std::min<size_t>(extra.size(), 4); ++i)
    failure << " +(" << extra[i].first << "," << extra[i].second << ")";
  for (size_t i = 0; i < std::min<size_t>(missing.size(), 4); ++i)
    failure << " -(" << missing[i].first << "," << missing[i].second << ")";
  return failure;
}

::testing::AssertionResult Matches(const StrokePixels &got, const Expected &want) {
  Region both = got.on;
  both.Intersect(got.off);
  if (!both.Empty()) return ::testing::AssertionFailure() << "a pixel both on and off";
  if (auto r = Same(PixelsOf(got.on), want.on); !r) return r << " (on)";
  if (auto r = Same(PixelsOf(got.off), want.off); !r) return r << " (off)";
  return ::testing::AssertionSuccess();
}

// ---- Thin lines -------------------------------------------------------------

TEST(ThinStroke, SegmentsInEveryDirectionFollowBresenhamsRule) {
  // Ends around a centre: the axes, the diagonals, and lines in each of
  // the eight octants, steep and shallow, with and without ties.
  const POINT ends[] = {{9, 0},  {-9, 0},  {0, 9}, {0, -9},  {6, 6},  {-6, 6},  {6, -6}, {-6, -6}, {9, 2},   {9, -2},
                        {-9, 2}, {-9, -2}, {2, 9}, {-2, 9},  {2, -9}, {-2, -9}, {8, 3},  {3, 8},   {-8, -3}, {-3, -8},
                        {4, 1},  {-4, -1}, {1, 4}, {-1, -4}, {1, 0},  {0, 1},   {1, 1},  {-1, 0}};
  for (const POINT &d : ends) {
    const Path path = {{20, 30}, {20 + d.x, 30 + d.y}};
    EXPECT_TRUE(Matches(Draw(path, false), ThinPath(path, false, PS_SOLID))) << d.x << "," << d.y;
  }
  EXPECT_TRUE(Draw({{5, 5}, {5, 5}}, false).on.Empty()) << "a segment of no length paints nothing";
}

TEST(ThinStroke, RandomSegmentsFollowBresenhamsRule) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  for (int round = 0; round < 600; ++round) {
    const Path path = {{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}};
    ASSERT_TRUE(Matches(Draw(path, false), ThinPath(path, false, PS_SOLID)))
        << path[0].x << "," << path[0].y << " to " << path[1].x << "," << path[1].y;
  }
}

// From (0, 0) to (7, 2): pixel k steps floor((4k + 7) / 14) down, so
// k = 0, 1 stay on row 0, k = 2..5 on row 1 and k = 6 on row 2; (7, 2)
// itself is left out.
TEST(ThinStroke, PicturesOfTheMinorStepAndItsTie) {
  EXPECT_EQ(Picture(Draw({{0, 0}, {7, 2}}, false).on, RECT{0, 0, 8, 3}),
            Rows({"##......",  //
                  "..####..",  //
                  "......#."}));
  // From (0, 0) to (4, 1) pixel 2 lies exactly half way, floor(8 / 8) = 1,
  // and steps away from the start; drawn the other way the half step again
  // goes away from that start, so the two ways differ.
  EXPECT_EQ(Picture(Draw({{0, 0}, {4, 1}}, false).on, RECT{0, 0, 5, 2}),
            Rows({"##...",  //
                  "..##."}));
  EXPECT_EQ(Picture(Draw({{4, 1}, {0, 0}}, false).on, RECT{0, 0, 5, 2}),
            Rows({".##..",  //
                  "...##"}));
}

TEST(ThinStroke, PolylineJointsArePaintedOnce) {
  const Path square = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  const StrokePixels closed = Draw(square, true);
  EXPECT_EQ(PixelsOf(closed.on).size(), 40u) << "a 10 x 10 square's outline, each pixel once";
  EXPECT_TRUE(Matches(closed, ThinPath(square, true, PS_SOLID)));
  // The sides drawn one by one and XOR-ed together give the same pixels:
  // no two sides share one.
  for (const Path &shape : {square, Path{{0, 0}, {13, 4}, {6, 11}}, Path{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}) {
    Region xored;
    for (const auto &[a, b] : Segments(shape, true)) xored.Xor(Draw({a, b}, false).on);
    EXPECT_TRUE(xored == Draw(shape, true).on);
  }
  // An open path leaves out its last point and only that.
  const StrokePixels open = Draw(square, false);
  EXPECT_FALSE(open.on.Contains(2, 12));
  EXPECT_TRUE(open.on.Contains(2, 2));
  EXPECT_TRUE(open.on.Contains(3, 12));
  EXPECT_TRUE(Matches(open, ThinPath(square, false, PS_SOLID)));
}

TEST(ThinStroke, RepeatedPointsAndShortPaths) {
  EXPECT_TRUE(Draw({{0, 0}, {5, 0}, {5, 0}, {5, 3}}, false).on == Draw({{0, 0}, {5, 0}, {5, 3}}, false).on);
  EXPECT_TRUE(Draw({{4, 4}}, false).on.Empty());
  EXPECT_TRUE(Draw({{4, 4}}, true).on.Empty());
  EXPECT_TRUE(Draw({}, false).on.Empty());
  // Closed through two points: out and back, the pixels once each.
  const Path there = {{0, 0}, {6, 3}};
  EXPECT_TRUE(Matches(Draw(there, true), ThinPath(there, true, PS_SOLID)));
  // What the output held before is replaced.
  Stroke stroke;
  DashWalker dash(PS_SOLID, 1);
  StrokePixels out;
  out.on = Region(RECT{100, 100, 110, 110});
  out.off = Region(RECT{200, 100, 210, 110});
  StrokePath(there.data(), 2, false, stroke, dash, kWholePlane, &out);
  EXPECT_TRUE(out.on == Draw(there, false).on);
  EXPECT_TRUE(out.off.Empty());
}

TEST(ThinStroke, StylesRunAlongThePathAcrossSegments) {
  const Path straight = {{0, 0}, {100, 0}};
  const Path polyline = {{0, 0}, {31, 0}, {31, 25}, {5, 40}, {60, 47}};
  for (uint32_t style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    EXPECT_TRUE(Matches(Draw(straight, false, style), ThinPath(straight, false, style))) << style;
    EXPECT_TRUE(Matches(Draw(polyline, false, style), ThinPath(polyline, false, style))) << style;
    EXPECT_TRUE(Matches(Draw(polyline, true, style), ThinPath(polyline, true, style))) << style;
    // A path stroked in parts with one walker is the path stroked whole.
    Stroke stroke;
    stroke.style = style;
    DashWalker dash(style, 1);
    StrokePixels first, second;
    StrokePath(polyline.data(), 3, false, stroke, dash, kWholePlane, &first);
    StrokePath(polyline.data() + 2, 3, false, stroke, dash, kWholePlane, &second);
    first.on.Unite(second.on);
    first.off.Unite(second.off);
    const StrokePixels whole = Draw(polyline, false, style);
    EXPECT_TRUE(first.on == whole.on && first.off == whole.off) << style;
  }
  // The dash pattern written out: 18 on, 6 off.
  EXPECT_EQ(Picture(Draw({{0, 0}, {30, 0}}, false, PS_DASH).on, RECT{0, 0, 30, 1}),
            Rows({"##################......######"}));
  EXPECT_EQ(Picture(Draw({{0, 0}, {30, 0}}, false, PS_DASHDOTDOT).off, RECT{0, 0, 30, 1}),
            Rows({".........###...###...###......"}));
}

TEST(ThinStroke, AStyledPathOverItselfIsOnWhereAnyPassIsOn) {
  // Out and back along one row: pixels 0..23 out (18 on, 6 off), back
  // from 24 down to 1 (steps 24.. of the pattern).
  const Path back = {{0, 0}, {24, 0}, {0, 0}};
  EXPECT_TRUE(Matches(Draw(back, false, PS_DASH), ThinPath(back, false, PS_DASH)));
  const StrokePixels drawn = Draw(back, false, PS_DASH);
  EXPECT_TRUE(drawn.on.Contains(20, 0)) << "off going out, on coming back";
}

TEST(ThinStroke, LinesAcrossTheWholeRange) {
  // n = 2^32 - 1 pixels with one minor step, taken at k >= n / 2, that is
  // from k = 2^31, x = 0 on.
  Region expected(RECT{kMin, 0, 0, 1});
  expected.Unite(Region(RECT{0, 1, kMax, 2}));
  EXPECT_TRUE(Draw({{kMin, 0}, {kMax, 1}}, false).on == expected);
  EXPECT_TRUE(Draw({{5, kMin}, {5, kMax}}, false).on == Region(RECT{5, kMin, 6, kMax}));
  // Drawn upwards, its first pixel, y = 2^31 - 1, lies past what a box can
  // hold and is left out.
  EXPECT_TRUE(Draw({{5, kMax}, {5, kMin}}, false).on == Region(RECT{5, kMin + 1, 6, kMax}));
}

// ---- Wide pens --------------------------------------------------------------

// A band of width w holds the centres within w / 2 of the segment, between
// the centres of its end points. From (2, 5) to (10, 5) the centres lie at
// y = 5.5; width 3 reaches 1.5 either side, to 4.0 and 7.0, which holds the
// centres of rows 4, 5 and 6 (4.5, 5.5, 6.5); width 2 reaches 4.5 and 6.5,
// both on the border: the top one is kept, the bottom one not, so rows 4
// and 5. Along the segment the band runs from x = 2.5, on its left end,
// kept, to 10.5 on its right end, not kept: columns 2 to 9. A vertical band
// of width 2 keeps its left column the same way.
TEST(WideStroke, BandsOfWidthTwoAndThreeByThePixelRules) {
  const RECT box{0, 2, 13, 9};
  EXPECT_EQ(Picture(Draw({{2, 5}, {10, 5}}, false, PS_SOLID, 3, true).on, box),
            Rows({".............",  //
                  ".............",  //
                  "..########...",  //
                  "..########...",  //
                  "..########...",  //
                  ".............",  //
                  "............."}));
  EXPECT_EQ(Picture(Draw({{2, 5}, {10, 5}}, false, PS_SOLID, 2, true).on, box),
            Rows({".............",  //
                  ".............",  //
                  "..########...",  //
                  "..########...",  //
                  ".............",  //
                  ".............",  //
                  "............."}));
  // Either way along, the same band.
  EXPECT_TRUE(Draw({{10, 5}, {2, 5}}, false, PS_SOLID, 2, true).on ==
              Draw({{2, 5}, {10, 5}}, false, PS_SOLID, 2, true).on);
  EXPECT_EQ(Picture(Draw({{3, 1}, {3, 5}}, false, PS_SOLID, 2, true).on, RECT{0, 0, 6, 6}),
            Rows({"......",  //
                  "..##..",  //
                  "..##..",  //
                  "..##..",  //
                  "..##..",  //
                  "......"}));
}

// Round ends add discs of diameter w: for width 2 the centres within 1 of
// the end's centre, a plus sign of five pixels, around (2, 2) and (6, 2),
// to the band on rows 1 and 2.
TEST(WideStroke, RoundEndsAreDiscs) {
  EXPECT_EQ(Picture(Draw({{2, 2}, {6, 2}}, false, PS_SOLID, 2).on, RECT{0, 0, 9, 5}),
            Rows({".........",  //
                  "..#####..",  //
                  ".#######.",  //
                  "..#...#..",  //
                  "........."}));
  // Width 3: within 1.5, the corners of a 3 x 3 block (at 1.41) but no
  // pixel two away.
  EXPECT_EQ(Picture(Draw({{2, 2}, {6, 2}}, false, PS_SOLID, 3).on, RECT{0, 0, 9, 5}),
            Rows({".........",  //
                  ".#######.",  //
                  ".#######.",  //
                  ".#######.",  //
                  "........."}));
}

// At a right angle the bands alone would leave a notch at the outer
// corner: the band from (2, 2) to (8, 2) covers columns 2..7 of rows 1..3,
// the one down to (8, 8) columns 7..9 of rows 2..7; the disc of the join
// adds the 3 x 3 block about (8, 2), among it (8, 1) and (9, 1).
TEST(WideStroke, RoundJoinsLeaveNoNotch) {
  EXPECT_EQ(Picture(Draw({{2, 2}, {8, 2}, {8, 8}}, false, PS_SOLID, 3, true).on, RECT{0, 0, 11, 9}),
            Rows({"...........",  //
                  "..########.",  //
                  "..########.",  //
                  "..########.",  //
                  ".......###.",  //
                  ".......###.",  //
                  ".......###.",  //
                  ".......###.",  //
                  "..........."}));
}

TEST(WideStroke, RandomPathsMatchBandsAndDiscs) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> points(2, 5), width(2, 7), coin(0, 1);
  for (int round = 0; round < 150; ++round) {
    const int count = points(random);
    const Path path = RandomPath(random, 15, count);
    const bool closed = count > 2 && coin(random), flat = coin(random);
    const int w = width(random);
    const RECT box = Around(path, w);
    ASSERT_TRUE(Matches(Draw(path, closed, PS_SOLID, w, flat), WidePath(path, closed, w, flat, PS_SOLID, box)))
        << "round " << round << " width " << w << (closed ? " closed" : "") << (flat ? " flat" : "");
  }
}

TEST(WideStroke, LongSegmentsAndWidePensMatchBandsAndDiscs) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> width(2, 24), coin(0, 1);
  for (int round = 0; round < 24; ++round) {
    const Path path = RandomPath(random, 90, 2);
    const int w = width(random);
    const bool flat = coin(random);
    const uint32_t style = coin(random) ? PS_SOLID : PS_DASHDOT;
    const RECT box = Around(path, w);
    ASSERT_TRUE(Matches(Draw(path, false, style, w, flat), WidePath(path, false, w, flat, style, box)))
        << "round " << round << " width " << w;
  }
}

// Segments of a 3-4-5 triangle have whole lengths, so centres fall exactly
// on their bands' slanted borders: from (0, 0) to (8, 6) with width 2 the
// border lies 10 from the line in units of s = 8 ry - 6 rx.
TEST(WideStroke, CentresOnSlantedBordersFollowTheEdgeRule) {
  for (const Path &path : {Path{{0, 0}, {8, 6}}, Path{{8, 6}, {0, 0}}, Path{{0, 6}, {8, 0}}, Path{{3, 1}, {-5, 7}}})
    for (int w : {2, 4, 6}) {
      const RECT box = Around(path, w);
      EXPECT_TRUE(Matches(Draw(path, false, PS_SOLID, w, true), WidePath(path, false, w, true, PS_SOLID, box)));
    }
  // Pixel (1, 2) of the first: s = 16 - 6 = 10, on the border below-left
  // of the line, where moving right enters the band (a left edge): kept.
  // Pixel (3, 1): s = 8 - 18 = -10, on the border above-right, where moving
  // right leaves it (a right edge): not kept.
  const StrokePixels band = Draw({{0, 0}, {8, 6}}, false, PS_SOLID, 2, true);
  EXPECT_TRUE(band.on.Contains(1, 2));
  EXPECT_FALSE(band.on.Contains(3, 1));
}

// Every pixel of a round-ended stroke lies within w / 2 of the path, and
// every pixel nearer than w / 2 is painted.
TEST(WideStroke, BandStaysWithinHalfItsWidthOfThePath) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> points(2, 6), width(2, 9);
  auto distance = [](const Path &path, double x, double y) {
    double best = HUGE_VAL;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      const double ax = path[i].x + 0.5, ay = path[i].y + 0.5, bx = path[i + 1].x + 0.5, by = path[i + 1].y + 0.5;
      const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const double u = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - ax - u * dx, y - ay - u * dy));
    }
    return best;
  };
  for (int round = 0; round < 60; ++round) {
    const Path path = RandomPath(random, 30, points(random));
    const int w = width(random);
    const StrokePixels drawn = Draw(path, false, PS_SOLID, w, false);
    EXPECT_TRUE(drawn.off.Empty());
    const RECT box = Around(path, w + 2);
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const double d = distance(path, x + 0.5, y + 0.5);
        if (drawn.on.Contains(x, y)) {
          ASSERT_LE(d, w / 2.0 + 1e-9) << "(" << x << "," << y << ") round " << round;
        } else {
          ASSERT_GE(d, w / 2.0 - 1e-9) << "(" << x << "," << y << ") round " << round;
        }
      }
  }
}

TEST(WideStroke, StylesSplitTheBandByTheNearestLinePixel) {
  // A straight stroke of width 2: dashes of 3 widths on, 1 off, so 6 line
  // pixels on and 2 off; each column takes the style of its own line pixel.
  EXPECT_EQ(Picture(Draw({{0, 1}, {16, 1}}, false, PS_DASH, 2, true).on, RECT{0, 0, 16, 3}),
            Rows({"######..######..",  //
                  "######..######..",  //
                  "................"}));
  std::mt19937 random(13);
  std::uniform_int_distribution<int> points(2, 4), width(2, 5), coin(0, 1);
  for (uint32_t style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT})
    for (int round = 0; round < 30; ++round) {
      const int count = points(random);
      const Path path = RandomPath(random, 20, count);
      const bool closed = count > 2 && coin(random), flat = coin(random);
      const int w = width(random);
      const RECT box = Around(path, w);
      ASSERT_TRUE(Matches(Draw(path, closed, style, w, flat), WidePath(path, closed, w, flat, style, box)))
          << "style " << style << " round " << round;
    }
}

TEST(WideStroke, RepeatedPointsAndFarCoordinates) {
  // Repeated points make no segment and no joint.
  EXPECT_TRUE(Draw({{0, 0}, {0, 0}, {9, 0}, {9, 0}, {9, 7}}, false, PS_SOLID, 3).on ==
              Draw({{0, 0}, {9, 0}, {9, 7}}, false, PS_SOLID, 3).on);
  EXPECT_TRUE(Draw({{4, 4}, {4, 4}}, false, PS_SOLID, 5).on.Empty());
  EXPECT_TRUE(Draw({{4, 4}}, true, PS_SOLID, 5).on.Empty());
  // A line from one end of the range to the other is drawn where it
  // matters, rows 4 to 6 about the origin.
  const StrokePixels far = Draw({{kMin, 5}, {kMax, 5}}, false, PS_SOLID, 3, true);
  EXPECT_TRUE(far.on.Contains(0, 4) && far.on.Contains(-100000, 6) && far.on.Contains(100000, 5));
  EXPECT_FALSE(far.on.Contains(0, 3) || far.on.Contains(0, 7));
  const RECT bounds = far.on.Box();
  EXPECT_EQ(bounds.top, 4);
  EXPECT_EQ(bounds.bottom, 7);
  // A line cut to where wide pens reach keeps its slope: from (kMin, -3)
  // to (kMax, 4) the centre line passes x = 0.5 at y = 1.0 (half way up
  // its rise of 7, from -2.5), so width 2 paints rows 0 and 1 there.
  const StrokePixels shallow = Draw({{kMin, -3}, {kMax, 4}}, false, PS_SOLID, 2, true);
  EXPECT_TRUE(shallow.on.Contains(0, 0) && shallow.on.Contains(0, 1));
  EXPECT_FALSE(shallow.on.Contains(0, -1) || shallow.on.Contains(0, 2));
}

// ---- Strokes cut to a box ---------------------------------------------------

constexpr uint32_t kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};

// A stroke made within a box is the whole stroke cut to it: the box may
// cut segments anywhere, and the style goes on over what is left out.
TEST(StrokeWithin, ThinPathsAreTheWholePathCutToTheBox) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> points(2, 5), coin(0, 1), corner(-30, 30), side(0, 25), style(0, 4);
  for (int round = 0; round < 300; ++round) {
    const int count = points(random);
    const Path path = RandomPath(random, 25, count);
    const bool closed = count > 2 && coin(random);
    const uint32_t s = kStyles[style(random)];
    const int left = corner(random), top = corner(random);
    const RECT within{left, top, left + side(random), top + side(random)};
    const StrokePixels whole = Draw(path, closed, s);
    Region on = whole.on, off = whole.off;
    on.Intersect(Region(within));
    off.Intersect(Region(within));
    const StrokePixels cut = Draw(path, closed, s, 1, false, within);
    ASSERT_TRUE(cut.on == on && cut.off == off) << "round " << round << " style " << s;
  }
}

// Long wide paths against the oracle over a small box: the cost of the
// stroke follows the box, the pixels are those the rules give there.
TEST(StrokeWithin, LongWidePathsMatchBandsAndDiscsInTheBox) {
  std::mt19937 random(29);
  std::uniform_int_distribution<int> points(2, 4), width(2, 300), coin(0, 1), corner(-40, 30), side(1, 12), style(0, 4);
  for (int round = 0; round < 60; ++round) {
    const int count = points(random);
    const Path path = RandomPath(random, 30000, count);
    const bool closed = count > 2 && coin(random), flat = coin(random);
    const uint32_t s = kStyles[style(random)];
    const int w = width(random);
    // Boxes about a point of the path, so that they hold a band's edges,
    // joints and ends.
    const POINT at = path[size_t(round) % path.size()];
    const int left = at.x + corner(random), top = at.y + corner(random);
    const RECT within{left, top, left + side(random), top + side(random)};
    ASSERT_TRUE(Matches(Draw(path, closed, s, w, flat, within), WidePath(path, closed, w, flat, s, within)))
        << "round " << round << " width " << w << " style " << s;
  }
  // A band far longer than the box: width 5 from x = -60000, dots of 5 line
  // pixels on and 5 off, so column x is on where x mod 10 < 5.
  const RECT box{0, 0, 32, 5};
  const char *dots = "#####.....#####.....#####.....##";
  EXPECT_EQ(Picture(Draw({{-60000, 2}, {60000, 2}}, false, PS_DOT, 5, true, box).on, box),
            Rows({dots, dots, dots, dots, dots}));
}

// Lines far longer than the box, cut to it: pixel k of a line from its
// start steps floor((2 k m + n) / (2 n)) along the minor axis, and a style
// has the state it has that far along the path.
TEST(StrokeWithin, LinesFarLongerThanTheBox) {
  constexpr int kHalf = 1 << 30;
  // n = 2^31, m = 2^30: column x is pixel k = 2^30 + x, which steps
  // floor((k + 1) / 2) down from -2^29, to row floor((x + 1) / 2).
  const RECT wide{0, 0, 8, 5};
  EXPECT_EQ(Picture(Draw({{-kHalf, -kHalf / 2}, {kHalf, kHalf / 2}}, false, PS_SOLID, 1, false, wide).on, wide),
            Rows({"#.......",  //
                  ".##.....",  //
                  "...##...",  //
                  ".....##.",  //
                  ".......#"}));
  // Drawn the other way column x is pixel k = 2^30 - x, at row
  // ceil((x - 1) / 2): the half steps fall away from this start.
  EXPECT_EQ(Picture(Draw({{kHalf, kHalf / 2}, {-kHalf, -kHalf / 2}}, false, PS_SOLID, 1, false, wide).on, wide),
            Rows({"##......",  //
                  "..##....",  //
                  "....##..",  //
                  "......##",  //
                  "........"}));
  // Upright, row y is pixel 2^30 + y, at column floor((y + 1) / 2).
  const RECT tall{0, 0, 5, 8};
  EXPECT_EQ(Picture(Draw({{-kHalf / 2, -kHalf}, {kHalf / 2, kHalf}}, false, PS_SOLID, 1, false, tall).on, tall),
            Rows({"#....", ".#...", ".#...", "..#..", "..#..", "...#.", "...#.", "....#"}));
  // Dots (3 on, 3 off) down from y = -2^30 to (4, 2), then right to (12, 2):
  // rows 0 and 1 are pixels 2^30 and 2^30 + 1 of the walk, 4 and 5 of the
  // period of 6, off; the second segment starts at pixel 2^30 + 2, 0 of the
  // period: 3 on, 3 off, 2 on, its last pixel left out.
  const Path turn = {{4, -kHalf}, {4, 2}, {12, 2}};
  const RECT box{0, 0, 16, 4};
  const StrokePixels dots = Draw(turn, false, PS_DOT, 1, false, box);
  EXPECT_EQ(Picture(dots.on, box), Rows({"................",  //
                                         "................",  //
                                         "....###...##....",  //
                                         "................"}));
  EXPECT_EQ(Picture(dots.off, box), Rows({"....#...........",  //
                                          "....#...........",  //
                                          ".......###......",  //
                                          "................"}));
}
}  // namespace
}  // namespace stroke_test
