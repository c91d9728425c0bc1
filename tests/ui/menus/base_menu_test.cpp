// The kind-independent menu operations, through a small menu procedure of
// the test's own that keeps its items in a table (the kinds of menu have
// tests of their own).
#include "ui/menus/base_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/test_clock.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "ui/windows/window_input.h"
#include "zr/event_records.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/window_ops.h"

namespace {
// Runs the general menu operations against a menu kind whose items are plain table rows, so that a
// test can look at the result of a message directly. A BaseMenu call that concerns items goes as a
// WEventRec to TableMenuProc, which finds the rows in gTables by the menu's address and changes
// them. The tests then compare the rows, the menu's record and the captured debug output with what
// they expect. Fill has to come first, since it creates the record and the rows together. The
// tests at the end cover type-ahead, colours, height limits and row metrics.
struct TableItem {
  std::string name;
  bool enabled = true;
  int32 mark = 0;
  int32 key = 0;
  int32 shortcutChar = 0, shortcutMods = 0, shortcutCode = 0, advanced = 0;
};
// The key is the address of the menu object, not its record, so a later menu at the same address
// would inherit the old rows unless they are erased first.
std::map<const BaseMenu *, std::vector<TableItem>> gTables;
std::vector<int32> gSeen;         // kinds of the messages received
std::vector<int32> gWindowsSeen;  // the record's window field during each call

int32 TableMenuProc(WEventRec *m, intptr_t ref) {
  BaseMenu *menu = reinterpret_cast<BaseMenu *>(ref);
  // The scope puts the message's window into the record until the procedure returns, so it has to
  // be made before the window field is logged below.
  MenuWindowScope scope(menu, m);
  gSeen.push_back(m->kind);
  gWindowsSeen.push_back(menu->GetField(kMROWindow));
  std::vector<TableItem> &items = gTables[menu];
  // Item numbers start at 1. The conversion to size_t turns item 0 or a negative number into a
  // huge index, for which at() throws, so a number that BaseMenu should have resolved or refused
  // cannot pass unnoticed.
  auto at = [&](int32 offset) -> TableItem & { return items.at(size_t(m->GetI32(offset) - 1)); };
  switch (m->kind) {
    // Each row is 20 high and the width is 80 throughout; Rect takes top, left, bottom, right.
    // Three items give a bottom of 60.
    case kMenuMeasure: menu->SetRect(kMROBounds, Rect{0, 0, int16(20 * items.size()), 80}); return 0;
    case kMenuEnableItem: at(kMsgD2).enabled = true; return 0;
    case kMenuDisableItem: at(kMsgD2).enabled = false; return 0;
    case kMenuMarkItem: at(kMsgD2).mark = m->GetI32(kMsgD4) & 0xFF; return 0;
    case kMenuSetItemKey: at(kMsgD2).key = m->GetI32(kMsgD3); return 0;
    case kMenuSetShortcut: {
      TableItem &item = at(kMsgD2);
      item.shortcutChar = m->GetI32(kMsgD5);
      item.shortcutMods = m->GetI32(kMsgD4);
      // The key code is read as 16 bits from its own field, while the character and the modifiers
      // are 32-bit words.
      item.shortcutCode = m->GetI16(kMsgK);
      item.advanced = m->GetI32(kMsgF2);
      return 0;
    }
    case kMenuRemoveItem:
      items.erase(items.begin() + (m->GetI32(kMsgD2) - 1));
      // The count in the record has to follow the table, as it was set by hand in Fill and nothing
      // else here lowers it.
      menu->SetField(kMROItemCount, int32(items.size()));
      return 0;
    case kMenuDisable: menu->SetField(kMROEnabled, 0); return 0;
    case kMenuEnable: menu->SetField(kMROEnabled, 1); return 0;
    case kMenuFindMnemonic:
      for (size_t i = 0; i < items.size(); ++i) {
        // Only the item's letter is raised to upper case here, so the letter searched for must
        // arrive in upper case already. An empty name is passed over before its first character is
        // read.
        if (items[i].name.size() && ToUpper(items[i].name[0]) == m->GetI32(kMsgD5)) {
          m->SetI32(kMsgD2, int32(i + 1));
          return 1;
        }
      }
      return 0;
    case kMenuGetItem: {
      // In this message the item number is in D1, because D2 carries the pointer to the name
      // buffer. Either output pointer may be null, and then that part is left out.
      const TableItem &item = at(kMsgD1);
      if (auto *name = static_cast<uInt8 *>(m->GetPtr(kMsgD2))) {
        // The name goes out as a Pascal string: one length byte, then the characters without a
        // terminator. A name of up to 255 characters fits the length byte.
        name[0] = uInt8(item.name.size());
        std::memcpy(name + 1, item.name.data(), item.name.size());
      }
      if (auto *info = static_cast<MenuItemInfo *>(m->GetPtr(kMsgK))) {
        info->enabled = item.enabled;
        info->mark = item.mark;
        info->key = item.key;
      }
      return 0;
    }
    default: return 0;
  }
}

class BaseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFontManager();
    gSeen.clear();
    gWindowsSeen.clear();
    // The type-ahead prefix is shared by all menus and outlives them, so characters typed in one
    // test would otherwise lead the prefix of the next.
    TypeAheadReset();
  }
  void TearDown() override { gTables.clear(); }

  // A menu with the items named.
  void Fill(BaseMenu &menu, const std::vector<std::string> &names, int32 value = 7) {
    ASSERT_EQ(BaseMenu::NewMenu(&menu, reinterpret_cast<ConstPStr>("\4Edit"), value, TableMenuProc, 0), kErrNone);
    for (const std::string &name : names) gTables[&menu].push_back(TableItem{name});
    // The rows went straight into the table without any insert message, so the record's count is
    // set here; the range checks of EnableItem and RemoveItem depend on it.
    menu.SetField(kMROItemCount, int32(names.size()));
  }
  static std::vector<bool> Enabled(const BaseMenu &menu) {
    std::vector<bool> out;
    for (const TableItem &item : gTables[&menu]) out.push_back(item.enabled);
    return out;
  }
};

