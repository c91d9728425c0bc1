// Palette menus: the grid's geometry, measuring, placement, hit testing
// and the scrolling of palettes that do not fit.
//
// With s the icon size, a cell is s + 53 pixels wide with names (24 on each
// side of the icon) and s + 5 without; a row is s + 5 high, plus the name
// height with names. Cells start at the content rect (the bounds inset by
// 6 on the left, by 6 plus the title band at the top) and are drawn one
// pixel larger than their pitch, so neighbours share their edge. In a
// palette window the column count follows the viewport's width and only
// the items that have an image take a cell; elsewhere every item does, in
// the stored column count. Scroll offsets are pixels of the content moved
// above (and left of) the viewport.
#include <algorithm>
#include <cstring>

#include "ui/menus/icon_menu.h"
#include "ui/menus/list_menu.h"
#include "ui/menus/menu_module_state.h"
#include "ui/menus/menu_placement.h"
#include "zr/debug.h"
#include "zr/event_records.h"
#include "zr/fonts.h"
#include "zr/scroll_bar.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kNameSides = 24;  // pixels on each side of the icon with names
constexpr int32 kLineStep = 3;
constexpr int32 kPageOverlap = 20;
constexpr int32 kPlaceEdge = 4;

// The right and bottom edges are outside, so an empty rect holds no point. TrackPoint relies on
// this: its unset bar rect and the empty NameRect of a menu without names match nothing.
bool PointInIconRect(const Rect &r, Point p) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

