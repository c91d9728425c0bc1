// Shape drawing tests on a window port: the drawing manager started for
// each test, backgrounds painted straight onto the device, pens made with
// a size and a transfer mode, and the device's pixels read back for
// comparison with pictures drawn by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"
#include "zr/geometry.h"
#include "zr/pens.h"

namespace screen_shapes_fixture {

// Colours of the pictures, 0x00RRGGBB.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF, kCyan = 0x00FFFF;
// Red and black stripes with a blue pen: copied blue; or'd, magenta on red
// and blue on black; xor'd (an xor pen draws in white), cyan on red and
// white on black.
const text_picture::Legend kStripeLegend{{'R', kRed},     {'K', kBlack}, {'B', kBlue},
                                         {'M', kMagenta}, {'C', kCyan},  {'W', kWhite}};
// Where the test windows lie on the desktop.
const Rect kPlace{100, 100, 160, 200};

// Black on white.
const text_picture::Legend kInkLegend{{'.', kWhite}, {'#', kBlack}};

class ScreenShapesTest : public draw_fixture::DrawTest {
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

  // A window made the port.
  void OpenPort() { MakePort(kPlace); }
  platform::HDC Dc() const { return platform::HDC(gPort.hdc); }

  // The engine rect that lands on the device rect.
  static Rect Engine(Rect device) {
    DOffsetRect(&device, int16(gPort.originH), int16(gPort.originV));
    return device;
  }

  // Paints device pixels in the colour (0x00RRGGBB) without the engine.
  void FillDevice(int x, int y, int width, int height, uint32_t rgb) const {
    const platform::HBRUSH brush = platform::CreateSolidBrush(platform::RGB(rgb >> 16, rgb >> 8, rgb));
    const platform::HGDIOBJ old = platform::SelectObject(Dc(), brush);
    ASSERT_TRUE(platform::PatBlt(Dc(), x, y, width, height, platform::PATCOPY));
    (void)platform::SelectObject(Dc(), old);
    ASSERT_TRUE(platform::DeleteObject(brush));
  }
  // Rows from the top alternately red and black.
  void PaintStripes(int width, int height) const {
    for (int y = 0; y < height; ++y) FillDevice(0, y, width, 1, y % 2 ? kBlack : kRed);
  }

  // The device pixels of the width x height area at the device's top left,
  // as 0x00RRGGBB.
  std::vector<uint32_t> Pixels(int width, int height) const {
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const platform::COLORREF c = platform::GetPixel(Dc(), x, y);
        out.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
      }
    }
    return out;
  }
  ::testing::AssertionResult Matches(const char *name, int width, int height, const text_picture::Legend &legend,
                                     const char *picture) const {
    return text_picture::MatchesPicture(name, Pixels(width, height).data(), width, height, width, legend, picture);
  }

  // A new pen of the colour, size and transfer mode, selected.
  static int32 SelectNewPen(DColor fore, int16 size, int16 mode) {
    PenState state{};
    state.foreColor = fore;
    state.size = size;
    state.mode = mode;
    const int32 pen = DNewPen(-1, kPenFore | kPenSize | kPenMode, &state);
    EXPECT_GT(pen, 0);
    DSelectPen(pen, fore, 0xFFFFFF);
    return pen;
  }
};

}  // namespace screen_shapes_fixture
