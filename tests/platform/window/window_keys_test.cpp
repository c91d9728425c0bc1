// Key messages made of the display's presses and releases: which message,
// the bits of lParam, and the repeats of a held key on the test's clock.
#include <string>
#include <vector>

#include "platform/window/desktop.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"

namespace window_keys_test {
using namespace platform;
using desktop_kit::TestDesktop;

// The bits of a key message's lParam above the repeat count and scan code.
constexpr uint32_t kExtended = 1u << 24;
constexpr uint32_t kContext = 1u << 29;
constexpr uint32_t kWasDown = 1u << 30;
constexpr uint32_t kRelease = 1u << 31;

constexpr uint32_t Bits(uint32_t repeats, uint32_t scanCode, uint32_t flags = 0) {
  return repeats | scanCode << 16 | flags;
}

struct KeyMessage {
  UINT message;
  WPARAM key;
  uint32_t lParam;
  bool operator==(const KeyMessage &o) const { return message == o.message && key == o.key && lParam == o.lParam; }
};

void PrintTo(const KeyMessage &m, std::ostream *out) {
  *out << "{0x" << std::hex << m.message << ", 0x" << m.key << ", 0x" << m.lParam << "}";
}

// One press or release, as the display reports it.
struct Stroke {
  UINT key;
  uint32_t scanCode;
  bool down;
  bool extended = false;
};

class WindowKeysTest : public window_test::WindowTest {
 protected:
  // The key messages the window was told since the log was last cleared.
  std::vector<KeyMessage> KeyMessagesOf(HWND window) const {
    std::vector<KeyMessage> out;
    for (const window_test::Seen &s : log().All())
      if (s.hwnd == window && s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST)
        out.push_back(KeyMessage{s.message, s.wParam, uint32_t(s.lParam)});
    return out;
  }
  // Key messages only, after pumping what the clock made due.
  std::vector<KeyMessage> Since(TestDesktop &desktop, HWND window) {
    desktop.PumpUntilIdle();
    std::vector<KeyMessage> out = KeyMessagesOf(window);
    log().Clear();
    return out;
  }
};

// Each row starts and ends with every key up; the clock stands still, so
// nothing repeats.
TEST_F(WindowKeysTest, KeyMessagesCarryTheirKindAndBits) {
  TestClock clock(1000);
  TestDesktop desktop(32, 32);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 32, 32});
  SetFocus(w);
  desktop.PumpUntilIdle();
  struct Row {
    const char *what;
    std::vector<Stroke> strokes;
    std::vector<KeyMessage> told;
  };
  const Row rows[] = {
      {"a press and its release",
       {{'A', 0x1E, true}, {'A', 0x1E, false}},
       {{WM_KEYDOWN, 'A', Bits(1, 0x1E)}, {WM_KEYUP, 'A', Bits(1, 0x1E, kWasDown | kRelease)}}},
      {"an extended key",
       {{VK_RIGHT, 0x4D, true, true}, {VK_RIGHT, 0x4D, false, true}},
       {{WM_KEYDOWN, VK_RIGHT, Bits(1, 0x4D, kExtended)},
        {WM_KEYUP, VK_RIGHT, Bits(1, 0x4D, kExtended | kWasDown | kRelease)}}},
      {"Alt makes system keys with the context bit, its own release too",
       {{VK_MENU, 0x38, true}, {'F', 0x21, true}, {'F', 0x21, false}, {VK_MENU, 0x38, false}},
       {{WM_SYSKEYDOWN, VK_MENU, Bits(1, 0x38, kContext)},
        {WM_SYSKEYDOWN, 'F', Bits(1, 0x21, kContext)},
        {WM_SYSKEYUP, 'F', Bits(1, 0x21, kContext | kWasDown | kRelease)},
        {WM_SYSKEYUP, VK_MENU, Bits(1, 0x38, kContext | kWasDown | kRelease)}}},
      {"a key released after Alt is a plain key",
       {{VK_MENU, 0x38, true}, {'X', 0x2D, true}, {VK_MENU, 0x38, false}, {'X', 0x2D, false}},
       {{WM_SYSKEYDOWN, VK_MENU, Bits(1, 0x38, kContext)},
        {WM_SYSKEYDOWN, 'X', Bits(1, 0x2D, kContext)},
        {WM_SYSKEYUP, VK_MENU, Bits(1, 0x38, kContext | kWasDown | kRelease)},
        {WM_KEYUP, 'X', Bits(1, 0x2D, kWasDown | kRelease)}}},
      {"Control with Alt makes plain keys without the context bit",
       {{VK_CONTROL, 0x1D, true},
        {VK_MENU, 0x38, true, true},
        {'Q', 0x10, true},
        {'Q', 0x10, false},
        {VK_MENU, 0x38, false, true},
        {VK_CONTROL, 0x1D, false}},
       {{WM_KEYDOWN, VK_CONTROL, Bits(1, 0x1D)},
        {WM_KEYDOWN, VK_MENU, Bits(1, 0x38, kExtended)},
        {WM_KEYDOWN, 'Q', Bits(1, 0x10)},
        {WM_KEYUP, 'Q', Bits(1, 0x10, kWasDown | kRelease)},
        {WM_KEYUP, VK_MENU, Bits(1, 0x38, kExtended | kWasDown | kRelease)},
        {WM_KEYUP, VK_CONTROL, Bits(1, 0x1D, kWasDown | kRelease)}}},
      {"F10 is a system key without the context bit",
       {{VK_F10, 0x44, true}, {VK_F10, 0x44, false}},
       {{WM_SYSKEYDOWN, VK_F10, Bits(1, 0x44)}, {WM_SYSKEYUP, VK_F10, Bits(1, 0x44, kWasDown | kRelease)}}},
      {"a key the display presses again was down before",
       {{'B', 0x30, true}, {'B', 0x30, true}, {'B', 0x30, false}},
       {{WM_KEYDOWN, 'B', Bits(1, 0x30)},
        {WM_KEYDOWN, 'B', Bits(1, 0x30, kWasDown)},
        {WM_KEYUP, 'B', Bits(1, 0x30, kWasDown | kRelease)}}},
      {"only the scan code's low byte is reported",
       {{'C', 0x12E, true}, {'C', 0x12E, false}},
       {{WM_KEYDOWN, 'C', Bits(1, 0x2E)}, {WM_KEYUP, 'C', Bits(1, 0x2E, kWasDown | kRelease)}}},
      {"a virtual key that names no key is dropped", {{0, 0x10, true}, {0x1FF, 0x10, true}, {0x1FF, 0x10, false}}, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    log().Clear();
    for (const Stroke &s : row.strokes) desktop.Key(s.key, s.scanCode, s.down, s.extended);
    EXPECT_EQ(Since(desktop, w), row.told);
  }
  for (UINT key : {UINT('A'), VK_RIGHT, VK_MENU, UINT('F'), UINT('X'), VK_CONTROL, UINT('Q'), VK_F10, UINT('B')})
    EXPECT_FALSE(GetKeyState(int(key)) & 0x8000) << key;
}

