// The menu tracking loop driven by injected input: each event of a script
// comes a given number of milliseconds after the one before on the test
// clock; when the script runs out the loop sees tracking end. Before each
// event the script records what the menus show, so a test can check the
// state after each step. After every pop-up the platform's window count is
// back where it began.
#include "ui/menus/menu_tracking.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/test_clock.h"
#include "tests/ui/menus/list_menu_fixture.h"
#include "tests/ui/menus/menu_script.h"
#include "ui/menus/menu_windows.h"
#include "ui/windows/window_input.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace menu_tracking_test {
using namespace list_menu_fixture;
using namespace menu_script;

class MenuTrackingTest : public ListMenuTest {
 protected:
  void SetUp() override {
    ListMenuTest::SetUp();
    const platform::MonitorConfig monitor{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 32, 96};
    ASSERT_TRUE(platform::SetMonitors(&monitor, 1));
    clock_ = std::make_unique<TestClock>(100000);
    gClock = clock_.get();
    SetMenuTrackSource(&ScriptSource);
    gScript.clear();
    gNext = 0;
    gObserved.clear();
    gPlace = nullptr;
    windowsBefore_ = PlatformWindowCount();
  }
  void TearDown() override {
    EXPECT_EQ(PlatformWindowCount(), windowsBefore_) << "every menu window is gone";
    SetMenuTrackSource(nullptr);
    gRoot = nullptr;
    gPlace = nullptr;
    (void)platform::SetMonitors(nullptr, 0);
    clock_.reset();
    ListMenuTest::TearDown();
  }
  struct Result {
    int32 result, value, item;
  };
  Result Pop(BaseMenu *menu, const Rect &launch, std::vector<Input> script) {
    gScript = std::move(script);
    gNext = 0;
    gObserved.clear();
    gRoot = menu;
    Result r{};
    r.result = MDoPopup(menu, &launch, 0, &r.value, &r.item, kPopupAnchored, 0, 0, nullptr, 0);
    gLeftQueued.clear();
    DeliverDisposals();
    EXPECT_EQ(PlatformWindowCount(), windowsBefore_) << "the pop-up's windows are gone when it returns";
    return r;
  }
  // A menu bar of two titles along the top of the screen (value 1) whose
  // first title's pull-down of two items (value 2) is open.
  ListMenu *BarWithOpenPullDown(ListMenu **pull) {
    ListMenu *bar = Make({"A", "B"}, 1);
    bar->SetByte(kMROMenuBar, 1);
    bar->SetRect(kMROBounds, Rect{0, 0, 20, 200});
    *pull = Make({"W", "W"}, 2);
    MAppendLSubMenu(bar, 1, *pull);
    const Rect title{0, 0, 20, 12};
    OpenSubmenu(bar, &title, *pull, true);
    return bar;
  }
  // The global centre of row r (0-based) of a menu shown at window rect w.
  static Input At(uint32_t after, int32 kind, const Rect &w, int32 row, int32 dh = 10) {
    return Input{after, kind, int16(w.top + 2 + row * 12 + 6), int16(w.left + dh)};
  }

  std::unique_ptr<TestClock> clock_;
  int windowsBefore_ = 0;
};

constexpr Rect kLaunch{100, 100, 120, 200};

TEST_F(MenuTrackingTest, HotMenusStayOpenAfterAQuickClickAndChooseOnTheSecond) {
  ListMenu *menu = Make({"A", "B", "W"}, 7);
  SetMenuHotMenus(true);
  // The menu opens over the launch rect at (100, 100); its window one pixel
  // right and below: rows from 103, items at x 101 + ...
  const Result r = Pop(menu, kLaunch,
                       {{50, kEvtMouseUp, 110, 150},  // the release of the opening click
                        {100, kEvtMouseMoved, 121, 111},
                        {50, kEvtMouseDown, 121, 111},
                        {50, kEvtMouseUp, 121, 111}});
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.item, 2);
  ASSERT_GE(gObserved.size(), 4u);
  EXPECT_EQ(gObserved[1].window.top, 101) << "the window one pixel below the anchor";
  EXPECT_EQ(gObserved[1].window.left, 101);
  EXPECT_EQ(gObserved[2].current, 2);
  EXPECT_TRUE(MenuHotMenus()) << "the setting is back";
}

