// ListMenu: the text menu of the engine (pop-up menus, submenus and menu
// bars). Its items are variable-length records that follow each other in
// the menu record's item area; its menu procedure is ListMenuProc.
#pragma once

#include "ui/menus/base_menu.h"
#include "zr/images.h"
#include "zr/resources.h"

// The item record: a fixed part at these byte offsets, then a variable
// part of `kLIVarSize` bytes: {i32 2, name, tag} as two Pascal strings
// padded to 4, then the caller's data padded to 4. Records start 4-aligned.
enum : int32 {
  kLISubmenu = 0,          // BaseMenu *
  kLIKey = 4,              // the caller's identifier of the item
  kLIUser = 8,             // four words: user record words 2, 3, 4, then 1
  kLIShortcutChar = 24,    // i32
  kLIShortcutMods = 28,    // i32 modifier bits
  kLIShortcutCode = 32,    // i16 key code, 0 = no shortcut
  kLIShortcutWidth = 34,   // i16 width of the shortcut column (measuring)
  kLIMnemonicOffset = 36,  // i16 text width before the mnemonic
  kLIMnemonicWidth = 38,   // i8 width of the underline
  kLIMnemonicChar = 39,    // upper case, 0 none
  kLIMnemonicPos = 40,     // 1-based position in the shown name
  kLIFlag = 41,            // the caller's flag byte
  kLIVarSize = 42,         // i16, a multiple of 4
  kLIEnabled = 44,
  kLIAdvanced = 45,   // hidden while advanced items are collapsed
  kLIRevealed = 46,   // an advanced item chosen once: shown from then on
  kLIReserved = 47,   // i32 -1, unaligned
  kLIMark = 51,       // mark character, 0 none
  kLIMarkImage = 52,  // ImageID, 0 = the default check image
  kLILinkMenu = 56,   // BaseMenu * of the linked source, null none
  kLILinkKey = 60,    // key of the linked source item
  kLIGroup = 64,      // n > 0 heads n items; -k: k-th member after the head
  kLITagHash = 68,    // PStrHash of the tag, upper-cased
  kLIFixedSize = 72,
};
constexpr int32 kListItemMaxData = 256;
// Current-item codes of the rows that are not items.
enum : int32 { kRowBottomArrow = -6, kRowTopArrow = -7, kRowChevron = -8 };
// Placement flags: 2 top at the launch bottom (else its top), 8 left at
// its right (else its left). Pop-ups and menu-bar menus use 5, submenus 8.
enum : int32 { kPlaceBelow = 2, kPlaceRight = 8 };

class ListMenu : public BaseMenu {
 public:
  ListMenu() = default;
  ~ListMenu() override = default;

  void Empty() override;
  // A new ListMenu holding a copy of the record; null on failure.
  virtual ListMenu *Clone(int32 value);
  virtual bool HasSubmenu(int32 item);
  virtual BaseMenu *GetSubmenu(int32 item);
  virtual ImageID GetItemImage(int32 item);
  // Exact name match, the submenus searched depth-first before the next
  // item: 1 with the value of the menu holding the item and its number.
  virtual int32 FindItemByName(ConstPStr name, int32 *value, int32 *item, bool searchSubmenus);
  virtual void DelayAdvancedSeparatorUpdates(int32 flag);
  virtual void Place(const Rect *launch, int32 flags, const Rect *work, Rect *out, int32 initial);
  virtual void TrackScrollBar(Point point, int32 part);
  virtual bool HasScrollBar();
  virtual int32 GetItemFlag(int32 item);

  // A new list menu: 0, or 2 without memory (*out null then).
  [[nodiscard]] static MgErr Create(ListMenu **out, ConstPStr title, int32 value);
  // Null (with a report) for a menu of another kind.
  static ListMenu *Cast(BaseMenu *menu);

  // The record of item n (1-based), null past the end or below 1.
  UPtr itemIndex(int32 n) const;
  static UPtr NextListItem(UPtr item);
  bool IsSeparator(int32 item) const;
  // Whether the item takes no row now (advanced, not revealed, collapsed).
  bool IsHidden(int32 item) const;
  // Whether the item can be highlighted and chosen.
  bool IsChoosable(int32 item) const;

