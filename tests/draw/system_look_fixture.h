// Classic-look tests: a deep window port over a white background, run once
// on the platform's own look and once on a look of other colours, each
// system colour of the pictures standing for the colour table's entry, so
// that a colour drawn from the wrong entry shows on one of the two looks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/system_look.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/text_picture.h"
#include "zr/look.h"
#include "zr/pens.h"
#include "zr/support.h"

namespace system_look_fixture {

constexpr DColor kBackground = 0xFFFFFF;

// Every system colour distinct from the others and from the background.
inline platform::SystemLook OtherLook() {
  platform::SystemLook look = platform::SystemLookGet();
  for (int i = 0; i < platform::kSysColorCount; ++i) look.colors[i] = 0x102030 + 0x050301 * uint32_t(i);
  return look;
}

// The symbols of the pictures: '.' background, then one per entry of the
// colour table the classic look draws with.
struct Symbol {
  char symbol;
  int32 entry;
};
constexpr Symbol kSymbols[] = {{'3', 3},  {'4', 4},  {'5', 5},  {'6', 6},  {'8', 8},  {'W', 10}, {'B', 11}, {'T', 12},
                               {'F', 21}, {'G', 22}, {'D', 53}, {'L', 54}, {'k', 51}, {'C', 13}, {'S', 31}};

class SystemLookTest : public draw_fixture::DrawTest, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr Rect kPlace{96, 96, 160, 192};

  void SetUp() override {
    DrawTest::SetUp();
    look_ = OtherLook();
    if (GetParam()) platform::SystemLookSetFixture(&look_);
    DRefreshSystemColors();
    draw_fixture::LoadTestPalette();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    MakePort(kPlace);
    ASSERT_NE(gPort.hdc, 0u);
    legend_.push_back({'.', kBackground});
    for (const Symbol &s : kSymbols) legend_.push_back({s.symbol, SystemColorTable()[s.entry]});
  }
  void TearDown() override {
    WSetPort(0);
    DDisposeDrawMgr();
    platform::SystemLookSetFixture(nullptr);
    DRefreshSystemColors();
    DrawTest::TearDown();
  }

  // The engine rect that lands on the device rect.
  static Rect At(int top, int left, int bottom, int right) {
    return Rect{int16(top + gPort.originV), int16(left + gPort.originH), int16(bottom + gPort.originV),
                int16(right + gPort.originH)};
  }
  // The device area from (0, 0) painted in the background colour.
  static void ClearArea(int width, int height) {
    const Rect all = At(0, 0, height, width);
    DSelectNormPen(kBackground, kBackground);
    DPaintRect(&all);
  }
  ::testing::AssertionResult Matches(const char *name, int width, int height, const char *picture) const {
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, width, height);
    return text_picture::MatchesPicture(name, pixels.data(), width, height, width, legend_, picture);
  }

  platform::SystemLook look_;
  text_picture::Legend legend_;
};

// The picture of a template in which 'a' and 'b' stand for an outer
// shadow box's two colours and 'c' and 'd' for an inner one's.
inline std::string FillTemplate(const char *pattern, char a, char b, char c = '?', char d = '?') {
  std::string out(pattern);
  for (char &ch : out) {
    if (ch == 'a')
      ch = a;
    else if (ch == 'b')
      ch = b;
    else if (ch == 'c')
      ch = c;
    else if (ch == 'd')
      ch = d;
  }
  return out;
}

inline const char *LookName(const ::testing::TestParamInfo<bool> &info) {
  return info.param ? "OtherColours" : "SystemLook";
}

}  // namespace system_look_fixture
