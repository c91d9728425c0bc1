// Pictures drawn by the picture procedures and their helpers, compared
// with text pictures drawn by hand from the drawing rules: the default
// crossed box and crossed oval, a bevelled rect, the gradient face on deep
// and 4-bit ports, a gradient strip one pixel wide, the sunken well,
// chiseled lines, arrow heads, and switches up, down, left and right.
#include <gtest/gtest.h>

#include <string>

#include "draw/pen_internal.h"
#include "tests/panel/picc/picc_fixture.h"
#include "tests/panel/picc/picc_part_pictures.h"
#include "tests/support/debug_capture.h"
#include "zr/hls.h"

namespace picc_golden_test {
using namespace picc_fixture;

class PiccGoldenTest : public PiccDrawTest {};

// The colour a lightness-only gradient step shows: the converters' round
// trip of a colour at a lightness.
DColor AtLightness(DColor colour, float lightness) {
  float h = 0, l = 0, s = 0;
  rgb2hls(colour, &h, &l, &s);
  int32 rgb = 0;
  hls2rgb(h, lightness, s, &rgb);
  return DColor(rgb) & 0xFFFFFF;
}
float LightnessOf(DColor colour) {
  float h = 0, l = 0, s = 0;
  rgb2hls(colour, &h, &l, &s);
  return l;
}

// Both colours transparent: black inside, a white frame and white
// diagonals, and the record says black and white.
TEST_F(PiccGoldenTest, DefaultProceduresDrawACrossedBox) {
  Open();
  const text_picture::Legend legend{{'.', kFill}, {'k', kBlack}, {'w', kWhite}};
  Clear(8, 8, kFill);
  const PiccMsgRec rec = Draw(DefPiccRect, 0, Rect{1, 1, 7, 7}, kDTransparent, kDTransparent);
  EXPECT_TRUE(Matches("crossed box", 8, 8, R"(
      ........
      .wwwwww.
      .wwkkww.
      .wkwwkw.
      .wkwwkw.
      .wwkkww.
      .wwwwww.
      ........
  )",
                      legend));
  EXPECT_EQ(DColor(rec.paramA), kWhite);
  EXPECT_EQ(DColor(rec.paramB), kBlack);
  // Colours that are set are used as they are.
  Clear(8, 8, kFill);
  (void)Draw(DefPiccRect, 0, Rect{1, 1, 7, 7}, kBlack, kWhite);
  EXPECT_TRUE(Matches("crossed box in set colours", 8, 8, R"(
      ........
      .kkkkkk.
      .kkwwkk.
      .kwkkwk.
      .kwkkwk.
      .kkwwkk.
      .kkkkkk.
      ........
  )",
                      legend));
}

// The default oval procedure with both colours transparent: the 8 x 8
// circle painted black (on each row the pixels whose centres lie inside
// it) and framed white (those of them with a side neighbour outside it),
// then the rect's two diagonals in white, corner to corner, past the
// circle; the record says black and white.
TEST_F(PiccGoldenTest, DefaultOvalProcedureDrawsACrossedOval) {
  Open();
  const text_picture::Legend legend{{'.', kFill}, {'k', kBlack}, {'w', kWhite}};
  Clear(10, 10, kFill);
  const PiccMsgRec rec = Draw(DefPiccOval, 0, Rect{1, 1, 9, 9}, kDTransparent, kDTransparent);
  EXPECT_TRUE(Matches("crossed oval", 10, 10, R"(
      ..........
      .w.wwww.w.
      ..wkkkkw..
      .wkwkkwkw.
      .wkkwwkkw.
      .wkkwwkkw.
      .wkwkkwkw.
      ..wkkkkw..
      .w.wwww.w.
      ..........
  )",
                      legend));
  EXPECT_EQ(DColor(rec.paramA), kWhite);
  EXPECT_EQ(DColor(rec.paramB), kBlack);
  // Only the transparent colour is replaced: a set fill stays.
  const text_picture::Legend navy{{'.', kFill}, {'n', 0x000080}, {'w', kWhite}};
  Clear(10, 10, kFill);
  const PiccMsgRec kept = Draw(DefPiccOval, 0, Rect{1, 1, 9, 9}, kDTransparent, 0x000080);
  EXPECT_EQ(DColor(kept.paramA), kWhite);
  EXPECT_EQ(DColor(kept.paramB), DColor(0x000080));
  EXPECT_TRUE(Matches("crossed oval on a set fill", 10, 10, R"(
      ..........
      .w.wwww.w.
      ..wnnnnw..
      .wnwnnwnw.
      .wnnwwnnw.
      .wnnwwnnw.
      .wnwnnwnw.
      ..wnnnnw..
      .w.wwww.w.
      ..........
  )",
                      navy));
}

