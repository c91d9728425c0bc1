// BaseMenu: the menu record and the kind-independent menu operations. Each
// item operation is one message to the record's menu procedure; numbers
// are checked here so that the procedures see only items that exist.
#include "ui/menus/base_menu.h"

#include <cstring>
#include <initializer_list>

#include "ui/menus/list_menu.h"
#include "ui/menus/menu_item_text.h"
#include "ui/menus/menu_module_state.h"
#include "ui/windows/window_input.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/event_records.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/time.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kTab = 9;

// Adding 3 and clearing the low two bits rounds up to a multiple of 4: 137 gives 140, and 140
// stays 140.
int32 AlignMenu4(int32 n) { return (n + 3) & ~3; }

// Zeroing the whole record matters: an operation sets just the fields it needs, and the rest,
// window included, must read as 0 or null to the procedure.
void ClearMessage(WEventRec *m, int32 kind) {
  std::memset(m, 0, sizeof *m);
  m->kind = kind;
}

// Gives 0 when the metrics cannot be read, so a caller has to live with a line height of 0.
int32 LineHeightOf(FontIndex font) {
  int16 ascent = 0, descent = 0;
  if (TGetFontMetrics(font, &ascent, &descent, nullptr) != 0) return 0;
  return ascent + descent;
}

// The owned blocks of a record: hook block, two attachments, path, font.
void DisposeMenuOwned(UHandle record) {
  uInt8 *p = *record;
  // The record keeps pointers in four-byte fields, so these copies hold only where a pointer fits
  // in four bytes. A zero word means that the block was never attached.
  uintptr_t word = 0;
  std::memcpy(&word, p + kMROHook, 4);
  if (word) (void)AZDisposePtr(reinterpret_cast<UPtr>(word));
  std::memcpy(&word, p + kMROAttachment1, 4);
  if (word) (void)AZDisposeHandle(reinterpret_cast<UHandle>(word));
  std::memcpy(&word, p + kMROAttachment2, 4);
  if (word) (void)AZDisposeHandle(reinterpret_cast<UHandle>(word));
  std::memcpy(&word, p + kMROPath, 4);
  if (word) (void)FDisposePath(reinterpret_cast<Path>(word));
  int32 font = 0;
  std::memcpy(&font, p + kMROFont, 4);
  TDisposeFont(font);  // a bad index is ignored
}
}  // namespace

// The record is sized to end where its item area would begin. The title's length byte and
// characters follow the fixed fields, so "File" needs 136 + 1 + 4 = 141 bytes, rounded up to 144.
// On failure *record is null.
MgErr TNewMenuRecord(ConstPStr title, int32 value, UHandle *record) {
  static const uInt8 kNoTitle[1] = {0};
  if (!title) title = kNoTitle;
  *record = AZNewHClr(size_t(AlignMenu4(kMROTitle + 1 + title[0])));
  if (!*record) return kErrMemFull;
  uInt8 *p = **record;
  const int32 one = 1;
  std::memcpy(p + kMROEnabled, &one, 4);
  std::memcpy(p + kMROValue, &value, 4);
  // Asking for no change yields a font reference that the record can own. DisposeMenuOwned gives
  // it up later, which must not happen to gSystemFont itself.
  const FontIndex font = TModifyFont(gSystemFont, nullptr, 0, 0, 0, 0);
  const int32 lineHeight = LineHeightOf(font);
  std::memcpy(p + kMROFont, &font, 4);
  std::memcpy(p + kMROLineHeight, &lineHeight, 4);
  std::memcpy(p + kMROTitle, title, size_t(title[0]) + 1);
  return kErrNone;
}

// The owned blocks go first, because the only pointers to them are inside the record.
BaseMenu::~BaseMenu() {
  if (!mMenu) return;
  DisposeMenuOwned(mMenu);
  (void)AZDisposeHandle(mMenu);
  mMenu = nullptr;
}

// Returns -1 without a record, where GetField alone would give 0, so a missing menu differs from a
// menu with value 0.
int32 BaseMenu::GetValue() {
  if (!mMenu) {
    DWarn("Invalid Menu");
    return -1;
  }
  return GetField(kMROValue);
}

void BaseMenu::Empty() { DWarn("Empty() not implemented for this kind of menu"); }

