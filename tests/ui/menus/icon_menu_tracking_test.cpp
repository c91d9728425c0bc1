// Palette menus popped up through the tracking loop with injected input:
// the menu opens at the launch rect (its window one pixel right and below),
// the pointer over a cell makes it current, a click chooses it, keys move
// through the grid and Return chooses; the loop closes every window it
// opened.
#include <memory>

#include "tests/support/test_clock.h"
#include "tests/ui/menus/icon_menu_fixture.h"
#include "tests/ui/menus/menu_script.h"
#include "ui/menus/menu_tracking.h"
#include "ui/windows/window_input.h"

namespace icon_menu_tracking_test {
using icon_menu_fixture::IconMenuTest;
using namespace menu_script;

constexpr Rect kLaunch{100, 100, 120, 200};

class IconMenuTrackingTest : public IconMenuTest {
 protected:
  void SetUp() override {
    IconMenuTest::SetUp();
    const platform::MonitorConfig monitor{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 32, 96};
    ASSERT_TRUE(platform::SetMonitors(&monitor, 1));
    clock_ = std::make_unique<TestClock>(100000);
    gClock = clock_.get();
    SetMenuTrackSource(&ScriptSource);
    SetMenuHotMenus(true);
    gScript.clear();
    gNext = 0;
    gObserved.clear();
    gPlace = nullptr;
    windowsBefore_ = PlatformWindowCount();
  }
  void TearDown() override {
    SetMenuTrackSource(nullptr);
    gRoot = nullptr;
    (void)platform::SetMonitors(nullptr, 0);
    clock_.reset();
    IconMenuTest::TearDown();
  }
  struct Result {
    int32 result, value, item;
  };
  Result Pop(BaseMenu *menu, std::vector<Input> script) {
    gScript = std::move(script);
    gNext = 0;
    gObserved.clear();
    gRoot = menu;
    Result r{};
    r.result = MDoPopup(menu, &kLaunch, 0, &r.value, &r.item, kPopupAnchored, 0, 0, nullptr, 0);
    gLeftQueued.clear();
    DeliverDisposals();
    EXPECT_EQ(PlatformWindowCount(), windowsBefore_) << "the pop-up's windows are gone when it returns";
    return r;
  }
  // Three named items in three columns: cells 85 wide.
  IconMenu *Palette() {
    IconMenu *menu = Make(3, true);
    for (const char *name : {"A", "B", "W"}) Add(menu, name, Painted(32, 0x0000FF));
    return menu;
  }
  // The global point of the centre of a cell's icon: the window lies one
  // pixel right and below the launch rect's top left.
  static Input Over(uint32_t after, int32 kind, IconMenu *menu, int32 cell) {
    const Point p = IconCentre(menu, cell);
    return Input{after, kind, int16(kLaunch.top + 1 + p.v), int16(kLaunch.left + 1 + p.h)};
  }
  std::unique_ptr<TestClock> clock_;
  int windowsBefore_ = 0;
};

TEST_F(IconMenuTrackingTest, AClickOnACellChoosesIt) {
  IconMenu *menu = Palette();
  menu->Measure();                                          // the points below are taken from the measured grid
  const Result r = Pop(menu, {{50, kEvtMouseUp, 110, 150},  // the release of the opening click
                              Over(100, kEvtMouseMoved, menu, 2),
                              Over(50, kEvtMouseDown, menu, 2),
                              Over(50, kEvtMouseUp, menu, 2)});
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.item, 2);
  ASSERT_GE(gObserved.size(), 3u);
  EXPECT_EQ(gObserved[1].window.top, 101) << "the window one pixel below the anchor";
  EXPECT_EQ(gObserved[1].window.left, 101);
  EXPECT_EQ(gObserved[2].current, 2) << "the cell under the pointer is current";
}

TEST_F(IconMenuTrackingTest, KeysMoveThroughTheGridAndReturnChooses) {
  IconMenu *menu = Palette();
  const Result r = Pop(menu, {{50, kEvtKeyDown, 0, 0, kKeyRight},
                              {50, kEvtKeyDown, 0, 0, kKeyRight},
                              {50, kEvtKeyDown, 0, 0, kKeyLeft},
                              {50, kEvtKeyDown, 0, 0, kKeyLeft},
                              {50, kEvtKeyDown, 0, 0, kKeyReturn}});
  // Right: cell 1 (nothing was current), Right: 2, Left: 1, Left wraps to 3.
  EXPECT_EQ(r.value, 7);
  EXPECT_EQ(r.item, 3);
}

TEST_F(IconMenuTrackingTest, EscapeEndsWithoutAChoice) {
  IconMenu *menu = Palette();
  const Result r = Pop(menu, {{50, kEvtKeyDown, 0, 0, kKeyEscape}});
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.item, 0);
}

// Return on a cell with a submenu opens it beside the cell (20 pixels
// below the cell's top); its items are then chosen from the keyboard.
TEST_F(IconMenuTrackingTest, ReturnOpensACellsSubmenu) {
  IconMenu *menu = Palette();
  ListMenu *sub = nullptr;
  const std::string title = icon_menu_fixture::P("Sub");
  ASSERT_EQ(ListMenu::Create(&sub, icon_menu_fixture::PS(title), 8), kErrNone);
  std::unique_ptr<ListMenu> owner(sub);
  for (const char *name : {"A", "B"}) {
    const std::string n = icon_menu_fixture::P(name);
    ASSERT_EQ(sub->InsertItem(icon_menu_fixture::PS(n), nullptr, 0, nullptr, 0, -1, 0, nullptr, 0), kErrNone);
  }
  menu->SetItemSubmenu(1, sub);
  bool opened = false;
  gPlace = [&](size_t, Input &) { opened = opened || OpenSubmenuOf(menu) == sub; };
  const Result r = Pop(menu, {{50, kEvtKeyDown, 0, 0, kKeyRight},
                              {50, kEvtKeyDown, 0, 0, kKeyReturn},
                              {50, kEvtKeyDown, 0, 0, kKeyDown},
                              {50, kEvtKeyDown, 0, 0, kKeyReturn}});
  EXPECT_TRUE(opened);
  EXPECT_EQ(r.value, 8);
  EXPECT_EQ(r.item, 2) << "the submenu's first item came with the opening, Down went to the second";
}

}  // namespace icon_menu_tracking_test
