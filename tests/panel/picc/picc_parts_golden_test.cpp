// The classic control parts compared with text pictures drawn by hand
// from their drawing rules: the toggle lever in its six directions (up and
// down on a black-and-white port too), square pushes at their three
// depths, square LEDs lit and unlit with the highlight and with the rays,
// the round LED unlit, the round push at its three depths, the half
// oval, the diamond flat and plain, and the document, path, tag and refnum
// glyphs.
//
// The shapes underneath follow the drawing manager's rules: a raised box of
// one ring is light up its left and along its top, dark down its right and
// along its bottom, its two far corners in the edge colour; a polygon
// painted with the normal pen covers its outline too; lines keep both end
// pixels. The 6 x 6 circle covers its rows' pixels whose centres lie inside
// it:
//   .oooo.
//   oooooo   (four rows)
//   .oooo.
// and, raised, its top-left half is light and its bottom-right half dark.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/panel/picc/picc_fixture.h"
#include "tests/panel/picc/picc_part_pictures.h"

namespace picc_parts_golden_test {
using namespace picc_fixture;
using namespace picc_part_pictures;

const text_picture::Legend &PartsLegend();

class PiccPartsGoldenTest : public PiccDrawTest {
 public:
  static ::testing::AssertionResult Shows(const char *name, int width, int height, const char *picture) {
    return Matches(name, width, height, picture, PartsLegend());
  }
};

// The edge colour's darker shade again (0x404040 halved) and the fill's
// half tones and light colour.
constexpr DColor kDarker = 0x202020, kFillLighter = 0xA0C0E0, kFillDarker = 0x204060, kFillLight = 0x9FBFDF;

const text_picture::Legend &PartsLegend() {
  static const text_picture::Legend legend{{'.', kBackground}, {'f', kFill},   {'b', kEdge},        {'L', kLight},
                                           {'D', kDark},       {'E', kDarker}, {'H', kFillLighter}, {'S', kFillDarker},
                                           {'G', kFillLight},  {'k', kBlack}};
  return legend;
}

// A picture's rows and columns exchanged: a horizontal lever is the
// vertical one drawn across (its axes swap, and the light top-left of its
// raised base maps onto itself).
std::string Transposed(const char *picture) {
  std::vector<std::string> rows;
  std::string row;
  for (const char *p = picture; *p; ++p) {
    if (*p == '\n') {
      if (!row.empty()) rows.push_back(row);
      row.clear();
    } else if (*p != ' ') {
      row += *p;
    }
  }
  if (!row.empty()) rows.push_back(row);
  std::string out = "\n";
  for (size_t c = 0; c < rows[0].size(); ++c) {
    for (const std::string &r : rows) out += r[c];
    out += '\n';
  }
  return out;
}

// A toggle 15 x 15 at (1, 1); its up lever is kToggleUp.

// Down: the shaft from the centre row to row 14 in the fill, outlined in
// the edge's dark colour; the cap over rows 14 and 15 in the fill's darker
// half tone, outlined in the darker shade again.
const char *const kToggleDown = R"(
    .................
    .................
    .................
    .................
    .................
    ......LLLL.......
    .....LffffD......
    .....LffffD......
    .....LfDDDD......
    .....LDfffD......
    .....DfffffD.....
    ....DfffffffD....
    ...DfffffffffD...
    ..DfffffffffffD..
    .bEEEEEEEEEEEEEb.
    ..EEEEEEEEEEEEE..
    .................
)";

// Across (0xc0000): a bar over rows 7 and 8, the full width. Two rows are
// too few for a bevel (the bevel is held to 0 for a side of 3 or less), so
// the bar is colour 2 with the edge colour at the two corners where light
// would meet dark.
const char *const kToggleBar = R"(
    .................
    .................
    .................
    .................
    .................
    ......LLLL.......
    .....LffffD......
    .ffffffffffffffb.
    .bffffffffffffff.
    .....LffffD......
    ......DDDD.......
    .................
    .................
    .................
    .................
    .................
    .................
)";

struct ToggleCase {
  uInt32 direction;
  std::string picture;
};

