// BaseMenu: a menu object holding one relocatable menu record. The record
// starts with the menu procedure, which answers the menu messages (-101 to
// -121) for its kind of menu (list menus, palette menus) and is the event
// procedure of the menu's window while it is shown. Everything here works
// through those messages and does not depend on the kind.
#pragma once

#include "zr/events.h"
#include "zr/fonts.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/types.h"

class BaseMenu;
// A menu procedure: (message or window event, the BaseMenu) -> result.
typedef int32 (*MenuProc)(WEventRec *message, intptr_t menu);

// The menu record (one AZ handle): fields at these byte offsets.
enum : int32 {
  kMROProc = 0,
  kMROProcData = 4,
  kMROBounds = 12,  // Rect
  kMROMinWidth = 20,
  kMROFixedHeight = 24,
  kMROFixedWidth = 28,
  kMROScrolling = 32,
  kMROFont = 36,
  kMROLineHeight = 40,
  kMROWindow = 44,
  kMROItemCount = 48,
  kMROIconSize = 52,
  kMROValue = 56,
  kMROUserInfo = 60,  // four words
  kMROHook = 76,
  kMROLaunchRect = 80,  // Rect in global coordinates
  kMROEnabled = 88,
  kMROOpenSubmenu = 92,
  kMROVisibleRows = 100,
  kMROFirstVisible = 104,
  kMROCurrentItem = 108,
  kMROConfirmed = 112,  // u8
  kMROOpensLeft = 113,  // u8
  kMROMenuBar = 114,    // u8
  kMROPaletteFlag = 116,
  kMROAttachment1 = 124,
  kMROAttachment2 = 128,
  kMROPath = 132,
  kMROTitle = 136,  // Pascal string; the items start at the next multiple of 4
};

// Menu messages (WEventRec kinds) and the window events of menus.
enum : int32 {
  kMenuMeasure = -101,
  kMenuDisableItem = -103,
  kMenuEnableItem = -104,
  kMenuMarkItem = -105,
  kMenuSetup = -106,
  kMenuSetShortcut = -107,
  kMenuFindShortcut = -108,
  kMenuRemoveItem = -109,
  kMenuFindMnemonic = -110,
  kMenuGetItem = -111,
  kMenuDisable = -112,
  kMenuEnable = -113,
  kMenuSubmenuOffset = -114,
  kMenuSetItemKey = -115,
  kMenuItemHilited = -116,
  kMenuGetItemRect = -117,
  kMenuDeleteItem = -120,
  kMenuExpandAdvanced = -121,
};
// Window events of menus and of the tracking loop.
enum : int32 {
  kEvtMenuChoice = 23,  // d1 value, d2 item, d3 item key
  kEvtMenuKey = 24,
  kEvtMenuTrack = 25,
};
// Byte offsets in a WEventRec of the fields menu messages use.
enum : int32 {
  kMsgD1 = 16,
  kMsgD2 = 20,
  kMsgD3 = 24,
  kMsgD4 = 28,
  kMsgD5 = 32,
  kMsgK = 36,  // i16; k and v together hold a pointer for -111
  kMsgV = 38,  // i16
  kMsgX = 40,  // i16
  kMsgF1 = 42,
  kMsgF2 = 46,
};

// What kMenuGetItem tells of an item (cleared before each query).
struct MenuItemInfo {
  int32 enabled;
  int32 mark;
  BaseMenu *submenu;
  int32 key;
  int32 shortcutChar;
  int32 shortcutModifiers;
  int16 shortcutKeyCode;
};

// A menu's header: value, item count, enabled flag and title.
struct MenuHeader {
  int32 value;
  int32 count;
  int32 enabled;
  uInt8 title[256];
};

// Allocates a zero-filled record with the title, value, enabled = 1 and a
// reference to the system font with its line height: 0, or 2 without
// memory.
[[nodiscard]] MgErr TNewMenuRecord(ConstPStr title, int32 value, UHandle *record);

class BaseMenu {
 public:
  explicit BaseMenu(UHandle record = nullptr) : mMenu(record) {}
  virtual ~BaseMenu();
  BaseMenu(const BaseMenu &) = delete;
  BaseMenu &operator=(const BaseMenu &) = delete;

  virtual int32 GetValue();
  virtual void Empty();

