#include "platform/display/x11/x11_keyboard_map.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/display/x11/x11_keys.h"

namespace platform::x11 {
namespace {
// The character a keysym types; 0 for none (or one past UTF-16's first
// plane).
char16_t CharacterOf(KeySym keysym) {
  switch (keysym) {
    case XK_BackSpace: return u'\b';
    case XK_Tab: return u'\t';
    case XK_Return: return u'\r';
    case XK_Escape: return 0x1B;
    default: break;
  }
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return char16_t(keysym);
  // Keysyms of Unicode characters carry them under 0x01000000.
  if (keysym >= 0x01000100 && keysym <= 0x0100FFFF) return char16_t(keysym - 0x01000000);
  return 0;
}

constexpr int kShift = 1, kControl = 2, kAlt = 4;
}  // namespace

std::map<char16_t, int16_t> ReadKeyboardMap(::Display *display) {
  std::map<char16_t, int16_t> map;
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  // The levels and the shift keys that reach them, fewer shift keys first.
  const struct {
    int level, shifts;
  } kLevels[] = {{0, 0}, {1, kShift}, {2, kControl | kAlt}, {3, kShift | kControl | kAlt}};
  for (const auto &level : kLevels) {
    for (int code = first; code <= last; ++code) {
      const KeySym plain = XkbKeycodeToKeysym(display, KeyCode(code), 0, 0);
      if (plain == NoSymbol || OnKeypad(plain)) continue;
      const KeyCodes key = KeyFromX(unsigned(code), plain, plain);
      if (!key.virtualKey) continue;
      const char16_t character = CharacterOf(XkbKeycodeToKeysym(display, KeyCode(code), 0, level.level));
      if (character) map.emplace(character, int16_t(level.shifts << 8 | key.virtualKey));
    }
  }
  // Control with a letter types its control code.
  for (int code = first; code <= last; ++code) {
    const KeyCodes key = KeyFromX(unsigned(code), XkbKeycodeToKeysym(display, KeyCode(code), 0, 0), NoSymbol);
    if (key.virtualKey >= 'A' && key.virtualKey <= 'Z')
      map.emplace(char16_t(key.virtualKey - 'A' + 1), int16_t(kControl << 8 | key.virtualKey));
  }
  return map;
}
}  // namespace platform::x11
