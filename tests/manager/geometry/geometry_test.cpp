// Points and rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "zr/geometry.h"

namespace {

// Pins down the rounding, clamping and edge rules of the point and rectangle functions, for the
// 16-bit types and their 32-bit counterparts. The tests build shapes with two short helpers, which
// take values in field order (v before h, top before left), call functions that mostly write
// through a pointer, and compare 16-bit results with Same, whose failure message prints both
// values. Rectangles hold their top and left edges but not their bottom and right ones, and
// several results depend on that.
Rect R(int16 top, int16 left, int16 bottom, int16 right) { return Rect{top, left, bottom, right}; }
Point P(int16 v, int16 h) { return Point{v, h}; }

::testing::AssertionResult Same(const Rect &a, const Rect &b) {
  if (DEqualRect(&a, &b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << a.top << ", " << a.left << ", " << a.bottom << ", " << a.right
                                       << "} expected {" << b.top << ", " << b.left << ", " << b.bottom << ", "
                                       << b.right << "}";
}

::testing::AssertionResult Same(const Point &a, const Point &b) {
  if (a.v == b.v && a.h == b.h) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(v " << a.v << ", h " << a.h << ") expected (v " << b.v << ", h " << b.h
                                       << ")";
}

TEST(Geometry, PackedPointIsVInTheLowHalf) {
  const Point p = P(3, -2);
  uInt32 packed;
  static_assert(sizeof packed == sizeof p);
  __builtin_memcpy(&packed, &p, sizeof p);
  // 3 sits in the low half and -2, 0xFFFE as 16 bits, in the high half, as v is stored first on a
  // little-endian machine.
  EXPECT_EQ(packed, 0xFFFE0003u);
}

TEST(Geometry, PointArithmetic) {
  Point q = P(10, 20);
  DAddPt(P(1, 2), &q);
  EXPECT_TRUE(Same(q, P(11, 22)));
  DSubPt(P(20, 30), &q);
  EXPECT_TRUE(Same(q, P(-9, -8)));
  q = P(32767, 0);
  DAddPt(P(1, 0), &q);  // no clamping: wraps
  EXPECT_EQ(q.v, -32768);
  Point s = P(5, -5);
  DScalePt(&s, 0.5, 0.5);  // 2.5 and -2.5, half away from zero
  EXPECT_TRUE(Same(s, P(3, -3)));
  s = P(1000, 1000);
  DScalePt(&s, 100, -100);  // beyond 16 bits: the limits
  EXPECT_TRUE(Same(s, P(32767, -32768)));
  EXPECT_DOUBLE_EQ(DPtDistance(P(0, 0), P(3, 4)), 5.0);
  // Both differences are 65535, too large for 16 bits, and their squares exceed 32 bits when
  // added.
  EXPECT_DOUBLE_EQ(DPtDistance(P(-32768, -32768), P(32767, 32767)), std::sqrt(2.0) * 65535);
}

TEST(Geometry, PointsAndRectangles) {
  const Rect r = R(10, 20, 30, 60);  // height 20, width 40
  EXPECT_TRUE(DPtInRect(P(10, 20), &r));
  EXPECT_FALSE(DPtInRect(P(30, 20), &r));  // bottom edge
  EXPECT_FALSE(DPtInRect(P(10, 60), &r));  // right edge
  EXPECT_TRUE(DPtInRect(P(29, 59), &r));
  Point out;
  DPinRect(P(15, 100), &r, &out);
  EXPECT_TRUE(Same(out, P(15, 59)));
  DPinRect(P(-5, 0), &r, &out);
  EXPECT_TRUE(Same(out, P(10, 20)));
  Point cell;
  DPtToCell(P(10, 19), &r, &cell);  // one pixel left of the rectangle
  EXPECT_TRUE(Same(cell, P(0, -1)));
  DPtToCell(P(55, 100), &r, &cell);
  EXPECT_TRUE(Same(cell, P(2, 2)));
  // Cells round down, not toward zero: -21 / 20 gives -2 and -81 / 40 gives -3.
  DPtToCell(P(-11, -61), &r, &cell);
  EXPECT_TRUE(Same(cell, P(-2, -3)));
  Rect span;
  DPt2Rect(P(5, 50), P(1, -3), &span);
  EXPECT_TRUE(Same(span, R(1, -3, 5, 50)));
  Rect grow = r;
  // The bottom becomes 40 itself, so the added point is on the edge and DPtInRect would still
  // refuse it.
  DPtAndRect(P(40, 5), &grow);
  EXPECT_TRUE(Same(grow, R(10, 5, 40, 60)));
}

// A zero-sized rectangle would divide by zero: its cell size counts as 1.
TEST(Geometry, CellOfAZeroSizedRectangleDoesNotDivideByZero) {
  const Rect empty = R(10, 10, 10, 10);
  Point cell;
  DPtToCell(P(13, 7), &empty, &cell);
  EXPECT_TRUE(Same(cell, P(3, -3)));
}

TEST(Geometry, RotatePointsAboutAPoint) {
  Point p = P(10, 20);  // d = (v 5, h 10) from the centre
  // For true the offsets become v = old h and h = -old v, so (5, 10) turns into (10, -5); false
  // gives (-10, 5).
  RotatePtAboutPt(&p, P(5, 10), true);
  EXPECT_TRUE(Same(p, P(15, 5)));
  p = P(10, 20);
  RotatePtAboutPt(&p, P(5, 10), false);
  EXPECT_TRUE(Same(p, P(-5, 15)));
  LPoint lp = {100000, 200000};
  LRotatePtAboutPt(&lp, LPoint{0, 0}, true);
  EXPECT_EQ(lp.v, 200000);
  EXPECT_EQ(lp.h, -100000);
  const LPoint far = {-100000, 70000};
  LPtToPt(&far, &p);
  EXPECT_TRUE(Same(p, P(-32768, 32767)));
}

TEST(Geometry, SetAndMeasure) {
  Rect r;
  DSetRect(&r, 1, 2, 3, 4);  // left, top, right, bottom
  EXPECT_TRUE(Same(r, R(2, 1, 4, 3)));
  // Arguments are centre h, centre v, width, height. The left side is 100 - (11 >> 1) = 95 and the
  // right is 95 + 11 = 106, so an odd size puts the extra pixel after the centre.
  DSetRectCtr(&r, 100, 50, 11, 6);
  EXPECT_TRUE(Same(r, R(47, 95, 53, 106)));
  DSetRectCtr(&r, 0, 0, -3, -3);  // arithmetic shift: -3 >> 1 = -2
  EXPECT_TRUE(Same(r, R(2, 2, -1, -1)));
  const Rect wide = R(-32768, -32768, 32767, 32767);
  EXPECT_EQ(RectHeight(&wide), 65535);
  EXPECT_EQ(RectWidth(&wide), 65535);
  Point c;
  // The opposite sides add up to -1, and halving rounds down to -1, not to 0.
  RectCentroid(&wide, &c);
  EXPECT_TRUE(Same(c, P(-1, -1)));
  LRect lr;
  LSetRect(&lr, 2000000000, 0, 2100000000, 7);
  EXPECT_EQ(LRectHeight(&lr), 7);
  EXPECT_EQ(LRectWidth(&lr), 100000000);
  LPoint lc;
  LRectCentroid(&lr, &lc);  // the sum of the sides overflows 32 bits
  EXPECT_EQ(lc.h, 2050000000);
  EXPECT_EQ(lc.v, 3);
}

TEST(Geometry, MoveAndInset) {
  Rect r = R(0, 0, 100, 10000);
  // Sides are clamped one by one, so the rectangle can shrink: the right would be 40000 and stops
  // at 32767, leaving a width of 2767.
  DOffsetRect(&r, 30000, -5);
  EXPECT_TRUE(Same(r, R(-5, 30000, 95, 32767)));
  r = R(10, 10, 20, 20);
  DInsetRect(&r, 3, -2);
  EXPECT_TRUE(Same(r, R(8, 13, 22, 17)));
  LRect lr = {0, 0, 10, 10};
  LOffsetRect(&lr, 100000, -100000);
  EXPECT_EQ(lr.left, 100000);
  EXPECT_EQ(lr.bottom, -99990);
  Rect b = R(30000, 1, 2, 3);
  DAddRect(&b, &b);
  EXPECT_TRUE(Same(b, R(32767, 2, 4, 6)));
  Rect s = R(5, 5, 5, 5);
  const Rect a = R(1, 2, 3, 4);
  DSubRect(&a, &s);
  EXPECT_TRUE(Same(s, R(4, 3, 2, 1)));
  const Rect from = R(0, 0, 10, 10), to = R(5, -5, 20, 30000);
  Rect m = R(0, 30000, 1, 32000);
  // Nothing is multiplied here: each side moves by the difference of the matching sides of from
  // and to, so the top gains 5, the left loses 5 and the bottom gains 10. The right, 32000 +
  // 29990, is clamped.
  ScaleRect(&from, &to, &m);
  EXPECT_TRUE(Same(m, R(5, 29995, 11, 32767)));
}

TEST(Geometry, IntersectAndUnite) {
  const Rect a = R(0, 0, 10, 10), b = R(5, 5, 20, 20), touching = R(10, 0, 20, 10);
  Rect out;
  EXPECT_TRUE(DSectRect(&a, &b, &out));
  EXPECT_TRUE(Same(out, R(5, 5, 10, 10)));
  // Sharing an edge is not an overlap, but the output is written all the same.
  EXPECT_FALSE(DSectRect(&a, &touching, &out));
  EXPECT_TRUE(Same(out, R(10, 0, 10, 10)));  // zero height
  const Rect apart = R(50, 50, 60, 60);
  // The bottom and right would come to 10, before the top and left of 50, so they are raised to 50
  // and the result is empty instead of inverted.
  EXPECT_FALSE(DSectRect(&a, &apart, &out));
  EXPECT_TRUE(Same(out, R(50, 50, 50, 50)));
  EXPECT_TRUE(DSectRect(&a, &b, nullptr));
  Rect inPlace = a;
  EXPECT_TRUE(DSectRect(&inPlace, &b, &inPlace));
  EXPECT_TRUE(Same(inPlace, R(5, 5, 10, 10)));
  LRect la = {0, 0, 3000000, 3000000}, lb = {-5, 2000000, 4, 4000000}, lout;
  EXPECT_TRUE(LSectRect(&la, &lb, &lout));
  EXPECT_EQ(lout.left, 2000000);
  EXPECT_EQ(lout.bottom, 4);

  Rect u = b;
  const Rect empty = R(3, 3, 3, 9);
  // An empty rectangle adds nothing, wherever it lies; when the destination is the empty one it is
  // replaced outright.
  DUnionRect(&empty, &u);
  EXPECT_TRUE(Same(u, b));
  u = empty;
  DUnionRect(&a, &u);
  EXPECT_TRUE(Same(u, a));
  u = a;
  DUnionRect(&b, &u);
  EXPECT_TRUE(Same(u, R(0, 0, 20, 20)));
  EXPECT_TRUE(DEmptyRect(&empty));
  EXPECT_FALSE(DEmptyRect(&a));
  const LRect lempty = {0, 5, 10, 5};
  EXPECT_TRUE(LEmptyRect(&lempty));
  EXPECT_TRUE(LEqualRect(&la, &la));
  // out still holds the zero-sized rectangle from the call with apart, and the first argument is
  // tested against the second.
  EXPECT_TRUE(DRectInRect(&out, &apart));
  EXPECT_FALSE(DRectInRect(&b, &a));
}

TEST(Geometry, SharedCorners) {
  const Rect a = R(0, 0, 10, 10);
  const struct {
    Rect b;
    // Corner number, 1 for the bottom plus 2 for the right: top left 0, bottom left 1, top right
    // 2, bottom right 3. -1 means that no corner is shared.
    int32 expected;
  } cases[] = {{R(0, 0, 5, 5), 0}, {R(5, 0, 10, 5), 1}, {R(5, 5, 10, 10), 3}, {R(0, 5, 5, 10), 2},
               {R(1, 1, 9, 9), -1}};
  for (const auto &c : cases) EXPECT_EQ(DRectSharedCorner(&a, &c.b), c.expected);
  EXPECT_EQ(DRectSharedCorner(&a, nullptr), -1);
}

TEST(Geometry, PinAndCentre) {
  const Rect outer = R(0, 0, 100, 100);
  Rect r = R(90, 95, 110, 115);
  PinRectInRect(&outer, &r);
  EXPECT_TRUE(Same(r, R(80, 80, 100, 100)));
  r = R(-10, -20, 10, 0);
  PinRectInRect(&outer, &r);
  EXPECT_TRUE(Same(r, R(0, 0, 20, 20)));
  r = R(50, 50, 250, 70);  // taller than outer: top wins
  PinRectInRect(&outer, &r);
  EXPECT_TRUE(Same(r, R(0, 50, 200, 70)));
  const Rect small = R(30000, 30000, 30010, 30010);
  r = R(-32768, -32768, 32767, 32767);  // wider than any offset a 16-bit word holds
  PinRectInRect(&small, &r);
  EXPECT_EQ(r.left, 30000);
  EXPECT_EQ(r.top, 30000);
  r = R(10, 20, 15, 31);
  // Centres on the origin: height 5 gives -(5 >> 1) = -2 for the top, and width 11 gives -5 for
  // the left.
  CenterRect(&r);
  EXPECT_TRUE(Same(r, R(-2, -5, 3, 6)));
}

TEST(Geometry, MapPointsAndRectangles) {
  const Rect from = R(0, 0, 100, 100), to = R(0, 0, 10000, 50);
  Point p = P(200, 40);
  DMapPt(&p, &from, &to);
  // v maps to 200 * 10000 / 100 = 20000, which is held to 15000, well inside the 16-bit range.
  EXPECT_TRUE(Same(p, P(15000, 20)));  // 20000 clamped
  p = P(-7, -7);
  DMapPt(&p, &from, &to);
  EXPECT_TRUE(Same(p, P(-700, -3)));  // integer division truncates
  p = P(1, 1);
  DMapPt(&p, &from, nullptr);
  EXPECT_TRUE(Same(p, P(1, 1)));
  // The products need more than 32 bits: 60000 * 40000.
  const Rect big = R(-30000, -30000, 30000, 30000);
  p = P(10000, -10000);
  DMapPt(&p, &big, &big);
  EXPECT_TRUE(Same(p, P(10000, -10000)));

  Rect r = R(10, 10, 11, 30);
  const Rect shrink = R(0, 0, 10, 10);
  DMapRect(&r, &from, &shrink);  // height 1 maps to 0: kept at 1
  EXPECT_TRUE(Same(r, R(1, 1, 2, 3)));
  r = R(10, 10, 10, 30);
  // A source height of 0 stays 0; the minimum of 1 applies to sides that had a size.
  DMapRect(&r, &from, &shrink);
  EXPECT_TRUE(Same(r, R(1, 1, 1, 3)));
}

// Zero-sized source rectangles would divide by zero: every coordinate maps
// to the matching side of the target.
TEST(Geometry, MappingFromAZeroSizedRectangleDoesNotDivideByZero) {
  const Rect flat = R(5, 5, 5, 5), to = R(100, 200, 300, 400);
  Point p = P(17, -4);
  DMapPt(&p, &flat, &to);
  EXPECT_TRUE(Same(p, P(100, 200)));
  Rect r = R(1, 2, 3, 4);
  DMapRect(&r, &flat, &to);
  // The sides collapse onto 100 and 200, and the minimum size of 1 then yields 101 and 201.
  EXPECT_TRUE(Same(r, R(100, 200, 101, 201)));
}

TEST(Geometry, FitScaled) {
  const Rect reference = R(0, 0, 10, 20);
  Rect r = R(0, 0, 20, 40);  // k = 2
  FitScaledRect(&r, &reference);
  // The result is k - 1 times the reference, centred in the old rectangle: 10 by 20 inside 20 by
  // 40.
  EXPECT_TRUE(Same(r, R(5, 10, 15, 30)));
  r = R(0, 0, 50, 100);  // k = 5: 4 times the reference
  FitScaledRect(&r, &reference);
  EXPECT_TRUE(Same(r, R(5, 10, 45, 90)));
  r = R(0, 0, 50, 100);
  const Rect line = R(0, 0, 0, 20);  // zero height: the width decides
  FitScaledRect(&r, &line);
  EXPECT_TRUE(Same(r, R(25, 10, 25, 90)));
}

TEST(Geometry, FitAspect) {
  const Rect frame = R(0, 0, 100, 200);
  Rect out;
  const Rect fits = R(0, 0, 10, 20);
  FitRectAspect(&fits, &frame, &out);
  // A shape that fits is centred without being enlarged.
  EXPECT_TRUE(Same(out, R(45, 90, 55, 110)));
  const Rect wide = R(0, 0, 100, 1000);  // width overflows more
  FitRectAspect(&wide, &frame, &out);
  EXPECT_TRUE(Same(out, R(40, 0, 60, 200)));
  const Rect tall = R(0, 0, 400, 100);
  FitRectAspect(&tall, &frame, &out);
  EXPECT_TRUE(Same(out, R(0, 88, 100, 113)));
  const Rect sliver = R(0, 0, 1, 5000);
  FitRectAspect(&sliver, &frame, &out);  // at least 2 each way
  EXPECT_EQ(RectHeight(&out), 2);
  EXPECT_EQ(RectWidth(&out), 200);
  const Rect empty = R(0, 0, 0, 0);
  FitRectAspect(&wide, &empty, &out);
  EXPECT_EQ(RectHeight(&out), 2);
  EXPECT_EQ(RectWidth(&out), 2);
}

TEST(Geometry, QuarterTurns) {
  Rect r = R(0, 0, 10, 30);
  RotateRect90(&r);
  // The centre (v 5, h 15) stays and the sizes swap, giving height 30 and width 10.
  EXPECT_TRUE(Same(r, R(-10, 10, 20, 20)));
  r = R(0, 10, 10, 30);  // centre (v 5, h 20)
  RotateRectAboutPt(&r, P(0, 0), true);  // centre to (h -5, v 20)
  EXPECT_TRUE(Same(r, R(10, -10, 30, 0)));
  r = R(0, 10, 10, 30);
  RotateRectAboutPt(&r, P(0, 0), false);  // centre to (h 5, v -20)
  EXPECT_TRUE(Same(r, R(-30, 0, -10, 10)));
  LRect lr = {0, 0, 10, 30};
  LRotateRect90(&lr);
  EXPECT_EQ(lr.top, -10);
  EXPECT_EQ(lr.left, 10);
  EXPECT_EQ(lr.bottom, 20);
  EXPECT_EQ(lr.right, 20);
  lr = {0, 1000000, 10, 1000020};
  LRotateRectAboutPt(&lr, LPoint{0, 0}, true);
  EXPECT_EQ(lr.left, -10);
  EXPECT_EQ(lr.top, 1000000);
  EXPECT_EQ(lr.bottom, 1000020);
}

TEST(Geometry, WidenAndNarrow) {
  const LRect lr = {-40000, 5, 40000, 32768};
  Rect r;
  LRectToRect(&lr, &r);
  EXPECT_TRUE(Same(r, R(-32768, 5, 32767, 32767)));
  LRect back;
  // Widening is exact, but it cannot bring back what clamping cut off: -40000 returns as -32768.
  RectToLRect(&r, &back);
  EXPECT_EQ(back.top, -32768);
  EXPECT_EQ(back.right, 32767);
}

}  // namespace
