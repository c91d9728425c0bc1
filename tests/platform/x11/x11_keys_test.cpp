// X keys as the window layer knows them: the virtual key from the keysym,
// the PC scan code and extended flag from the evdev keycode, the keypad
// following Num Lock, and keys of no known keysym named by their place.
#include <gtest/gtest.h>
// clang-format off
#include <X11/keysym.h>
// clang-format on

#include "platform/display/x11/x11_keys.h"
#include "platform/window/window.h"

namespace x11_keys_test {
using namespace platform;

TEST(X11KeysTest, KeycodesAndKeysymsGiveTheKeys) {
  const struct {
    const char *what;
    unsigned keycode;
    KeySym unshifted, typed;
    uint32_t virtualKey, scanCode;
    bool extended;
  } kCases[] = {
      {"a", 38, XK_a, XK_A, 'A', 0x1E, false},
      {"1", 10, XK_1, XK_exclam, '1', 0x02, false},
      {"Escape", 9, XK_Escape, XK_Escape, VK_ESCAPE, 0x01, false},
      {"left Shift", 50, XK_Shift_L, XK_Shift_L, VK_SHIFT, 0x2A, false},
      {"left Control", 37, XK_Control_L, XK_Control_L, VK_CONTROL, 0x1D, false},
      {"right Control", 105, XK_Control_R, XK_Control_R, VK_CONTROL, 0x1D, true},
      {"right Alt", 108, XK_Alt_R, XK_Alt_R, VK_MENU, 0x38, true},
      {"F12", 96, XK_F12, XK_F12, VK_F1 + 11, 0x58, false},
      {"Up", 111, XK_Up, XK_Up, VK_UP, 0x48, true},
      {"Delete", 119, XK_Delete, XK_Delete, VK_DELETE, 0x53, true},
      {"keypad Enter", 104, XK_KP_Enter, XK_KP_Enter, VK_RETURN, 0x1C, true},
      {"keypad / ", 106, XK_KP_Divide, XK_KP_Divide, VK_DIVIDE, 0x35, true},
      {"keypad 7, Num Lock on", 79, XK_KP_Home, XK_KP_7, VK_NUMPAD0 + 7, 0x47, false},
      {"keypad 7, Num Lock off", 79, XK_KP_Home, XK_KP_Home, VK_HOME, 0x47, false},
      {"Pause", 127, XK_Pause, XK_Pause, VK_PAUSE, 0x45, false},
      // A layout's own letter on the key of ";" is that key.
      {"odiaeresis", 47, XK_odiaeresis, XK_odiaeresis, VK_OEM_1, 0x27, false},
      {"eacute on the 2 key", 11, XK_eacute, XK_2, '2', 0x03, false},
      // No keysym we know and no place in the main block: not reported.
      {"XF86AudioMute", 121, 0x1008FF12, 0x1008FF12, 0, 0, false},
      {"a keycode under 8", 5, XK_a, XK_a, 'A', 0, false},
  };
  for (const auto &c : kCases) {
    const x11::KeyCodes key = x11::KeyFromX(c.keycode, c.unshifted, c.typed);
    EXPECT_EQ(key.virtualKey, c.virtualKey) << c.what;
    EXPECT_EQ(key.scanCode, c.scanCode) << c.what;
    EXPECT_EQ(key.extended, c.extended) << c.what;
  }
}
}  // namespace x11_keys_test
