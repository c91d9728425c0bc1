// Menu-window placement in a work area, and the menu-window animation.
#include "ui/menus/menu_placement.h"

#include <gtest/gtest.h>

namespace {
// The edges the expected values come from: a margin of 4 leaves 4 to 1020 across, and a bottom of
// 736 down.
constexpr Rect kWork{0, 0, 740, 1024};  // top, left, bottom, right

struct PlaceCase {
  const char *what;
  Rect menu;
  // Read by the horizontal test alone; PlaceMenuVertically takes no such flag, so the vertical
  // cases leave it false.
  bool hot;
  Rect placed;
};

TEST(MenuPlacement, Horizontally) {
  // A plain menu past the right edge is shifted to end at 1020, so 950..1050 becomes 920..1020. A
  // hot one goes left by its width plus 2: 950 - 102 = 848. If either result is left of the work
  // area, the left edge becomes 0 without the margin and the width is kept, as 50 - 1052 does.
  const PlaceCase cases[] = {
      {"fits: stays", {10, 100, 60, 200}, false, {10, 100, 60, 200}},
      {"left edge too close moves 4 inside", {10, 1, 60, 101}, false, {10, 4, 60, 104}},
      {"left edge outside moves 4 inside", {10, -30, 60, 70}, false, {10, 4, 60, 104}},
      {"right edge past: moves left 4 inside", {10, 950, 60, 1050}, false, {10, 920, 60, 1020}},
      {"right edge exactly 4 inside: moves by 0", {10, 920, 60, 1020}, false, {10, 920, 60, 1020}},
      {"hot menus flip by width + 2", {10, 950, 60, 1050}, true, {10, 848, 60, 948}},
      {"wider than the work area: left edge stops at the work area", {10, 100, 60, 1300}, false, {10, 0, 60, 1200}},
      {"hot flip limited by the work area", {10, 50, 60, 1100}, true, {10, 0, 60, 1050}},
  };
  for (const PlaceCase &c : cases) {
    // Placement rewrites the rect in place, so each case works on a copy and the table stays
    // const.
    Rect r = c.menu;
    PlaceMenuHorizontally(&r, &kWork, c.hot);
    EXPECT_EQ(r.top, c.placed.top) << c.what;
    EXPECT_EQ(r.left, c.placed.left) << c.what;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.what;
    EXPECT_EQ(r.right, c.placed.right) << c.what;
  }
}

TEST(MenuPlacement, Vertically) {
  // Opening upwards puts the bottom at the old top: height 236 from 500 gives 264..500. Height 600
  // from 200 would start at -400, so the menu ends at 736 instead and starts at 136.
  const PlaceCase cases[] = {
      {"fits: stays", {100, 10, 300, 110}, false, {100, 10, 300, 110}},
      {"bottom exactly 4 inside does not fit: opens upwards", {500, 10, 736, 110}, false, {264, 10, 500, 110}},
      {"no room above: moves up until it fits", {200, 10, 800, 110}, false, {136, 10, 736, 110}},
      {"near the top edge: room above is not enough", {300, 10, 800, 110}, false, {236, 10, 736, 110}},
  };
  for (const PlaceCase &c : cases) {
    Rect r = c.menu;
    PlaceMenuVertically(&r, &kWork);
    EXPECT_EQ(r.top, c.placed.top) << c.what;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.what;
    EXPECT_EQ(r.left, c.placed.left) << c.what;
  }
}

TEST(MenuPlacement, SecondMonitorWorkArea) {
  // A work area that does not start at 0: the right-hand monitor.
  const Rect work{0, 1024, 768, 2304};
  // Left 1020 lies outside this work area, so the margin counts from its own left edge: 1024 + 4 =
  // 1028.
  Rect r{10, 1020, 60, 1120};
  PlaceMenuHorizontally(&r, &work, false);
  EXPECT_EQ(r.left, 1028);
  EXPECT_EQ(r.right, 1128);
}

TEST(MenuAnimation, FlagsBySystemAndSettings) {
  struct Case {
    bool noAnimation;
    // Major decides before minor: 3.51 gets no flags despite its high minor, and 6.0 still fades
    // despite its low one.
    int32 major, minor;
    bool animation, fade;
    int32 flags;
  } const cases[] = {
      {false, 5, 1, true, true, 16}, {false, 5, 1, true, false, 2}, {false, 5, 1, false, true, 0},
      {true, 5, 1, true, true, 0},   {false, 4, 10, true, true, 2}, {false, 4, 0, true, true, 0},
      {false, 3, 51, true, true, 0}, {false, 6, 0, true, true, 16},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(MenuAnimationFlagsFor(c.noAnimation, c.major, c.minor, c.animation, c.fade), c.flags)
        << c.noAnimation << " " << c.major << "." << c.minor << " " << c.animation << c.fade;
  }
  // The layer reports version 5.1 with animation and fade on: menus fade in.
  EXPECT_EQ(MenuAnimationFlags(), kMenuAnimateFade);
}
}  // namespace
