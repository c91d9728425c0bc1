// Menu bars: layout and hit-testing of at most 50 titles, shortcuts found
// through nested submenus, the keyboard tracking of the bar (the menu key
// alone, Alt with a character) driven by injected keys, and the bar drawn
// against a picture drawn by hand, and an open pull-down with a submenu
// captured from the screen.
#include "ui/menus/menu_bar.h"

#include <cstring>

#include "tests/support/desktop_kit.h"
#include "tests/ui/menus/list_menu_fixture.h"
#include "tests/ui/menus/menu_script.h"
#include "tests/ui/text/text_draw_fixture.h"
#include "ui/menus/menu_registry.h"
#include "ui/menus/menu_tracking.h"
#include "ui/menus/menu_windows.h"
#include "zr/colors.h"
#include "zr/main_event_services.h"
#include "zr/support.h"
#include "zr/window_ops.h"

namespace menu_bar_test {
using namespace list_menu_fixture;
using namespace menu_script;

constexpr int32 kF5 = 19;
std::vector<int32> gSetups;  // windows asked to set their menus up

int32 BarWindowProc(WEventRec *event, intptr_t) {
  if (event->kind == kMenuSetup) {
    gSetups.push_back(event->window);
    return 1;
  }
  return 0;
}

class MenuBarTest : public ListMenuTest {
 protected:
  void SetUp() override {
    ListMenuTest::SetUp();
    const platform::MonitorConfig monitor{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 32, 96};
    ASSERT_TRUE(platform::SetMonitors(&monitor, 1));
    clock_ = std::make_unique<TestClock>(5000);
    gClock = clock_.get();
    SetMenuTrackSource(&ScriptSource);
    gScript.clear();
    gNext = 0;
    gObserved.clear();
    gPlace = nullptr;
    gRoot = nullptr;
    gSetups.clear();
    const Rect content{100, 100, 400, 600};
    window_ = WCreate(kWStyleDocument, nullptr, &BarWindowProc, &content, 0, 1, 0);
    ASSERT_NE(window_, 0);
    DeliverDisposals();
    windowsBefore_ = PlatformWindowCount();
  }
  void TearDown() override {
    DeliverDisposals();
    EXPECT_EQ(PlatformWindowCount(), windowsBefore_) << "every menu window is gone";
    MForgetMenus();
    WDestroy(window_);
    DeliverDisposals();
    SetMenuTrackSource(nullptr);
    (void)platform::SetMonitors(nullptr, 0);
    clock_.reset();
    ListMenuTest::TearDown();
  }
  // A bar of the titles, each with a pull-down of two items "W" and "B"
  // whose value is 10 + the title's number, registered as the
  // application's menu bar in the window.
  ListMenu *Bar(const std::vector<std::string> &titles) {
    ListMenu *bar = Make(titles, 1);
    for (size_t i = 0; i < titles.size(); ++i) {
      ListMenu *pull = Make({"W", "B"}, int32(11 + i));
      MAppendLSubMenu(bar, int32(i + 1), pull);
    }
    EXPECT_EQ(MRegisterMenuBar(kAppMenuBarId, bar, window_, &kBarRect), kErrNone);
    return bar;
  }
  // The menu key event, with a character for Alt+character.
  WEventRec MenuKey(int32 character = 0) const {
    WEventRec e{};
    e.kind = kEvtKeyDown;
    e.window = window_;
    e.SetI16(kEvtKeyCode, kKeyMenu);
    e.SetI32(kEvtCharacter, character);
    return e;
  }
  WEventRec Run(WEventRec e, std::vector<Input> script) {
    gScript = std::move(script);
    gNext = 0;
    DoMenuBarEvent(kAppMenuBarId, &e);
    return e;
  }

