// Palette menus without drawing: the item record byte by byte, the grid's
// geometry with and without names and in palette windows, measuring,
// numbering and hit testing (released images skipped in palette
// windows), key moves with wrapping and retries, type-ahead, scrolling
// pinned to the content, the last item hovered per window, the menu
// messages, ReleaseImages, Cast and the small helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "manager/memory/memory_fault.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/menus/icon_menu_fixture.h"
#include "ui/windows/window_input.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/events.h"
#include "zr/fonts.h"
#include "zr/scroll_bar.h"
#include "zr/window_ops.h"

namespace icon_menu_test {
using icon_menu_fixture::IconMenuTest;
using icon_menu_fixture::P;
using icon_menu_fixture::PS;

// Ten items that all have an image (plain numbers: nothing is drawn).
IconMenu *Ten(IconMenuTest *, IconMenu *menu) {
  for (int32 i = 1; i <= 10; ++i) {
    const std::string n = P("");
    EXPECT_EQ(menu->InsertItem(PS(n), 1000 + i, nullptr, nullptr, 0, nullptr, 0, i, nullptr, 0), kErrNone);
  }
  return menu;
}

int32 NameHeightOf(FontIndex font) {
  int16 ascent = 0, descent = 0, leading = 0;
  EXPECT_EQ(TGetFontMetrics(font, &ascent, &descent, &leading), 0);
  return ascent + descent + leading + 5;
}

// The record of an item, written out by hand from its layout: submenu,
// image, key, item flags, size of the variable part, enabled, flag byte,
// four colours, source rect, then the offset of the data from that byte,
// name, tag and the data padded to 4.
TEST_F(IconMenuTest, AnItemRecordHoldsItsFieldsAtTheirOffsets) {
  IconMenu *menu = Make(4, true);
  const DColor colours[4] = {0x11223344, 0x01000002, 0x000000, 0xFFFFFF};
  const Rect source{1, 2, 3, 4};
  const std::string name = P("AB"), tag = P("t");
  const uInt8 data[5] = {9, 8, 7, 6, 5};
  ASSERT_EQ(menu->InsertItem(PS(name), 77, colours, &source, 0x02, data, 5, 1234, PS(tag), 1), kErrNone);
  const uInt8 *p = menu->GetItemP(1);
  ASSERT_NE(p, nullptr);
  // The grid word just before: 4 columns, no title band before measuring.
  int16 grid[2];
  std::memcpy(grid, p - 4, 4);
  EXPECT_EQ(grid[0], 4);
  EXPECT_EQ(grid[1], 0);
  // 45 + 3 ("AB") + 2 ("t") = 50, rounded to 52: the data 8 bytes on from
  // byte 44, then 5 bytes padded to 8, so 16 bytes of variable part.
  uInt8 expected[60] = {};
  const int32 image = 77, key = 1234, flags = 1;
  std::memcpy(expected + 4, &image, 4);
  std::memcpy(expected + 8, &key, 4);
  std::memcpy(expected + 12, &flags, 4);
  const int16 var = 16;
  std::memcpy(expected + 16, &var, 2);
  expected[18] = 1;     // enabled at insertion
  expected[19] = 0x02;  // flag byte
  std::memcpy(expected + 20, colours, 16);
  std::memcpy(expected + 36, &source, 8);
  expected[44] = 8;
  expected[45] = 2, expected[46] = 'A', expected[47] = 'B';
  expected[48] = 1, expected[49] = 't';
  std::memcpy(expected + 52, data, 5);
  EXPECT_EQ(std::memcmp(p, expected, sizeof expected), 0);
  // A second item follows 4-aligned; without colours it takes system colour
  // 2 twice and the two menu pen colours.
  ASSERT_EQ(menu->InsertItem(nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 2, nullptr, 0), kErrNone);
  EXPECT_EQ(menu->GetItemP(2) - menu->GetItemP(1), 60);
  EXPECT_EQ(menu->ItemColor(2, 0), 0x01000002u);
  EXPECT_EQ(menu->ItemColor(2, 1), 0x01000002u);
  EXPECT_EQ(menu->ItemColor(2, 2), MenuPenColor(0));
  EXPECT_EQ(menu->ItemColor(2, 3), MenuPenColor(1));
  int32 size = 0;
  const uInt8 *got = menu->ItemData(1, &size);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::memcmp(got, data, 5), 0);
}

