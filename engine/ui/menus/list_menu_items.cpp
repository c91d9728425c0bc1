// The items of a list menu. The item area of the menu record holds the
// item records one after the other, each a fixed part of kLIFixedSize
// bytes and a variable part (the name and tag strings, then the caller's
// data) whose size the fixed part holds; item n is found by walking from
// the first record. Insertion grows the record and moves the tail up;
// removal moves it down and shrinks the record. A failed growth leaves the
// record as it was, so every insertion either happens whole or not at all.
//
// Groups: consecutive items whose head holds the count n and whose
// members hold -1 .. -(n-1); insertion never splits a group and removal of
// any member removes the whole group.
#include <cstring>

#include "ui/menus/list_menu.h"
#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/text.h"

// While this is true IsChoosable accepts disabled items as well; separators and hidden items stay
// unchoosable in either state.
bool gMenuEditMode = false;

namespace {
constexpr int32 kAdvancedSectionsToken = 348;
// Shared by all list menus. When true, IsHidden hides the advanced items that have not been
// revealed; the flags in the item records do not change with it, so switching back needs no
// repair.
bool gCollapsed = false;
// Above zero, insertion and removal skip UpdateAdvancedSeparators. It is a nesting counter, not a
// flag, and one counter serves all list menus.
int32 g_DelayUpdatingAdvancedSeparators = 0;

// Rounds a size up to a multiple of 4: 10 becomes 12, and 12 stays 12.
int32 ListAlign4(int32 n) { return (n + 3) & ~3; }

// Bytes of the name-and-tag list: {i32 2, name, tag} padded to 4.
int32 NameListSize(ConstPStr name, ConstPStr tag) { return ListAlign4(4 + 1 + name[0] + 1 + tag[0]); }

const uInt8 kEmpty[1] = {0};
const uInt8 kSeparatorName[2] = {1, '-'};

}  // namespace

bool ListMenusCollapsed(void) { return gCollapsed; }
void SetListMenusCollapsed(bool collapsed) { gCollapsed = collapsed; }

// The variable starts at 0 and the return code is ignored, so a lookup that writes nothing reads
// as off.
bool AdvancedSectionsOn(void) {
  Bool32 on = 0;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kAdvancedSectionsToken), &on);
  return on != 0;
}

// The caller owns the menu it gets back. On failure the half-made object is deleted here and *out
// stays null, so there is nothing for the caller to free.
MgErr ListMenu::Create(ListMenu **out, ConstPStr title, int32 value) {
  *out = nullptr;
  ListMenu *menu = new ListMenu();
  if (const MgErr err = NewMenu(menu, title, value, ListMenuProc, 0)) {
    delete menu;
    return err;
  }
  *out = menu;
  return kErrNone;
}

MgErr NewListMenu(ListMenu **out, ConstPStr title, int32 value) { return ListMenu::Create(out, title, value); }

// A null menu gives the warning too, because dynamic_cast of null is null. Callers must test the
// result.
ListMenu *ListMenu::Cast(BaseMenu *menu) {
  ListMenu *list = dynamic_cast<ListMenu *>(menu);
  if (!list) DWarn("Bad dynamic cast from BaseMenu to ListMenu");
  return list;
}

// Cuts the record back to the start of the item area, so whatever lies before that area survives.
// Pointers and offsets to the old items are dead afterwards.
void ListMenu::Empty() {
  if (!mMenu) return;
  (void)AZSetHandleSize(mMenu, ItemAreaOffset());  // shrinking cannot fail
  SetField(kMROItemCount, 0);
  ClearBounds();
}

