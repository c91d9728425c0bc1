// Keyboard and mouse input the whole road: injected into the headless
// display, routed to the engine window's OS window, taken by the engine's
// pump and turned into engine events that the window's event procedure
// records. Time stands still on the test clock unless a test moves it.
#include "ui/windows/window_input.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/locale/codepage.h"
#include "platform/time/clock.h"
#include "platform/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/files.h"
#include "zr/resources.h"
#include "zr/window_ops.h"

namespace window_input_test {
using desktop_kit::TestDesktop;
using platform::InputEvent;

uint32_t gNow;
uint32_t Now() { return gNow; }

std::vector<WEventRec> gEvents;
int32 Record(WEventRec *event, intptr_t) {
  gEvents.push_back(*event);
  return 0;
}

// A key event as the tables below write it.
struct Key {
  int32 kind, code, character, modifiers;
  bool operator==(const Key &) const = default;
};
void PrintTo(const Key &k, std::ostream *os) {
  *os << "{kind " << k.kind << ", code " << k.code << ", char 0x" << std::hex << k.character << ", modifiers 0x"
      << k.modifiers << std::dec << "}";
}

std::vector<Key> KeyEvents() {
  std::vector<Key> keys;
  for (const WEventRec &e : gEvents)
    if (e.kind == kEvtKeyDown || e.kind == kEvtKeyRepeat || e.kind == kEvtKeyUp)
      keys.push_back({e.kind, e.GetI16(kEvtKeyCode), e.GetI32(kEvtCharacter), e.GetI32(kEvtModifiers)});
  return keys;
}

// A mouse event: its kind, the click bits of its modifiers and its button.
struct Click {
  int32 kind, clickBits;
  bool operator==(const Click &) const = default;
};
void PrintTo(const Click &c, std::ostream *os) {
  *os << "{kind " << c.kind << ", bits 0x" << std::hex << c.clickBits << std::dec << "}";
}

std::vector<Click> ButtonEvents() {
  std::vector<Click> clicks;
  for (const WEventRec &e : gEvents)
    if (e.kind == kEvtMouseDown || e.kind == kEvtMouseUp || e.kind == kEvtRightMouseDown)
      clicks.push_back({e.kind, e.GetI32(kEvtModifiers) & (kModLeftButton | kModDoubleClick | kModTripleClick)});
  return clicks;
}

// Scan codes of the keys the tests press (those of a PC keyboard).
constexpr uint32_t kScanA = 0x1E, kScanB = 0x30, kScan1 = 0x02, kScan5 = 0x06, kScanControl = 0x1D, kScanShift = 0x2A,
                   kScanNumLock = 0x45, kScanKeypad5 = 0x4C, kScanF10 = 0x44;

class WindowInputTest : public UiTest {
 protected:
  void SetUp() override {
    gNow = 100000;
    platform::SetTickSource(Now);
    desktop_.emplace(200, 150);
    UiTest::SetUp();
    WSetApplicationInactive(0);
    const Rect place{40, 50, 100, 150};  // 100 x 60 at (50, 40)
    window_ = WCreate(kWStyleDocument, nullptr, Record, &place, 0, 1, 0);
    ASSERT_NE(window_, 0);
    ASSERT_EQ(WGetFocusWindow(), window_);
    Pump();
    gEvents.clear();
  }
  void TearDown() override {
    UiTest::TearDown();
    desktop_.reset();
    platform::SetTickSource(nullptr);
    gEvents.clear();
  }

  // Runs the engine's pump until no message is left.
  static void Pump() { (void)WMainLoop(0, 1); }

  void Press(uint32_t virtualKey, uint32_t scan, bool extended = false) {
    desktop_->Key(virtualKey, scan, true, extended);
    Pump();
  }
  void Release(uint32_t virtualKey, uint32_t scan, bool extended = false) {
    desktop_->Key(virtualKey, scan, false, extended);
    Pump();
  }
  void Tap(uint32_t virtualKey, uint32_t scan) {
    Press(virtualKey, scan);
    Release(virtualKey, scan);
  }
  // A left or right click at the screen point, the clock moved on first.
  void ClickAt(int x, int y, uint32_t after, InputEvent::Button button = InputEvent::kLeft) {
    gNow += after;
    desktop_->MovePointer(x, y);
    desktop_->Button(button, true);
    desktop_->Button(button, false);
    Pump();
  }