// One raised ring: light up the left and along the top, dark down the
// right and back along the bottom, the two far corners in the edge
// colour itself.
const char *const kRaisedOne = R"(
    ..........
    .LLLLLLLb.
    .LffffffD.
    .LffffffD.
    .LffffffD.
    .LffffffD.
    .bDDDDDDD.
    ..........
)";

TEST_F(PiccGoldenTest, BevelRectRaisedOnAColourPort) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'L', kLight}, {'D', kDark}};
  Clear(10, 8);
  (void)Draw(PiccBevelRect, 0x4201, Rect{1, 1, 7, 9}, kEdge, kFill);
  EXPECT_TRUE(Matches("0x4201", 10, 8, kRaisedOne, legend));
  // Sunken: light and dark change places.
  const text_picture::Legend sunken{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'L', kDark}, {'D', kLight}};
  Clear(10, 8);
  (void)Draw(PiccBevelRect, 0x4101, Rect{1, 1, 7, 9}, kEdge, kFill);
  EXPECT_TRUE(Matches("0x4101", 10, 8, kRaisedOne, sunken));
}

// A box drawn again once its colours' brushes are made paints each colour
// but the last with the brush straight from the pen's objects, selecting
// only the last colour: at every depth the second box equals the first,
// whose colours were all selected (deep ports also match the hand-drawn
// ring, the light and dark colours being outside the palette), and the
// pen left selected paints what the first box left selected.
TEST_F(PiccGoldenTest, BevelRectDrawnAgainWithItsBrushesMadeIsTheSame) {
  for (const int32 depth : {32, 8, 4}) {
    Open(depth);
    ASSERT_EQ(DGetDepth(), depth);
    const std::string name = "0x4201 at " + std::to_string(depth) + " bits";
    Clear(22, 8);
    (void)Draw(PiccBevelRect, 0x4201, Rect{1, 1, 7, 9}, kEdge, kFill);
    const Rect first = At(0, 20, 1, 21);
    DPaintRect(&first);
    ASSERT_NE(NormPenCachedBrush(kFill), 0u) << name;
    (void)Draw(PiccBevelRect, 0x4201, Rect{1, 11, 7, 19}, kEdge, kFill);
    const Rect second = At(0, 21, 1, 22);
    DPaintRect(&second);
    const std::vector<uint32_t> left = draw_fixture::ReadPixels(0, 0, 10, 8);
    const std::vector<uint32_t> right = draw_fixture::ReadPixels(10, 0, 10, 8);
    EXPECT_EQ(left, right) << name;
    EXPECT_EQ(draw_fixture::ReadPixels(20, 0, 1, 1), draw_fixture::ReadPixels(21, 0, 1, 1)) << name;
    EXPECT_NE(draw_fixture::ReadPixels(20, 0, 1, 1)[0], kBackground) << name;
    if (depth == 32) {
      const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'L', kLight}, {'D', kDark}};
      EXPECT_TRUE(Matches("0x4201 drawn again", 10, 8, kRaisedOne, legend));
    }
    WSetPort(0);
    DDisposeDrawMgr();
    open_ = false;
  }
}

// A gradient face asked on a 4-bit port is the plain bevelled box, with
// no groove, in the port's fixed edge greys: 0xE4E4E4 and 0x666666, shown
// as the 4-bit palette's nearest cube colours, white and 0x808080 (which
// is also the edge colour).
TEST_F(PiccGoldenTest, GradientOnAFourBitPortIsABevelledBox) {
  Open(4);
  ASSERT_EQ(DGetDepth(), 4);
  constexpr DColor kGreen = 0x004000;
  const text_picture::Legend legend{{'.', kGreen}, {'f', kFill}, {'b', kEdge}, {'L', 0xFFFFFF}, {'D', 0x808080}};
  Clear(10, 8, kGreen);
  (void)Draw(PiccBevelRect, 0x2C4201, Rect{1, 1, 7, 9}, kEdge, kFill);
  EXPECT_TRUE(Matches("0x2c4201 at 4 bits", 10, 8, kRaisedOne, legend));
}