void ToggleCases(PiccDrawTest &test, const std::vector<ToggleCase> &cases) {
  test.Open();
  for (const auto &c : cases) {
    PiccDrawTest::Clear(17, 17);
    (void)PiccDrawTest::Draw(PiccToggle, c.direction, Rect{1, 1, 16, 16}, kEdge, kFill);
    const std::string name = "toggle " + std::to_string(c.direction >> 16);
    EXPECT_TRUE(PiccPartsGoldenTest::Shows(name.c_str(), 17, 17, c.picture.c_str()));
  }
}

TEST_F(PiccPartsGoldenTest, ToggleBarsAcrossAndAlong) {
  ToggleCases(*this, {{kPiccVertical, kToggleBar}, {kPiccHorizontal, Transposed(kToggleBar)}});
}

// The levers are polygons painted with the normal pen and framed: the
// fill covers just what the frame encloses, with no pixel past the frame
// and no gap inside it.
TEST_F(PiccPartsGoldenTest, ToggleLevers) {
  ToggleCases(*this, {{kPiccUp, kToggleUp},
                      {kPiccDown, kToggleDown},
                      {kPiccLeft, Transposed(kToggleUp)},
                      {kPiccRight, Transposed(kToggleDown)}});
}

// On a black-and-white port the toggle's base is the black-and-white
// raised circle: the 6 x 6 circle filled with colour 2, then two arcs of
// its bottom-right side in the dither pen, and its outline in the edge
// colour. On these ports the dither pen is black on white, and a pen's
// pattern is its brush's: fills take the pattern, strokes (frames, lines
// and arcs) its black. The arcs run between the rays through their end
// points: the 4 x 4 circle from 45 degrees through 180, end points (6, 9)
// and (9, 6) (v, h), keeps (7, 9) (8, 9) (9, 7) (9, 8); the 2 x 2 circle
// from 49 degrees through 164, end points (7, 8) and (8, 7), keeps all but
// its top-left pixel. An up lever's shaft is filled with the grey pattern
// (black where x + y is odd, white elsewhere); a down lever's cap is
// filled black, which its two-row outline covers. The rest is drawn as on
// a colour port.
const char *const kToggleUpBlackAndWhite = R"(
    .................
    ..DDDDDDDDDDDDD..
    .bDDDDDDDDDDDDDb.
    ..E.k.k.k.k.k.E..
    ...E.k.k.k.k.E...
    ....E.k.k.k.E....
    .....E.k.k.E.....
    .....bE.k.E......
    .....bfEEEb......
    .....bfkkfb......
    ......bbbb.......
    .................
    .................
    .................
    .................
    .................
    .................
)";
const char *const kToggleDownBlackAndWhite = R"(
    .................
    .................
    .................
    .................
    .................
    ......bbbb.......
    .....bffffb......
    .....bffkkb......
    .....bfDDDb......
    .....bDfffD......
    .....DfffffD.....
    ....DfffffffD....
    ...DfffffffffD...
    ..DfffffffffffD..
    .bEEEEEEEEEEEEEb.
    ..EEEEEEEEEEEEE..
    .................
)";

TEST_F(PiccPartsGoldenTest, ToggleLeversOnABlackAndWhitePort) {
  Open(32, true);
  for (const auto &[direction, picture] :
       {std::pair{kPiccUp, kToggleUpBlackAndWhite}, std::pair{kPiccDown, kToggleDownBlackAndWhite}}) {
    Clear(17, 17);
    (void)Draw(PiccToggle, direction, Rect{1, 1, 16, 16}, kEdge, kFill);
    const std::string name = "black-and-white toggle " + std::to_string(direction >> 16);
    EXPECT_TRUE(Shows(name.c_str(), 17, 17, picture));
  }
}

// A square push 12 x 12 at (1, 1): e = 3, so the base keeps the whole
// rect (it gives up e - 3 = 0) and the face starts on the base shrunk by
// 3, (4, 4) to (10, 10). Depth 0x100 quarters e to 0: the face alone, its
// top-right pixel in the edge's dark colour.
const char *const kPushDepth0 = R"(
    ..............
    .LLLLLLLLLLLb.
    .LffffffffffD.
    .LffffffffffD.
    .LffLLLLLDffD.
    .LffLffffDffD.
    .LffLffffDffD.
    .LffLffffDffD.
    .LffLffffDffD.
    .LffbDDDDDffD.
    .LffffffffffD.
    .LffffffffffD.
    .bDDDDDDDDDDD.
    ..............
)";

