// Palette menus: creation, the item records and their fields, removal,
// the release of the item images, and the small exported helpers.
//
// The item area of the record is the grid word followed by the items, each
// record 4-aligned: the fixed part (submenu, image, key, item flags, size
// of the variable part, enabled, flag byte, four colours, source rect),
// then from kIIDataOffset a byte giving the distance from that byte to the
// data, the name and the tag as Pascal strings, and the data. Items are
// found by walking the stored sizes, each checked against the record's end
// so that a damaged size stops the walk instead of reading past the block.
#include <algorithm>
#include <cstring>

#include "ui/menus/icon_menu.h"
#include "ui/menus/menu_module_state.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kReleasedBytes = 128;  // what ReleaseImages reports per image
constexpr int32 kShortNameWidth = 79;
const uInt8 kNoText[1] = {0};

// Rounds up to the next multiple of 4: 50 gives 52, and 52 stays 52.
int32 IconAlign4(int32 n) { return (n + 3) & ~3; }
}  // namespace

IconMenu::~IconMenu() {
  if (mInPaletteWindow) ClearBounds();
}

MgErr IconMenu::Create(IconMenu **out, ConstPStr title, int32 value, int32 columns, bool names) {
  *out = nullptr;
  IconMenu *menu = new IconMenu();
  if (const MgErr err = NewMenu(menu, title, value, IconMenuProc, 0)) {
    delete menu;
    return err;
  }
  // The grid word must exist before the first insertion, because ItemsEnd places item 1 directly
  // after it.
  const int32 area = menu->ItemAreaOffset();
  if (AZSetHandleSize(menu->mMenu, area + kIMGridSize) != kErrNone) {
    delete menu;
    return kErrMemFull;
  }
  std::memset(*menu->mMenu + area, 0, kIMGridSize);
  // The column count is kept as an i16, so 40000 is stored as 32767 and a negative count as 0.
  menu->SetGridWord(kIMGridColumns, int16(std::clamp<int32>(columns, 0, 0x7FFF)));
  menu->SetField(kMROPaletteFlag, names ? 1 : 0);
  menu->SetField(kMROIconSize, kIconMinSize);
  *out = menu;
  return kErrNone;
}

// The menu's kind is told by the procedure stored in its record, not by its C++ type. A menu whose
// record holds another procedure is refused even if the object is an IconMenu.
IconMenu *IconMenu::Cast(BaseMenu *menu) {
  if (menu && !menu->Record()) DAbort("menu is not allocated");
  uintptr_t proc = 0;
  if (menu) std::memcpy(&proc, *menu->Record() + kMROProc, 4);
  if (!menu || proc != reinterpret_cast<uintptr_t>(&IconMenuProc)) {
    DWarn("Bad dynamic cast from BaseMenu to IconMenu");
    return nullptr;
  }
  return static_cast<IconMenu *>(menu);
}

int32 IconMenu::GetValue() {
  if (mMenu && mInPaletteWindow) return mPaletteValue;
  return BaseMenu::GetValue();
}

void IconMenu::Empty() {
  if (!mMenu) return;
  (void)AZSetHandleSize(mMenu, ItemAreaOffset() + kIMGridSize);  // shrinking cannot fail
  // The count has to drop together with the bytes: ItemOffset trusts it before it walks, and
  // ItemsEnd takes 0 to mean that the next item follows the grid word.
  SetField(kMROItemCount, 0);
  ClearBounds();
}

IconMenu *IconMenu::Clone(int32 value) {
  IconMenu *copy = new IconMenu();
  if (CopyMenu(this, copy, value) != kErrNone) {
    delete copy;
    return nullptr;
  }
  return copy;
}

int16 IconMenu::GridWord(int32 offset) const {
  int16 v = 0;
  if (mMenu) std::memcpy(&v, *mMenu + ItemAreaOffset() + offset, 2);
  return v;
}

void IconMenu::SetGridWord(int32 offset, int16 value) {
  if (mMenu) std::memcpy(*mMenu + ItemAreaOffset() + offset, &value, 2);
}