// On a deep port the face is cut a quarter down: the upper part runs
// light to middle to dark from left to right, the rest dark to middle to
// light. At 8 x 8 each half is one strip (the strip width halves once:
// min(8, 8 / 4) = 2 halves to 1), so each half shows its first colour.
const char *const kVerticalFace = R"(
    ..........
    .LLLLMMMM.
    .LLLLMMMM.
    .DDDDMMMM.
    .DDDDMMMM.
    .DDDDMMMM.
    .DDDDMMMM.
    .DDDDMMMM.
    .DDDDMMMM.
    ..........
)";
TEST_F(PiccGoldenTest, GradientOnADeepPort) {
  Open();
  const DColor light = kLight, dark = kDark;
  const DColor middle = AtLightness(kEdge, (LightnessOf(light) + LightnessOf(dark)) / 2);
  const text_picture::Legend legend{{'.', kBackground},
                                    {'L', AtLightness(light, LightnessOf(light))},
                                    {'D', AtLightness(dark, LightnessOf(dark))},
                                    {'M', middle}};
  Clear(10, 10);
  (void)Draw(PiccBevelRect, 0x2C4201, Rect{1, 1, 9, 9}, kEdge, kEdge);
  EXPECT_TRUE(Matches("0x2c4201 at 32 bits", 10, 10, kVerticalFace, legend));
  // The horizontal face: the lower half of each part runs up from its
  // start colour, the upper half from the middle.
  Clear(10, 10);
  (void)Draw(PiccBevelRect, 0x234201, Rect{1, 1, 9, 9}, kEdge, kEdge);
  EXPECT_TRUE(Matches("0x234201 at 32 bits", 10, 10, R"(
      ..........
      .MMMMMMMM.
      .LLLLLLLL.
      .MMMMMMMM.
      .MMMMMMMM.
      .MMMMMMMM.
      .DDDDDDDD.
      .DDDDDDDD.
      .DDDDDDDD.
      ..........
  )",
                      legend));
}

// At 8 bits per pixel the face is the gradient too (only 7 bits or fewer
// give the bevelled box), each strip shown as the palette's nearest
// colour. The back colour 0x8C8C8C (140) makes light (140 + 255) / 2 =
// 197, dark 140 / 2 = 70 and the middle about (197 + 70) / 2 = 133; the
// 8-bit palette's nearest greys are the cube's 204 (0xCCCCCC), the grey
// ramp's 76 (0x4C4C4C) and its 127 (0x7F7F7F), each at most 7 away while
// the next one is 18 or more away. The layout is that of the deep port.
TEST_F(PiccGoldenTest, GradientOnAnEightBitPortInPaletteGreys) {
  Open(8);
  ASSERT_EQ(DGetDepth(), 8);
  const text_picture::Legend legend{{'.', kBackground}, {'L', 0xCCCCCC}, {'D', 0x4C4C4C}, {'M', 0x7F7F7F}};
  Clear(10, 10);
  (void)Draw(PiccBevelRect, 0x2C4201, Rect{1, 1, 9, 9}, kEdge, 0x8C8C8C);
  EXPECT_TRUE(Matches("0x2c4201 at 8 bits", 10, 10, kVerticalFace, legend));
}

// On an 8-bit port every strip shows a palette colour.
TEST_F(PiccGoldenTest, GradientOnAnEightBitPortTakesPaletteColours) {
  Open(8);
  ASSERT_EQ(DGetDepth(), 8);
  const DColor back = 0x336699;  // 6-level cube colours
  Clear(42, 26);
  (void)Draw(PiccBevelRect, 0x2C4201, Rect{1, 1, 25, 41}, kEdge, back);
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(1, 1, 40, 24);
  int changes = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    DColor matched = 0;
    (void)DColorToIndex(pixels[i], 8, &matched);
    ASSERT_EQ(matched, pixels[i]) << "pixel " << i << " is not a palette colour";
    if (i % 40 && pixels[i] != pixels[i - 1]) ++changes;
  }
  EXPECT_GT(changes, 0) << "the face is shaded";
}

