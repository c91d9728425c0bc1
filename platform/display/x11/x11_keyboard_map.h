// The other way round from the keys: which key and shift state type a
// character on the server's keyboard, read from its keyboard map.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>

namespace platform::x11 {
// Each character (UTF-16) that a key of the first group types, with the
// virtual key in the low byte and the shift keys in the high byte (1
// Shift, 2 Control, 6 Control and Alt for the third level); of several
// ways, the one with fewer shift keys, then the lower keycode. Keys of the
// keypad are left out: they type nothing the main keyboard does not.
std::map<char16_t, int16_t> ReadKeyboardMap(::Display *display);
}  // namespace platform::x11