// Pins the byte offsets of the record, read with memcpy rather than through accessors, so a moved
// field shows even when its reader and writer move together.
TEST_F(BaseMenuTest, RecordLayout) {
  BaseMenu menu;
  Fill(menu, {}, 42);
  const uInt8 *p = *menu.Record();
  int32 word;
  std::memcpy(&word, p + 56, 4);
  EXPECT_EQ(word, 42) << "value at 56";
  std::memcpy(&word, p + 88, 4);
  EXPECT_EQ(word, 1) << "enabled at 88";
  EXPECT_EQ(p[136], 4) << "title length at 136";
  EXPECT_EQ(std::memcmp(p + 137, "Edit", 4), 0);
  // The item area starts at the multiple of 4 after the title: 136 + 5 -> 144.
  EXPECT_EQ(menu.ItemAreaOffset(), 144);
  EXPECT_EQ(AZGetHandleSize(menu.Record()), 144);
  std::memcpy(&word, p + 40, 4);
  EXPECT_GT(word, 0) << "line height of the system font at 40";
  EXPECT_EQ(menu.GetValue(), 42);
}

// Covers the special numbers: -1 means the last item, 0 does nothing and says nothing, and other
// numbers outside 1 to the count are reported and change nothing.
TEST_F(BaseMenuTest, EnableItemRange) {
  struct Case {
    int32 item;
    std::vector<bool> enabled;
    const char *report;  // empty: nothing reported
  } const cases[] = {
      {-1, {false, false, true}, ""},
      {0, {false, false, false}, ""},
      {2, {false, true, false}, ""},
      {4, {false, false, false}, "BaseMenu::EnableItem: 4 out of range [1..3]"},
      {-2, {false, false, false}, "BaseMenu::EnableItem: -2 out of range [1..3]"},
  };
  for (const Case &c : cases) {
    BaseMenu menu;
    Fill(menu, {"a", "b", "c"});
    // All rows start disabled so that the one an accepted call enables stands out.
    for (auto &item : gTables[&menu]) item.enabled = false;
    const std::string log = CaptureDebugOutput([&] { menu.EnableItem(c.item); });
    EXPECT_EQ(Enabled(menu), c.enabled) << c.item;
    if (*c.report) {
      EXPECT_NE(log.find(c.report), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("out of range"), std::string::npos) << log;
    }
    // The next pass may build its menu at the same address, where Fill would append to these rows
    // and make six of them.
    gTables.erase(&menu);
  }
  BaseMenu menu;
  Fill(menu, {"a", "b"});
  const std::string log = CaptureDebugOutput([&] { menu.DisableItem(3); });
  EXPECT_NE(log.find("BaseMenu::DisableItem: 3 out of range [1..2]"), std::string::npos) << log;
  menu.DisableItem(-1);
  EXPECT_EQ(Enabled(menu), (std::vector<bool>{true, false}));
}