  // Makes the menu's record: 0, or 2 without memory.
  [[nodiscard]] static MgErr NewMenu(BaseMenu *menu, ConstPStr title, int32 value, MenuProc proc, int32 procData);
  // The source's record duplicated into the destination with a new value:
  // 0, 1 for a null object, 2 without memory.
  [[nodiscard]] static MgErr CopyMenu(BaseMenu *source, BaseMenu *destination, int32 value);

  UHandle Record() const { return mMenu; }
  int32 GetField(int32 offset) const;
  void SetField(int32 offset, int32 value);
  uInt8 GetByte(int32 offset) const;
  void SetByte(int32 offset, uInt8 value);
  Rect GetRect(int32 offset) const;
  void SetRect(int32 offset, const Rect &r);
  // The first byte of the item area.
  UPtr FirstItem() const;
  int32 ItemAreaOffset() const;

  // Sends a menu message to the procedure (window 0 unless set): its result.
  int32 SendMessage(WEventRec *message);

  void SetFont(FontIndex font);
  void SetWidth(int32 width) { SetField(kMROMinWidth, width); }
  void SetFixedSize(int32 width, int32 height);
  void SetScrolling(int32 flag) { SetField(kMROScrolling, flag); }
  void Measure();
  void ClearBounds();
  void GetScrollBarRect(Rect *out) const;

  // The height of a menu cut to fit half the work area: whole rows of
  // line height + 2 and 4 pixels of border.
  static int32 LimitedHeight(int32 lineHeight, int32 halfWorkHeight);
  // Whether the measured menu is taller than half the work area of the
  // monitor under the anchor point (global); the limited height goes to
  // *limited when it is.
  bool NeedsLimit(Point anchor, int32 *limited);

  int32 CountItems();
  void GetItemText(int32 item, PStr out);
  int32 GetItemData(int32 item, UPtr buffer, int32 capacity);
  void GetItemInfo(int32 item, MenuItemInfo *info);
  void EnableItem(int32 item);
  void DisableItem(int32 item);
  void RemoveItem(int32 item);
  void MarkItem(int32 item, bool flag);
  void SetItemShortcut(int32 item, int32 character, int32 keyCode, int32 modifiers, int32 advanced);
  void SetItemKey(int32 item, int32 key);
  int32 DisableMenu();
  void GetHeader(MenuHeader *out);
  int32 FindMnemonic(int32 character);
  void GetUserInfo(int32 *a, int32 *b, int32 *c, int32 *d);
  void SetUserInfo(const int32 *a, const int32 *b, const int32 *c, const int32 *d);

  // Pops the menu up at the launch rect (local to the current port
  // window) and tracks it: 1 with the chosen menu value and item when both
  // are non-zero, else 0 with both 0. The initial item (0 none) is shown
  // over the launch rect.
  int32 PopUp(const Rect *launchRect, int32 *value, int32 *item, int32 placement, int32 initialItem, int32 reserved,
              int32 *currentItem, int32 valueToWatch);
  int32 PopUpAtPoint(Point point, int32 *value, int32 *item, int32 placement, int32 initialItem, int32 reserved,
                     int32 *currentItem, int32 valueToWatch);
  // PopUp with a menu taller than half the work area cut to it and shown
  // as a scrolling list for the length of the pop-up.
  int32 PopUpLimited(const Rect *launchRect, int32 *value, int32 *item, int32 placement, int32 initialItem,
                     int32 reserved, int32 *currentItem, int32 valueToWatch);

  // Type-ahead for a character key event: Tab and Shift+Tab step through
  // the items matching the prefix from the current item; any other
  // character extends (or after a pause restarts) the prefix and searches
  // from item 1. The item found, or 0.
  int32 TypeAhead(const WEventRec *event);
  // The next enabled item with a name that starts with the prefix (any
  // case), stepping by +1 or -1 from the item after start with wrapping;
  // 0 after a full round.
  int32 FindItemByPrefix(ConstPStr prefix, int32 start, int32 step);

 protected:
  UHandle mMenu;

 private:
  void ChangeItemEnabling(int32 item, int32 message, const char *name);
};

// Sets the record's window field to the message's window for the length
// of one call of a menu procedure, and restores it after.
class MenuWindowScope {
 public:
  MenuWindowScope(BaseMenu *menu, const WEventRec *message);
  ~MenuWindowScope();

 private:
  BaseMenu *menu_;
  int32 previous_;
};

// Posts kMenuItemHilited to the root window: the menu's value and its new
// current item.
void PostMenuItemHilited(int32 value, int32 item);

// Sends kMenuSetup to the window (synchronously): the window's answer.
int32 MSendMenuSetupEvent(WindHandle window);