// There is no index, so each lookup walks from item 1 over the stored sizes. With a variable size
// of 16 in item 1, item 2 starts 44 + 16 = 60 bytes after it.
int32 IconMenu::ItemOffset(int32 n) const {
  if (!mMenu || n < 1 || n > GetField(kMROItemCount)) return -1;
  const int32 size = AZGetHandleSize(mMenu);
  int32 offset = ItemAreaOffset() + kIMGridSize;
  for (int32 i = 1; i <= n; ++i) {
    // The fixed part, including the data offset byte, must lie inside the block before any of it
    // is read.
    if (offset + kIIFixedSize > size) return -1;
    if (i == n) return offset;
    int16 var = 0;
    std::memcpy(&var, *mMenu + offset + kIIVarSize, 2);
    // The variable part holds at least its own offset byte, so a size below 1 can only be damage;
    // a negative one could even lead the walk backwards.
    if (var < 1) return -1;
    offset += kIIDataOffset + var;
  }
  return -1;
}

// Derived from the last record's own size, not from the block size. The result is -1 when the walk
// cannot reach that record, and InsertItem then refuses to append.
int32 IconMenu::ItemsEnd() const {
  const int32 count = GetField(kMROItemCount);
  if (count == 0) return ItemAreaOffset() + kIMGridSize;
  const int32 last = ItemOffset(count);
  if (last < 0) return -1;
  int16 var = 0;
  std::memcpy(&var, *mMenu + last + kIIVarSize, 2);
  return last + kIIDataOffset + var;
}

// The result points into the record's block, so it must not be kept across a call that resizes the
// record, such as InsertItem or RemoveIconItem.
UPtr IconMenu::GetItemP(int32 n) const {
  if (n < 1) {
    DWarn("Bad index passed to IconMenu::GetItemP");
    return nullptr;
  }
  const int32 offset = ItemOffset(n);
  return offset < 0 ? nullptr : *mMenu + offset;
}

int32 IconMenu::ItemField(int32 item, int32 offset) const {
  int32 v = 0;
  // Item 0 means "no item" to callers, so it reads as 0 here without reaching the report in
  // GetItemP.
  if (item >= 1) {
    if (const UPtr p = GetItemP(item)) std::memcpy(&v, p + offset, 4);
  }
  return v;
}

void IconMenu::SetItemField(int32 item, int32 offset, int32 value) {
  if (item < 1) return;
  if (UPtr p = GetItemP(item)) std::memcpy(p + offset, &value, 4);
}

uInt8 IconMenu::ItemByte(int32 item, int32 offset) const {
  if (item < 1) return 0;
  const UPtr p = GetItemP(item);
  return p ? p[offset] : 0;
}

void IconMenu::SetItemByte(int32 item, int32 offset, uInt8 value) {
  if (item < 1) return;
  if (UPtr p = GetItemP(item)) p[offset] = value;
}

void IconMenu::GetItemName(int32 item, PStr out) const {
  out[0] = 0;
  const UPtr p = item >= 1 ? GetItemP(item) : nullptr;
  if (p) PStrCpy(out, p + kIIDataOffset + 1);
}

void IconMenu::GetItemTag(int32 item, PStr out) const {
  out[0] = 0;
  const UPtr p = item >= 1 ? GetItemP(item) : nullptr;
  // The tag follows the name's length byte and characters: after the name "Pen" it starts at 44 +
  // 2 + 3 = 49.
  if (p) PStrCpy(out, p + kIIDataOffset + 2 + p[kIIDataOffset + 1]);
}

// The size handed out includes the padding: 5 bytes inserted read back as 8, the last three zero.
// Without such an item the result is null and the size 0.
const uInt8 *IconMenu::ItemData(int32 item, int32 *size) const {
  *size = 0;
  const UPtr p = item >= 1 ? GetItemP(item) : nullptr;
  if (!p) return nullptr;
  int16 var = 0;
  std::memcpy(&var, p + kIIVarSize, 2);
  *size = std::max<int32>(var - p[kIIDataOffset], 0);
  return p + kIIDataOffset + p[kIIDataOffset];
}

DColor IconMenu::ItemColor(int32 item, int32 which) const { return DColor(ItemField(item, kIIColors + 4 * which)); }

Rect IconMenu::ItemSourceRect(int32 item) const {
  Rect r{};
  if (const UPtr p = item >= 1 ? GetItemP(item) : nullptr) std::memcpy(&r, p + kIISourceRect, sizeof r);
  return r;
}