// A BaseMenu that never went through NewMenu has no record. Each call on it has to write its own
// report and return a fixed answer or leave the caller's variable alone, as the 5 in a shows.
TEST_F(BaseMenuTest, NullRecordIsReportedAndHarmless) {
  BaseMenu empty;
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(empty.GetValue(), -1); });
  EXPECT_NE(log.find("Invalid Menu"), std::string::npos) << log;
  log = CaptureDebugOutput([&] { EXPECT_EQ(empty.CountItems(), 0); });
  EXPECT_NE(log.find("NULL menu"), std::string::npos) << log;
  log = CaptureDebugOutput([&] { empty.RemoveItem(1); });
  EXPECT_NE(log.find("NULL menu"), std::string::npos) << log;
  int32 a = 5;
  log = CaptureDebugOutput([&] { empty.GetUserInfo(&a, nullptr, nullptr, nullptr); });
  EXPECT_NE(log.find("Invalid menu to get user info"), std::string::npos) << log;
  EXPECT_EQ(a, 5);
  log = CaptureDebugOutput([&] { empty.SetUserInfo(&a, nullptr, nullptr, nullptr); });
  EXPECT_NE(log.find("Invalid menu to set user info"), std::string::npos) << log;
  log = CaptureDebugOutput([&] { empty.Empty(); });
  EXPECT_NE(log.find("Empty() not implemented for this kind of menu"), std::string::npos) << log;
  BaseMenu other;
  log = CaptureDebugOutput([&] { EXPECT_EQ(BaseMenu::CopyMenu(nullptr, &other, 1), 1); });
  EXPECT_NE(log.find("NULL pointer(s) in BaseMenu::CopyMenu()"), std::string::npos) << log;
}

TEST_F(BaseMenuTest, RemoveItemRangeAndBounds) {
  BaseMenu menu;
  Fill(menu, {"a", "b", "c"});
  menu.Measure();
  EXPECT_EQ(menu.GetRect(kMROBounds).bottom, 60);
  std::string log = CaptureDebugOutput([&] { menu.RemoveItem(4); });
  EXPECT_NE(log.find("Trying to remove a menu item (4) that's out of range"), std::string::npos) << log;
  EXPECT_EQ(menu.CountItems(), 3);
  EXPECT_EQ(menu.GetRect(kMROBounds).bottom, 60) << "a refused removal keeps the bounds";
  // Removing the middle item of three moves "c" from row 3 to row 2, which is index 1 of the
  // table.
  menu.RemoveItem(2);
  EXPECT_EQ(menu.CountItems(), 2);
  EXPECT_EQ(gTables[&menu][1].name, "c");
  EXPECT_EQ(menu.GetRect(kMROBounds).bottom, 0) << "a removal clears the bounds so the next pop-up measures";
}

