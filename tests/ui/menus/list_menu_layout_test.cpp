// Measuring and placing list menus against a fixture of two monitors: the
// first 1024 x 768 at the origin with its work area ending at 728, the
// second 800 x 600 to its right and 100 pixels higher, its work area
// starting at 1064. Rows of ZrTest are 12 pixels; a menu has 2 pixels of
// border above its first row and below its last.
#include <cstring>

#include "platform/window/window.h"
#include "tests/ui/menus/list_menu_fixture.h"
#include "zr/window_ops.h"

namespace list_menu_layout_test {
using namespace list_menu_fixture;

class ListMenuLayoutTest : public ListMenuTest {
 protected:
  void SetUp() override {
    ListMenuTest::SetUp();
    const platform::MonitorConfig monitors[2] = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 32, 96},
                                                 {{1024, -100, 1824, 500}, {1064, -100, 1824, 500}, 16, 96}};
    ASSERT_TRUE(platform::SetMonitors(monitors, 2));
  }
  void TearDown() override {
    (void)platform::SetMonitors(nullptr, 0);
    ListMenuTest::TearDown();
  }
  ListMenu *Numbered(int32 count) {
    std::vector<std::string> names;
    for (int32 i = 0; i < count; ++i) names.push_back(i % 2 ? "B" : "A");
    return Make(names);
  }
};

void ExpectRect(const Rect &r, int top, int left, int bottom, int right, const char *what) {
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.bottom, bottom) << what;
  EXPECT_EQ(r.right, right) << what;
}

TEST_F(ListMenuLayoutTest, MeasuresRowsNamesAndColumns) {
  // "WAW" is 18 pixels wide: 18 + 16, no check image.
  ListMenu *menu = Make({"AB", "WAW"});
  menu->Measure();
  ExpectRect(menu->GetRect(kMROBounds), 0, 0, 4 + 2 * 12, 18 + 16, "two rows");
  menu->SetWidth(60);
  menu->Measure();
  ExpectRect(menu->GetRect(kMROBounds), 0, 0, 28, 60, "the minimum width");
  // A hidden item takes no row; the chevron row takes one.
  ListMenu *collapsed = Make({"A", "B", "W"});
  collapsed->SetItemShortcut(2, 0, 0, 0, 1);
  SetListMenusCollapsed(true);
  collapsed->Measure();
  ExpectRect(collapsed->GetRect(kMROBounds), 0, 0, 4 + 3 * 12, 6 + 16, "two items and the chevron");
  SetListMenusCollapsed(false);
  // A menu taller and wider than the work area at the origin is pinned to it.
  ListMenu *tall = Numbered(100);
  tall->SetWidth(5000);
  tall->Measure();
  ExpectRect(tall->GetRect(kMROBounds), 0, 0, 728, 1024, "pinned to the work area");
}

TEST_F(ListMenuLayoutTest, PlacesAgainstTheWorkArea) {
  struct Case {
    const char *what;
    int32 items;
    bool scrolling;
    Rect launch;  // top, left, bottom, right
    int32 flags, initial;
    Rect placed;
    int32 rows, first;
  } const cases[] = {
      // Over a control showing item 4 with less than a row above it: below
      // the control, starting with item 3.
      {"initial item near the top edge", 10, false, {5, 100, 17, 160}, 5, 4, {17, 100, 17 + 8 * 12 + 4, 122}, 8, 3},
      // Near the bottom: ending at the control's top, item 4 within.
      {"initial item near the bottom edge", 10, false, {720, 100, 726, 160}, 5, 4, {596, 100, 720, 122}, 10, 1},
      // Room on both sides: item 4's row at the control's top.
      {"initial item in the middle", 10, false, {300, 100, 312, 160}, 5, 4, {262, 100, 386, 122}, 10, 1},
      // Scrolling: below (the roomier side), cut, item 50 in the middle.
      {"scrolling menu", 100, true, {100, 200, 112, 300}, 5, 50, {112, 199, 716, 221}, 50, 25},
      // On the second monitor near its bottom, from a point: moved up so
      // that it ends 4 pixels inside the work area.
      {"point near the bottom of the second monitor",
       10,
       false,
       {450, 1500, 450, 1500},
       5,
       0,
       {372, 1500, 496, 1522},
       10,
       1},
      // Below a title near the right edge of the first monitor: moved left
      // to end 4 pixels inside.
      {"below a title at the right edge", 3, false, {20, 1010, 40, 1020}, 2, 0, {40, 998, 80, 1020}, 3, 1},
  };
  SetMenuHotMenus(false);
  for (const Case &c : cases) {
    ListMenu *menu = Numbered(c.items);
    menu->SetScrolling(c.scrolling ? 1 : 0);
    menu->Measure();
    Rect work{};
    WGetWorkArea(Point{c.launch.top, c.launch.left}, &work);
    Rect out{};
    menu->Place(&c.launch, c.flags, &work, &out, c.initial);
    // A scrolling menu is wider by its scroll bar.
    const int32 bar = c.scrolling ? MenuScrollBarWidth() : 0;
    ExpectRect(out, c.placed.top, c.placed.left, c.placed.bottom, c.placed.right + bar, c.what);
    EXPECT_EQ(menu->GetField(kMROVisibleRows), c.rows) << c.what;
    EXPECT_EQ(menu->GetField(kMROFirstVisible), c.first) << c.what;
    if (c.initial) {
      EXPECT_GE(c.initial, c.first) << c.what << ": the initial item shows";
      EXPECT_LT(c.initial, c.first + c.rows) << c.what << ": the initial item shows";
    }
  }
}