void IconMenu::SetItemSubmenu(int32 item, BaseMenu *submenu) {
  SetItemField(item, kIISubmenu, int32(reinterpret_cast<uintptr_t>(submenu)));
}

MgErr IconMenu::InsertItem(ConstPStr name, ImageID image, const DColor *colors, const Rect *source, uInt8 flagByte,
                           const void *data, int32 dataSize, int32 key, ConstPStr tag, int32 itemFlags) {
  if (!mMenu) {
    DWarn("mMenu is NULL");
    return kErrGeneric;
  }
  if (!name) name = kNoText;
  if (!tag) tag = kNoText;
  // A negative size, or a size without a pointer, inserts the item with no data instead of
  // failing.
  if (dataSize < 0 || (dataSize > 0 && !data)) dataSize = 0;
  const int32 end = ItemsEnd();
  if (end < 0) return kErrArg;
  // The data starts 4-aligned in the record (records are 4-aligned).
  const int32 dataOffset = IconAlign4(kIIDataOffset + 1 + 1 + name[0] + 1 + tag[0]) - kIIDataOffset;
  // For the name "Pen", an empty tag and 5 data bytes, dataOffset is 52 - 44 = 8 and var is 8 + 8
  // = 16, which makes a record of 60 bytes.
  const int32 var = dataOffset + IconAlign4(dataSize);
  // dataOffset is stored in one byte and var in an i16. As dataOffset is a multiple of 4, name and
  // tag together may have at most 249 characters.
  if (dataOffset > 255 || var > 0x7FFF) return kErrArg;
  const int32 size = kIIDataOffset + var;
  if (AZSetHandleSize(mMenu, end + size) != kErrNone) return kErrMemFull;
  // The address is taken only now because resizing may have moved the block.
  uInt8 *p = *mMenu + end;
  // Zeroing gives the fields not written below their meaning: no submenu, an empty source rect,
  // and clean padding.
  std::memset(p, 0, size_t(size));
  std::memcpy(p + kIIImage, &image, 4);
  std::memcpy(p + kIIKey, &key, 4);
  std::memcpy(p + kIIItemFlags, &itemFlags, 4);
  const int16 var16 = int16(var);
  std::memcpy(p + kIIVarSize, &var16, 2);
  p[kIIEnabled] = 1;
  p[kIIFlagByte] = flagByte;
  const DColor defaults[4] = {0x01000002, 0x01000002, MenuPenColor(0), MenuPenColor(1)};
  std::memcpy(p + kIIColors, colors ? colors : defaults, 16);
  if (source) std::memcpy(p + kIISourceRect, source, sizeof *source);
  p[kIIDataOffset] = uInt8(dataOffset);
  std::memcpy(p + kIIDataOffset + 1, name, size_t(name[0]) + 1);
  std::memcpy(p + kIIDataOffset + 2 + name[0], tag, size_t(tag[0]) + 1);
  if (dataSize > 0) std::memcpy(p + kIIDataOffset + dataOffset, data, size_t(dataSize));
  // Counted last, so that a failed insertion leaves the menu with its old items.
  SetField(kMROItemCount, GetField(kMROItemCount) + 1);
  ClearBounds();
  return kErrNone;
}

void IconMenu::RemoveIconItem(int32 item) {
  const int32 at = ItemOffset(item);
  const int32 total = AZGetHandleSize(mMenu);
  int16 var = 0;
  if (at >= 0) std::memcpy(&var, *mMenu + at + kIIVarSize, 2);
  const int32 size = kIIDataOffset + var;
  // Covers a missing item as well as a damaged size; the move below would otherwise be given a
  // wrong or negative length.
  if (at < 0 || var < 1 || at + size > total) {
    DWarn("Bad size in AZInsertHandleBytes");
    return;
  }
  // Later records close the gap, so their item numbers drop by one: after item 3 is removed, the
  // old item 4 is item 3.
  std::memmove(*mMenu + at, *mMenu + at + size, size_t(total - at - size));
  (void)AZSetHandleSize(mMenu, total - size);  // shrinking cannot fail
  SetField(kMROItemCount, GetField(kMROItemCount) - 1);
  ClearBounds();
}

bool IconMenu::HasSubmenu(int32 item) { return GetSubmenu(item) != nullptr; }