ListMenu *ListMenu::Clone(int32 value) {
  ListMenu *copy = new ListMenu();
  if (CopyMenu(this, copy, value) != kErrNone) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Returns a byte offset into the record, or -1 when n is outside 1..count. An offset outlives a
// move of the record's memory, but not an insertion or removal before the item. With variable
// parts of 12 and 20 bytes, item 3 starts two fixed parts and 32 bytes into the area. The walk is
// linear, so loops that ask for each item in turn take quadratic time.
int32 ListMenu::ItemOffset(int32 n) const {
  if (!mMenu || n < 1 || n > GetField(kMROItemCount)) return -1;
  int32 offset = ItemAreaOffset();
  for (int32 i = 1; i < n; ++i) {
    int16 var = 0;
    std::memcpy(&var, *mMenu + offset + kLIVarSize, 2);
    offset += kLIFixedSize + var;
  }
  return offset;
}

// The offset just past the last item, which is where RawInsert puts an appended record. An empty
// menu has no last item to measure, hence the separate case.
int32 ListMenu::ItemsEnd() const {
  const int32 count = GetField(kMROItemCount);
  if (count == 0) return ItemAreaOffset();
  const int32 last = ItemOffset(count);
  int16 var = 0;
  std::memcpy(&var, *mMenu + last + kLIVarSize, 2);
  return last + kLIFixedSize + var;
}

// The pointer goes straight into the record's memory and holds only until that memory is resized
// or moved, so fetch it again after any insertion, removal or text measuring. An n past the last
// item gives null without a warning.
UPtr ListMenu::itemIndex(int32 n) const {
  if (n < 1) {
    DWarn("itemIndex(%d) is 1-based", int(n));
    return nullptr;
  }
  const int32 offset = ItemOffset(n);
  return offset < 0 ? nullptr : *mMenu + offset;
}

// Makes no check for the end of the list: the caller must count items and stop after the last one.
UPtr ListMenu::NextListItem(UPtr item) {
  int16 var = 0;
  std::memcpy(&var, item + kLIVarSize, 2);
  return item + kLIFixedSize + var;
}

// An item number out of range reads as 0, which callers take as "not set": no group, no submenu,
// no link. The memcpy makes the read independent of alignment.
int32 ListMenu::ItemField(int32 item, int32 offset) const {
  const int32 at = ItemOffset(item);
  int32 v = 0;
  if (at >= 0) std::memcpy(&v, *mMenu + at + offset, 4);
  return v;
}

void ListMenu::SetItemField(int32 item, int32 offset, int32 value) {
  const int32 at = ItemOffset(item);
  if (at >= 0) std::memcpy(*mMenu + at + offset, &value, 4);
}

uInt8 ListMenu::ItemByte(int32 item, int32 offset) const {
  const int32 at = ItemOffset(item);
  return at >= 0 ? (*mMenu)[at + offset] : 0;
}

void ListMenu::SetItemByte(int32 item, int32 offset, uInt8 value) {
  const int32 at = ItemOffset(item);
  if (at >= 0) (*mMenu)[at + offset] = value;
}

void ListMenu::GetItemName(int32 item, PStr out) const {
  out[0] = 0;
  const int32 at = ItemOffset(item);
  if (at >= 0) PStrCpy(out, *mMenu + at + kLIFixedSize + 4);
}

// The tag's length byte directly follows the last character of the name, so it is found by
// stepping over the name.
void ListMenu::GetItemTag(int32 item, PStr out) const {
  out[0] = 0;
  const int32 at = ItemOffset(item);
  if (at < 0) return;
  const uInt8 *name = *mMenu + at + kLIFixedSize + 4;
  PStrCpy(out, name + 1 + name[0]);
}

// The pointer goes into the record, so callers that are about to change the menu copy the data out
// first. The size is the variable part less the name list, which includes the padding: data
// inserted as 5 bytes reads back as 8, the last 3 being zero.
const uInt8 *ListMenu::ItemData(int32 item, int32 *size) const {
  *size = 0;
  const int32 at = ItemOffset(item);
  if (at < 0) return nullptr;
  const uInt8 *p = *mMenu + at;
  const uInt8 *name = p + kLIFixedSize + 4;
  const uInt8 *tag = name + 1 + name[0];
  const int32 list = NameListSize(name, tag);
  int16 var = 0;
  std::memcpy(&var, p + kLIVarSize, 2);
  *size = var - list;
  return p + kLIFixedSize + list;
}

int32 *ListMenu::GetItemUserRecord(int32 item) {
  const int32 at = ItemOffset(item);
  return at < 0 ? nullptr : reinterpret_cast<int32 *>(*mMenu + at + kLIUser);
}

// The last of the four stored user words. FillNew puts userRecord[0] there, so this returns the
// first word the caller passed in.
int32 ListMenu::GetItemUserWord(int32 item) { return ItemField(item, kLIUser + 12); }

int32 ListMenu::GetItemFlag(int32 item) { return ItemByte(item, kLIFlag); }

bool ListMenu::IsSeparator(int32 item) const {
  uInt8 name[256];
  GetItemName(item, name);
  return name[0] == 1 && name[1] == '-';
}

// An item is hidden only when three things hold together: menus are collapsed, the item is
// advanced, and it has not been revealed.
bool ListMenu::IsHidden(int32 item) const {
  return gCollapsed && ItemByte(item, kLIAdvanced) && !ItemByte(item, kLIRevealed);
}

bool ListMenu::IsChoosable(int32 item) const {
  if (item < 1 || item > GetField(kMROItemCount) || IsSeparator(item) || IsHidden(item)) return false;
  return ItemByte(item, kLIEnabled) || gMenuEditMode;
}

bool ListMenu::HasSubmenu(int32 item) { return ItemField(item, kLISubmenu) != 0; }

BaseMenu *ListMenu::GetSubmenu(int32 item) {
  if (!HasSubmenu(item)) return nullptr;
  return reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(ItemField(item, kLISubmenu))));
}

// Reports no image for any item. The image given to SetItemIcon belongs to the mark and is read
// from kLIMarkImage when the row is drawn.
ImageID ListMenu::GetItemImage(int32 /*item*/) { return 0; }

// The count includes hidden items, so a scroll bar can be called for even when the shown items
// alone would fit.
bool ListMenu::HasScrollBar() { return GetField(kMROScrolling) && GetField(kMROVisibleRows) < GetField(kMROItemCount); }

