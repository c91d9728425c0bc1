// The US keyboard layout: what each key types with Shift, Caps Lock,
// Control and Alt, and, the other way, which key and shift state type a
// character. One table serves both ways, so a character that VkKeyScanA
// names a key for is the one that key types. VkKeyScanA asks the display's
// own keyboard first, when it has one.
#include <array>

#include "platform/locale/utf8_text.h"
#include "platform/window/desktop.h"
#include "platform/window/window_input_internal.h"

namespace platform {
namespace window_detail {
namespace {
// The keys that type something other than letters, with what they type
// unshifted and shifted; the main keyboard's keys first.
struct UsLayoutKey {
  uint8_t key;
  char plain, shifted;
};
constexpr UsLayoutKey kUsLayoutKeys[] = {
    {VK_BACK, '\b', '\b'},
    {VK_TAB, '\t', '\t'},
    {VK_RETURN, '\r', '\r'},
    {VK_ESCAPE, 0x1B, 0x1B},
    {VK_SPACE, ' ', ' '},
    {'0', '0', ')'},
    {'1', '1', '!'},
    {'2', '2', '@'},
    {'3', '3', '#'},
    {'4', '4', '$'},
    {'5', '5', '%'},
    {'6', '6', '^'},
    {'7', '7', '&'},
    {'8', '8', '*'},
    {'9', '9', '('},
    {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},
    {VK_OEM_7, '\'', '"'},
    {VK_NUMPAD0, '0', '0'},
    {VK_NUMPAD0 + 1, '1', '1'},
    {VK_NUMPAD0 + 2, '2', '2'},
    {VK_NUMPAD0 + 3, '3', '3'},
    {VK_NUMPAD0 + 4, '4', '4'},
    {VK_NUMPAD0 + 5, '5', '5'},
    {VK_NUMPAD0 + 6, '6', '6'},
    {VK_NUMPAD0 + 7, '7', '7'},
    {VK_NUMPAD0 + 8, '8', '8'},
    {VK_NUMPAD0 + 9, '9', '9'},
    {VK_MULTIPLY, '*', '*'},
    {VK_ADD, '+', '+'},
    {VK_SUBTRACT, '-', '-'},
    {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},
};

bool IsKeypadKey(UINT key) { return key >= VK_NUMPAD0 && key <= VK_DIVIDE; }

// What the key types, as one character; 0 for nothing.
char16_t UsLayoutCharacter(UINT key, const ShiftKeys &keys) {
  if (keys.control && keys.alt) return 0;
  if (key >= 'A' && key <= 'Z') {
    if (keys.control) return char16_t(key - 'A' + 1);
    return char16_t(keys.shift != keys.capsLock ? key : key - 'A' + 'a');
  }
  for (const UsLayoutKey &k : kUsLayoutKeys) {
    if (k.key != key) continue;
    const char typed = keys.shift ? k.shifted : k.plain;
    if (!keys.control) return char16_t(uint8_t(typed));
    // Control types control codes only: of "@" to "_" (but "@" itself, whose
    // code would be 0), and of Return and Backspace.
    if (IsKeypadKey(key)) return 0;
    if (key == VK_RETURN) return '\n';
    if (key == VK_BACK) return 0x7F;
    return typed > '@' && typed <= '_' ? char16_t(typed & 0x1F) : 0;
  }
  return 0;
}

// The key and shift state that type each character, -1 for none, in
// VkKeyScanA's form; made once from the layout, so that each look is one
// index. Fewer shift keys win: plain, Shift, Control, Shift and Control,
// and the lower key within a state. The keypad types nothing the main
// keyboard does not, and is left out.
int16_t UsLayoutKeyFor(uint8_t character) {
  static const std::array<int16_t, 256> keyFor = [] {
    std::array<int16_t, 256> table;
    table.fill(-1);
    for (int state = 3; state >= 0; --state) {
      const ShiftKeys keys{(state & 1) != 0, false, (state & 2) != 0, false};
      for (UINT key = 0xFE; key >= 1; --key) {
        if (IsKeypadKey(key)) continue;
        const char16_t typed = UsLayoutCharacter(key, keys);
        if (typed != 0 && typed < table.size()) table[typed] = int16_t(state << 8 | key);
      }
    }
    return table;
  }();
  return keyFor[character];
}
}  // namespace

std::u16string UsLayoutText(UINT key, const ShiftKeys &keys) {
  const char16_t c = UsLayoutCharacter(key, keys);
  return c ? std::u16string(1, c) : std::u16string();
}
}  // namespace window_detail

using namespace window_detail;

int16_t VkKeyScanA(char character) {
  if (character == 0) return -1;
  if (const Display *display = DesktopDisplay()) {
    const std::u16string wide = Utf8ToWide(CodePageToUtf8(std::string(1, character)));
    const int16_t key = wide.size() == 1 ? display->KeyForCharacter(wide[0]) : int16_t(-1);
    if (key != Display::kNoKeyboardMap) return key;
  }
  return UsLayoutKeyFor(uint8_t(character));
}
}  // namespace platform