// Depth 0x300 halves e to 1: a light line along the face's top and a dark
// one down its right, then the face one pixel down and left.
const char *const kPushDepth1 = R"(
    ..............
    .LLLLLLLLLLLb.
    .LffffffffffD.
    .LffffffffffD.
    .LffLLLLLDffD.
    .LfLLLLLDDffD.
    .LfLffffDDffD.
    .LfLffffDDffD.
    .LfLffffDDffD.
    .LfLffffDDffD.
    .LfbDDDDDfffD.
    .LffffffffffD.
    .bDDDDDDDDDDD.
    ..............
)";

void PushCase(PiccDrawTest &test, uInt32 depth, const char *picture) {
  PiccDrawTest::Clear(14, 14);
  (void)PiccDrawTest::Draw(PiccSquarePush, depth, Rect{1, 1, 13, 13}, kEdge, kFill);
  const std::string name = "square push " + std::to_string(depth >> 8);
  EXPECT_TRUE(PiccPartsGoldenTest::Shows(name.c_str(), 14, 14, picture));
  (void)test;
}

TEST_F(PiccPartsGoldenTest, SquarePushPressedAndHalfPressed) {
  Open();
  PushCase(*this, 0x100, kPushDepth0);
  PushCase(*this, 0x300, kPushDepth1);
}

// Standing out fully, the face's two sides are painted polygons, each
// filled up to its outline.
TEST_F(PiccPartsGoldenTest, SquarePushStandingOut) {
  Open();
  PushCase(*this, 0x200, kPushDepth3);
}

// A round push 12 x 12 at (1, 1) pressed (0x100): e = 3 keeps the base
// the whole rect, the raised 12 x 12 circle filled with colour 2 (its rows
// and arcs as the round LED's rim); the face starts on the base shrunk by
// 3, the 6 x 6 circle at (4, 4), and depth 0x100 quarters e to 0, so the
// face is the raised 6 x 6 circle in place, filled with colour 2: its
// rows of 4, 6, 6, 6, 6 and 4 pixels, its outline light along the top
// and down the left and dark down the right and along the bottom (its end
// points (4, 9) and (9, 4) put the rays on the diagonal, which no outline
// pixel's centre lies on). The face's own arcs first drawn round the
// same circle are all covered by that outline.
const char *const kRoundPushPressed = R"(
    ..............
    .....LLLL.....
    ...LLffffLL...
    ..LffffffffD..
    ..LffLLLLffD..
    .LffLffffDffD.
    .LffLffffDffD.
    .LffLffffDffD.
    .LffLffffDffD.
    ..LffDDDDffD..
    ..LffffffffD..
    ...DDffffDD...
    .....DDDD.....
    ..............
)";

// Half pressed (0x300) halves e to 1: the face's arcs round the 6 x 6
// circle at (4, 4) come first, light from 9 o'clock to 45 degrees (end
// points (7, 4) and (4, 9) (v, h): the ray at 9 o'clock runs through the
// pixel centre half a pixel below the circle's centre, so the left
// column's lowest pixel stays out) and dark from 45 degrees to 6 o'clock
// (end points (4, 9) and (10, 8): the bottom row keeps only its right
// pixel); then the face, the same raised circle one pixel down and left,
// at (5, 3), filled with colour 2.
const char *const kRoundPushHalfPressed = R"(
    ..............
    .....LLLL.....
    ...LLffffLL...
    ..LffffffffD..
    ..LffLLLLffD..
    .LffLLLLfDffD.
    .LfLffffDDffD.
    .LfLffffDDffD.
    .LfLffffDDffD.
    ..LLffffDffD..
    ..LfDDDDfffD..
    ...DDffffDD...
    .....DDDD.....
    ..............
)";

// Standing out (0x200) keeps e = 3: the face's arcs round the circle at
// (4, 4) as above; then, in the fill's lighter half tone, the light arc
// (9 o'clock to 45 degrees) round the circles one and two pixels down and
// left, at (5, 3) and (6, 2); back up in the darker half tone, the dark arc
// (45 degrees to 6 o'clock) round those at (6, 2) and (5, 3); and the face
// three pixels down and left, at (7, 1).
const char *const kRoundPushStandingOut = R"(
    ..............
    .....LLLL.....
    ...LLffffLL...
    ..LffffffffD..
    ..LffLLLLffD..
    .LffHHHHfDffD.
    .LfHHHHfSDffD.
    .LLLLLfSSDffD.
    .LffffDSSDffD.
    .LffffDSSffD..
    .LffffDSfffD..
    .LffffDffDD...
    ..DDDDDDD.....
    ..............
)";

