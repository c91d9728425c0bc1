// Typing: the characters TranslateMessage makes of key presses, with the
// US layout or the display's own text, for windows of the code page and
// Unicode windows; and VkKeyScanA, checked against what the keys it names
// type.
#include <string>
#include <vector>

#include "platform/locale/codepage.h"
#include "platform/window/desktop.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"

namespace window_typing_test {
using namespace platform;
using desktop_kit::TestDesktop;

constexpr const char16_t *kWideClass = u"ZRTypingWideWindow";

// A character message as the window got it.
struct Typed {
  UINT message;
  WPARAM character;
  LPARAM lParam;
  bool operator==(const Typed &o) const {
    return message == o.message && character == o.character && lParam == o.lParam;
  }
};

void PrintTo(const Typed &t, std::ostream *out) {
  *out << "{0x" << std::hex << t.message << ", 0x" << t.character << ", 0x" << t.lParam << "}";
}

// Windows of the code page (narrow) and a Unicode one (wide), on a
// desktop whose pump translates keys; the clock stands still.
class WindowTypingTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const WNDCLASSEXW wc{0, RecordingProc, 0, nullptr, 0, 0, 0, kWideClass};
    ASSERT_NE(RegisterClassExW(&wc), 0);
    ASSERT_STREQ(CodePageName(), "CP1252") << "the expectations are of the default code page";
  }
  void TearDown() override {
    SetFocus(0);
    if (wide_) DestroyWindow(wide_);
    EXPECT_TRUE(UnregisterClassW(kWideClass, nullptr));
    WindowTest::TearDown();
  }
  void MakeWindows() {
    narrow_ = Make(WS_POPUP, RECT{0, 0, 8, 8});
    wide_ = CreateWindowExW(0, kWideClass, u"", WS_POPUP, 0, 0, 8, 8, 0, 0, nullptr, nullptr);
    ASSERT_NE(wide_, 0u);
  }
  // The character messages the window got since the log was cleared.
  static std::vector<Typed> TypedIn(HWND window) {
    std::vector<Typed> out;
    for (const window_test::Seen &s : log().All())
      if (s.hwnd == window && (s.message == WM_CHAR || s.message == WM_SYSCHAR))
        out.push_back(Typed{s.message, s.wParam, s.lParam});
    return out;
  }
  // The lParam of the window's last press of the key (0: of any key).
  static LPARAM LastPressBits(HWND window, UINT key = 0) {
    LPARAM bits = -1;
    for (const window_test::Seen &s : log().All())
      if (s.hwnd == window && (s.message == WM_KEYDOWN || s.message == WM_SYSKEYDOWN) && (!key || s.wParam == key))
        bits = s.lParam;
    return bits;
  }
  // Each unit as a character message with the lParam.
  static std::vector<Typed> Characters(UINT message, const std::u16string &units, LPARAM lParam) {
    std::vector<Typed> out;
    for (char16_t u : units) out.push_back(Typed{message, WPARAM(u), lParam});
    return out;
  }

  TestClock clock_{1000};
  HWND narrow_ = 0, wide_ = 0;
};

