// Palette menus drawn on a window port, against pictures drawn by hand
// from the drawing rules: the palette grey (the menu-bar background
// 0xC8C8BF) everywhere, a raised frame around a pop-up in the grey's
// lighter (0xE3E3DF, halfway to white) and darker (0x64645F, halfway to
// black) shades, cells from the content's top left (6 in, below the title
// band), icons 2 pixels inside their 38-pixel frame. Names in "ZrTest"
// (line height 10, no leading: a name height of 15) with their capitals on
// rows 1 to 7 of the text box. And an animated item whose next frame,
// due on the test clock, redraws its own cell and nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_manager_steps.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/support/image_slots.h"
#include "tests/support/test_clock.h"
#include "tests/ui/menus/icon_menu_fixture.h"
#include "zr/colors.h"
#include "zr/scroll_bar.h"
#include "zr/startup_prefs.h"
#include "zr/support.h"

namespace icon_menu_draw_test {
using icon_menu_fixture::IconMenuTest;

// Draws palette menus into a port and compares the pixels with text pictures, whose letters Legend
// turns into colours, or with single pixels where a whole picture would say less. A test builds a
// menu with Make and Add, measures and places it, draws it, and reads the port back through
// draw_fixture. Further tests scroll, track the pointer and post events, then check both the
// menu's state and its pixels. The last one replaces two entries of the port's drawing table to
// record which rectangles an animation step touches.
constexpr DColor kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00, kYellow = 0xFFFF00;

class IconMenuDrawTest : public IconMenuTest {
 protected:
  // The base set-up runs first because font_, which is measured below, comes from it. The port is
  // 200 high and 300 wide, enough for the widest menu drawn here, 125 pixels.
  void SetUp() override {
    IconMenuTest::SetUp();
    MakePort(Rect{100, 100, 300, 400});  // room for the pictures
    int16 ascent = 0, descent = 0, leading = 0;
    ASSERT_EQ(TGetFontMetrics(font_, &ascent, &descent, &leading), 0);
    // The pictures hold literal heights, so a font with other metrics would make every named
    // picture differ; this stops the test with the reason instead. A text box of 10 gives the name
    // height of 15.
    ASSERT_EQ(ascent + descent + leading, 10) << "the pictures assume a name height of 15";
  }
  // '.' the palette grey, 'l' and 'd' its lighter and darker shades, '#'
  // the menu-bar text colour (black), 's' system colour 8 (the selected
  // item's double frame), then the icons' colours.
  static text_picture::Legend Legend() {
    // The shades are the rounded-down means of the grey with white and with black, channel by
    // channel: 0xC8 is 200, so (200 + 255) / 2 gives 227 or 0xE3, and 200 / 2 gives 100 or 0x64;
    // 0xBF is 191, which gives 0xDF and 0x5F. System colour 8 is looked up on each call because
    // its value belongs to the running system and not to the picture.
    return {{'.', 0xC8C8BF}, {'l', 0xE3E3DF}, {'d', 0x64645F}, {'#', 0x000000}, {'s', SystemColorTable()[8]},
            {'b', kBlue},    {'r', kRed},     {'g', kGreen},   {'y', kYellow}};
  }
  // The menu measured and placed with its top left at the port's.
  static void AtTopLeft(IconMenu *menu, int16 width, int16 height) {
    // Measure writes the bounds, so it has to come before they are read and before the menu is
    // placed; measuring again afterwards could undo the placing. The size is checked against the
    // picture first, so a layout change is reported as a size and not as a page of differing
    // pixels.
    menu->Measure();
    const Rect b = menu->GetRect(kMROBounds);
    ASSERT_EQ(b.right - b.left, width);
    ASSERT_EQ(b.bottom - b.top, height);
    menu->SetRect(kMROBounds, Device(0, 0, width, height));
  }
};

// A pop-up of one named item in one column: 99 by 80 (85 + 14 wide; 37 +
// the band 15 + 13 + the name 15 high). Hovered, the icon frame {21, 30,
// 59, 68} gets a raised frame and the band {4, 6, 19, 91} the name,
// centred; the name under the icon is centred on the icon frame.
TEST_F(IconMenuDrawTest, APopUpWithNamesAndAHoveredItem) {
  IconMenu *menu = Make(1, true);
  // The red patch of 2 by 2 pixels in the icon's top left corner fixes its position and
  // orientation: an icon drawn mirrored or shifted would not match, while a plain blue square
  // could hide it.
  Add(menu, "AB", Painted(32, kBlue, Rect{0, 0, 2, 2}, kRed));
  AtTopLeft(menu, 99, 80);
  // The current item is set directly, without tracking a pointer, and DrawAll then draws it as
  // hovered. This alone brings both the raised frame round the icon and the name in the title
  // band.
  menu->SetField(kMROCurrentItem, 1);
  menu->DrawAll(true);  // through the off-screen pixmap
  // The two copies of "AB" are 12 wide and centred on different things, so they do not line up. In
  // the band, (6 + 91 - 12) / 2 rounds down to column 42; below the icon, (30 + 68 - 12) / 2 gives
  // column 43. The icon starts at row 23 and column 32, 2 inside the frame, and ends 3 pixels
  // short of the frame's dark line, since 32 pixels sit in a frame of 38.
  EXPECT_TRUE(Matches("palette with names", 99, 80, Legend(), R"(
      lllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllld
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l...........................................#...####..............................................d
      l..........................................#.#..#...#.............................................d
      l.........................................#...#.#...#.............................................d
      l.........................................#...#.####..............................................d
      l.........................................#####.#...#.............................................d
      l.........................................#...#.#...#.............................................d
      l.........................................#...#.####..............................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.............................llllllllllllllllllllllllllllllllllllld..............................d
      l.............................l....................................d..............................d
      l.............................l.rrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.rrbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb...d..............................d
      l.............................l....................................d..............................d
      l.............................l....................................d..............................d
      l.............................l....................................d..............................d
      l.............................dddddddddddddddddddddddddddddddddddddd..............................d
      l............................................#...####.............................................d
      l...........................................#.#..#...#............................................d
      l..........................................#...#.#...#............................................d
      l..........................................#...#.####.............................................d
      l..........................................#####.#...#............................................d
      l..........................................#...#.#...#............................................d
      l..........................................#...#.####.............................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      l.................................................................................................d
      ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd
  )"));
}

// Two items without names in two columns, 88 by 50: the first has a
// submenu (its pitch {6, 6, 43, 43} grey with a raised frame, a black
// arrow 4 wide and 7 high whose tip is 3 pixels inside the cell's right,
// over the icon), the second is selected (a double frame in system colour
// 8 on its icon frame {6, 43, 44, 81} and one pixel inside it).
TEST_F(IconMenuDrawTest, ASubmenuCellAndASelectedItem) {
  IconMenu *menu = Make(2, false);
  IconMenu *sub = Make(1, false);
  // The submenu's only icon is red, and no red occurs in the expected picture: a closed submenu
  // adds its arrow to the parent's cell and nothing of its own content.
  Add(sub, "", Painted(32, kRed));
  Add(menu, "", Painted(32, kGreen));
  Add(menu, "", Painted(32, kGreen), kIconItemSelected);
  menu->SetItemSubmenu(1, sub);
  // Two cells of 37 and 14 for the edges make the width of 88, and one cell of 37 and 13 make the
  // height of 50. Without names there is no title band and no name row, so both parts fall away
  // from the height.
  AtTopLeft(menu, 88, 50);
  menu->DrawAll(false);
  // Icon frames are 38 wide but cells repeat every 37, so neighbouring frames overlap by one
  // column, here column 43. The submenu's raised frame keeps to the 37 of the cell and ends at
  // column 42, which leaves the selected item's double frame whole. The arrow's tip is at column
  // 40, one pixel to the right of the icon, which covers columns 8 to 39.
  EXPECT_TRUE(Matches("submenu and selected", 88, 50, Legend(), R"(
      llllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllld
      l......................................................................................d
      l......................................................................................d
      l......................................................................................d
      l......................................................................................d
      l......................................................................................d
      l.....lllllllllllllllllllllllllllllllllllldssssssssssssssssssssssssssssssssssssss......d
      l.....l...................................dssssssssssssssssssssssssssssssssssssss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg#gg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg##g..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg###..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg####.dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg###..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg##g..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.ggggggggggggggggggggggggggggg#gg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l.gggggggggggggggggggggggggggggggg..dssgggggggggggggggggggggggggggggggg..ss......d
      l.....l...................................dss..................................ss......d
      l.....l...................................dss..................................ss......d
      l.....dddddddddddddddddddddddddddddddddddddssssssssssssssssssssssssssssssssssssss......d
      l..........................................ssssssssssssssssssssssssssssssssssssss......d
      l......................................................................................d
      l......................................................................................d
      l......................................................................................d
      l......................................................................................d
      l......................................................................................d
      dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd

  )"));
}

// The highlight box of an item with item flag 1: framed in 0x3366FF and
// filled with 0xCCE8FF around the icon frame, one pixel wider on each side
// without names; off with the hover-box setting.
TEST_F(IconMenuDrawTest, TheHighlightBox) {
  IconMenu *menu = Make(1, false);
  // The fourth argument is the item's state and the fifth its flags. The item is neither selected
  // nor hovered, so the box comes from the flag alone.
  Add(menu, "", Painted(32, kGreen), 0, kIconItemHiliteBox);
  AtTopLeft(menu, 51, 50);
  menu->DrawAll(false);
  // Row 7 lies inside the box but one row above the icon, which starts at row 8, so a single row
  // of 51 pixels shows the grey outside, both sides of the box's frame and the fill between them.
  const std::vector<uint32_t> row = draw_fixture::ReadPixels(0, 7, 51, 1);
  // Row 7: the box's fill from x 6 (the frame at 5), the icon from 8.
  EXPECT_EQ(row[4], 0xC8C8BFu);
  EXPECT_EQ(row[5], 0x3366FFu);
  EXPECT_EQ(row[6], 0xCCE8FFu);
  EXPECT_EQ(row[7], 0xCCE8FFu);
  EXPECT_EQ(row[8], 0xCCE8FFu);
  // The icon frame covers columns 6 to 43; one pixel more on each side puts the box's own frame at
  // columns 5 and 44, with grey again at 45.
  EXPECT_EQ(row[44], 0x3366FFu);
  EXPECT_EQ(row[45], 0xC8C8BFu);
  // Inside the icon the fill must not show, so the box is drawn below the icon and not over it.
  EXPECT_EQ(draw_fixture::ReadPixels(8, 8, 1, 1)[0], kGreen);
  // The setting takes no menu, so it acts on the drawing of an item that still carries its flag.
  // The menu has to be drawn again before the pixel is read, because the port keeps the first
  // drawing, and the column that held the box's frame must then be grey.
  SetIconMenuHoverBox(false);
  menu->DrawAll(false);
  EXPECT_EQ(draw_fixture::ReadPixels(5, 7, 1, 1)[0], 0xC8C8BFu);
}

// A palette window 100 wide and 60 high whose content (two columns of
// 37, as the scroll bar takes its width and 9: two rows, 87 high) is
// scrolled by 20: the cells move up by 20 and are cut at the viewport's
// top; the scroll bar takes the right edge (not compared here, beyond
// that it is drawn).
TEST_F(IconMenuDrawTest, AScrollingPalette) {
  // The width of the scroll bar comes from the system, so the test works with the real value and
  // checks that it fits the picture. With a bar of 16, (100 - 16 - 9) / 37 gives 2 columns; up to
  // 17 would still do so, but the picture of 84 columns allows only 16.
  const int32 bar = MenuScrollBarWidth();
  ASSERT_LE(bar, 16) << "the picture covers the 84 pixels left of the widest bar";
  ASSERT_EQ((100 - bar - 9) / 37, 2) << "the picture assumes two columns";
  IconMenu *menu = Make(4, false);
  // Four colours in two columns make each cell recognisable: red and green in the first row, blue
  // and yellow in the second. A wrong order of cells would therefore show, not only a wrong
  // offset.
  for (DColor c : {kRed, kGreen, kBlue, kYellow}) Add(menu, "", Painted(32, c));
  menu->SetPaletteWindow(Device(0, 0, 100, 60), 1);
  ASSERT_TRUE(menu->NeedsScroll());
  // Two rows of 37 and 13 for the edges make 87. That is 27 more than the window's 60, so the menu
  // has to scroll, and the offset of 20 used below lies within that range.
  ASSERT_EQ(menu->ContentHeight(), 87);
  menu->ScrollBy(kSBarThumb, 20);
  ASSERT_EQ(menu->VScroll(), 20);
  menu->DrawAll(false);
  // Only the 84 columns left of the widest bar allowed are read, so the look of the scroll bar,
  // which differs between systems, stays out of the comparison.
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 84, 60);
  // The first row of icons would start at row 8 and starts at -12 after scrolling, so its last 20
  // rows are seen. The second starts at 8 + 37 - 20, which is row 25, and ends before row 57. The
  // window has no raised frame round it, unlike a pop-up: its outermost pixels here are grey or
  // icon.
  EXPECT_TRUE(text_picture::MatchesPicture("scrolling palette", pixels.data(), 84, 60, 84, Legend(), R"(
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.....gggggggggggggggggggggggggggggggg.......
      ....................................................................................
      ....................................................................................
      ....................................................................................
      ....................................................................................
      ....................................................................................
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ........bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy.......
      ....................................................................................
      ....................................................................................
      ....................................................................................

  )"));
  bool barDrawn = false;
  // One pixel in the strip at the right edge that is not the palette grey is enough; it proves
  // that something was drawn there without fixing how the system's scroll bar looks.
  for (uint32_t pixel : draw_fixture::ReadPixels(100 - bar, 0, bar, 60)) barDrawn = barDrawn || pixel != 0xC8C8BFu;
  EXPECT_TRUE(barDrawn);
}

// A press on the scroll bar's arrows of a shown palette window scrolls by
// a line (3 pixels) and redraws.
TEST_F(IconMenuDrawTest, ThePalettesScrollBarArrowsScrollByALine) {
  IconMenu *menu = Make(4, false);
  for (DColor c : {kRed, kGreen, kBlue, kYellow}) Add(menu, "", Painted(32, c));
  const Rect view = Device(0, 0, 100, 60);
  menu->SetPaletteWindow(view, 1);
  ASSERT_TRUE(menu->NeedsScroll());
  // The menu counts as shown once its window field is set, and tracking acts on a shown menu. The
  // window is one of the fixture's, which is why the field goes back to 0 at the end of the test.
  menu->SetField(kMROWindow, windows_.back());
  menu->DrawAll(false);
  // Point takes the vertical coordinate first. Three pixels in from the bottom right corner lies
  // on the lower arrow, and three down from the top right corner on the upper one, whatever the
  // width of the bar.
  const Point down{int16(view.bottom - 3), int16(view.right - 3)};
  menu->TrackScrollBar(down, 0);
  EXPECT_EQ(menu->VScroll(), 3);
  const Point up{int16(view.top + 3), int16(view.right - 3)};
  menu->TrackScrollBar(up, 0);
  EXPECT_EQ(menu->VScroll(), 0);
  // The content is at the top again after one step down and one step up, so this further press
  // would give -3 if the offset were not held at 0.
  menu->TrackScrollBar(up, 0);
  EXPECT_EQ(menu->VScroll(), 0) << "pinned at the top";
  menu->SetField(kMROWindow, 0);
}

// Hit testing on a shown menu: the cell under the point gets its hover
// frame and its name in the title band, and the root window hears of the
// change (kMenuItemHilited with the menu's value and the item).
TEST_F(IconMenuDrawTest, ANewCurrentItemIsHoveredAndAnnounced) {
  IconMenu *menu = Make(2, false);
  Add(menu, "A", Painted(32, kGreen));
  Add(menu, "B", Painted(32, kBlue));
  menu->Measure();
  const Rect b = menu->GetRect(kMROBounds);
  // The measured size is kept and only the position changes. The size is not checked against a
  // picture here, because the places read below are all asked from the menu.
  menu->SetRect(kMROBounds, Device(0, 0, int16(b.right - b.left), int16(b.bottom - b.top)));
  menu->DrawAll(false);
  WEventRec drained{};
  // The queue is emptied before the pointer is tracked, so a highlight event found later can only
  // come from TrackPoint and not from building or drawing the menu.
  while (WGetNextEvent(&drained)) {
  }
  menu->SetField(kMROWindow, windows_.back());
  // The point is the centre of the second icon, and the return value is the number of the item
  // found there. The window field is set for this call only; the queries after it work from the
  // bounds.
  EXPECT_EQ(menu->TrackPoint(IconCentre(menu, 2), 0, false, false, true), 2);
  menu->SetField(kMROWindow, 0);
  const Rect frame = menu->IconFrame(2);
  EXPECT_EQ(draw_fixture::ReadPixels(frame.left, frame.top, 1, 1)[0], 0xE3E3DFu) << "light top left";
  // Right and bottom lie just outside the rectangle, so the last pixel of the frame is one less in
  // each direction. The two opposite corners together tell a raised frame, light at the top left,
  // from a sunken one.
  EXPECT_EQ(draw_fixture::ReadPixels(frame.right - 1, frame.bottom - 1, 1, 1)[0], 0x64645Fu) << "dark bottom right";
  // The band {4, 6, ...}: "B" (6 wide) centred, its top row 3 below the
  // band's top (a box of 10 centred in 15, capitals from its second row).
  const Rect band = menu->TitleBandRect();
  // Halving the sum of the band's edges less the name's width gives the left of the centred "B".
  // Its first column is a full vertical stroke, so the pixel in the letter's top row is black.
  const int32 left = (band.left + band.right - 6) / 2;
  EXPECT_EQ(draw_fixture::ReadPixels(left, band.top + 3, 1, 1)[0], 0x000000u);
  bool announced = false;
  WEventRec e{};
  // The queue is read to its end. Since the result is assigned and not combined with the earlier
  // one, the last highlight event is the one that has to carry the menu's value, 7, and item 2.
  while (WGetNextEvent(&e)) {
    // Posted to the root window (-2, the queue names it by its handle).
    if (e.kind == kMenuItemHilited) {
      announced = e.GetI32(kMsgD1) == 7 && e.GetI32(kMsgD2) == 2;
    }
  }
  EXPECT_TRUE(announced);
}

// Drawing calls counted while the animation advances: the pixel-filling
// and image calls that reach the window (those into the pixmap an MNG
// frame is rendered in are not the window's).
DrawFuncTable gRealTable;
// The drawable whose calls are recorded. It is compared with that of the current table on each
// call, because the replaced entries are also reached while another drawable, such as a pixmap, is
// current.
ImageID gCounted = 0;
// The rectangles are kept as copies, since the pointers given to the drawing calls need not
// outlive them. Both lists are cleared before each step.
std::vector<Rect> gPainted, gImaged;
bool IntoCountedPort() { return DCurrentDrawFuncTable() && DCurrentDrawFuncTable()->drawable == gCounted; }
// Records and then passes the call on through the saved table. Going through the port's table
// instead would call this function again without end. The cast has to name the real parameter
// list, because the table stores untyped pointers.
void CountedPaintRect(const Rect *rect) {
  if (IntoCountedPort()) gPainted.push_back(*rect);
  reinterpret_cast<void (*)(const Rect *)>(gRealTable.slots[kDrawPaintRect])(rect);
}
// Only the destination is recorded, as that is where pixels change; the source rectangle speaks of
// the image. All arguments go on unchanged and the result is returned, so the menu's drawing takes
// the same course as without the count.
int32 CountedDrawImage(ImageID image, const Rect *source, const Rect *dest, uInt32 a, uInt32 b, uInt32 c, uInt32 d,
                       int32 mask) {
  if (IntoCountedPort()) gImaged.push_back(*dest);
  return reinterpret_cast<int32 (*)(ImageID, const Rect *, const Rect *, uInt32, uInt32, uInt32, uInt32, int32)>(
      gRealTable.slots[kDrawDrawImage])(image, source, dest, a, b, c, d, mask);
}

// The edges may coincide: a rectangle that fills the cell exactly is inside it. Being one pixel
// over on a single side is enough to fail.
bool Inside(const Rect &r, const Rect &cell) {
  return r.top >= cell.top && r.left >= cell.left && r.bottom <= cell.bottom && r.right <= cell.right;
}

// Three items, the second an MNG of two frames (red 100 ms, green 100
// ms): before its frame is due nothing is drawn; once it is, the second
// cell alone is drawn again, showing the next frame.
TEST_F(IconMenuDrawTest, AnAnimatedItemRedrawsOnlyItsCell) {
  const DrawingPrefs saved = *TheDrawingPrefs();
  TheDrawingPrefs()->mngAnimate = 1;
  // With no minimum delay the stream's own 100 ms count. The clock starts at 1000, so the second
  // frame is due at 1100.
  TheDrawingPrefs()->mngMinFrameDelay = 0;
  TestClock clock(1000);
  using namespace mng_stream_builder;
  // The pixels are written as red, green, blue, alpha, both frames opaque. Two plain colours make
  // one pixel enough to tell which frame is shown.
  const std::string stream = Mng(32, 32, {Pixels(32 * 32, 0xFF0000FF), Pixels(32 * 32, 0x00FF00FF)}, {100, 100});
  auto *object = new MNGImageObj;
  UHandle data = AZNewHandle(stream.size());
  ASSERT_NE(data, nullptr);
  // The stream is copied into a handle because ReadHandle takes one. The handle is given back
  // right after the read, before the first drawing, so the object must not depend on it later.
  std::memcpy(*data, stream.data(), stream.size());
  ASSERT_EQ(object->ReadHandle(data), kErrNone);
  (void)AZDisposeHandle(data);
  // The slot is marked as owning its image, so the object made with new above passes to the slot
  // and is not deleted here; the id goes into the fixture's list of images.
  const ImageID animated = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
  images_.push_back(animated);
  IconMenu *menu = Make(3, false);
  Add(menu, "", Painted(32, kBlue));
  Add(menu, "", animated);
  Add(menu, "", Painted(32, kBlue));
  // Three cells of 37 and 14 for the edges make 125. The second icon starts at 8 + 37, column 45,
  // which is where the tests of its colour read.
  AtTopLeft(menu, 125, 50);
  menu->DrawAll(false);
  EXPECT_EQ(draw_fixture::ReadPixels(45, 8, 1, 1)[0], kRed);
  const Rect cell = menu->CellRect(2);

  // The port's table counts for the length of one step (pixmaps share it).
  DrawFuncTable *table = DCurrentDrawFuncTable();
  // The whole table is copied before any entry is replaced. The copy serves the counting functions
  // as the way to the real drawing and the lambda below as the source for putting the entries
  // back.
  gRealTable = *table;
  gCounted = table->drawable;
  // Runs one animation step with both entries replaced and returns what AdvanceAnimations reports.
  // The entries are put back before it returns, so reading pixels and later drawing go through the
  // real functions and add nothing to the lists.
  auto advance = [&](uInt32 now) {
    gPainted.clear();
    gImaged.clear();
    table->slots[kDrawPaintRect] = reinterpret_cast<void *>(&CountedPaintRect);
    table->slots[kDrawDrawImage] = reinterpret_cast<void *>(&CountedDrawImage);
    const int32 drawn = menu->AdvanceAnimations(now);
    table->slots[kDrawPaintRect] = gRealTable.slots[kDrawPaintRect];
    table->slots[kDrawDrawImage] = gRealTable.slots[kDrawDrawImage];
    return drawn;
  };
  // 1050 is half way through the first frame. Besides the result of 0, both lists have to be
  // empty: a redraw of the same frame would leave the pixels alike and show only there.
  EXPECT_EQ(advance(1050), 0);
  EXPECT_TRUE(gPainted.empty());
  EXPECT_TRUE(gImaged.empty());
  // The clock is moved to the same time that is handed to the step, so code that reads the clock
  // and code that uses the argument agree that the frame is due.
  clock.Set(1100);
  EXPECT_EQ(advance(1100), 1);
  // Without these two checks the loops below would pass on empty lists and prove nothing about
  // where the drawing went.
  EXPECT_FALSE(gPainted.empty());
  EXPECT_FALSE(gImaged.empty());
  for (const Rect &r : gPainted)
    EXPECT_TRUE(Inside(r, cell)) << r.top << "," << r.left << "," << r.bottom << "," << r.right;
  for (const Rect &r : gImaged)
    EXPECT_TRUE(Inside(r, cell)) << r.top << "," << r.left << "," << r.bottom << "," << r.right;
  // The second icon now shows the green frame, so the step drew new content and not just the
  // background. The pixel of the first cell is still blue, which the check of rectangles alone
  // would not tell.
  EXPECT_EQ(draw_fixture::ReadPixels(45, 8, 1, 1)[0], kGreen);
  EXPECT_EQ(draw_fixture::ReadPixels(8, 8, 1, 1)[0], kBlue);
  IFreeMesaBuffer();
  *TheDrawingPrefs() = saved;
}

}  // namespace icon_menu_draw_test
