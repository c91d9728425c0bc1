// Tests of the screen drawing operations: a window port whose pixels start
// striped, the drawing manager's pens, pens made to order, and the port's
// pixels read back for text pictures. Device pixel (x, y) of the port is
// engine point (x + origin h, y + origin v); tests speak device pixels.
#pragma once

#include <cstring>

#include "draw/pen_internal.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"

namespace screen_fixture {

constexpr DColor kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// The background's stripes (even rows white, odd rows green) and what
// each operation can make of them: red and blue pens, or-ed and xor-ed.
const text_picture::Legend kInks{{'.', 0xFFFFFF}, {'g', 0x00FF00}, {'r', 0xFF0000}, {'b', 0x0000FF},
                                 {'y', 0xFFFF00}, {'#', 0x000000}, {'m', 0xFF00FF}, {'c', 0x00FFFF}};
// Columns of a pattern: even columns paint the fore colour, odd ones the
// back colour.
constexpr uInt8 kColumns[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
constexpr uInt8 kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct PenSpec {
  int16 size = 1;
  int16 mode = 0;
  int32 style = 0;
  bool patterned = false;
  DColor fore = kRed;
  DColor back = kBlue;
};

class ScreenTest : public draw_fixture::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    draw_fixture::LoadTestPalette();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    // On a multiple of 8 the patterns' origin is the port's (0, 0).
    window_ = MakePort(Rect{96, 96, 96 + 40, 96 + 40});
    ASSERT_NE(gPort.hdc, 0u);
  }
  void TearDown() override {
    for (int32 pen : pens_) (void)DDestroyPen(pen);
    WSetPort(0);
    DDisposeDrawMgr();
    DrawTest::TearDown();
  }

  // Engine coordinates of device pixels.
  static int32 H(int32 x) { return x + gPort.originH; }
  static int32 V(int32 y) { return y + gPort.originV; }
  static Rect EngineRect(int16 left, int16 top, int16 right, int16 bottom) {
    return Rect{int16(V(top)), int16(H(left)), int16(V(bottom)), int16(H(right))};
  }
  static Point EnginePoint(int32 x, int32 y) { return Point{int16(V(y)), int16(H(x))}; }

  // The w x h pixels from (0, 0): even rows white, odd rows green.
  void PaintStripes(int w, int h) {
    const auto dc = platform::HDC(gPort.hdc);
    const platform::HBRUSH white = platform::CreateSolidBrush(platform::RGB(255, 255, 255));
    const platform::HBRUSH green = platform::CreateSolidBrush(platform::RGB(0, 255, 0));
    const platform::HGDIOBJ old = platform::SelectObject(dc, white);
    for (int y = 0; y < h; ++y) {
      (void)platform::SelectObject(dc, y % 2 ? green : white);
      ASSERT_TRUE(platform::PatBlt(dc, 0, y, w, 1, platform::PATCOPY));
    }
    (void)platform::SelectObject(dc, old);
    EXPECT_TRUE(platform::DeleteObject(white));
    EXPECT_TRUE(platform::DeleteObject(green));
  }

  // A pen of the spec, selected.
  int32 SelectNewPen(const PenSpec &spec) {
    PenState s{};
    s.foreColor = spec.fore;
    s.backColor = spec.back;
    std::memcpy(s.pattern, spec.patterned ? kColumns : kSolid, 8);
    s.size = spec.size;
    s.mode = spec.mode;
    s.style = spec.style;
    const int32 pen = DNewPen(-1, kPenAll, &s);
    EXPECT_NE(pen, 0);
    pens_.push_back(pen);
    DSelectPen(pen, spec.fore, spec.back);
    return pen;
  }

  ::testing::AssertionResult Shows(const char *name, int w, int h, const char *picture) {
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, w, h);
    return text_picture::MatchesPicture(name, pixels.data(), w, h, w, kInks, picture);
  }

  WindHandle window_ = 0;
  std::vector<int32> pens_;
};

}  // namespace screen_fixture
