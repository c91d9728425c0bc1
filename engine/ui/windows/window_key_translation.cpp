// Key messages as engine key events. Two tables (unshifted and shifted),
// indexed by virtual key, give each key its character and engine key code;
// keys that type characters by the layout make no event on key-down, and
// their character message brings the event instead. A key-down that made
// an event swallows the character message that follows it.
#include "platform/window/window.h"
#include "ui/windows/window_input.h"

namespace {
struct KeyEntry {
  uInt8 character;
  uInt8 code;
};
KeyEntry gKeyTable[2][256];

// Set when a key-down made an event: the character message it brings is
// not an event of its own.
int32 gSuppressChar;
// The next character came from the numeric keypad.
int32 gKeypadChar;
// Held keys: how many key-downs are held and the scan code of the last
// one (-1 when none), which marks its repeats.
uInt8 gHeldCount;
int32 gHeldScan = -1;

constexpr uInt32 kVkClear = 0x0C, kVkReturn = 0x0D, kVkPageUp = 0x21, kVkDownArrow = 0x28, kVkInsert = 0x2D,
                 kVkDelete = 0x2E, kVkKeypadFirst = 0x60, kVkKeypadLast = 0x6F, kVkNumLock = 0x90;

constexpr struct {
  uInt8 virtualKey, code;
} kFixedKeys[] = {
    {0x0D, kKeyReturn},     {0x03, kKeyCancel},   {0x0C, kKeyClear},    {0x2D, kKeyInsert}, {0x24, kKeyHome},
    {0x23, kKeyEnd},        {0x21, kKeyPageUp},   {0x22, kKeyPageDown}, {0x2E, kKeyDelete}, {0x1B, kKeyEscape},
    {0x25, kKeyLeft},       {0x26, kKeyUp},       {0x27, kKeyRight},    {0x28, kKeyDown},   {0x10, kKeyShift},
    {0x11, kKeyControl},    {0x14, kKeyCapsLock}, {0x90, kKeyNumLock},  {0x12, kKeyAlt},    {0x13, kKeyPause},
    {0x91, kKeyScrollLock},
};

constexpr struct {
  uInt8 virtualKey, character;
} kCharacterKeys[] = {
    {0x09, '\t'}, {0x08, '\b'}, {0x20, ' '}, {0x60, '0'}, {0x61, '1'}, {0x62, '2'},
    {0x63, '3'},  {0x64, '4'},  {0x65, '5'}, {0x66, '6'}, {0x67, '7'}, {0x68, '8'},
    {0x69, '9'},  {0x6A, '*'},  {0x6B, '+'}, {0x6D, '-'}, {0x6E, '.'}, {0x6F, '/'},
};

bool IsDown(uInt32 virtualKey) { return (platform::GetKeyState(int(virtualKey)) & 0x8000) != 0; }

int32 RepeatCount(intptr_t lParam) { return int32(lParam & 0xFFFF); }
int16 ScanCode(intptr_t lParam) { return int16((lParam >> 16) & 0xFF); }
bool Extended(intptr_t lParam) { return (lParam >> 24) & 1; }
bool AltContext(intptr_t lParam) { return (lParam >> 29) & 1; }
bool IsKeypadKey(uInt32 virtualKey) { return virtualKey >= kVkKeypadFirst && virtualKey <= kVkKeypadLast; }

const KeyEntry &EntryFor(uInt32 virtualKey, int32 modifiers) {
  return gKeyTable[(modifiers & kModShift) ? 1 : 0][virtualKey & 0xFF];
}

// Keys of the keypad that also stand elsewhere: Return with the extended
// bit, and the navigation keys without it.
bool KeypadNavigation(uInt32 virtualKey, intptr_t lParam) {
  if (virtualKey == kVkReturn) return Extended(lParam);
  const bool navigation = virtualKey == kVkClear || (virtualKey >= kVkPageUp && virtualKey <= kVkDownArrow) ||
                          virtualKey == kVkInsert || virtualKey == kVkDelete;
  return navigation && !Extended(lParam);
}

void FillKeyEvent(WEventRec *event, int32 kind, int32 modifiers, int32 character, int32 code, int16 scan) {
  event->kind = kind;
  event->SetI32(kEvtModifiers, modifiers);
  event->SetI32(kEvtCharacter, character);
  event->SetI16(kEvtKeyCode, int16(code));
  event->SetI16(kEvtScanCode, scan);
}
}  // namespace

