// The oval control shapes compared with pictures drawn by hand.
//
// An ellipse in a box covers, on each row, the pixels whose centres lie
// inside it; a pen of width 1 draws those of its pixels that have a side
// neighbour outside. An arc keeps the outline pixels whose centres lie,
// seen from the box's centre, between the rays through its two end points,
// counter-clockwise from the first; the end points are the box's points at
// the angles (0 at twelve o'clock, clockwise), truncated. Here the 8 x 8
// circle at (1, 1) has the outline
//   ..oooo..
//   .o....o.
//   o......o   (four rows)
//   .o....o.
//   ..oooo..
// and the bevel splits it at 45 degrees: the light half from (7, 2) round
// the top and left to (2, 7), the dark half the rest, dark on the two split
// pixels because it is drawn last.
#include <gtest/gtest.h>

#include "tests/draw/control_shapes_fixture.h"

namespace control_shapes_oval_golden_test {
using namespace control_shapes_fixture;

class ControlShapesOvalGoldenTest : public ShapeTest {};

struct OvalCase {
  const char *name;
  bool bw;
  uInt32 flags;
  const char *picture;
  const text_picture::Legend *legend;
};

const char *const kOvalRaised = R"(
    ..........
    ...LLLL...
    ..LffffD..
    .LffffffD.
    .LffffffD.
    .LffffffD.
    .LffffffD.
    ..DffffD..
    ...DDDD...
    ..........
)";

TEST_F(ControlShapesOvalGoldenTest, DrawOval) {
  const OvalCase kCases[] = {
      {"raised", false, 0, kOvalRaised, &Legend()},
      {"sunken", false, kShapeSunken, kOvalRaised, &SunkenLegend()},
      {"flat", false, kShapeFlat, R"(
          ..........
          ...bbbb...
          ..bbbbbb..
          .bbbbbbbb.
          .bbbbbbbb.
          .bbbbbbbb.
          .bbbbbbbb.
          ..bbbbbb..
          ...bbbb...
          ..........
      )",
       &Legend()},
      {"plain ring", false, kShapePlainRings, R"(
          ..........
          ...bbbb...
          ..bffffb..
          .bffffffb.
          .bffffffb.
          .bffffffb.
          .bffffffb.
          ..bffffb..
          ...bbbb...
          ..........
      )",
       &Legend()},
      // The ring moves in to the 6 x 6 circle at (2, 2), split the same way,
      // and the 8 x 8 circle is framed in black.
      {"black outline", false, kShapeBlackOutline, R"(
          ..........
          ...kkkk...
          ..kLLLLk..
          .kLffffDk.
          .kLffffDk.
          .kLffffDk.
          .kLffffDk.
          ..kDDDDk..
          ...kkkk...
          ..........
      )",
       &Legend()},
      // Black and white: the pattern pen's black arcs on the bottom right of
      // the 4 x 4 circle at (3, 3) (from 49 degrees through 164) and of the
      // 6 x 6 circle (from 45 through 180), then the outline.
      {"bw", true, 0, R"(
          ..........
          ...bbbb...
          ..bffffb..
          .bfffffkb.
          .bffffkkb.
          .bffffkkb.
          .bffkkfkb.
          ..bkkkkb..
          ...bbbb...
          ..........
      )",
       &Legend()},
  };
  for (const OvalCase &c : kCases) {
    DSetBW(c.bw);
    ClearArea(10, 10);
    const ShapeRequest request = Request(Rect{1, 1, 9, 9}, kBevel, kFill, c.flags, 1);
    DrawOval(&request);
    EXPECT_TRUE(Matches(c.name, 10, 10, c.picture, *c.legend));
  }
}

// The ring between the 10 x 10 circle at (1, 1) and the 6 x 6 one at
// (3, 3), filled by framing the 8 x 8 circle between them. The outer
// circle is light on its top-left half, the inner one on its bottom-right.
const char *const kOvalFrameRaised = R"(
    ............
    ....LLLL....
    ..LLffffLD..
    ..LfDDDDfD..
    .LfD....LfD.
    .LfD....LfD.
    .LfD....LfD.
    .LfD....LfD.
    ..LfLLLLfD..
    ..DDffffDD..
    ....DDDD....
    ............
)";