// The new record is stored without disposing of an earlier one, so the object must not hold a
// record yet. When allocation fails the object is left as it was.
MgErr BaseMenu::NewMenu(BaseMenu *menu, ConstPStr title, int32 value, MenuProc proc, int32 procData) {
  UHandle record = nullptr;
  if (const MgErr err = TNewMenuRecord(title, value, &record)) return err;
  menu->mMenu = record;
  const uintptr_t procWord = reinterpret_cast<uintptr_t>(proc);
  std::memcpy(*record + kMROProc, &procWord, 4);
  menu->SetField(kMROProcData, procData);
  return kErrNone;
}

// The copy is finished before the destination's old record is disposed of, so running out of
// memory leaves the destination unchanged.
MgErr BaseMenu::CopyMenu(BaseMenu *source, BaseMenu *destination, int32 value) {
  if (!source || !destination || !source->mMenu) {
    DWarn("NULL pointer(s) in BaseMenu::CopyMenu()");
    return 1;
  }
  // AZHandToHand works in place: the variable goes in as the source's handle and comes back as the
  // duplicate's, items included.
  UHandle copy = source->mMenu;
  if (AZHandToHand(&copy) != kErrNone || !copy) return kErrMemFull;
  // The copy owns its own font reference; the hook block, the attachments
  // and the path stay with the source (sharing them would free them twice).
  uInt8 *p = *copy;
  int32 font = 0;
  std::memcpy(&font, p + kMROFont, 4);
  font = TDupFont(font);
  std::memcpy(p + kMROFont, &font, 4);
  // The window and open submenu are cleared as well, since they describe the source while it is
  // shown and not the copy.
  for (const int32 offset : {kMROHook, kMROAttachment1, kMROAttachment2, kMROPath, kMROWindow, kMROOpenSubmenu}) {
    std::memset(p + offset, 0, 4);
  }
  std::memcpy(p + kMROValue, &value, 4);
  if (destination->mMenu) {
    DisposeMenuOwned(destination->mMenu);
    (void)AZDisposeHandle(destination->mMenu);
  }
  destination->mMenu = copy;
  return kErrNone;
}

// The handle is dereferenced afresh on each call because the record can move. Without a record the
// field reads as 0, and SetField does nothing.
int32 BaseMenu::GetField(int32 offset) const {
  int32 v = 0;
  if (mMenu) std::memcpy(&v, *mMenu + offset, 4);
  return v;
}

void BaseMenu::SetField(int32 offset, int32 value) {
  if (mMenu) std::memcpy(*mMenu + offset, &value, 4);
}

uInt8 BaseMenu::GetByte(int32 offset) const { return mMenu ? (*mMenu)[offset] : 0; }

void BaseMenu::SetByte(int32 offset, uInt8 value) {
  if (mMenu) (*mMenu)[offset] = value;
}

Rect BaseMenu::GetRect(int32 offset) const {
  Rect r{};
  if (mMenu) std::memcpy(&r, *mMenu + offset, sizeof r);
  return r;
}

void BaseMenu::SetRect(int32 offset, const Rect &r) {
  if (mMenu) std::memcpy(*mMenu + offset, &r, sizeof r);
}

// Depends on the title's length: an empty title gives 137, rounded to 140, and a four-character
// one gives 144. Changing the title's length in place would therefore misplace the items.
int32 BaseMenu::ItemAreaOffset() const { return mMenu ? AlignMenu4(kMROTitle + 1 + (*mMenu)[kMROTitle]) : 0; }

// The pointer leads into a relocatable block, so don't keep it across anything that may move or
// resize the record.
UPtr BaseMenu::FirstItem() const { return mMenu ? *mMenu + ItemAreaOffset() : nullptr; }

// Returns 0 without a record or procedure, which a caller can't tell from a procedure that answers
// 0.
int32 BaseMenu::SendMessage(WEventRec *message) {
  if (!mMenu) return 0;
  uintptr_t word = 0;
  std::memcpy(&word, *mMenu + kMROProc, 4);
  MenuProc proc = reinterpret_cast<MenuProc>(word);
  return proc ? proc(message, reinterpret_cast<intptr_t>(this)) : 0;
}

