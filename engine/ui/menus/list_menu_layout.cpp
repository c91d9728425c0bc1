// Measuring and placing a list menu, and the mapping between its rows and
// its items. Rows are the item's line height + 2 high, inset 2 pixels from
// the menu's edges; hidden items take no row, and a collapsed menu shows
// one more row, the chevron, after its last item. A menu that shows fewer
// rows than it has either scrolls with a scroll bar (scrolling mode) or
// shows arrow rows at its ends (arrow mode).
#include <algorithm>
#include <cstring>

#include "ui/menus/list_menu.h"
#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_placement.h"
#include "zr/support.h"
#include "zr/text.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kMenuBorder = 4;  // 2 pixels above the first row and below the last

void MoveMenuRect(Rect *r, int32 top, int32 left) {
  const int32 h = r->bottom - r->top, w = r->right - r->left;
  *r = Rect{int16(top), int16(left), int16(top + h), int16(left + w)};
}
}  // namespace

int32 MenuScrollBarWidth(void) { return std::max<int32>(SystemScrollBarMetrics()->vBarWidth, 8); }

int32 MenuCheckColumnWidth(void) {
  const Rect r = MenuCheckImageRect();
  return r.right - r.left;
}

bool ListMenu::ShowsChevron() {
  const int32 count = CountItems();
  // Hidden separators alone show no chevron: only hidden items do.
  for (int32 i = 1; i <= count; ++i) {
    if (IsHidden(i) && !IsSeparator(i)) return true;
  }
  return false;
}

// Rows of the whole menu: its shown items and the chevron.
static int32 AllRows(ListMenu *menu) {
  const int32 count = menu->CountItems();
  int32 rows = 0;
  for (int32 i = 1; i <= count; ++i) {
    if (!menu->IsHidden(i)) ++rows;
  }
  return rows + (menu->ShowsChevron() ? 1 : 0);
}

bool ListMenu::InArrowMode() {
  if (GetField(kMROScrolling)) return false;
  const int32 visible = GetField(kMROVisibleRows);
  return visible > 0 && visible < AllRows(this);
}

int32 ListMenu::ItemAtRow(int32 row) {
  const int32 count = CountItems();
  int32 first = GetField(kMROFirstVisible);
  if (first < 1) first = 1;
  int32 r = 0;
  for (int32 i = first; i <= count; ++i) {
    if (IsHidden(i)) continue;
    if (r == row) return i;
    ++r;
  }
  if (r == row && ShowsChevron()) return kRowChevron;
  return 0;
}

int32 ListMenu::RowOfItem(int32 item) {
  const int32 first = std::max<int32>(GetField(kMROFirstVisible), 1);
  if (item < first || IsHidden(item)) return -1;
  int32 r = 0;
  for (int32 i = first; i < item; ++i) {
    if (!IsHidden(i)) ++r;
  }
  int32 visible = GetField(kMROVisibleRows);
  if (visible <= 0) visible = AllRows(this);
  return r < visible ? r : -1;
}

void ListMenu::MeasureList() {
  if (!mMenu) return;
  const FontIndex font = GetField(kMROFont);
  const int32 row = RowHeight();
  const int32 count = CountItems();
  int32 height = kMenuBorder;
  int32 widest = 0;
  bool anyHidden = false;
  static const uInt8 kWW[3] = {2, 'W', 'W'};
  static const uInt8 kArrow[2] = {1, '>'};
  for (int32 i = 1; i <= count; ++i) {
    if (IsHidden(i)) {
      if (!IsSeparator(i)) anyHidden = true;
    } else {
      height += row;
    }
    uInt8 name[256];
    GetItemName(i, name);
    int32 shortcut = 0;
    const int16 code = int16(ItemField(i, kLIShortcutCode) & 0xFFFF);
    if (code != 0) {
      uInt8 text[256];
      const int32 character = code == kMenuKeyChar ? 'W' : ItemField(i, kLIShortcutChar);
      MakeShortcutText(character, code, ItemField(i, kLIShortcutMods), text);
      shortcut = std::max(MenuTextWidth(text + 1, text[0], font), MenuTextWidth(kWW + 1, kWW[0], font));
    } else if (HasSubmenu(i)) {
      shortcut = MenuTextWidth(kArrow + 1, kArrow[0], font);
    }
    if (shortcut) shortcut += 10;
    UPtr p = itemIndex(i);
    const int16 stored = int16(shortcut);
    std::memcpy(p + kLIShortcutWidth, &stored, 2);
    widest = std::max(widest, MenuTextWidth(name + 1, name[0], font) + shortcut);
  }
  if (anyHidden) height += row;
  int32 width = widest + MenuCheckColumnWidth() + 16;
  if (HasScrollBar()) width += MenuScrollBarWidth();
  width = std::max(width, GetField(kMROMinWidth));
  Rect work{};
  WGetWorkArea(Point{0, 0}, &work);
  width = std::min(width, work.right - work.left);
  height = std::min(height, work.bottom - work.top);
  SetRect(kMROBounds, Rect{0, 0, int16(height), int16(width)});
}