// Position is the number of items that stay in front, so 0 inserts at the top and the new item
// becomes position + 1. Nothing is checked here and groups are ignored; InsertItemData does both,
// while ReplaceItem relies on being able to insert inside a group. The bounds and separators are
// also left to the caller.
MgErr ListMenu::RawInsert(ConstPStr shownName, int32 /*mnemonicPos*/, ConstPStr tag, const void *data, int32 dataSize,
                          int32 position) {
  // With a 4-letter name and an empty tag the list takes 4 + 1 + 4 + 1 = 10 bytes, padded to 12; 5
  // bytes of data add 8, so the variable part is 20.
  const int32 list = NameListSize(shownName, tag);
  const int32 var = list + ListAlign4(dataSize);
  const int32 size = kLIFixedSize + var;
  const int32 end = ItemsEnd();
  const int32 at = position < GetField(kMROItemCount) ? ItemOffset(position + 1) : end;
  const int32 oldSize = AZGetHandleSize(mMenu);
  // The only step that can fail comes before any byte is moved or written. The handle may move as
  // it grows, so the pointer is taken afterwards.
  if (AZSetHandleSize(mMenu, oldSize + size) != kErrNone) return kErrMemFull;
  uInt8 *p = *mMenu;
  std::memmove(p + at + size, p + at, size_t(oldSize - at));
  // Clears what the tail left behind. Group, submenu, link, shortcut and the advanced flags
  // thereby start at zero, and so does the padding after the strings and data.
  std::memset(p + at, 0, size_t(size));
  const int16 var16 = int16(var);
  std::memcpy(p + at + kLIVarSize, &var16, 2);
  const int32 two = 2;
  std::memcpy(p + at + kLIFixedSize, &two, 4);
  std::memcpy(p + at + kLIFixedSize + 4, shownName, size_t(shownName[0]) + 1);
  std::memcpy(p + at + kLIFixedSize + 5 + shownName[0], tag, size_t(tag[0]) + 1);
  if (dataSize > 0 && data) std::memcpy(p + at + kLIFixedSize + list, data, size_t(dataSize));
  // FindItemByTag compares this hash before it looks at the tag itself, so both must call PStrHash
  // with the same second argument.
  const uInt32 hash = PStrHash(tag, 1);
  std::memcpy(p + at + kLITagHash, &hash, 4);
  SetField(kMROItemCount, GetField(kMROItemCount) + 1);
  return kErrNone;
}

// Fills the fixed part of a record that RawInsert has just zeroed; fields not set here stay 0. The
// item must exist, since the pointer is used without a test.
void ListMenu::FillNew(int32 item, ConstPStr shown, int32 mnemonicPos, int32 mark, int32 key, const int32 *userRecord,
                       int32 flag, bool separator) {
  uInt8 *p = itemIndex(item);
  p[kLIEnabled] = separator ? 0 : 1;
  p[kLIMark] = uInt8(mark);
  const int32 reserved = -1;
  std::memcpy(p + kLIReserved, &reserved, 4);
  std::memcpy(p + kLIKey, &key, 4);
  if (userRecord) {
    // The words are stored rotated by one: caller order 0, 1, 2, 3 is kept as 1, 2, 3, 0. Code
    // that reads the stored words and passes them on must rotate them back first.
    const int32 words[4] = {userRecord[1], userRecord[2], userRecord[3], userRecord[0]};
    std::memcpy(p + kLIUser, words, 16);
  }
  p[kLIFlag] = uInt8(flag);
  // For "Save As" with position 6 the offset is the width of "Save " and the width is that of "A";
  // together they place the underline when the row is drawn. Position 0 means no mnemonic, and the
  // zero width then draws no line.
  if (mnemonicPos > 0 && mnemonicPos <= shown[0]) {
    const FontIndex font = GetField(kMROFont);
    const int16 before = int16(MenuTextWidth(shown + 1, mnemonicPos - 1, font));
    const int32 width = MenuTextWidth(shown + mnemonicPos, 1, font);
    p = itemIndex(item);  // measuring may move memory
    std::memcpy(p + kLIMnemonicOffset, &before, 2);
    // The width has to fit in one byte, so it is capped at 127.
    p[kLIMnemonicWidth] = uInt8(width > 127 ? 127 : width);
    p[kLIMnemonicChar] = uInt8(ToUpper(shown[mnemonicPos]));
    p[kLIMnemonicPos] = uInt8(mnemonicPos);
  }
}

MgErr ListMenu::InsertItem(ConstPStr name, ConstPStr tag, int32 mark, const void *data, int32 dataSize, int32 position,
                           int32 key, const int32 *userRecord, int32 flag) {
  return InsertItemData(name, tag, mark, data, dataSize, position, key, userRecord, flag);
}

// Position counts the items in front of the new one, and -1 appends. The arguments are checked
// before the record is touched, and the item is complete before the separators are worked out,
// because that step reads its name and flags.
MgErr ListMenu::InsertItemData(ConstPStr name, ConstPStr tag, int32 mark, const void *data, int32 dataSize,
                               int32 position, int32 key, const int32 *userRecord, int32 flag) {
  if (!mMenu || dataSize > kListItemMaxData || dataSize < 0) {
    DWarn("mMenu(%d) and dataSize(%d)", int(reinterpret_cast<intptr_t>(mMenu)), int(dataSize));
    return kErrArg;
  }
  const int32 count = GetField(kMROItemCount);
  if (position == -1) position = count;
  if (position < 0 || position > count) {
    DWarn("Bad insert menu item location");
    return kErrArg;
  }
  // Never between the members of a group: after its last member.
  while (position < count && ItemField(position + 1, kLIGroup) < 0) ++position;
  if (!name) name = kEmpty;
  if (!tag) tag = kEmpty;
  uInt8 shown[256];
  // The stored name is the parsed one. The caller's spelling, with its mnemonic marker, is not
  // kept; only the mnemonic's position is, and ReplaceItem rebuilds a spelling from it.
  const int32 mnemonic = ParseMenuItemName(name, shown, GetField(kMROFont));
  if (const MgErr err = RawInsert(shown, mnemonic, tag, data, dataSize, position)) return err;
  const bool separator = name[0] == 1 && name[1] == '-';
  FillNew(position + 1, shown, mnemonic, mark, key, userRecord, flag, separator);
  ClearBounds();
  if (g_DelayUpdatingAdvancedSeparators <= 0) UpdateAdvancedSeparators();
  return kErrNone;
}