TEST_F(IconMenuTest, InsertionErrorsAndBadIndices) {
  IconMenu empty;
  IconMenu *menu = Make(2, false);
  const std::string out = CaptureDebugOutput([&] {
    EXPECT_EQ(empty.InsertItem(nullptr, 1, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, 0), kErrGeneric);
    EXPECT_EQ(menu->GetItemP(0), nullptr);
  });
  EXPECT_NE(out.find("mMenu is NULL"), std::string::npos);
  EXPECT_NE(out.find("Bad index passed to IconMenu::GetItemP"), std::string::npos);
  EXPECT_EQ(menu->GetItemP(1), nullptr);
}

// Without memory: Create answers 2 with no menu, an insertion answers 2
// and leaves the menu as it was; each allocation of them failed in turn.
TEST_F(IconMenuTest, AllocationFailuresLeaveNothingHalfMade) {
  for (int32 n = 1; n <= 3; ++n) {
    IconMenu *menu = reinterpret_cast<IconMenu *>(uintptr_t(1));
    MemFaultArm(n);
    const MgErr err = IconMenu::Create(&menu, nullptr, 1, 2, false);
    const bool fired = MemFaultDisarm();
    if (!fired) {
      ASSERT_EQ(err, kErrNone);
      delete menu;
      break;
    }
    EXPECT_EQ(err, kErrMemFull) << "allocation " << n;
    EXPECT_EQ(menu, nullptr) << "allocation " << n;
  }
  IconMenu *menu = Make(2, false);
  Add(menu, "A", 5);
  const int32 size = AZGetHandleSize(menu->Record());
  MemFaultArm(1);
  EXPECT_EQ(menu->InsertItem(nullptr, 6, nullptr, nullptr, 0, nullptr, 0, 2, nullptr, 0), kErrMemFull);
  EXPECT_TRUE(MemFaultDisarm());
  EXPECT_EQ(menu->CountItems(), 1);
  EXPECT_EQ(AZGetHandleSize(menu->Record()), size);
}

// The geometry table: cells, rows and columns with and without names.
TEST_F(IconMenuTest, GeometryWithAndWithoutNames) {
  const int32 nameHeight = NameHeightOf(font_);
  struct Case {
    bool names;
    int32 cellWidth, rowHeight;
  } cases[] = {{true, 85, 37 + nameHeight}, {false, 37, 37}};
  for (const Case &c : cases) {
    IconMenu *menu = Ten(this, Make(4, c.names));
    EXPECT_EQ(menu->Rows(), 3) << "10 items in 4 columns";
    EXPECT_EQ(menu->CellWidth(), c.cellWidth);
    EXPECT_EQ(menu->RowHeight(), c.rowHeight);
    EXPECT_EQ(menu->NameHeight(), nameHeight);
    menu->Measure();
    // No item has a name: no title band.
    const Rect b = menu->GetRect(kMROBounds);
    EXPECT_EQ(b.right - b.left, 4 * c.cellWidth + 14);
    EXPECT_EQ(b.bottom - b.top, 3 * 37 + 13 + (c.names ? 3 * nameHeight : 0));
    // Cell 6: column 1, row 1 from the content's top left (6, 6), one
    // pixel larger than the pitch; the icon frame 38 pixels square, 24 in
    // with names; the name rect under the icon.
    const Rect cell = menu->CellRect(6);
    EXPECT_EQ(cell.left, 6 + c.cellWidth);
    EXPECT_EQ(cell.top, 6 + c.rowHeight);
    EXPECT_EQ(cell.right - cell.left, c.cellWidth + 1);
    EXPECT_EQ(cell.bottom - cell.top, c.rowHeight + 1);
    const Rect frame = menu->IconFrame(6);
    EXPECT_EQ(frame.left, cell.left + (c.names ? 24 : 0));
    EXPECT_EQ(frame.top, cell.top);
    EXPECT_EQ(frame.right - frame.left, 38);
    EXPECT_EQ(frame.bottom - frame.top, 38);
    const Rect name = menu->NameRect(6);
    if (c.names) {
      EXPECT_EQ(name.top, cell.top + 37);
      EXPECT_EQ(name.bottom - name.top, nameHeight - 5);
      EXPECT_EQ(name.right - name.left, 85);
    } else {
      EXPECT_EQ(name.bottom, name.top);
    }
  }
}

