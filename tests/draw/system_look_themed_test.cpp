// The standard widgets offered to the theme first, over the recording
// theme service: while visual styles are in use a widget the theme draws
// leaves the port untouched, one the theme declines is drawn in the
// classic look in full (the same pixels as with visual styles off), and
// with visual styles off or the service unbound the theme is never asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup/init_main.h"
#include "tests/draw/system_look_fixture.h"
#include "tests/support/leak_check.h"
#include "tests/ui/libs/theme_test_state.h"
#include "ui/look/theme_service.h"
#include "zr/extcode.h"
#include "zr/images.h"
#include "zr/window_port.h"

namespace system_look_themed_test {
using namespace system_look_fixture;

const std::string kThemeLib = std::string(ZR_TEST_LIB_DIR) + "/libtheme_test_lib.so";
constexpr int kWidth = 36, kHeight = 24;

class SystemLookThemedTest : public SystemLookTest {
 protected:
  void SetUp() override {
    SystemLookTest::SetUp();
    ASSERT_EQ(LoadExternalLib(kThemeLib.c_str(), &held_, nullptr), kErrNone);
    void *stateOf = nullptr;
    ASSERT_EQ(LoadExternalFunc("ThemeTestStateOf", &held_, &stateOf), kErrNone);
    state_ = reinterpret_cast<ThemeTestState *(*)()>(stateOf)();
    *state_ = ThemeTestState{};
    state_->active = 1;
    state_->appThemed = 1;
    state_->chunk = 4;
    state_->space = 2;
    ASSERT_EQ(ThemeLoadLibrary(kThemeLib.c_str()), 1);
    ThemeRefreshVisualStyles();
    ASSERT_EQ(DUsingVisualStyles(), 1);
    state_->calls = 0;
  }
  void TearDown() override {
    ThemeUnload();
    ThemeRefreshVisualStyles();
    UnloadExternalLib(held_);
    SystemLookTest::TearDown();
  }
  void SetVisualStyles(int32_t on) {
    state_->active = on;
    ThemeRefreshVisualStyles();
  }
  // The pixels of the area after the widget drew on a cleared background.
  static std::vector<uint32_t> Draw(void (*draw)(const Rect *)) {
    ClearArea(kWidth, kHeight);
    const Rect rect = At(2, 2, 22, 34);
    draw(&rect);
    return draw_fixture::ReadPixels(0, 0, kWidth, kHeight);
  }
  static bool Untouched(const std::vector<uint32_t> &pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kBackground; });
  }

  ExtLibModule held_ = nullptr;
  ThemeTestState *state_ = nullptr;
};