// A held key repeats kKeyRepeatDelay after its press, then every
// kKeyRepeatInterval on the schedule it started, however late the thread
// comes to it: a late thread gets one message counting what it missed.
TEST_F(WindowKeysTest, AHeldKeyRepeatsOnTheClockAndCountsTheRepeatsItMissed) {
  TestClock clock(5000);
  TestDesktop desktop(32, 32);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 32, 32});
  SetFocus(w);
  desktop.PumpUntilIdle();
  log().Clear();
  using Told = std::vector<KeyMessage>;
  const auto repeat = [](uint32_t count) { return Told{{WM_KEYDOWN, 'A', Bits(count, 0x1E, kWasDown)}}; };

  desktop.Key('A', 0x1E, true);
  EXPECT_EQ(Since(desktop, w), (Told{{WM_KEYDOWN, 'A', Bits(1, 0x1E)}}));
  clock.Advance(kKeyRepeatDelay - 1);
  EXPECT_EQ(Since(desktop, w), Told{}) << "not before the delay";
  clock.Advance(1);
  EXPECT_EQ(Since(desktop, w), repeat(1));
  clock.Advance(kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, w), repeat(1));
  // Two intervals and a bit late: the repeat due, and the two after it.
  clock.Advance(3 * kKeyRepeatInterval + 5);
  EXPECT_EQ(Since(desktop, w), repeat(3));
  // The schedule is kept: the next one is due 5 ms before a full interval.
  clock.Advance(kKeyRepeatInterval - 6);
  EXPECT_EQ(Since(desktop, w), Told{});
  clock.Advance(1);
  EXPECT_EQ(Since(desktop, w), repeat(1));

  desktop.Key('A', 0x1E, false);
  EXPECT_EQ(Since(desktop, w), (Told{{WM_KEYUP, 'A', Bits(1, 0x1E, kWasDown | kRelease)}}));
  clock.Advance(kKeyRepeatDelay + 10 * kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, w), Told{}) << "the release ends the repeat";
  // The fixture checks that the repeat's timer is gone.
}

