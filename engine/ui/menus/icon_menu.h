// IconMenu: the palette menu. Its items are icons in a grid, optionally
// with a name under each icon; it pops up through the same tracking loop
// as list menus and is also the content of palette windows that stay
// open, whose owner sets the viewport. The item area of its record starts
// with the grid word, then one IconItem record per item.
#pragma once

#include "ui/menus/base_menu.h"
#include "zr/colors.h"
#include "zr/images.h"

// The grid word at the start of the item area: i16 column count, i16
// title-band flag (some item has a name: the band shows the hovered one).
enum : int32 { kIMGridColumns = 0, kIMGridTitleBand = 2, kIMGridSize = 4 };

// An item record: the fixed part at these byte offsets, then the variable
// part from kIIDataOffset: {u8 offset of the data from that byte, name
// and tag as Pascal strings, the data}; the data starts 4-aligned and its
// size is rounded up to 4, so records follow each other 4-aligned.
enum : int32 {
  kIISubmenu = 0,      // BaseMenu *, null none
  kIIImage = 4,        // ImageID; 0 none; -1 after ReleaseImages
  kIIKey = 8,          // the caller's identifier of the item
  kIIItemFlags = 12,   // kIconItemHiliteBox
  kIIVarSize = 16,     // i16: bytes from kIIDataOffset to the next record
  kIIEnabled = 18,     // u8
  kIIFlagByte = 19,    // u8: kIconItemSelected, kIconItemArrow
  kIIColors = 20,      // four DColor
  kIISourceRect = 36,  // Rect inside the image; empty = the whole image
  kIIDataOffset = 44,  // u8, then the name
  kIIFixedSize = 45,
};
static_assert(kIIImage == kIISubmenu + 4 && kIIColors + 4 * 4 == kIISourceRect && kIISourceRect + 8 == kIIDataOffset,
              "item record fields follow each other without gaps");
enum : int32 { kIconItemHiliteBox = 0x1 };                       // item flags
enum : int32 { kIconItemSelected = 0x1, kIconItemArrow = 0x2 };  // flag byte
constexpr int32 kIconMinSize = 32;
constexpr ImageID kIconReleased = -1;

class IconMenu : public BaseMenu {
 public:
  IconMenu() = default;
  // A menu shown in a palette window has its bounds emptied first.
  ~IconMenu() override;

  // The palette value while the menu is shown in a palette window, else
  // the record's value.
  int32 GetValue() override;
  // Removes every item; the grid word stays.
  void Empty() override;
  // A new IconMenu holding a copy of the record; null on failure.
  virtual IconMenu *Clone(int32 value);
  virtual bool HasSubmenu(int32 item);
  virtual BaseMenu *GetSubmenu(int32 item);
  virtual ImageID GetItemImage(int32 item);
  // Palette menus are not searched by name: always 0.
  virtual int32 FindItemByName(ConstPStr name, int32 *value, int32 *item, bool searchSubmenus);
  virtual void DelayAdvancedSeparatorUpdates(int32 flag) { (void)flag; }
  // Measures, turns a palette taller than the work area into a scrolling
  // one (viewport ending at the work-area bottom), then places the menu
  // at the launch rect as list menus are placed (flags kPlaceBelow and
  // kPlaceRight). The rect goes to out.
  virtual void Place(const Rect *launch, int32 flags, const Rect *work, Rect *out, int32 initial);
  // One press on the scroll bar at the point (the menu's coordinates):
  // the part hit scrolls (ScrollBy).
  virtual void TrackScrollBar(Point point, int32 part);
  virtual bool HasScrollBar() { return GetField(kMROScrolling) != 0; }

  // A new palette menu with the column count and whether names show under
  // the icons: 0, or 2 without memory (*out null then).
  [[nodiscard]] static MgErr Create(IconMenu **out, ConstPStr title, int32 value, int32 columns, bool names);
  // Null (with a report) for a menu of another kind.
  static IconMenu *Cast(BaseMenu *menu);

  // Appends an item: enabled, the flag byte, the colours (null: system
  // colour 2 twice and the two menu pen colours), the source rect (null:
  // empty). 0; 42 for a menu without record; 2 without memory.
  [[nodiscard]] MgErr InsertItem(ConstPStr name, ImageID image, const DColor *colors, const Rect *source,
                                 uInt8 flagByte, const void *data, int32 dataSize, int32 key, ConstPStr tag,
                                 int32 itemFlags);
  // The record of item n (1-based); null past the end, and below 1 with a
  // report.
  UPtr GetItemP(int32 n) const;
  int32 ItemField(int32 item, int32 offset) const;
  void SetItemField(int32 item, int32 offset, int32 value);
  uInt8 ItemByte(int32 item, int32 offset) const;
  void SetItemByte(int32 item, int32 offset, uInt8 value);
  void GetItemName(int32 item, PStr out) const;
  void GetItemTag(int32 item, PStr out) const;
  const uInt8 *ItemData(int32 item, int32 *size) const;
  DColor ItemColor(int32 item, int32 which) const;
  Rect ItemSourceRect(int32 item) const;
  void SetItemSubmenu(int32 item, BaseMenu *submenu);
  // Releases every item image (except while the menu is being drawn),
  // marking each kIconReleased: 128 per image released.
  int32 ReleaseImages();