// Each widget on the device rect {2, 2, 22, 34} (top, left, bottom, right):
// the theme calls it makes and the class, part, state and left edge of
// the first.
struct Widget {
  const char *what;
  void (*draw)(const Rect *);
  int32_t calls, theme, part, state, left;
};
const Widget kWidgets[] = {
    {"radio dimmed on", [](const Rect *r) { DrawSystemRadio(r, 3); }, 1, kThemeTestButton, 2, 7, 2},
    {"radio dimmed off", [](const Rect *r) { DrawSystemRadio(r, 2); }, 1, kThemeTestButton, 2, 3, 2},
    {"check box on", [](const Rect *r) { DrawSystemCheckBox(r, 1); }, 1, kThemeTestButton, 3, 5, 2},
    {"check box dimmed off", [](const Rect *r) { DrawSystemCheckBox(r, 2); }, 1, kThemeTestButton, 3, 3, 2},
    {"push button", [](const Rect *r) { DrawSystemButton(r, 0); }, 1, kThemeTestButton, 1, 1, 2},
    {"push button pressed", [](const Rect *r) { DrawSystemButton(r, 1); }, 1, kThemeTestButton, 1, 3, 2},
    {"push button flat", [](const Rect *r) { DrawSystemButton(r, 2); }, 1, kThemeTestButton, 1, 3, 2},
    {"push button other flat", [](const Rect *r) { DrawSystemButton(r, 3); }, 1, kThemeTestButton, 1, 1, 2},
    {"spin down pressed", [](const Rect *r) { DrawSystemSpinArrow(r, 1, 0, 1); }, 1, kThemeTestSpin, 2, 3, 2},
    {"spin left", [](const Rect *r) { DrawSystemSpinArrow(r, 0, 1, 0); }, 1, kThemeTestSpin, 3, 1, 2},
    {"group box", [](const Rect *r) { DrawSystemGroupBox(r); }, 1, kThemeTestButton, 4, 1, 2},
    {"drop button pressed", [](const Rect *r) { DrawSystemDropButton(r, 2); }, 1, kThemeTestCombobox, 1, 3, 2},
    {"combo box alone", [](const Rect *r) { DrawSystemComboBox(r, 0); }, 1, kThemeTestCombobox, 1, 1, 4},
    {"scroll arrow left pressed", [](const Rect *r) { DrawSystemScrollArrow(r, 1, 4); }, 1, kThemeTestScrollbar, 1, 11,
     2},
    {"scroll thumb vertical", [](const Rect *r) { DrawSystemScrollThumb(r, 0, 1); }, 2, kThemeTestScrollbar, 3, 1, 2},
    {"scroll track", [](const Rect *r) { DrawSystemScrollTrack(r, 0, 1, 0); }, 2, kThemeTestScrollbar, 5, 3, 2},
    {"slider pointer right pressed", [](const Rect *r) { DrawSystemSliderPointer(r, 1, 0, 0); }, 1, kThemeTestTrackbar,
     8, 3, 2},
    {"slider pointer up", [](const Rect *r) { DrawSystemSliderPointer(r, 0, 1, 1); }, 1, kThemeTestTrackbar, 5, 1, 2},
    {"slider thumb vertical", [](const Rect *r) { DrawSystemSliderThumb(r, 0, 1); }, 1, kThemeTestTrackbar, 6, 1, 2},
    {"slider track vertical", [](const Rect *r) { DrawSystemSliderTrack(r, 1); }, 1, kThemeTestTrackbar, 2, 1, 2},
    {"tab selected", [](const Rect *r) { DrawSystemTab(r, 0, 0); }, 1, kThemeTestTab, 1, 3, 2},
    {"tab normal", [](const Rect *r) { DrawSystemTab(r, 1, 0); }, 1, kThemeTestTab, 1, 1, 2},
    {"tab disabled", [](const Rect *r) { DrawSystemTab(r, 2, 0); }, 1, kThemeTestTab, 1, 4, 2},
    {"tab other disabled", [](const Rect *r) { DrawSystemTab(r, 3, 0); }, 1, kThemeTestTab, 1, 4, 2},
    // The pane, then its body three pixels in.
    {"tab pane", [](const Rect *r) { DrawSystemTabPane(r, 0, 1, 0, 0); }, 2, kThemeTestTab, 9, 0, 2},
    {"progress frame", [](const Rect *r) { DrawSystemProgressFrame(r, 0); }, 1, kThemeTestProgress, 1, 0, 2},
    // Chunks one pixel in: from 3 + space 2, every 4 + 2 while one ends
    // left of 33: at 5, 11, 17, 23.
    {"progress fill", [](const Rect *r) { DrawSystemProgressFill(r, 0); }, 4, kThemeTestProgress, 3, 0, 5},
};

TEST_P(SystemLookThemedTest, ADrawingThemeLeavesNothingClassic) {
  for (const Widget &w : kWidgets) {
    SCOPED_TRACE(w.what);
    state_->calls = 0;
    EXPECT_TRUE(Untouched(Draw(w.draw)));
    ASSERT_EQ(state_->calls, w.calls);
    EXPECT_EQ(state_->call[0].theme, w.theme);
    EXPECT_EQ(state_->call[0].part, w.part);
    EXPECT_EQ(state_->call[0].state, w.state);
    EXPECT_EQ(state_->call[0].rect.left, w.left);
  }
}

