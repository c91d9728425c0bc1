// Regions: the shapes they are made in and the operations between them,
// shown as pictures of the pixels they hold; a rect's overlap with a
// region, which excludes the region's right and bottom edges; emptiness;
// an inset that changes nothing; null arguments; and regions framed and
// painted in a port whose origin is not zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/pen_internal.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"

namespace regions_test {
using draw_fixture::Count;
using draw_fixture::DrawTest;

const text_picture::Legend kMembers{{'.', 0}, {'#', 1}};

// Which pixels of the w x h area at the origin the region holds: 1 or 0.
std::vector<uint32_t> Members(Region region, int w, int h) {
  std::vector<uint32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(uint32_t(DPtInRgn(Point{int16(y), int16(x)}, region)));
  return out;
}

// The w x h device pixels at (x0, y0) of the port, 0x00RRGGBB.
std::vector<uint32_t> DevicePixels(int x0, int y0, int w, int h) {
  std::vector<uint32_t> out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const platform::COLORREF c = platform::GetPixel(platform::HDC(gPort.hdc), x, y);
      out.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
  }
  return out;
}

Rect R(int16 left, int16 top, int16 right, int16 bottom) { return Rect{top, left, bottom, right}; }

class RegionsTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    draw_fixture::LoadTestPalette();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
  }
  void TearDown() override {
    WSetPort(0);
    DDisposeDrawMgr();
    DrawTest::TearDown();
  }
};