  // position: the item after which the new one goes (0 top, -1 end); a
  // position inside a group moves after the group. 0, 1 for a bad
  // argument, 2 without memory (the menu is unchanged).
  [[nodiscard]] MgErr InsertItem(ConstPStr name, ConstPStr tag, int32 mark, const void *data, int32 dataSize,
                                 int32 position, int32 key, const int32 *userRecord, int32 flag);
  [[nodiscard]] MgErr InsertItemData(ConstPStr name, ConstPStr tag, int32 mark, const void *data, int32 dataSize,
                                     int32 position, int32 key, const int32 *userRecord, int32 flag);
  [[nodiscard]] MgErr AppendSeparator(ConstPStr tag, int32 position, int32 key);
  [[nodiscard]] MgErr InsertSorted(ConstPStr name, ConstPStr tag, int32 mark, const void *data, int32 dataSize,
                                   int32 first, int32 key, int32 count, bool ascending, int32 *outPosition);
  // Replaces the item by a new one with the name (null keeps it), tag
  // (null keeps it) and data, keeping its other attributes.
  [[nodiscard]] MgErr ReplaceItem(int32 item, ConstPStr name, ConstPStr tag, const void *data, int32 dataSize);
  [[nodiscard]] MgErr SetItemText(int32 item, ConstPStr name);
  [[nodiscard]] MgErr SetItemData(int32 item, const void *data, int32 dataSize);
  void SetItemIcon(int32 item, ImageID image);
  void GetItemName(int32 item, PStr out) const;
  void GetItemTag(int32 item, PStr out) const;
  // The item's data bytes (as stored, a multiple of 4) and their count.
  const uInt8 *ItemData(int32 item, int32 *size) const;
  int32 *GetItemUserRecord(int32 item);
  int32 GetItemUserWord(int32 item);
  int32 ItemField(int32 item, int32 offset) const;
  void SetItemField(int32 item, int32 offset, int32 value);
  uInt8 ItemByte(int32 item, int32 offset) const;
  void SetItemByte(int32 item, int32 offset, uInt8 value);

  int32 FindItemByKey(int32 key);
  int32 FindItemByTag(ConstPStr tag, ListMenu **menu, int32 *item, bool searchSubmenus);
  int32 FindItemByKeyOrTag(int32 key, ConstPStr tag);
  ListMenu *FindSubmenuByValue(int32 value);
  int32 GetSubmenuItemKey(int32 value, int32 item);

  // Groups: the head holds the count, members -1, -2, ...
  [[nodiscard]] MgErr MakeGroup(int32 first, int32 count, ConstPStr newTag);
  void UngroupItems(int32 item);
  int32 GetItemGroupCount(int32 item);
  void RemoveGroup(int32 item);
  int32 CountLogicalItems();
  // Removes the item, or the whole group it belongs to.
  void RemoveListItem(int32 item);

  // Links: 1 when the link was made.
  int32 LinkItem(int32 item, BaseMenu *source, int32 sourceItem, bool copyAttributes);
  [[nodiscard]] MgErr CopyItemAttributes(int32 item, ListMenu *source, int32 sourceItem);
  // The source menu and item a (group member) item is linked to: 1 when it
  // exists.
  int32 GetLinkedItem(int32 item, ListMenu **source, int32 *sourceItem);
  // Copies of count source items from first, inserted after `after` as a
  // group linked to the source; on failure nothing stays inserted.
  [[nodiscard]] MgErr CopyItems(ConstPStr groupTag, int32 after, int32 flag, ListMenu *source, int32 first,
                                int32 count);

  void UpdateAdvancedSeparators();
  // Shows the advanced items: clears the collapsed flag, measures again and
  // grows the window keeping its top left.
  void ExpandAdvanced();
  void RevealItem(int32 item);
  // While a menu bar is tracked, the item revealed when an item is chosen:
  // the advanced item of this menu whose submenu opened last. True when
  // one was revealed.
  bool RevealHoveredAdvanced();

