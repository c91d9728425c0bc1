// The themed look over a test theme service loaded in place of the
// system's: the part and state each routine asks for, the class handles
// opened all or none, the one-shot default button, the declines that hand
// a widget back to the classic look, and a library named for binding on
// its first use.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/ui/libs/theme_test_state.h"
#include "ui/look/theme_service.h"
#include "zr/draw_port.h"
#include "zr/extcode.h"
#include "zr/look.h"

namespace {
// These short names are compared with the class the test library records for a draw in the table
// of cases. One of them, kEdit, also picks the class that a later test makes fail to open.
enum {
  kProgress = kThemeTestProgress,
  kTrackbar = kThemeTestTrackbar,
  kScrollbar = kThemeTestScrollbar,
  kButton = kThemeTestButton,
  kCombobox = kThemeTestCombobox,
  kTab = kThemeTestTab,
  kEdit = kThemeTestEdit,
  kSpin = kThemeTestSpin,
  kTreeview = kThemeTestTreeview
};

// The fixture opens the first library itself and the service binds it as well. The second can
// stand in for a library that is not there: binding it must answer 0 just as a missing path does.
const std::string kThemeLib = std::string(ZR_TEST_LIB_DIR) + "/libtheme_test_lib.so";
const std::string kPartialLib = std::string(ZR_TEST_LIB_DIR) + "/libtheme_partial_test_lib.so";

// Names the library of that path as the service's binding on first use.
std::string gFirstUseLibrary;
// The binding callback takes no arguments, so the path reaches it through gFirstUseLibrary, which
// is read when the first question arrives and not when the callback is registered.
int32 BindFirstUseLibrary() { return ThemeLoadLibrary(gFirstUseLibrary.c_str()); }
// The path is copied into the global before the callback is registered, so a caller may pass a
// temporary string. Naming another library before the first use replaces the path.
void NameForFirstUse(const std::string &path) {
  gFirstUseLibrary = path;
  ThemeBindOnFirstUse(BindFirstUseLibrary);
}

// The fixture keeps its own handle on the test library, so state_ can still be read after
// ThemeUnload. That is what lets tests check how many classes were closed by the unload.
class ThemeLookTest : public testing::Test {
 protected:
  void SetUp() override {
    // The library stays mapped while the test holds it, so its recorded
    // state is reset before the service binds it.
    ASSERT_EQ(LoadExternalLib(kThemeLib.c_str(), &held_, nullptr), kErrNone);
    void *stateOf = nullptr;
    ASSERT_EQ(LoadExternalFunc("ThemeTestStateOf", &held_, &stateOf), kErrNone);
    // The exported function hands out a pointer to the library's own record, not a copy. What a
    // test writes there steers the next theme calls, and what those calls record is read back
    // through the same pointer.
    state_ = reinterpret_cast<ThemeTestState *(*)()>(stateOf)();
    *state_ = ThemeTestState{};
    // The port is global and outlives the test, so it is saved before being changed. The two
    // origins differ, so a routine that mixed up the axes would give wrong rects.
    savedPort_ = gPort;
    gPort.originH = 10;
    gPort.originV = 20;
    gPort.hdc = 77;
  }
  // The order matters: the service lets go of its library and of any name still waiting for a
  // first use, then the visual styles are worked out again without it. The fixture's own handle
  // goes last, because state_ points into that library.
  void TearDown() override {
    ThemeUnload();
    ThemeRefreshVisualStyles();
    gPort = savedPort_;
    UnloadExternalLib(held_);
  }
  // Clears the draw count alone, so that a test's first draw is call 0. The counts of opened and
  // closed classes keep what the binding did, which the test of the ten classes relies on.
  void Load() {
    ASSERT_EQ(ThemeLoadLibrary(kThemeLib.c_str()), 1);
    state_->calls = 0;
  }
  // Needs at least one recorded call, since with a count of 0 the index would be -1. Callers check
  // the count with ASSERT_EQ first.
  const ThemeTestCall &Last() const { return state_->call[state_->calls - 1]; }