TEST_F(PiccPartsGoldenTest, RoundPushStandingOut) {
  Open();
  Clear(14, 14);
  (void)Draw(PiccRoundPush, 0x200, Rect{1, 1, 13, 13}, kEdge, kFill);
  EXPECT_TRUE(Shows("round push 2", 14, 14, kRoundPushStandingOut));
}

TEST_F(PiccPartsGoldenTest, RoundPushPressedAndHalfPressed) {
  Open();
  for (const auto &[depth, picture] :
       {std::pair{0x100u, kRoundPushPressed}, std::pair{0x300u, kRoundPushHalfPressed}}) {
    Clear(14, 14);
    (void)Draw(PiccRoundPush, depth, Rect{1, 1, 13, 13}, kEdge, kFill);
    const std::string name = "round push " + std::to_string(depth >> 8);
    EXPECT_TRUE(Shows(name.c_str(), 14, 14, picture));
  }
}

TEST_F(PiccPartsGoldenTest, UpSliderWithItsGrooves) {
  Open();
  Clear(9, 20);
  (void)Draw(PiccSlider, 0x42000, Rect{1, 1, 19, 8}, kEdge, kFill);
  EXPECT_TRUE(Shows("up slider", 9, 20, kUpSlider));
}

TEST_F(PiccPartsGoldenTest, KnobWithItsSectorsAndCap) {
  Open();
  Clear(10, 10);
  (void)Draw(PiccKnob, 0, Rect{1, 1, 9, 9}, kEdge, kFill);
  EXPECT_TRUE(Shows("knob", 10, 10, kKnob));
}

// A square LED 12 x 12 without a highlight is kLedHighlight without its arcs.
const char *const kLedPlain = R"(
    ..............
    .LLLLLLLLLLLb.
    .LbbbbbbbbbbD.
    .LbLLLLLLLbbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbbDDDDDDDbD.
    .LbbbbbbbbbbD.
    .bDDDDDDDDDDD.
    ..............
)";

// A square LED 13 x 13 lit with rays (0x800): the lamp (3, 3) to (12, 12)
// has its centre at (7, 7) and d = 2, so a hole of radius 1: rays from 2 in
// on each side to one short of the centre, and from the corners 2 in to
// the centre itself (the hole's edge along a diagonal is less than a pixel
// out).
const char *const kLedRays = R"(
    ...............
    .LLLLLLLLLLLLb.
    .LbbbbbbbbbbbD.
    .LbLLLLLLLLbbD.
    .LbLfffffffDbD.
    .LbLfGfGfGfDbD.
    .LbLffGGGffDbD.
    .LbLfGGGGGfDbD.
    .LbLffGGGffDbD.
    .LbLfGfGfGfDbD.
    .LbLfffffffDbD.
    .LbbDDDDDDDDbD.
    .LbbbbbbbbbbbD.
    .bDDDDDDDDDDDD.
    ...............
)";
const char *const kLedRaysUnlit = R"(
    ...............
    .LLLLLLLLLLLLb.
    .LbbbbbbbbbbbD.
    .LbLLLLLLLLbbD.
    .LbLfffffffDbD.
    .LbLfffffffDbD.
    .LbLfffffffDbD.
    .LbLfffffffDbD.
    .LbLfffffffDbD.
    .LbLfffffffDbD.
    .LbLfffffffDbD.
    .LbbDDDDDDDDbD.
    .LbbbbbbbbbbbD.
    .bDDDDDDDDDDDD.
    ...............
)";

TEST_F(PiccPartsGoldenTest, SquareLedsLitAndUnlit) {
  Open();
  const struct {
    const char *name;
    uInt32 state;
    int size;
    const char *picture;
  } kCases[] = {
      {"unlit", 0, 12, kLedPlain},
      {"unlit with highlight", 0x100, 12, kLedHighlight},
      {"lit with highlight", 0x400, 12, kLedHighlight},
      {"unlit with rays shows no glint", 0x200, 13, kLedRaysUnlit},
      {"lit with rays", 0x800, 13, kLedRays},
  };
  for (const auto &c : kCases) {
    Clear(c.size + 2, c.size + 2);
    (void)Draw(PiccSquareLED, c.state, Rect{1, 1, int16(1 + c.size), int16(1 + c.size)}, kEdge, kFill);
    EXPECT_TRUE(Matches(c.name, c.size + 2, c.size + 2, c.picture, PartsLegend()));
  }
}