  int32 RowHeight() const { return GetField(kMROLineHeight) + 2; }
  void MeasureList();
  // Current-item code for a point in the menu's own coordinates.
  int32 TrackPoint(Point point, int32 current);
  // The item shown in the given visible row (0-based), 0 for none.
  int32 ItemAtRow(int32 row);
  // The visible row of the item (0-based), -1 when it shows in none.
  int32 RowOfItem(int32 item);
  bool ShowsChevron();
  bool InArrowMode();
  // Moves the current item as a key does: the new item.
  int32 MoveCurrent(int32 from, int32 step);
  // Answers a menu-key event (kind 24): see ListMenuProc.
  int32 DoMenuKey(WEventRec *event);
  int32 DoMenuTrack(WEventRec *event);
  int32 DoWheel(WEventRec *event);
  void ScrollIntoView(int32 item);
  // Opens the item's submenu beside its row: true when it opened.
  bool OpenItemSubmenu(int32 item);
  int32 FindShortcut(WEventRec *message);
  int32 FindListMnemonic(WEventRec *message);
  void GetListItemInfo(WEventRec *message);

 private:
  int32 mHoveredAdvanced = 0;       // the item whose submenu opened last
  int32 ItemOffset(int32 n) const;  // byte offset in the record, -1 past the end
  int32 ItemsEnd() const;
  [[nodiscard]] MgErr RawInsert(ConstPStr shownName, int32 mnemonicPos, ConstPStr tag, const void *data, int32 dataSize,
                                int32 position);
  void RawRemove(int32 item);
  void FillNew(int32 item, ConstPStr shown, int32 mnemonicPos, int32 mark, int32 key, const int32 *userRecord,
               int32 flag, bool separator);
};

// The list-menu procedure: menu messages and the events of the menu's window.
int32 ListMenuProc(WEventRec *message, intptr_t menu);
[[nodiscard]] MgErr NewListMenu(ListMenu **out, ConstPStr title, int32 value);
void MAppendLSubMenu(BaseMenu *menu, int32 item, BaseMenu *submenu);
// Appends one item per string of the indexed string list from `first`
// (count -1: until a string is missing): each an item specification, "-"
// a separator, keyed by its index - 1; then measures.
[[nodiscard]] MgErr AppendListMenuStrings(ResRefnum file, int32 listId, ListMenu *menu, int32 first, int32 count);
// A menu titled with string 1 of the list and the items of the rest.
[[nodiscard]] MgErr NewListMenuFromStrings(ResRefnum file, int32 listId, int32 value, ListMenu **out);

// Draws rows of a shown menu into its window: with old = new = 0 and
// onlyChanged off everything; with onlyChanged the rows of the old and the
// new current item; with whole the scroll bar too.
void ListMenuDrawItems(ListMenu *menu, int32 oldItem, int32 newItem, bool onlyChanged, bool whole);
// Draws the menu into the current port at its bounds (the same rules).
void ListMenuDrawInPort(ListMenu *menu, int32 oldItem, int32 newItem, bool onlyChanged, bool whole);
// The release on the chevron row asks for the advanced items.
void ListMenuRequestReveal(bool on);
// Forgets the hover and arrow-scroll times of the last pop-up.
void ListMenuResetTracking(void);
bool ListMenuRevealRequested(void);
int32 MenuScrollBarWidth(void);
int32 MenuCheckColumnWidth(void);
// The hotMenus setting as the tracking loop has it (configuration token 116).
bool MenuHotMenus(void);
void SetMenuHotMenus(bool on);
// Reads the setting from the configuration (default on).
bool MenuHotMenusSetting(void);

// Module state of list menus.
bool ListMenusCollapsed(void);
void SetListMenusCollapsed(bool collapsed);
// The setting that makes advanced sections collapsible (token 348).
bool AdvancedSectionsOn(void);
// The setting of the defaults record that keeps chosen items (on by
// default): with it and advanced sections on, an advanced item the user
// chooses is revealed and shows from then on; without it a chosen item
// stays advanced and hides again when the menu next collapses.
bool MenuKeepsChosenItems(void);
void SetMenuKeepsChosenItems(bool on);
extern bool gMenuEditMode;