// A strip gradient one pixel wide is one strip in the first colour; a
// strip gradient with nothing to span draws nothing.
TEST_F(PiccGoldenTest, GradientStripOnePixelWide) {
  Open();
  const DColor a = kFill, b = kWhite;
  const text_picture::Legend legend{{'.', kBackground}, {'a', AtLightness(a, LightnessOf(a))}};
  Clear(3, 7);
  const Rect strip = At(1, 1, 6, 2);
  PiccGradientStrip(&strip, a, b, kPiccHorizontal, 0);
  EXPECT_TRUE(Matches("one pixel wide", 3, 7, R"(
      ...
      .a.
      .a.
      .a.
      .a.
      .a.
      ...
  )",
                      legend));
  // An extent of 0 used to divide by zero; now it paints nothing, as
  // does a direction that is neither across nor along.
  Clear(3, 7);
  const Rect none = At(1, 1, 6, 1), flat = At(1, 1, 1, 2);
  PiccGradientStrip(&none, a, b, kPiccHorizontal, 0);
  PiccGradientStrip(&flat, a, b, kPiccVertical, 0);
  PiccGradientStrip(&strip, a, b, kPiccLeft, 0);
  const Rect box = At(1, 1, 6, 1);
  PiccGradientBox(&box, a, b, a, kPiccVertical, 1);
  const Rect flatBox = At(1, 1, 1, 2);
  PiccGradientBox(&flatBox, a, b, a, kPiccHorizontal, 1);
  EXPECT_TRUE(Matches("nothing to span", 3, 7, R"(
      ...
      ...
      ...
      ...
      ...
      ...
      ...
  )",
                      legend));
}

// The well is the rect inset by 2 in the shadow colour, its lower-right
// half lit in steps: 6 x 4 pixels, so two steps, each a line along the
// bottom and one up the right.
TEST_F(PiccGoldenTest, SunkenWell) {
  Open();
  DColor shadow = kDTransparent + 5, hilite = kDTransparent + 4;
  ASSERT_EQ(DResolveColor(&shadow), 0);
  ASSERT_EQ(DResolveColor(&hilite), 0);
  ASSERT_NE(shadow, hilite);
  constexpr DColor kGround = 0x004000;
  ASSERT_NE(shadow, kGround);
  ASSERT_NE(hilite, kGround);
  const text_picture::Legend legend{{'.', kGround}, {'S', shadow}, {'H', hilite}};
  Clear(12, 10, kGround);
  (void)Draw(PiccBevelRect, 0x800100, Rect{1, 1, 9, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("well 10 x 8", 12, 10, R"(
      ............
      ............
      ............
      ...SSSSSH...
      ...SSSSHH...
      ...SSHHHH...
      ...SHHHHH...
      ............
      ............
      ............
  )",
                      legend));
  // Taller than wide: the steps climb the right side first.
  Clear(10, 12, kGround);
  (void)Draw(PiccBevelRect, 0x800100, Rect{1, 1, 11, 9}, kEdge, kFill);
  EXPECT_TRUE(Matches("well 8 x 10", 10, 12, R"(
      ..........
      ..........
      ..........
      ...SSSS...
      ...SSSH...
      ...SSHH...
      ...SSHH...
      ...SHHH...
      ...HHHH...
      ..........
      ..........
      ..........
  )",
                      legend));
  // Inset by 2 a rect of 5 leaves one pixel: nothing.
  Clear(10, 12, kGround);
  (void)Draw(PiccBevelRect, 0x800100, Rect{1, 1, 11, 6}, kEdge, kFill);
  EXPECT_TRUE(Matches("too narrow", 10, 12, R"(
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
      ..........
  )",
                      legend));
}

// Chiseled lines across, in shades of 0x808080: the lines above the
// middle blended toward black, darkest next to the middle, the ones from
// the middle down toward white, lightest just past it. Widths below 2
// and above 6 are clamped, with a message.
TEST_F(PiccGoldenTest, ChiseledLines) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'1', 0x717171},  // 128 x (1 - 0.11)
                                    {'2', 0x636363},                      // 128 x (1 - 0.22)
                                    {'3', 0x555555},                      // 128 x (1 - 0.33)
                                    {'4', 0x6A6A6A},                      // 128 x (1 - 0.165)
                                    {'5', 0xBFBFBF},                      // halfway to white
                                    {'6', 0xAAAAAA},                      // a third of the way
                                    {'7', 0x959595},                      // a sixth
                                    {'8', 0x9F9F9F}};                     // a quarter
  struct Case {
    const char *name;
    int32 width;
    const char *message;
    const char *picture;
  } const kCases[] = {
      {"width 1", 1, "Can't draw a chiseled line less than 2 pixels wide, width set to 2", R"(
          ..........
          ..........
          ..........
          .33333333.
          .55555555.
          ..........
          ..........
          ..........
      )"},
      {"width 2", 2, nullptr, R"(
          ..........
          ..........
          ..........
          .33333333.
          .55555555.
          ..........
          ..........
          ..........
      )"},
      {"width 4", 4, nullptr, R"(
          ..........
          ..........
          .44444444.
          .33333333.
          .55555555.
          .88888888.
          ..........
          ..........
      )"},
      {"width 9", 9, "Exceeded maximum chiseled line width, width set to 6", R"(
          ..........
          .11111111.
          .22222222.
          .33333333.
          .55555555.
          .66666666.
          .77777777.
          ..........
      )"},
  };
  for (const Case &c : kCases) {
    Clear(10, 8);
    const Point a = PointOfPacked(PackedPoint(Point{int16(4 + gPort.originV), int16(8 + gPort.originH)}));
    const Point b = PointOfPacked(PackedPoint(Point{int16(4 + gPort.originV), int16(1 + gPort.originH)}));
    const std::string log = CaptureDebugOutput([&] { PiccChiselLine(a, b, c.width, kEdge); });
    EXPECT_TRUE(Matches(c.name, 10, 8, c.picture, legend));
    if (c.message)
      EXPECT_NE(log.find(c.message), std::string::npos) << c.name << ": " << log;
    else
      EXPECT_EQ(log.find("chiseled"), std::string::npos) << c.name << ": " << log;
  }
}

