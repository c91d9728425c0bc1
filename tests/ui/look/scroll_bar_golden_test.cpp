// Scroll bars drawn whole in the three looks, compared with the pictures
// of scroll_bar_fixture.h drawn by hand from the rules of the layout and
// the looks; the themed look over the recording theme service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/libs/theme_test_state.h"
#include "tests/ui/look/scroll_bar_fixture.h"
#include "ui/look/theme_service.h"
#include "zr/extcode.h"
#include "zr/scroll_bar.h"

namespace scroll_bar_golden_test {
using namespace scroll_bar_fixture;

using ScrollBarGoldenTest = ScrollBarTest;

TEST_P(ScrollBarGoldenTest, ClassicBarsActiveAndInactiveWithAndWithoutCustomColours) {
  const Bar bars[] = {
      {"vertical", 1, 10, 10, 40, nullptr, nullptr, kVerticalActive},
      {"vertical, page = total", 1, 10, 40, 40, nullptr, nullptr, kVerticalInactive},
      {"vertical, custom and glyph colours", 1, 10, 10, 40, &kGlyphColour, &kCustomColour, kVerticalCustomActive},
      {"vertical, custom, page > total", 1, 0, 50, 40, nullptr, &kCustomColour, kVerticalCustomInactive},
      {"horizontal, value at the end", 0, 30, 10, 40, nullptr, nullptr, kHorizontalActive},
      {"horizontal, value past the end is kept at it", 0, 99, 10, 40, nullptr, nullptr, kHorizontalActive},
      {"horizontal, page = total", 0, 0, 40, 40, nullptr, nullptr, kHorizontalInactive},
      {"horizontal, custom colour", 0, 0, 10, 40, nullptr, &kCustomColour, kHorizontalCustomActive},
      {"horizontal, custom and glyph colours, inactive", 0, 0, 40, 40, &kGlyphColour, &kCustomColour,
       kHorizontalCustomInactive},
  };
  for (const Bar &b : bars) DrawAndMatch(b, kSBarSystemLook);
}

// The picture look without control images made draws the track colour and
// the arrow rects in the box colour; without pictures (style 2) only the
// track colour.
TEST_P(ScrollBarGoldenTest, PictureLooksWithoutImages) {
  const char *const picture = R"(
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFssssssssssssssssssssssssssssssssFFFFFFFFFFFFFFFF
  )";
  std::string plain;
  for (int row = 0; row < 16; ++row) plain += std::string(64, 's') + "\n";
  DrawAndMatch({"picture look", 0, 10, 10, 40, nullptr, nullptr, picture}, kSBarPictureLook);
  DrawAndMatch({"picture look without pictures", 0, 10, 10, 40, nullptr, nullptr, plain.c_str()}, kSBarPlainLook);
  DrawAndMatch({"picture look without pictures, inactive", 0, 0, 40, 40, nullptr, nullptr, plain.c_str()},
               kSBarPlainLook);
}

INSTANTIATE_TEST_SUITE_P(Looks, ScrollBarGoldenTest, ::testing::Bool(), LookName);

// The themed look over the recording theme service: a theme that draws
// leaves only the fills of the track and arrow rects to the engine and is
// asked for the body and the arrows; one that declines gets the classic
// bar in full.
const std::string kThemeLib = std::string(ZR_TEST_LIB_DIR) + "/libtheme_test_lib.so";