// Measuring: the title band once an item has a name, the widest name,
// the title and the minimum width, and the least height.
TEST_F(IconMenuTest, MeasuringTakesTheWidestOfItsRules) {
  const int32 band = NameHeightOf(font_);
  IconMenu *named = Make(1, false);
  Add(named, "WWWWWWWWWWWWWWWWWWWW", 5);  // 120 pixels
  named->Measure();
  Rect b = named->GetRect(kMROBounds);
  EXPECT_EQ(b.right - b.left, 120 + 14);
  EXPECT_EQ(b.bottom - b.top, 37 + band + 13);
  EXPECT_EQ(named->TitleBand(), band);
  EXPECT_EQ(named->TitleBandRect().top, 4);
  EXPECT_EQ(named->ContentRect().top, 6 + band);

  IconMenu *titled = Make(1, false, "WWWWWWWWWWWWWWW");  // 90 pixels
  Add(titled, "", 5);
  titled->Measure();
  b = titled->GetRect(kMROBounds);
  EXPECT_EQ(b.right - b.left, 90 + 41);
  titled->SetWidth(200);
  titled->Measure();
  b = titled->GetRect(kMROBounds);
  EXPECT_EQ(b.right - b.left, 214);

  IconMenu *none = Make(3, true);
  none->Measure();
  b = none->GetRect(kMROBounds);
  EXPECT_EQ(b.bottom - b.top, 29) << "no rows: the least height";
  EXPECT_EQ(b.right - b.left, 3 * 85 + 14);
}

// In a palette window the columns follow the viewport's width: minus 8,
// or minus the scroll bar and 9 when the content is taller than the
// viewport; never fewer than one.
TEST_F(IconMenuTest, PaletteWindowColumnsFollowTheViewport) {
  const int32 bar = MenuScrollBarWidth();
  IconMenu *menu = Ten(this, Make(2, false));
  menu->SetPaletteWindow(Rect{0, 0, 400, 200}, 99);
  EXPECT_FALSE(menu->NeedsScroll());
  EXPECT_EQ(menu->Columns(), (200 - 8) / 37);
  EXPECT_EQ(menu->GetValue(), 99) << "the palette value";
  menu->SetPaletteWindow(Rect{0, 0, 60, 200}, 99);
  EXPECT_TRUE(menu->NeedsScroll());
  EXPECT_EQ(menu->Columns(), (200 - bar - 9) / 37);
  menu->SetPaletteWindow(Rect{0, 0, 400, 10}, 99);
  EXPECT_EQ(menu->Columns(), 1);
}