void ListMenu::Place(const Rect *launch, int32 flags, const Rect *work, Rect *out, int32 initial) {
  if (!mMenu) return;
  Rect b = GetRect(kMROBounds);
  if (b.bottom <= b.top) {
    Measure();
    b = GetRect(kMROBounds);
  }
  const int32 count = CountItems();
  const int32 row = RowHeight();
  int32 rows = AllRows(this);
  int32 first = 1;
  const bool scrolling = GetField(kMROScrolling) != 0;
  const bool pointAnchor = launch->bottom == launch->top && launch->right == launch->left;
  const int32 workWidth = work->right - work->left;
  // 1. The anchor corner, kept inside the work area horizontally.
  if (scrolling) {
    MoveMenuRect(&b, launch->bottom, launch->left - 1);
  } else {
    MoveMenuRect(&b, (flags & kPlaceBelow) ? launch->bottom : launch->top,
                 (flags & kPlaceRight) ? launch->right : launch->left);
  }
  if (b.right - b.left > workWidth) b.right = int16(b.left + workWidth);
  PlaceMenuHorizontally(&b, work, MenuHotMenus());
  const int32 height = b.bottom - b.top;
  const int32 roomBelow = work->bottom - launch->bottom - kMenuBorder;
  const int32 roomAbove = launch->top - work->top - kMenuBorder;
  int32 top = b.top;
  if (scrolling) {
    // 2. Below when it fits, else above, else on the roomier side, cut.
    int32 h = height;
    if (h <= roomBelow) {
      top = launch->bottom;
    } else if (h <= roomAbove) {
      top = launch->top - h;
    } else if (roomBelow >= roomAbove) {
      top = launch->bottom;
      h = roomBelow;
    } else {
      h = roomAbove;
      top = launch->top - h;
    }
    rows = std::max<int32>((h - kMenuBorder) / row, 1);
    first = std::max<int32>(initial - rows / 2, 1);
    if (first + rows - 1 > count) first = std::max<int32>(count - rows + 1, 1);
  } else if (initial > 0) {
    // 3. Over a control showing its value: the initial item's row at the
    // launch top where the room allows.
    MenuArmAnimation();
    const int32 workRows = std::max<int32>((work->bottom - work->top - kMenuBorder) / row, 1);
    if (initial != 1 && launch->top - work->top < row + kMenuBorder) {
      top = launch->bottom;
      rows = std::clamp<int32>((roomBelow) / row, 1, count);
      first = std::max<int32>(initial - 1, 1);
    } else if (initial != count && work->bottom - launch->bottom < row + kMenuBorder) {
      rows = std::clamp<int32>((roomAbove) / row, 1, count);
      first = std::max<int32>(initial - rows + 2, 1);
      top = launch->top - rows * row - kMenuBorder;
    } else {
      const int32 maxRows = rows > workRows ? workRows - 1 : rows;
      top = launch->top - 2 - (initial - 1) * row;
      if (top < work->top) {
        const int32 out = (work->top - top + row - 1) / row;
        first += out;
        top += out * row;
      }
      rows = std::min(maxRows, count - first + 1);
      int32 bottom = top + rows * row + kMenuBorder;
      if (bottom > work->bottom - kMenuBorder) top -= bottom - (work->bottom - kMenuBorder);
      bottom = top + rows * row + kMenuBorder;
      if (first + rows - 1 < count && bottom + row <= work->bottom - kMenuBorder) ++rows;
    }
    if (first + rows - 1 > count) rows = count - first + 1;
    if (initial >= first + rows) first = initial - rows + 1;
  } else {
    // 4. Moved up by at most the room above, then cut to what fits.
    int32 below = work->bottom - top - kMenuBorder;
    if (height > below && (pointAnchor || (flags & 3) == 0)) {
      const int32 up = std::min(height - below, top - work->top - kMenuBorder);
      if (up > 0) top -= up;
      below = work->bottom - top - kMenuBorder;
    }
    if (height > below) {
      // A menu cut to the room shows every item: collapsing would hide
      // items the user scrolls to.
      if (flags != kPlaceRight) SetListMenusCollapsed(false);
      rows = std::max<int32>((below - kMenuBorder) / row, 1);
      first = 1;
    }
  }
  b.top = int16(top);
  b.bottom = int16(top + rows * row + kMenuBorder);
  SetRect(kMROBounds, b);
  SetField(kMROVisibleRows, rows);
  SetField(kMROFirstVisible, first);
  if (out) *out = b;
}