MgErr ListMenu::AppendSeparator(ConstPStr tag, int32 position, int32 key) {
  if (const MgErr err = InsertItemData(kSeparatorName, tag, 0, nullptr, 0, position, key, nullptr, 0)) return err;
  return kErrNone;  // separators are inserted disabled
}

// Looks for the place among the count items after item number first, and assumes that they are
// already in order. An item that compares equal goes in front of the existing one.
MgErr ListMenu::InsertSorted(ConstPStr name, ConstPStr tag, int32 mark, const void *data, int32 dataSize, int32 first,
                             int32 key, int32 count, bool ascending, int32 *outPosition) {
  const int32 total = CountItems();
  // -1 means the last count items: with 10 items and a count of 3, first becomes 7 and items 8 to
  // 10 are compared.
  if (first == -1) first = total - count;
  if (first < 0) first = 0;
  if (first + count > total) count = total - first;
  uInt8 compared[256];
  PStrCpy(compared, name ? name : kEmpty);
  // Stored names are already parsed, so a leading "__" must come off before comparing. The
  // original name, prefix included, is still what gets inserted.
  if (compared[0] >= 2 && compared[1] == '_' && compared[2] == '_') {
    std::memmove(compared + 1, compared + 3, size_t(compared[0] - 2));
    compared[0] = uInt8(compared[0] - 2);
  }
  // If no item in the range stops the loop, the new one goes after the whole range.
  int32 position = first + count;
  for (int32 i = first + 1; i <= first + count; ++i) {
    uInt8 other[256];
    GetItemName(i, other);
    const int32 order = PStrCmp(other, compared);
    if (order == 0 || (ascending ? order > 0 : order < 0)) {
      position = i - 1;
      break;
    }
  }
  const MgErr err = InsertItemData(name, tag, mark, data, dataSize, position, key, nullptr, 0);
  if (outPosition) *outPosition = err ? 0 : position;
  return err;
}

// Builds the new item directly after the old one and removes the old one last, so a failed growth
// leaves the old item in place. A null name or tag keeps the present one, but the data is always
// replaced: a size of 0 drops it. Data must not point into this menu's own record, which moves as
// it grows.
MgErr ListMenu::ReplaceItem(int32 item, ConstPStr name, ConstPStr tag, const void *data, int32 dataSize) {
  if (!mMenu || item < 1 || item > GetField(kMROItemCount)) {
    DWarn("Bad itemId(%d)", int(item));
    return kErrArg;
  }
  if (dataSize > kListItemMaxData || dataSize < 0) {
    DWarn("mMenu(%d) and dataSize(%d)", int(reinterpret_cast<intptr_t>(mMenu)), int(dataSize));
    return kErrArg;
  }
  uInt8 oldName[256], oldTag[256], newName[258];
  GetItemName(item, oldName);
  GetItemTag(item, oldTag);
  if (!name) {
    // The old name written back so that it parses to itself.
    const int32 pos = ItemByte(item, kLIMnemonicPos);
    // For "Save As" with its mnemonic at 6 this gives "Save _As". The added character must still
    // fit the length byte, hence the limit below 255.
    if (pos > 0 && pos <= oldName[0] && oldName[0] < 255) {
      newName[0] = uInt8(oldName[0] + 1);
      std::memcpy(newName + 1, oldName + 1, size_t(pos - 1));
      newName[pos] = '_';
      std::memcpy(newName + pos + 1, oldName + pos, size_t(oldName[0] - pos + 1));
    } else {
      // With no mnemonic to mark, "__" goes in front, the prefix InsertSorted also strips. The
      // name is cut at 253 characters so that the length with the prefix stays within 255.
      newName[0] = 2;
      newName[1] = newName[2] = '_';
      const int32 n = oldName[0] > 253 ? 253 : oldName[0];
      std::memcpy(newName + 3, oldName + 1, size_t(n));
      newName[0] = uInt8(2 + n);
    }
    name = newName;
  }
  if (!tag) tag = oldTag;
  uInt8 fixed[kLIFixedSize];
  // Copied out because the insertion below can move the record.
  std::memcpy(fixed, itemIndex(item), kLIFixedSize);
  uInt8 shown[256];
  const int32 mnemonic = ParseMenuItemName(name, shown, GetField(kMROFont));
  // RawInsert is called directly since InsertItemData would move the position past the end of a
  // group, and the replacement must stay next to the item it replaces.
  if (const MgErr err = RawInsert(shown, mnemonic, tag, data, dataSize, item)) return err;
  const bool separator = name[0] == 1 && name[1] == '-';
  int32 key = 0;
  std::memcpy(&key, fixed + kLIKey, 4);
  int32 user[4];
  std::memcpy(user, fixed + kLIUser, 16);
  // Undoes the rotation of the stored words, so that FillNew's own rotation puts them back as they
  // were.
  const int32 record[4] = {user[3], user[0], user[1], user[2]};
  FillNew(item + 1, shown, mnemonic, fixed[kLIMark], key, record, fixed[kLIFlag], separator);
  uInt8 *p = itemIndex(item + 1);
  // Kept: shortcut, enabled state, advanced and revealed, link, group, submenu.
  std::memcpy(p + kLISubmenu, fixed + kLISubmenu, 4);
  std::memcpy(p + kLIShortcutChar, fixed + kLIShortcutChar, 10);
  p[kLIEnabled] = separator ? 0 : fixed[kLIEnabled];
  p[kLIAdvanced] = fixed[kLIAdvanced];
  p[kLIRevealed] = fixed[kLIRevealed];
  std::memcpy(p + kLILinkMenu, fixed + kLILinkMenu, 8);
  std::memcpy(p + kLIGroup, fixed + kLIGroup, 4);
  RawRemove(item);
  ClearBounds();
  if (g_DelayUpdatingAdvancedSeparators <= 0) UpdateAdvancedSeparators();
  return kErrNone;
}