  static constexpr Rect kBarRect{0, 0, 20, 500};
  std::unique_ptr<TestClock> clock_;
  WindHandle window_ = 0;
  int windowsBefore_ = 0;
};

TEST_F(MenuBarTest, SixtyTitlesLayOutFifty) {
  ListMenu *bar = Make(std::vector<std::string>(60, "A"), 1);
  bar->SetByte(kMROMenuBar, 1);
  const Rect wide{0, 0, 20, 1000};
  bar->SetRect(kMROBounds, wide);
  int32 x[kMaxMenuBarTitles + 1];
  ASSERT_EQ(LayoutMenuBar(bar, &wide, x), 50);
  // Each title: "A" (6) and the width of "W" (6).
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 12);
  EXPECT_EQ(x[50], 600);
  EXPECT_EQ(PtOnMenuItem(bar, Point{5, 12 * 49 + 3}), 50);
  EXPECT_EQ(PtOnMenuItem(bar, Point{5, 12 * 50 + 3}), 0) << "the 51st title is not hit";
  EXPECT_EQ(PtOnMenuItem(bar, Point{25, 3}), 0) << "below the bar";
  ListMenu *plain = Make({"A"});
  EXPECT_EQ(PtOnMenuItem(plain, Point{5, 3}), 0);
}

// F5 on an item of a submenu of a pull-down: a menu-choice event with that
// submenu's value; nothing when the item is disabled.
TEST_F(MenuBarTest, FunctionKeyShortcutInASubmenu) {
  for (const bool disabled : {false, true}) {
    ListMenu *bar = Bar({"A", "B"});
    ListMenu *pull = ListMenu::Cast(bar->GetSubmenu(2));
    ListMenu *sub = Make({"W", "A"}, 40);
    MAppendLSubMenu(pull, 1, sub);
    sub->SetItemShortcut(2, 0, kF5, 0, 0);
    sub->SetItemKey(2, 99);
    if (disabled) sub->DisableItem(2);
    WEventRec e{};
    e.kind = kEvtKeyDown;
    e.window = window_;
    e.SetI16(kEvtKeyCode, kF5);
    gSetups.clear();
    DoMenuBarEvent(kAppMenuBarId, &e);
    EXPECT_EQ(gSetups, std::vector<int32>{window_}) << "the window sets its menus up first";
    if (disabled) {
      EXPECT_EQ(e.kind, kEvtKeyDown) << "nothing for a disabled item";
    } else {
      EXPECT_EQ(e.kind, kEvtMenuChoice);
      EXPECT_EQ(e.window, window_);
      EXPECT_EQ(e.GetI32(kMsgD1), 40);
      EXPECT_EQ(e.GetI32(kMsgD2), 2);
      EXPECT_EQ(e.GetI32(kMsgD3), 99);
    }
    MForgetMenus();
  }
}

TEST_F(MenuBarTest, ShortcutKeysAndModifiers) {
  struct Case {
    int32 code, character, modifiers;
    bool accepted;
  } const cases[] = {
      {kF5, 0, 0, true},
      {kKeyUp, 0, 0, false},
      {kKeyUp, 0, kModControl, true},
      {kKeyCharacter, 'a', 0, false},
      {kKeyCharacter, 'a', kModControl, true},
      {kKeyCharacter, 8, kModControl, false},
  };
  for (const Case &c : cases) {
    WEventRec e{};
    e.kind = kEvtKeyDown;
    e.SetI16(kEvtKeyCode, int16(c.code));
    e.SetI32(kEvtCharacter, c.character);
    e.SetI32(kEvtModifiers, c.modifiers);
    EXPECT_EQ(IsMenuShortcutKey(&e), c.accepted) << c.code << " " << c.character;
  }
  EXPECT_EQ(NormalizeShortcutModifiers('1', kMenuKeyChar, kMenuModMenuKey | kMenuModShift), kMenuModMenuKey);
  EXPECT_EQ(NormalizeShortcutModifiers('A', kMenuKeyChar, kMenuModMenuKey | kMenuModShift),
            kMenuModMenuKey | kMenuModShift);
  EXPECT_EQ(NormalizeShortcutModifiers(9, kMenuKeyChar, kMenuModMenuKey | kMenuModShift),
            kMenuModMenuKey | kMenuModShift);
}