// In a palette window only the items with an image take a cell: items
// whose image was released (or that have none) are skipped in numbering
// and hit testing. Elsewhere each item has its own cell and an item
// without image is accepted only with a name and enabled.
TEST_F(IconMenuTest, ReleasedImagesAreSkippedInPaletteWindows) {
  IconMenu *menu = Make(2, false);
  for (int32 i = 1; i <= 5; ++i) Add(menu, i == 3 ? "W" : "", 1000 + i);
  menu->SetItemField(2, kIIImage, kIconReleased);
  menu->SetItemField(3, kIIImage, kIconReleased);
  menu->Measure();
  // A pop-up: cells are items.
  EXPECT_EQ(menu->CellCount(), 5);
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 2), 0, false, false, false), 0) << "no image, no name";
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 3), 0, false, false, false), 3) << "a name, enabled";
  menu->DisableItem(3);
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 3), 0, false, false, false), 0) << "a name, disabled";
  // A palette window: items 1, 4 and 5 take cells 1, 2 and 3.
  menu->SetPaletteWindow(Rect{0, 0, 400, 96}, 5);
  ASSERT_EQ(menu->Columns(), 2);
  EXPECT_EQ(menu->CellCount(), 3);
  EXPECT_EQ(menu->Rows(), 2);
  EXPECT_EQ(menu->ItemOfCell(2), 4);
  EXPECT_EQ(menu->CellOfItem(5), 3);
  EXPECT_EQ(menu->CellOfItem(2), 0);
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 1), 0, false, false, false), 1);
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 2), 0, false, false, false), 4);
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 3), 0, false, false, false), 5);
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 4), 0, false, false, false), 0) << "past the last cell";
}