TEST_F(BaseMenuTest, MeasureAppliesFixedSize) {
  BaseMenu menu;
  Fill(menu, {"a", "b"});
  // The arguments are width and height, and 0 means not fixed. Two rows measure 40 high and 80
  // wide; the result is 25 high and still 80 wide.
  menu.SetFixedSize(0, 25);
  menu.Measure();
  Rect b = menu.GetRect(kMROBounds);
  EXPECT_EQ(b.bottom, 25);
  EXPECT_EQ(b.right, 80) << "width 0 keeps the measured width";
  Rect bar;
  menu.GetScrollBarRect(&bar);
  EXPECT_EQ(bar.right, 0) << "not scrolling: empty";
  DRefreshSystemColors();  // the scroll-bar sizes
  const int32 width = SystemScrollBarMetrics()->vBarWidth;
  ASSERT_GE(width, 8);
  menu.SetScrolling(1);
  menu.GetScrollBarRect(&bar);
  EXPECT_EQ(bar.right, 80);
  EXPECT_EQ(bar.left, 80 - width);
  EXPECT_EQ(bar.bottom, 25);
}

TEST_F(BaseMenuTest, ShortcutsMarksKeysAndUserInfo) {
  BaseMenu menu;
  Fill(menu, {"a", "b"});
  // The four modifier bits given are cut down to 2 and 32 before the message goes out, so the
  // procedure never sees 16 or 1.
  menu.SetItemShortcut(1, 'Q', kMenuKeyChar, 16 | 32 | 2 | 1, 1);
  EXPECT_EQ(gTables[&menu][0].shortcutMods, 2 | 32) << "modifiers masked to Shift and the menu key";
  EXPECT_EQ(gTables[&menu][0].shortcutChar, 'Q');
  EXPECT_EQ(gTables[&menu][0].shortcutCode, kMenuKeyChar);
  EXPECT_EQ(gTables[&menu][0].advanced, 1);
  menu.MarkItem(2, true);
  EXPECT_EQ(gTables[&menu][1].mark, 1);
  menu.MarkItem(2, false);
  EXPECT_EQ(gTables[&menu][1].mark, 0);
  menu.SetItemKey(2, 99);
  MenuItemInfo info;
  menu.GetItemInfo(2, &info);
  EXPECT_EQ(info.key, 99);
  // The number of messages is compared because item 0 must be stopped in BaseMenu; if it were
  // sent, at() in the procedure would throw.
  const size_t before = gSeen.size();
  menu.MarkItem(0, true);
  menu.SetItemKey(0, 1);
  EXPECT_EQ(gSeen.size(), before) << "item 0 sends nothing";

  const int32 a = 1, c = 3, d = 4;
  menu.SetUserInfo(&a, nullptr, &c, &d);
  // The second word starts at -1 so that the 0 found afterwards is known to come from the record
  // and not from an untouched variable.
  int32 ra = 0, rb = -1, rc = 0, rd = 0;
  menu.GetUserInfo(&ra, &rb, &rc, &rd);
  EXPECT_EQ(ra, 1);
  EXPECT_EQ(rb, 0) << "a null input leaves its word";
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(rd, 4);
  // The return value is the state before the call: 1 the first time, 0 once the menu is disabled
  // already.
  EXPECT_EQ(menu.DisableMenu(), 1);
  EXPECT_EQ(menu.DisableMenu(), 0);
  MenuHeader header;
  menu.GetHeader(&header);
  EXPECT_EQ(header.value, 7);
  EXPECT_EQ(header.count, 2);
  EXPECT_EQ(header.enabled, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(header.title + 1), header.title[0]), "Edit");
  EXPECT_EQ(menu.FindMnemonic('b'), 2);
  EXPECT_EQ(menu.FindMnemonic('z'), 0);
}

TEST_F(BaseMenuTest, WindowFieldSetForTheCallOnly) {
  BaseMenu menu;
  Fill(menu, {"a"});
  // The field is set to 0 first, so the 77 seen during the call can only have come from the
  // message, and the 0 afterwards shows it was put back.
  menu.SetField(kMROWindow, 0);
  WEventRec m{};
  m.kind = kMenuMeasure;
  m.window = 77;
  (void)menu.SendMessage(&m);
  ASSERT_FALSE(gWindowsSeen.empty());
  EXPECT_EQ(gWindowsSeen.back(), 77);
  EXPECT_EQ(menu.GetField(kMROWindow), 0);
}

