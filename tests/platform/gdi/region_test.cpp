// Region objects: their algebra against pixel sets kept by the test, the
// kinds and boxes the calls answer, point and rect queries at the edges,
// elliptic and round regions, and handles that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <tuple>

#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/platform/gdi/region_picture.h"

namespace region_test {
namespace {
using namespace platform;
using gdi_detail::Region;
using gdi_detail::RegionObject;
using RegionTest = gdi_test_kit::GdiTest;

// The pixels a region should hold, over a grid reaching past the area the
// test's rectangles lie in, so that pixels wrongly added outside show too.
constexpr int kLow = -8, kHigh = 72;  // x and y in [kLow, kHigh)
constexpr int kSpan = kHigh - kLow;

struct Mask {
  std::array<bool, kSpan * kSpan> in{};
  bool At(int x, int y) const { return in[size_t((y - kLow) * kSpan + (x - kLow))]; }
  void Set(int x, int y, bool v) { in[size_t((y - kLow) * kSpan + (x - kLow))] = v; }
};

// A rectangle holds the pixels left <= x < right, top <= y < bottom; a
// reversed one holds none.
Mask MaskOf(const RECT &r) {
  Mask m;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) m.Set(x, y, true);
  return m;
}

Mask Combined(const Mask &a, const Mask &b, int mode) {
  Mask out;
  for (size_t i = 0; i < out.in.size(); ++i) {
    switch (mode) {
      case RGN_AND: out.in[i] = a.in[i] && b.in[i]; break;
      case RGN_OR: out.in[i] = a.in[i] || b.in[i]; break;
      case RGN_XOR: out.in[i] = a.in[i] != b.in[i]; break;
      case RGN_DIFF: out.in[i] = a.in[i] && !b.in[i]; break;
      case RGN_COPY: out.in[i] = a.in[i]; break;
    }
  }
  return out;
}

// The bounding box of the pixels, all zero when there are none.
RECT BoundsOf(const Mask &m) {
  RECT box{kHigh, kHigh, kLow, kLow};
  bool any = false;
  for (int y = kLow; y < kHigh; ++y)
    for (int x = kLow; x < kHigh; ++x)
      if (m.At(x, y)) {
        any = true;
        box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
               std::max<int>(box.bottom, y + 1)};
      }
  return any ? box : RECT{0, 0, 0, 0};
}

// No pixels: a null region; pixels filling their bounding box: a simple
// one; anything else is complex.
int KindOf(const Mask &m) {
  const RECT box = BoundsOf(m);
  if (box.right == box.left) return NULLREGION;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (!m.At(x, y)) return COMPLEXREGION;
  return SIMPLEREGION;
}

::testing::AssertionResult Holds(HRGN region, const Mask &expected) {
  int wrong = 0;
  std::string first;
  for (int y = kLow; y < kHigh; ++y)
    for (int x = kLow; x < kHigh; ++x)
      if (PtInRegion(region, x, y) != expected.At(x, y) && wrong++ == 0)
        first =
            "(" + std::to_string(x) + ", " + std::to_string(y) + ") should be " + (expected.At(x, y) ? "in" : "out");
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels wrong, first " << first;
}

::testing::AssertionResult BoxAndKindAre(HRGN region, const Mask &expected) {
  RECT box{-1, -1, -1, -1};
  const int kind = GetRgnBox(region, &box);
  const RECT want = BoundsOf(expected);
  if (kind != KindOf(expected))
    return ::testing::AssertionFailure() << "kind " << kind << ", want " << KindOf(expected);
  if (box.left != want.left || box.top != want.top || box.right != want.right || box.bottom != want.bottom)
    return ::testing::AssertionFailure() << "box " << box.left << "," << box.top << "," << box.right << ","
                                         << box.bottom << ", want " << want.left << "," << want.top << "," << want.right
                                         << "," << want.bottom;
  return ::testing::AssertionSuccess();
}

// Random rectangles within [-4, 68), inside the grid, some of them
// reversed or flat (which hold no pixels).
class RandomRegions {
 public:
  explicit RandomRegions(uint32_t seed) : random_(seed) {}

