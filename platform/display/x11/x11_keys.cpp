#include "platform/display/x11/x11_keys.h"

#include <X11/keysym.h>

#include "platform/window/window.h"

namespace platform::x11 {
namespace {
struct KeysymKey {
  KeySym keysym;
  uint32_t virtualKey;
};

// Keysyms that are not letters, digits or function keys.
constexpr KeysymKey kKeysymKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_End, VK_END},
    {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Separator, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
};

uint32_t VirtualKeyOf(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return uint32_t('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return uint32_t(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return uint32_t(keysym);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VK_NUMPAD0 + uint32_t(keysym - XK_KP_0);
  if (keysym >= XK_F1 && keysym <= XK_F12) return VK_F1 + uint32_t(keysym - XK_F1);
  for (const KeysymKey &k : kKeysymKeys)
    if (k.keysym == keysym) return k.virtualKey;
  return 0;
}

struct PlacedKey {
  uint32_t scanCode;
  uint32_t virtualKey;
};

// The keys of the main block that are not letters, named by their place
// (as on a US keyboard) when their keysym names none: the digits of a
// layout that types punctuation with them unshifted, say.
constexpr PlacedKey kPlacedKeys[] = {
    {0x02, '1'},          {0x03, '2'},         {0x04, '3'},      {0x05, '4'},          {0x06, '5'},
    {0x07, '6'},          {0x08, '7'},         {0x09, '8'},      {0x0A, '9'},          {0x0B, '0'},
    {0x0C, VK_OEM_MINUS}, {0x0D, VK_OEM_PLUS}, {0x1A, VK_OEM_4}, {0x1B, VK_OEM_6},     {0x27, VK_OEM_1},
    {0x28, VK_OEM_7},     {0x29, VK_OEM_3},    {0x2B, VK_OEM_5}, {0x33, VK_OEM_COMMA}, {0x34, VK_OEM_PERIOD},
    {0x35, VK_OEM_2},
};

struct ExtendedKey {
  unsigned kernelKey;
  uint32_t scanCode;
};

// The kernel's numbers past the main block, and the scan codes (with the
// extended prefix) of the PC keys they are.
constexpr ExtendedKey kExtendedKeys[] = {
    {96, 0x1C},   // keypad Enter
    {97, 0x1D},   // right Control
    {98, 0x35},   // keypad /
    {99, 0x37},   // Print Screen
    {100, 0x38},  // right Alt
    {102, 0x47},  // Home
    {103, 0x48},  // Up
    {104, 0x49},  // Page Up
    {105, 0x4B},  // Left
    {106, 0x4D},  // Right
    {107, 0x4F},  // End
    {108, 0x50},  // Down
    {109, 0x51},  // Page Down
    {110, 0x52},  // Insert
    {111, 0x53},  // Delete
    {125, 0x5B},  // left logo key
    {126, 0x5C},  // right logo key
    {127, 0x5D},  // menu key
};

constexpr unsigned kEvdevOffset = 8;
constexpr unsigned kLastMainBlockKey = 88;  // F12
constexpr unsigned kPauseKey = 119;
constexpr uint32_t kPauseScanCode = 0x45;
}  // namespace

bool OnKeypad(KeySym keysym) { return keysym >= XK_KP_Space && keysym <= XK_KP_Equal; }

KeyCodes KeyFromX(unsigned keycode, KeySym unshifted, KeySym typed) {
  KeyCodes key{VirtualKeyOf(OnKeypad(unshifted) ? typed : unshifted), 0, false};
  if (keycode < kEvdevOffset) return key;
  const unsigned kernelKey = keycode - kEvdevOffset;
  if (kernelKey >= 1 && kernelKey <= kLastMainBlockKey) {
    key.scanCode = kernelKey;
  } else if (kernelKey == kPauseKey) {
    key.scanCode = kPauseScanCode;
  } else {
    for (const ExtendedKey &e : kExtendedKeys) {
      if (e.kernelKey == kernelKey) {
        key.scanCode = e.scanCode;
        key.extended = true;
      }
    }
  }
  if (!key.virtualKey && !key.extended) {
    for (const PlacedKey &placed : kPlacedKeys)
      if (placed.scanCode == key.scanCode) key.virtualKey = placed.virtualKey;
  }
  return key;
}
}  // namespace platform::x11