TEST_F(MenuTrackingTest, WithoutHotMenusAReleaseOverTheLaunchRectChoosesNothing) {
  ListMenu *menu = Make({"A", "B", "W"}, 7);
  SetMenuHotMenus(false);
  const Result r = Pop(menu, kLaunch, {{50, kEvtMouseUp, 110, 150}, {50, kEvtMouseMoved, 121, 111}});
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.item, 0);
  EXPECT_EQ(gObserved.size(), 1u) << "the release ended the loop";
  EXPECT_FALSE(MenuHotMenus());
}

TEST_F(MenuTrackingTest, ReleaseOnAnItemChoosesWithoutHotMenus) {
  ListMenu *menu = Make({"A", "B", "W"}, 7);
  SetMenuHotMenus(false);
  const Result r = Pop(menu, kLaunch, {{30, kEvtMouseMoved, 133, 111}, {30, kEvtMouseUp, 133, 111}});
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.item, 3);
}

// Item 1 opens a submenu of three items after the pointer rests on it for
// more than 400 ms; the root is 100 pixels wide, so the submenu opens at
// its right, overlapping it.
class CorridorTest : public MenuTrackingTest {
 protected:
  ListMenu *Root() {
    ListMenu *menu = Make({"A", "B", "W", "A"}, 7);
    ListMenu *sub = Make({"W", "W", "W"}, 8);
    MAppendLSubMenu(menu, 1, sub);
    menu->SetWidth(100);
    sub_ = sub;
    return menu;
  }
  // Rest on item 1 until its submenu opens (script entries 0 to 3).
  static std::vector<Input> OpenFirst() {
    return {
        {10, kEvtMouseMoved, 0, 0}, {150, kEvtMouseIdle, 0, 0}, {150, kEvtMouseIdle, 0, 0}, {150, kEvtMouseIdle, 0, 0}};
  }
  ListMenu *sub_ = nullptr;
};

TEST_F(CorridorTest, ADiagonalMoveTowardTheSubmenuKeepsIt) {
  ListMenu *menu = Root();
  std::vector<Input> script = OpenFirst();
  // Down and right across item 2, more than 5 pixels every 100 ms.
  const int32 rows[] = {1, 1, 1};
  const int32 dhs[] = {30, 55, 80};
  for (int i = 0; i < 3; ++i) script.push_back({100, kEvtMouseMoved, int16(rows[i]), int16(dhs[i])});
  script.push_back({100, kEvtMouseMoved, 1, 99});  // into the submenu's window
  gPlace = [&](size_t index, Input &in) {
    const Rect w = MenuWindowGlobalRect(menu);
    if (index < 4) {
      in = At(in.after, in.kind, w, 0);
    } else {
      const int16 v = int16(w.top + 2 + 12 + 2 + 3 * int16(index - 4));  // row 2, drifting down
      in = Input{in.after, in.kind, v, int16(w.left + in.h)};
    }
  };
  (void)Pop(menu, kLaunch, script);
  ASSERT_EQ(gObserved.size(), 9u);
  EXPECT_TRUE(gObserved[4].submenuOpen) << "opened after 450 ms on item 1";
  EXPECT_EQ(gObserved[4].current, 1);
  for (size_t i = 5; i < 9; ++i) {
    EXPECT_EQ(gObserved[i].current, 1) << "step " << i << ": item 1 stays current across item 2";
    EXPECT_TRUE(gObserved[i].submenuOpen) << "step " << i;
  }
}