TEST_P(SystemLookThemedTest, ADecliningThemeOrNoneGivesTheClassicLookInFull) {
  for (const Widget &w : kWidgets) {
    SCOPED_TRACE(w.what);
    SetVisualStyles(0);
    state_->calls = 0;
    const std::vector<uint32_t> classic = Draw(w.draw);
    EXPECT_EQ(state_->calls, 0) << "the theme is not asked while visual styles are off";
    EXPECT_FALSE(Untouched(classic));
    SetVisualStyles(1);
    state_->failDraws = -1;
    EXPECT_EQ(Draw(w.draw), classic);
    EXPECT_GE(state_->calls, 1) << "the theme was asked first";
    state_->failDraws = 0;
  }
  // Unbound, with the flag left set: every routine declines.
  ThemeUnload();
  ASSERT_EQ(DUsingVisualStyles(), 1);
  for (const Widget &w : kWidgets) {
    SCOPED_TRACE(w.what);
    EXPECT_FALSE(Untouched(Draw(w.draw)));
  }
}

// The tab arrow button has no themed form: it is drawn in the classic
// look while visual styles are in use, without asking the theme.
TEST_P(SystemLookThemedTest, TabArrowIsNeverThemed) {
  const std::vector<uint32_t> themedOn = Draw([](const Rect *r) { DrawSystemTabArrow(r, 0, 0); });
  EXPECT_EQ(state_->calls, 0);
  EXPECT_FALSE(Untouched(themedOn));
  SetVisualStyles(0);
  EXPECT_EQ(Draw([](const Rect *r) { DrawSystemTabArrow(r, 0, 0); }), themedOn);
}

TEST_P(SystemLookThemedTest, PushButtonRecordsWhetherItWasClassic) {
  const Rect rect = At(2, 2, 22, 34);
  DrawSystemButton(&rect, 0);
  EXPECT_EQ(DSystemButtonWasClassic(), 0);
  state_->failDraws = -1;
  DrawSystemButton(&rect, 0);
  EXPECT_EQ(DSystemButtonWasClassic(), 1);
  state_->failDraws = 0;
  DrawSystemButton(&rect, 0);
  EXPECT_EQ(DSystemButtonWasClassic(), 0);
  SetVisualStyles(0);
  DrawSystemButton(&rect, 0);
  EXPECT_EQ(DSystemButtonWasClassic(), 1);
}

// Themed, the fields keep their fill and leave the frame to the theme: the
// edit field fills one pixel in, the combo box's field three pixels in
// (the whole rect was filled in colour 10 first).
TEST_P(SystemLookThemedTest, ThemedFieldsKeepTheirFill) {
  ClearArea(8, 8);
  const Rect field = At(0, 0, 6, 7);
  DrawSystemEditField(&field, LookColor(11));
  EXPECT_TRUE(Matches("edit field", 8, 8, R"(
      ........
      .BBBBB..
      .BBBBB..
      .BBBBB..
      .BBBBB..
      ........
      ........
      ........
  )"));
  ASSERT_EQ(state_->calls, 1);
  EXPECT_EQ(state_->call[0].theme, kThemeTestEdit);
  EXPECT_EQ(state_->call[0].state, 6) << "a field in colour 11 is read-only";
  state_->calls = 0;
  ClearArea(kWidth, kHeight);
  const Rect combo = At(2, 2, 22, 34);
  DrawSystemComboBox(&combo, 1);
  ASSERT_EQ(state_->calls, 2);
  EXPECT_EQ(state_->call[0].theme, kThemeTestEdit);
  EXPECT_EQ(state_->call[0].state, 1);
  EXPECT_EQ(state_->call[1].theme, kThemeTestCombobox);
  // The button: inset 2, as wide as a vertical scroll bar at its right end.
  EXPECT_EQ(state_->call[1].rect.right, 32);
  EXPECT_EQ(state_->call[1].rect.left, 32 - SystemScrollBarMetrics()->vBarWidth);
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, kWidth, kHeight);
  const uint32_t window = SystemColorTable()[10];
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h)
      EXPECT_EQ(pixels[v * kWidth + h], v >= 2 && v < 22 && h >= 2 && h < 34 ? window : kBackground) << v << "," << h;
}

