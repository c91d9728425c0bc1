// The rectangular control shapes drawn on colour and black-and-white
// ports, compared with pictures drawn by hand: bevels raised, sunken, flat,
// as plain rings, with a black outline and an extra dark ring, dividers,
// the rectangular ring, and a tab pane's darkened body.
//
// The colour rects are 10 x 8 at (1, 1) with two bevel rings: the light
// edges are right-angled lines drawn up the left and then along the top,
// the dark ones down the right and then back along the bottom, so the dark
// lines cover the light ones where they cross.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/draw/control_shapes_fixture.h"

namespace control_shapes_rect_golden_test {
using namespace control_shapes_fixture;

class ControlShapesRectGoldenTest : public ShapeTest {};

constexpr Rect kColourRect{1, 1, 9, 11};
constexpr int kColourW = 12, kColourH = 10;
constexpr Rect kBWRect{1, 1, 11, 13};
constexpr int kBWW = 14, kBWH = 12;

const char *const kRaised = R"(
    ............
    .LLLLLLLLLb.
    .LLLLLLLLDD.
    .LLffffffDD.
    .LLffffffDD.
    .LLffffffDD.
    .LLffffffDD.
    .LDDDDDDDDD.
    .bDDDDDDDDD.
    ............
)";
const char *const kFlat = R"(
    ............
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    ............
)";
// Two frames grown from the filled inner rect.
const char *const kPlainRings = R"(
    ............
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbffffffbb.
    .bbffffffbb.
    .bbffffffbb.
    .bbffffffbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    ............
)";
// The rings one pixel in, over the fill's edge, and a black frame outside.
const char *const kBlackOutline = R"(
    ............
    .kkkkkkkkkk.
    .kLLLLLLLbk.
    .kLLLLLLDDk.
    .kLLffffDDk.
    .kLLffffDDk.
    .kLDDDDDDDk.
    .kbDDDDDDDk.
    .kkkkkkkkkk.
    ............
)";
// A third dark ring, over the fill's right column and bottom row.
const char *const kDarkRingMore = R"(
    ............
    .LLLLLLLLLb.
    .LLLLLLLDDD.
    .LLfffffDDD.
    .LLfffffDDD.
    .LLfffffDDD.
    .LDDDDDDDDD.
    .LDDDDDDDDD.
    .bDDDDDDDDD.
    ............
)";
// Dark at the centre column 6, light left of it, down to bottom - 2.
const char *const kVerticalDivider = R"(
    ............
    .LLLLLDLLLb.
    .LLLLLDLLDD.
    .LLffLDffDD.
    .LLffLDffDD.
    .LLffLDffDD.
    .LLffLDffDD.
    .LDDDLDDDDD.
    .bDDDDDDDDD.
    ............
)";
// Plain rings take one line in the bevel colour at the centre row 5, out
// to right - 1.
const char *const kPlainHorizontalDivider = R"(
    ............
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    .bbffffffbb.
    .bbffffffbb.
    .bbbbbbbbbb.
    .bbffffffbb.
    .bbbbbbbbbb.
    .bbbbbbbbbb.
    ............
)";

// Black and white, 12 x 10 at (1, 1). The dither is the grey pattern pen's
// own black and white (a patterned pen keeps its colours on a pixel port):
// black where x + y is odd, white elsewhere.
// No rings: the outline, and one dither L up the right and along the bottom.
const char *const kBWNoRings = R"(
    ..............
    .bbbbbbbbbbbb.
    .bfffffffffkb.
    .bfffffffff.b.
    .bfffffffffkb.
    .bfffffffff.b.
    .bfffffffffkb.
    .bfffffffff.b.
    .bfffffffffkb.
    .bk.k.k.k.k.b.
    .bbbbbbbbbbbb.
    ..............
)";
// 0x3000, one ring: the fill under the whole rect and two dither Ls down
// the left and along the top.
const char *const kBWFillUnderTopLeft = R"(
    ..............
    .bbbbbbbbbbbb.
    .b.k.k.k.k.kb.
    .bk.k.k.k.kfb.
    .b.kffffffffb.
    .bk.ffffffffb.
    .b.kffffffffb.
    .bk.ffffffffb.
    .b.kffffffffb.
    .bkfffffffffb.
    .bbbbbbbbbbbb.
    ..............
)";
const char *const kBWFlat = R"(
    ..............
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    .bbbbbbbbbbbb.
    ..............
)";
const char *const kBWPlainRing = R"(
    ..............
    .bbbbbbbbbbbb.
    .bffffffffffb.
    .bffffffffffb.
    .bffffffffffb.
    .bffffffffffb.
    .bffffffffffb.
    .bffffffffffb.
    .bffffffffffb.
    .bffffffffffb.
    .bbbbbbbbbbbb.
    ..............
)";

struct RectCase {
  const char *name;
  bool bw;
  uInt32 flags;
  int32 bevelWidth;
  uInt32 divider;
  const char *picture;
  const text_picture::Legend *legend;
};