// The bounds are not cleared here, so a menu that was already measured keeps its old size until it
// is measured again.
void BaseMenu::SetFont(FontIndex font) {
  if (!mMenu) return;
  // The old font is released only after the new one is made, so passing the menu's own font works.
  const int32 old = GetField(kMROFont);
  // Very tall fonts are taken at size 48.
  const FontIndex made = LineHeightOf(font) >= 49 ? TModifyFont(font, nullptr, 48, 0, 0, kFontSetSize)
                                                  : TModifyFont(font, nullptr, 0, 0, 0, 0);
  TDisposeFont(old);
  SetField(kMROFont, made);
  SetField(kMROLineHeight, LineHeightOf(made));
}

// A zero leaves that dimension to the menu procedure, because Measure applies only non-zero sizes.
void BaseMenu::SetFixedSize(int32 width, int32 height) {
  SetField(kMROFixedWidth, width);
  SetField(kMROFixedHeight, height);
}

void BaseMenu::Measure() {
  if (!mMenu) return;
  WEventRec m;
  ClearMessage(&m, kMenuMeasure);
  (void)SendMessage(&m);
  Rect b = GetRect(kMROBounds);
  // Fixed sizes are applied after the procedure has answered, so they win over its result. With
  // top 10 and a fixed height of 200, bottom becomes 210.
  if (const int32 h = GetField(kMROFixedHeight)) b.bottom = int16(b.top + h);
  if (const int32 w = GetField(kMROFixedWidth)) b.right = int16(b.left + w);
  SetRect(kMROBounds, b);
}

// Empty bounds mark the menu as unmeasured, which makes NeedsLimit measure it again.
void BaseMenu::ClearBounds() { SetRect(kMROBounds, Rect{}); }

void BaseMenu::GetScrollBarRect(Rect *out) const {
  *out = Rect{};
  if (!mMenu || !GetField(kMROScrolling)) return;
  *out = GetRect(kMROBounds);
  // As wide as the bar is drawn: the system's width, at least 8 pixels.
  out->left = int16(out->right - MenuScrollBarWidth());
}

// With line height 16 and half height 384, a row is 18, (384 - 4) / 18 gives 21 rows, and the
// result is 21 * 18 + 4 = 382. A half height of 4 or less leaves only the border, 4.
int32 BaseMenu::LimitedHeight(int32 lineHeight, int32 halfWorkHeight) {
  const int32 row = lineHeight + 2;
  const int32 rows = halfWorkHeight > 4 ? (halfWorkHeight - 4) / row : 0;
  return row * rows + 4;
}

bool BaseMenu::NeedsLimit(Point anchor, int32 *limited) {
  if (!mMenu) return false;
  Rect bounds = GetRect(kMROBounds);
  if (bounds.bottom <= bounds.top) {
    Measure();
    bounds = GetRect(kMROBounds);
  }
  Rect work{};
  WGetWorkArea(anchor, &work);
  const int32 half = (work.bottom - work.top) / 2;
  // A menu of exactly half the work area still fits. *limited is written only when the answer is
  // true.
  if (bounds.bottom - bounds.top <= half) return false;
  if (limited) *limited = LimitedHeight(GetField(kMROLineHeight), half);
  return true;
}

int32 BaseMenu::CountItems() {
  if (!mMenu) {
    DWarn("NULL menu");
    return 0;
  }
  return GetField(kMROItemCount);
}

// The output is emptied first, so item 0 or a missing record gives an empty string. A number past
// the count is not stopped here but goes on to the procedure.
void BaseMenu::GetItemText(int32 item, PStr out) {
  out[0] = 0;
  if (item == 0 || !mMenu) return;
  WEventRec m;
  ClearMessage(&m, kMenuGetItem);
  m.SetI32(kMsgD1, item);
  m.SetPtr(kMsgD2, out);
  (void)SendMessage(&m);
}

int32 BaseMenu::GetItemData(int32 item, UPtr buffer, int32 capacity) {
  if (!mMenu) return 0;
  WEventRec m;
  ClearMessage(&m, kMenuGetItem);
  m.SetI32(kMsgD1, item);
  m.SetI32(kMsgD3, capacity);
  m.SetPtr(kMsgD4, buffer);
  (void)SendMessage(&m);
  // This field carries the capacity in and the procedure's answer out. If the procedure leaves it
  // alone, the capacity itself comes back.
  return m.GetI32(kMsgD3);
}