// The point must lie in the icon frame or the name rect of a column that
// exists; keep leaves the current item where the point hits nothing.
TEST_F(IconMenuTest, HitTestingNeedsTheIconFrameOrTheName) {
  IconMenu *menu = Make(2, true);
  for (int32 i = 1; i <= 4; ++i) Add(menu, "A", 1000 + i);
  menu->SetWidth(400);  // room right of the grid
  menu->Measure();
  const Rect frame = menu->IconFrame(1), name = menu->NameRect(1), cell = menu->CellRect(2);
  struct Case {
    const char *what;
    Point point;
    int32 expected;
  } cases[] = {
      {"icon frame's top left", Point{frame.top, frame.left}, 1},
      {"left of the icon frame, above the name", Point{int16(frame.top + 5), int16(frame.left - 1)}, 0},
      {"name rect's left end", Point{int16(name.top + 1), name.left}, 1},
      {"second column", Point{int16(cell.top + 10), int16(cell.left + 40)}, 2},
      {"a third column that does not exist", Point{int16(cell.top + 10), int16(cell.right + 40)}, 0},
      {"above the content", Point{int16(menu->ContentRect().top - 1), int16(frame.left + 5)}, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(menu->TrackPoint(c.point, 0, false, false, false), c.expected) << c.what;
  EXPECT_EQ(menu->TrackPoint(Point{int16(frame.top + 5), int16(frame.left - 1)}, 3, true, false, false), 3);
}

// Key moves wrap within the grid by row and column and skip cells that
// hit testing does not accept (here item 6: no image and no name; cells
// 11 and 12 do not exist).
TEST_F(IconMenuTest, KeyMovesWrapAndSkipCellsThatCannotBeChosen) {
  IconMenu *menu = Ten(this, Make(4, false));
  menu->SetItemField(6, kIIImage, 0);
  struct Case {
    int32 from, key, to;
  } cases[] = {
      {4, kKeyRight, 1},                     // the last column wraps to the first of its row
      {10, kKeyRight, 9},                    // past the missing cells 11 and 12
      {5, kKeyRight, 7},                     // past item 6
      {1, kKeyLeft, 4},   {9, kKeyDown, 1},  // the last row wraps to the first
      {7, kKeyDown, 3},                      // cell 11 is missing
      {2, kKeyDown, 10},  {2, kKeyUp, 10},  {3, kKeyUp, 7}, {2, kKeyUp, 10}, {7, kKeyLeft, 5},  // past item 6
      {0, kKeyDown, 1},   {0, kKeyUp, 10},                                                      // nothing current
  };
  for (const Case &c : cases) {
    WEventRec key{};
    key.kind = kEvtMenuKey;
    key.SetI32(kMsgD2, c.from);
    key.SetI16(kMsgK, int16(c.key));
    EXPECT_EQ(menu->SendMessage(&key), c.to) << "from " << c.from << " key " << c.key;
    EXPECT_EQ(key.GetI32(kMsgD1), 0) << "a move chooses nothing";
  }
  // Only a column of cells that cannot be chosen: the move stays.
  IconMenu *lone = Make(2, false);
  Add(lone, "", 5);
  Add(lone, "", 0);
  WEventRec key{};
  key.kind = kEvtMenuKey;
  key.SetI32(kMsgD2, 1);
  key.SetI16(kMsgK, int16(kKeyRight));
  EXPECT_EQ(lone->SendMessage(&key), 1);
}

TEST_F(IconMenuTest, ReturnChoosesEscapeCancels) {
  IconMenu *menu = Ten(this, Make(4, false));
  menu->DisableItem(3);
  WEventRec key{};
  key.kind = kEvtMenuKey;
  key.SetI16(kMsgK, int16(kKeyEscape));
  EXPECT_EQ(menu->SendMessage(&key), -4);
  key.SetI16(kMsgK, int16(kKeyReturn));
  key.SetI32(kMsgD2, 2);
  EXPECT_EQ(menu->SendMessage(&key), 2);
  EXPECT_EQ(key.GetI32(kMsgD1), 7) << "the menu value";
  EXPECT_EQ(key.GetI32(kMsgD2), 2);
  key.SetI32(kMsgD1, 0);
  key.SetI32(kMsgD2, 3);
  EXPECT_EQ(menu->SendMessage(&key), 3);
  EXPECT_EQ(key.GetI32(kMsgD1), 0) << "a disabled item is not chosen";
  gMenuEditMode = true;
  EXPECT_EQ(menu->SendMessage(&key), 3);
  EXPECT_EQ(key.GetI32(kMsgD1), 7) << "but is while the menus are edited";
}

// Type-ahead: a character goes to the item whose name starts with what
// was typed; nothing found beeps and, with nothing current, starts at
// the first cell.
TEST_F(IconMenuTest, TypeAheadFindsItemsByName) {
  IconMenu *menu = Make(3, true);
  Add(menu, "Apple", 1);
  Add(menu, "Banana", 2);
  Add(menu, "Beet", 3);
  auto type = [&](int32 current, char c) {
    WEventRec key{};
    key.kind = kEvtMenuKey;
    key.SetI32(kMsgD2, current);
    key.SetI32(kMsgD5, c);
    key.SetI16(kMsgK, int16(kKeyCharacter));
    return menu->SendMessage(&key);
  };
  EXPECT_EQ(type(0, 'b'), 2);
  EXPECT_EQ(type(2, 'e'), 3) << "\"be\"";
  TypeAheadReset();
  const int32 beeps = WBeepCount();
  EXPECT_EQ(type(2, 'z'), 2) << "not found: stays";
  EXPECT_EQ(WBeepCount(), beeps + 1);
  TypeAheadReset();
  EXPECT_EQ(type(0, 'q'), 1) << "not found with nothing current: the first cell";
  EXPECT_EQ(WBeepCount(), beeps + 2);
}

// Scrolling a palette window: line parts 3 pixels, page parts the
// viewport's height - 20, the thumb to its value; always pinned to
// 0..content height - viewport height.
TEST_F(IconMenuTest, ScrollOffsetsArePinned) {
  IconMenu *menu = Ten(this, Make(4, false));
  menu->SetPaletteWindow(Rect{0, 0, 60, 200}, 1);
  ASSERT_TRUE(menu->NeedsScroll());
  const int32 columns = menu->Columns();
  const int32 content = (10 + columns - 1) / columns * 37 + 13;
  ASSERT_EQ(menu->ContentHeight(), content);
  const int32 most = content - 60;
  struct Step {
    int32 part, value, expected;
  } steps[] = {
      {kSBarUpArrow, 0, 0},
      {kSBarDownArrow, 0, 3},
      {kSBarPageDown, 0, std::min(43, most)},
      {kSBarPageDown, 0, most},
      {kSBarPageUp, 0, most - 40},
      {kSBarThumb, 1000, most},
      {kSBarThumb, -5, 0},
      {kSBarThumb, 37, std::min(37, most)},
  };
  for (const Step &s : steps) {
    menu->ScrollBy(s.part, s.value);
    EXPECT_EQ(menu->VScroll(), s.expected) << "part " << s.part;
  }
  const std::string out = CaptureDebugOutput([&] { menu->ScrollBy(77, 0); });
  EXPECT_NE(out.find("invalid direct move code"), std::string::npos);
  // Hit testing adds the offset: with the second row scrolled to the top,
  // the content's first pixels show the item below the first.
  ASSERT_EQ(menu->VScroll(), 37);
  const Rect content0 = menu->ContentRect();
  const Point top{int16(content0.top + 1), int16(content0.left + 1)};
  EXPECT_EQ(menu->TrackPoint(top, 0, false, false, false), columns + 1);
}

// The last item hovered is kept per palette window.
TEST_F(IconMenuTest, TheLastHoveredItemIsKeptPerWindow) {
  IconMenu *a = Ten(this, Make(4, false));
  IconMenu *b = Ten(this, Make(4, false));
  a->SetPaletteWindow(Rect{0, 0, 400, 200}, 1);
  b->SetPaletteWindow(Rect{0, 0, 400, 200}, 2);
  const WindHandle wa = 7001, wb = 7002;  // no drawing: the menus are not shown
  EXPECT_EQ(a->TrackHover(IconCentre(a, 2), wa), 2);
  EXPECT_EQ(b->TrackHover(IconCentre(b, 3), wb), 3);
  EXPECT_EQ(IconMenuLastHovered(wa), 2);
  EXPECT_EQ(IconMenuLastHovered(wb), 3);
  EXPECT_EQ(a->TrackHover(Point{0, 0}, wa), 0);
  EXPECT_EQ(IconMenuLastHovered(wa), 0);
  EXPECT_EQ(IconMenuLastHovered(wb), 3);
}

// Closing the window of a palette window's menu destroys the menu (the
// procedure answers 1) and forgets the window's hovered item.
TEST_F(IconMenuTest, ClosingAPaletteWindowDestroysItsMenu) {
  const WindHandle port = windows_.front();
  const WindHandle window = MakePort(Rect{300, 300, 400, 500});
  WSetPort(port);  // the window closed is not the port
  IconMenu *menu = nullptr;
  ASSERT_EQ(IconMenu::Create(&menu, nullptr, 3, 2, false), kErrNone);
  Add(menu, "", 11);
  menu->SetPaletteWindow(Rect{0, 0, 100, 200}, 3);
  (void)menu->TrackHover(IconCentre(menu, 1), window);
  EXPECT_EQ(IconMenuLastHovered(window), 1);
  WEventRec close{};
  close.kind = kEvtCloseRequest;
  close.window = window;
  EXPECT_EQ(IconMenuProc(&close, reinterpret_cast<intptr_t>(static_cast<BaseMenu *>(menu))), 1);
  EXPECT_FALSE(WIsListedWindow(window));
  EXPECT_EQ(IconMenuLastHovered(window), 0);
}

// The messages that list menus answer too, as palette menus answer them.
TEST_F(IconMenuTest, MenuMessages) {
  IconMenu *menu = Make(2, true);
  Add(menu, "A", 5);
  Add(menu, "B", 6);
  menu->MarkItem(2, true);
  EXPECT_EQ(menu->ItemByte(2, kIIFlagByte), 1);
  menu->DisableItem(1);
  MenuItemInfo info{};
  menu->GetItemInfo(1, &info);
  EXPECT_EQ(info.enabled, 0);
  menu->SetItemKey(2, 42);
  menu->GetItemInfo(2, &info);
  EXPECT_EQ(info.key, 42);
  EXPECT_EQ(info.mark, 1);
  uInt8 name[256];
  menu->GetItemText(2, name);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "B");
  WEventRec m{};
  m.kind = kMenuGetItem;
  m.SetI32(kMsgD1, 2);
  (void)menu->SendMessage(&m);
  EXPECT_EQ(m.GetI32(kMsgD5), 6) << "the image in d5";
  m = WEventRec{};
  m.kind = kMenuSubmenuOffset;
  (void)menu->SendMessage(&m);
  EXPECT_EQ(m.GetI16(kMsgV), 20);
  m = WEventRec{};
  m.kind = kMenuGetItemRect;
  m.SetI32(kMsgD1, 2);
  (void)menu->SendMessage(&m);
  const Rect cell = menu->CellRect(2);
  EXPECT_EQ(m.GetI16(kMsgD2), cell.top);
  EXPECT_EQ(m.GetI16(kMsgD2 + 2), cell.left);
  EXPECT_EQ(m.GetI16(kMsgD3), cell.bottom);
  EXPECT_EQ(m.GetI16(kMsgD3 + 2), cell.right);
  menu->Measure();
  menu->RemoveItem(1);
  EXPECT_EQ(menu->CountItems(), 1);
  menu->GetItemText(1, name);
  EXPECT_EQ(name[1], 'B');
  EXPECT_EQ(menu->GetRect(kMROBounds).bottom, 0) << "removal clears the bounds";
  menu->Empty();
  EXPECT_EQ(menu->CountItems(), 0);
  EXPECT_EQ(menu->StoredColumns(), 2) << "Empty keeps the grid word";
  EXPECT_EQ(menu->FindItemByName(PS(P("B")), nullptr, nullptr, true), 0);
}

// ReleaseImages releases each image once and marks it -1 (128 per image);
// meeting a released image later is reported.
TEST_F(IconMenuTest, ReleaseImagesMarksEachItem) {
  IconMenu *menu = Make(2, false);
  const Rect r{0, 0, 4, 4};
  ImageID a = 0, b = 0;
  ASSERT_EQ(ICreatePixmap(0, &r, 32, &a, 0), kErrNone);
  ASSERT_EQ(ICreatePixmap(0, &r, 32, &b, 0), kErrNone);
  Add(menu, "", a);
  Add(menu, "", 0);
  Add(menu, "", b);
  EXPECT_EQ(menu->ReleaseImages(), 256);
  EXPECT_EQ(menu->ItemField(1, kIIImage), kIconReleased);
  EXPECT_EQ(menu->ItemField(2, kIIImage), 0);
  EXPECT_EQ(menu->ItemField(3, kIIImage), kIconReleased);
  EXPECT_EQ(menu->ReleaseImages(), 0) << "nothing twice";
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(menu->GetItemImage(1), kIconReleased); });
  EXPECT_NE(out.find("shouldn't have taken this out of applibs"), std::string::npos);
}