TEST_F(CorridorTest, APointerThatStopsOverAnotherItemTakesItAndTheSubmenuCloses) {
  ListMenu *menu = Root();
  std::vector<Input> script = OpenFirst();
  script.push_back({100, kEvtMouseMoved, 1, 30});
  script.push_back({110, kEvtMouseMoved, 1, 31});  // 1 pixel in 110 ms: stopped
  script.push_back({200, kEvtMouseIdle, 1, 31});
  script.push_back({250, kEvtMouseIdle, 1, 31});  // more than 400 ms away from the submenu
  gPlace = [&](size_t index, Input &in) {
    const Rect w = MenuWindowGlobalRect(menu);
    if (index < 4) {
      in = At(in.after, in.kind, w, 0);
    } else {
      in = Input{in.after, in.kind, int16(w.top + 2 + 12 + 4), int16(w.left + in.h)};
    }
  };
  (void)Pop(menu, kLaunch, script);
  ASSERT_EQ(gObserved.size(), 9u);
  EXPECT_EQ(gObserved[5].current, 1) << "inside the corridor";
  EXPECT_EQ(gObserved[6].current, 2) << "stopped: normal tracking";
  EXPECT_TRUE(gObserved[6].submenuOpen) << "the close is armed, not done";
  EXPECT_FALSE(gObserved[8].submenuOpen) << "closed 400 ms after leaving it";
}

TEST_F(CorridorTest, LeftAndEscapeCloseOnlyTheSubmenu) {
  for (const int32 code : {kKeyLeft, kKeyEscape}) {
    ListMenu *menu = Root();
    const Result r = Pop(menu, kLaunch, {Key(300, kKeyDown), Key(10, kKeyRight), Key(10, code), Key(10, kKeyDown)});
    ASSERT_EQ(gObserved.size(), 5u) << code;
    EXPECT_EQ(gObserved[1].current, 1) << code;
    EXPECT_TRUE(gObserved[2].submenuOpen) << code << ": Right opened it";
    EXPECT_EQ(sub_->GetField(kMROWindow), 0) << code << ": its window is gone";
    EXPECT_FALSE(gObserved[3].submenuOpen) << code << ": closed";
    EXPECT_EQ(gObserved[4].current, 2) << code << ": the root tracks on";
    EXPECT_EQ(r.value, 0);
  }
}

TEST_F(MenuTrackingTest, EscapeAndLeftInTheRootOfAPopUpEndIt) {
  for (const int32 code : {kKeyLeft, kKeyEscape}) {
    ListMenu *menu = Make({"A", "B"}, 7);
    const Result r = Pop(menu, kLaunch, {Key(300, kKeyDown), Key(10, code), Key(10, kKeyDown)});
    EXPECT_EQ(gObserved.size(), 2u) << code << ": ended by the key";
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.value, 0);
  }
}

TEST_F(MenuTrackingTest, EscapeAndLeftInAMenuBarMenuReturnTheirCodes) {
  struct Case {
    int32 code, result;
  } const cases[] = {{kKeyEscape, kPopupEscape}, {kKeyLeft, kPopupLeft}, {kKeyRight, kPopupRight}};
  for (const Case &c : cases) {
    ListMenu *bar = Make({"A", "B"}, 1);
    bar->SetByte(kMROMenuBar, 1);
    ListMenu *pull = Make({"W", "W"}, 2);
    MAppendLSubMenu(bar, 1, pull);
    const Rect title{0, 0, 20, 30};
    OpenSubmenu(bar, &title, pull, true);
    ASSERT_NE(pull->GetField(kMROWindow), 0);
    gScript = {Key(10, c.code)};
    gNext = 0;
    gObserved.clear();
    gRoot = pull;
    int32 value = 9, item = 9;
    EXPECT_EQ(MDoPopup(bar, nullptr, 0, &value, &item, kPopupBarKeys, 0, 0, nullptr, 0), c.result) << c.code;
    DeliverDisposals();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(pull->GetField(kMROWindow), 0) << "the pull-down is closed";
  }
}