// The menu key alone highlights the first title; Down opens it and the
// pull-down's first item is current, so Return chooses item 1 of the
// title reached. Right from the last title wraps to the first.
TEST_F(MenuBarTest, MenuKeyAloneStartsAtTheFirstTitleAndWraps) {
  struct Case {
    const char *what;
    std::vector<int32> moves;
    int32 value;
  } const cases[] = {
      {"the first title", {}, 11},
      {"Right twice", {kKeyRight, kKeyRight}, 13},
      {"Right from the last wraps", {kKeyRight, kKeyRight, kKeyRight}, 11},
      {"Left from the first wraps", {kKeyLeft}, 13},
  };
  for (const Case &c : cases) {
    (void)Bar({"A", "B", "W"});
    std::vector<Input> script;
    for (const int32 code : c.moves) script.push_back(Key(10, code));
    script.push_back(Key(10, kKeyDown));
    script.push_back(Key(10, kKeyReturn));
    const WEventRec e = Run(MenuKey(), script);
    EXPECT_EQ(e.kind, kEvtMenuChoice) << c.what;
    EXPECT_EQ(e.GetI32(kMsgD1), c.value) << c.what;
    EXPECT_EQ(e.GetI32(kMsgD2), 1) << c.what;
    EXPECT_EQ(e.GetI32(kEvtCharacter), 0) << c.what << ": the key fields cleared";
    EXPECT_EQ(gMenuBarMenuUp, 0);
    DeliverDisposals();
    MForgetMenus();
  }
}

TEST_F(MenuBarTest, AltWithACharacterOpensItsTitleOrBeeps) {
  (void)Bar({"_File", "_Edit"});
  const int32 beeps = WBeepCount();
  WEventRec e = Run(MenuKey('q'), {Key(10, kKeyReturn)});
  EXPECT_EQ(WBeepCount(), beeps + 1) << "no title has the mnemonic q";
  EXPECT_EQ(e.kind, kEvtMenuChoice);
  EXPECT_EQ(e.GetI32(kMsgD1), 0) << "nothing opened or chosen";
  EXPECT_EQ(gNext, 0u) << "no tracking ran";
  e = Run(MenuKey('e'), {Key(10, kKeyReturn)});
  EXPECT_EQ(WBeepCount(), beeps + 1);
  EXPECT_EQ(e.GetI32(kMsgD1), 12) << "Edit opened at once, its first item chosen";
  EXPECT_EQ(e.GetI32(kMsgD2), 1);
}

TEST_F(MenuBarTest, EscapeInTheBarBeepsAndEnds) {
  (void)Bar({"A", "B"});
  const int32 beeps = WBeepCount();
  const WEventRec e = Run(MenuKey(), {Key(10, kKeyEscape), Key(10, kKeyDown), Key(10, kKeyReturn)});
  EXPECT_EQ(WBeepCount(), beeps + 1);
  EXPECT_EQ(e.GetI32(kMsgD1), 0);
  EXPECT_EQ(gNext, 1u) << "ended by Escape";
}

// A title without items is tracked by itself: releasing on it chooses the
// title (the bar's value and the title's index) when it is enabled; moving
// off it or Escape ends without a choice; Left goes on in the title before,
// opened by the keyboard.
TEST_F(MenuBarTest, ATitleWithoutItemsIsChosenByItself) {
  struct Case {
    const char *what;
    bool disabled;
    std::vector<Input> script;
    int32 value, item;
    size_t consumed;
  } const cases[] = {
      {"released on", false, {{10, kEvtMouseUp, 105, 115}}, 1, 2, 1},
      {"released on, disabled", true, {{10, kEvtMouseUp, 105, 115}}, 0, 0, 1},
      {"moved off", false, {{10, kEvtMouseMoved, 105, 150}, {10, kEvtMouseUp, 105, 115}}, 0, 0, 1},
      {"Escape", false, {Key(10, kKeyEscape), {10, kEvtMouseUp, 105, 115}}, 0, 0, 1},
      {"Left", false, {Key(10, kKeyLeft), Key(10, kKeyReturn)}, 11, 1, 2},
  };
  for (const Case &c : cases) {
    ListMenu *bar = Make({"A", "B"}, 1);
    MAppendLSubMenu(bar, 1, Make({"W", "B"}, 11));
    if (c.disabled) bar->DisableItem(2);
    ASSERT_EQ(MRegisterMenuBar(kAppMenuBarId, bar, window_, &kBarRect), kErrNone);
    // Title 2 spans 12 to 24 pixels of the bar; the window's content starts
    // at (100, 100) on the screen.
    WEventRec e{};
    e.kind = kEvtMouseDown;
    e.window = window_;
    const Point local{5, 15}, global{105, 115};
    std::memcpy(reinterpret_cast<uInt8 *>(&e) + kEvtLocalPoint, &local, 4);
    std::memcpy(reinterpret_cast<uInt8 *>(&e) + kEvtGlobalPoint, &global, 4);
    gSetups.clear();
    e = Run(e, c.script);
    EXPECT_EQ(gSetups, std::vector<int32>{window_}) << c.what;
    EXPECT_EQ(e.kind, kEvtMenuChoice) << c.what;
    EXPECT_EQ(e.GetI32(kMsgD1), c.value) << c.what;
    EXPECT_EQ(e.GetI32(kMsgD2), c.item) << c.what;
    EXPECT_EQ(gNext, c.consumed) << c.what;
    EXPECT_EQ(gMenuBarMenuUp, 0) << c.what;
    DeliverDisposals();
    MForgetMenus();
  }
}

