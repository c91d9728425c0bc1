// Input from the X server: a second client moves the pointer, clicks,
// turns the wheel and types with Shift and Control through XTEST, and the
// window's procedure gets the messages that the same input injected into
// the headless display gives.
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/window/desktop.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/platform/x11/x11_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"
#include "tests/support/xvfb_suite.h"

namespace x11_input_test {
using namespace platform;

constexpr int kWidth = 160, kHeight = 120;

// One step of the user's input, as both displays take it.
struct Step {
  enum Kind { kMove, kButton, kWheelUp, kKey } kind;
  int x = 0, y = 0;         // kMove
  unsigned xButton = 0;     // kButton: 1 left, 3 right
  bool down = false;        // kButton, kKey
  KeySym keysym = 0;        // kKey
  uint32_t virtualKey = 0;  // kKey
  uint32_t scanCode = 0;    // kKey
};

Step Move(int x, int y) { return Step{Step::kMove, x, y}; }
Step Press(unsigned button, bool down) { return Step{Step::kButton, 0, 0, button, down}; }
Step Key(KeySym keysym, uint32_t virtualKey, uint32_t scanCode, bool down) {
  return Step{Step::kKey, 0, 0, 0, down, keysym, virtualKey, scanCode};
}

const std::vector<Step> kScript = {
    Move(30, 20),
    Press(1, true),
    Press(1, false),
    Move(45, 33),
    Press(3, true),
    Press(3, false),
    Step{Step::kWheelUp},
    Key(XK_Shift_L, VK_SHIFT, 0x2A, true),
    Key(XK_a, 'A', 0x1E, true),
    Key(XK_a, 'A', 0x1E, false),
    Key(XK_Shift_L, VK_SHIFT, 0x2A, false),
    Key(XK_b, 'B', 0x30, true),
    Key(XK_b, 'B', 0x30, false),
    Key(XK_Control_L, VK_CONTROL, 0x1D, true),
    Key(XK_c, 'C', 0x2E, true),
    Key(XK_c, 'C', 0x2E, false),
    Key(XK_Control_L, VK_CONTROL, 0x1D, false),
};

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received &o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

void PrintTo(const Received &r, std::ostream *out) {
  *out << "{0x" << std::hex << r.message << ", 0x" << r.wParam << ", 0x" << r.lParam << "}";
}

bool IsInput(UINT m) {
  return (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || m == WM_MOUSEWHEEL;
}

class X11InputTest : public XvfbSuite<window_test::WindowTest> {
 protected:

  void TearDown() override {
    SetFocus(0);
    WindowTest::TearDown();
  }

  HWND MakeTarget() {
    const HWND h = Make(WS_POPUP | WS_VISIBLE, RECT{20, 10, 140, 100});
    SetFocus(h);
    return h;
  }

  // The input messages the window got since the log was cleared.
  static std::vector<Received> ReceivedBy(HWND window) {
    std::vector<Received> out;
    for (const window_test::Seen &s : log().All())
      if (s.hwnd == window && IsInput(s.message)) out.push_back(Received{s.message, s.wParam, s.lParam});
    return out;
  }

  std::vector<Received> Injected() {
    desktop_kit::TestDesktop desktop(kWidth, kHeight);
    const HWND target = MakeTarget();
    desktop.PumpUntilIdle(true);
    log().Clear();
    for (const Step &s : kScript) {
      switch (s.kind) {
        case Step::kMove: desktop.MovePointer(s.x, s.y); break;
        case Step::kButton: desktop.Button(s.xButton == 1 ? InputEvent::kLeft : InputEvent::kRight, s.down); break;
        case Step::kWheelUp: desktop.Wheel(WHEEL_DELTA); break;
        case Step::kKey: desktop.Key(s.virtualKey, s.scanCode, s.down); break;
      }
      desktop.PumpUntilIdle(true);
    }
    std::vector<Received> got = ReceivedBy(target);
    DestroyWindow(target);
    made_.clear();
    return got;
  }

  std::vector<Received> FromServer() {
    x11_test::X11Desktop desktop(server_->DisplayName(), kWidth, kHeight);
    if (!desktop.Opened()) return {};
    const HWND target = MakeTarget();
    x11_test::TestClient client(server_->DisplayName());
    ::Display *x = client.Connection();
    EXPECT_NE(x, nullptr);
    if (!x) return {};
    int event, error, major, minor;
    EXPECT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
    XSetInputFocus(x, client.TopWindow(), RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    Pump();
    log().Clear();
    for (const Step &s : kScript) {
      switch (s.kind) {
        case Step::kMove: XTestFakeMotionEvent(x, DefaultScreen(x), s.x, s.y, CurrentTime); break;
        case Step::kButton: XTestFakeButtonEvent(x, s.xButton, s.down, CurrentTime); break;
        case Step::kWheelUp:
          XTestFakeButtonEvent(x, Button4, True, CurrentTime);
          XTestFakeButtonEvent(x, Button4, False, CurrentTime);
          break;
        case Step::kKey: XTestFakeKeyEvent(x, XKeysymToKeycode(x, s.keysym), s.down, CurrentTime); break;
      }
      XSync(x, False);
    }
    const size_t expected = expected_;
    // The server has it all; the engine reads it when its loop comes round.
    PumpUntil([&] { return ReceivedBy(target).size() >= expected; });
    Pump();
    std::vector<Received> got = ReceivedBy(target);
    DestroyWindow(target);
    made_.clear();
    return got;
  }

  // Pumps until the condition holds, or long after the server answered.
  template <typename Condition>
  static void PumpUntil(Condition condition) {
    for (int round = 0; round < 2000 && !condition(); ++round) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    ComposeDesktop();
  }

  size_t expected_ = 0;
};

TEST_F(X11InputTest, TheWindowGetsWhatInjectedInputGives) {
  ASSERT_TRUE(error_.empty()) << error_;
  // The clock stands still: no key repeats, and the messages' times agree.
  TestClock clock(1000);
  const std::vector<Received> injected = Injected();
  // Both buttons, the wheel, three letters typed.
  ASSERT_GE(injected.size(), 20u);
  expected_ = injected.size();
  EXPECT_EQ(FromServer(), injected);
}
}  // namespace x11_input_test

namespace x11_input_test {
// The application goes to the back when the X window loses the focus and
// comes to the front when it takes it back; the window manager's close
// request is posted to the desktop's close window as WM_CLOSE.
TEST_F(X11InputTest, FocusActivatesTheApplicationAndCloseRequestsReachTheCloseWindow) {
  ASSERT_TRUE(error_.empty()) << error_;
  x11_test::X11Desktop desktop(server_->DisplayName(), kWidth, kHeight);
  ASSERT_TRUE(desktop.Opened());
  const HWND active = Make(WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50});
  const HWND closer = Make(WS_POPUP, RECT{0, 0, 1, 1});
  SetActiveWindow(active);
  SetDesktopCloseWindow(closer);
  // As the engine's root window, the close window answers the request
  // itself rather than being destroyed.
  reaction() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *answer) {
    *answer = 0;
    return m == WM_CLOSE;
  };
  x11_test::TestClient client(server_->DisplayName());
  ::Display *x = client.Connection();
  ASSERT_NE(x, nullptr);
  const ::Window window = client.TopWindow();
  XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  Pump();
  log().Clear();

  XSetInputFocus(x, DefaultRootWindow(x), RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  PumpUntil([&] { return !log().MessagesOf(closer).empty(); });
  EXPECT_EQ(GetActiveWindow(), 0u);
  XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  PumpUntil([&] { return GetActiveWindow() == active; });
  EXPECT_EQ(GetActiveWindow(), active);

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  ASSERT_TRUE(XSendEvent(x, window, False, NoEventMask, &close));
  XSync(x, False);
  PumpUntil([&] {
    const std::vector<UINT> got = log().MessagesOf(closer);
    return std::find(got.begin(), got.end(), WM_CLOSE) != got.end();
  });
  SetDesktopCloseWindow(0);

  // Each window heard of the application's going and coming once, in
  // that order.
  std::vector<WPARAM> closerApp;
  for (const window_test::Seen &s : log().All())
    if (s.hwnd == closer && s.message == WM_ACTIVATEAPP) closerApp.push_back(s.wParam);
  EXPECT_EQ(closerApp, (std::vector<WPARAM>{0, 1}));
  const std::vector<UINT> closerGot = log().MessagesOf(closer);
  EXPECT_EQ(std::count(closerGot.begin(), closerGot.end(), WM_CLOSE), 1);
  std::vector<WPARAM> activations;
  for (const window_test::Seen &s : log().All())
    if (s.hwnd == active && s.message == WM_ACTIVATE) activations.push_back(s.wParam);
  EXPECT_EQ(activations, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE}));
}
}  // namespace x11_input_test