// Option 3 against option 1 on the same open pull-down, with hot menus:
// the first release, 100 ms after the start, is ignored as for pop-ups,
// and the pointer coming back over another title of the bar does not end
// the loop; option 1 chooses on that release, or ends with -1 over the bar.
TEST_F(MenuTrackingTest, OptionThreeKeepsTrackingOverTheBar) {
  struct Case {
    const char *what;
    int32 option;
    std::vector<int32> rows;  // per event: a row of the pull-down, or -1 the bar's second title
    std::vector<int32> kinds;
    int32 value, item;
    size_t consumed;
  } const cases[] = {
      {"option 1 chooses on the first release", kPopupBarMouse, {0, 0}, {kEvtMouseMoved, kEvtMouseUp}, 2, 1, 2},
      {"option 1 ends over the bar", kPopupBarMouse, {-1, 1}, {kEvtMouseMoved, kEvtMouseMoved}, -1, 0, 1},
      {"option 3",
       kPopupBarStay,
       {0, 0, -1, 1, 1, 1},
       {kEvtMouseMoved, kEvtMouseUp, kEvtMouseMoved, kEvtMouseMoved, kEvtMouseDown, kEvtMouseUp},
       2,
       2,
       6},
  };
  SetMenuHotMenus(true);
  for (const Case &c : cases) {
    ListMenu *pull = nullptr;
    ListMenu *bar = BarWithOpenPullDown(&pull);
    ASSERT_NE(pull->GetField(kMROWindow), 0);
    gScript.clear();
    for (size_t i = 0; i < c.rows.size(); ++i) gScript.push_back({50, c.kinds[i], 0, 0});
    gPlace = [&](size_t index, Input &in) {
      if (c.rows[index] < 0) {
        in.v = 5;
        in.h = 15;
      } else {
        in = At(in.after, in.kind, MenuWindowGlobalRect(pull), c.rows[index]);
      }
    };
    gNext = 0;
    gObserved.clear();
    gRoot = pull;
    int32 value = 9, item = 9;
    EXPECT_EQ(MDoPopup(bar, nullptr, 0, &value, &item, c.option, 0, 0, nullptr, 0), -1) << c.what;
    DeliverDisposals();
    gPlace = nullptr;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(item, c.item) << c.what;
    EXPECT_EQ(gNext, c.consumed) << c.what;
    EXPECT_EQ(pull->GetField(kMROWindow), 0) << c.what << ": the pull-down is closed";
    EXPECT_TRUE(MenuHotMenus()) << c.what;
  }
}

// A floater with a caption.
constexpr int32 kWStyleFloatingPalette = 0x6;

// At the end of option 3 the keyboard focus goes back to the active
// document window from wherever it was while the menu was up (here a
// floating palette); option 1 leaves it where it is.
TEST_F(MenuTrackingTest, OptionThreeGivesTheFocusBackToTheActiveDocument) {
  const Rect content{300, 500, 400, 700}, floating{300, 100, 360, 200};
  const WindHandle doc = WCreate(kWStyleDocument, nullptr, nullptr, &content, 0, 1, 0);
  ASSERT_NE(doc, 0);
  const WindHandle palette = WCreate(kWStyleFloatingPalette, nullptr, nullptr, &floating, 0, 1, 0);
  ASSERT_NE(palette, 0);
  const int before = windowsBefore_;
  windowsBefore_ = PlatformWindowCount();
  WActivate(doc, 1);
  ASSERT_EQ(WActiveDocWind(), doc);
  SetMenuHotMenus(true);
  for (const int32 option : {kPopupBarStay, kPopupBarMouse}) {
    SCOPED_TRACE(option);
    ListMenu *pull = nullptr;
    ListMenu *bar = BarWithOpenPullDown(&pull);
    ASSERT_NE(pull->GetField(kMROWindow), 0);
    WForceSetFocus(palette);
    ASSERT_EQ(WGetFocusWindow(), palette);
    gScript = {{50, kEvtMouseMoved, 0, 0}, {50, kEvtMouseIdle, 0, 0}};
    gPlace = [&](size_t, Input &in) { in = At(in.after, in.kind, MenuWindowGlobalRect(pull), 0); };
    gNext = 0;
    gObserved.clear();
    gRoot = pull;
    int32 value = 9, item = 9;
    (void)MDoPopup(bar, nullptr, 0, &value, &item, option, 0, 0, nullptr, 0);
    gPlace = nullptr;
    DeliverDisposals();
    EXPECT_EQ(value, 0) << "nothing chosen";
    EXPECT_EQ(pull->GetField(kMROWindow), 0);
    if (option == kPopupBarStay) {
      EXPECT_EQ(WGetFocusWindow(), doc) << "the focus is back on the document";
    } else {
      EXPECT_EQ(WGetFocusWindow(), palette) << "option 1 does not move the focus";
    }
    EXPECT_EQ(WActiveDocWind(), doc);
  }
  WDestroy(palette);
  WDestroy(doc);
  DeliverDisposals();
  windowsBefore_ = before;
}