TEST_F(RegionsTest, CombinationsOfTwoSquares) {
  const Rect a = R(0, 0, 4, 4), b = R(2, 2, 6, 6);
  const struct {
    int32 op;
    const char *picture;
  } kCases[] = {
      {kRgnSect, R"(
          ......
          ......
          ..##..
          ..##..
          ......
          ......)"},
      {kRgnCopy, R"(
          ####..
          ####..
          ####..
          ####..
          ......
          ......)"},
      {kRgnDiff, R"(
          ####..
          ####..
          ##....
          ##....
          ......
          ......)"},
      {kRgnUnion, R"(
          ####..
          ####..
          ######
          ######
          ..####
          ..####)"},
      {kRgnXor, R"(
          ####..
          ####..
          ##..##
          ##..##
          ..####
          ..####)"},
      {7, R"(
          ####..
          ####..
          ##..##
          ##..##
          ..####
          ..####)"},
  };
  const Region ra = DRectRgn(&a), rb = DRectRgn(&b), dest = DRectRgn(nullptr);
  for (const auto &c : kCases) {
    DCombineRgn(dest, ra, rb, c.op);
    EXPECT_TRUE(text_picture::MatchesPicture("combined", Members(dest, 6, 6).data(), 6, 6, 6, kMembers, c.picture))
        << "op " << c.op;
  }
  // The destination may be an operand.
  DCombineRgn(ra, ra, rb, kRgnSect);
  Rect box{};
  DGetRgnBox(ra, &box);
  const Rect shared = R(2, 2, 4, 4);
  EXPECT_TRUE(DEqualRect(&box, &shared));
  for (Region r : {ra, rb, dest}) DDestroyRgn(r);
}

TEST_F(RegionsTest, OvalAndRoundRectShapes) {
  const Rect oval = R(0, 0, 6, 4), round = R(0, 0, 8, 6);
  const Region o = DOvalRgn(&oval), rr = DRoundRectRgn(&round, 4, 4);
  EXPECT_TRUE(text_picture::MatchesPicture("oval", Members(o, 6, 4).data(), 6, 4, 6, kMembers, R"(
      .####.
      ######
      ######
      .####.)"));
  EXPECT_TRUE(text_picture::MatchesPicture("round rect", Members(rr, 8, 6).data(), 8, 6, 8, kMembers, R"(
      .######.
      ########
      ########
      ########
      ########
      .######.)"));
  const Region emptyOval = DOvalRgn(nullptr), emptyRound = DRoundRectRgn(nullptr, 4, 4);
  EXPECT_EQ(DEmptyRgn(emptyOval), 1);
  EXPECT_EQ(DEmptyRgn(emptyRound), 1);
  for (Region r : {o, rr, emptyOval, emptyRound}) DDestroyRgn(r);
}

// Regions exclude their right and bottom edges, so a rect that only
// touches one shares no pixel with the region.
TEST_F(RegionsTest, ARectIsInARegionWhenTheyShareAPixel) {
  const Rect square = R(10, 10, 20, 20);
  const Region region = DRectRgn(&square);
  const struct {
    Rect rect;
    int32 in;
    const char *what;
  } kCases[] = {
      {R(20, 10, 30, 20), 0, "touching the right edge"},
      {R(10, 20, 20, 30), 0, "touching the bottom edge"},
      {R(0, 0, 10, 10), 0, "touching the top-left corner"},
      {R(0, 10, 10, 20), 0, "touching the left edge"},
      {R(19, 19, 25, 25), 1, "one pixel at the bottom-right"},
      {R(0, 0, 11, 11), 1, "one pixel at the top-left"},
      {R(12, 12, 14, 14), 1, "inside"},
      {R(0, 0, 40, 40), 1, "around it"},
      {R(15, 15, 15, 20), 0, "an empty rect inside"},
  };
  for (const auto &c : kCases) EXPECT_EQ(DRectInRgn(&c.rect, region), c.in) << c.what;
  EXPECT_EQ(DRectInRgn(&square, 0), 0) << "no region";
  DDestroyRgn(region);
}

TEST_F(RegionsTest, EmptinessAndAnInsetThatChangesNothing) {
  const Rect square = R(1, 2, 5, 7), apart = R(10, 10, 12, 12);
  const Region region = DRectRgn(&square), other = DRectRgn(&apart), none = DRectRgn(nullptr);
  EXPECT_EQ(DEmptyRgn(none), 1);
  EXPECT_EQ(DEmptyRgn(region), 0);
  DInsetRgn(region, 1, 2);
  Rect box{};
  DGetRgnBox(region, &box);
  EXPECT_TRUE(DEqualRect(&box, &square));
  DCombineRgn(none, region, other, kRgnSect);
  EXPECT_EQ(DEmptyRgn(none), 1) << "disjoint squares share nothing";
  DSetEmptyRgn(region);
  EXPECT_EQ(DEmptyRgn(region), 1);
  DSetRectRgn(region, &apart);
  EXPECT_EQ(DEmptyRgn(region), 0);
  for (Region r : {region, other, none}) DDestroyRgn(r);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(DEmptyRgn(0), testing::ExitedWithCode(1), "");
}

TEST_F(RegionsTest, NullArgumentsAreBadParameters) {
  const Rect square = R(0, 0, 4, 4);
  const Region region = DRectRgn(&square);
  int32 answers = 0;
  const std::string output = CaptureDebugOutput([&] {
    DSetRectRgn(0, &square);
    DSetRectRgn(region, nullptr);
    DSetEmptyRgn(0);
    DDestroyRgn(0);
    DCombineRgn(0, region, region, kRgnUnion);
    DOffsetRgn(0, 1, 1);
    DInsetRgn(0, 1, 1);
    DGetRgnBox(region, nullptr);
    DFrameRgn(0);
    DPaintRgn(0);
    answers += DRectInRgn(nullptr, region);
    // Null regions in questions are no fault: they answer 0.
    answers += DPtInRgn(Point{1, 1}, 0) + DRectInRgn(&square, 0);
  });
  EXPECT_EQ(Count(output, "bad parameter"), 11) << output;
  EXPECT_EQ(answers, 0);
  Rect box{};
  DGetRgnBox(region, &box);
  EXPECT_TRUE(DEqualRect(&box, &square)) << "the region is untouched";
  DDestroyRgn(region);
}

// The region is painted red, then framed in blue with a pen of size 2;
// the origin is not zero, and both land on the same device pixels. The
// frame holds the pixels that lie within 2 pixels, across or down, of the
// region's outside; the red ones are at least 3 pixels in both ways.
TEST_F(RegionsTest, FrameAndPaintLandTogetherUnderAnOrigin) {
  MakePort(Rect{100, 100, 200, 200});
  ASSERT_NE(gPort.hdc, 0u);
  const auto dc = platform::HDC(gPort.hdc);
  const platform::HGDIOBJ old = platform::SelectObject(dc, platform::GetStockObject(platform::WHITE_BRUSH));
  ASSERT_TRUE(platform::PatBlt(dc, 0, 0, 20, 20, platform::PATCOPY));
  (void)platform::SelectObject(dc, old);
  constexpr int16 kOriginH = 200, kOriginV = -30;
  DSetOrigin(PackedPoint(Point{kOriginV, kOriginH}));
  // An L: device (1, 1)-(11, 6) and (1, 6)-(6, 11), in engine coordinates.
  const Rect top = R(1 + kOriginH, 1 + kOriginV, 11 + kOriginH, 6 + kOriginV);
  const Rect stem = R(1 + kOriginH, 6 + kOriginV, 6 + kOriginH, 11 + kOriginV);
  const Region shape = DRectRgn(&top), part = DRectRgn(&stem);
  DCombineRgn(shape, shape, part, kRgnUnion);

  DSelectNormPen(0xFF0000, 0xFF0000);
  DPaintRgn(shape);
  PenState wide{};
  wide.foreColor = 0x0000FF;
  wide.backColor = 0xFFFFFF;
  wide.size = 2;
  const int32 pen = DNewPen(-1, kPenFore | kPenBack | kPenSize, &wide);
  ASSERT_GT(pen, 0);
  DSelectPen(pen, 0x0000FF, 0xFFFFFF);
  DFrameRgn(shape);

  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'r', 0xFF0000}, {'B', 0x0000FF}};
  EXPECT_TRUE(text_picture::MatchesPicture("framed and painted", DevicePixels(0, 0, 12, 12).data(), 12, 12, 12, legend,
                                           R"(
      ............
      .BBBBBBBBBB.
      .BBBBBBBBBB.
      .BBrrrrrrBB.
      .BBrrrBBBBB.
      .BBrrrBBBBB.
      .BBrBB......
      .BBrBB......
      .BBrBB......
      .BBBBB......
      .BBBBB......
      ............)"));
  Rect box{};
  DGetRgnBox(shape, &box);
  const Rect bounds = R(1 + kOriginH, 1 + kOriginV, 11 + kOriginH, 11 + kOriginV);
  EXPECT_TRUE(DEqualRect(&box, &bounds)) << "the region stays in engine coordinates";

  // The transparent pen draws nothing.
  DSelectNormPen(kDTransparent, kDTransparent);
  DPaintRgn(part);
  DFrameRgn(part);
  EXPECT_EQ(platform::GetPixel(dc, 3, 7), platform::RGB(255, 0, 0));
  EXPECT_EQ(platform::GetPixel(dc, 1, 9), platform::RGB(0, 0, 255));
  DDestroyRgn(shape);
  DDestroyRgn(part);
  EXPECT_EQ(DDestroyPen(pen), kErrNone);
}

}  // namespace regions_test