// An arrow box 12 x 12 pointing up: the head is 10 wide (12 - 2) and 8
// high (10 x 0.866, truncated), centred in the box.
TEST_F(PiccGoldenTest, ArrowHeadOfATwelvePixelBox) {
  Open();
  const DColor arrow = 0x000080;
  Clear(14, 14);
  (void)Draw(PiccArrowBox, 0x44400, Rect{1, 1, 13, 13}, arrow, kFill);
  int top = 99, left = 99, bottom = -1, right = -1;
  // The plain box's ring is in colour 1 too: look inside it.
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 14, 14);
  for (int v = 2; v < 12; ++v)
    for (int h = 2; h < 12; ++h)
      if (pixels[size_t(v * 14 + h)] == arrow)
        top = std::min(top, v), left = std::min(left, h), bottom = std::max(bottom, v), right = std::max(right, h);
  EXPECT_EQ(right - left + 1, 10);
  EXPECT_EQ(bottom - top + 1, 8);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(left, 2);
}

// The same head drawn out. The plain box (0x4400) is one ring in colour 1
// round a colour-2 face. The head's rect, 10 wide and 8 high, is centred
// in the box, (3, 2) to (11, 12) (v, h), so pointing up its corners are
// (10, 2), (3, 7) and (10, 11): flat in colour 1, painted and outlined.
// Its left side rises 5 across 7 rows and its right side falls 4 across
// 7 rows, each row's pixel the nearest to the side (no row lies halfway),
// and the paint fills each row between the sides.
TEST_F(PiccGoldenTest, ArrowHeadOfATwelvePixelBoxDrawnOut) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'a', 0x000080}};
  Clear(14, 14);
  (void)Draw(PiccArrowBox, 0x44400, Rect{1, 1, 13, 13}, 0x000080, kFill);
  EXPECT_TRUE(Matches("12 x 12 up", 14, 14, R"(
      ..............
      .aaaaaaaaaaaa.
      .affffffffffa.
      .afffffaffffa.
      .affffaaafffa.
      .affffaaafffa.
      .afffaaaaaffa.
      .affaaaaaaffa.
      .afaaaaaaaafa.
      .afaaaaaaaafa.
      .aaaaaaaaaaaa.
      .affffffffffa.
      .aaaaaaaaaaaa.
      ..............
  )",
                      legend));
}

// Raised arrow boxes 10 x 10 (0x4200), the box in colour 2's own bevel and
// the head flat in colour 1, pointing up and down.
TEST_F(PiccGoldenTest, RaisedArrowBoxesUpAndDown) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'G', 0x9FBFDF}, {'S', 0x204060}};
  Clear(12, 12);
  (void)Draw(PiccArrowBox, 0x44200, Rect{1, 1, 11, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("arrow box up", 12, 12, picc_part_pictures::kArrowBoxUp, legend));
  Clear(12, 12);
  (void)Draw(PiccArrowBox, 0x84200, Rect{1, 1, 11, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("arrow box down", 12, 12, picc_part_pictures::kArrowBoxDown, legend));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// The tree view's box: a 7 x 7 square about the centre of a 9 x 9 rect
// (from 3 before the centre to 4 after it), painted in colour 2, framed in
// colour 1, with a minus of half-length 1 in system colour 12 and, for the
// collapsed box (0x20000), the plus's upright.
TEST_F(PiccGoldenTest, TreeExpander) {
  Open();
  DColor sign = kDTransparent + 12;
  ASSERT_EQ(DResolveColor(&sign), 0);
  ASSERT_NE(sign, kFill);
  ASSERT_NE(sign, kBackground);
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'k', kBlack}, {'s', sign}};
  Clear(11, 11);
  (void)Draw(PiccTreeExpander, 0x20000, Rect{1, 1, 10, 10}, kBlack, kFill);
  EXPECT_TRUE(Matches("plus", 11, 11, R"(
      ...........
      ...........
      ..kkkkkkk..
      ..kfffffk..
      ..kffsffk..
      ..kfsssfk..
      ..kffsffk..
      ..kfffffk..
      ..kkkkkkk..
      ...........
      ...........
  )",
                      legend));
  Clear(11, 11);
  (void)Draw(PiccTreeExpander, 0x80000, Rect{1, 1, 10, 10}, kBlack, kFill);
  EXPECT_TRUE(Matches("minus", 11, 11, R"(
      ...........
      ...........
      ..kkkkkkk..
      ..kfffffk..
      ..kfffffk..
      ..kfsssfk..
      ..kfffffk..
      ..kfffffk..
      ..kkkkkkk..
      ...........
      ...........
  )",
                      legend));
}