MgErr ListMenu::SetItemText(int32 item, ConstPStr name) {
  int32 size = 0;
  const uInt8 *data = ItemData(item, &size);
  // ReplaceItem resizes the record that data points into, so the bytes are handed over from a
  // copy.
  uInt8 copy[kListItemMaxData];
  if (size > 0) std::memcpy(copy, data, size_t(size));
  return ReplaceItem(item, name, nullptr, copy, size);
}

MgErr ListMenu::SetItemData(int32 item, const void *data, int32 dataSize) {
  return ReplaceItem(item, nullptr, nullptr, data, dataSize);
}

// Takes out a single record without regard to its group, bounds or the separators. Later items
// move down by one number, and callers do the remaining upkeep.
void ListMenu::RawRemove(int32 item) {
  const int32 at = ItemOffset(item);
  if (at < 0) return;
  int16 var = 0;
  std::memcpy(&var, *mMenu + at + kLIVarSize, 2);
  const int32 size = kLIFixedSize + var;
  const int32 total = AZGetHandleSize(mMenu);
  std::memmove(*mMenu + at, *mMenu + at + size, size_t(total - at - size));
  (void)AZSetHandleSize(mMenu, total - size);  // shrinking cannot fail
  SetField(kMROItemCount, GetField(kMROItemCount) - 1);
}

void ListMenu::RemoveListItem(int32 item) {
  if (item < 1 || item > GetField(kMROItemCount)) return;
  // A group goes as a whole, whichever member was named. Removing one member alone would leave the
  // head's count and the other members' distances wrong.
  if (ItemField(item, kLIGroup) != 0) {
    RemoveGroup(item);
    return;
  }
  RawRemove(item);
  ClearBounds();
  if (g_DelayUpdatingAdvancedSeparators <= 0) UpdateAdvancedSeparators();
}

void ListMenu::SetItemIcon(int32 item, ImageID image) {
  if (item < 1 || item > GetField(kMROItemCount)) {
    DWarn("Bad itemId(%d)", int(item));
    return;
  }
  SetItemField(item, kLIMarkImage, int32(image));
  SetItemByte(item, kLIMark, image ? 1 : 0);
}

void MAppendLSubMenu(BaseMenu *menu, int32 item, BaseMenu *submenu) {
  ListMenu *list = menu ? dynamic_cast<ListMenu *>(menu) : nullptr;
  if (!list || !list->Record()) {
    DWarn("bad menu to MAppendLSubMenu ");
    return;
  }
  if (item < 1 || item > list->GetField(kMROItemCount)) {
    DWarn("bad itemId (%d)", int(item));
    return;
  }
  list->SetItemField(item, kLISubmenu, int32(reinterpret_cast<uintptr_t>(submenu)));
  list->ClearBounds();
}

int32 ListMenu::FindItemByKey(int32 key) {
  const int32 count = CountItems();
  for (int32 i = 1; i <= count; ++i) {
    if (ItemField(i, kLIKey) == key) return i;
  }
  return 0;
}

// Returns 1 or 0, not the item number. Value receives the value of the menu that holds the match,
// which may be a submenu. Each submenu is searched before the items below it, so a match deep
// inside an earlier submenu wins.
int32 ListMenu::FindItemByName(ConstPStr name, int32 *value, int32 *item, bool searchSubmenus) {
  if (!mMenu) {
    DWarn("mMenu is NULL");
    return 0;
  }
  const int32 count = GetField(kMROItemCount);
  for (int32 i = 1; i <= count; ++i) {
    uInt8 other[256];
    GetItemName(i, other);
    if (PStrEqual(other, name)) {
      if (value) *value = GetValue();
      if (item) *item = i;
      return 1;
    }
    if (searchSubmenus) {
      ListMenu *sub = dynamic_cast<ListMenu *>(GetSubmenu(i));
      if (sub && sub->FindItemByName(name, value, item, true)) return 1;
    }
  }
  return 0;
}

int32 ListMenu::FindItemByTag(ConstPStr tag, ListMenu **menu, int32 *item, bool searchSubmenus) {
  if (!mMenu || !tag) return 0;
  const uInt32 hash = PStrHash(tag, 1);
  const int32 count = GetField(kMROItemCount);
  for (int32 i = 1; i <= count; ++i) {
    // The hash only rules items out cheaply; the strings are still compared because different tags
    // can share a hash.
    if (uInt32(ItemField(i, kLITagHash)) == hash) {
      uInt8 other[256];
      GetItemTag(i, other);
      if (PStrCaseEqual(other, tag)) {
        if (menu) *menu = this;
        if (item) *item = i;
        return 1;
      }
    }
    if (searchSubmenus) {
      ListMenu *sub = dynamic_cast<ListMenu *>(GetSubmenu(i));
      if (sub && sub->FindItemByTag(tag, menu, item, true)) return 1;
    }
  }
  return 0;
}

