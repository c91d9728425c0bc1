// Control-shape tests: a deep window port with the drawing manager up, a
// white background, engine rects placed at device positions, the port's
// pixels read back as 0x00RRGGBB words, and the colours of the pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"
#include "zr/control_shapes.h"
#include "zr/pens.h"

namespace control_shapes_fixture {

// The colours the pictures use. The bevel colour's variants at a half
// toward white and toward black: (128 + 255) / 2 = 191.5 and 128 / 2 = 64,
// truncated.
constexpr DColor kBackground = 0xFFFFFF;
constexpr DColor kFill = 0x3366CC;
constexpr DColor kBevel = 0x808080;
constexpr DColor kLight = 0xBFBFBF;
constexpr DColor kDark = 0x404040;
constexpr DColor kBlack = 0x000000;

inline const text_picture::Legend &Legend() {
  static const text_picture::Legend legend{{'.', kBackground}, {'f', kFill}, {'b', kBevel},
                                           {'L', kLight},      {'D', kDark}, {'k', kBlack}};
  return legend;
}

// The same symbols with light and dark exchanged: a sunken shape is its
// raised picture read with this legend.
inline const text_picture::Legend &SunkenLegend() {
  static const text_picture::Legend legend{{'.', kBackground}, {'f', kFill},  {'b', kBevel},
                                           {'L', kDark},       {'D', kLight}, {'k', kBlack}};
  return legend;
}

class ShapeTest : public draw_fixture::DrawTest {
 protected:
  // Whole multiples of 8, so that the grey pattern's cells start at the
  // port's device origin: a device pixel (x, y) takes the pen's fore
  // colour when x + y is odd.
  static constexpr Rect kPlace{96, 96, 160, 192};

  void SetUp() override {
    DrawTest::SetUp();
    draw_fixture::LoadTestPalette();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    MakePort(kPlace);
    ASSERT_NE(gPort.hdc, 0u);
  }
  void TearDown() override {
    WSetPort(0);
    DDisposeDrawMgr();
    DrawTest::TearDown();
  }

  // The engine rect that lands on the device rect.
  static Rect At(int top, int left, int bottom, int right) {
    return Rect{int16(top + gPort.originV), int16(left + gPort.originH), int16(bottom + gPort.originV),
                int16(right + gPort.originH)};
  }
  static ShapeRequest Request(const Rect &device, DColor bevel, DColor fill, uInt32 flags, int32 bevelWidth,
                              uInt32 divider = 0) {
    return ShapeRequest{
        At(device.top, device.left, device.bottom, device.right), bevel, fill, flags, bevelWidth, divider};
  }
  // The device area from (0, 0) painted in the background colour.
  static void ClearArea(int width, int height) {
    const Rect all = At(0, 0, height, width);
    DSelectNormPen(kBackground, kBackground);
    DPaintRect(&all);
  }
  static ::testing::AssertionResult Matches(const char *name, int width, int height, const char *picture,
                                            const text_picture::Legend &legend = Legend()) {
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, width, height);
    return text_picture::MatchesPicture(name, pixels.data(), width, height, width, legend, picture);
  }
};

}  // namespace control_shapes_fixture