namespace x11_input_test {
// A dead key and a letter compose one character through the input method:
// the dead key types nothing, the composed text comes as its own key
// (VK_PACKET), and every press reported is released.
TEST_F(X11InputTest, TheInputMethodComposesTextOfADeadKey) {
  ASSERT_TRUE(error_.empty()) << error_;
  TestClock clock(1000);
  x11_test::X11Desktop desktop(server_->DisplayName(), kWidth, kHeight);
  ASSERT_TRUE(desktop.Opened());
  const HWND target = MakeTarget();
  x11_test::TestClient client(server_->DisplayName());
  ::Display *x = client.Connection();
  ASSERT_NE(x, nullptr);
  XSetInputFocus(x, client.TopWindow(), RevertToPointerRoot, CurrentTime);
  // A keycode without symbols becomes the dead acute accent.
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(x, &first, &last);
  KeySym *map = XGetKeyboardMapping(x, KeyCode(first), last - first + 1, &perCode);
  ASSERT_NE(map, nullptr);
  int dead = 0;
  for (int code = last; code >= first && !dead; --code)
    if (map[size_t(code - first) * size_t(perCode)] == NoSymbol) dead = code;
  XFree(map);
  ASSERT_NE(dead, 0);
  KeySym deadAcute = XK_dead_acute;
  XChangeKeyboardMapping(x, dead, 1, &deadAcute, 1);
  XSync(x, False);
  Pump();
  log().Clear();

  const KeyCode e = XKeysymToKeycode(x, XK_e);
  for (KeyCode code : {KeyCode(dead), e}) {
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
  }
  XSync(x, False);
  auto charsOf = [&] {
    std::vector<WPARAM> out;
    for (const window_test::Seen &s : log().All())
      if (s.hwnd == target && s.message == WM_CHAR) out.push_back(s.wParam);
    return out;
  };
  PumpUntil([&] { return !charsOf().empty(); });
  Pump();
  EXPECT_EQ(charsOf(), (std::vector<WPARAM>{0xE9}));  // é in the code page
  std::vector<WPARAM> downs, ups;
  for (const window_test::Seen &s : log().All()) {
    if (s.hwnd == target && s.message == WM_KEYDOWN) downs.push_back(s.wParam);
    if (s.hwnd == target && s.message == WM_KEYUP) ups.push_back(s.wParam);
  }
  std::sort(downs.begin(), downs.end());
  std::sort(ups.begin(), ups.end());
  EXPECT_EQ(downs, ups);
  EXPECT_NE(std::find(downs.begin(), downs.end(), VK_PACKET), downs.end());
  KeySym none = NoSymbol;
  XChangeKeyboardMapping(x, dead, 1, &none, 1);
  XSync(x, False);
}
}  // namespace x11_input_test