TEST_F(ControlShapesOvalGoldenTest, DrawOvalFrame) {
  const OvalCase kCases[] = {
      {"raised", false, 0, kOvalFrameRaised, &Legend()},
      {"sunken", false, kShapeSunken, kOvalFrameRaised, &SunkenLegend()},
      // Flat: the outer oval in the fill, the inner one in the bevel colour,
      // the bevel over both.
      {"flat", false, kShapeFlat, R"(
          ............
          ....LLLL....
          ..LLffffLD..
          ..LfDDDDfD..
          .LfDbbbbLfD.
          .LfDbbbbLfD.
          .LfDbbbbLfD.
          .LfDbbbbLfD.
          ..LfLLLLfD..
          ..DDffffDD..
          ....DDDD....
          ............
      )",
       &Legend()},
      {"plain rings", false, kShapePlainRings, R"(
          ............
          ....bbbb....
          ..bbffffbb..
          ..bfbbbbfb..
          .bfb....bfb.
          .bfb....bfb.
          .bfb....bfb.
          .bfb....bfb.
          ..bfbbbbfb..
          ..bbffffbb..
          ....bbbb....
          ............
      )",
       &Legend()},
      {"bw", true, 0, R"(
          ............
          ....bbbb....
          ..bbffffbb..
          ..bfbbbbfb..
          .bfb....bfb.
          .bfb....bfb.
          .bfb....bfb.
          .bfb....bfb.
          ..bfbbbbfb..
          ..bbffffbb..
          ....bbbb....
          ............
      )",
       &Legend()},
  };
  for (const OvalCase &c : kCases) {
    DSetBW(c.bw);
    ClearArea(12, 12);
    const ShapeRequest request = Request(Rect{1, 1, 11, 11}, kBevel, kFill, c.flags, 2);
    DrawOvalFrame(&request);
    EXPECT_TRUE(Matches(c.name, 12, 12, c.picture, *c.legend));
  }
}

// The right half of the 8 x 8 circle at (1, 1). The wedge is a pie in the
// 6 x 6 circle at (2, 2) from (6, 8) to (6, 2) (the end points of 0 and 180
// degrees step one pixel right): it keeps the pixels whose centres lie at
// least as far round as those points, so it reaches column 5 only on the
// middle rows. The light arc runs from (7, 2) to (6, 1), the dark one on
// from (7, 2) to (6, 9), and the rest of the rect stays open.
const char *const kHalfOvalRaised = R"(
    ..........
    ......L...
    ......fD..
    ......ffD.
    .....fffD.
    .....fffD.
    ......ffD.
    ......fD..
    ......D...
    ..........
)";

TEST_F(ControlShapesOvalGoldenTest, DrawHalfOval) {
  const OvalCase kCases[] = {
      {"raised", false, 0, kHalfOvalRaised, &Legend()},
      {"sunken", false, kShapeSunken, kHalfOvalRaised, &SunkenLegend()},
      // Flat: the pie of the whole circle; its radius from (6, 1) to the
      // centre pixel (5, 5) passes (5, 3).
      {"plain ring", false, kShapePlainRings, R"(
          ..........
          ......b...
          ......fb..
          ......ffb.
          .....fffb.
          .....fffb.
          ......ffb.
          ......fb..
          ......b...
          ..........
      )",
       &Legend()},
      {"flat", false, kShapeFlat, R"(
          ..........
          ......b...
          ......bb..
          .....bbbb.
          .....bbbb.
          .....bbbb.
          .....bbbb.
          ......bb..
          ......b...
          ..........
      )",
       &Legend()},
      // Black and white: the light arc in black, from 2 through 41 degrees on
      // the 4 x 4 circle and from 0 through 45 on the 6 x 6 one, then the
      // half outline.
      {"bw", true, 0, R"(
          ..........
          ......b...
          ......kb..
          .....kffb.
          .....fffb.
          .....fffb.
          ......ffb.
          ......fb..
          ......b...
          ..........
      )",
       &Legend()},
  };
  for (const OvalCase &c : kCases) {
    DSetBW(c.bw);
    ClearArea(10, 10);
    const ShapeRequest request = Request(Rect{1, 1, 9, 9}, kBevel, kFill, c.flags, 1, kShapeRight);
    DrawHalfOval(&request);
    EXPECT_TRUE(Matches(c.name, 10, 10, c.picture, *c.legend));
  }
}

// A 12 x 8 round rect at (1, 1): corners of diameter 4, so corner arcs on
// 4 x 4 circles, whose end points mostly meet or step past the outline:
// the light arcs keep (2, 1), (3, 1), (1, 2), (1, 3) top-left and (11, 1)
// top-right, the dark ones (12, 2) top-right and (2, 8) bottom-left (over
// the light arc's one pixel there) and nothing bottom-right. The edges:
// light up column 1 from row 6 to row 3 and along row 1 from column 3 to
// 10, dark down column 12 from row 3 to row 7 and along row 8 from 10 back
// to 3. The fill is the round rect one pixel in.
const char *const kRndRectRaised = R"(
    ..............
    ..LLLLLLLLLL..
    .L.ffffffff.D.
    .LffffffffffD.
    .LffffffffffD.
    .LffffffffffD.
    .LffffffffffD.
    ...ffffffff.D.
    ..DDDDDDDDD...
    ..............
)";

