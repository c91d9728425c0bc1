// Drawing a list menu: one row per shown item from the first visible one,
// rows inset 2 pixels from the menu's edges. A row is the check column
// (the mark), the name, and on the right the submenu triangle or the
// shortcut text; separators are a grey line over a white one; the chevron
// row shows two V marks; in arrow mode the end rows show a triangle
// instead of an item when more items lie beyond them. During tracking only
// the rows of the old and the new current item are drawn again.
#include <algorithm>
#include <cstring>

#include "ui/menus/list_menu.h"
#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/look.h"
#include "zr/scroll_bar.h"
#include "zr/text.h"
#include "zr/text_record.h"
#include "zr/window_port.h"

namespace {
constexpr DColor kHiliteBack = 0xFEA83E;
constexpr DColor kHiliteText = 0x01000009;  // system colour 9
constexpr DColor kGreyText = 0xC8C8BF;
constexpr DColor kWhite = 0xFFFFFF;

void FillMenuRect(int32 top, int32 left, int32 bottom, int32 right, DColor colour) {
  if (bottom <= top || right <= left) return;
  const Rect r{int16(top), int16(left), int16(bottom), int16(right)};
  DSelectNormPen(colour, colour);
  DPaintRect(&r);
}

void DrawMenuText(int32 top, int32 left, int32 right, int32 height, ConstPStr text, FontIndex font, DColor colour) {
  if (text[0] == 0 || right <= left) return;
  const Rect box{int16(top), int16(left), int16(top + height), int16(right)};
  TBox(&box, kTextKindSingleLine, text + 1, text[0], font, colour, kDTransparent, colour, kDTransparent);
}

// A filled triangle pointing up or down: rows 4 to 10 below the row top,
// widest (13 pixels, 13 to 25 from the row's left) at the base.
void DrawArrowRow(int32 top, int32 left, bool up, DColor colour) {
  for (int32 k = 0; k <= 6; ++k) {
    const int32 y = up ? top + 4 + k : top + 10 - k;
    FillMenuRect(y, left + 19 - k, y + 1, left + 19 + k + 1, colour);
  }
}

// Two V marks 3 pixels apart at the row's horizontal centre.
void DrawChevron(int32 top, int32 left, int32 right, int32 height, DColor colour) {
  const int32 cx = (left + right) / 2;
  const int32 y0 = top + (height - 6) / 2;
  for (int32 v = 0; v < 2; ++v) {
    const int32 y = y0 + 3 * v;
    for (int32 k = 0; k < 3; ++k) {
      FillMenuRect(y + k, cx - 2 + k, y + k + 1, cx - 1 + k, colour);
      FillMenuRect(y + k, cx + 2 - k, y + k + 1, cx + 3 - k, colour);
    }
  }
}

// The submenu triangle: base 12 and apex 8 pixels left of the line 5
// pixels inside the row's right, from 3 to 11 pixels below the row top.
void DrawSubmenuArrow(int32 top, int32 right, DColor colour) {
  const int32 line = right - 5;
  for (int32 c = 0; c <= 4; ++c) FillMenuRect(top + 3 + c, line - 12 + c, top + 12 - c, line - 11 + c, colour);
}

void DrawMark(ListMenu *menu, int32 item, int32 top, int32 left, int32 height, DColor colour) {
  const int32 mark = menu->ItemByte(item, kLIMark);
  if (!mark) return;
  ImageID image = ImageID(menu->ItemField(item, kLIMarkImage));
  if (!image) image = MenuCheckImage();
  const int32 column = MenuCheckColumnWidth();
  if (image) {
    Rect r{};
    (void)IGetRect(image, &r);
    const int32 w = r.right - r.left, h = r.bottom - r.top;
    const int32 x = left + (column - w) / 2, y = top + (height - h) / 2;
    const Rect dest{int16(y), int16(x), int16(y + h), int16(x + w)};
    (void)IDraw(image, &r, &dest, colour, kDTransparent, colour, kDTransparent);
    return;
  }
  // No image at all: a "*" in a box.
  static const uInt8 kStar[2] = {1, '*'};
  const int32 size = std::max<int32>(height - 4, 4);
  const Rect box{int16(top + 2), int16(left + 1), int16(top + 2 + size), int16(left + 1 + size)};
  DSelectNormPen(colour, colour);
  DFrameRect(&box);
  DrawMenuText(top + 1, left + 2, left + 1 + size, height - 2, kStar, menu->GetField(kMROFont), colour);
}
}  // namespace