  ExtLibModule held_ = nullptr;
  ThemeTestState *state_ = nullptr;
  GPort savedPort_{};
};

// It is 30 wide and 20 high. With the port's origin at 10 across and 20 down, its device rect is
// left 40 - 10 = 30, top 30 - 20 = 10, right 70 - 10 = 60 and bottom 50 - 20 = 30.
const Rect kRect = {30, 40, 50, 70};  // top, left, bottom, right

TEST_F(ThemeLookTest, EveryRoutineAsksForItsClassPartAndState) {
  Load();
  struct Case {
    const char *what;
    // A plain function pointer is enough because the lambdas capture nothing; kRect is at
    // namespace scope.
    int32 (*draw)();
    int32 theme, part, state;
  };
  // Scroll arrows take four states per direction: 1 + 4 x (direction - 2), plus 2 when pressed or
  // 3 when disabled, so right disabled is 1 + 12 + 3 = 16. Radios and check boxes add 2 for dimmed
  // and 4 for checked. For the edit field disabled wins, then focused, then selected, then
  // read-only. A spin's part is 1, plus 1 for down and 2 for horizontal. Disabled is state 5 for
  // the trackbar thumb, but 4 for the tab, edit and spin.
  const Case cases[] = {
      {"arrow up", [] { return ThemeScrollArrow(&kRect, 2, 0, 0); }, kScrollbar, 1, 1},
      {"arrow up pressed", [] { return ThemeScrollArrow(&kRect, 2, 0, 1); }, kScrollbar, 1, 3},
      {"arrow up disabled", [] { return ThemeScrollArrow(&kRect, 2, 1, 1); }, kScrollbar, 1, 4},
      {"arrow down", [] { return ThemeScrollArrow(&kRect, 3, 0, 0); }, kScrollbar, 1, 5},
      {"arrow down pressed", [] { return ThemeScrollArrow(&kRect, 3, 0, 1); }, kScrollbar, 1, 7},
      {"arrow down disabled", [] { return ThemeScrollArrow(&kRect, 3, 1, 0); }, kScrollbar, 1, 8},
      {"arrow left", [] { return ThemeScrollArrow(&kRect, 4, 0, 0); }, kScrollbar, 1, 9},
      {"arrow left pressed", [] { return ThemeScrollArrow(&kRect, 4, 0, 1); }, kScrollbar, 1, 11},
      {"arrow left disabled", [] { return ThemeScrollArrow(&kRect, 4, 1, 0); }, kScrollbar, 1, 12},
      {"arrow right", [] { return ThemeScrollArrow(&kRect, 5, 0, 0); }, kScrollbar, 1, 13},
      {"arrow right pressed", [] { return ThemeScrollArrow(&kRect, 5, 0, 1); }, kScrollbar, 1, 15},
      {"arrow right disabled", [] { return ThemeScrollArrow(&kRect, 5, 1, 0); }, kScrollbar, 1, 16},
      {"push button", [] { return ThemePushButton(&kRect, 0); }, kButton, 1, 1},
      {"push button pressed", [] { return ThemePushButton(&kRect, 1); }, kButton, 1, 3},
      {"radio", [] { return ThemeRadio(&kRect, 0, 0); }, kButton, 2, 1},
      {"radio dimmed", [] { return ThemeRadio(&kRect, 1, 0); }, kButton, 2, 3},
      {"radio checked", [] { return ThemeRadio(&kRect, 0, 1); }, kButton, 2, 5},
      {"radio dimmed checked", [] { return ThemeRadio(&kRect, 1, 1); }, kButton, 2, 7},
      {"check box", [] { return ThemeCheckBox(&kRect, 0, 0); }, kButton, 3, 1},
      {"check box dimmed", [] { return ThemeCheckBox(&kRect, 1, 0); }, kButton, 3, 3},
      {"check box checked", [] { return ThemeCheckBox(&kRect, 0, 1); }, kButton, 3, 5},
      {"check box dimmed checked", [] { return ThemeCheckBox(&kRect, 1, 1); }, kButton, 3, 7},
      {"group box", [] { return ThemeGroupBox(&kRect); }, kButton, 4, 1},
      {"combo", [] { return ThemeComboButton(&kRect, 0); }, kCombobox, 1, 1},
      {"combo pressed", [] { return ThemeComboButton(&kRect, 1); }, kCombobox, 1, 3},
      {"tab", [] { return ThemeTabItem(&kRect, 0, 0); }, kTab, 1, 1},
      {"tab selected", [] { return ThemeTabItem(&kRect, 0, 1); }, kTab, 1, 3},
      {"tab disabled", [] { return ThemeTabItem(&kRect, 1, 1); }, kTab, 1, 4},
      {"edit", [] { return ThemeEditField(&kRect, 0, 0, 0, 0); }, kEdit, 1, 1},
      {"edit disabled", [] { return ThemeEditField(&kRect, 1, 1, 1, 1); }, kEdit, 1, 4},
      {"edit selected focused", [] { return ThemeEditField(&kRect, 0, 1, 1, 0); }, kEdit, 1, 5},
      {"edit selected", [] { return ThemeEditField(&kRect, 0, 1, 0, 1); }, kEdit, 1, 3},
      {"edit focused", [] { return ThemeEditField(&kRect, 0, 0, 1, 1); }, kEdit, 1, 5},
      {"edit read-only", [] { return ThemeEditField(&kRect, 0, 0, 0, 1); }, kEdit, 1, 6},
      {"size box right", [] { return ThemeSizeBox(&kRect, 1); }, kScrollbar, 10, 1},
      {"size box left", [] { return ThemeSizeBox(&kRect, 0); }, kScrollbar, 10, 2},
      {"spin up", [] { return ThemeSpin(&kRect, 1, 1, 0, 0); }, kSpin, 1, 1},
      {"spin down pressed", [] { return ThemeSpin(&kRect, 1, 0, 0, 1); }, kSpin, 2, 3},
      {"spin up horizontal disabled", [] { return ThemeSpin(&kRect, 0, 1, 1, 1); }, kSpin, 3, 4},
      {"spin down horizontal", [] { return ThemeSpin(&kRect, 0, 0, 0, 0); }, kSpin, 4, 1},
      {"thumb top", [] { return ThemeTrackThumb(&kRect, 1, 1, 1, 0, 0); }, kTrackbar, 5, 1},
      {"thumb bottom pressed", [] { return ThemeTrackThumb(&kRect, 1, 1, 0, 1, 0); }, kTrackbar, 4, 3},
      {"thumb left disabled", [] { return ThemeTrackThumb(&kRect, 1, 0, 1, 1, 1); }, kTrackbar, 7, 5},
      {"thumb right", [] { return ThemeTrackThumb(&kRect, 1, 0, 0, 0, 0); }, kTrackbar, 8, 1},
      {"thumb vertical", [] { return ThemeTrackThumb(&kRect, 0, 1, 1, 0, 0); }, kTrackbar, 6, 1},
      {"thumb plain", [] { return ThemeTrackThumb(&kRect, 0, 0, 0, 0, 0); }, kTrackbar, 3, 1},
      {"track", [] { return ThemeTrack(&kRect, 0); }, kTrackbar, 1, 1},
      {"track vertical", [] { return ThemeTrack(&kRect, 1); }, kTrackbar, 2, 1},
      {"progress bar", [] { return ThemeProgressBar(&kRect, 0); }, kProgress, 1, 0},
      {"progress bar vertical", [] { return ThemeProgressBar(&kRect, 1); }, kProgress, 2, 0},
      {"tree glyph", [] { return ThemeTreeGlyph(&kRect, 0); }, kTreeview, 2, 1},
      {"tree glyph open", [] { return ThemeTreeGlyph(&kRect, 1); }, kTreeview, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 0 for each row means the count checked below also shows that the routine drew
    // exactly once.
    state_->calls = 0;
    EXPECT_EQ(c.draw(), 1);
    // A fatal check, because Last() would index before the array if nothing had been drawn.
    ASSERT_EQ(state_->calls, 1);
    EXPECT_EQ(Last().theme, c.theme);
    EXPECT_EQ(Last().part, c.part);
    EXPECT_EQ(Last().state, c.state);
    // Device coordinates: the engine rect less the port's origin (10, 20).
    EXPECT_EQ(Last().rect.left, 30);
    EXPECT_EQ(Last().rect.top, 10);
    EXPECT_EQ(Last().rect.right, 60);
    EXPECT_EQ(Last().rect.bottom, 30);
    // The context is the one SetUp put in the port, as these routines are given none of their own.
    EXPECT_EQ(Last().dc, 77u);
    EXPECT_EQ(Last().clipped, 0);
  }
}

TEST_F(ThemeLookTest, ScrollPiecesDrawEachPartOverItsOwnRect) {
  Load();
  // The thumb lies inside the track, which leaves rows 20 to 50 before it and 70 to 100 after it
  // for the two track pieces.
  const Rect thumb = {50, 0, 70, 16}, track = {20, 0, 100, 16};
  // Thumb then gripper on the same rect; disabled wins over pressed.
  EXPECT_EQ(ThemeScrollThumb(&thumb, 1, 1, 1), 1);
  ASSERT_EQ(state_->calls, 2);
  EXPECT_EQ(state_->call[0].part, 3);
  EXPECT_EQ(state_->call[1].part, 9);
  EXPECT_EQ(state_->call[0].state, 4);
  EXPECT_EQ(state_->call[1].state, 4);
  state_->calls = 0;
  // Before pressed: upper 3, lower 1 even though after is pressed too.
  EXPECT_EQ(ThemeScrollPart(&thumb, &track, 1, 0, 0, 1, 1), 1);
  ASSERT_EQ(state_->calls, 4);
  // The track pieces come first, the one before the thumb and then the one after it, followed by
  // the thumb and its gripper.
  EXPECT_EQ(state_->call[0].part, 7);
  EXPECT_EQ(state_->call[0].state, 3);
  EXPECT_EQ(state_->call[0].rect.top, 20 - 20);
  EXPECT_EQ(state_->call[0].rect.bottom, 50 - 20);
  EXPECT_EQ(state_->call[1].part, 6);
  EXPECT_EQ(state_->call[1].state, 1);
  EXPECT_EQ(state_->call[1].rect.top, 70 - 20);
  EXPECT_EQ(state_->call[1].rect.bottom, 100 - 20);
  EXPECT_EQ(state_->call[2].part, 3);
  // A press on the track does not carry over to the thumb, which stays in its normal state.
  EXPECT_EQ(state_->call[2].state, 1);
  EXPECT_EQ(state_->call[3].part, 9);
  state_->calls = 0;
  // Horizontal, only after pressed; an empty thumb: both parts over the whole track.
  const Rect none = {0, 0, 0, 0}, wide = {0, 20, 16, 100};
  // This routine draws the two track pieces alone, without thumb or gripper, hence two calls where
  // ThemeScrollPart makes four. Horizontal pieces use parts 5 and 4 in place of 7 and 6.
  EXPECT_EQ(ThemeScrollTrack(&none, &wide, 0, 0, 1), 1);
  ASSERT_EQ(state_->calls, 2);
  EXPECT_EQ(state_->call[0].part, 5);
  EXPECT_EQ(state_->call[0].state, 1);
  EXPECT_EQ(state_->call[1].part, 4);
  EXPECT_EQ(state_->call[1].state, 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(state_->call[i].rect.left, 20 - 10);
    EXPECT_EQ(state_->call[i].rect.right, 100 - 10);
  }
}

TEST_F(ThemeLookTest, TabPaneDrawsPaneThenBodyInsetByThreeWithTheClip) {
  Load();
  const Rect clip = {1, 2, 3, 4};
  // A context other than 0 is used in place of the port's; the second half of the test passes 0
  // and gets the port's 77.
  EXPECT_EQ(ThemeTabPane(&kRect, 5, &clip), 1);
  ASSERT_EQ(state_->calls, 2);
  EXPECT_EQ(state_->call[0].part, 9);
  EXPECT_EQ(state_->call[1].part, 10);
  EXPECT_EQ(state_->call[0].state, 0);
  EXPECT_EQ(state_->call[1].dc, 5u);
  // The inset applies to the device rect: left 30 + 3 = 33 and bottom 30 - 3 = 27.
  EXPECT_EQ(state_->call[1].rect.left, 33);
  EXPECT_EQ(state_->call[1].rect.bottom, 27);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(state_->call[i].clipped, 1);
    // The clip is handed on without taking off the port's origin, unlike the rect: left stays 2
    // and bottom stays 3.
    EXPECT_EQ(state_->call[i].clip.left, 2);
    EXPECT_EQ(state_->call[i].clip.bottom, 3);
  }
  state_->calls = 0;
  EXPECT_EQ(ThemeTabPane(&kRect, 0, nullptr), 1);
  EXPECT_EQ(state_->call[0].dc, 77u) << "the port's context";
  EXPECT_EQ(state_->call[0].clipped, 0);
}

TEST_F(ThemeLookTest, DefaultedPushButtonDrawsStateFiveOnceThenOne) {
  Load();
  // The flag holds for the next push button drawn, whatever its state, so it has to be set right
  // before the button it is meant for.
  ThemeSetDefaultButton();
  EXPECT_EQ(ThemePushButton(&kRect, 0), 1);
  EXPECT_EQ(ThemePushButton(&kRect, 0), 1);
  ASSERT_EQ(state_->calls, 2);
  EXPECT_EQ(state_->call[0].state, 5);
  EXPECT_EQ(state_->call[1].state, 1);
  // Pressed wins, and still uses up the flag.
  ThemeSetDefaultButton();
  EXPECT_EQ(ThemePushButton(&kRect, 1), 1);
  EXPECT_EQ(ThemePushButton(&kRect, 0), 1);
  // The count was not reset, so this second pair of draws is at calls 2 and 3. State 1 in the last
  // one shows that the pressed draw used the flag up.
  EXPECT_EQ(state_->call[2].state, 3);
  EXPECT_EQ(state_->call[3].state, 1);
}

TEST_F(ThemeLookTest, TheTenClassesOpenInOrderAndCloseAtUnload) {
  Load();
  const char16_t *names[] = {u"progress",    u"trackbar", u"scrollbar", u"button", u"combobox",
                             u"explorerbar", u"tab",      u"edit",      u"spin",   u"treeview"};
  // The classes are opened by the binding itself, within Load.
  EXPECT_EQ(state_->opened, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::u16string(state_->openedNames[i]), names[i]) << i;
  // A theme change opens them again: the old ones are closed first.
  EXPECT_EQ(ThemeOpenClasses(), 1);
  // Both counters are running totals, so the classes open at this point are 20 - 10 = 10. The
  // unload below closes that second set and brings the two level.
  EXPECT_EQ(state_->closed, 10);
  EXPECT_EQ(state_->opened, 20);
  ThemeUnload();
  EXPECT_EQ(state_->closed, 20);
  EXPECT_EQ(ThemeBound(), 0);
  EXPECT_EQ(ThemeRadio(&kRect, 0, 0), 0);
}

TEST_F(ThemeLookTest, OneClassFailingToOpenLeavesNoneOpenAndEverythingClassic) {
  // This has to be set before the library is bound, because binding opens the classes. For the
  // same reason the test calls ThemeLoadLibrary itself and not Load.
  state_->failOpenOf = kEdit;
  ASSERT_EQ(ThemeLoadLibrary(kThemeLib.c_str()), 1) << "the service is bound all the same";
  // In the opening order edit is the eighth class, after progress, trackbar, scrollbar, button,
  // combobox, explorerbar and tab, so seven were open when it failed.
  EXPECT_EQ(state_->opened, 7);
  EXPECT_EQ(state_->closed, 7) << "the seven opened before the failure are closed again";
  for (ThemeHandle handle : gTheme.classes) EXPECT_EQ(handle, nullptr);
  state_->calls = 0;
  EXPECT_EQ(ThemeProgressBar(&kRect, 0), 0);
  EXPECT_EQ(ThemeScrollArrow(&kRect, 2, 0, 0), 0);
  EXPECT_EQ(ThemePushButton(&kRect, 0), 0);
  EXPECT_EQ(ThemeTabPane(&kRect, 0, nullptr), 0);
  EXPECT_EQ(ThemeTickColor(&kRect, 0), 0);
  EXPECT_EQ(ThemeProgressChunks(&kRect, 0), 0);
  EXPECT_EQ(ThemeSizeBox(&kRect, 1), 0);
  // The routines gave up on the missing class handles before reaching the library's drawing
  // function.
  EXPECT_EQ(state_->calls, 0);
}

TEST_F(ThemeLookTest, AFailingThemeCallHandsTheWidgetBack) {
  Load();
  // A negative status from the theme's draw call counts as a failure, and the routine then answers
  // 0 so that the classic look draws the widget.
  state_->failDraws = -2147467259;
  EXPECT_EQ(ThemeCheckBox(&kRect, 0, 1), 0);
  EXPECT_EQ(ThemeScrollThumb(&kRect, 0, 0, 0), 0);
  EXPECT_EQ(ThemeTabPane(&kRect, 0, nullptr), 0);
  state_->colourStatus = -1;
  EXPECT_EQ(ThemeTickColor(&kRect, 1), 0);
  // The chunks need a usable size here. Without one the routine would answer 0 before drawing, and
  // the failing draw would not be tested.
  state_->chunk = 4;
  state_->space = 2;
  EXPECT_EQ(ThemeProgressChunks(&kRect, 0), 0);
  // One call each from the check box, the thumb, the pane and the chunks. The thumb and the pane
  // would make two each if they went on after a failure. Asking for the tick colour adds none.
  EXPECT_EQ(state_->calls, 4) << "a failed draw stops the thumb, the pane and the chunks at their first";
}

TEST_F(ThemeLookTest, ProgressChunksStepFromTheStartWhileAWholeChunkFits) {
  Load();
  // A chunk and its space make a step of 6 + 2 = 8, and the first chunk starts one space in, at 30
  // + 2 = 32.
  state_->chunk = 6;
  state_->space = 2;
  // Device rect: left 30, right 60: chunks at 32, 40, 48 (56 + 6 is not left of 60).
  EXPECT_EQ(ThemeProgressChunks(&kRect, 0), 1);
  ASSERT_EQ(state_->calls, 3);
  const int32_t lefts[] = {32, 40, 48};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(state_->call[i].part, 3);
    EXPECT_EQ(state_->call[i].state, 0);
    EXPECT_EQ(state_->call[i].rect.left, lefts[i]);
    EXPECT_EQ(state_->call[i].rect.right, lefts[i] + 6);
    EXPECT_EQ(state_->call[i].rect.top, 10);
    EXPECT_EQ(state_->call[i].rect.bottom, 30);
  }
  state_->calls = 0;
  // Vertical: device top 10, bottom 30: chunks end at 28, 20 (12 - 6 is not below 10).
  EXPECT_EQ(ThemeProgressChunks(&kRect, 1), 1);
  ASSERT_EQ(state_->calls, 2);
  // Vertical chunks use part 4 and run from the bottom up: the first ends at 30 - 2 = 28 and
  // starts at 28 - 6 = 22, and the next lies 8 higher.
  EXPECT_EQ(state_->call[0].part, 4);
  EXPECT_EQ(state_->call[0].rect.bottom, 28);
  EXPECT_EQ(state_->call[0].rect.top, 22);
  EXPECT_EQ(state_->call[1].rect.bottom, 20);
  EXPECT_EQ(state_->call[1].rect.top, 14);
  state_->calls = 0;
  // An empty rect draws nothing and succeeds.
  const Rect empty = {5, 5, 5, 9};
  EXPECT_EQ(ThemeProgressChunks(&empty, 0), 1);
  EXPECT_EQ(state_->calls, 0);
  // Sizes the theme cannot give are 0: no step, so the classic bar draws.
  state_->intStatus = -1;
  EXPECT_EQ(ThemeProgressChunks(&kRect, 0), 0);
  EXPECT_EQ(state_->calls, 0);
}