// A press on the scroll bar of a scrolling menu is tracked by the bar until
// the release: an arrow moves the first visible item by one, the track
// below the thumb by the visible rows, pinned to 1..count - rows + 1.
TEST_F(MenuTrackingTest, TheScrollBarOfAScrollingMenuScrollsIt) {
  struct Case {
    const char *what;
    int32 initial;
    int32 part;  // 0 up arrow, 1 down arrow, 2 the track above the down arrow
    int32 firstBefore, firstAfter;
  } const cases[] = {
      {"down arrow", 0, 1, 1, 2},
      {"up arrow at the top", 0, 0, 1, 1},
      {"page down", 0, 2, 1, 6},
      {"down arrow at the end", 20, 1, 16, 16},
      {"up arrow at the end", 20, 0, 16, 15},
  };
  for (const Case &c : cases) {
    ListMenu *menu = Make(std::vector<std::string>(20, "A"), 7);
    menu->SetScrolling(1);
    menu->SetFixedSize(0, 5 * 12 + 4);
    menu->ClearBounds();
    gPlace = [&](size_t index, Input &in) {
      const Rect w = MenuWindowGlobalRect(menu);
      Rect bar{};
      menu->GetScrollBarRect(&bar);
      const int16 h = int16(w.left + (bar.left + bar.right) / 2);
      const int16 width = int16(bar.right - bar.left);
      const int16 v = c.part == 0   ? int16(w.top + bar.top + 3)
                      : c.part == 1 ? int16(w.top + bar.bottom - 3)
                                    : int16(w.top + bar.bottom - width - 3);
      if (index < 2) in = Input{in.after, in.kind, v, h};
    };
    gScript = {{50, kEvtMouseDown, 0, 0}, {50, kEvtMouseUp, 0, 0}, {50, kEvtMouseIdle, 0, 0}};
    gNext = 0;
    gObserved.clear();
    gRoot = menu;
    int32 value = 0, item = 0;
    (void)MDoPopup(menu, &kLaunch, 0, &value, &item, kPopupAnchored, c.initial, 0, nullptr, 0);
    gLeftQueued.clear();
    DeliverDisposals();
    gPlace = nullptr;
    ASSERT_EQ(gObserved.size(), 4u) << c.what;
    EXPECT_TRUE(gObserved[0].scrolling) << c.what;
    EXPECT_EQ(gObserved[0].firstVisible, c.firstBefore) << c.what;
    EXPECT_EQ(gObserved[2].firstVisible, c.firstAfter) << c.what;
    EXPECT_EQ(value, 0) << c.what << ": nothing chosen";
  }
}

TEST_F(MenuTrackingTest, TypedCharactersFindTheItemInAMenuWithoutMnemonics) {
  // Key events in the layout the window delivers (character at 28, key code
  // at 32): "bl" within a second reaches Blue, Return chooses it.
  ListMenu *menu = Make({"Apple", "Banana", "Blue", "Cherry"}, 7);
  const Result r =
      Pop(menu, kLaunch, {Key(300, kKeyCharacter, 'b'), Key(400, kKeyCharacter, 'l'), Key(10, kKeyReturn)});
  ASSERT_EQ(gObserved.size(), 3u);
  EXPECT_EQ(gObserved[1].current, 2) << "b: Banana";
  EXPECT_EQ(gObserved[2].current, 3) << "bl: Blue";
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.item, 3);
}