// A round LED 12 x 12 at (1, 1), unlit, with no highlight (state 0) or
// with rays (0x200, which an unlit lamp does not show). The rim is the
// raised 12 x 12 circle in the edge colour, the lamp the raised 8 x 8
// circle 2 in, filled with colour 2. A circle of width w covers, on each
// row, the pixels whose centres lie inside it:
//   12 x 12: from the top, rows of 4, 8, 10, 10 and two of 12 pixels,
//            centred, then the same rows upward;
//   8 x 8:   rows of 4, 6 and two of 8, then the same upward.
// A raised circle's outline (its pixels with a side neighbour outside it)
// is light from 225 degrees round through 12 o'clock to 45 and dark from
// 45 round to 225, the dark arc drawn last. Each arc's end points are
// (h, v) = the box's left + w/2 + (w/2) sin a and top + h/2 - (h/2) cos a,
// truncated: for both circles the rays through their pixel centres run
// exactly along the diagonal from bottom-left to top-right, so an outline
// pixel whose centre lies on it, as two of the 8 x 8 circle's do, is dark.
const char *const kRoundLedUnlit = R"(
    ..............
    .....LLLL.....
    ...LLbbbbLL...
    ..LbbLLLLbbD..
    ..LbLffffDbD..
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    .LbLffffffDbD.
    ..LbDffffDbD..
    ..LbbDDDDbbD..
    ...DDbbbbDD...
    .....DDDD.....
    ..............
)";

TEST_F(PiccPartsGoldenTest, RoundLedUnlit) {
  Open();
  for (const uInt32 state : {0x0u, 0x200u}) {
    Clear(14, 14);
    (void)Draw(PiccRoundLED, state, Rect{1, 1, 13, 13}, kEdge, kFill);
    const std::string name = "round LED " + std::to_string(state);
    EXPECT_TRUE(Shows(name.c_str(), 14, 14, kRoundLedUnlit));
  }
}

// On a black-and-white port the raised and plain boxes are the black-
// and-white ones: plain (0x4000) fills the rect inset by its ring and
// frames the ring in the edge colour; raised (0x2000) fills and frames the
// inset rect and runs two dither lines up its right side and back along
// its bottom, 1 and 2 pixels in from the frame, black where x + y is odd
// and white elsewhere. The light and dark colours still come from the
// window's depth.
//
// A square LED 13 x 13 at (1, 1): the rim is the plain box filled with
// colour 2 (on these ports), the lamp the plain box 2 in, (3, 3) to
// (11, 11); lit, the lamp is colour 1 all over, and its rays, where the
// colour port's are, in colour 2's light colour.
const char *const kLedRaysBlackAndWhite = R"(
    ...............
    .bbbbbbbbbbbbb.
    .bfffffffffffb.
    .bfbbbbbbbbbfb.
    .bfbbbbbbbbbfb.
    .bfbbGbGbGbbfb.
    .bfbbbGGGbbbfb.
    .bfbbGGGGGbbfb.
    .bfbbbGGGbbbfb.
    .bfbbGbGbGbbfb.
    .bfbbbbbbbbbfb.
    .bfbbbbbbbbbfb.
    .bfffffffffffb.
    .bbbbbbbbbbbbb.
    ...............
)";
// Unlit, the lamp is filled with colour 2 inside its ring.
const char *const kLedUnlitBlackAndWhite = R"(
    ...............
    .bbbbbbbbbbbbb.
    .bfffffffffffb.
    .bfbbbbbbbbbfb.
    .bfbfffffffbfb.
    .bfbfffffffbfb.
    .bfbfffffffbfb.
    .bfbfffffffbfb.
    .bfbfffffffbfb.
    .bfbfffffffbfb.
    .bfbfffffffbfb.
    .bfbbbbbbbbbfb.
    .bfffffffffffb.
    .bbbbbbbbbbbbb.
    ...............
)";