  std::optional<TestDesktop> desktop_;
  WindHandle window_ = 0;
};

// Keys that type characters make their event from the character message;
// other keys, and typing keys with Control, from the key-down, whose
// character message is then swallowed.
TEST_F(WindowInputTest, KeysBecomeKeyEventsOfTheFocusWindow) {
  using platform::VK_CONTROL;
  using platform::VK_NUMLOCK;
  using platform::VK_SHIFT;
  constexpr uint32_t kVkA = 'A', kVkB = 'B', kVk1 = '1', kVk5 = '5', kVkKeypad5 = 0x65;
  const struct {
    const char *name;
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // pressed in order, released in reverse
    std::vector<Key> events;
  } cases[] = {
      {"a plain letter", {{kVkA, kScanA}}, {{6, 27, 'a', 0}, {8, 0, 0, 0}}},
      {"Control+A",
       {{VK_CONTROL, kScanControl}, {kVkA, kScanA}},
       {{6, 47, 0, 0x31}, {6, 27, 'a', 0x31}, {8, 0, 0, 0x31}, {8, 47, 0, 0}}},
      {"Control+Shift+A",
       {{VK_CONTROL, kScanControl}, {VK_SHIFT, kScanShift}, {kVkA, kScanA}},
       {{6, 47, 0, 0x31}, {6, 46, 0, 0x33}, {6, 27, 'A', 0x33}, {8, 0, 0, 0x33}, {8, 46, 0, 0x31}, {8, 47, 0, 0}}},
      {"Control with a digit",
       {{VK_CONTROL, kScanControl}, {kVk1, kScan1}},
       {{6, 47, 0, 0x31}, {6, 27, '1', 0x31}, {8, 27, 0, 0x31}, {8, 47, 0, 0}}},
      {"Shift with a digit",
       {{VK_SHIFT, kScanShift}, {kVk1, kScan1}},
       {{6, 46, 0, 0x2}, {6, 27, '!', 0x2}, {8, 27, 0, 0x2}, {8, 46, 0, 0}}},
      {"the main keyboard's 5", {{kVk5, kScan5}}, {{6, 27, '5', 0}, {8, 27, 0, 0}}},
      {"another letter", {{kVkB, kScanB}}, {{6, 27, 'b', 0}, {8, 0, 0, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gEvents.clear();
    for (const auto &[key, scan] : c.keys) Press(key, scan);
    for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) Release(it->first, it->second);
    EXPECT_EQ(KeyEvents(), c.events);
  }

  // Num Lock on: the keypad's 5 is a character of the keypad.
  gEvents.clear();
  Tap(VK_NUMLOCK, kScanNumLock);
  Tap(kVkKeypad5, kScanKeypad5);
  Tap(VK_NUMLOCK, kScanNumLock);
  EXPECT_EQ(
      KeyEvents(),
      (std::vector<Key>{
          {6, 52, 0, 0x80}, {8, 52, 0, 0}, {6, 27, '5', 0x80}, {8, 27, 0, 0x80}, {6, 52, 0, 0x80}, {8, 52, 0, 0}}));
}

// A modifier key tells the window that got it that the modifiers changed.
TEST_F(WindowInputTest, AModifierKeyTellsTheWindowOfTheNewModifiers) {
  Press(platform::VK_SHIFT, kScanShift);
  Release(platform::VK_SHIFT, kScanShift);
  std::vector<int32> notes;
  for (const WEventRec &e : gEvents)
    if (e.kind == kEvtMouseIdle) notes.push_back(e.GetI32(kEvtModifiers));
  EXPECT_EQ(notes, (std::vector<int32>{0x2, 0}));
}

// F10 goes to the menus unless the setting makes it a key of its own.
TEST_F(WindowInputTest, FTenWithoutItsSettingMakesNoKeyEvent) {
  Tap(platform::VK_F10, kScanF10);
  EXPECT_EQ(KeyEvents(), std::vector<Key>{});
}

// With its setting, F10 is a key of its own (code 24) instead of the
// menus' key.
TEST_F(WindowInputTest, FTenWithItsSettingIsAKeyOfItsOwn) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string prefs = folder + "/input.ini";
  std::ofstream(prefs) << "[" << TheAppGlobals()->shortName << "]\ntoken83=True\n";
  std::string app = "app", pref = "-pref", file = prefs;
  char *argv[] = {app.data(), pref.data(), file.data()};
  CfgSetPrefsPath(3, argv);
  ASSERT_EQ(RMgrInit(), kErrNone);
  ASSERT_EQ(FMgrInit(), kErrNone);
  ASSERT_EQ(OpenEngineResources(), kErrNone);

  Tap(platform::VK_F10, kScanF10);
  EXPECT_EQ(KeyEvents(), (std::vector<Key>{{6, 24, 0, 0}, {8, 24, 0, 0}}));

  CloseEngineResources();
  FMgrExit();
  RMgrExit();
  std::string none;
  char *reset[] = {app.data(), pref.data(), none.data()};
  CfgSetPrefsPath(3, reset);
}

// A key held down repeats: the first event is a key-down, the repeats are
// auto-keys, and a repeat that stands for several carries 0x200.
TEST_F(WindowInputTest, AHeldKeyRepeatsAsAutoKeys) {
  constexpr uint32_t kVkB = 'B';
  Press(kVkB, kScanB);
  gNow += platform::kKeyRepeatDelay + 2 * platform::kKeyRepeatInterval;
  Pump();
  gNow += platform::kKeyRepeatInterval;
  Pump();
  Release(kVkB, kScanB);
  EXPECT_EQ(KeyEvents(), (std::vector<Key>{{6, 27, 'b', 0}, {7, 27, 'b', 0x200}, {7, 27, 'b', 0}, {8, 0, 0, 0}}));
}

// Clicks of one button in quick succession on nearly one spot make a
// series: double (0x800) on even clicks and on the release that ends one,
// triple (0x1000) from the third.
TEST_F(WindowInputTest, ClicksCountAsSeries) {
  const struct {
    const char *name;
    std::vector<std::tuple<int, int, uint32_t, InputEvent::Button>> clicks;  // x, y, ms after, button
    std::vector<Click> events;
  } cases[] = {
      {"three quick clicks on one spot",
       {{70, 60, 1000, InputEvent::kLeft}, {70, 60, 100, InputEvent::kLeft}, {71, 62, 100, InputEvent::kLeft}},
       {{1, 0x400}, {2, 0}, {1, 0xC00}, {2, 0x800}, {1, 0x1400}, {2, 0}}},
      {"a click 3 pixels away",
       {{70, 60, 1000, InputEvent::kLeft}, {73, 60, 100, InputEvent::kLeft}},
       {{1, 0x400}, {2, 0}, {1, 0x400}, {2, 0}}},
      {"a click after the double-click time",
       {{70, 60, 1000, InputEvent::kLeft}, {70, 60, 501, InputEvent::kLeft}},
       {{1, 0x400}, {2, 0}, {1, 0x400}, {2, 0}}},
      {"a right click after a left one",
       {{70, 60, 1000, InputEvent::kLeft}, {70, 60, 100, InputEvent::kRight}, {70, 60, 100, InputEvent::kRight}},
       {{1, 0x400}, {2, 0}, {22, 0x400}, {2, 0}, {22, 0xC00}, {2, 0x800}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gEvents.clear();
    for (const auto &[x, y, after, button] : c.clicks) ClickAt(x, y, after, button);
    EXPECT_EQ(ButtonEvents(), c.events);
  }
}

// A mouse event carries its point in the window's local coordinates and on
// the screen; the window hears when the mouse comes and goes.
TEST_F(WindowInputTest, TheMouseEntersMovesAndLeaves) {
  WSetOrigin(window_, Point{-20, 300});
  desktop_->MovePointer(60, 45);
  Pump();
  desktop_->MovePointer(60, 45);
  Pump();
  desktop_->MovePointer(61, 45);
  Pump();
  desktop_->MovePointer(5, 5);
  Pump();
  struct Move {
    int32 kind;
    int16 localV, localH, globalV, globalH;
    bool operator==(const Move &) const = default;
  };
  std::vector<Move> moves;
  for (const WEventRec &e : gEvents)
    moves.push_back({e.kind, e.GetI16(kEvtLocalPoint), e.GetI16(kEvtLocalPoint + 2), e.GetI16(kEvtGlobalPoint),
                     e.GetI16(kEvtGlobalPoint + 2)});
  ASSERT_EQ(moves.size(), 5u);
  EXPECT_EQ(moves[0], (Move{kEvtMouseEntered, -15, 310, 45, 60}));
  EXPECT_EQ(moves[1], (Move{kEvtMouseMoved, -15, 310, 45, 60})) << "the move that entered";
  EXPECT_EQ(moves[2], (Move{kEvtMouseIdle, -15, 310, 45, 60})) << "no move at all";
  EXPECT_EQ(moves[3], (Move{kEvtMouseMoved, -15, 311, 45, 61}));
  EXPECT_EQ(moves[4].kind, kEvtMouseLeft);
}

// The wheel's distance in notches, positive away from the user.
TEST_F(WindowInputTest, TheWheelTurnsInNotches) {
  desktop_->MovePointer(60, 45);
  desktop_->Wheel(120);
  desktop_->Wheel(-120);
  desktop_->Wheel(360);
  Pump();
  std::vector<float> notches;
  for (const WEventRec &e : gEvents) {
    if (e.kind != kEvtWheel) continue;
    float delta;
    std::memcpy(&delta, reinterpret_cast<const uInt8 *>(&e) + kEvtWheelDelta, sizeof delta);
    notches.push_back(delta);
  }
  ASSERT_EQ(notches.size(), 3u);
  EXPECT_FLOAT_EQ(notches[0], 1.0f);
  EXPECT_FLOAT_EQ(notches[1], -1.0f);
  EXPECT_FLOAT_EQ(notches[2], 3.0f);
}

// A double-byte character of the input method is one key event, its lead
// byte first; a single byte comes again as a character message.
TEST_F(WindowInputTest, ADoubleByteCharacterOfTheInputMethodIsOneKeyEvent) {
  ASSERT_TRUE(platform::CodePageSelect("CP932"));
  const platform::HWND os = WGetHWND(window_);
  constexpr platform::UINT kImeChar = 0x0286;
  (void)platform::SendMessage(os, kImeChar, 0x82A0, 0x00250001);
  (void)platform::SendMessage(os, kImeChar, 'k', 0x00250001);
  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  ASSERT_EQ(KeyEvents(), (std::vector<Key>{{6, 29, 0xA082, 0}}));
  EXPECT_EQ(gEvents.back().GetI16(kEvtScanCode), 0x25);
}
}  // namespace window_input_test