// What the US layout types with the keys held; each row presses its
// modifiers, the key, and lets all go. The character message carries the
// press's lParam.
TEST_F(WindowTypingTest, TheUsLayoutTypesWithTheKeysHeld) {
  TestDesktop desktop(16, 16);
  MakeWindows();
  SetFocus(narrow_);
  struct Row {
    const char *what;
    std::vector<UINT> held;  // VK_CAPITAL is pressed and released: it toggles
    UINT key;
    bool extended;
    UINT message;
    std::u16string typed;
  };
  const Row rows[] = {
      {"a letter", {}, 'A', false, WM_CHAR, u"a"},
      {"Shift", {VK_SHIFT}, 'A', false, WM_CHAR, u"A"},
      {"Caps Lock", {VK_CAPITAL}, 'A', false, WM_CHAR, u"A"},
      {"Caps Lock and Shift", {VK_CAPITAL, VK_SHIFT}, 'A', false, WM_CHAR, u"a"},
      {"Caps Lock leaves digits", {VK_CAPITAL}, '1', false, WM_CHAR, u"1"},
      {"a shifted digit", {VK_SHIFT}, '1', false, WM_CHAR, u"!"},
      {"punctuation", {}, VK_OEM_1, false, WM_CHAR, u";"},
      {"shifted punctuation", {VK_SHIFT}, VK_OEM_7, false, WM_CHAR, u"\""},
      {"Control and a letter", {VK_CONTROL}, 'A', false, WM_CHAR, u"\x01"},
      {"Control, Shift and a letter", {VK_CONTROL, VK_SHIFT}, 'Z', false, WM_CHAR, u"\x1A"},
      {"Control and [", {VK_CONTROL}, VK_OEM_4, false, WM_CHAR, u"\x1B"},
      {"Control and ^", {VK_CONTROL, VK_SHIFT}, '6', false, WM_CHAR, u"\x1E"},
      {"Control and _", {VK_CONTROL, VK_SHIFT}, VK_OEM_MINUS, false, WM_CHAR, u"\x1F"},
      {"Control and a digit", {VK_CONTROL}, '2', false, WM_CHAR, u""},
      {"Control and @", {VK_CONTROL, VK_SHIFT}, '2', false, WM_CHAR, u""},
      {"Control and Return", {VK_CONTROL}, VK_RETURN, false, WM_CHAR, u"\n"},
      {"Control and Backspace", {VK_CONTROL}, VK_BACK, false, WM_CHAR, u"\x7F"},
      {"Control and the keypad", {VK_CONTROL}, VK_NUMPAD0 + 5, false, WM_CHAR, u""},
      {"Control with Alt", {VK_CONTROL, VK_MENU}, 'A', false, WM_CHAR, u""},
      {"Alt types a system character", {VK_MENU}, 'F', false, WM_SYSCHAR, u"f"},
      {"the keypad", {}, VK_NUMPAD0 + 5, false, WM_CHAR, u"5"},
      {"the keypad's Enter", {}, VK_RETURN, true, WM_CHAR, u"\r"},
      {"Space", {}, VK_SPACE, false, WM_CHAR, u" "},
      {"Tab", {}, VK_TAB, false, WM_CHAR, u"\t"},
      {"Escape", {}, VK_ESCAPE, false, WM_CHAR, u"\x1B"},
      {"Backspace", {}, VK_BACK, false, WM_CHAR, u"\b"},
      {"a function key", {}, VK_F1, false, WM_CHAR, u""},
      {"an arrow", {}, VK_LEFT, true, WM_CHAR, u""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    log().Clear();
    for (UINT key : row.held) {
      desktop.Key(key, 0x01, true);
      if (key == VK_CAPITAL) desktop.Key(key, 0x01, false);
    }
    desktop.Key(row.key, 0x22, true, row.extended);
    desktop.Key(row.key, 0x22, false, row.extended);
    for (auto it = row.held.rbegin(); it != row.held.rend(); ++it) {
      if (*it == VK_CAPITAL) desktop.Key(*it, 0x01, true);
      desktop.Key(*it, 0x01, false);
    }
    desktop.PumpUntilIdle(true);
    EXPECT_EQ(TypedIn(narrow_), Characters(row.message, row.typed, LastPressBits(narrow_, row.key)));
    EXPECT_FALSE(GetKeyState(VK_CAPITAL) & 1) << "Caps Lock is off again";
  }
}

// The display's own text wins over the layout, and reaches each kind of
// window in its form: UTF-16 units, or the code page's bytes with "?" for
// what the page lacks.
TEST_F(WindowTypingTest, TheDisplaysTextReachesEachWindowInItsForm) {
  TestDesktop desktop(16, 16);
  MakeWindows();
  struct Row {
    const char *what;
    const char *utf8;
    std::u16string narrow;  // the bytes, one unit each
    std::u16string wide;
  };
  const Row rows[] = {
      {"a Latin letter", "\xC3\xA9", u"\xE9", u"\xE9"},
      {"a character the page has elsewhere", "\xE2\x82\xAC", u"\x80", u"\x20AC"},
      {"a character the page lacks", "\xC4\x81", u"?", u"\x0101"},
      {"a character beyond 16 bits", "\xF0\x9F\x98\x80", u"?", u"\xD83D\xDE00"},
      {"two characters of one key", "ab", u"ab", u"ab"},
      {"a key that typed nothing (a dead key)", "", u"", u""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    for (const HWND window : {narrow_, wide_}) {
      const std::u16string &expected = window == narrow_ ? row.narrow : row.wide;
      SetFocus(window);
      log().Clear();
      // Shift is held: the display's text is taken as it is.
      desktop.Key(VK_SHIFT, 0x2A, true);
      desktop.KeyTyping('Q', 0x10, row.utf8);
      desktop.Key('Q', 0x10, false);
      desktop.Key(VK_SHIFT, 0x2A, false);
      desktop.PumpUntilIdle(true);
      EXPECT_EQ(TypedIn(window), Characters(WM_CHAR, expected, LastPressBits(window))) << (window == wide_);
      // The same text committed without a key.
      log().Clear();
      desktop.Text(row.utf8);
      desktop.PumpUntilIdle(true);
      EXPECT_EQ(TypedIn(window), Characters(WM_CHAR, expected, LastPressBits(window))) << (window == wide_);
    }
  }
}

// What a display reports is held to what a character message can carry:
// no NUL, no surrogate without its partner, at most kMaxKeyText units with
// a pair kept whole.
TEST_F(WindowTypingTest, TheDisplaysTextIsCleanedAndBounded) {
  TestDesktop desktop(16, 16);
  MakeWindows();
  SetFocus(wide_);
  const std::u16string longest(kMaxKeyText, u'x');
  const struct {
    const char *what;
    std::u16string reported, typed;
  } rows[] = {
      {"a NUL and lone surrogates",
       std::u16string(u"a\0\xD800"
                      u"b\xDC00",
                      5),
       u"a\xFFFD"
       u"b\xFFFD"},
      {"too long", longest + u"yz", longest},
      {"a pair that does not fit", longest.substr(1) + u"\xD83D\xDE00", longest.substr(1)},
      {"a pair that fits", longest.substr(2) + u"\xD83D\xDE00", longest.substr(2) + u"\xD83D\xDE00"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    log().Clear();
    desktop.Display().Inject(
        InputEvent{.kind = InputEvent::Kind::kKeyDown, .virtualKey = VK_PACKET, .typed = true, .text = row.reported});
    desktop.Display().Inject(InputEvent{.kind = InputEvent::Kind::kKeyUp, .virtualKey = VK_PACKET});
    desktop.PumpUntilIdle(true);
    EXPECT_EQ(TypedIn(wide_), Characters(WM_CHAR, row.typed, LastPressBits(wide_)));
  }
}

// Each press keeps its own text, in order, even when the keys between two
// presses alike in every field changed what the second typed and both wait
// in the queue together; a repeat types with the keys held at the repeat
// and carries its count.
TEST_F(WindowTypingTest, EachPressAndRepeatTypesWithTheKeysOfItsMoment) {
  TestDesktop desktop(16, 16);
  MakeWindows();
  SetFocus(narrow_);
  // Routed at once, as for a window whose thread is busy.
  const auto key = [](UINT vk, uint32_t scan, bool down) {
    RouteInput(InputEvent{
        .kind = down ? InputEvent::Kind::kKeyDown : InputEvent::Kind::kKeyUp, .virtualKey = vk, .scanCode = scan});
  };
  key('K', 0x25, true);
  key('K', 0x25, false);
  key(VK_SHIFT, 0x2A, true);
  key('K', 0x25, true);
  key('K', 0x25, false);
  key(VK_SHIFT, 0x2A, false);
  log().Clear();
  desktop.PumpUntilIdle(true);
  const LPARAM press = 1 | 0x25 << 16;
  EXPECT_EQ(TypedIn(narrow_), (std::vector<Typed>{{WM_CHAR, 'k', press}, {WM_CHAR, 'K', press}}));

  log().Clear();
  desktop.Key('M', 0x32, true);
  desktop.PumpUntilIdle(true);
  desktop.Key(VK_SHIFT, 0x2A, true);
  desktop.PumpUntilIdle(true);
  clock_.Advance(kKeyRepeatDelay + kKeyRepeatInterval);
  desktop.PumpUntilIdle(true);
  desktop.Key(VK_SHIFT, 0x2A, false);
  desktop.Key('M', 0x32, false);
  desktop.PumpUntilIdle(true);
  const LPARAM first = 1 | 0x32 << 16, repeat = 2 | 0x32 << 16 | 1 << 30;
  EXPECT_EQ(TypedIn(narrow_), (std::vector<Typed>{{WM_CHAR, 'm', first}, {WM_CHAR, 'M', repeat}}));
}

// Only key presses are translated; a press that no display routed types
// what the keys held now give; a stale window gets nothing.
TEST_F(WindowTypingTest, TranslateMessageTakesOnlyKeyPresses) {
  TestDesktop desktop(16, 16);
  MakeWindows();
  const LPARAM bits = 1 | 0x10 << 16;
  log().Clear();
  EXPECT_FALSE(TranslateMessage(nullptr));
  for (UINT message : {WM_KEYUP, WM_SYSKEYUP, WM_CHAR, WM_MOUSEMOVE, WM_TIMER}) {
    const MSG msg{narrow_, message, 'Q', bits, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&msg)) << message;
  }
  desktop.PumpUntilIdle();
  EXPECT_TRUE(TypedIn(narrow_).empty());

  const MSG press{narrow_, WM_KEYDOWN, 'Q', bits, 0, {0, 0}};
  EXPECT_TRUE(TranslateMessage(&press));
  desktop.Key(VK_SHIFT, 0x2A, true);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(TranslateMessage(&press));
  const MSG system{wide_, WM_SYSKEYDOWN, 'Q', bits | 1 << 29, 0, {0, 0}};
  EXPECT_TRUE(TranslateMessage(&system));
  desktop.Key(VK_SHIFT, 0x2A, false);
  desktop.PumpUntilIdle();
  EXPECT_EQ(TypedIn(narrow_), (std::vector<Typed>{{WM_CHAR, 'q', bits}, {WM_CHAR, 'Q', bits}}));
  EXPECT_EQ(TypedIn(wide_), (std::vector<Typed>{{WM_SYSCHAR, 'Q', bits | 1 << 29}}));

  const MSG silent{narrow_, WM_KEYDOWN, VK_F1, bits, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&silent)) << "F1 types nothing";
  const HWND gone = Make(WS_POPUP);
  ASSERT_TRUE(DestroyWindow(gone));
  const MSG stale{gone, WM_KEYDOWN, 'Q', bits, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&stale));
}