void BaseMenu::GetItemInfo(int32 item, MenuItemInfo *info) {
  if (!info) return;
  // An item the procedure does not answer for reads as disabled, so FindItemByPrefix skips it.
  std::memset(info, 0, sizeof *info);
  if (!mMenu) return;
  WEventRec m;
  ClearMessage(&m, kMenuGetItem);
  m.SetI32(kMsgD1, item);
  m.SetPtr(kMsgK, info);
  (void)SendMessage(&m);
}

void BaseMenu::ChangeItemEnabling(int32 item, int32 message, const char *name) {
  if (!mMenu) {
    DWarn("NULL menu");
    return;
  }
  const int32 count = GetField(kMROItemCount);
  // -1 means the last item: with 5 items it becomes 5. In an empty menu it becomes 0 and the call
  // ends without a warning.
  if (item == -1) item = count;
  if (item == 0) return;
  if (item < 1 || item > count) {
    DWarn("BaseMenu::%s: %ld out of range [1..%ld]", name, long(item), long(count));
    return;
  }
  WEventRec m;
  ClearMessage(&m, message);
  m.SetI32(kMsgD2, item);
  (void)SendMessage(&m);
}

void BaseMenu::EnableItem(int32 item) { ChangeItemEnabling(item, kMenuEnableItem, "EnableItem"); }

void BaseMenu::DisableItem(int32 item) { ChangeItemEnabling(item, kMenuDisableItem, "DisableItem"); }

void BaseMenu::RemoveItem(int32 item) {
  if (item == 0) return;
  if (!mMenu) {
    DWarn("NULL menu");
    return;
  }
  // Unlike in ChangeItemEnabling, -1 is not the last item here; it is refused with a warning.
  if (item < 0 || item > GetField(kMROItemCount)) {
    DWarn("Trying to remove a menu item (%d) that's out of range", int(item));
    return;
  }
  WEventRec m;
  ClearMessage(&m, kMenuRemoveItem);
  m.SetI32(kMsgD2, item);
  (void)SendMessage(&m);
  ClearBounds();
}

void BaseMenu::MarkItem(int32 item, bool flag) {
  if (item == 0 || !mMenu) return;
  WEventRec m;
  ClearMessage(&m, kMenuMarkItem);
  m.SetI32(kMsgD2, item);
  m.SetI32(kMsgD4, flag ? 1 : 0);
  (void)SendMessage(&m);
}

void BaseMenu::SetItemShortcut(int32 item, int32 character, int32 keyCode, int32 modifiers, int32 advanced) {
  if (item == 0 || !mMenu) return;
  WEventRec m;
  ClearMessage(&m, kMenuSetShortcut);
  m.SetI32(kMsgD2, item);
  m.SetI32(kMsgD5, character);
  m.SetI16(kMsgK, int16(keyCode));
  // Modifiers other than Shift and the menu key are dropped.
  m.SetI32(kMsgD4, modifiers & (kMenuModShift | kMenuModMenuKey));
  m.SetI32(kMsgF2, advanced);
  (void)SendMessage(&m);
}

void BaseMenu::SetItemKey(int32 item, int32 key) {
  if (item == 0 || !mMenu) return;
  WEventRec m;
  ClearMessage(&m, kMenuSetItemKey);
  m.SetI32(kMsgD2, item);
  m.SetI32(kMsgD3, key);
  (void)SendMessage(&m);
}

int32 BaseMenu::DisableMenu() {
  if (!mMenu) return 0;
  // Read before the message is sent, so that the caller gets the state from before the change.
  const int32 was = GetField(kMROEnabled);
  WEventRec m;
  ClearMessage(&m, kMenuDisable);
  (void)SendMessage(&m);
  return was;
}

void BaseMenu::GetHeader(MenuHeader *out) {
  std::memset(out, 0, sizeof *out);
  if (!mMenu) return;
  out->value = GetField(kMROValue);
  out->count = GetField(kMROItemCount);
  out->enabled = GetField(kMROEnabled);
  std::memcpy(out->title, *mMenu + kMROTitle, size_t((*mMenu)[kMROTitle]) + 1);
}

// The character is cut to one byte and upper-cased, so "f" and "F" ask for the same mnemonic. The
// item field counts only when the procedure returns 1.
int32 BaseMenu::FindMnemonic(int32 character) {
  if (!mMenu) return 0;
  WEventRec m;
  ClearMessage(&m, kMenuFindMnemonic);
  m.SetI32(kMsgD5, ToUpper(character & 0xFF) & 0xFF);
  if (SendMessage(&m) != 1) return 0;
  return m.GetI32(kMsgD2);
}