// A check box: the plain box (one ring in colour 1 round a colour-2
// face) crossed by its two diagonals in colour 1.
TEST_F(PiccGoldenTest, CheckBox) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'k', kBlack}};
  Clear(8, 8);
  (void)Draw(PiccCheckBox, 0x4400, Rect{1, 1, 7, 7}, kBlack, kFill);
  EXPECT_TRUE(Matches("check box", 8, 8, R"(
      ........
      .kkkkkk.
      .kkffkk.
      .kfkkfk.
      .kfkkfk.
      .kkffkk.
      .kkkkkk.
      ........
  )",
                      legend));
}

// LED states: unlit with rays (0x200) shows no glint, so it looks like
// the unlit LED without a state; the highlight (0x100) and the lit
// states' glints (0x400 highlight, 0x800 rays) each change the picture.
TEST_F(PiccGoldenTest, LedGlints) {
  Open();
  auto drawn = [](PiccProc proc, uInt32 state) {
    Clear(24, 24);
    (void)Draw(proc, state, Rect{1, 1, 23, 23}, 0x202020, 0x20C020);
    return draw_fixture::ReadPixels(0, 0, 24, 24);
  };
  for (PiccProc proc : {PiccRoundLED, PiccSquareLED}) {
    const auto plain = drawn(proc, 0), rays = drawn(proc, 0x200), highlight = drawn(proc, 0x100);
    const auto litHighlight = drawn(proc, 0x400), litRays = drawn(proc, 0x800);
    EXPECT_EQ(rays, plain) << "unlit with rays shows no glint";
    EXPECT_NE(highlight, plain);
    EXPECT_NE(litHighlight, litRays);
    EXPECT_NE(litHighlight, plain);
  }
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// 0x2201 on a black-and-white port: the raised black-and-white bevel of
// one ring. The face is the rect inset by the ring, framed in colour 1,
// and two dither lines run up its right side and back along its bottom,
// 1 and 2 pixels in from the frame; the grey pattern pen keeps its own
// black (where x + y is odd) and white on a pixel port.
TEST_F(PiccGoldenTest, BevelRectRaisedOnABlackAndWhitePort) {
  Open(32, true);
  ASSERT_EQ(DIsBW(), 1);
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'k', kBlack}, {'w', kWhite}};
  Clear(14, 12);
  (void)Draw(PiccBevelRect, 0x2201, Rect{1, 1, 11, 13}, kEdge, kFill);
  EXPECT_TRUE(Matches("0x2201 black and white", 14, 12, R"(
      ..............
      ..............
      ..bbbbbbbbbb..
      ..bfffffffkb..
      ..bffffffk.b..
      ..bffffff.kb..
      ..bffffffk.b..
      ..bfk.k.k.kb..
      ..bk.k.k.k.b..
      ..bbbbbbbbbb..
      ..............
      ..............
  )",
                      legend));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// A switch 10 x 14: the slot is a sunken box in colour 2 (its edges the
