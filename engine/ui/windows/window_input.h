// Keyboard and mouse input as engine events: the key tables, the modifier
// word, the translation of key, character and key-up messages, held keys,
// click counting, the wheel and the points of input events. Shared by the
// document window procedure and the tracking loop. Main thread only.
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"

// Engine key codes (offset 32 of key events).
enum : int32 {
  kKeyClear = 1,
  kKeyReturn = 2,
  kKeyCancel = 3,
  kKeyUp = 4,
  kKeyDown = 5,
  kKeyLeft = 6,
  kKeyRight = 7,
  kKeyInsert = 8,
  kKeyDelete = 9,
  kKeyHome = 10,
  kKeyEnd = 11,
  kKeyPageUp = 12,
  kKeyPageDown = 13,
  kKeyF1 = 15,
  kKeyF10 = 24,
  kKeyF12 = 26,
  kKeyCharacter = 27,
  kKeyWideCharacter = 28,
  kKeyDoubleByteCharacter = 29,
  kKeyMenu = 37,
  kKeyEscape = 45,
  kKeyShift = 46,
  kKeyControl = 47,
  kKeyAlt = 48,
  kKeyCapsLock = 51,
  kKeyNumLock = 52,
  kKeyPause = 53,
  kKeyScrollLock = 54,
  kKeyImeComposition = 55,
};
// Codes 46 to 50 are modifier keys.
inline bool IsModifierKeyCode(int32 code) { return code >= kKeyShift && code <= 50; }

// Modifier word bits (offset 24 of input events).
enum : int32 {
  kModShift = 0x2,
  kModCapsLock = 0x4,
  kModControl = 0x31,
  kModControlBit = 0x10,  // tested alone by the key translation
  kModControlLetter = 0x20,
  kModAlt = 0x40,
  kModKeypad = 0x80,
  kModRepeat = 0x200,
  kModLeftButton = 0x400,
  kModDoubleClick = 0x800,
  kModTripleClick = 0x1000,
  kModMiddleButton = 0x2000,
  kModRightButton = 0x4000,
};

// Offsets of the input layout.
constexpr int32 kEvtLocalPoint = 16;
constexpr int32 kEvtGlobalPoint = 20;
constexpr int32 kEvtModifiers = 24;
constexpr int32 kEvtButton = 28;      // i16: 1 left, 2 right
constexpr int32 kEvtCharacter = 28;   // i32
constexpr int32 kEvtKeyCode = 32;     // i16
constexpr int32 kEvtScanCode = 34;    // i16
constexpr int32 kEvtWheelDelta = 30;  // f32, notches

// Fills the key tables from the keyboard layout; at the window system's
// start and when the input language changes.
void WBuildKeyTable(void);
// The modifier word of the keyboard and buttons as they are now.
int32 WGetModifiers(void);
// Translate WM_KEYDOWN, WM_CHAR (or WM_SYSCHAR) and WM_KEYUP into the
// event; the first two answer 1 when they made one.
int32 WTranslateKeyDown(intptr_t lParam, uInt32 virtualKey, WEventRec *event);
int32 WTranslateChar(intptr_t lParam, uInt32 character, WEventRec *event);
void WTranslateKeyUp(intptr_t lParam, uInt32 virtualKey, WEventRec *event);
// 7 (auto-key) for a key event of the held key, else 6.
int32 WKeyEventKind(int16 scanCode);
// Clears the flag by which a key-down that made an event swallows the
// character message that follows it.
void WClearKeySuppression(void);
// Held keys: a key-down or character event made is noted (unless it is
// the held key again), a key-up releases it.
void WNoteHeldKey(const WEventRec *event);
void WReleaseHeldKey(const WEventRec *keyUp);
// A single-byte IME character forgets every held key.
void WForgetHeldKeys(void);

// The click bits of a button-down (1 left, 2 right) at the message time
// and global point: 0x400, 0xC00 for an even click of a series, 0x1000
// added from the third.
int32 WClickCount(uInt32 messageTime, Point global, int32 button);
// True when the last button-down was an even click of its series: the
// button-up that follows carries 0x800.
bool WDoubleClickPending(void);

// 1 when the click-through setting is on: a click on an inactive window
// reaches it and activates it.
bool WClickThrough(void);
// 1 while the input method shows its candidate list.
int32 WCandidateListOpen(void);

// The points of an input event: with a message point (client coordinates
// of the window's OS window, or global for the wheel kind) it becomes the
// last global mouse point; offset 20 gets the last global point, offset
// 16 the same in the window's local coordinates, which is answered and
// becomes the last local mouse point.
Point WFillEventPoints(WindHandle window, WEventRec *event, const Point *messagePoint);
// The last local mouse point, and whether a move to it brings nothing new.
Point WLastLocalMousePoint(void);
// The wheel event's delta: the message's distance (120 a notch) in notches.
void WSetWheelDelta(WEventRec *event, int32 distance);
