// Painting regions on a memory device context: FillRgn, PaintRgn,
// InvertRgn and FrameRgn against pictures drawn by hand, through the
// context's mapping and clip, and the handles they refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/text_picture.h"

namespace region_paint_test {
namespace {
using namespace platform;

constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kCyan = 0x00FFFF;
const text_picture::Legend kLegend{{'.', kBlack}, {'r', kRed}, {'b', kBlue}, {'w', kWhite}, {'c', kCyan}};

// A step in building a region: a rectangle combined into it.
struct Step {
  RECT rect;
  int mode;
};

class RegionPaintTest : public gdi_test_kit::GdiTest {
 protected:
  static constexpr int kWidth = 12, kHeight = 8;

  void SetUp() override {
    GdiTest::SetUp();
    canvas_ = std::make_unique<gdi_test_kit::Canvas>(kWidth, kHeight, kBlack);
    dc_ = canvas_->dc();
    red_ = Keep(CreateSolidBrush(RGB(255, 0, 0)));
    white_ = Keep(CreateSolidBrush(RGB(255, 255, 255)));
  }
  void TearDown() override {
    canvas_.reset();
    for (HGDIOBJ h : made_) DeleteObject(h);
    GdiTest::TearDown();
  }

  HGDIOBJ Keep(HGDIOBJ h) {
    made_.push_back(h);
    return h;
  }
  // A region of rectangles, the first taken as it is, each next one
  // combined in by its mode.
  HRGN Shape(const std::vector<Step> &steps) {
    HRGN region = Keep(CreateRectRgn(0, 0, 0, 0));
    for (const Step &s : steps) {
      HRGN part = CreateRectRgnIndirect(&s.rect);
      CombineRgn(region, region, part, s.mode);
      DeleteObject(part);
    }
    return region;
  }
  HRGN Rect(int left, int top, int right, int bottom) { return Shape({{{left, top, right, bottom}, RGN_OR}}); }

  // Sets pixels straight on the surface, by-passing the calls under test.
  void Put(int left, int top, int right, int bottom, uint32_t pixel) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) canvas_->Set(x, y, pixel);
  }
  ::testing::AssertionResult Shows(const char *name, const char *picture) {
    const gdi_detail::Surface &s = canvas_->surface();
    return text_picture::MatchesPicture(name, s.pixels, s.width, s.height, s.stride, kLegend, picture);
  }

  std::unique_ptr<gdi_test_kit::Canvas> canvas_;
  HDC dc_ = 0;
  HBRUSH red_ = 0, white_ = 0;
  std::vector<HGDIOBJ> made_;
};