TEST_F(IconMenuTest, CastAcceptsOnlyPaletteMenus) {
  IconMenu *menu = Make(2, false);
  EXPECT_EQ(IconMenu::Cast(menu), menu);
  ListMenu *list = nullptr;
  ASSERT_EQ(ListMenu::Create(&list, nullptr, 1), kErrNone);
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(IconMenu::Cast(list), nullptr); });
  EXPECT_NE(out.find("Bad dynamic cast from BaseMenu to IconMenu"), std::string::npos);
  delete list;
  IconMenu *clone = menu->Clone(9);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(IconMenu::Cast(clone), clone);
  EXPECT_EQ(clone->GetValue(), 9);
  delete clone;
}

TEST(IconMenuDeathTest, CastOfAnEmptyObjectAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        IconMenu empty;
        (void)IconMenu::Cast(&empty);
      },
      ::testing::ExitedWithCode(1), "menu is not allocated");
}

// Names narrower than 79 pixels in the system font are short; only the
// first 255 bytes of a longer text are measured.
TEST_F(IconMenuTest, CheckShortNameSizeMeasuresAtMost255Bytes) {
  auto bytes = [](const std::string &s) { return reinterpret_cast<const uInt8 *>(s.data()); };
  EXPECT_EQ(CheckShortNameSize(bytes("ab"), 2), 1);
  const std::string wide(300, 'W');
  EXPECT_EQ(CheckShortNameSize(bytes(wide), 300), 0);
  // A length past 255 reads only 255 bytes: a block of exactly 255 (the
  // sanitizer would report a read past it) answers as its 255 bytes do.
  const std::vector<uInt8> exact(255, 'i');
  EXPECT_EQ(CheckShortNameSize(exact.data(), 300), CheckShortNameSize(exact.data(), 255));
  EXPECT_EQ(CheckShortNameSize(exact.data(), 300), 0);
  EXPECT_EQ(CheckShortNameSize(nullptr, 0), 1);
}