// The key has priority, with the tag as the fallback. Key 0 counts as no key and is not looked up,
// as it would match items inserted with key 0.
int32 ListMenu::FindItemByKeyOrTag(int32 key, ConstPStr tag) {
  if (key != 0) {
    if (const int32 found = FindItemByKey(key)) return found;
  }
  int32 item = 0;
  if (tag && tag[0] && FindItemByTag(tag, nullptr, &item, false)) return item;
  return 0;
}

// Searches below this menu only and does not test the menu itself; GetSubmenuItemKey makes that
// test first.
ListMenu *ListMenu::FindSubmenuByValue(int32 value) {
  const int32 count = CountItems();
  for (int32 i = 1; i <= count; ++i) {
    ListMenu *sub = dynamic_cast<ListMenu *>(GetSubmenu(i));
    if (!sub) continue;
    if (sub->GetValue() == value) return sub;
    if (ListMenu *deeper = sub->FindSubmenuByValue(value)) return deeper;
  }
  return nullptr;
}

int32 ListMenu::GetSubmenuItemKey(int32 value, int32 item) {
  ListMenu *holder = GetValue() == value ? this : FindSubmenuByValue(value);
  return holder ? holder->ItemField(item, kLIKey) : 0;
}

// Marks a run as one group: first 3 with count 3 writes 3, -1, -2 into items 3, 4 and 5. A count
// that runs past the last item is cut short. The new tag goes on first, so if that fails no group
// field has been changed.
MgErr ListMenu::MakeGroup(int32 first, int32 count, ConstPStr newTag) {
  const int32 total = CountItems();
  if (first < 1 || first > total || count < 1) return kErrArg;
  if (first + count - 1 > total) count = total - first + 1;
  if (newTag) {
    int32 size = 0;
    const uInt8 *data = ItemData(first, &size);
    uInt8 copy[kListItemMaxData];
    if (size > 0) std::memcpy(copy, data, size_t(size));
    if (const MgErr err = ReplaceItem(first, nullptr, newTag, copy, size)) return err;
  }
  SetItemField(first, kLIGroup, count);
  for (int32 k = 1; k < count; ++k) SetItemField(first + k, kLIGroup, -k);
  return kErrNone;
}

void ListMenu::UngroupItems(int32 item) {
  const int32 group = ItemField(item, kLIGroup);
  if (group == 0) return;
  // A member holds its negative distance from the head, so item 6 holding -2 has its head at item
  // 4.
  const int32 head = group > 0 ? item : item + group;
  const int32 n = ItemField(head, kLIGroup);
  if (n <= 0) {
    DWarn("groupcount %d", int(n));
    return;
  }
  for (int32 k = 0; k < n; ++k) SetItemField(head + k, kLIGroup, 0);
}

int32 ListMenu::GetItemGroupCount(int32 item) {
  const int32 group = ItemField(item, kLIGroup);
  if (group >= 0) return group;
  return ItemField(item + group, kLIGroup);
}

void ListMenu::RemoveGroup(int32 item) {
  const int32 group = ItemField(item, kLIGroup);
  const int32 head = group < 0 ? item + group : item;
  const int32 n = group == 0 ? 1 : ItemField(head, kLIGroup);
  if (n <= 0) {
    DWarn("groupCount %d", int(n));
    return;
  }
  // Each removal moves the next member down into the head's place, so the same number is removed n
  // times.
  for (int32 k = 0; k < n; ++k) RawRemove(head);
  ClearBounds();
  if (g_DelayUpdatingAdvancedSeparators <= 0) UpdateAdvancedSeparators();
}

// Counts a group as one item: only heads and ungrouped items hold a value of 0 or more.
int32 ListMenu::CountLogicalItems() {
  const int32 count = CountItems();
  int32 n = 0;
  for (int32 i = 1; i <= count; ++i) {
    if (ItemField(i, kLIGroup) >= 0) ++n;
  }
  return n;
}

// Takes over the source's name, shortcut, mark, submenu and state flags, while this item keeps its
// own tag, data, key, user words, link and group.
MgErr ListMenu::CopyItemAttributes(int32 item, ListMenu *source, int32 sourceItem) {
  uInt8 name[256];
  source->GetItemName(sourceItem, name);
  // Written so that it parses back to the same name and mnemonic.
  uInt8 spec[258];
  const int32 pos = source->ItemByte(sourceItem, kLIMnemonicPos);
  if (pos > 0 && pos <= name[0] && name[0] < 255) {
    spec[0] = uInt8(name[0] + 1);
    std::memcpy(spec + 1, name + 1, size_t(pos - 1));
    spec[pos] = '_';
    std::memcpy(spec + pos + 1, name + pos, size_t(name[0] - pos + 1));
  } else if (name[0] == 1 && name[1] == '-') {
    PStrCpy(spec, name);
  } else {
    const int32 n = name[0] > 253 ? 253 : name[0];
    spec[0] = uInt8(n + 2);
    spec[1] = spec[2] = '_';
    std::memcpy(spec + 3, name + 1, size_t(n));
  }
  int32 size = 0;
  const uInt8 *data = ItemData(item, &size);
  uInt8 copy[kListItemMaxData];
  if (size > 0) std::memcpy(copy, data, size_t(size));
  if (const MgErr err = ReplaceItem(item, spec, nullptr, copy, size)) return err;
  // Fetched only now because ReplaceItem resized this menu's record, and source may be this same
  // menu.
  const uInt8 *from = source->itemIndex(sourceItem);
  uInt8 *to = itemIndex(item);
  if (!from || !to) return kErrArg;
  uInt8 attributes[kLIFixedSize];
  std::memcpy(attributes, from, kLIFixedSize);
  std::memcpy(to + kLIShortcutChar, attributes + kLIShortcutChar, 10);
  to[kLIEnabled] = attributes[kLIEnabled];
  to[kLIAdvanced] = attributes[kLIAdvanced];
  to[kLIRevealed] = attributes[kLIRevealed];
  to[kLIMark] = attributes[kLIMark];
  std::memcpy(to + kLIMarkImage, attributes + kLIMarkImage, 4);
  std::memcpy(to + kLISubmenu, attributes + kLISubmenu, 4);
  return kErrNone;
}