// Only the key pressed last repeats; modifiers neither repeat nor stop it;
// each repeat goes to the focus of its moment, a system key while Alt is
// down; a press the display repeats starts the delay over.
TEST_F(WindowKeysTest, TheKeyPressedLastRepeatsToTheFocusOfTheMoment) {
  TestClock clock(100);
  TestDesktop desktop(32, 32);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 16, 32});
  const HWND other = Make(WS_POPUP | WS_VISIBLE, RECT{16, 0, 32, 32});
  SetFocus(w);
  desktop.PumpUntilIdle();
  log().Clear();
  using Told = std::vector<KeyMessage>;
  const auto repeatOf = [](UINT key, uint32_t scan, uint32_t flags = 0) {
    return Told{{flags & kContext ? WM_SYSKEYDOWN : WM_KEYDOWN, key, Bits(1, scan, kWasDown | flags)}};
  };

  desktop.Key('A', 0x1E, true);
  clock.Advance(kKeyRepeatDelay - 10);
  desktop.Key('B', 0x30, true);
  EXPECT_EQ(Since(desktop, w), (Told{{WM_KEYDOWN, 'A', Bits(1, 0x1E)}, {WM_KEYDOWN, 'B', Bits(1, 0x30)}}));
  clock.Advance(10);
  EXPECT_EQ(Since(desktop, w), Told{}) << "A no longer repeats";
  clock.Advance(kKeyRepeatDelay - 10);
  EXPECT_EQ(Since(desktop, w), repeatOf('B', 0x30));

  desktop.Key('A', 0x1E, false);
  desktop.Key(VK_SHIFT, 0x2A, true);
  EXPECT_EQ(Since(desktop, w),
            (Told{{WM_KEYUP, 'A', Bits(1, 0x1E, kWasDown | kRelease)}, {WM_KEYDOWN, VK_SHIFT, Bits(1, 0x2A)}}));
  clock.Advance(kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, w), repeatOf('B', 0x30)) << "neither A's release nor Shift stops B, nor does Shift repeat";
  desktop.Key(VK_SHIFT, 0x2A, false);
  SetFocus(other);
  desktop.PumpUntilIdle();
  log().Clear();
  clock.Advance(kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, other), repeatOf('B', 0x30));

  // Alt pressed meanwhile: the repeats become system keys.
  desktop.Key(VK_MENU, 0x38, true);
  desktop.PumpUntilIdle();
  log().Clear();
  clock.Advance(kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, other), repeatOf('B', 0x30, kContext));
  desktop.Key(VK_MENU, 0x38, false);

  // The display's own repeat starts the delay over.
  desktop.Key('B', 0x30, true);
  desktop.PumpUntilIdle();
  log().Clear();
  clock.Advance(kKeyRepeatDelay - 1);
  EXPECT_EQ(Since(desktop, other), Told{});
  clock.Advance(1);
  EXPECT_EQ(Since(desktop, other), repeatOf('B', 0x30));

  // Without a focus the repeats go nowhere, and come back with one.
  SetFocus(0);
  clock.Advance(kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, other), Told{});
  SetFocus(w);
  clock.Advance(kKeyRepeatInterval);
  EXPECT_EQ(Since(desktop, w), repeatOf('B', 0x30));
  desktop.Key('B', 0x30, false);
  desktop.PumpUntilIdle();
}

// Modifier and lock keys never repeat.
TEST_F(WindowKeysTest, ModifierAndLockKeysDoNotRepeat) {
  TestClock clock(100);
  TestDesktop desktop(32, 32);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 32, 32});
  SetFocus(w);
  desktop.PumpUntilIdle();
  for (UINT key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) {
    SCOPED_TRACE(key);
    desktop.Key(key, 0x01, true);
    desktop.PumpUntilIdle();
    log().Clear();
    clock.Advance(kKeyRepeatDelay + kKeyRepeatInterval);
    EXPECT_EQ(Since(desktop, w), std::vector<KeyMessage>{});
    desktop.Key(key, 0x01, false);
    desktop.PumpUntilIdle();
  }
  // The lock keys were pressed once: toggle them back.
  for (UINT key : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) {
    desktop.Key(key, 0x01, true);
    desktop.Key(key, 0x01, false);
  }
  desktop.PumpUntilIdle();
}

// A key still held when the desktop closes stops repeating: no release
// will come for it, and its timer goes.
TEST_F(WindowKeysTest, AHeldKeyStopsRepeatingWhenTheDesktopCloses) {
  TestClock clock(100);
  const HWND w = Make(WS_POPUP, RECT{0, 0, 32, 32});  // hidden: nothing to paint
  {
    TestDesktop desktop(32, 32);
    SetFocus(w);
    desktop.Key('Z', 0x2C, true);
    desktop.PumpUntilIdle();
  }
  log().Clear();
  clock.Advance(kKeyRepeatDelay + kKeyRepeatInterval);
  std::vector<UINT> taken;
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    taken.push_back(msg.message);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(taken, std::vector<UINT>{WM_TIMER}) << "the repeat's last tick, which makes nothing";
  EXPECT_TRUE(KeyMessagesOf(w).empty());
  // Let go of the key as the display would have.
  RouteInput(InputEvent{.kind = InputEvent::Kind::kKeyUp, .virtualKey = 'Z', .scanCode = 0x2C});
  SetFocus(0);
  window_test::Drain();
}
}  // namespace window_keys_test