// Icons per screen: columns x the rows of (icon size, at least 32) + 5
// that fit below the title band and 13 pixels.
TEST_F(IconMenuTest, ItemsPerScreen) {
  Rect work{};
  WGetWorkArea(Point{10, 10}, &work);
  int16 ascent = 0, descent = 0, leading = 0;
  ASSERT_EQ(TGetFontMetrics(gSystemFont, &ascent, &descent, &leading), 0);
  const int32 band = ascent + descent + leading + 5;
  const int32 height = work.bottom - work.top;
  EXPECT_EQ(IconMenuItemsPerScreen(Point{10, 10}, 4, 16), 4 * ((height - band - 13) / 37));
  EXPECT_EQ(IconMenuItemsPerScreen(Point{10, 10}, 3, 48), 3 * ((height - band - 13) / 53));
}

// A palette taller than the work area becomes a scrolling palette whose
// viewport ends at the work area's bottom.
TEST_F(IconMenuTest, ATallPaletteScrolls) {
  Rect work{};
  WGetWorkArea(Point{10, 10}, &work);
  IconMenu *menu = Make(1, false);
  const int32 rows = (work.bottom - work.top) / 37 + 2;
  for (int32 i = 1; i <= rows; ++i) Add(menu, "", 1000 + i);
  const Rect launch{int16(work.top + 100), int16(work.left + 50), int16(work.top + 120), int16(work.left + 90)};
  Rect placed{};
  menu->Place(&launch, kPlaceBelow, &work, &placed, 0);
  EXPECT_TRUE(menu->HasScrollBar());
  EXPECT_EQ(placed.bottom, work.bottom);
  EXPECT_GE(placed.top, work.top);
  EXPECT_EQ(menu->VScroll(), 0);
  // A short one is placed below the launch rect, whole.
  IconMenu *small = Make(2, false);
  Add(small, "", 1);
  small->Place(&launch, kPlaceBelow, &work, &placed, 0);
  EXPECT_FALSE(small->HasScrollBar());
  EXPECT_EQ(placed.top, launch.bottom);
  EXPECT_EQ(placed.bottom - placed.top, 37 + 13);
  // The tall one, cut down to one item, shows whole again.
  while (menu->CountItems() > 1) menu->RemoveItem(menu->CountItems());
  menu->Place(&launch, kPlaceBelow, &work, &placed, 0);
  EXPECT_FALSE(menu->HasScrollBar());
  EXPECT_EQ(placed.bottom - placed.top, 37 + 13);
}

}  // namespace icon_menu_test