// VkKeyScanA against known answers of the US keyboard.
TEST_F(WindowTypingTest, VkKeyScanANamesTheUsKeyboardsKeys) {
  const struct {
    char character;
    int16_t answer;
  } rows[] = {
      {'a', 0x41},     {'A', 0x141},   {'z', 0x5A},     {'0', 0x30},     {')', 0x130},    {'@', 0x132}, {'*', 0x138},
      {';', 0xBA},     {':', 0x1BA},   {'=', 0xBB},     {'+', 0x1BB},    {'-', 0xBD},     {'_', 0x1BD}, {'/', 0xBF},
      {'?', 0x1BF},    {'`', 0xC0},    {'~', 0x1C0},    {'[', 0xDB},     {'{', 0x1DB},    {'\\', 0xDC}, {'|', 0x1DC},
      {'\'', 0xDE},    {'"', 0x1DE},   {' ', 0x20},     {'\r', 0x0D},    {'\t', 0x09},    {'\b', 0x08}, {'\n', 0x20D},
      {'\x01', 0x241}, {'\x1B', 0x1B}, {'\x1C', 0x2DC}, {'\x1F', 0x3BD}, {'\x7F', 0x208}, {'\0', -1},   {'\x80', -1},
      {'\xE9', -1},    {'\xFF', -1},
  };
  for (const auto &row : rows)
    EXPECT_EQ(VkKeyScanA(row.character), row.answer) << std::hex << int(uint8_t(row.character));
}