// Rounds down where plain division rounds toward zero. FloorDiv(-1, 37) is -((1 + 36) / 37) = -1,
// while -1 / 37 is 0, which would count a point just left of the content as column 0.
int32 FloorDiv(int32 a, int32 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int32 IconMenu::IconSize() const { return std::max<int32>(GetField(kMROIconSize), kIconMinSize); }

int32 IconMenu::NameHeight() const {
  // The record's font: the system font unless the caller set another.
  int16 ascent = 0, descent = 0, leading = 0;
  (void)TGetFontMetrics(GetField(kMROFont), &ascent, &descent, &leading);
  // The 5 is spacing around the text line; NameRect takes it off again.
  return ascent + descent + leading + 5;
}

// Depends on the flag that MeasureIcons stores, not on ShowsNames(): a grid drawn without names
// still gets the band when an item has one.
int32 IconMenu::TitleBand() const { return GridWord(kIMGridTitleBand) ? NameHeight() : 0; }

int32 IconMenu::CellWidth() const { return IconSize() + (ShowsNames() ? 2 * kNameSides + 5 : 5); }

int32 IconMenu::RowHeight() const { return IconSize() + 5 + (ShowsNames() ? NameHeight() : 0); }

int32 IconMenu::StoredColumns() const { return GridWord(kIMGridColumns); }

// In a palette window the scroll bar takes width from the columns. With a viewport 200 wide and
// 32-pixel icons without names, (200 - 8) / 37 gives 5 columns; with a bar 16 wide, (200 - 25) /
// 37 gives 4. The result therefore depends on mNeedsScroll, which must be up to date.
int32 IconMenu::Columns() const {
  int32 columns = StoredColumns();
  if (mInPaletteWindow) {
    const int32 width = mViewport.right - mViewport.left;
    columns = (width - (mNeedsScroll ? MenuScrollBarWidth() + 9 : 8)) / CellWidth();
  }
  // Rows, CellRect and DoKey divide by this, so a viewport narrower than one cell or a stored
  // count of 0 must still give 1.
  return std::max<int32>(columns, 1);
}

int32 IconMenu::CellCount() const {
  const int32 count = GetField(kMROItemCount);
  if (!mInPaletteWindow) return count;
  int32 cells = 0;
  for (int32 i = 1; i <= count; ++i) {
    const ImageID image = ItemField(i, kIIImage);
    if (image != 0 && image != kIconReleased) ++cells;
  }
  return cells;
}

// Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows. Without cells it is 0, which DoKey
// raises to 1 for its own use.
int32 IconMenu::Rows() const {
  const int32 columns = Columns();
  return (CellCount() + columns - 1) / columns;
}

// Returns 0 for an item number out of range and, in a palette window, for an item that takes no
// cell. If items 1 and 3 have images and item 2 has none, item 3 is in cell 2 and item 2 gives 0.
int32 IconMenu::CellOfItem(int32 item) const {
  const int32 count = GetField(kMROItemCount);
  if (item < 1 || item > count) return 0;
  if (!mInPaletteWindow) return item;
  int32 cell = 0;
  for (int32 i = 1; i <= item; ++i) {
    const ImageID image = ItemField(i, kIIImage);
    if (image == 0 || image == kIconReleased) {
      if (i == item) return 0;
      continue;
    }
    ++cell;
  }
  return cell;
}

// The inverse of CellOfItem. In a palette window the parameter serves as the countdown: each item
// with an image takes one off, and the item that brings it to 0 is the answer. A cell past the
// last one gives 0.
int32 IconMenu::ItemOfCell(int32 cell) const {
  const int32 count = GetField(kMROItemCount);
  if (cell < 1) return 0;
  if (!mInPaletteWindow) return cell <= count ? cell : 0;
  for (int32 i = 1; i <= count; ++i) {
    const ImageID image = ItemField(i, kIIImage);
    if (image != 0 && image != kIconReleased && --cell == 0) return i;
  }
  return 0;
}

// Does not include the scroll offsets; code that compares with window points applies them itself.
// The insets of 6 and 8 add up to the 14 that MeasureIcons adds to the width.
Rect IconMenu::ContentRect() const {
  const Rect b = GetRect(kMROBounds);
  return Rect{int16(b.top + 6 + TitleBand()), int16(b.left + 6), int16(b.bottom - 8), int16(b.right - 8)};
}

Rect IconMenu::TitleBandRect() const {
  const int32 band = TitleBand();
  if (!band) return Rect{};
  const Rect b = GetRect(kMROBounds);
  const Rect content = ContentRect();
  return Rect{int16(b.top + 4), content.left, int16(b.top + 4 + band), content.right};
}

// Cells count from 1 and run row by row: with 3 columns, cell 5 has (5 - 1) % 3 = 1 and (5 - 1) /
// 3 = 1, the second column of the second row. Check for cell 0 before calling, since it would give
// a place left of the grid. The rect is unscrolled.
Rect IconMenu::CellRect(int32 cell) const {
  const int32 columns = Columns();
  const Rect content = ContentRect();
  const int32 left = content.left + (cell - 1) % columns * CellWidth();
  const int32 top = content.top + (cell - 1) / columns * RowHeight();
  return Rect{int16(top), int16(left), int16(top + RowHeight() + 1), int16(left + CellWidth() + 1)};
}

Rect IconMenu::IconFrame(int32 cell) const {
  const Rect c = CellRect(cell);
  const int32 side = IconSize() + 6;
  const int32 left = c.left + (ShowsNames() ? kNameSides : 0);
  return Rect{c.top, int16(left), int16(c.top + side), int16(left + side)};
}

Rect IconMenu::NameRect(int32 cell) const {
  if (!ShowsNames()) return Rect{};
  const Rect c = CellRect(cell);
  const int32 top = c.top + IconSize() + 5;
  return Rect{int16(top), c.left, int16(top + NameHeight() - 5), int16(c.left + CellWidth())};
}

// Three rows of 32-pixel icons without names or band take 3 * 37 + 13 = 124 pixels. The lower
// limit keeps a menu without items from shrinking to its margins.
int32 IconMenu::ContentHeight() const {
  const int32 rows = Rows();
  const int32 band = TitleBand();
  int32 height = rows * (IconSize() + 5) + band + 13;
  if (ShowsNames()) height += rows * NameHeight();
  return std::max<int32>(height, band + 29);
}

void IconMenu::UpdateNeedsScroll() {
  if (!mInPaletteWindow) {
    mNeedsScroll = 0;
    return;
  }
  // Must be cleared before ContentHeight() is asked, because the height depends on Columns(),
  // which narrows when the flag is set. Take the 200-pixel viewport at Columns(), 60 high, with 5
  // cells: without the bar they need one row, 50 pixels, and fit; with a stale flag they would
  // take two rows, 87 pixels, and the bar would never go away.
  mNeedsScroll = 0;
  if (ContentHeight() > mViewport.bottom - mViewport.top) mNeedsScroll = 1;
}

void IconMenu::MeasureIcons() {
  if (!mMenu) return;
  const int32 count = CountItems();
  const FontIndex font = GetField(kMROFont);
  bool anyName = false;
  int32 widestName = 0;
  for (int32 i = 1; i <= count; ++i) {
    uInt8 name[256];
    GetItemName(i, name);
    if (name[0] == 0) continue;
    anyName = true;
    widestName = std::max(widestName, MenuTextWidth(name + 1, name[0], font));
  }
  // The flag comes first, since it adds the band to ContentHeight(); UpdateNeedsScroll then
  // settles the bar, and only after that are Columns() and the width valid.
  SetGridWord(kIMGridTitleBand, anyName ? 1 : 0);
  UpdateNeedsScroll();
  int32 width = Columns() * CellWidth() + 14;
  // The title band is as wide as the content rect, 14 less than the bounds, so this leaves it room
  // for the longest name.
  if (anyName) width = std::max(width, widestName + 14);
  const UPtr title = *mMenu + kMROTitle;
  width = std::max(width, MenuTextWidth(title + 1, title[0], font) + 41);
  width = std::max(width, GetField(kMROMinWidth) + 14);
  const int32 height = ContentHeight();
  Rect b = GetRect(kMROBounds);
  // Only the right and bottom edges move; the top left stays where placement put it.
  if (b.right - b.left != width || b.bottom - b.top != height) {
    b.right = int16(b.left + width);
    b.bottom = int16(b.top + height);
    SetRect(kMROBounds, b);
  }
}

void IconMenu::SetPaletteWindow(const Rect &viewport, int32 paletteValue) {
  // The mode and the viewport are set before the measuring calls, which read both. Afterwards the
  // bounds start at the viewport's top left but have the size of the whole content, so they can
  // reach beyond the viewport.
  mInPaletteWindow = 1;
  mViewport = viewport;
  mPaletteValue = paletteValue;
  mVScroll = 0;
  mHScroll = 0;
  UpdateNeedsScroll();
  Rect b = GetRect(kMROBounds);
  const int32 height = b.bottom - b.top, width = b.right - b.left;
  b.top = viewport.top;
  b.left = viewport.left;
  b.bottom = int16(b.top + height);
  b.right = int16(b.left + width);
  SetRect(kMROBounds, b);
  MeasureIcons();
}

Rect IconMenu::Viewport() const { return mInPaletteWindow ? mViewport : GetRect(kMROBounds); }

// launch and work must not be null; out may be. Measuring comes first because the placement works
// from the size in the bounds.
void IconMenu::Place(const Rect *launch, int32 flags, const Rect *work, Rect *out, int32 /*initial*/) {
  if (!mMenu) return;
  Measure();
  Rect b = GetRect(kMROBounds);
  const int32 height = b.bottom - b.top, width = b.right - b.left;
  const bool scrolling = height > work->bottom - work->top;
  int32 top = (flags & kPlaceBelow) ? launch->bottom : launch->top;
  const int32 left = (flags & kPlaceRight) ? launch->right : launch->left;
  b = Rect{int16(top), int16(left), int16(top + height), int16(left + width)};
  PlaceMenuHorizontally(&b, work, MenuHotMenus());
  if (scrolling) {
    // Moved up by at most the room above, then cut at the work-area bottom.
    top = b.top;
    // With a work area from 0 to 600, a menu 800 high and top at 300, below is 296 and up is
    // min(504, 296) = 296. The top moves to 4 and the bottom is cut at 600.
    const int32 below = work->bottom - top - kPlaceEdge;
    const int32 up = std::min(height - below, top - work->top - kPlaceEdge);
    if (up > 0) top -= up;
    b.top = int16(std::max<int32>(top, work->top));
    b.bottom = work->bottom;
    SetField(kMROScrolling, 1);
    mVScroll = 0;
    mViewport = b;
  } else {
    // A palette that fits again (items were removed) shows whole.
    SetField(kMROScrolling, 0);
    mVScroll = 0;
    PlaceMenuVertically(&b, work);
  }
  // For a scrolling menu these are the cut bounds, so Viewport() gives the visible part while
  // ContentHeight() still gives the full height; ScrollBy works from the difference.
  SetRect(kMROBounds, b);
  if (out) *out = b;
}

// An item with an image is accepted even when disabled. One without an image needs a name and must
// be enabled.
int32 IconMenu::AcceptedItem(int32 cell) const {
  const int32 item = ItemOfCell(cell);
  if (!item) return 0;
  const ImageID image = ItemField(item, kIIImage);
  if (image != 0 && image != kIconReleased) return item;
  uInt8 name[256];
  GetItemName(item, name);
  return name[0] != 0 && ItemByte(item, kIIEnabled) ? item : 0;
}

// Returns the item under the point, or 0. With keep a miss leaves the current item; force redraws
// even when nothing changed; hover draws the new cell as current and updates the title band.
int32 IconMenu::TrackPoint(Point point, int32 current, bool keep, bool force, bool hover) {
  int32 item = 0;
  const Rect view = Viewport();
  Rect bar{};
  // The strip of the scroll bar is left out, so a point on the bar does not reach the cells
  // beneath it.
  if (HasScrollBar() || mNeedsScroll) {
    bar = view;
    bar.left = int16(bar.right - MenuScrollBarWidth());
  }
  if (PointInIconRect(view, point) && !PointInIconRect(bar, point)) {
    const Rect content = ContentRect();
    const int32 columns = Columns();
    // The point is in window coordinates, so the offset is added before dividing. With the content
    // at 6, 6, a pitch of 37, 3 columns and a vertical scroll of 37, the point h 50, v 10 gives
    // column 44 / 37 = 1 and row 41 / 37 = 1, which is cell 5.
    const int32 column = FloorDiv(point.h - content.left + mHScroll, CellWidth());
    const int32 row = FloorDiv(point.v - content.top + mVScroll, RowHeight());
    // Without the upper limit a point right of the last column would count as the first cell of
    // the next row.
    if (column >= 0 && column < columns && row >= 0) {
      const int32 cell = row * columns + column + 1;
      Point unscrolled{int16(point.v + mVScroll), int16(point.h + mHScroll)};
      if (PointInIconRect(IconFrame(cell), unscrolled) || PointInIconRect(NameRect(cell), unscrolled)) {
        item = AcceptedItem(cell);
      }
    }
  }
  if (item == 0 && keep) item = current;
  if (item != current || force) {
    if (const WindHandle window = GetField(kMROWindow)) {
      WSetupRec setup{};
      WSetup(window, &setup);
      if (const int32 oldCell = CellOfItem(current)) DrawCell(oldCell, false);
      if (const int32 newCell = CellOfItem(item)) DrawCell(newCell, hover);
      if (hover) DrawTitleBand(item);
      WRestore(&setup);
    }
    // Posted only on a real change, not for a forced redraw, and also when the menu has no window.
    if (item != current) PostMenuItemHilited(GetValue(), item);
  }
  return item;
}

// value is used for the thumb only, as an absolute offset; the other parts step from the current
// one.
void IconMenu::ScrollBy(int32 part, int32 value) {
  const int32 page = Viewport().bottom - Viewport().top;
  int32 offset = mVScroll;
  switch (part) {
    case kSBarUpArrow: offset -= kLineStep; break;
    case kSBarDownArrow: offset += kLineStep; break;
    case kSBarPageUp: offset -= page - kPageOverlap; break;
    case kSBarPageDown: offset += page - kPageOverlap; break;
    case kSBarThumb: offset = value; break;
    default: DWarn("invalid direct move code"); return;
  }
  // With 500 pixels of content and a page of 200 the offset ends at 300, so a page down from 150
  // asks for 330 and gets 300. Content that fits allows only 0.
  offset = std::clamp<int32>(offset, 0, std::max<int32>(ContentHeight() - page, 0));
  if (offset == mVScroll) return;
  mVScroll = int16(offset);
  if (const WindHandle window = GetField(kMROWindow)) {
    WSetupRec setup{};
    WSetup(window, &setup);
    DrawAll(false);
    WRestore(&setup);
  }
}

void IconMenu::TrackScrollBar(Point point, int32 /*part*/) {
  const Rect view = Viewport();
  Rect bar = view;
  bar.left = int16(bar.right - MenuScrollBarWidth());
  const int32 page = view.bottom - view.top;
  const WindHandle window = GetField(kMROWindow);
  WSetupRec setup{};
  if (window) WSetup(window, &setup);
  const int32 result = TrackSBarEvent(&bar, point, kEvtMouseDown, mVScroll, page, ContentHeight(), nullptr, nullptr, 1,
                                      kSBarSystemLook, window ? 1 : 0);
  // The port is restored before ScrollBy, which does its own setup to redraw.
  if (window) WRestore(&setup);
  if (SBarResultIsValue(result)) {
    // The tracking result is either a new thumb position or a part code. The horizontal arrows lie
    // within the tested code range and are left out by name.
    ScrollBy(kSBarThumb, SBarResultValue(result));
  } else if (result >= kSBarUpArrow && result <= kSBarPageDown && result != kSBarLeftArrow &&
             result != kSBarRightArrow) {
    ScrollBy(result, 0);
  }
}