TEST_F(MenuTrackingTest, ATypedCharacterAfterAPauseStartsANewPrefix) {
  ListMenu *menu = Make({"Apple", "Banana", "Cherry", "Blue"}, 7);
  const int32 beeps = WBeepCount();
  const Result r = Pop(
      menu, kLaunch,
      {Key(300, kKeyCharacter, 'c'), Key(1500, kKeyCharacter, 'b'), Key(10, kKeyCharacter, 'x'), Key(10, kKeyReturn)});
  ASSERT_EQ(gObserved.size(), 4u);
  EXPECT_EQ(gObserved[1].current, 3) << "c: Cherry";
  EXPECT_EQ(gObserved[2].current, 2) << "b after 1.5 s: Banana, not cb";
  EXPECT_EQ(gObserved[3].current, 2) << "bx matches nothing: the current item stays";
  EXPECT_EQ(WBeepCount(), beeps + 1) << "and the beep sounds";
  EXPECT_EQ(r.item, 2);
}

// Collapsible advanced sections on (configuration token 348) through a
// preferences file, for the life of the object.
class AdvancedSectionsSetting {
 public:
  AdvancedSectionsSetting() {
    const std::string folder = MakeTempFolder();
    EXPECT_FALSE(folder.empty());
    file_ = folder + "/menus.ini";
    std::ofstream(file_) << "[" << TheAppGlobals()->shortName << "]\n"
                         << std::string(reinterpret_cast<const char *>(GetConfigTokenName(348) + 1),
                                        GetConfigTokenName(348)[0])
                         << "=True\n";
    char *argv[] = {app_.data(), pref_.data(), file_.data()};
    CfgSetPrefsPath(3, argv);
  }
  ~AdvancedSectionsSetting() {
    char *reset[] = {app_.data(), pref_.data(), none_.data()};
    CfgSetPrefsPath(3, reset);
  }

 private:
  std::string app_ = "app", pref_ = "-pref", file_, none_;
};

TEST_F(MenuTrackingTest, ChoosingInAMenuBarRevealsTheAdvancedItemWhoseSubmenuLedThere) {
  const AdvancedSectionsSetting advanced;
  ASSERT_TRUE(AdvancedSectionsOn());
  ListMenu *bar = Make({"A", "B"}, 1);
  bar->SetByte(kMROMenuBar, 1);
  ListMenu *pull = Make({"W", "X", "W"}, 2);
  ListMenu *sub = Make({"Y", "Z"}, 8);
  MAppendLSubMenu(bar, 1, pull);
  MAppendLSubMenu(pull, 2, sub);
  pull->SetItemShortcut(2, 0, 0, 0, 1);  // X is advanced
  sub->SetItemShortcut(1, 0, 0, 0, 1);   // and so is Y
  EXPECT_FALSE(pull->RevealHoveredAdvanced()) << "no submenu opened yet";
  SetListMenusCollapsed(false);
  const Rect title{0, 0, 20, 30};
  OpenSubmenu(bar, &title, pull, true);
  pull->SetField(kMROCurrentItem, 1);  // the loop's first Down moves to X
  gScript = {Key(10, kKeyRight), Key(10, kKeyReturn)};
  gNext = 0;
  gObserved.clear();
  gRoot = pull;
  int32 value = 0, item = 0;
  (void)MDoPopup(bar, nullptr, 0, &value, &item, kPopupBarKeys, 0, 0, nullptr, 0);
  DeliverDisposals();
  EXPECT_EQ(value, 8);
  EXPECT_EQ(item, 1) << "Y chosen in X's submenu";
  EXPECT_EQ(pull->ItemByte(2, kLIRevealed), 1) << "X revealed";
  EXPECT_EQ(pull->ItemByte(2, kLIAdvanced), 0);
  EXPECT_EQ(sub->ItemByte(1, kLIRevealed), 0) << "instead of the chosen Y";
  EXPECT_EQ(sub->ItemByte(1, kLIAdvanced), 1);
  EXPECT_FALSE(pull->RevealHoveredAdvanced()) << "X is no longer advanced";
}