// FillRgn paints with its brush and copies it, whatever raster operation
// the context has: a red XOR blue would leave magenta.
TEST_F(RegionPaintTest, FillRgnCopiesItsBrushIntoEveryPixel) {
  Put(0, 0, kWidth, kHeight, kBlue);
  SetROP2(dc_, R2_XORPEN);
  HRGN region = Shape({{{1, 1, 5, 4}, RGN_OR}, {{3, 3, 8, 6}, RGN_OR}, {{2, 2, 3, 3}, RGN_DIFF}});
  EXPECT_TRUE(FillRgn(dc_, region, red_));
  EXPECT_TRUE(Shows("fill", R"(
      bbbbbbbbbbbb
      brrrrbbbbbbb
      brbrrbbbbbbb
      brrrrrrrbbbb
      bbbrrrrrbbbb
      bbbrrrrrbbbb
      bbbbbbbbbbbb
      bbbbbbbbbbbb
  )"));
}

// PaintRgn takes the selected brush and the context's raster operation:
// with XOR, where two regions overlap the second paint takes the first
// one back.
TEST_F(RegionPaintTest, PaintRgnUsesTheSelectedBrushAndRasterOperation) {
  SelectObject(dc_, red_);
  SetROP2(dc_, R2_XORPEN);
  EXPECT_TRUE(PaintRgn(dc_, Rect(1, 1, 6, 4)));
  EXPECT_TRUE(PaintRgn(dc_, Rect(4, 2, 9, 6)));
  EXPECT_TRUE(Shows("xor paint", R"(
      ............
      .rrrrr......
      .rrr..rrr...
      .rrr..rrr...
      ....rrrrr...
      ....rrrrr...
      ............
      ............
  )"));
}

// InvertRgn turns every bit of the pixels over, whatever raster operation
// the context has, and doing it twice gives the pixels back.
TEST_F(RegionPaintTest, InvertRgnInvertsAndUndoesItself) {
  Put(0, 0, 5, kHeight, kRed);
  SetROP2(dc_, R2_NOP);
  HRGN region = Rect(3, 2, 8, 5);
  EXPECT_TRUE(InvertRgn(dc_, region));
  EXPECT_TRUE(Shows("inverted", R"(
      rrrrr.......
      rrrrr.......
      rrrccwww....
      rrrccwww....
      rrrccwww....
      rrrrr.......
      rrrrr.......
      rrrrr.......
  )"));
  EXPECT_TRUE(InvertRgn(dc_, region));
  EXPECT_TRUE(Shows("inverted twice", R"(
      rrrrr.......
      rrrrr.......
      rrrrr.......
      rrrrr.......
      rrrrr.......
      rrrrr.......
      rrrrr.......
      rrrrr.......
  )"));
}

// FrameRgn paints the pixels within w columns or h rows of the region's
// border: those whose w neighbours on either side, or h neighbours above
// or below, are not all in the region.
TEST_F(RegionPaintTest, FrameRgnPaintsThePixelsNearTheBorder) {
  struct Case {
    const char *name;
    std::vector<Step> steps;
    int width, height;
    const char *picture;
  };
  const Case cases[] = {
      {"thin frame", {{{1, 1, 9, 6}, RGN_OR}}, 1, 1, R"(
          bbbbbbbbbbbb
          brrrrrrrrbbb
          brbbbbbbrbbb
          brbbbbbbrbbb
          brbbbbbbrbbb
          brrrrrrrrbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
      )"},
      {"two columns wide", {{{1, 1, 9, 6}, RGN_OR}}, 2, 1, R"(
          bbbbbbbbbbbb
          brrrrrrrrbbb
          brrbbbbrrbbb
          brrbbbbrrbbb
          brrbbbbrrbbb
          brrrrrrrrbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
      )"},
      {"no columns, one row", {{{1, 1, 9, 6}, RGN_OR}}, 0, 1, R"(
          bbbbbbbbbbbb
          brrrrrrrrbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
          brrrrrrrrbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
      )"},
      // A hole one pixel wide: the two columns on each side of it are
      // frame, not only the second one.
      {"around a narrow hole", {{{0, 1, 11, 6}, RGN_OR}, {{5, 2, 6, 5}, RGN_DIFF}}, 2, 1, R"(
          bbbbbbbbbbbb
          rrrrrrrrrrrb
          rrbrrbrrbrrb
          rrbrrbrrbrrb
          rrbrrbrrbrrb
          rrrrrrrrrrrb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
      )"},
      // A slit one row high: no pixel has two rows of the region both
      // above and below it.
      {"around a narrow slit", {{{1, 0, 7, 8}, RGN_OR}, {{2, 4, 6, 5}, RGN_DIFF}}, 1, 2, R"(
          brrrrrrbbbbb
          brrrrrrbbbbb
          brrrrrrbbbbb
          brrrrrrbbbbb
          brbbbbrbbbbb
          brrrrrrbbbbb
          brrrrrrbbbbb
          brrrrrrbbbbb
      )"},
      // Only side neighbours count: the pixel inside the L's inner corner
      // has all four and is not frame.
      {"an L", {{{1, 1, 7, 4}, RGN_OR}, {{1, 4, 4, 7}, RGN_OR}}, 1, 1, R"(
          bbbbbbbbbbbb
          brrrrrrbbbbb
          brbbbbrbbbbb
          brbbrrrbbbbb
          brbrbbbbbbbb
          brbrbbbbbbbb
          brrrbbbbbbbb
          bbbbbbbbbbbb
      )"},
      {"wider than the region", {{{1, 1, 4, 4}, RGN_OR}}, 5, 5, R"(
          bbbbbbbbbbbb
          brrrbbbbbbbb
          brrrbbbbbbbb
          brrrbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
      )"},
      {"as wide as can be", {{{1, 1, 4, 4}, RGN_OR}}, INT32_MAX, INT32_MAX, R"(
          bbbbbbbbbbbb
          brrrbbbbbbbb
          brrrbbbbbbbb
          brrrbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
          bbbbbbbbbbbb
      )"},
  };
  SetROP2(dc_, R2_XORPEN);  // a frame is copied: XOR would leave magenta
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Put(0, 0, kWidth, kHeight, kBlue);
    EXPECT_TRUE(FrameRgn(dc_, Shape(c.steps), red_, c.width, c.height));
    EXPECT_TRUE(Shows(c.name, c.picture));
  }
}

// Regions are in logical coordinates: moved by the window and viewport
// origins, a frame lands on the border of the fill of the same region.
TEST_F(RegionPaintTest, FillAndFrameLandWhereTheOriginsPutThem) {
  SetWindowOrgEx(dc_, -2, 0, nullptr);
  SetViewportOrgEx(dc_, 1, 1, nullptr);
  HRGN region = Rect(0, 0, 4, 3);
  EXPECT_TRUE(FillRgn(dc_, region, red_));
  EXPECT_TRUE(FrameRgn(dc_, region, white_, 1, 1));
  EXPECT_TRUE(Shows("moved", R"(
      ............
      ...wwww.....
      ...wrrw.....
      ...wwww.....
      ............
      ............
      ............
      ............
  )"));
}

// Scaled twice in each direction, every box of a region grows, and so do
// the frame's width and height.
TEST_F(RegionPaintTest, ScaledMappingGrowsRegionsAndFrames) {
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 1, 1, nullptr);
  SetViewportExtEx(dc_, 2, 2, nullptr);
  EXPECT_TRUE(FillRgn(dc_, Shape({{{0, 0, 3, 1}, RGN_OR}, {{0, 1, 1, 2}, RGN_OR}}), red_));
  EXPECT_TRUE(FrameRgn(dc_, Rect(3, 1, 6, 4), white_, 1, 1));
  EXPECT_TRUE(Shows("scaled", R"(
      rrrrrr......
      rrrrrr......
      rr....wwwwww
      rr....wwwwww
      ......ww..ww
      ......ww..ww
      ......wwwwww
      ......wwwwww
  )"));
}

TEST_F(RegionPaintTest, PaintingStaysInsideTheClip) {
  ASSERT_NE(SelectClipRgn(dc_, Rect(2, 0, 6, kHeight)), ERROR);
  EXPECT_TRUE(FillRgn(dc_, Rect(0, 2, 10, 4), red_));
  EXPECT_TRUE(InvertRgn(dc_, Rect(0, 5, 10, 6)));
  EXPECT_TRUE(Shows("clipped", R"(
      ............
      ............
      ..rrrr......
      ..rrrr......
      ............
      ..wwww......
      ............
      ............
  )"));
}

// Bad handles and widths are refused and paint nothing; a null brush is
// no error but paints nothing either.
TEST_F(RegionPaintTest, BadHandlesAndNullBrushesPaintNothing) {
  HRGN region = Rect(1, 1, 5, 5);
  HRGN gone = CreateRectRgn(1, 1, 5, 5);
  ASSERT_TRUE(DeleteObject(gone));
  HBRUSH goneBrush = CreateSolidBrush(RGB(255, 0, 0));
  ASSERT_TRUE(DeleteObject(goneBrush));
  HDC goneDc = CreateCompatibleDC(0);
  ASSERT_TRUE(DeleteDC(goneDc));
  const HBRUSH null = GetStockObject(NULL_BRUSH);
  SelectObject(dc_, red_);

  for (HDC dc : {goneDc, HDC(0), HDC(region), HDC(GetCurrentObject(dc_, OBJ_BITMAP))}) {
    SCOPED_TRACE(dc);
    EXPECT_FALSE(FillRgn(dc, region, red_));
    EXPECT_FALSE(PaintRgn(dc, region));
    EXPECT_FALSE(InvertRgn(dc, region));
    EXPECT_FALSE(FrameRgn(dc, region, red_, 1, 1));
  }
  for (HRGN bad : {gone, HRGN(0), HRGN(red_), HRGN(dc_)}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(FillRgn(dc_, bad, red_));
    EXPECT_FALSE(PaintRgn(dc_, bad));
    EXPECT_FALSE(InvertRgn(dc_, bad));
    EXPECT_FALSE(FrameRgn(dc_, bad, red_, 1, 1));
  }
  for (HBRUSH bad : {goneBrush, HBRUSH(0), HBRUSH(region)}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(FillRgn(dc_, region, bad));
    EXPECT_FALSE(FrameRgn(dc_, region, bad, 1, 1));
  }
  EXPECT_FALSE(FrameRgn(dc_, region, red_, -1, 1));
  EXPECT_FALSE(FrameRgn(dc_, region, red_, 1, -1));

  EXPECT_TRUE(FillRgn(dc_, region, null));
  EXPECT_TRUE(FrameRgn(dc_, region, null, 1, 1));
  SelectObject(dc_, null);
  EXPECT_TRUE(PaintRgn(dc_, region));
  EXPECT_TRUE(Shows("untouched", R"(
      ............
      ............
      ............
      ............
      ............
      ............
      ............
      ............
  )"));
}
}  // namespace
}  // namespace region_paint_test
