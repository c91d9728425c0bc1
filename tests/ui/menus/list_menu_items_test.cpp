// The items of list menus: the item record byte by byte, insertion (at
// the ends, inside groups, refused), sorted insertion, replacement,
// groups, links, copies (with allocation faults), advanced sections and
// the messages the procedure answers.
#include <cstring>
#include <memory>

#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "tests/ui/menus/list_menu_fixture.h"
#include "ui/windows/window_input.h"
#include "zr/strings.h"

namespace list_menu_items_test {
using namespace list_menu_fixture;

// The tests build small menus with the fixture's Make, which numbers the keys from 1 and keeps the
// menus until TearDown, then change them through ListMenu methods or messages packed into a
// WEventRec. Results are read back from the raw record, from the names still shown, or from the
// fields that a message handler wrote into its event. Refused calls run inside CaptureDebugOutput,
// so that the report can be checked along with the error code. The collapsed state is shared
// between menus, so tests that set it depend on the fixture to reset it.
int32 I32At(const uInt8 *p) {
  int32 v;
  std::memcpy(&v, p, 4);
  return v;
}
// The bytes are copied rather than read through a cast pointer, so the offset needs no particular
// alignment.
int16 I16At(const uInt8 *p) {
  int16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// One item written with every field given, read back at the offsets of the
// record's layout: the fixed part of 72 bytes, then {2, name, tag} padded
// to 4 and the data padded to 4.
TEST_F(ListMenuTest, ItemRecordLayout) {
  // An empty menu makes the new item the first one, so its record must start exactly at the item
  // area's offset.
  ListMenu *menu = Make({});
  // P puts the length byte in front. The underscore marks the next letter as the mnemonic and is
  // not stored, so "_Open" is kept as the four letters "Open".
  const std::string name = P("_Open"), tag = P("op");
  const uInt8 data[5] = {1, 2, 3, 4, 5};
  const int32 user[4] = {10, 20, 30, 40};
  ASSERT_EQ(menu->InsertItem(PS(name), PS(tag), 'x', data, 5, 0, 42, user, 7), kErrNone);
  // This points into the block behind the record's handle. A later insertion resizes that block
  // and can move it, so the second item is looked up afresh below instead of being reached from p.
  const uInt8 *p = menu->itemIndex(1);
  ASSERT_EQ(p, *menu->Record() + menu->ItemAreaOffset());
  EXPECT_EQ(I32At(p + 0), 0) << "no submenu";
  EXPECT_EQ(I32At(p + 4), 42) << "key";
  EXPECT_EQ(I32At(p + 8), 20) << "user words 2, 3, 4, then 1";
  EXPECT_EQ(I32At(p + 12), 30);
  EXPECT_EQ(I32At(p + 16), 40);
  EXPECT_EQ(I32At(p + 20), 10);
  EXPECT_EQ(menu->GetItemUserWord(1), 10);
  EXPECT_EQ(I16At(p + 32), 0) << "no shortcut";
  EXPECT_EQ(I16At(p + 36), 0) << "no text before the mnemonic O";
  EXPECT_EQ(p[39], 'O') << "mnemonic character";
  EXPECT_EQ(p[40], 1) << "mnemonic position";
  // Positions count letters from 1 in the stored name: O is letter 1 of "Open", and B is letter 2
  // of "ABl" further down.
  EXPECT_EQ(p[41], 7) << "caller flag";
  // {2, "\4Open", "\2op"} = 4 + 5 + 3 = 12 bytes; data 5 -> 8.
  EXPECT_EQ(I16At(p + 42), 20) << "variable size";
  EXPECT_EQ(p[44], 1) << "enabled";
  EXPECT_EQ(p[45], 0) << "not advanced";
  EXPECT_EQ(I32At(p + 47), -1) << "reserved word, unaligned";
  EXPECT_EQ(p[51], 'x') << "mark";
  EXPECT_EQ(I32At(p + 52), 0) << "default check image";
  EXPECT_EQ(I32At(p + 64), 0) << "not grouped";
  EXPECT_EQ(uInt32(I32At(p + 68)), PStrHash(PS(tag), 1)) << "tag hash";
  EXPECT_EQ(I32At(p + 72), 2);
  // The strings begin after the 4-byte word at 72. They take 5 + 3 = 8 bytes, which end at 84,
  // already a multiple of 4, so the data follow without padding.
  EXPECT_EQ(std::memcmp(p + 76, "\4Open\2op", 8), 0);
  EXPECT_EQ(std::memcmp(p + 84, data, 5), 0);
  // The handle holds the title part and this one record with no spare room: 72 fixed bytes, then
  // 12 for the strings and 8 for the padded data.
  EXPECT_EQ(AZGetHandleSize(menu->Record()), menu->ItemAreaOffset() + 72 + 20);
  EXPECT_EQ(menu->GetItemFlag(1), 7);
  // The underline of a mnemonic after the first letter starts at the
  // width of the letters before it and is as wide as its letter.
  const std::string exitName = P("A_Bl");
  ASSERT_EQ(menu->InsertItem(PS(exitName), nullptr, 0, nullptr, 0, -1, 0, nullptr, 0), kErrNone);
  const uInt8 *q = menu->itemIndex(2);
  EXPECT_EQ(q, menu->itemIndex(1) + 72 + 20) << "records follow each other";
  EXPECT_EQ(I16At(q + 36), 6) << "the width of A";
  EXPECT_EQ(q[38], 6) << "the width of B";
  EXPECT_EQ(q[39], 'B');
  EXPECT_EQ(q[40], 2);
  EXPECT_EQ(Name(menu, 2), "ABl");
}

// A position names the item after which the new one goes, with 0 for the top and -1 for the end. A
// position inside a group is moved on to the group's end, so 1 and 2 give the same order as 3.
TEST_F(ListMenuTest, InsertionPlacesAndRefuses) {
  struct Case {
    const char *what;
    int32 position;
    MgErr result;
    std::vector<std::string> names;
    const char *report;
  } const cases[] = {
      {"top", 0, kErrNone, {"n", "a", "b", "c", "d"}, ""},
      {"end", -1, kErrNone, {"a", "b", "c", "d", "n"}, ""},
      {"after the group head: after the group", 1, kErrNone, {"a", "b", "c", "n", "d"}, ""},
      {"after the first member: after the group", 2, kErrNone, {"a", "b", "c", "n", "d"}, ""},
      {"after the group's last member", 3, kErrNone, {"a", "b", "c", "n", "d"}, ""},
      {"past the end", 5, kErrArg, {"a", "b", "c", "d"}, "Bad insert menu item location"},
      {"below -1", -2, kErrArg, {"a", "b", "c", "d"}, "Bad insert menu item location"},
  };
  for (const Case &c : cases) {
    ListMenu *menu = Make({"a", "b", "c", "d"});
    // Items a, b and c become one group. The head stores the count 3, and the members store their
    // negative distance from it, -1 for b and -2 for c.
    ASSERT_EQ(menu->MakeGroup(1, 3, nullptr), kErrNone);
    const std::string n = P("n");
    MgErr err = kErrNone;
    const std::string log =
        CaptureDebugOutput([&] { err = menu->InsertItem(PS(n), nullptr, 0, nullptr, 0, c.position, 0, nullptr, 0); });
    EXPECT_EQ(err, c.result) << c.what;
    EXPECT_EQ(Names(menu), c.names) << c.what;
    // An empty report in the table means that the row does not check the log.
    if (*c.report) {
      EXPECT_NE(log.find(c.report), std::string::npos) << c.what << log;
    }
    // Inserting at the top pushes the group down by one, so its head is then item 2 and its last
    // member item 4, which still holds -2.
    const int32 head = c.names[0] == "n" ? 2 : 1;
    EXPECT_EQ(menu->ItemField(head, kLIGroup), 3) << c.what << ": the group stays whole";
    EXPECT_EQ(menu->ItemField(head + 2, kLIGroup), -2) << c.what;
  }
}

TEST_F(ListMenuTest, DataSizeLimit) {
  // One byte longer than the limit, so even the refused size of 257 lies within the array.
  const uInt8 data[257] = {};
  const std::string n = P("n");
  // The sizes sit on both sides of the two bounds: 0 and 256 are accepted, while -1 and 257 are
  // not.
  for (const int32 size : {0, 255, 256, 257, -1}) {
    ListMenu *menu = Make({});
    MgErr err = kErrNone;
    const std::string log =
        CaptureDebugOutput([&] { err = menu->InsertItem(PS(n), nullptr, 0, data, size, -1, 0, nullptr, 0); });
    if (size >= 0 && size <= 256) {
      EXPECT_EQ(err, kErrNone) << size;
      int32 stored = 0;
      (void)menu->ItemData(1, &stored);
      // ItemData answers the padded size, not the one the caller gave: 255 comes back as 256,
      // while 0 and 256 stay as they are.
      EXPECT_EQ(stored, (size + 3) & ~3) << size;
    } else {
      EXPECT_EQ(err, kErrArg) << size;
      // The size is refused without leaving a partly written item behind.
      EXPECT_EQ(menu->CountItems(), 0) << size;
      EXPECT_NE(log.find("dataSize(" + std::to_string(size) + ")"), std::string::npos) << log;
    }
  }
}

// The run to search starts after item first and is count items long; the position answered is the
// item the new one follows. With {z, b, d}, first 1 and count 2, only b and d are compared, so c
// follows item 2 and becomes item 3. With first -1 and count 2 in a menu of four, the run is items
// 3 and 4.
TEST_F(ListMenuTest, SortedInsertion) {
  struct Case {
    const char *what;
    std::vector<std::string> items;
    const char *name;
    int32 first, count;
    bool ascending;
    int32 position;
    std::vector<std::string> names;
  } const cases[] = {
      {"ascending, in the middle", {"b", "d", "f"}, "c", 0, 3, true, 1, {"b", "c", "d", "f"}},
      {"ascending, before an equal name", {"b", "d", "f"}, "d", 0, 3, true, 1, {"b", "d", "d", "f"}},
      {"ascending, after the run", {"b", "d", "f"}, "z", 0, 3, true, 3, {"b", "d", "f", "z"}},
      {"descending", {"f", "d", "b"}, "c", 0, 3, false, 2, {"f", "d", "c", "b"}},
      {"a leading __ is ignored", {"b", "d", "f"}, "__c", 0, 3, true, 1, {"b", "c", "d", "f"}},
      {"only among the run after first", {"z", "b", "d"}, "c", 1, 2, true, 2, {"z", "b", "c", "d"}},
      {"first -1: the last count items", {"z", "y", "b", "d"}, "a", -1, 2, true, 2, {"z", "y", "a", "b", "d"}},
  };
  for (const Case &c : cases) {
    ListMenu *menu = Make(c.items);
    const std::string n = P(c.name);
    // No row expects -99, so a position that was not written shows up as a failure.
    int32 position = -99;
    ASSERT_EQ(menu->InsertSorted(PS(n), nullptr, 0, nullptr, 0, c.first, 0, c.count, c.ascending, &position), kErrNone)
        << c.what;
    EXPECT_EQ(position, c.position) << c.what;
    EXPECT_EQ(Names(menu), c.names) << c.what;
  }
}

TEST_F(ListMenuTest, ReplacementKeepsTheAttributes) {
  ListMenu *menu = Make({"a", "_Bi", "c"});
  ListMenu *sub = Make({"x"}, 9);
  // The last argument marks the item as advanced, which is checked below through kLIAdvanced.
  menu->SetItemShortcut(2, 'B', 27, 32, 1);
  menu->DisableItem(2);
  menu->MarkItem(2, true);
  MAppendLSubMenu(menu, 2, sub);
  ASSERT_EQ(menu->MakeGroup(2, 2, nullptr), kErrNone);
  const uInt8 data[4] = {9, 8, 7, 6};
  // Setting the data changes the size of the item's variable part. The attributes given above must
  // come through that, as must the group that starts at this item.
  ASSERT_EQ(menu->SetItemData(2, data, 4), kErrNone);
  EXPECT_EQ(Names(menu), (std::vector<std::string>{"a", "Bi", "c"}));
  MenuItemInfo info;
  menu->GetItemInfo(2, &info);
  EXPECT_EQ(info.key, 2);
  EXPECT_EQ(info.enabled, 0);
  EXPECT_EQ(info.mark, 1);
  EXPECT_EQ(info.submenu, sub);
  EXPECT_EQ(info.shortcutChar, 'B');
  EXPECT_EQ(info.shortcutKeyCode, 27);
  // The stored name is plain "Bi" without its underscore, so the mnemonic has to be carried over
  // separately from the text.
  EXPECT_EQ(menu->ItemByte(2, kLIMnemonicChar), 'B') << "the kept name keeps its mnemonic";
  EXPECT_EQ(menu->ItemByte(2, kLIAdvanced), 1);
  EXPECT_EQ(menu->GetItemGroupCount(2), 2);
  int32 size = 0;
  const uInt8 *stored = menu->ItemData(2, &size);
  ASSERT_EQ(size, 4);
  EXPECT_EQ(std::memcmp(stored, data, 4), 0);
  // A name without mnemonic is kept literally, even one with an "_" in it.
  const std::string literal = P("__a_b");
  // The leading "__" is dropped and what follows is taken literally, which gives "a_b" with no
  // mnemonic.
  ASSERT_EQ(menu->SetItemText(1, PS(literal)), kErrNone);
  // Setting the data keeps the name "a_b" as it stands. Were it parsed again as an item
  // specification, the inner underscore would vanish and b would become the mnemonic.
  ASSERT_EQ(menu->SetItemData(1, data, 4), kErrNone);
  EXPECT_EQ(Name(menu, 1), "a_b");
  EXPECT_EQ(menu->ItemByte(1, kLIMnemonicChar), 0);
  // A new name "-" makes it a disabled separator.
  const std::string dash = P("-");
  ASSERT_EQ(menu->SetItemText(3, PS(dash)), kErrNone);
  EXPECT_TRUE(menu->IsSeparator(3));
  EXPECT_EQ(menu->ItemByte(3, kLIEnabled), 0);
}

TEST_F(ListMenuTest, GroupsAreRemovedWhole) {
  ListMenu *menu = Make({"a", "b", "c", "d", "e"});
  // Only items 2 to 5 exist from the head on, so the 9 asked for becomes 4, and item 5 lies 3
  // behind its head.
  ASSERT_EQ(menu->MakeGroup(2, 9, nullptr), kErrNone) << "the count is cut to the items that exist";
  EXPECT_EQ(menu->GetItemGroupCount(2), 4);
  EXPECT_EQ(menu->ItemField(5, kLIGroup), -3);
  // A group counts as one logical item: a alone, then the group of four.
  EXPECT_EQ(menu->CountLogicalItems(), 2);
  // Any member will do to dissolve a group: item 4 holds -2, which leads back to the head at item
  // 2.
  menu->UngroupItems(4);
  EXPECT_EQ(menu->CountLogicalItems(), 5);
  ASSERT_EQ(menu->MakeGroup(2, 2, nullptr), kErrNone);
  menu->RemoveItem(3);  // a member: the whole group goes
  EXPECT_EQ(Names(menu), (std::vector<std::string>{"a", "d", "e"}));
  // A member whose head heads no group is reported and left.
  menu->SetItemField(3, kLIGroup, -1);
  const std::string log = CaptureDebugOutput([&] { menu->UngroupItems(3); });
  EXPECT_NE(log.find("groupcount 0"), std::string::npos) << log;
  EXPECT_EQ(menu->ItemField(3, kLIGroup), -1);
}

TEST_F(ListMenuTest, SeparatorsHideAroundCollapsedSections) {
  // The separators are items 1, 3, 4, 6 and 8. With B hidden, 3, 4 and 6 all fall between A and W,
  // and just one of them may stay.
  ListMenu *menu = Make({"-", "A", "-", "-", "B", "-", "W", "-"});
  menu->SetItemShortcut(5, 0, 0, 0, 1);  // B is advanced
  SetListMenusCollapsed(true);
  EXPECT_EQ(Shown(menu), (std::vector<std::string>{"A", "-", "W"}))
      << "the separators at the top, at the bottom, next to another and around the hidden B hide";
  // The chevron shows while the collapsed menu is holding an advanced item back. Once B has been
  // revealed it goes away, even though the menus are collapsed again.
  EXPECT_TRUE(menu->ShowsChevron());
  SetListMenusCollapsed(false);
  EXPECT_EQ(Shown(menu), Names(menu)) << "all shown once expanded";
  // B chosen once stays visible in later pop-ups.
  WEventRec reveal{};
  reveal.kind = kMenuExpandAdvanced;
  // The item to reveal travels in the first data word. The message is sent while the menus are
  // expanded, so its effect shows only after the next collapse.
  reveal.SetI32(kMsgD1, 5);
  (void)menu->SendMessage(&reveal);
  SetListMenusCollapsed(true);
  // B now separates its neighbours, so one separator stays on each side of it; the doubled one and
  // those at the ends still hide.
  EXPECT_EQ(Shown(menu), (std::vector<std::string>{"A", "-", "B", "-", "W"}));
  EXPECT_FALSE(menu->ShowsChevron());
}

TEST_F(ListMenuTest, DelayedSeparatorUpdates) {
  ListMenu *menu = Make({"A"});
  // Separators hide only in collapsed menus, so without this the delay would make no visible
  // difference.
  SetListMenusCollapsed(true);
  menu->DelayAdvancedSeparatorUpdates(1);
  ASSERT_EQ(menu->AppendSeparator(nullptr, -1, 0), kErrNone);
  EXPECT_EQ(Shown(menu), (std::vector<std::string>{"A", "-"})) << "not updated while delayed";
  // Ending the delay brings the separators up to date at once, and the one at the bottom hides.
  menu->DelayAdvancedSeparatorUpdates(0);
  EXPECT_EQ(Shown(menu), (std::vector<std::string>{"A"}));
  // Calls with 1 and 0 must pair up. This second 0 has no matching 1, takes the count to -1 and is
  // reported.
  const std::string log = CaptureDebugOutput([&] { menu->DelayAdvancedSeparatorUpdates(0); });
  EXPECT_NE(log.find("g_DelayUpdatingAdvancedSeparators == -1"), std::string::npos) << log;
}

// Menu-key events to a menu with no window: the answer is the new current item.
int32 Key(ListMenu *menu, int32 current, int32 code, int32 character = 0) {
  // The current item goes in through D2. A choice overwrites D1 and D2 with the menu's value and
  // the item, and this local record is then lost, so tests that need the choice fill in a record
  // of their own.
  WEventRec e{};
  e.kind = kEvtMenuKey;
  e.SetI32(kMsgD2, current);
  e.SetI32(kMsgD5, character);
  e.SetI16(kMsgK, int16(code));
  return menu->SendMessage(&e);
}

TEST_F(ListMenuTest, KeysMoveAndWrap) {
  // Positive answers are the new current item. Negative ones are left to the caller to act on: -2
  // for Right, -3 for Left, and -4 for Escape or for Return on a disabled item.
  struct Case {
    const char *what;
    int32 disabled;  // 0 none
    int32 current, code, answer;
  } const cases[] = {
      {"Down from the last wraps to the first", 0, 3, kKeyDown, 1},
      {"Down skips a disabled item", 2, 1, kKeyDown, 3},
      {"Up from the first wraps to the last", 0, 1, kKeyUp, 3},
      {"Up skips a disabled item", 2, 3, kKeyUp, 1},
      {"Down with none current: the first", 0, 0, kKeyDown, 1},
      {"Home", 1, 3, kKeyHome, 2},
      {"End", 3, 1, kKeyEnd, 2},
      {"Left", 0, 2, kKeyLeft, -3},
      {"Right on a plain item", 0, 2, kKeyRight, -2},
      {"Escape", 0, 2, kKeyEscape, -4},
      {"Return on a disabled item with hot menus", 2, 2, kKeyReturn, -4},
  };
  for (const Case &c : cases) {
    ListMenu *menu = Make({"A", "B", "W"});
    // Home and End skip disabled items too: with item 1 disabled Home gives 2, and with item 3
    // disabled End gives 2. The row for Return relies on hot menus, which the fixture's SetUp
    // turns on.
    if (c.disabled) menu->DisableItem(c.disabled);
    EXPECT_EQ(Key(menu, c.current, c.code), c.answer) << c.what;
  }
  // Return on an enabled item chooses it: d1 value, d2 item.
  ListMenu *menu = Make({"A", "B", "W"}, 31);
  WEventRec e{};
  e.kind = kEvtMenuKey;
  e.SetI32(kMsgD2, 2);
  e.SetI16(kMsgK, kKeyReturn);
  (void)menu->SendMessage(&e);
  EXPECT_EQ(e.GetI32(kMsgD1), 31);
  EXPECT_EQ(e.GetI32(kMsgD2), 2);
  // A mnemonic chooses its item; a disabled one's does nothing.
  ListMenu *named = Make({"_Ai", "_Bl", "W"}, 32);
  named->DisableItem(2);
  // The record is cleared because the previous choice left its value and item in D1 and D2.
  e = WEventRec{};
  e.kind = kEvtMenuKey;
  // The lower-case letter must match the mnemonic stored as 'A'.
  e.SetI32(kMsgD5, 'a');
  e.SetI16(kMsgK, kKeyCharacter);
  (void)named->SendMessage(&e);
  EXPECT_EQ(e.GetI32(kMsgD1), 32);
  EXPECT_EQ(e.GetI32(kMsgD2), 1);
  // The answer is the current item passed in, 3, so a disabled item's mnemonic leaves the
  // selection where it was.
  EXPECT_EQ(Key(named, 3, kKeyCharacter, 'b'), 3);
}

TEST_F(ListMenuTest, CollapsedMenuExpandsWhenDownWraps) {
  ListMenu *menu = Make({"A", "B", "W"});
  // W becomes advanced and is hidden while collapsed, which makes item 2 the last one shown.
  menu->SetItemShortcut(3, 0, 0, 0, 1);
  SetListMenusCollapsed(true);
  // Down from the last shown item wraps to 1 and also expands the menus, so the same key from the
  // same item reaches 3 afterwards.
  EXPECT_EQ(Key(menu, 2, kKeyDown), 1);
  EXPECT_FALSE(ListMenusCollapsed());
  EXPECT_EQ(Key(menu, 2, kKeyDown), 3) << "now shown";
}

// The shortcut search through nested submenus, with and without the item
// check: root -> item 2 "S" -> sub -> item 1 "T" -> deep, whose item 2
// has F5.
TEST_F(ListMenuTest, ShortcutSearchThroughSubmenus) {
  constexpr int32 kF5 = 19;
  struct Case {
    const char *what;
    int32 disableDeepItem, disableSubItem, disableDeepMenu;
    int32 foundWithout, foundWith;  // found with item check 0 and 1
  } const cases[] = {
      {"all enabled", 0, 0, 0, 1, 1},
      {"the item disabled: matches only without the check", 1, 0, 0, 1, 0},
      {"the item leading to it disabled: searched only without the check", 0, 1, 0, 1, 0},
      {"its menu disabled: searched only with the check", 0, 0, 1, 0, 1},
  };
  for (const Case &c : cases) {
    // The values 1, 2 and 3 differ, so the value in the answer tells which of the three menus held
    // the match.
    ListMenu *root = Make({"R", "S"}, 1);
    ListMenu *sub = Make({"T", "U"}, 2);
    ListMenu *deep = Make({"V", "W"}, 3);
    MAppendLSubMenu(root, 2, sub);
    MAppendLSubMenu(sub, 1, deep);
    deep->SetItemShortcut(2, 0, kF5, 0, 0);
    // Make gave this item key 2, the same as its number; 77 keeps the key apart from the item
    // number in the answer.
    deep->SetItemKey(2, 77);
    if (c.disableDeepItem) deep->DisableItem(2);
    if (c.disableSubItem) sub->DisableItem(1);
    // This disables the menu itself, not the item that leads to it, and the two have opposite
    // effects on the search, as the last two rows show.
    if (c.disableDeepMenu) (void)deep->DisableMenu();
    for (const int32 check : {0, 1}) {
      WEventRec m{};
      m.kind = kMenuFindShortcut;
      m.SetI16(kMsgK, kF5);
      m.SetI32(kMsgF1, check);
      const int32 found = root->SendMessage(&m);
      EXPECT_EQ(found, check ? c.foundWith : c.foundWithout) << c.what << ", check " << check;
      // A match fills D1 with the value of the menu holding the item, D2 with the item's number
      // and D3 with its key.
      if (found) {
        EXPECT_EQ(m.GetI32(kMsgD1), 3) << c.what;
        EXPECT_EQ(m.GetI32(kMsgD2), 2) << c.what;
        EXPECT_EQ(m.GetI32(kMsgD3), 77) << c.what;
      }
    }
  }
}

TEST_F(ListMenuTest, SearchesByNameTagKeyAndValue) {
  ListMenu *root = Make({"R", "S"}, 1);
  ListMenu *sub = Make({"T", "U"}, 2);
  MAppendLSubMenu(root, 1, sub);
  const std::string tag = P("Tagged"), name = P("U");
  const std::string v = P("V");
  // The new item is appended to sub as item 3, the only one here with a tag and with key 55.
  ASSERT_EQ(sub->InsertItem(PS(v), PS(tag), 0, nullptr, 0, -1, 55, nullptr, 0), kErrNone);
  int32 value = 0, item = 0;
  // The last argument lets the search go down into submenus. U is in sub, so the same call with
  // false finds nothing.
  EXPECT_EQ(root->FindItemByName(PS(name), &value, &item, true), 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(root->FindItemByName(PS(name), &value, &item, false), 0);
  const std::string lower = P("tagged");
  ListMenu *holder = nullptr;
  EXPECT_EQ(root->FindItemByTag(PS(lower), &holder, &item, true), 1) << "tags compare without case";
  EXPECT_EQ(holder, sub);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(sub->FindItemByKey(55), 3);
  EXPECT_EQ(root->FindSubmenuByValue(2), sub);
  // The menu is named by its value 2, and the second number is the item within it.
  EXPECT_EQ(root->GetSubmenuItemKey(2, 3), 55);
  // Mnemonics: enabled items answer their number and the menu value.
  WEventRec m{};
  m.kind = kMenuFindMnemonic;
  // Item 2 is named "S", but a first letter alone is no mnemonic; it would have to be marked with
  // an underscore.
  m.SetI32(kMsgD5, 'S');
  EXPECT_EQ(root->SendMessage(&m), 0) << "no mnemonic marks: none";
}

TEST_F(ListMenuTest, LinksFollowTheSourceByKey) {
  ListMenu *source = Make({"A", "B", "W"}, 1);
  ListMenu *copy = Make({"x", "y"}, 2);
  // With true, the link also copies the source's attributes, so item 1 changes its name from "x"
  // to "B". The link remembers key 2, which Make gave to B.
  ASSERT_EQ(copy->LinkItem(1, source, 2, true), 1);
  EXPECT_EQ(Name(copy, 1), "B") << "attributes copied";
  ListMenu *found = nullptr;
  int32 item = 0;
  ASSERT_EQ(copy->GetLinkedItem(1, &found, &item), 1);
  EXPECT_EQ(found, source);
  EXPECT_EQ(item, 2);
  // The source item moves: found again by its key.
  const std::string top = P("i");
  // Inserting at the top moves B from item 2 to item 3 while its key stays 2.
  ASSERT_EQ(source->InsertItem(PS(top), nullptr, 0, nullptr, 0, 0, 0, nullptr, 0), kErrNone);
  ASSERT_EQ(copy->GetLinkedItem(1, &found, &item), 1);
  EXPECT_EQ(item, 3);
  // Neither key nor tag in the source: linked only while the item's tag is empty too.
  source->SetItemKey(3, 0);
  const std::string tag = P("t");
  ASSERT_EQ(copy->InsertItem(PS(tag), PS(tag), 0, nullptr, 0, -1, 0, nullptr, 0), kErrNone);
  EXPECT_EQ(copy->LinkItem(3, source, 3, false), 0);
  // Item 2 has an empty tag and can be linked, whereas item 3, with the tag "t", was refused just
  // above.
  EXPECT_EQ(copy->LinkItem(2, source, 3, false), 1);
}

TEST_F(ListMenuTest, CopyItemsMakesALinkedGroup) {
  ListMenu *source = Make({"A", "B", "W"}, 1);
  ListMenu *menu = Make({"x", "y"}, 2);
  const std::string tag = P("copies");
  // Two items of the source, from its item 2 on, go in after item 1 of this menu, and the new head
  // gets the tag and the flag 5.
  ASSERT_EQ(menu->CopyItems(PS(tag), 1, 5, source, 2, 2), kErrNone);
  EXPECT_EQ(Names(menu), (std::vector<std::string>{"x", "B", "W", "y"}));
  // Asking a member gives the count of its whole group, the same as asking the head.
  EXPECT_EQ(menu->GetItemGroupCount(3), 2);
  EXPECT_EQ(menu->GetItemFlag(2), 5);
  ListMenu *found = nullptr;
  int32 item = 0;
  // The group is linked through its head, which stands for source item 2. Item 3 lies one behind
  // the head, so it answers 2 + 1 = 3.
  ASSERT_EQ(menu->GetLinkedItem(3, &found, &item), 1);
  EXPECT_EQ(found, source);
  EXPECT_EQ(item, 3) << "the member's distance from its head added";
  uInt8 headTag[256];
  menu->GetItemTag(2, headTag);
  EXPECT_TRUE(PStrEqual(headTag, PS(tag)));
}

// Every allocation of CopyItems made to fail in turn: a failed copy leaves
// the menu byte for byte as it was.
TEST_F(ListMenuTest, CopyItemsFailingHalfWayLeavesTheMenu) {
  const int runs = SweepAllocationFaults("CopyItems", [&](FaultRun &run) {
    // Each run builds its own pair of menus and deletes them at the end, so a failed copy cannot
    // affect the next run.
    ListMenu *source = nullptr;
    ListMenu *menu = nullptr;
    const std::string title = P("m");
    ASSERT_EQ(ListMenu::Create(&source, PS(title), 1), kErrNone);
    ASSERT_EQ(ListMenu::Create(&menu, PS(title), 2), kErrNone);
    for (const char *n : {"A", "B", "W", "l"}) {
      const std::string p = P(n);
      ASSERT_EQ(source->InsertItem(PS(p), nullptr, 0, nullptr, 0, -1, 1, nullptr, 0), kErrNone);
      ASSERT_EQ(menu->InsertItem(PS(p), nullptr, 0, nullptr, 0, -1, 1, nullptr, 0), kErrNone);
    }
    const int32 size = AZGetHandleSize(menu->Record());
    // The bytes are copied out before the call, because the block they come from may be resized or
    // moved during the copy.
    const std::vector<uInt8> before(*menu->Record(), *menu->Record() + size);
    const std::string tag = P("a long tag that makes the head grow");
    const MgErr err = run([&] { return menu->CopyItems(PS(tag), 2, 0, source, 1, 4); });
    if (err) {
      EXPECT_EQ(err, kErrMemFull);
      // The size must match before the contents are compared, since the comparison reads size
      // bytes from the block.
      ASSERT_EQ(AZGetHandleSize(menu->Record()), size);
      EXPECT_EQ(std::vector<uInt8>(*menu->Record(), *menu->Record() + size), before);
    } else {
      EXPECT_EQ(menu->CountItems(), 8);
    }
    delete source;
    delete menu;
  });
  // The sweep has to get past the first few allocations, so that failures after the copy has begun
  // are covered as well.
  EXPECT_GT(runs, 4);
}

TEST_F(ListMenuTest, ItemRectsAndSubmenuOffset) {
  ListMenu *menu = Make({"A", "B", "W"});
  // Item rectangles come from the measured rows, so the menu is measured before it is asked for
  // one.
  menu->Measure();
  WEventRec m{};
  m.kind = kMenuGetItemRect;
  m.SetI32(kMsgD1, 3);
  (void)menu->SendMessage(&m);
  Point topLeft, bottomRight;
  // Each corner comes back as a Point packed into one 4-byte message word, and is copied out as
  // raw bytes.
  std::memcpy(&topLeft, reinterpret_cast<uInt8 *>(&m) + kMsgD2, 4);
  std::memcpy(&bottomRight, reinterpret_cast<uInt8 *>(&m) + kMsgD3, 4);
  // The rows start 2 pixels down and are 12 high, so item 3 runs from 26 to 38.
  EXPECT_EQ(topLeft.v, 2 + 2 * 12);
  EXPECT_EQ(bottomRight.v, 2 + 3 * 12);
  m = WEventRec{};
  m.kind = kMenuSubmenuOffset;
  // The fields start at 99, so the zeros below show that the menu wrote its answer.
  m.SetI16(kMsgV, 99);
  m.SetI16(kMsgX, 99);
  (void)menu->SendMessage(&m);
  EXPECT_EQ(m.GetI16(kMsgV), 0);
  EXPECT_EQ(m.GetI16(kMsgX), 0);
}

TEST_F(ListMenuTest, CloneEmptyIconsAndCasts) {
  ListMenu *menu = Make({"A", "B"}, 3);
  // The clone belongs to the caller and is not in the fixture's list, so it is held here. It gets
  // the new value 30 but the same items.
  std::unique_ptr<ListMenu> copy(menu->Clone(30));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetValue(), 30);
  EXPECT_EQ(Names(copy.get()), (std::vector<std::string>{"A", "B"}));
  menu->Empty();
  EXPECT_EQ(menu->CountItems(), 0);
  EXPECT_EQ(AZGetHandleSize(menu->Record()), menu->ItemAreaOffset()) << "shrunk to the title";
  EXPECT_EQ(Names(copy.get()).size(), 2u) << "the copy keeps its items";
  // Setting an icon stores the image and also turns the item's mark on.
  copy->SetItemIcon(2, 77);
  EXPECT_EQ(copy->ItemField(2, kLIMarkImage), 77);
  EXPECT_EQ(copy->ItemByte(2, kLIMark), 1);
  std::string log = CaptureDebugOutput([&] { copy->SetItemIcon(3, 77); });
  EXPECT_NE(log.find("Bad itemId(3)"), std::string::npos) << log;
  // A plain BaseMenu is not a ListMenu; Cast reports this and answers null instead of passing the
  // pointer on.
  BaseMenu other;
  log = CaptureDebugOutput([&] { EXPECT_EQ(ListMenu::Cast(&other), nullptr); });
  EXPECT_NE(log.find("Bad dynamic cast from BaseMenu to ListMenu"), std::string::npos) << log;
  EXPECT_EQ(ListMenu::Cast(menu), menu);
  // The menu was emptied above, so even item 1 no longer exists, and the submenu is refused with a
  // report.
  log = CaptureDebugOutput([&] { MAppendLSubMenu(menu, 1, copy.get()); });
  EXPECT_NE(log.find("bad itemId (1)"), std::string::npos) << log;
}

}  // namespace list_menu_items_test