TEST_F(PiccPartsGoldenTest, SquareLedsOnABlackAndWhitePort) {
  Open(32, true);
  ASSERT_EQ(DIsBW(), 1);
  for (const auto &[name, state, picture] : {std::tuple{"unlit", 0x0u, kLedUnlitBlackAndWhite},
                                             std::tuple{"lit with rays", 0x800u, kLedRaysBlackAndWhite}}) {
    Clear(15, 15);
    (void)Draw(PiccSquareLED, state, Rect{1, 1, 14, 14}, kEdge, kFill);
    EXPECT_TRUE(Shows(name, 15, 15, picture));
  }
}

// A square push 12 x 12 at (1, 1) pressed (0x100) on a black-and-white
// port: the base is the raised black-and-white box, its inset rect (2, 2)
// to (11, 11) framed, its dither lines in columns 10 and 9 and rows 10 and
// 9; the face, (4, 4) to (9, 9), is the plain box over the inner lines,
// with its top-right pixel in the edge's dark colour.
TEST_F(PiccPartsGoldenTest, SquarePushPressedOnABlackAndWhitePort) {
  Open(32, true);
  ASSERT_EQ(DIsBW(), 1);
  Clear(14, 14);
  (void)Draw(PiccSquarePush, 0x100, Rect{1, 1, 13, 13}, kEdge, kFill);
  EXPECT_TRUE(Shows("square push 1 black and white", 14, 14, R"(
      ..............
      ..............
      ..bbbbbbbbbb..
      ..bfffffffkb..
      ..bfbbbbbD.b..
      ..bfbffffbkb..
      ..bfbffffb.b..
      ..bfbffffbkb..
      ..bfbffffb.b..
      ..bfbbbbbbkb..
      ..bk.k.k.k.b..
      ..bbbbbbbbbb..
      ..............
      ..............
  )"));
}

// A half oval whose rect is the right half, columns 5 to 8, of the 8 x 8
// circle at (1, 1): pointing right (0x20000) the full oval's left side is
// mirrored to 2 x 5 - 9 = 1, and the circle's right half is drawn, light
// from its top round to the split and dark on down; flat, the half
// circle in the edge colour. Nothing lands left of the rect.
TEST_F(PiccPartsGoldenTest, HalfOval) {
  Open();
  Clear(10, 10);
  (void)Draw(PiccHalfOval, 0x20201, Rect{1, 5, 9, 9}, kEdge, kFill);
  EXPECT_TRUE(Matches("raised", 10, 10, R"(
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
  )",
                      PartsLegend()));
  Clear(10, 10);
  (void)Draw(PiccHalfOval, 0x20800, Rect{1, 5, 9, 9}, kEdge, kFill);
  EXPECT_TRUE(Matches("flat", 10, 10, R"(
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
                      PartsLegend()));
}

// A document 10 x 12 at (1, 1): the fold c = 5, F (1, 5), G (6, 10), H
// (6, 5). The fold triangle and the page are painted in colour 2, then the
// outline F G H F, down the left, along the bottom and up to G in colour
// 1. A refnum picture is a document when its param has 0xc00 (0xc000 on
// black-and-white ports); flat (0x800, 0x8000) the page is painted in
// colour 1 and only the fold's inside keeps colour 2.
const char *const kDocument = R"(
    ............
    .kkkkk......
    .kfffkk.....
    .kfffkfk....
    .kfffkffk...
    .kfffkfffk..
    .kfffkkkkkk.
    .kffffffffk.
    .kffffffffk.
    .kffffffffk.
    .kffffffffk.
    .kffffffffk.
    .kkkkkkkkkk.
    ............
)";
const char *const kDocumentFlat = R"(
    ............
    .kkkkk......
    .kkkkkk.....
    .kkkkkfk....
    .kkkkkffk...
    .kkkkkfffk..
    .kkkkkkkkkk.
    .kkkkkkkkkk.
    .kkkkkkkkkk.
    .kkkkkkkkkk.
    .kkkkkkkkkk.
    .kkkkkkkkkk.
    .kkkkkkkkkk.
    ............
)";