// dark 'S' and light 'G' of colour 2, the two far corners colour 2
// itself), and the paddle a raised box in colour 1 in the upper half
// (0x40000, kSwitchUp) or the lower half of the slot's inside, with its
// groove across the middle: dark on the centre row, light on the row
// above, 2 short of the right edge.
TEST_F(PiccGoldenTest, UpDownSwitch) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill},    {'b', kEdge},   {'L', kLight},
                                    {'D', kDark},       {'S', 0x204060}, {'G', 0x9FBFDF}};
  Clear(12, 16);
  (void)Draw(PiccSwitch, 0x40000, Rect{1, 1, 15, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("up", 12, 16, picc_part_pictures::kSwitchUp, legend));
  Clear(12, 16);
  (void)Draw(PiccSwitch, 0x80000, Rect{1, 1, 15, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("down", 12, 16, R"(
      ............
      .SSSSSSSSSf.
      .SffffffffG.
      .SffffffffG.
      .SffffffffG.
      .SffffffffG.
      .SffffffffG.
      .SffffffffG.
      .SffffffffG.
      .SLLLLLLLbG.
      .SLLLLLLLDG.
      .SDDDDDDDDG.
      .SLbbbbbbDG.
      .SbDDDDDDDG.
      .fGGGGGGGGG.
      ............
  )",
                      legend));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// A switch 14 x 10 (14 wide) across (0x10000 and 0x20000): the same
// sunken slot in colour 2, and the paddle a raised box in colour 1 in the
// left half of the slot's inside, columns 2 to 6 (its right side at the
// middle 8, less 1), or the right half, columns 9 to 13, with its groove
// down the middle: dark on the centre column (4, or 11), light on the
// column before, each from the top edge to 2 short of the bottom edge.
TEST_F(PiccGoldenTest, LeftRightSwitch) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill},    {'b', kEdge},   {'L', kLight},
                                    {'D', kDark},       {'S', 0x204060}, {'G', 0x9FBFDF}};
  Clear(16, 12);
  (void)Draw(PiccSwitch, 0x10000, Rect{1, 1, 11, 15}, kEdge, kFill);
  EXPECT_TRUE(Matches("left", 16, 12, R"(
      ................
      .SSSSSSSSSSSSSf.
      .SLLDLbfffffffG.
      .SLLDbDfffffffG.
      .SLLDbDfffffffG.
      .SLLDbDfffffffG.
      .SLLDbDfffffffG.
      .SLLDbDfffffffG.
      .SLLDbDfffffffG.
      .SbDDDDfffffffG.
      .fGGGGGGGGGGGGG.
      ................
  )",
                      legend));
  Clear(16, 12);
  (void)Draw(PiccSwitch, 0x20000, Rect{1, 1, 11, 15}, kEdge, kFill);
  EXPECT_TRUE(Matches("right", 16, 12, R"(
      ................
      .SSSSSSSSSSSSSf.
      .SfffffffLLDLbG.
      .SfffffffLLDbDG.
      .SfffffffLLDbDG.
      .SfffffffLLDbDG.
      .SfffffffLLDbDG.
      .SfffffffLLDbDG.
      .SfffffffLLDbDG.
      .SfffffffbDDDDG.
      .fGGGGGGGGGGGGG.
      ................
  )",
                      legend));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// A bevelled frame with bevel byte 0 is the ring of width 2: colour 2 in