  RECT Rect() {
    const int left = Pick(-4, 64), top = Pick(-4, 64);
    return RECT{left, top, std::min(left + Pick(-3, 28), 68), std::min(top + Pick(-3, 28), 68)};
  }
  // A region of 2 to 20 rectangles added, cut out and toggled in turn, and
  // the pixels it should hold.
  HRGN Make(Mask *mask) {
    RECT r = Rect();
    HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    *mask = MaskOf(r);
    const int count = Pick(2, 20);
    for (int i = 1; i < count; ++i) {
      r = Rect();
      const int mode = std::array{RGN_OR, RGN_OR, RGN_XOR, RGN_DIFF}[size_t(Pick(0, 3))];
      HRGN part = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, part, mode);
      DeleteObject(part);
      *mask = Combined(*mask, MaskOf(r), mode);
    }
    return region;
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::mt19937 random_;
};

constexpr int kModes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY};

TEST_F(RegionTest, CombinationsOfRandomRegionsHoldTheirPixels) {
  RandomRegions random(20240611);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  for (int round = 0; round < 24; ++round) {
    Mask a, b;
    HRGN ra = random.Make(&a), rb = random.Make(&b);
    ASSERT_TRUE(Holds(ra, a)) << "round " << round;
    ASSERT_TRUE(BoxAndKindAre(ra, a)) << "round " << round;
    for (int mode : kModes) {
      SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode));
      const Mask want = Combined(a, b, mode);
      EXPECT_EQ(CombineRgn(out, ra, rb, mode), KindOf(want));
      EXPECT_TRUE(Holds(out, want));
      EXPECT_TRUE(BoxAndKindAre(out, want));
    }
    EXPECT_TRUE(Holds(ra, a)) << "operands stay as they were";
    EXPECT_TRUE(Holds(rb, b));
    DeleteObject(ra);
    DeleteObject(rb);
  }
  DeleteObject(out);
}

// The destination may be either operand, or both: the result is built
// aside, not while an operand is being overwritten.
TEST_F(RegionTest, DestinationMayBeAnOperand) {
  RandomRegions random(77);
  for (int round = 0; round < 6; ++round) {
    for (int mode : kModes) {
      SCOPED_TRACE("round " + std::to_string(round) + " mode " + std::to_string(mode));
      Mask a, b;
      HRGN ra = random.Make(&a), rb = random.Make(&b);
      EXPECT_EQ(CombineRgn(ra, ra, rb, mode), KindOf(Combined(a, b, mode)));
      EXPECT_TRUE(Holds(ra, Combined(a, b, mode))) << "into the first operand";
      const Mask first = Combined(a, b, mode);
      EXPECT_EQ(CombineRgn(rb, ra, rb, mode), KindOf(Combined(first, b, mode)));
      EXPECT_TRUE(Holds(rb, Combined(first, b, mode))) << "into the second operand";
      const Mask second = Combined(first, b, mode);
      EXPECT_EQ(CombineRgn(rb, rb, rb, mode), KindOf(Combined(second, second, mode)));
      EXPECT_TRUE(Holds(rb, Combined(second, second, mode))) << "a region with itself";
      DeleteObject(ra);
      DeleteObject(rb);
    }
  }
}