// Every character VkKeyScanA names a key for is what that key, with the
// shift state it names, types; every printable character has a key with
// at most Shift, which is what a table of keys built from it relies on.
TEST_F(WindowTypingTest, TheKeyVkKeyScanANamesTypesTheCharacter) {
  TestDesktop desktop(16, 16);
  MakeWindows();
  SetFocus(narrow_);
  int named = 0;
  for (int c = 1; c < 0x100; ++c) {
    const int16_t answer = VkKeyScanA(char(c));
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_TRUE(answer >= 0 && answer < 0x200) << std::hex << c;
    }
    if (answer == -1) continue;
    ++named;
    const UINT key = UINT(answer & 0xFF);
    const bool shift = answer & 0x100, control = answer & 0x200;
    log().Clear();
    if (shift) desktop.Key(VK_SHIFT, 0x2A, true);
    if (control) desktop.Key(VK_CONTROL, 0x1D, true);
    desktop.Key(key, 0x01, true);
    desktop.Key(key, 0x01, false);
    if (control) desktop.Key(VK_CONTROL, 0x1D, false);
    if (shift) desktop.Key(VK_SHIFT, 0x2A, false);
    desktop.PumpUntilIdle(true);
    const std::vector<Typed> typed = TypedIn(narrow_);
    ASSERT_EQ(typed.size(), 1u) << std::hex << c;
    EXPECT_EQ(typed[0].character, WPARAM(c)) << std::hex << c;
  }
  EXPECT_EQ(named, 0x7F) << "1 to 0x7F, but NUL and what lies beyond ASCII";
}
}  // namespace window_typing_test