// The bar drawn in "ZrTest": titles "AB" (18 pixels: 12 and the width of
// "W") and "W" (12), their text 3 pixels in and 4 below the top, the
// second highlighted down to the two grey lines at the bottom.
class MenuBarDrawTest : public text_draw_fixture::TextDrawTest {
 protected:
  void TearDown() override {
    delete bar_;
    TextDrawTest::TearDown();
  }
  ListMenu *bar_ = nullptr;
};

TEST_F(MenuBarDrawTest, TitlesAndTheHighlightedOne) {
  InitMenuMetrics();
  const std::string title = "\3Bar";
  ASSERT_EQ(ListMenu::Create(&bar_, reinterpret_cast<ConstPStr>(title.data()), 1), kErrNone);
  bar_->SetFont(font_);
  for (const std::string name : {"\2AB", "\1W"}) {
    ASSERT_EQ(bar_->InsertItem(reinterpret_cast<ConstPStr>(name.data()), nullptr, 0, nullptr, 0, -1, 0, nullptr, 0),
              kErrNone);
  }
  bar_->SetByte(kMROMenuBar, 1);
  const Rect rect = Device(0, 0, 40, 16);
  DrawMenuBar(bar_, &rect, 2);
  const text_picture::Legend legend{{'s', 0xC8C8BF}, {'#', 0x000000}, {'h', 0xFEA83E}, {'t', SystemColorTable()[9]},
                                    {'m', 0xA0A0A0}, {'d', 0x808080}};
  EXPECT_TRUE(Matches("menu bar", 40, 16, legend, R"(
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      sssss#sss####ssssshhhthhhthhhhssssssssss
      ssss#s#ss#sss#sssshhhthhhthhhhssssssssss
      sss#sss#s#sss#sssshhhthhhthhhhssssssssss
      sss#sss#s####ssssshhhthththhhhssssssssss
      sss#####s#sss#sssshhhthththhhhssssssssss
      sss#sss#s#sss#sssshhhtthtthhhhssssssssss
      sss#sss#s####ssssshhhthhhthhhhssssssssss
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      sssssssssssssssssshhhhhhhhhhhhssssssssss
      mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
      dddddddddddddddddddddddddddddddddddddddd
  )"));
}

// An open pull-down with a submenu, as the screen shows it: a 80 x 56
// screen ('x' where no window lies), the bar of "A" and "B" in a borderless
// window at the top-left with title "A" highlighted; the pull-down of "A"
// opened below the title (its rect kept 4 pixels inside the screen's left,
// its window one pixel right of and below the rect: at (5, 16), 36 x 28:
// "W" 6 pixels, the submenu column the width of ">" (the face's default
// character, 4) and 10 more, and 16), its row "W" current with the submenu
// triangle; the submenu of "W" (22 x 16) overlapping the pull-down by 5
// pixels, level with the row (offset 0), window at (37, 19).
ListMenu *gDesktopBar = nullptr;
int32 DesktopBarProc(WEventRec *event, intptr_t) {
  if (event->kind == kEvtUpdate && gDesktopBar) {
    WSetupRec setup{};
    WSetup(event->window, &setup);
    const Rect rect{0, 0, 16, 40};
    DrawMenuBar(gDesktopBar, &rect, 1);
    WRestore(&setup);
  }
  return 0;
}

class MenuDesktopTest : public MenuBarDrawTest {
 protected:
  void TearDown() override {
    for (ListMenu *menu : menus_) delete menu;
    MenuBarDrawTest::TearDown();
  }
  ListMenu *Make(const std::vector<std::string> &names, int32 value) {
    ListMenu *menu = nullptr;
    EXPECT_EQ(ListMenu::Create(&menu, PS(P("Menu")), value), kErrNone);
    menus_.push_back(menu);
    menu->SetFont(font_);
    for (const std::string &name : names) {
      EXPECT_EQ(menu->InsertItem(PS(P(name)), nullptr, 0, nullptr, 0, -1, 0, nullptr, 0), kErrNone);
    }
    return menu;
  }
  std::vector<ListMenu *> menus_;
};

TEST_F(MenuDesktopTest, AnOpenPullDownWithASubmenu) {
  InitMenuMetrics();
  SetMenuCheckImage(0);
  desktop_kit::TestDesktop desktop(80, 56);
  WSetApplicationInactive(0);
  SetMenuAnimationMark(true);  // the windows show at once, without fading in
  ListMenu *bar = Make({"A", "B"}, 1);
  bar->SetByte(kMROMenuBar, 1);
  ListMenu *pull = Make({"W", "B"}, 11);
  ListMenu *sub = Make({"A"}, 20);
  MAppendLSubMenu(bar, 1, pull);
  MAppendLSubMenu(pull, 1, sub);
  gDesktopBar = bar;
  const Rect place{0, 0, 16, 40};
  const WindHandle window = WCreate(0, nullptr, &DesktopBarProc, &place, 0, 1, 0);
  ASSERT_NE(window, 0);
  bar->SetRect(kMROBounds, Rect{0, 0, 15, 40});
  const Rect title{0, 0, 15, 12};
  OpenSubmenu(bar, &title, pull, true);
  pull->SetField(kMROCurrentItem, 1);
  ASSERT_TRUE(pull->OpenItemSubmenu(1));
  WInvalRect(-3, nullptr);
  WUpdate(-3);
  desktop.PumpUntilIdle();
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}, {'h', 0xFEA83E}, {'t', SystemColorTable()[9]},
                                    {'s', 0xC8C8BF}, {'m', 0xA0A0A0}, {'d', 0x808080}, {'x', 0x000000}};
  EXPECT_TRUE(desktop_kit::Matches("pull-down", desktop.Screen(), legend, R"(
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhthhhhhhsss####sssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhththhhhhsss#sss#ssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhthhhthhhhsss#sss#ssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhthhhthhhhsss####sssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhttttthhhhsss#sss#ssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhthhhthhhhsss#sss#ssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhthhhthhhhsss####sssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      hhhhhhhhhhhhssssssssssssssssssssssssssssxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      ddddddddddddddddddddddddddddddddddddddddxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx..hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh..xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx..hhhhhhhhhhhhhhhhhhhhhhhhhhhhhh......................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..thhhthhhhhhhhhhhhhhhhhhhhhhhhh......................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..thhhthhhhhhhhhhthhhhhhhhhhhhhh......................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..thhhthhhhhhhhhhtthhhhhhhhhhhhh......................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..thththhhhhhhhhhttthhhhhhhhhhhh....#.................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..thththhhhhhhhhhtttthhhhhhhhhhh...#.#................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..tthtthhhhhhhhhhttttthhhhhhhhhh..#...#...............xxxxxxxxxxxxxxxxxxxxx
      xxxxx..thhhthhhhhhhhhhtttthhhhhhhhhhh..#...#...............xxxxxxxxxxxxxxxxxxxxx
      xxxxx..hhhhhhhhhhhhhhhttthhhhhhhhhhhh..#####...............xxxxxxxxxxxxxxxxxxxxx
      xxxxx..hhhhhhhhhhhhhhhtthhhhhhhhhhhhh..#...#...............xxxxxxxxxxxxxxxxxxxxx
      xxxxx..hhhhhhhhhhhhhhhthhhhhhhhhhhhhh..#...#...............xxxxxxxxxxxxxxxxxxxxx
      xxxxx......................................................xxxxxxxxxxxxxxxxxxxxx
      xxxxx......................................................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..####................................................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..#...#...............................................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..#...#...............................................xxxxxxxxxxxxxxxxxxxxx
      xxxxx..####..............................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx..#...#.............................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx..#...#.............................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx..####..............................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxx....................................xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
      xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  )"));
  CloseMenuChain(pull, bar);
  WDestroy(window);
  gDesktopBar = nullptr;
  SetMenuAnimationMark(false);
  WEventRec d;
  while (WGetNextEvent(&d)) (void)WSendEvent(&d);
}

}  // namespace menu_bar_test