int32 ListMenu::LinkItem(int32 item, BaseMenu *sourceMenu, int32 sourceItem, bool copyAttributes) {
  ListMenu *source = Cast(sourceMenu);
  if (!source || item < 1 || item > CountItems() || sourceItem < 1 || sourceItem > source->CountItems()) return 0;
  const int32 key = source->ItemField(sourceItem, kLIKey);
  uInt8 sourceTag[256], ownTag[256];
  source->GetItemTag(sourceItem, sourceTag);
  GetItemTag(item, ownTag);
  // With key 0, GetLinkedItem can find the source only through this item's own tag, and that
  // cannot match a source item whose tag is empty.
  if (key == 0 && sourceTag[0] == 0 && ownTag[0] != 0) return 0;
  if (copyAttributes && CopyItemAttributes(item, source, sourceItem) != kErrNone) return 0;
  SetItemField(item, kLILinkMenu, int32(reinterpret_cast<uintptr_t>(sourceMenu)));
  SetItemField(item, kLILinkKey, key);
  return 1;
}

// The link is looked up anew by key, then by tag, so it still resolves after the source's items
// have been renumbered. Members of a group use the head's link plus their distance: item 6 in a
// group headed by 4, with the head linked to source item 10, gives 12.
int32 ListMenu::GetLinkedItem(int32 item, ListMenu **source, int32 *sourceItem) {
  const int32 group = ItemField(item, kLIGroup);
  const int32 head = group < 0 ? item + group : item;
  const int32 distance = item - head;
  ListMenu *menu =
      dynamic_cast<ListMenu *>(reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(ItemField(head, kLILinkMenu)))));
  if (!menu) return 0;
  uInt8 tag[256];
  GetItemTag(head, tag);
  const int32 key = ItemField(head, kLILinkKey);
  int32 found = key != 0 ? menu->FindItemByKey(key) : 0;
  if (!found && tag[0]) (void)menu->FindItemByTag(tag, nullptr, &found, false);
  if (!found) return 0;
  found += distance;
  if (found > menu->CountItems()) return 0;
  if (source) *source = menu;
  if (sourceItem) *sourceItem = found;
  return 1;
}

// Inserts linked copies of a run of source items and makes them one group. Each copy starts with
// an empty name that CopyItemAttributes then replaces.
MgErr ListMenu::CopyItems(ConstPStr groupTag, int32 after, int32 flag, ListMenu *source, int32 first, int32 count) {
  if (!mMenu || !source || first < 1 || count < 1 || first + count - 1 > source->CountItems()) return kErrArg;
  if (after == -1) after = CountItems();
  if (after < 0 || after > CountItems()) {
    DWarn("Bad insert menu item location");
    return kErrArg;
  }
  while (after < CountItems() && ItemField(after + 1, kLIGroup) < 0) ++after;
  const int32 before = CountItems();
  MgErr err = kErrNone;
  // Holds the separator update back until the whole run is in. From here on errors leave the loop
  // instead of returning, so the matching call below is always reached.
  DelayAdvancedSeparatorUpdates(1);
  int32 inserted = 0;
  for (; inserted < count && !err; ++inserted) {
    const int32 from = first + inserted;
    uInt8 tag[256];
    source->GetItemTag(from, tag);
    int32 size = 0;
    const uInt8 *data = source->ItemData(from, &size);
    uInt8 copy[kListItemMaxData];
    if (size > 0) std::memcpy(copy, data, size_t(size));
    const int32 *user = source->GetItemUserRecord(from);
    // Copied by value, in the caller's order, before the insertion can move the memory that user
    // points into.
    const int32 record[4] = {user[3], user[0], user[1], user[2]};
    err = InsertItemData(kEmpty, tag, 0, copy, size, after + inserted, source->ItemField(from, kLIKey), record, flag);
    if (err) break;
    err = CopyItemAttributes(after + inserted + 1, source, from);
    if (err) {
      ++inserted;
      break;
    }
    SetItemField(after + inserted + 1, kLILinkMenu, int32(reinterpret_cast<uintptr_t>(source)));
    SetItemField(after + inserted + 1, kLILinkKey, source->ItemField(from, kLIKey));
  }
  if (!err) err = MakeGroup(after + 1, count, groupTag);
  if (err) {
    // Undo: the menu is left as it was.
    while (CountItems() > before) RawRemove(after + 1);
  }
  DelayAdvancedSeparatorUpdates(0);
  ClearBounds();
  return err;
}