TEST_F(BaseMenuTest, CopyMenuOwnsItsOwnRecord) {
  BaseMenu source, copy;
  Fill(source, {"a"}, 5);
  ASSERT_EQ(BaseMenu::CopyMenu(&source, &copy, 9), kErrNone);
  EXPECT_EQ(copy.GetValue(), 9);
  EXPECT_EQ(source.GetValue(), 5);
  EXPECT_NE(copy.Record(), source.Record());
  // Both are destroyed at the end of the test: the font reference and the
  // owned blocks must not be given back twice (the sanitizer sees it).
}

// The clock decides whether a character extends the prefix or starts a new one. "a" finds item 1;
// "ab" 999 ms later finds 5, as item 3 is disabled; "b" after 1500 ms starts again and finds 4.
// Tab leaves the prefix "b" in place and steps from the current item between 4 and 6, so an "x" 10
// ms later makes "bx", which matches nothing.
TEST_F(BaseMenuTest, TypeAhead) {
  TestClock clock(5000);
  BaseMenu menu;
  Fill(menu, {"Apple", "", "Abacus", "Banana", "abc", "Blue"});
  gTables[&menu][2].enabled = false;  // disabled items are skipped
  // Key events as a window delivers them: translated from the character
  // message, with the given modifiers added.
  auto key = [](int32 c, int32 modifiers = 0) {
    WEventRec e{};
    EXPECT_EQ(WTranslateChar(1, uInt32(c), &e), 1);
    e.SetI32(kEvtModifiers, e.GetI32(kEvtModifiers) | modifiers);
    return e;
  };
  WEventRec e = key('a');
  EXPECT_EQ(menu.TypeAhead(&e), 1);
  clock.Advance(999);
  e = key('B');
  EXPECT_EQ(menu.TypeAhead(&e), 5) << "ab within a second, any case, Abacus disabled";
  clock.Advance(1500);
  e = key('b');
  EXPECT_EQ(menu.TypeAhead(&e), 4) << "after 1.5 s a new prefix b";
  menu.SetField(kMROCurrentItem, 4);
  e = key('\t');
  EXPECT_EQ(menu.TypeAhead(&e), 6) << "Tab steps to the next match";
  menu.SetField(kMROCurrentItem, 6);
  e = key('\t');
  EXPECT_EQ(menu.TypeAhead(&e), 4) << "and wraps";
  menu.SetField(kMROCurrentItem, 4);
  e = key('\t', kMenuModShift);
  EXPECT_EQ(menu.TypeAhead(&e), 6) << "Shift+Tab steps back, wrapping";
  clock.Advance(10);
  e = key('x');
  EXPECT_EQ(menu.TypeAhead(&e), 0) << "bx matches nothing";
  e = key('x');
  e.SetI16(kEvtKeyCode, int16(kKeyDown));
  EXPECT_EQ(menu.TypeAhead(&e), 0) << "a named key is no type-ahead";
}

// The prefix is a Pascal string whose length byte holds at most 255, so of 300 characters typed 10
// ms apart the last 45 are dropped instead of wrapping the length to 44.
TEST_F(BaseMenuTest, TypeAheadPrefixStopsAt255) {
  TestClock clock(100);
  for (int32 i = 0; i < 300; ++i) {
    TypeAheadAddChar('a', TestClock::Now());
    clock.Advance(10);
  }
  EXPECT_EQ(TypeAheadPrefix()[0], 255);
  // The loop has already moved the clock 10 ms past the last character, so the pause comes to 1011
  // ms.
  clock.Advance(1001);
  TypeAheadAddChar('b', TestClock::Now());
  EXPECT_EQ(TypeAheadPrefix()[0], 1) << "a pause starts a new prefix";
  EXPECT_EQ(TypeAheadPrefix()[1], 'b');
}

// The search begins beside the given item and wraps: from 2 it reaches "three", from 3 it comes
// round to "two". A step of 2 draws a warning but still gives an answer.
TEST_F(BaseMenuTest, FindItemByPrefixBadStep) {
  BaseMenu menu;
  Fill(menu, {"one", "two", "three"});
  std::string log;
  log = CaptureDebugOutput([&] { EXPECT_EQ(menu.FindItemByPrefix(reinterpret_cast<ConstPStr>("\1t"), 0, 2), 2); });
  EXPECT_NE(log.find("DWarn"), std::string::npos) << log;
  EXPECT_EQ(menu.FindItemByPrefix(reinterpret_cast<ConstPStr>("\1t"), 2, 1), 3);
  EXPECT_EQ(menu.FindItemByPrefix(reinterpret_cast<ConstPStr>("\1t"), 3, 1), 2);
  EXPECT_EQ(menu.FindItemByPrefix(reinterpret_cast<ConstPStr>("\1z"), 0, 1), 0);
}