TEST_P(SystemLookThemedTest, TicksTakeTheThemesColour) {
  state_->colour = 0x00332211;  // blue 0x33, green 0x22, red 0x11
  ClearArea(4, 3);
  const Rect ticks = At(0, 0, 2, 3);
  DrawSystemSliderTicks(&ticks, 0);
  legend_.push_back({'x', 0x112233});
  EXPECT_TRUE(Matches("ticks", 4, 3, R"(
      xxx.
      xxx.
      ....
  )"));
}

// The pane drawn into a pixmap of its own: the pane and its body three
// pixels in, over the pixmap's device rect {0, 0, 32, 20}, with the clip
// handed on; the caller's port stays as it was and gets the image.
TEST_P(SystemLookThemedTest, TabPaneImageDrawsIntoAPixmapOfTheRect) {
  const Rect rect = At(2, 2, 22, 34);
  const Rect clip{1, 2, 3, 4};
  const uintptr_t portDc = gPort.hdc;
  const ImageID image = ThemeTabPaneImage(&rect, &clip);
  ASSERT_NE(image, 0);
  EXPECT_EQ(gPort.hdc, portDc);
  Rect bounds{};
  ASSERT_EQ(IGetRect(image, &bounds), 1);
  EXPECT_EQ(bounds.bottom - bounds.top, 20);
  EXPECT_EQ(bounds.right - bounds.left, 32);
  ASSERT_EQ(state_->calls, 2);
  const struct { int32_t part, left, top, right, bottom; } kCalls[] = {{9, 0, 0, 32, 20}, {10, 3, 3, 29, 17}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ThemeTestCall &call = state_->call[i];
    EXPECT_EQ(call.theme, kThemeTestTab);
    EXPECT_EQ(call.part, kCalls[i].part);
    EXPECT_EQ(call.state, 0);
    EXPECT_NE(call.dc, 0u);
    EXPECT_NE(call.dc, uint32_t(portDc)) << "drawn into the pixmap, not the window";
    EXPECT_EQ(call.rect.left, kCalls[i].left);
    EXPECT_EQ(call.rect.top, kCalls[i].top);
    EXPECT_EQ(call.rect.right, kCalls[i].right);
    EXPECT_EQ(call.rect.bottom, kCalls[i].bottom);
    EXPECT_EQ(call.clipped, 1);
    EXPECT_EQ(call.clip.left, 2);
    EXPECT_EQ(call.clip.bottom, 3);
  }
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_P(SystemLookThemedTest, TabPaneImageDeclines) {
  const Rect rect = At(2, 2, 22, 34);
  // A failing draw releases the pixmap.
  state_->failDraws = -1;
  ExpectNoLeak("declined pane image", [&] { EXPECT_EQ(ThemeTabPaneImage(&rect, nullptr), 0); });
  EXPECT_GE(state_->calls, 1);
  state_->failDraws = 0;
  // Visual styles off: the theme is not asked.
  SetVisualStyles(0);
  state_->calls = 0;
  EXPECT_EQ(ThemeTabPaneImage(&rect, nullptr), 0);
  EXPECT_EQ(state_->calls, 0);
  // Unbound, with the flag left set.
  SetVisualStyles(1);
  ThemeUnload();
  EXPECT_EQ(ThemeTabPaneImage(&rect, nullptr), 0);
}

// A port without a device context borrows the utility window's to make
// the pixmap and draw into it.
TEST_P(SystemLookThemedTest, TabPaneImageWithoutAPortUsesTheUtilityWindow) {
  ASSERT_EQ(CreateUtilityWindow(), kErrNone);
  WSetPort(0);
  ASSERT_EQ(gPort.hdc, 0u);
  const Rect rect{0, 0, 20, 32};
  const ImageID image = ThemeTabPaneImage(&rect, nullptr);
  ASSERT_NE(image, 0);
  ASSERT_EQ(state_->calls, 2);
  EXPECT_NE(state_->call[0].dc, 0u);
  EXPECT_EQ(state_->call[1].rect.right, 29);
  EXPECT_EQ(IRelease(image), kErrNone);
  ClearUtilityWindow();
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookThemedTest, ::testing::Bool(), LookName);

}  // namespace system_look_themed_test