BaseMenu *IconMenu::GetSubmenu(int32 item) {
  // Going through uInt32 keeps a stored value with its top bit set from being sign-extended when
  // it is widened to a pointer.
  return reinterpret_cast<BaseMenu *>(uintptr_t(uInt32(ItemField(item, kIISubmenu))));
}

ImageID IconMenu::GetItemImage(int32 item) {
  const ImageID image = ItemField(item, kIIImage);
  // Code that expects released images, such as ReleaseImages and AdvanceAnimations, reads the
  // field with ItemField and so avoids this report.
  if (image == kIconReleased) DWarn("shouldn't have taken this out of applibs");
  return image;
}

int32 IconMenu::FindItemByName(ConstPStr, int32 *, int32 *, bool) { return 0; }

int32 IconMenu::ReleaseImages() {
  // DrawAll sets mDrawing while its cells use the images, so a release asked for in that time does
  // nothing and reports 0.
  if (!mMenu || mDrawing) return 0;
  int32 released = 0;
  const int32 count = CountItems();
  for (int32 i = 1; i <= count; ++i) {
    const ImageID image = ItemField(i, kIIImage);
    if (image == 0 || image == kIconReleased) continue;
    (void)IRelease(image);
    // The mark prevents a second release of the same image; calling again right away returns 0.
    SetItemField(i, kIIImage, kIconReleased);
    released += kReleasedBytes;
  }
  return released;
}

// Answers in the message itself. The name, data and info pointers are each optional, and an item
// number out of range leaves the message untouched.
void IconMenu::GetIconItemInfo(WEventRec *message) {
  const int32 item = message->GetI32(kMsgD1);
  if (item < 1 || item > CountItems()) return;
  if (auto *name = static_cast<uInt8 *>(message->GetPtr(kMsgD2))) GetItemName(item, name);
  int32 size = 0;
  const uInt8 *data = ItemData(item, &size);
  if (auto *buffer = static_cast<uInt8 *>(message->GetPtr(kMsgD4))) {
    // kMsgD3 brings the buffer's capacity and returns the bytes copied: room for 4 with 8 bytes
    // stored copies 4.
    const int32 n = std::clamp<int32>(message->GetI32(kMsgD3), 0, size);
    if (n > 0) std::memcpy(buffer, data, size_t(n));
    message->SetI32(kMsgD3, n);
  } else {
    // Without a buffer the full size is returned, so a caller can ask first and then allocate.
    message->SetI32(kMsgD3, size);
  }
  if (auto *info = static_cast<MenuItemInfo *>(message->GetPtr(kMsgK))) {
    info->enabled = ItemByte(item, kIIEnabled);
    info->mark = ItemByte(item, kIIFlagByte);
    info->submenu = GetSubmenu(item);
    info->key = ItemField(item, kIIKey);
    // Palette items have no shortcut: those words carry the item flags.
    info->shortcutChar = ItemField(item, kIIItemFlags);
  }
  message->SetI32(kMsgD5, ItemField(item, kIIImage));
  const int32 cell = CellOfItem(item);
  // An item without a cell, such as one without an image in a palette window, reports an empty
  // rect.
  const Rect r = cell ? CellRect(cell) : Rect{};
  message->SetI16(kMsgX, 0);
  std::memcpy(reinterpret_cast<uInt8 *>(message) + kMsgF1, &r, sizeof r);
}

int32 IconMenuItemsPerScreen(Point point, int32 columns, int32 iconSize) {
  Rect screen{};
  WGetWorkArea(point, &screen);
  int16 ascent = 0, descent = 0, leading = 0;
  (void)TGetFontMetrics(gSystemFont, &ascent, &descent, &leading);
  const int32 band = ascent + descent + leading + 5;
  // With a work area 1040 high, a band of 20 and 32-pixel icons, (1040 - 20 - 13) / 37 gives 27
  // rows, so 5 columns make 135 items.
  const int32 rows = (screen.bottom - screen.top - band - 13) / (std::max(iconSize, kIconMinSize) + 5);
  // A work area too low for the band gives a negative row count, which is taken as 0.
  return columns * std::max<int32>(rows, 0);
}

int32 CheckShortNameSize(const uInt8 *text, int32 length) {
  // Missing or empty text counts as short.
  if (!text || length <= 0) return 1;
  return MenuTextWidth(text, std::min<int32>(length, 255), gSystemFont) < kShortNameWidth ? 1 : 0;
}