TEST(MenuColors, Defaults) {
  // One colour is spoilt in each table, so the test fails if the reset writes only one of the two.
  TheMenuColors()->menuText = 0x123456;
  TheMenuColorDefaults()->menuBack = 0x654321;
  SetDefaultMenuColors();
  for (const MenuColors *c : {TheMenuColors(), TheMenuColorDefaults()}) {
    EXPECT_EQ(c->menuText, 0x000000u);
    EXPECT_EQ(c->menuBack, 0xFFFFFFu);
    EXPECT_EQ(c->menuBarBack, 0xC8C8BFu);
    EXPECT_EQ(c->menuBarText, 0x000000u);
    EXPECT_EQ(c->scrollBarBack, 0x01000031u);
    EXPECT_EQ(c->scrollBarFore, 0x01000032u);
  }
}
}  // namespace

namespace {
TEST(MenuLimit, LimitedHeightIsWholeRows) {
  // Line height 16: rows of 18; half a 768-pixel work area is 384, and
  // floor(380 / 18) = 21 rows, so 21 * 18 + 4.
  EXPECT_EQ(BaseMenu::LimitedHeight(16, 384), 382);
  EXPECT_EQ(BaseMenu::LimitedHeight(16, 22), 22);  // exactly one row
  // 21 less the 4 for the edges leaves 17, which is short of a row of 18, so only the 4 remain; a
  // limit of 0 must not go below that either.
  EXPECT_EQ(BaseMenu::LimitedHeight(16, 21), 4);   // no whole row
  EXPECT_EQ(BaseMenu::LimitedHeight(16, 0), 4);
}
}  // namespace

namespace {
class MenuLimitWindows : public UiTest {};

// The limit applies strictly above half the work area: at exactly half, NeedsLimit says no and
// leaves the output at -1; one pixel more gives the height of whole rows that LimitedHeight
// computes.
TEST_F(MenuLimitWindows, TallerThanHalfTheWorkArea) {
  EnsureFontManager();
  Rect work{};
  WGetWorkArea(Point{10, 10}, &work);
  const int32 half = (work.bottom - work.top) / 2;
  ASSERT_GT(half, 40);
  BaseMenu menu;
  ASSERT_EQ(BaseMenu::NewMenu(&menu, nullptr, 1, TableMenuProc, 0), kErrNone);
  for (const int32 height : {half, half + 1}) {
    menu.SetRect(kMROBounds, Rect{0, 0, int16(height), 50});
    int32 limited = -1;
    EXPECT_EQ(menu.NeedsLimit(Point{10, 10}, &limited), height > half) << height;
    EXPECT_EQ(limited, height > half ? BaseMenu::LimitedHeight(menu.GetField(kMROLineHeight), half) : -1);
  }
}
}  // namespace

namespace {
TEST(MenuMetrics, RowHeightFollowsTheSystemFont) {
  EnsureFontManager();
  // The metrics are taken from the system font, so the font manager has to be up before this call.
  InitMenuMetrics();
  int16 ascent = 0, descent = 0;
  ASSERT_EQ(TGetFontMetrics(gSystemFont, &ascent, &descent, nullptr), 0);
  EXPECT_EQ(MenuTextHeight(), ascent + descent);
  EXPECT_EQ(MenuRowHeight(), ascent + descent + 6) << "2 pixels above and below, and 2 more";
  EXPECT_EQ(TheMenuColors()->menuBarBack, 0xC8C8BFu);
  EXPECT_EQ(MenuPenColor(0), 0x000000u);
  EXPECT_EQ(MenuPenColor(1), 0xFFFFFFu);
}
}  // namespace