// the ring, a one-pixel bevel on its outer and inner edges, the hole left
// as it was.
TEST_F(PiccGoldenTest, BevelFrame) {
  Open();
  const char *const kFrame = R"(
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
  const text_picture::Legend raised{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'L', kLight}, {'D', kDark}};
  const text_picture::Legend sunken{{'.', kBackground}, {'f', kFill}, {'b', kEdge}, {'L', kDark}, {'D', kLight}};
  Clear(12, 10);
  (void)Draw(PiccBevelFrame, 0x200, Rect{1, 1, 9, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("raised frame", 12, 10, kFrame, raised));
  Clear(12, 10);
  (void)Draw(PiccBevelFrame, 0x100, Rect{1, 1, 9, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("sunken frame", 12, 10, kFrame, sunken));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// The ring's pull-down mark in a 10 x 14 rect: a chiseled line 2 wide in
// shades of colour 1 from 3 below the top to 5 above the bottom, one in
// from the left (0x20000) or two in from the right, and a down-pointing
// triangle in system colour 6, e = (10 / 3 + 1) / 2 = 2: 3 wide and 2
// high about the centre.
TEST_F(PiccGoldenTest, RingIndicator) {
  Open();
  DColor mark = kDTransparent + 6;
  ASSERT_EQ(DResolveColor(&mark), 0);
  ASSERT_NE(mark, kBackground);
  const text_picture::Legend legend{{'.', kBackground}, {'A', 0x555555}, {'B', 0xBFBFBF}, {'m', mark}};
  Clear(12, 16);
  (void)Draw(PiccRingIndicator, 0x20000, Rect{1, 1, 15, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("mark on the left", 12, 16, picc_part_pictures::kRingMarkLeft, legend));
  Clear(12, 16);
  (void)Draw(PiccRingIndicator, 0x10000, Rect{1, 1, 15, 11}, kEdge, kFill);
  EXPECT_TRUE(Matches("mark on the right", 12, 16, R"(
      ............
      ............
      ............
      ............
      ........AB..
      ........AB..
      ........AB..
      .....mmmAB..
      ......m.AB..
      ........AB..
      ........AB..
      ............
      ............
      ............
      ............
      ............
  )",
                      legend));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// The tree view's arrow in a 9 x 9 rect: half = 4 about the centre moved
// one left (pointing right) or one up (pointing down), painted 0x9B9BFF
// and outlined in black. The fill covers the pixels the outline encloses:
// on each row those between its two outline pixels.
TEST_F(PiccGoldenTest, TreeArrow) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'a', 0x9B9BFF}, {'k', kBlack}};
  Clear(11, 11);
  (void)Draw(PiccTreeArrow, 0x20000, Rect{1, 1, 10, 10}, kBlack, kFill);
  EXPECT_TRUE(Matches("right", 11, 11, R"(
      ...........
      ....k......
      ....kk.....
      ....kak....
      ....kaak...
      ....kaaak..
      ....kaak...
      ....kak....
      ....kk.....
      ....k......
      ...........
  )",
                      legend));
  Clear(11, 11);
  (void)Draw(PiccTreeArrow, 0x80000, Rect{1, 1, 10, 10}, kBlack, kFill);
  EXPECT_TRUE(Matches("down", 11, 11, R"(
      ...........
      ...........
      ...........
      ...........
      .kkkkkkkkk.
      ..kaaaaak..
      ...kaaak...
      ....kak....
      .....k.....
      ...........
      ...........
  )",
                      legend));
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// Plain triangles (0x400) pointing each way, with 45-degree sides: the
// outline in colour 1 through the three corners, and colour 2 on every
// pixel the outline encloses, up to the outline on each side.
TEST_F(PiccGoldenTest, TriangleTips) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'k', kBlack}};
  struct Case {
    const char *name;
    uInt32 param;
    Rect rect;
    int width, height;
    const char *picture;
  } const kCases[] = {
      {"up", 0x44400, {1, 1, 6, 10}, 11, 7, R"(
          ...........
          .....k.....
          ....kfk....
          ...kfffk...
          ..kfffffk..
          .kkkkkkkkk.
          ...........
      )"},
      {"down", 0x84400, {1, 1, 6, 10}, 11, 7, R"(
          ...........
          .kkkkkkkkk.
          ..kfffffk..
          ...kfffk...
          ....kfk....
          .....k.....
          ...........
      )"},
      {"left", 0x14400, {1, 1, 10, 6}, 7, 11, R"(
          .......
          .....k.
          ....kk.
          ...kfk.
          ..kffk.
          .kfffk.
          ..kffk.
          ...kfk.
          ....kk.
          .....k.
          .......
      )"},
      {"right", 0x24400, {1, 1, 10, 6}, 7, 11, R"(
          .......
          .k.....
          .kk....
          .kfk...
          .kffk..
          .kfffk.
          .kffk..
          .kfk...
          .kk....
          .k.....
          .......
      )"},
  };
  for (const Case &c : kCases) {
    Clear(c.width, c.height);
    (void)Draw(PiccTriangle, c.param, c.rect, kBlack, kFill);
    EXPECT_TRUE(Matches(c.name, c.width, c.height, c.picture, legend));
  }
}

}  // namespace picc_golden_test

namespace picc_golden_test {
using namespace picc_fixture;

// The class glyph, a fixed figure about the centre (9, 9) of a 16 x 16
// rect: a 3 x 3 box from 5 above the centre with a pixel beside each end
// of its bottom edge, two boxes 4 rows lower to the left and the right
// (the right one with side pixels), and two more 4 rows lower, the left
// one painted.
TEST_F(PiccGoldenTest, ClassGlyph) {
  Open();
  const text_picture::Legend legend{{'.', kBackground}, {'k', kBlack}};
  Clear(18, 18);
  (void)Draw(PiccClassGlyph, 0x400, Rect{1, 1, 17, 17}, kBlack, kFill);
  EXPECT_TRUE(Matches("class glyph", 18, 18, R"(
      ..................
      ..................
      ..................
      ..................
      .......kkk........
      .......k.k........
      ......kkkkk.......
      ..................
      ...kkk.....kkk....
      ...k.k.....k.k....
      ...kkk....kkkkk...
      ..................
      ...kkk.....kkk....
      ...kkk.....k.k....
      ...kkk.....kkk....
      ..................
      ..................
      ..................
  )",
                      legend));
}

}  // namespace picc_golden_test