// The setting that keeps chosen items decides whether a chosen advanced
// item is revealed: in a pop-up (collapsed at its start; Down past the
// last shown item expands it, then X is chosen) and in a menu-bar menu
// (where the advanced item whose submenu led to the choice is the one).
// Without the setting the item stays advanced and hides again when the
// menu collapses.
TEST_F(MenuTrackingTest, TheKeepChosenItemsSettingDecidesWhetherAChoiceRevealsItsItem) {
  const AdvancedSectionsSetting advanced;
  ASSERT_TRUE(AdvancedSectionsOn());
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keeps chosen items" : "does not keep them");
    SetMenuKeepsChosenItems(keep);
    ListMenu *menu = Make({"A", "X", "B"}, 7);
    menu->SetItemShortcut(2, 0, 0, 0, 1);  // X is advanced
    SetMenuHotMenus(false);
    gRoot = menu;
    gObserved.clear();
    gScript = {Key(300, kKeyDown), Key(10, kKeyDown), Key(10, kKeyDown), Key(10, kKeyDown), Key(10, kKeyReturn)};
    gNext = 0;
    int32 value = 0, item = 0;
    EXPECT_EQ(menu->PopUp(&kLaunch, &value, &item, 0, 0, 0, nullptr, 0), 1);
    DeliverDisposals();
    ASSERT_EQ(gObserved.size(), 5u);
    EXPECT_EQ(gObserved[2].current, 3) << "B: X is hidden while collapsed";
    EXPECT_EQ(gObserved[3].current, 1) << "past the last item: expanded, back at A";
    EXPECT_EQ(gObserved[4].current, 2) << "X";
    EXPECT_EQ(value, 7);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(menu->ItemByte(2, kLIRevealed), keep ? 1 : 0);
    EXPECT_EQ(menu->ItemByte(2, kLIAdvanced), keep ? 0 : 1);
    SetListMenusCollapsed(true);
    EXPECT_EQ(menu->IsHidden(2), !keep) << "in the next collapsed pop-up";
    SetListMenusCollapsed(false);

    ListMenu *bar = Make({"A", "B"}, 1);
    bar->SetByte(kMROMenuBar, 1);
    ListMenu *pull = Make({"W", "X", "W"}, 2);
    ListMenu *sub = Make({"Y", "Z"}, 8);
    MAppendLSubMenu(bar, 1, pull);
    MAppendLSubMenu(pull, 2, sub);
    pull->SetItemShortcut(2, 0, 0, 0, 1);
    const Rect title{0, 0, 20, 30};
    OpenSubmenu(bar, &title, pull, true);
    pull->SetField(kMROCurrentItem, 1);  // the loop's first Down moves to X
    gScript = {Key(10, kKeyRight), Key(10, kKeyReturn)};
    gNext = 0;
    gRoot = pull;
    value = item = 0;
    (void)MDoPopup(bar, nullptr, 0, &value, &item, kPopupBarKeys, 0, 0, nullptr, 0);
    DeliverDisposals();
    EXPECT_EQ(value, 8) << "Y chosen in X's submenu";
    EXPECT_EQ(pull->ItemByte(2, kLIRevealed), keep ? 1 : 0);
    EXPECT_EQ(pull->ItemByte(2, kLIAdvanced), keep ? 0 : 1);
  }
}

TEST_F(MenuTrackingTest, APopUpAtThePointNearTheRightEdgeFlipsOrShifts) {
  struct Case {
    bool hot;
    int16 left;  // of the window (one pixel right of the menu)
  } const cases[] = {
      {true, 1015 - 22 - 2 + 1},   // flipped to the left of the point
      {false, 1024 - 4 - 22 + 1},  // shifted to end 4 pixels inside
  };
  for (const Case &c : cases) {
    ListMenu *menu = Make({"A", "B", "W"}, 7);
    SetMenuHotMenus(c.hot);
    const Rect point{300, 1015, 300, 1015};
    (void)Pop(menu, point, {{10, kEvtMouseIdle, 0, 0}});
    ASSERT_GE(gObserved.size(), 1u);
    EXPECT_EQ(gObserved[0].window.left, c.left) << c.hot;
    EXPECT_EQ(gObserved[0].window.right - gObserved[0].window.left, 22) << c.hot;
  }
}