  // Geometry. The icon size is at least kIconMinSize. Names are measured
  // and drawn in the record's font (the system font unless SetFont chose
  // another); the name height is its ascent + descent + leading + 5.
  int32 IconSize() const;
  bool ShowsNames() const { return GetField(kMROPaletteFlag) != 0; }
  int32 NameHeight() const;
  int32 TitleBand() const;  // the band's height, 0 without one
  int32 CellWidth() const;
  int32 RowHeight() const;
  int32 StoredColumns() const;
  int32 Columns() const;
  int32 Rows() const;
  // The number of cells: items, or in a palette window those with images.
  int32 CellCount() const;
  // Cell (1-based) of an item and item of a cell; 0 when there is none.
  int32 CellOfItem(int32 item) const;
  int32 ItemOfCell(int32 cell) const;
  Rect ContentRect() const;
  Rect TitleBandRect() const;
  // The cell's rect, its icon frame and its name rect, unscrolled.
  Rect CellRect(int32 cell) const;
  Rect IconFrame(int32 cell) const;
  Rect NameRect(int32 cell) const;
  // The height of everything, as measuring makes it.
  int32 ContentHeight() const;
  void MeasureIcons();

  // Palette windows. The owner sets the viewport (the visible part, in
  // the menu's coordinates) with the palette value; the menu then lays its
  // columns out to the viewport's width.
  void SetPaletteWindow(const Rect &viewport, int32 paletteValue);
  bool InPaletteWindow() const { return mInPaletteWindow != 0; }
  bool NeedsScroll() const { return mNeedsScroll != 0; }
  Rect Viewport() const;
  int32 VScroll() const { return mVScroll; }
  int32 HScroll() const { return mHScroll; }
  // Scrolls by a scroll-bar part (line parts 3 pixels, page parts the
  // viewport height - 20, kSBarThumb to the value), pinned to the content
  // and redrawn.
  void ScrollBy(int32 part, int32 value);

  // Hit testing: the item under the point (menu coordinates), 0 for none.
  // The old current item is redrawn and, with hover, the new one gets its
  // hover frame and its name in the title band; kMenuItemHilited goes to
  // the root window when the item changes (or force).
  int32 TrackPoint(Point point, int32 current, bool keep, bool force, bool hover);
  // The item a cell shows when hit testing accepts it, else 0.
  int32 AcceptedItem(int32 cell) const;
  // Mouse move in a palette window: hover tracking, remembering the last
  // item per window so that the band is redrawn only when it changes.
  int32 TrackHover(Point point, WindHandle window);
  int32 DoKey(WEventRec *event);
  int32 DoTrack(WEventRec *event);
  // Opens the item's submenu beside its cell: true when it opened.
  bool OpenItemSubmenu(int32 item);
  void GetIconItemInfo(WEventRec *message);
  void RemoveIconItem(int32 item);

  // Drawing into the current port (the menu's window made the port).
  void DrawAll(bool copyOffscreen);
  void DrawItems();
  void DrawCell(int32 cell, bool hovered);
  void DrawTitleBand(int32 item);
  // Redraws the cells of animated items whose next frame is due: the
  // number of cells drawn.
  int32 AdvanceAnimations(uInt32 now);
  bool Drawing() const { return mDrawing; }

 private:
  int32 mPaletteValue = 0;
  int32 mInPaletteWindow = 0;
  int16 mVScroll = 0;
  int16 mHScroll = 0;
  int32 mNeedsScroll = 0;
  Rect mViewport{};
  bool mDrawing = false;
  int32 ItemOffset(int32 n) const;  // byte offset in the record, -1 past the end
  int32 ItemsEnd() const;
  int16 GridWord(int32 offset) const;
  void SetGridWord(int32 offset, int16 value);
  void UpdateNeedsScroll();
};

// The palette menu's procedure: menu messages and the events of its window.
int32 IconMenuProc(WEventRec *message, intptr_t menu);
// columns x the rows of icons that fit on the screen under the point.
int32 IconMenuItemsPerScreen(Point point, int32 columns, int32 iconSize);
// 1 when the text (cut to 255 bytes) is narrower than 79 pixels in the
// system font, else 0.
ZR_EXPORT int32 CheckShortNameSize(const uInt8 *text, int32 length);
// Whether items with flag bit kIconItemHiliteBox are drawn in their
// highlight box (the hover-box setting; on by default).
bool IconMenuHoverBox(void);
void SetIconMenuHoverBox(bool on);
// The item last hovered in the palette window (0 none); forgotten when
// the window's menu closes.
int32 IconMenuLastHovered(WindHandle window);