TEST_F(ControlShapesOvalGoldenTest, DrawRndRect) {
  const OvalCase kCases[] = {
      {"raised", false, 0, kRndRectRaised, &Legend()},
      {"sunken", false, kShapeSunken, kRndRectRaised, &SunkenLegend()},
      {"plain ring", false, kShapePlainRings, R"(
          ..............
          ..bbbbbbbbbb..
          .b.ffffffff.b.
          .bffffffffffb.
          .bffffffffffb.
          .bffffffffffb.
          .bffffffffffb.
          .b.ffffffff.b.
          ..bbbbbbbbbb..
          ..............
      )",
       &Legend()},
      // The ring 1 pixel in (its corner arcs like the outer ones, moved to
      // its corners), then the outer ring with its dark pieces black.
      {"black outline", false, kShapeBlackOutline, R"(
          ..............
          ..LLLLLLLLLL..
          .L.LLLLLLLL.k.
          .LLffffffffDk.
          .LLffffffffDk.
          .LLffffffffDk.
          .LfffffffffDk.
          ...DDDDDDDf.k.
          ..kkkkkkkkk...
          ..............
      )",
       &Legend()},
      {"flat", false, kShapeFlat, R"(
          ..............
          ..bbbbbbbbbb..
          .bbbbbbbbbbbb.
          .bbbbbbbbbbbb.
          .bbbbbbbbbbbb.
          .bbbbbbbbbbbb.
          .bbbbbbbbbbbb.
          .bbbbbbbbbbbb.
          ..bbbbbbbbbb..
          ..............
      )",
       &Legend()},
      // Black and white: the dark pieces of the rings 2 and 1 pixels in, in
      // black, then the round rect's outline.
      {"bw", true, 0, R"(
          ..............
          ..bbbbbbbbbb..
          .b.ffffffff.b.
          .bfffffffffkb.
          .bffffffffkkb.
          .bffffffffkkb.
          .bffkkkkkffkb.
          .b.kkkkkkkf.b.
          ..bbbbbbbbbb..
          ..............
      )",
       &Legend()},
  };
  for (const OvalCase &c : kCases) {
    DSetBW(c.bw);
    ClearArea(14, 10);
    const ShapeRequest request = Request(Rect{1, 1, 9, 13}, kBevel, kFill, c.flags, 1);
    DrawRndRect(&request);
    EXPECT_TRUE(Matches(c.name, 14, 10, c.picture, *c.legend));
  }
}

// A vertical 6 x 14 oblong at (1, 1): caps the 6 x 6 circles at (1, 1)
// and (1, 9), the middle rows 4 to 11. The bottom cap's half pie runs from
// (1, 13) to (7, 13) (the end points of 90 and 270 degrees step one row
// down), so on row 12 it keeps only columns 3 to 5.
const char *const kOblongRaised = R"(
    ........
    ..LLLL..
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    .LffffD.
    ...fff..
    .LffffD.
    ..DDDD..
    ........
)";

TEST_F(ControlShapesOvalGoldenTest, DrawOblong) {
  const OvalCase kCases[] = {
      {"raised", false, 0, kOblongRaised, &Legend()},
      {"sunken", false, kShapeSunken, kOblongRaised, &SunkenLegend()},
      {"plain ring", false, kShapePlainRings, R"(
          ........
          ..bbbb..
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          .bffffb.
          ...fff..
          .bffffb.
          ..bbbb..
          ........
      )",
       &Legend()},
      // The ring 1 pixel in, on 4 x 4 caps, then the outer ring all black.
      {"black outline", false, kShapeBlackOutline, R"(
          ........
          ..kkkk..
          .kfLLfk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          .kLffDk.
          ...fff..
          .kfDDfk.
          ..kkkk..
          ........
      )",
       &Legend()},
      {"flat", false, kShapeFlat, R"(
          ........
          ..bbbb..
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          .bbbbbb.
          ...bbb..
          .bbbbbb.
          ..bbbb..
          ........
      )",
       &Legend()},
      // Black and white: the dark pieces 2 and 1 pixels in (on 2 x 2 and
      // 4 x 4 caps, the right edges in columns 4 and 5), in black, then the
      // outline of the outer halves of the caps and of both long edges.
      {"bw", true, 0, R"(
          ........
          ..bbbb..
          .bffffb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          .bffkkb.
          ...kkf..
          .bfkkfb.
          ..bbbb..
          ........
      )",
       &Legend()},
  };
  for (const OvalCase &c : kCases) {
    DSetBW(c.bw);
    ClearArea(8, 16);
    const ShapeRequest request = Request(Rect{1, 1, 15, 7}, kBevel, kFill, c.flags, 1, kShapeDown);
    DrawOblong(&request);
    EXPECT_TRUE(Matches(c.name, 8, 16, c.picture, *c.legend));
  }
}

}  // namespace control_shapes_oval_golden_test