void WBuildKeyTable(void) {
  for (auto &table : gKeyTable)
    for (KeyEntry &entry : table) entry = KeyEntry{0, 0};
  // Punctuation and digits go where the layout types them.
  for (int c = 0x21; c <= 0x7E; ++c) {
    if ((c > 0x40 && c < 0x5B) || (c > 0x60 && c < 0x7B)) continue;
    const int16 scan = platform::VkKeyScanA(char(c));
    if (scan < 0 || scan > 511) continue;
    gKeyTable[scan >> 8][scan & 0xFF] = KeyEntry{uInt8(c), kKeyCharacter};
  }
  for (auto &table : gKeyTable) {
    for (const auto &key : kFixedKeys) table[key.virtualKey] = KeyEntry{0, key.code};
    for (int32 f = 0; f < 12; ++f) table[0x70 + f] = KeyEntry{0, uInt8(kKeyF1 + f)};
    for (const auto &key : kCharacterKeys) table[key.virtualKey] = KeyEntry{key.character, kKeyCharacter};
  }
}

int32 WGetModifiers(void) {
  int32 modifiers = 0;
  if (IsDown(platform::VK_SHIFT)) modifiers |= kModShift;
  if (platform::GetKeyState(int(platform::VK_CAPITAL)) & 1) modifiers |= kModCapsLock;
  if (IsDown(platform::VK_CONTROL)) modifiers |= kModControl;
  if (IsDown(platform::VK_LBUTTON)) modifiers |= kModLeftButton;
  if (IsDown(platform::VK_MBUTTON)) modifiers |= kModMiddleButton;
  if (IsDown(platform::VK_RBUTTON)) modifiers |= kModRightButton;
  if (IsDown(platform::VK_MENU)) modifiers |= kModAlt;
  return modifiers;
}

int32 WKeyEventKind(int16 scanCode) { return gHeldCount && scanCode == gHeldScan ? kEvtKeyRepeat : kEvtKeyDown; }

int32 WTranslateKeyDown(intptr_t lParam, uInt32 virtualKey, WEventRec *event) {
  int32 modifiers = WGetModifiers();
  const KeyEntry &entry = EntryFor(virtualKey, modifiers);
  // Keys that type characters bring their event with the character
  // message, unless Control is down.
  if (entry.code == 0 || (entry.code == kKeyCharacter && !(modifiers & kModControlBit))) {
    if (IsKeypadKey(virtualKey)) gKeypadChar = 1;
    return 0;
  }
  if (RepeatCount(lParam) != 1) modifiers |= kModRepeat;
  if (KeypadNavigation(virtualKey, lParam) || virtualKey == kVkNumLock) modifiers |= kModKeypad;
  const int16 scan = ScanCode(lParam);
  FillKeyEvent(event, WKeyEventKind(scan), modifiers, entry.character, entry.code, scan);
  gSuppressChar = 1;
  // With Alt the character comes as a system character (a menu key).
  if (AltContext(lParam) && entry.code == kKeyCharacter) {
    gSuppressChar = 0;
    return 0;
  }
  return 1;
}

int32 WTranslateChar(intptr_t lParam, uInt32 character, WEventRec *event) {
  if (gSuppressChar) {
    gSuppressChar = 0;
    return 0;
  }
  int32 modifiers = WGetModifiers();
  if (gKeypadChar) modifiers |= kModKeypad;
  gKeypadChar = 0;
  if (RepeatCount(lParam) != 1) modifiers |= kModRepeat;
  int32 code = character > 255 ? kKeyWideCharacter : kKeyCharacter;
  int32 shown = int32(character);
  if (character == '\r' && Extended(lParam)) code = kKeyReturn, shown = 0;
  // Control letters come as 1 to 26: the event carries the letter.
  if ((modifiers & kModControlLetter) && code == kKeyCharacter && shown >= 1 && shown <= 26)
    shown |= (modifiers & kModShift) ? 0x40 : 0x60;
  const int16 scan = ScanCode(lParam);
  FillKeyEvent(event, WKeyEventKind(scan), modifiers, shown, code, scan);
  return 1;
}

void WTranslateKeyUp(intptr_t lParam, uInt32 virtualKey, WEventRec *event) {
  int32 modifiers = WGetModifiers();
  const KeyEntry &entry = EntryFor(virtualKey, modifiers);
  const bool typing = entry.code == 0 || entry.code == kKeyCharacter;
  if (typing ? IsKeypadKey(virtualKey) : KeypadNavigation(virtualKey, lParam)) modifiers |= kModKeypad;
  FillKeyEvent(event, kEvtKeyUp, modifiers, 0, entry.code, ScanCode(lParam));
  gSuppressChar = 0;
}

void WClearKeySuppression(void) { gSuppressChar = 0; }

void WNoteHeldKey(const WEventRec *event) {
  const int16 scan = event->GetI16(kEvtScanCode);
  if (gHeldCount && scan == gHeldScan) return;
  if (gHeldCount < 255) ++gHeldCount;
  gHeldScan = scan;
}

void WReleaseHeldKey(const WEventRec *keyUp) {
  if (gHeldCount) --gHeldCount;
  if (keyUp->GetI16(kEvtScanCode) == gHeldScan) gHeldScan = -1;
}

void WForgetHeldKeys(void) {
  gHeldCount = 0;
  gHeldScan = -1;
}