void ListMenuDrawInPort(ListMenu *menu, int32 oldItem, int32 newItem, bool onlyChanged, bool whole) {
  if (!menu || !menu->Record()) return;
  const Rect b = menu->GetRect(kMROBounds);
  const MenuColors &colours = *TheMenuColors();
  const FontIndex font = menu->GetField(kMROFont);
  const int32 row = menu->RowHeight();
  const int32 lineHeight = menu->GetField(kMROLineHeight);
  int16 ascent = 0, descent = 0;
  (void)TGetFontMetrics(font, &ascent, &descent, nullptr);
  const int32 count = menu->CountItems();
  int32 rows = menu->GetField(kMROVisibleRows);
  if (rows <= 0) rows = (b.bottom - b.top - 4) / std::max<int32>(row, 1);
  const int32 first = std::max<int32>(menu->GetField(kMROFirstVisible), 1);
  const bool scrollBar = menu->HasScrollBar();
  const int32 barWidth = scrollBar ? MenuScrollBarWidth() : 0;
  const bool arrows = menu->InArrowMode();
  const bool colourScreen = !DIsBW();
  if (!onlyChanged && oldItem == 0 && newItem == 0)
    FillMenuRect(b.top, b.left, b.bottom, b.right - barWidth, colours.menuBack);
  const int32 left = b.left + 2, right = b.right - 2 - barWidth;
  const int32 column = MenuCheckColumnWidth();
  for (int32 r = 0; r < rows; ++r) {
    const int32 top = b.top + 2 + r * row;
    int32 item = menu->ItemAtRow(r);
    const bool upArrow = arrows && r == 0 && first > 1;
    const bool downArrow = arrows && r == rows - 1 && menu->ItemAtRow(rows) != 0;
    if (upArrow) item = kRowTopArrow;
    if (downArrow) item = kRowBottomArrow;
    if (onlyChanged && item != oldItem && item != newItem) continue;
    const bool isItem = item >= 1 && item <= count;
    const bool separator = isItem && menu->IsSeparator(item);
    const bool choosable = isItem && menu->IsChoosable(item);
    const bool hilited =
        item == newItem && item != 0 && !separator && (choosable || item == kRowChevron) && menu->GetField(kMROEnabled);
    const DColor back = hilited ? kHiliteBack : colours.menuBack;
    DColor text = hilited ? kHiliteText : colours.menuText;
    if (isItem && !choosable && !hilited && colourScreen) text = kGreyText;
    FillMenuRect(top, left, top + row, right, back);
    if (item == kRowTopArrow || item == kRowBottomArrow) {
      DrawArrowRow(top, left, item == kRowTopArrow, text);
      continue;
    }
    if (item == kRowChevron) {
      DrawChevron(top, left, right, row, text);
      continue;
    }
    if (!isItem) continue;
    if (separator) {
      const int32 mid = top + row / 2;
      FillMenuRect(mid, left + 2, mid + 1, right - 4, colours.menuBarBack);
      FillMenuRect(mid + 1, left + 2, mid + 2, right - 4, kWhite);
      continue;
    }
    DrawMark(menu, item, top, left, row, text);
    uInt8 name[256];
    menu->GetItemName(item, name);
    const int32 textLeft = left + column;
    const int32 textTop = top + 1;
    DrawMenuText(textTop, textLeft, right, lineHeight, name, font, text);
    if (const int32 width = menu->ItemByte(item, kLIMnemonicWidth)) {
      const UPtr p = menu->itemIndex(item);
      int16 offset = 0;
      std::memcpy(&offset, p + kLIMnemonicOffset, 2);
      const int32 y = textTop + ascent + 1;
      FillMenuRect(y, textLeft + offset, y + 1, textLeft + offset + width, text);
    }
    const int32 code = int16(menu->ItemField(item, kLIShortcutCode) & 0xFFFF);
    if (code != 0) {
      uInt8 shortcut[256];
      MakeShortcutText(menu->ItemField(item, kLIShortcutChar), code, menu->ItemField(item, kLIShortcutMods), shortcut);
      const int32 w = MenuTextWidth(shortcut + 1, shortcut[0], font);
      DrawMenuText(textTop, right - 5 - w, right - 5, lineHeight, shortcut, font, text);
    } else if (menu->HasSubmenu(item)) {
      DrawSubmenuArrow(top, right, text);
    }
    if (!colourScreen && !choosable) {
      const Rect r0{int16(top), int16(left), int16(top + row), int16(right)};
      DGrayOutRect(&r0, back);
    }
  }
  if (whole && scrollBar) {
    const Rect bar{b.top, int16(b.right - barWidth), b.bottom, b.right};
    DrawSBar(&bar, first - 1, rows, count, nullptr, nullptr, 1, kSBarSystemLook);
  }
}

void ListMenuDrawItems(ListMenu *menu, int32 oldItem, int32 newItem, bool onlyChanged, bool whole) {
  const WindHandle window = menu ? menu->GetField(kMROWindow) : 0;
  if (!window) return;
  WSetupRec setup{};
  WSetup(window, &setup);
  ListMenuDrawInPort(menu, oldItem, newItem, onlyChanged, whole);
  WRestore(&setup);
}