namespace x11_input_test {
// VkKeyScanA answers from the server's keyboard map, and a change of the
// map is sent to the windows as WM_INPUTLANGCHANGE: a key of the digit 1
// that types "é" unshifted and "1" shifted (as on some layouts) is still
// the key VK "1", named by its place.
TEST_F(X11InputTest, KeyScanFollowsTheServersKeyboardMap) {
  ASSERT_TRUE(error_.empty()) << error_;
  x11_test::X11Desktop desktop(server_->DisplayName(), kWidth, kHeight);
  ASSERT_TRUE(desktop.Opened());
  const HWND window = Make(WS_POPUP, RECT{0, 0, 8, 8});
  x11_test::TestClient client(server_->DisplayName());
  ::Display *x = client.Connection();
  ASSERT_NE(x, nullptr);
  const KeyCode one = XKeysymToKeycode(x, XK_1);
  ASSERT_NE(one, 0);
  const struct {
    char character;
    int16_t before, after;
  } kCases[] = {
      {'1', 0x0031, 0x0131}, {'!', 0x0131, -1}, {'\xE9', -1, 0x0031}, {'a', 0x0041, 0x0041}, {'A', 0x0141, 0x0141}};
  for (const auto &c : kCases) EXPECT_EQ(VkKeyScanA(c.character), c.before) << c.character;

  KeySym changed[2] = {XK_eacute, XK_1};
  XChangeKeyboardMapping(x, one, 2, changed, 1);
  XSync(x, False);
  auto toldOfChange = [&] {
    const std::vector<UINT> got = log().MessagesOf(window);
    return std::find(got.begin(), got.end(), WM_INPUTLANGCHANGE) != got.end();
  };
  PumpUntil(toldOfChange);
  EXPECT_TRUE(toldOfChange());
  for (const auto &c : kCases) EXPECT_EQ(VkKeyScanA(c.character), c.after) << c.character;

  KeySym original[2] = {XK_1, XK_exclam};
  XChangeKeyboardMapping(x, one, 2, original, 1);
  XSync(x, False);
  log().Clear();
  PumpUntil(toldOfChange);
  EXPECT_EQ(VkKeyScanA('!'), 0x0131);
}
}  // namespace x11_input_test

namespace x11_input_test {
// SetForegroundWindow activates the window and gives the X window the
// server's input focus.
TEST_F(X11InputTest, SetForegroundWindowFocusesTheXWindow) {
  ASSERT_TRUE(error_.empty()) << error_;
  x11_test::X11Desktop desktop(server_->DisplayName(), kWidth, kHeight);
  ASSERT_TRUE(desktop.Opened());
  const HWND window = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 8, 8});
  x11_test::TestClient client(server_->DisplayName());
  ::Display *x = client.Connection();
  ASSERT_NE(x, nullptr);
  XSetInputFocus(x, DefaultRootWindow(x), RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  auto focused = [&] {
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
  };
  ASSERT_NE(focused(), client.TopWindow());
  EXPECT_TRUE(SetForegroundWindow(window));
  EXPECT_EQ(GetActiveWindow(), window);
  PumpUntil([&] { return focused() == client.TopWindow(); });
  EXPECT_EQ(focused(), client.TopWindow());
  DestroyWindow(window);
  EXPECT_FALSE(SetForegroundWindow(window));
}
}  // namespace x11_input_test