class ScrollBarThemedTest : public ScrollBarGoldenTest {
 protected:
  void SetUp() override {
    ScrollBarGoldenTest::SetUp();
    ASSERT_EQ(LoadExternalLib(kThemeLib.c_str(), &held_, nullptr), kErrNone);
    void *stateOf = nullptr;
    ASSERT_EQ(LoadExternalFunc("ThemeTestStateOf", &held_, &stateOf), kErrNone);
    state_ = reinterpret_cast<ThemeTestState *(*)()>(stateOf)();
    *state_ = ThemeTestState{};
    state_->active = 1;
    state_->appThemed = 1;
    ASSERT_EQ(ThemeLoadLibrary(kThemeLib.c_str()), 1);
    ThemeRefreshVisualStyles();
    ASSERT_EQ(DUsingVisualStyles(), 1);
    state_->calls = 0;
  }
  void TearDown() override {
    ThemeUnload();
    ThemeRefreshVisualStyles();
    UnloadExternalLib(held_);
    ScrollBarGoldenTest::TearDown();
  }
  struct Call {
    int32 part, state, left, top, right, bottom;
  };
  void ExpectCalls(const std::vector<Call> &expected) {
    ASSERT_EQ(state_->calls, int32(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      const ThemeTestCall &c = state_->call[i];
      EXPECT_EQ(c.theme, kThemeTestScrollbar);
      EXPECT_EQ(c.part, expected[i].part);
      EXPECT_EQ(c.state, expected[i].state);
      EXPECT_EQ(c.rect.left, expected[i].left);
      EXPECT_EQ(c.rect.top, expected[i].top);
      EXPECT_EQ(c.rect.right, expected[i].right);
      EXPECT_EQ(c.rect.bottom, expected[i].bottom);
    }
  }

  ExtLibModule held_ = nullptr;
  ThemeTestState *state_ = nullptr;
};

TEST_P(ScrollBarThemedTest, ADrawingThemeGetsTheBodyAndTheArrows) {
  std::string vertical;
  for (int row = 0; row < 64; ++row) vertical += std::string(16, row < 16 || row >= 48 ? 'F' : 's') + "\n";
  DrawAndMatch({"vertical", 1, 10, 10, 40, nullptr, nullptr, vertical.c_str()}, kSBarSystemLook);
  // The track above and below the thumb (rows 21 to 36), the thumb and its
  // gripper, then the down arrow and the up arrow a pixel inside their
  // rects.
  ExpectCalls({{7, 1, 0, 16, 16, 21},
               {6, 1, 0, 37, 16, 48},
               {3, 1, 0, 21, 16, 37},
               {9, 1, 0, 21, 16, 37},
               {1, 5, 1, 49, 15, 63},
               {1, 1, 1, 1, 15, 15}});

  state_->calls = 0;
  std::string horizontal;
  for (int row = 0; row < 16; ++row)
    horizontal += std::string(16, 'F') + std::string(32, 's') + std::string(16, 'F') + "\n";
  DrawAndMatch({"horizontal, inactive", 0, 0, 50, 40, nullptr, nullptr, horizontal.c_str()}, kSBarSystemLook);
  // No thumb: both track parts over the whole track, the thumb disabled on
  // its empty rect (engine 0, 0 on the device); the arrows disabled.
  const int32 oh = gPort.originH, ov = gPort.originV;
  ExpectCalls({{5, 1, 16, 0, 48, 16},
               {4, 1, 16, 0, 48, 16},
               {2, 4, -oh, -ov, -oh, -ov},
               {8, 4, -oh, -ov, -oh, -ov},
               {1, 16, 49, 1, 63, 15},
               {1, 12, 1, 1, 15, 15}});
}

TEST_P(ScrollBarThemedTest, ADecliningThemeGetsTheClassicBar) {
  state_->failDraws = -1;
  DrawAndMatch({"vertical", 1, 10, 10, 40, nullptr, nullptr, kVerticalActive}, kSBarSystemLook);
  DrawAndMatch({"horizontal, custom colour", 0, 0, 10, 40, nullptr, &kCustomColour, kHorizontalCustomActive},
               kSBarSystemLook);
  EXPECT_GT(state_->calls, 0);
}

// The picture looks never ask the theme.
TEST_P(ScrollBarThemedTest, PictureLooksDoNotAskTheTheme) {
  ClearArea(64, 64);
  const Rect rect = At(0, 0, 16, 64);
  DrawSBar(&rect, 0, 10, 40, nullptr, nullptr, 0, kSBarPictureLook);
  DrawSBar(&rect, 0, 10, 40, nullptr, nullptr, 0, kSBarPlainLook);
  EXPECT_EQ(state_->calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, ScrollBarThemedTest, ::testing::Bool(), LookName);

}  // namespace scroll_bar_golden_test