// Nonzero opens a delay and zero closes one, and the calls must pair up. The update runs when the
// last delay closes, and only on the menu that closes it.
void ListMenu::DelayAdvancedSeparatorUpdates(int32 flag) {
  if (flag) {
    ++g_DelayUpdatingAdvancedSeparators;
    return;
  }
  --g_DelayUpdatingAdvancedSeparators;
  if (g_DelayUpdatingAdvancedSeparators < 0) {
    DWarn("g_DelayUpdatingAdvancedSeparators == %d", int(g_DelayUpdatingAdvancedSeparators));
    g_DelayUpdatingAdvancedSeparators = 0;
  }
  if (g_DelayUpdatingAdvancedSeparators == 0) UpdateAdvancedSeparators();
}

// Sets the advanced flag of separators only. With a shown item, a separator, an advanced item, a
// separator and a shown item, the first separator stays and the second is marked, since nothing
// shown lies between them. The result does not depend on whether menus are collapsed; IsHidden
// applies that later.
void ListMenu::UpdateAdvancedSeparators() {
  const int32 count = CountItems();
  // A separator shows when a shown item precedes it since the previous
  // separator and a shown item follows it.
  auto shown = [&](int32 i) { return !ItemByte(i, kLIAdvanced) || ItemByte(i, kLIRevealed); };
  bool seenSinceSeparator = false;
  for (int32 i = 1; i <= count; ++i) {
    if (!IsSeparator(i)) {
      if (shown(i)) seenSinceSeparator = true;
      continue;
    }
    bool follows = false;
    for (int32 j = i + 1; j <= count && !follows; ++j) follows = !IsSeparator(j) && shown(j);
    SetItemByte(i, kLIAdvanced, seenSinceSeparator && follows ? 0 : 1);
    seenSinceSeparator = false;
  }
}

// An item whose link resolves is revealed in the menu it is linked to; otherwise it is revealed
// here. Separators are worked out after the flags are set because they depend on them.
void ListMenu::RevealItem(int32 item) {
  ListMenu *source = nullptr;
  int32 sourceItem = 0;
  ListMenu *target = this;
  if (ItemField(item, kLILinkMenu) && GetLinkedItem(item, &source, &sourceItem)) {
    target = source;
    item = sourceItem;
  }
  target->SetItemByte(item, kLIRevealed, 1);
  target->SetItemByte(item, kLIAdvanced, 0);
  target->UpdateAdvancedSeparators();
  if (target != this) UpdateAdvancedSeparators();
  target->ClearBounds();
}

bool ListMenu::RevealHoveredAdvanced() {
  const int32 item = mHoveredAdvanced;
  if (item < 1 || item > CountItems() || !ItemByte(item, kLIAdvanced)) return false;
  RevealItem(item);
  return true;
}

namespace {
constexpr int32 kHotMenusToken = 116;
bool gHotMenus = true;
bool gKeepChosenItems = true;
}  // namespace

bool MenuKeepsChosenItems(void) { return gKeepChosenItems; }
void SetMenuKeepsChosenItems(bool on) { gKeepChosenItems = on; }

bool MenuHotMenus(void) { return gHotMenus; }
void SetMenuHotMenus(bool on) { gHotMenus = on; }

// Reads the stored setting, on by default, and leaves gHotMenus alone; MenuHotMenus returns only
// that variable.
bool MenuHotMenusSetting(void) {
  Bool32 on = 1;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kHotMenusToken), &on);
  return on != 0;
}

// Appends one item per string, starting at string number first; a negative count reads on until a
// string cannot be read. If an insertion fails, the items already appended stay in the menu and it
// is not measured.
MgErr AppendListMenuStrings(ResRefnum file, int32 listId, ListMenu *menu, int32 first, int32 count) {
  if (!menu || !menu->Record()) return kErrArg;
  for (int32 index = first; count < 0 || index < first + count; ++index) {
    uInt8 spec[256];
    if (RGetIndString(file, spec, listId, index) != kErrNone) break;
    uInt8 name[256], tag[256];
    int32 character = 0, keyCode = 0, modifiers = 0, extra = 0;
    ParseMenuItemSpec(spec, name, tag, &character, &keyCode, &modifiers, &extra);
    const bool separator = name[0] == 1 && name[1] == '-';
    // The key is the string's number less one. In a list whose first string is the title, string 2
    // becomes the item with key 1.
    const MgErr err = separator ? menu->AppendSeparator(tag, -1, index - 1)
                                : menu->InsertItem(name, tag, 0, nullptr, 0, -1, index - 1, nullptr, 0);
    if (err) return err;
    // The item was just appended, so the count is its number.
    if (keyCode) menu->SetItemShortcut(menu->CountItems(), character, keyCode, modifiers, 0);
  }
  menu->Measure();
  return kErrNone;
}

// String 1 is the title and the items start at string 2. If the items cannot all be added the menu
// is deleted, so the caller gets either a complete menu or null.
MgErr NewListMenuFromStrings(ResRefnum file, int32 listId, int32 value, ListMenu **out) {
  *out = nullptr;
  uInt8 title[256];
  if (const MgErr err = RGetIndString(file, title, listId, 1)) return err;
  ListMenu *menu = nullptr;
  if (const MgErr err = ListMenu::Create(&menu, title, value)) return err;
  if (const MgErr err = AppendListMenuStrings(file, listId, menu, 2, -1)) {
    delete menu;
    return err;
  }
  *out = menu;
  return kErrNone;
}
