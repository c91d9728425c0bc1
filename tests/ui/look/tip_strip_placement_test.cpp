// Where a tip strip of 30 x 12 goes beside its anchor, in a work area of
// (3, 3) to (1021, 765). Each row's expected rect is worked out by hand:
// the side places are centred 20 below the reference's middle (less with a
// short keep-clear rect), the others 10 off the anchor; a place pushed
// onto the anchor does not count; a side place is passed over for below
// or above when they are less than 45 away.
#include "ui/look/tip_strip_placement.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace tip_strip_placement_test {

// Rects as (left, top, right, bottom), the order they are worked in.
using Box = std::array<int32, 4>;
Rect RectOf(const Box &b) { return Rect{int16(b[1]), int16(b[0]), int16(b[3]), int16(b[2])}; }
Box BoxOf(const Rect &r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr Box kWork{3, 3, 1021, 765};

TEST(TipStripPlacementTest, PlacesFollowTheRules) {
  const struct {
    const char *what;
    Box anchor;
    std::optional<Box> keepClear;
    Box expected;
  } rows[] = {
      // Sides 11 away (the reference is narrowed by 1), below and above 10:
      // below is nearer than the left, above only as near as below.
      {"in the open: below", {200, 100, 260, 120}, {}, {215, 130, 245, 142}},
      // The left place is pushed right to x 3 and stays clear of the anchor
      // (it lies below it), nearest at -32; below, 10 away, beats it.
      {"left edge, short anchor: below", {0, 100, 40, 120}, {}, {5, 130, 35, 142}},
      // A full-height anchor at the left edge: left, below and above are
      // pushed onto it; the right place, centred 20 below its middle.
      {"left edge, full height: right", {0, 0, 40, 768}, {}, {50, 398, 80, 410}},
      // At the bottom, below is pushed up onto the anchor; above (10) is
      // nearer than either side (11).
      {"bottom edge: above", {200, 740, 260, 765}, {}, {215, 718, 245, 730}},
      // Keep-clear (236, 758) to (248, 765), 7 high: sides centred 17 below
      // its middle 761, pushed up to 753..765. Right 22 away, left 46,
      // above 68, below on the anchor: right.
      {"bottom edge, keep-clear: right", {200, 700, 260, 765}, Box{236, 758, 248, 765}, {270, 753, 300, 765}},
      // Keep-clear (10, 120) to (26, 140): left pushed onto the anchor,
      // right 24 away, below and above 30: right is nearest, but below is
      // under 45 away and wins.
      {"left edge, keep-clear: below under 45", {0, 100, 40, 160}, Box{10, 120, 26, 140}, {3, 170, 33, 182}},
      // Nothing leaves an anchor over the whole screen uncovered: centred
      // on the anchor's middle (512, 384).
      {"fallback", {0, 0, 1024, 768}, {}, {497, 378, 527, 390}},
  };
  for (const auto &row : rows) {
    const Rect keepClear = row.keepClear ? RectOf(*row.keepClear) : Rect{};
    const Rect placed =
        TipStripPlacement(12, 30, RectOf(row.anchor), row.keepClear ? &keepClear : nullptr, RectOf(kWork));
    EXPECT_EQ(BoxOf(placed), row.expected) << row.what;
  }
}

}  // namespace tip_strip_placement_test