TEST_F(ListMenuLayoutTest, WiderThanTheWorkAreaIsCutToIt) {
  ListMenu *menu = Make({"A"});
  menu->SetWidth(3000);
  menu->Measure();
  const Rect launch{200, 500, 212, 600};
  Rect work{};
  WGetWorkArea(Point{200, 500}, &work);
  Rect out{};
  menu->Place(&launch, 5, &work, &out, 0);
  ExpectRect(out, 200, 0, 200 + 16, 1024, "cut to the width of the work area, moved to its left");
}

TEST_F(ListMenuLayoutTest, TallMenuWithoutInitialItemShowsWhatFits) {
  // 70 rows of 12 do not fit below 300: cut to (728 - 300 - 4 - 4) / 12 rows.
  ListMenu *menu = Numbered(70);
  menu->Measure();
  const Rect launch{280, 100, 300, 160};
  Rect work{};
  WGetWorkArea(Point{280, 100}, &work);
  Rect out{};
  menu->Place(&launch, kPlaceBelow, &work, &out, 0);
  EXPECT_EQ(out.top, 300);
  EXPECT_EQ(menu->GetField(kMROVisibleRows), (728 - 300 - 4 - 4) / 12);
  EXPECT_EQ(menu->GetField(kMROFirstVisible), 1);
  EXPECT_TRUE(menu->InArrowMode());
  // Down onto the row of the bottom arrow scrolls the arrow-mode menu.
  WEventRec e{};
  e.kind = kEvtMenuKey;
  e.SetI32(kMsgD2, 34);
  e.SetI16(kMsgK, 5);  // Down
  EXPECT_EQ(menu->SendMessage(&e), 35);
  EXPECT_GT(menu->GetField(kMROFirstVisible), 1);
}

// The wheel: a part of a notch counts as a whole one (in either
// direction), a positive amount toward the first item;
// a scrolling menu moves its first visible row by that many rows within
// 1 .. items - rows + 1.
TEST_F(ListMenuLayoutTest, WheelScrollsAScrollingMenu) {
  ListMenu *menu = Numbered(20);
  menu->SetScrolling(1);
  menu->SetField(kMROVisibleRows, 5);
  menu->SetField(kMROFirstVisible, 1);
  struct Case {
    float notches;
    int32 first;
  } const cases[] = {{-2.0f, 3}, {-1.5f, 5}, {1.0f, 4}, {0.5f, 3}, {-40.0f, 16}, {40.0f, 1}};
  for (const Case &c : cases) {
    WEventRec e{};
    e.kind = kEvtWheel;
    std::memcpy(reinterpret_cast<uInt8 *>(&e) + 30, &c.notches, 4);
    (void)menu->SendMessage(&e);
    EXPECT_EQ(menu->GetField(kMROFirstVisible), c.first) << c.notches;
  }
}

}  // namespace list_menu_layout_test