void DocumentOn(PiccDrawTest &test, bool bw) {
  test.Open(32, bw);
  const struct {
    const char *name;
    uInt32 param;
    const char *picture;
  } kCases[] = {
      {"document", bw ? 0x4000u : 0x400u, kDocument},
      {"flat document", bw ? 0x8000u : 0xC00u, kDocumentFlat},
      {"the other port's flat bit", bw ? 0x4800u : 0x8400u, kDocument},
  };
  for (const auto &c : kCases) {
    PiccDrawTest::Clear(12, 14);
    (void)PiccDrawTest::Draw(PiccRefnum, c.param, Rect{1, 1, 13, 11}, kBlack, kFill);
    const std::string name = std::string(c.name) + (bw ? " black and white" : "");
    EXPECT_TRUE(PiccPartsGoldenTest::Shows(name.c_str(), 12, 14, c.picture));
  }
}

TEST_F(PiccPartsGoldenTest, DocumentGlyph) { DocumentOn(*this, false); }
TEST_F(PiccPartsGoldenTest, DocumentGlyphBlackAndWhite) { DocumentOn(*this, true); }

// A path glyph 14 x 9 at (1, 1) (kPathGlyph); flat, both squares painted
// in colour 1.
void PathOn(PiccDrawTest &test, bool bw) {
  {
    test.Open(32, bw);
    PiccDrawTest::Clear(16, 11);
    (void)PiccDrawTest::Draw(PiccPathGlyph, 0x400, Rect{1, 1, 10, 15}, kBlack, kFill);
    EXPECT_TRUE(PiccPartsGoldenTest::Shows(bw ? "path black and white" : "path", 16, 11, kPathGlyph));
    PiccDrawTest::Clear(16, 11);
    (void)PiccDrawTest::Draw(PiccPathGlyph, bw ? 0x8000 : 0x800, Rect{1, 1, 10, 15}, kBlack, kFill);
    EXPECT_TRUE(PiccPartsGoldenTest::Shows(bw ? "flat path black and white" : "flat path", 16, 11, R"(
        ................
        .kkkkk..........
        .kkkkk..........
        .kkkkk..........
        .kkkkk..........
        .kkkkkkkkkkkkkk.
        ..........kkkkk.
        ..........kkkkk.
        ..........kkkkk.
        ..........kkkkk.
        ................
    )"));
  }
}

TEST_F(PiccPartsGoldenTest, PathGlyph) { PathOn(*this, false); }
TEST_F(PiccPartsGoldenTest, PathGlyphBlackAndWhite) { PathOn(*this, true); }

// The tag figure (flags 1) in the rect (1, 1) to (15, 12): centre (8, 6),
// so it starts at e = 4. Its three marks, (5, 6), (9, 4) and (9, 8), are
// in colour 1, or in colour 2 with 0x4000, and left out when colour 2 is
// transparent then.
TEST_F(PiccPartsGoldenTest, TagGlyph) {
  Open();
  const char *const kFigure = R"(
      .............
      .............
      .............
      .............
      .....kkk.....
      ....kkkkk....
      ......k......
      ...k..k..k...
      ...kk.k.kk...
      ...kkkkkkk...
      ...kk...kk...
      ...k.....k...
      .............
      .............
      .............
      .............
  )";
  const char *const kMarked = R"(
      .............
      .............
      .............
      .............
      .....kkk.....
      ....kkfkk....
      ......k......
      ...k..k..k...
      ...kk.k.kk...
      ...kfkkkfk...
      ...kk...kk...
      ...k.....k...
      .............
      .............
      .............
      .............
  )";
  const char *const kUnmarked = R"(
      .............
      .............
      .............
      .............
      .....kkk.....
      ....kk.kk....
      ......k......
      ...k..k..k...
      ...kk.k.kk...
      ...k.kkk.k...
      ...kk...kk...
      ...k.....k...
      .............
      .............
      .............
      .............
  )";
  const struct {
    const char *name;
    uInt32 param;
    DColor back;
    const char *picture;
  } kCases[] = {
      {"figure", 1, kFill, kFigure},
      {"marks in colour 2", 0x4001, kFill, kMarked},
      {"no marks without colour 2", 0x4001, kDTransparent, kUnmarked},
  };
  for (const auto &c : kCases) {
    Clear(13, 16);
    (void)Draw(PiccTagGlyph, c.param, Rect{1, 1, 15, 12}, kBlack, c.back);
    EXPECT_TRUE(Matches(c.name, 13, 16, c.picture, PartsLegend()));
  }
}