// A document window under a click outside the menu gets the click.
TEST_F(MenuTrackingTest, AClickOutsideIsHandedToTheDocumentUnderIt) {
  const Rect content{300, 500, 400, 700};
  const WindHandle doc = WCreate(kWStyleDocument, nullptr, nullptr, &content, 0, 1, 0);
  ASSERT_NE(doc, 0);
  const int before = windowsBefore_;
  windowsBefore_ = PlatformWindowCount();
  DeliverDisposals();
  ListMenu *menu = Make({"A", "B", "W"}, 7);
  SetMenuHotMenus(true);
  const Result r = Pop(menu, kLaunch, {{300, kEvtMouseDown, 350, 600}, {10, kEvtMouseIdle, 0, 0}});
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(gObserved.size(), 1u) << "the outside click ended the pop-up";
  bool found = false;
  for (const WEventRec &e : gLeftQueued) {
    if (e.window == doc && e.kind == kEvtMouseDown) {
      found = true;
      Point local{};
      std::memcpy(&local, reinterpret_cast<const uInt8 *>(&e) + kEvtLocalPoint, 4);
      EXPECT_EQ(local.v, 50);
      EXPECT_EQ(local.h, 100);
    }
  }
  EXPECT_TRUE(found) << "the click was posted to the document window";
  WDestroy(doc);
  DeliverDisposals();
  windowsBefore_ = before;
}

// BaseMenu::PopUp reports a choice only with both value and item; the
// initial item is pinned to the items; PopUpLimited shows a menu taller
// than half the work area as a scrolling list cut to it, then gives the
// menu its fields back.
TEST_F(MenuTrackingTest, PopUpEntryPoints) {
  ListMenu *menu = Make({"A", "B", "W"}, 7);
  SetMenuHotMenus(false);
  gRoot = menu;
  gScript = {{30, kEvtMouseMoved, 133, 111}, {30, kEvtMouseUp, 133, 111}};
  gNext = 0;
  int32 value = 0, item = 0;
  EXPECT_EQ(menu->PopUp(&kLaunch, &value, &item, 0, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(item, 3);
  DeliverDisposals();
  gScript = {{30, kEvtMouseMoved, 5, 5}};
  gNext = 0;
  EXPECT_EQ(menu->PopUpAtPoint(Point{400, 400}, &value, &item, 0, 99, 0, nullptr, 0), 0) << "nothing chosen";
  EXPECT_EQ(value, 0);
  EXPECT_EQ(item, 0);
  DeliverDisposals();

  std::vector<std::string> names(100, "A");
  ListMenu *tall = Make(names, 9);
  gRoot = tall;
  gObserved.clear();
  gScript = {{30, kEvtMouseIdle, 0, 0}};
  gNext = 0;
  EXPECT_EQ(tall->PopUpLimited(&kLaunch, &value, &item, 0, 0, 0, nullptr, 0), 0);
  DeliverDisposals();
  ASSERT_GE(gObserved.size(), 1u);
  EXPECT_EQ(gObserved[0].scrolling, 1) << "a scrolling list while it is up";
  // Half of 728 less the border, in whole rows of 12, and the border.
  EXPECT_EQ(gObserved[0].fixedHeight, (364 - 4) / 12 * 12 + 4);
  EXPECT_EQ(tall->GetField(kMROScrolling), 0) << "given back";
  EXPECT_EQ(tall->GetField(kMROFixedHeight), 0);
}

TEST_F(MenuTrackingTest, BadArgumentsOpenNoWindow) {
  ListMenu *menu = Make({"A"}, 7);
  int32 value = 5, item = 5;
  EXPECT_EQ(MDoPopup(menu, nullptr, 0, &value, &item, kPopupAnchored, 0, 0, nullptr, 0), -1);
  EXPECT_EQ(MDoPopup(menu, &kLaunch, 0, &value, &item, 4, 0, 0, nullptr, 0), -1);
  EXPECT_TRUE(gObserved.empty());
}

}  // namespace menu_tracking_test