TEST_F(RegionTest, KindsOfRectanglesAndBoxesOfEmptyRegions) {
  struct Case {
    RECT rect;
    int kind;
  };
  const Case cases[] = {
      {{2, 3, 9, 7}, SIMPLEREGION}, {{2, 3, 3, 4}, SIMPLEREGION}, {{5, 5, 5, 9}, NULLREGION},
      {{5, 5, 9, 5}, NULLREGION},   {{9, 7, 2, 3}, NULLREGION},   {{-20, -30, -10, -5}, SIMPLEREGION},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," + std::to_string(c.rect.right) +
                 "," + std::to_string(c.rect.bottom));
    HRGN region = CreateRectRgnIndirect(&c.rect);
    RECT box{-1, -1, -1, -1};
    EXPECT_EQ(GetRgnBox(region, &box), c.kind);
    const RECT want = c.kind == NULLREGION ? RECT{0, 0, 0, 0} : c.rect;
    EXPECT_TRUE(box.left == want.left && box.top == want.top && box.right == want.right && box.bottom == want.bottom);
    EXPECT_TRUE(SetRectRgn(region, 1, 1, 1, 1));
    EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
    EXPECT_TRUE(SetRectRgn(region, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
    EXPECT_EQ(GetRgnBox(region, &box), c.kind) << "SetRectRgn makes the same region";
    EXPECT_EQ(GetRgnBox(region, nullptr), ERROR);
    DeleteObject(region);
  }
  // Two rectangles side by side are one box when their rows match, and
  // a complex region when they do not.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(4, 0, 8, 4);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
  EXPECT_EQ(SetRectRgn(b, 4, 0, 8, 5), true);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(a, a, a, RGN_DIFF), NULLREGION);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(RegionTest, OffsetMovesEveryPixel) {
  RandomRegions random(4242);
  for (int round = 0; round < 10; ++round) {
    Mask m;
    HRGN region = random.Make(&m);
    const int dx = random.Pick(-6, 6), dy = random.Pick(-6, 6);
    Mask moved;
    for (int y = kLow; y < kHigh; ++y)
      for (int x = kLow; x < kHigh; ++x)
        if (m.At(x, y) && x + dx >= kLow && x + dx < kHigh && y + dy >= kLow && y + dy < kHigh)
          moved.Set(x + dx, y + dy, true);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(OffsetRgn(region, dx, dy), KindOf(moved));
    EXPECT_TRUE(Holds(region, moved));
    DeleteObject(region);
  }
}

// A region excludes its right and bottom edges: what only touches them is
// outside.
TEST_F(RegionTest, PointsAndRectsAtTheEdges) {
  HRGN ring = CreateRectRgn(10, 10, 20, 20);
  HRGN hole = CreateRectRgn(13, 13, 17, 17);
  ASSERT_EQ(CombineRgn(ring, ring, hole, RGN_DIFF), COMPLEXREGION);
  struct Point {
    int x, y;
    bool in;
  };
  for (const Point &p : {Point{10, 10, true},
                         {19, 19, true},
                         {20, 10, false},
                         {10, 20, false},
                         {9, 15, false},
                         {15, 9, false},
                         {12, 15, true},
                         {13, 15, false},
                         {16, 16, false},
                         {17, 16, true}}) {
    EXPECT_EQ(PtInRegion(ring, p.x, p.y), p.in) << p.x << "," << p.y;
  }
  struct Rect {
    RECT r;
    bool in;
    const char *what;
  };
  const Rect rects[] = {
      {{20, 10, 30, 20}, false, "touching the right edge"},
      {{10, 20, 20, 30}, false, "touching the bottom edge"},
      {{0, 0, 10, 10}, false, "touching the top-left corner from outside"},
      {{0, 0, 11, 11}, true, "overlapping the top-left pixel"},
      {{19, 19, 25, 25}, true, "overlapping the bottom-right pixel"},
      {{13, 13, 17, 17}, false, "the hole exactly"},
      {{14, 14, 15, 15}, false, "inside the hole"},
      {{12, 13, 17, 17}, true, "the hole and one column of the ring"},
      {{0, 0, 40, 40}, true, "around it all"},
      {{15, 15, 15, 25}, false, "no width"},
      {{25, 25, 19, 19}, true, "reversed, over the bottom-right pixel"},
      {{17, 17, 13, 13}, false, "reversed, the hole"},
  };
  for (const Rect &c : rects) EXPECT_EQ(RectInRegion(ring, &c.r), c.in) << c.what;
  EXPECT_FALSE(RectInRegion(ring, nullptr));
  DeleteObject(ring);
  DeleteObject(hole);
}

// After the delete the handle names nothing, even when its slot holds a
// new region; handles of other objects are no regions.
TEST_F(RegionTest, StaleAndForeignHandlesAreRefused) {
  HRGN gone = CreateRectRgn(0, 0, 5, 5);
  ASSERT_NE(gone, 0u);
  ASSERT_TRUE(DeleteObject(gone));
  HRGN live = CreateRectRgn(0, 0, 5, 5);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_NE(live, gone);
  const RECT probe{0, 0, 5, 5};
  for (HRGN bad : {gone, HRGN(brush), HRGN(0), HRGN(0xFFFFFFFF), HRGN(live & 0xFFFF)}) {
    SCOPED_TRACE(bad);
    RECT box{7, 7, 7, 7};
    EXPECT_EQ(GetRgnBox(bad, &box), ERROR);
    EXPECT_EQ(box.left, 7) << "nothing written";
    EXPECT_EQ(OffsetRgn(bad, 1, 1), ERROR);
    EXPECT_FALSE(SetRectRgn(bad, 0, 0, 1, 1));
    EXPECT_FALSE(PtInRegion(bad, 1, 1));
    EXPECT_FALSE(RectInRegion(bad, &probe));
    EXPECT_EQ(CombineRgn(bad, live, live, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(live, bad, live, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(live, live, bad, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(live, bad, live, RGN_COPY), ERROR);
  }
  EXPECT_FALSE(DeleteObject(gone));
  for (int mode : {0, 6, -1, RGN_COPY + 100}) EXPECT_EQ(CombineRgn(live, live, live, mode), ERROR) << mode;
  Mask still = MaskOf(RECT{0, 0, 5, 5});
  EXPECT_TRUE(Holds(live, still)) << "refused calls leave the region alone";
  // RGN_COPY does not look at its second operand.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(copy, live, gone, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(Holds(copy, still));
  EXPECT_FALSE(CreateRectRgnIndirect(nullptr));
  DeleteObject(copy);
  DeleteObject(brush);
  DeleteObject(live);
}

// The boxes of a shape's spans come in any order and overlap.
TEST_F(RegionTest, SpanSetTakesUnsortedOverlappingBoxes) {
  RandomRegions random(9);
  for (int round = 0; round < 8; ++round) {
    gdi_detail::SpanSet spans;
    Mask want;
    for (int i = random.Pick(0, 40); i > 0; --i) {
      const RECT r = random.Rect();
      if (i % 2) {
        spans.AddRect(r.left, r.top, r.right, r.bottom);
        want = Combined(want, MaskOf(r), RGN_OR);
      } else {
        spans.Add(r.top, r.left, r.right);
        want = Combined(want, MaskOf(RECT{r.left, r.top, r.right, r.top + 1}), RGN_OR);
      }
    }
    const Region taken = spans.Take();
    EXPECT_TRUE(spans.Empty()) << "taking clears the set";
    EXPECT_TRUE(spans.Take().Empty());
    int wrong = 0;
    for (int y = kLow; y < kHigh; ++y)
      for (int x = kLow; x < kHigh; ++x) wrong += taken.Contains(x, y) != want.At(x, y);
    EXPECT_EQ(wrong, 0) << "round " << round;
    EXPECT_EQ(taken.Kind(), KindOf(want)) << "round " << round;
  }
}

// Regions compare by their pixels: operations that empty a region leave
// different extents behind, and the empty regions are still equal.
TEST_F(RegionTest, RegionValuesAreEqualWhenTheyHoldTheSamePixels) {
  Region apart(RECT{0, 0, 4, 4}), far(RECT{40, 50, 44, 54}), self(RECT{7, 7, 9, 9});
  apart.Intersect(Region(RECT{10, 10, 12, 12}));
  far.Intersect(Region(RECT{-30, -30, -20, -20}));
  self.Subtract(self);
  const Region empties[] = {Region(), Region(RECT{5, 5, 5, 9}), apart, far, self};
  for (const Region &a : empties)
    for (const Region &b : empties) EXPECT_TRUE(a == b);
  Region joined(RECT{0, 0, 4, 4});
  joined.Unite(Region(RECT{4, 0, 8, 4}));
  EXPECT_TRUE(joined == Region(RECT{0, 0, 8, 4}));
  EXPECT_FALSE(joined == Region(RECT{0, 0, 8, 5}));
  EXPECT_FALSE(joined == Region());
  EXPECT_FALSE(Region() == joined);
}

// Intersecting with a rect keeps the pixels both hold, whether the region
// is one box, several or none, and for rects that overlap, contain, touch
// or are reversed; an emptied region is empty in every way it is asked.
TEST_F(RegionTest, IntersectingWithARectKeepsWhatBothHold) {
  using region_picture::Picture;
  using region_picture::Rows;
  Region ell(RECT{0, 0, 4, 2});
  ell.Unite(Region(RECT{0, 2, 2, 5}));
  const struct {
    const char *what;
    Region region;
    RECT rect;
    std::string pixels;
  } cases[] = {
      {"a box cut", Region(RECT{1, 1, 6, 5}), RECT{3, 0, 8, 3},
       Rows({"........", "...###..", "...###..", "........", "........", "........"})},
      {"a box inside", Region(RECT{1, 1, 6, 5}), RECT{0, 0, 8, 6},
       Rows({"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"})},
      {"a box touched", Region(RECT{1, 1, 6, 5}), RECT{6, 1, 8, 5},
       Rows({"........", "........", "........", "........", "........", "........"})},
      {"a reversed rect", Region(RECT{1, 1, 6, 5}), RECT{5, 4, 2, 1},
       Rows({"........", "........", "........", "........", "........", "........"})},
      {"no pixels", Region(), RECT{0, 0, 8, 6},
       Rows({"........", "........", "........", "........", "........", "........"})},
      {"two boxes cut", ell, RECT{1, 1, 8, 4},
       Rows({"........", ".###....", ".#......", ".#......", "........", "........"})},
  };
  const RECT grid{0, 0, 8, 6};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Region cut(c.region);
    cut.IntersectRect(c.rect);
    EXPECT_EQ(Picture(cut, grid), c.pixels);
    Region general(c.region);
    general.Intersect(Region(c.rect));
    EXPECT_EQ(cut.Kind(), general.Kind());
    const RECT box = cut.Box(), generalBox = general.Box();
    EXPECT_EQ(std::tie(box.left, box.top, box.right, box.bottom),
              std::tie(generalBox.left, generalBox.top, generalBox.right, generalBox.bottom));
    int count = 0, generalCount = 0;
    cut.Boxes(&count);
    general.Boxes(&generalCount);
    EXPECT_EQ(count, generalCount);
    // What was cut takes more pixels as the general intersection does.
    cut.Unite(Region(RECT{7, 5, 8, 6}));
    general.Unite(Region(RECT{7, 5, 8, 6}));
    EXPECT_TRUE(cut == general);
    EXPECT_EQ(cut.Kind(), general.Kind());
  }
}

// A region set to a rect holds the rect's pixels and nothing of what it
// held before, whether that was nothing, one box or many; the operations
// after it see one box.
TEST_F(RegionTest, SettingARectReplacesWhatTheRegionHeld) {
  using region_picture::Picture;
  using region_picture::Rows;
  Region ell(RECT{0, 0, 4, 2});
  ell.Unite(Region(RECT{0, 2, 2, 5}));
  const struct {
    const char *what;
    Region before;
    RECT rect;
    std::string pixels;
  } cases[] = {
      {"nothing, then a box", Region(), RECT{1, 1, 4, 3},
       Rows({"........", ".###....", ".###....", "........", "........", "........"})},
      {"a box, then another", Region(RECT{0, 0, 8, 6}), RECT{5, 2, 7, 5},
       Rows({"........", "........", ".....##.", ".....##.", ".....##.", "........"})},
      {"two boxes, then one", ell, RECT{3, 3, 6, 4},
       Rows({"........", "........", "........", "...###..", "........", "........"})},
      {"a box, then a reversed rect", Region(RECT{0, 0, 8, 6}), RECT{6, 4, 2, 1},
       Rows({"........", "........", "........", "........", "........", "........"})},
      {"two boxes, then a flat rect", ell, RECT{2, 3, 7, 3},
       Rows({"........", "........", "........", "........", "........", "........"})},
  };
  const RECT grid{0, 0, 8, 6};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Region set(c.before);
    set.SetRect(c.rect);
    EXPECT_EQ(Picture(set, grid), c.pixels);
    const Region made(c.rect);
    EXPECT_EQ(Picture(made, grid), c.pixels);
    EXPECT_TRUE(set == made);
    int count = -1;
    set.Boxes(&count);
    EXPECT_EQ(count, set.Empty() ? 0 : 1);
    EXPECT_EQ(set.Kind(), set.Empty() ? NULLREGION : SIMPLEREGION);
    // A pixel added at the grid's corner: one more box, where the rect's
    // pixels were.
    set.Unite(Region(RECT{7, 5, 8, 6}));
    std::string more = c.pixels;
    more[more.size() - 2] = '#';
    EXPECT_EQ(Picture(set, grid), more);
    Region copy(set);
    copy.Subtract(Region(RECT{7, 5, 8, 6}));
    EXPECT_EQ(Picture(copy, grid), c.pixels);
  }
}

struct ShapeBox {
  int left, top, right, bottom, cornerWidth, cornerHeight;
};
constexpr ShapeBox kShapeBoxes[] = {
    {0, 0, 8, 8, 4, 4}, {3, 2, 10, 7, 3, 2},   {-5, -4, 6, 9, 20, 30}, {1, 1, 2, 2, 1, 1},
    {0, 0, 1, 6, 0, 0}, {10, 5, 41, 22, 9, 6}, {4, 4, 4, 9, 2, 2},     {0, 0, 16, 3, 5, 5},
};

const Region &RegionOf(HRGN handle) { return gdi_detail::Find<RegionObject>(handle)->region; }

// Elliptic and round regions hold what the fills of the same boxes cover,
// and a reversed box makes the same region as the box set right.
TEST_F(RegionTest, EllipticAndRoundRegionsAreTheFillsOfTheirBoxes) {
  for (const ShapeBox &s : kShapeBoxes) {
    SCOPED_TRACE(std::to_string(s.left) + "," + std::to_string(s.top) + "," + std::to_string(s.right) + "," +
                 std::to_string(s.bottom));
    const RECT box{s.left, s.top, s.right, s.bottom};
    HRGN ellipse = CreateEllipticRgn(s.left, s.top, s.right, s.bottom);
    HRGN reversed = CreateEllipticRgn(s.right, s.bottom, s.left, s.top);
    HRGN round = CreateRoundRectRgn(s.left, s.top, s.right, s.bottom, s.cornerWidth, s.cornerHeight);
    HRGN roundReversed = CreateRoundRectRgn(s.right, s.top, s.left, s.bottom, s.cornerWidth, s.cornerHeight);
    ASSERT_TRUE(ellipse && reversed && round && roundReversed);
    EXPECT_TRUE(RegionOf(ellipse) == gdi_detail::FillEllipse(box));
    EXPECT_TRUE(RegionOf(reversed) == gdi_detail::FillEllipse(box));
    EXPECT_TRUE(RegionOf(round) == gdi_detail::FillRoundRect(box, s.cornerWidth, s.cornerHeight));
    EXPECT_TRUE(RegionOf(roundReversed) == gdi_detail::FillRoundRect(box, s.cornerWidth, s.cornerHeight));
    EXPECT_EQ(RegionOf(ellipse).Empty(), s.left == s.right || s.top == s.bottom);
    for (HRGN h : {ellipse, reversed, round, roundReversed}) DeleteObject(h);
  }
  // Corner sizes count by their size, whatever their sign.
  HRGN negative = CreateRoundRectRgn(0, 0, 12, 9, -6, -4);
  EXPECT_TRUE(RegionOf(negative) == gdi_detail::FillRoundRect(RECT{0, 0, 12, 9}, 6, 4));
  DeleteObject(negative);
}
}  // namespace
}  // namespace region_test