// A framed refnum 12 x 12 at (1, 1): the corner d = 6, bands 4 wide in
// colour 2 down the left, along the bottom, down the right below the
// corner and along the top up to it; light up the left and along the top
// and round the band's inner bottom right, dark down the right from the
// corner, along the bottom and round the band's inner top left, the edge
// colour at the bottom-left pixel. Last the corner's right triangle (1, 7)
// (6, 7) (6, 12): light down and along its legs, dark on its long side.
TEST_F(PiccPartsGoldenTest, RefnumGlyph) {
  Open();
  Clear(14, 14);
  (void)Draw(PiccRefnum, 0, Rect{1, 1, 13, 13}, kEdge, kFill);
  EXPECT_TRUE(Matches("framed refnum", 14, 14, R"(
      ..............
      .LLLLLLD......
      .LfffffLD.....
      .LfffffLfD....
      .LfffffLffD...
      .LfffDDLfffD..
      .LfffD.LLLLLD.
      .LfffD..LfffD.
      .LfffDLLLfffD.
      .LffffffffffD.
      .LffffffffffD.
      .LffffffffffD.
      .bDDDDDDDDDDD.
      ..............
  )",
                      PartsLegend()));
}

// A diamond 9 x 9 at (1, 1) through the midpoints of the rect's last rows
// and columns, (9, 5) (5, 1) (1, 5) (5, 9): plain, painted in colour 2 and
// outlined in colour 1 along the rect's four edges; flat (0x800, 0x8000 on
// black-and-white ports), the same shape in colour 1. Its outline used to
// stop a pixel short of the rect's bottom and right edges.
const char *const kDiamondOutline = R"(
    ...........
    .....k.....
    ....k.k....
    ...k...k...
    ..k.....k..
    .k.......k.
    ..k.....k..
    ...k...k...
    ....k.k....
    .....k.....
    ...........
)";
const char *const kDiamondPlain = R"(
    ...........
    .....k.....
    ....kfk....
    ...kfffk...
    ..kfffffk..
    .kfffffffk.
    ..kfffffk..
    ...kfffk...
    ....kfk....
    .....k.....
    ...........
)";
const char *const kDiamondFlat = R"(
    ...........
    .....k.....
    ....kkk....
    ...kkkkk...
    ..kkkkkkk..
    .kkkkkkkkk.
    ..kkkkkkk..
    ...kkkkk...
    ....kkk....
    .....k.....
    ...........
)";

struct DiamondCase {
  const char *name;
  uInt32 colourParam, bwParam;
  DColor back;
  const char *picture;
};

void DiamondOn(PiccDrawTest &test, bool bw, const std::vector<DiamondCase> &cases) {
  test.Open(32, bw);
  for (const auto &c : cases) {
    PiccDrawTest::Clear(11, 11);
    (void)PiccDrawTest::Draw(PiccDiamond, bw ? c.bwParam : c.colourParam, Rect{1, 1, 10, 10}, kBlack, c.back);
    const std::string name = std::string(c.name) + (bw ? " black and white" : "");
    EXPECT_TRUE(PiccPartsGoldenTest::Shows(name.c_str(), 11, 11, c.picture));
  }
}

// With colour 2 transparent only the outline draws.
const std::vector<DiamondCase> kDiamondOutlines = {
    {"outline", 0x400, 0x4000, kDTransparent, kDiamondOutline},
    {"the other port's flat bit", 0x8400, 0x4800, kDTransparent, kDiamondOutline},
};
TEST_F(PiccPartsGoldenTest, DiamondOutline) { DiamondOn(*this, false, kDiamondOutlines); }
TEST_F(PiccPartsGoldenTest, DiamondOutlineBlackAndWhite) { DiamondOn(*this, true, kDiamondOutlines); }

// The filled diamonds are painted polygons, filled up to their outline.
const std::vector<DiamondCase> kDiamondsFilled = {
    {"plain", 0x400, 0x4000, kFill, kDiamondPlain},
    {"flat", 0x800, 0x8000, kFill, kDiamondFlat},
};
TEST_F(PiccPartsGoldenTest, DiamondFilled) { DiamondOn(*this, false, kDiamondsFilled); }
TEST_F(PiccPartsGoldenTest, DiamondFilledBlackAndWhite) { DiamondOn(*this, true, kDiamondsFilled); }

}  // namespace picc_parts_golden_test
