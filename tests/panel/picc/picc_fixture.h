// Picture-procedure tests: a window port of a chosen screen depth with
// the drawing manager up, procedures called with message 1 at device
// rects, and the port's pixels compared with text pictures drawn by hand.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "panel/methods/picc/picc.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"
#include "zr/draw.h"
#include "zr/pens.h"
#include "zr/support.h"

namespace picc_fixture {

constexpr DColor kBackground = 0xFFFFFF;
// The edge colour and its light and dark colours at a half toward white
// and toward black: (128 + 255) / 2 = 191.5 and 128 / 2 = 64, truncated.
constexpr DColor kEdge = 0x808080, kLight = 0xBFBFBF, kDark = 0x404040;
constexpr DColor kFill = 0x4080C0;  // a colour of both palettes' cubes
constexpr DColor kBlack = 0x000000, kWhite = 0xFFFFFF;

class PiccDrawTest : public draw_fixture::DrawTest {
 protected:
  // Device rects are placed at a multiple of 8, so that pattern cells
  // start at the port's device origin.
  static constexpr Rect kPlace{96, 96, 160, 192};

  void TearDown() override {
    WSetPort(0);
    if (open_) DDisposeDrawMgr();
    DrawTest::TearDown();
  }

 public:
  // The screen's depth, the test palette, the drawing manager and a
  // window port; black and white when asked.
  void Open(int32 depth = 32, bool bw = false) {
    DeclareScreen(depth);
    DRefreshSystemColors();
    draw_fixture::LoadTestPalette();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    open_ = true;
    MakePort(kPlace);
    ASSERT_NE(gPort.hdc, 0u);
    DSetBW(bw ? 1 : 0);
  }

  static Rect At(int top, int left, int bottom, int right) {
    return Rect{int16(top + gPort.originV), int16(left + gPort.originH), int16(bottom + gPort.originV),
                int16(right + gPort.originH)};
  }
  static void Clear(int width, int height, DColor colour = kBackground) {
    draw_fixture::FillDevice(0, 0, width, height, colour);
  }
  // Message 1 to the procedure at the device rect; the record comes back.
  static PiccMsgRec Draw(PiccProc proc, uInt32 param, const Rect &device, DColor fore, DColor back) {
    Rect rect = At(device.top, device.left, device.bottom, device.right);
    int32 data[3] = {int32(param), 0, 0};
    PiccMsgRec rec{};
    rec.rect = reinterpret_cast<uintptr_t>(&rect);
    rec.paramA = int32(fore);
    rec.paramB = int32(back);
    EXPECT_EQ(proc(kPiccDraw, data, &rec), 0);
    rec.rect = 0;
    return rec;
  }

 protected:
  static ::testing::AssertionResult Matches(const char *name, int width, int height, const char *picture,
                                            const text_picture::Legend &legend) {
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, width, height);
    return text_picture::MatchesPicture(name, pixels.data(), width, height, width, legend, picture);
  }

  bool open_ = false;
};

}  // namespace picc_fixture
