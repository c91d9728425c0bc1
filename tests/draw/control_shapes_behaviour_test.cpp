// Control shapes checked by what their pixels must share rather than by
// pictures: an oblong with no long side is exactly the oval, a transparent
// bevel leaves only the fill and a transparent fill only the bevel, flat
// shapes do not depend on the fill, and a flat rect frame fills its whole
// rect.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/draw/control_shapes_fixture.h"

namespace control_shapes_behaviour_test {
using namespace control_shapes_fixture;

class ControlShapesBehaviourTest : public ShapeTest {
 protected:
  static constexpr int kW = 16, kH = 14;
  static constexpr Rect kShapeRect{1, 1, 13, 15};  // 14 x 12

  // The area's pixels after drawing on a cleared area.
  std::vector<uint32_t> Drawn(void (*shape)(const ShapeRequest *), const ShapeRequest &request) {
    ClearArea(kW, kH);
    shape(&request);
    return draw_fixture::ReadPixels(0, 0, kW, kH);
  }
  static std::set<uint32_t> ColoursOf(const std::vector<uint32_t> &pixels) {
    return std::set<uint32_t>(pixels.begin(), pixels.end());
  }
};

struct NamedShape {
  const char *name;
  void (*draw)(const ShapeRequest *);
};
const NamedShape kFilledShapes[] = {
    {"DrawRect", DrawRect},       {"DrawOval", DrawOval},     {"DrawHalfOval", DrawHalfOval},
    {"DrawRndRect", DrawRndRect}, {"DrawOblong", DrawOblong},
};

// A shape whose long side is no longer than its short side is drawn as the
// oval, whatever the flags and on either kind of port.
TEST_F(ControlShapesBehaviourTest, AnOblongWithoutALongSideIsTheOval) {
  const struct {
    const char *what;
    Rect rect;
    bool bw;
    uInt32 flags, direction;
    int32 bevelWidth;
  } kCases[] = {
      {"square, raised", {1, 1, 13, 13}, false, 0, 0, 2},
      {"square, vertical, sunken with an outline",
       {1, 1, 13, 13},
       false,
       kShapeSunken | kShapeBlackOutline,
       kShapeDown,
       2},
      {"square, plain rings", {1, 1, 13, 13}, false, kShapePlainRings, 0, 1},
      {"square, flat", {1, 1, 13, 13}, false, kShapeFlat, kShapeUp, 1},
      {"square, black and white, shaded top-left", {1, 1, 13, 13}, true, kShapeShadeTopLeftBW, 0, 1},
      {"horizontal but taller than wide", {1, 1, 13, 9}, false, 0, 0, 1},
      {"vertical but wider than tall", {1, 1, 9, 13}, false, 0, kShapeUp, 1},
  };
  for (const auto &c : kCases) {
    DSetBW(c.bw);
    const ShapeRequest request = Request(c.rect, kBevel, kFill, c.flags, c.bevelWidth, c.direction);
    const std::vector<uint32_t> oblong = Drawn(DrawOblong, request);
    const std::vector<uint32_t> oval = Drawn(DrawOval, request);
    EXPECT_EQ(oblong, oval) << c.what;
    EXPECT_GT(ColoursOf(oval).size(), 1u) << c.what << ": something is drawn";
  }
}

TEST_F(ControlShapesBehaviourTest, ATransparentBevelLeavesOnlyTheFill) {
  std::vector<NamedShape> shapes(std::begin(kFilledShapes), std::end(kFilledShapes));
  shapes.push_back({"DrawRectFrame", DrawRectFrame});
  shapes.push_back({"DrawOvalFrame", DrawOvalFrame});
  for (const bool bw : {false, true})
    for (const NamedShape &shape : shapes) {
      DSetBW(bw);
      const ShapeRequest request = Request(kShapeRect, kDTransparent, kFill, 0, 3, kShapeRight);
      const std::set<uint32_t> colours = ColoursOf(Drawn(shape.draw, request));
      EXPECT_EQ(colours, (std::set<uint32_t>{kBackground, kFill})) << shape.name << (bw ? " (bw)" : "");
    }
}

// Transparent would paint black if it reached a pen; the fill is not drawn.
TEST_F(ControlShapesBehaviourTest, ATransparentFillLeavesOnlyTheBevel) {
  std::vector<NamedShape> shapes(std::begin(kFilledShapes), std::end(kFilledShapes));
  shapes.push_back({"DrawRectFrame", DrawRectFrame});
  shapes.push_back({"DrawOvalFrame", DrawOvalFrame});
  for (const NamedShape &shape : shapes) {
    const ShapeRequest request = Request(kShapeRect, kBevel, kDTransparent, 0, 2, kShapeRight);
    const std::set<uint32_t> colours = ColoursOf(Drawn(shape.draw, request));
    EXPECT_TRUE(colours.count(kLight) && colours.count(kDark)) << shape.name << ": both edges are drawn";
    for (const uint32_t colour : colours)
      EXPECT_TRUE(colour == kBackground || colour == kBevel || colour == kLight || colour == kDark)
          << shape.name << std::hex << ": 0x" << colour;
  }
}

TEST_F(ControlShapesBehaviourTest, FlatShapesIgnoreTheFill) {
  for (const bool bw : {false, true})
    for (const NamedShape &shape : kFilledShapes) {
      DSetBW(bw);
      const uInt32 flat = bw ? kShapeFlatBW : kShapeFlat;
      const std::vector<uint32_t> one = Drawn(shape.draw, Request(kShapeRect, kBevel, kFill, flat, 2, kShapeRight));
      const std::vector<uint32_t> other =
          Drawn(shape.draw, Request(kShapeRect, kBevel, kDTransparent, flat, 2, kShapeRight));
      EXPECT_EQ(one, other) << shape.name << (bw ? " (bw)" : "");
      EXPECT_EQ(ColoursOf(one), (std::set<uint32_t>{kBackground, kBevel})) << shape.name << (bw ? " (bw)" : "");
    }
}

// Flat, with no bevel colour: the outer rect in the fill and nothing else.
TEST_F(ControlShapesBehaviourTest, AFlatRectFramePaintsItsOuterRectInTheFill) {
  for (const bool bw : {false, true}) {
    DSetBW(bw);
    ClearArea(8, 7);
    const ShapeRequest request = Request(Rect{1, 1, 6, 7}, kDTransparent, kFill, bw ? kShapeFlatBW : kShapeFlat, 2);
    DrawRectFrame(&request);
    EXPECT_TRUE(Matches(bw ? "bw" : "colour", 8, 7, R"(
        ........
        .ffffff.
        .ffffff.
        .ffffff.
        .ffffff.
        .ffffff.
        ........
    )"));
  }
}

}  // namespace control_shapes_behaviour_test
