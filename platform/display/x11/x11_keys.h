// X keys as the window layer knows them: a virtual-key code from the
// keysym (our own table), and the PC scan code and extended flag from the
// keycode. Keycodes are taken as the evdev numbering that X servers on
// Linux use (the kernel's key number plus 8); the kernel numbers the main
// block of keys by their PC scan codes.
#pragma once

#include <X11/X.h>

#include <cstdint>

namespace platform::x11 {
// A key whose keysym names no virtual key (a layout's own letter, say) is
// named by its place when it lies in the main block: the US key there.
struct KeyCodes {
  uint32_t virtualKey;  // 0: the keysym names no key we report
  uint32_t scanCode;    // 0 when the keycode has none
  bool extended;
};

// The key of the keycode: `unshifted` is its keysym of the first group and
// level, `typed` the one the modifiers chose (they differ on the keypad,
// which follows Num Lock).
KeyCodes KeyFromX(unsigned keycode, KeySym unshifted, KeySym typed);
// Whether the keysym is of the keypad.
bool OnKeypad(KeySym keysym);
}  // namespace platform::x11