void BaseMenu::GetUserInfo(int32 *a, int32 *b, int32 *c, int32 *d) {
  if (!mMenu) {
    DWarn("Invalid menu to get user info");
    return;
  }
  // A null pointer skips its word, so a caller can read only some of the four. Without a record
  // the outputs keep their old contents.
  int32 *out[4] = {a, b, c, d};
  for (int32 i = 0; i < 4; ++i) {
    if (out[i]) *out[i] = GetField(kMROUserInfo + 4 * i);
  }
}

void BaseMenu::SetUserInfo(const int32 *a, const int32 *b, const int32 *c, const int32 *d) {
  if (!mMenu) {
    DWarn("Invalid menu to set user info");
    return;
  }
  const int32 *in[4] = {a, b, c, d};
  for (int32 i = 0; i < 4; ++i) {
    if (in[i]) SetField(kMROUserInfo + 4 * i, *in[i]);
  }
}

int32 BaseMenu::TypeAhead(const WEventRec *event) {
  // The key event as windows deliver it: modifier word at 24, character
  // (i32) at 28, engine key code (i16) at 32.
  if (!mMenu || event->GetI16(kEvtKeyCode) != kKeyCharacter) return 0;
  const int32 character = event->GetI32(kEvtCharacter) & 0xFF;
  // Tab is not added to the prefix. It searches on from the current item with the prefix already
  // typed.
  if (character == kTab) {
    const bool back = (uInt32(event->GetI32(kEvtModifiers)) & kModShift) != 0;
    return FindItemByPrefix(TypeAheadPrefix(), GetField(kMROCurrentItem), back ? -1 : 1);
  }
  TypeAheadAddChar(uInt8(character), MilliSecs());
  return FindItemByPrefix(TypeAheadPrefix(), 0, 1);
}

// The start item is tested last. With 3 items, start 3 and step 1, the order is 1, 2, 3, so a sole
// match is found again. Start 0 with step -1 begins at item 3.
int32 BaseMenu::FindItemByPrefix(ConstPStr prefix, int32 start, int32 step) {
  if (step != 1 && step != -1) {
    DWarn("BaseMenu::FindItemByPrefix: step %ld is not 1 or -1", long(step));
    step = 1;
  }
  const int32 count = CountItems();
  if (count <= 0) return 0;
  int32 item = start;
  for (int32 n = 0; n < count; ++n) {
    item += step;
    if (item > count) item = 1;
    if (item < 1) item = count;
    MenuItemInfo info;
    GetItemInfo(item, &info);
    if (!info.enabled) continue;
    uInt8 name[256];
    GetItemText(item, name);
    // Names shorter than the prefix can't match, and skipping them keeps the comparison within the
    // name. An empty prefix accepts the first enabled item that has a name.
    if (name[0] == 0 || name[0] < prefix[0]) continue;
    bool same = true;
    for (int32 i = 1; i <= prefix[0] && same; ++i) same = ToUpper(name[i]) == ToUpper(prefix[i]);
    if (same) return item;
  }
  return 0;
}

MenuWindowScope::MenuWindowScope(BaseMenu *menu, const WEventRec *message)
    : menu_(menu), previous_(menu->GetField(kMROWindow)) {
  menu_->SetField(kMROWindow, message->window);
}

// Puts back the earlier window and not 0, so a nested procedure call leaves the outer call's
// window in place. The menu must outlive the scope.
MenuWindowScope::~MenuWindowScope() { menu_->SetField(kMROWindow, previous_); }

// The event is queued and a failure to post it is ignored, so callers can't rely on its arrival.
void PostMenuItemHilited(int32 value, int32 item) {
  WEventRec e{};
  e.kind = kMenuItemHilited;
  e.window = kRootWindow;
  e.source = 1;
  e.SetI32(kMsgD1, value);
  e.SetI32(kMsgD2, item);
  (void)WPostEvent(&e, 0, 0);
}

// Sent and not posted, because the caller needs the window's answer as the return value.
int32 MSendMenuSetupEvent(WindHandle window) {
  WEventRec m;
  ClearMessage(&m, kMenuSetup);
  m.window = window;
  m.source = 1;
  return WSendEvent(&m);
}