TEST_F(ControlShapesRectGoldenTest, DrawRect) {
  const RectCase kCases[] = {
      {"raised", false, 0, 2, 0, kRaised, &Legend()},
      {"sunken", false, kShapeSunken, 2, 0, kRaised, &SunkenLegend()},
      {"flat", false, kShapeFlat, 2, 0, kFlat, &Legend()},
      {"plain rings", false, kShapePlainRings, 2, 0, kPlainRings, &Legend()},
      {"black outline", false, kShapeBlackOutline, 2, 0, kBlackOutline, &Legend()},
      {"a dark ring more", false, kShapeDarkRingMore, 2, 0, kDarkRingMore, &Legend()},
      {"vertical divider", false, 0, 2, kShapeVertical, kVerticalDivider, &Legend()},
      {"plain horizontal divider", false, kShapePlainRings, 2, 1, kPlainHorizontalDivider, &Legend()},
      {"colour ports ignore the black-and-white flat flag", false, kShapeFlatBW, 2, 0, kRaised, &Legend()},
      {"bw without rings", true, 0, 0, 0, kBWNoRings, &Legend()},
      {"bw fill under, shading top-left", true, kShapeFillUnderBevelBW, 1, 0, kBWFillUnderTopLeft, &Legend()},
      {"bw flat", true, kShapeFlatBW, 1, 0, kBWFlat, &Legend()},
      {"bw plain ring", true, kShapePlainRingsBW, 1, 0, kBWPlainRing, &Legend()},
      {"bw ignores the colour flat flag and black outline", true, kShapeFlat | kShapeBlackOutline, 0, 0, kBWNoRings,
       &Legend()},
  };
  for (const RectCase &c : kCases) {
    DSetBW(c.bw);
    const int w = c.bw ? kBWW : kColourW, h = c.bw ? kBWH : kColourH;
    ClearArea(w, h);
    const ShapeRequest request = Request(c.bw ? kBWRect : kColourRect, kBevel, kFill, c.flags, c.bevelWidth, c.divider);
    const ShapeRequest asked = request;
    DrawRect(&request);
    EXPECT_TRUE(Matches(c.name, w, h, c.picture, *c.legend));
    EXPECT_EQ(std::memcmp(&request, &asked, sizeof asked), 0) << c.name << ": the request is left as it was";
  }
}

// The ring between the rect and the rect inset by 2: a one-pixel bevel on
// both edges of the ring, whatever the width.
const char *const kFrameRaised = R"(
    ............
    .LLLLLLLLLb.
    .LffffffffD.
    .LfDDDDDbfD.
    .LfD....LfD.
    .LfD....LfD.
    .LfbLLLLLfD.
    .LffffffffD.
    .bDDDDDDDDD.
    ............
)";
// Flat: the outer rect in the fill, the inner one in the bevel colour, and
// the bevel over them.
const char *const kFrameFlat = R"(
    ............
    .LLLLLLLLLb.
    .LffffffffD.
    .LfDDDDDbfD.
    .LfDbbbbLfD.
    .LfDbbbbLfD.
    .LfbLLLLLfD.
    .LffffffffD.
    .bDDDDDDDDD.
    ............
)";
const char *const kFrameOutlines = R"(
    ............
    .bbbbbbbbbb.
    .bffffffffb.
    .bfbbbbbbfb.
    .bfb....bfb.
    .bfb....bfb.
    .bfbbbbbbfb.
    .bffffffffb.
    .bbbbbbbbbb.
    ............
)";

TEST_F(ControlShapesRectGoldenTest, DrawRectFrame) {
  const RectCase kCases[] = {
      {"raised", false, 0, 2, 0, kFrameRaised, &Legend()},
      {"sunken", false, kShapeSunken, 2, 0, kFrameRaised, &SunkenLegend()},
      {"flat", false, kShapeFlat, 2, 0, kFrameFlat, &Legend()},
      {"plain rings", false, kShapePlainRings, 2, 0, kFrameOutlines, &Legend()},
      {"bw", true, 0, 2, 0, kFrameOutlines, &Legend()},
  };
  for (const RectCase &c : kCases) {
    DSetBW(c.bw);
    ClearArea(kColourW, kColourH);
    const ShapeRequest request = Request(kColourRect, kBevel, kFill, c.flags, c.bevelWidth);
    DrawRectFrame(&request);
    EXPECT_TRUE(Matches(c.name, kColourW, kColourH, c.picture, *c.legend));
  }
}

// Style 5 fills with the fill's dark variant at 0.35: 0.65 of 0x33, 0x66
// and 0xCC is 33.15, 66.3 and 132.6, truncated 0x21, 0x42, 0x84; a
// transparent fill becomes 0xEEEEEE.
TEST_F(ControlShapesRectGoldenTest, DrawTabPaneRectDarkensStyleFive) {
  const text_picture::Legend darkened{{'.', kBackground}, {'f', 0x214284}, {'b', kBevel}, {'L', kLight}, {'D', kDark}};
  const text_picture::Legend eeee{{'.', kBackground}, {'f', 0xEEEEEE}, {'b', kBevel}, {'L', kLight}, {'D', kDark}};
  const struct {
    const char *name;
    DColor fill;
    int32 style;
    const text_picture::Legend *legend;
  } kCases[] = {
      {"style 5", kFill, 5, &darkened},
      {"style 5, transparent fill", kDTransparent, 5, &eeee},
      {"style 4 keeps the fill", kFill, 4, &Legend()},
  };
  for (const auto &c : kCases) {
    ClearArea(kColourW, kColourH);
    const Rect rect = At(kColourRect.top, kColourRect.left, kColourRect.bottom, kColourRect.right);
    DrawTabPaneRect(&rect, kBevel, c.fill, 0, 2, 0, c.style);
    EXPECT_TRUE(Matches(c.name, kColourW, kColourH, kRaised, *c.legend));
  }
}

}  // namespace control_shapes_rect_golden_test