TEST_F(ThemeLookTest, TickColourPaintsTheThemesColour) {
  Load();
  state_->colour = 0x00332211;  // blue 0x33, green 0x22, red 0x11
  EXPECT_EQ(ThemeTickColor(&kRect, 0), 1);
  EXPECT_EQ(state_->calls, 0) << "the colour is asked for, not a background";
}

TEST_F(ThemeLookTest, VisualStylesNeedBothTheThemeAndTheApplicationThemed) {
  Load();
  // Each row gives the theme active, the application themed and the expected answer.
  const int32 cases[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  for (const auto &c : cases) {
    state_->active = c[0];
    state_->appThemed = c[1];
    // The flags change after the library was bound, so the styles are worked out again before the
    // question is asked.
    ThemeRefreshVisualStyles();
    EXPECT_EQ(DUsingVisualStyles(), c[2]) << c[0] << c[1];
  }
}

TEST_F(ThemeLookTest, WithoutTheLibraryOrAnEntryPointEveryWidgetIsClassic) {
  const std::string missing = std::string(ZR_TEST_LIB_DIR) + "/no_such_theme.so";
  // Both ways of failing must look the same from outside: a path that cannot be loaded, and a
  // library that the service turns down. In neither case may a library handle stay behind in
  // gTheme.
  for (const std::string &name : {missing, kPartialLib}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ThemeLoadLibrary(name.c_str()), 0);
    EXPECT_EQ(ThemeBound(), 0);
    EXPECT_EQ(gTheme.library, nullptr);
    ThemeRefreshVisualStyles();
    EXPECT_EQ(DUsingVisualStyles(), 0);
    EXPECT_EQ(ThemeOpenClasses(), 0);
    EXPECT_EQ(ThemeRadio(&kRect, 0, 1), 0);
    EXPECT_EQ(ThemeSizeBox(&kRect, 1), 0);
    EXPECT_EQ(ThemeTickColor(&kRect, 0), 0);
    EXPECT_EQ(ThemeProgressChunks(&kRect, 0), 0);
  }
  // The record belongs to the full test library, which the fixture holds but the service does not
  // bind in this test.
  EXPECT_EQ(state_->calls, 0);
}
// Each question the service answers binds a library named for its first use
// before answering, with the visual styles refreshed; until then nothing
// is bound and no class is open.
TEST_F(ThemeLookTest, ALibraryNamedForFirstUseIsBoundByWhicheverQuestionComesFirst) {
  // The questions are tried one per round, because after the first one the library is bound and a
  // later one would prove nothing about its own binding.
  const struct {
    const char *question;
    int32 (*ask)();
  } cases[] = {
      {"DUsingVisualStyles", [] { return DUsingVisualStyles(); }},
      {"ThemeBound", [] { return ThemeBound(); }},
      {"ThemeIsActive", [] { return ThemeIsActive(); }},
      {"ThemeOpenClasses", [] { return ThemeOpenClasses(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.question);
    *state_ = ThemeTestState{};
    // Set after the reset, which clears them, and before the question, because the binding reads
    // them when it refreshes the visual styles.
    state_->active = 1;
    state_->appThemed = 1;
    NameForFirstUse(kThemeLib);
    // Refreshing with nothing bound leaves the styles off. The answer 1 further down therefore has
    // to come from a refresh made by the binding.
    ThemeRefreshVisualStyles();
    EXPECT_EQ(gTheme.library, nullptr) << "refreshing the visual styles binds nothing";
    EXPECT_EQ(state_->opened, 0);
    EXPECT_EQ(c.ask(), 1);
    EXPECT_NE(gTheme.library, nullptr);
    // The difference is checked and not the opened count alone, so the check still holds if a
    // question opens the classes a second time and closes the first set.
    EXPECT_EQ(state_->opened - state_->closed, kThemeClassCount) << "every class open once";
    EXPECT_EQ(DUsingVisualStyles(), 1) << "the visual styles are refreshed by the binding";
    EXPECT_EQ(ThemeRadio(&kRect, 0, 1), 1);
    // Returns the service to having nothing bound, so that the next round's question meets a first
    // use again.
    ThemeUnload();
    EXPECT_EQ(state_->opened, state_->closed);
  }
}

TEST_F(ThemeLookTest, ALibraryNamedForFirstUseThatIsMissingOrIncompleteLeavesTheClassicLook) {
  const std::string missing = std::string(ZR_TEST_LIB_DIR) + "/no_such_theme.so";
  for (const std::string &name : {missing, kPartialLib}) {
    SCOPED_TRACE(name);
    NameForFirstUse(name);
    // The first question sets off the attempt to bind. The ones after it must still find nothing
    // bound and answer 0.
    EXPECT_EQ(DUsingVisualStyles(), 0);
    EXPECT_EQ(ThemeBound(), 0);
    EXPECT_EQ(gTheme.library, nullptr);
    EXPECT_EQ(ThemeRadio(&kRect, 0, 1), 0);
  }
  EXPECT_EQ(state_->calls, 0);
}

TEST_F(ThemeLookTest, UnloadingOrBindingAnotherLibraryBeforeTheFirstUseForgetsTheNamedOne) {
  state_->active = 1;
  state_->appThemed = 1;
  NameForFirstUse(kThemeLib);
  // Nothing is bound yet, so what this unload has to drop is the waiting name. Otherwise the
  // question below would bind the library and answer 1.
  ThemeUnload();
  EXPECT_EQ(ThemeBound(), 0);
  EXPECT_EQ(DUsingVisualStyles(), 0);
  EXPECT_EQ(gTheme.library, nullptr);
  EXPECT_EQ(state_->opened, 0);

  // The second half names a library that cannot be loaded. If the name outlived the explicit
  // binding, a later question could try it in place of the bound library.
  NameForFirstUse(std::string(ZR_TEST_LIB_DIR) + "/no_such_theme.so");
  ASSERT_EQ(ThemeLoadLibrary(kThemeLib.c_str()), 1);
  EXPECT_EQ(ThemeBound(), 1) << "the library bound since is kept";
  // The first half opened nothing, so this is one set of classes from the explicit binding.
  EXPECT_EQ(state_->opened, kThemeClassCount);
}

TEST_F(ThemeLookTest, ThreadsAskingAtOnceBindTheNamedLibraryOnce) {
  state_->active = 1;
  state_->appThemed = 1;
  NameForFirstUse(kThemeLib);
  constexpr int kThreads = 4;
  // Sized before the threads start, so each one writes its own element and the vector does not
  // move. The -1 is an answer the threads are not expected to give, so an element left unwritten
  // would show.
  std::vector<int32> answers(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&answers, i] { answers[i] = i % 2 ? ThemeBound() : DUsingVisualStyles(); });
  // The answers and the library's counts are read after all threads have ended, so the reads need
  // no lock.
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(answers[i], 1) << i;
  // A second binding would open another set of classes or close the first, so one full set opened
  // and none closed shows that a single thread did the binding.
  EXPECT_EQ(state_->opened, kThemeClassCount);
  EXPECT_EQ(state_->closed, 0);
}
}  // namespace
