// Pointer input as windows are asked about it and get it: WM_SETCURSOR
// before each message, disabled windows, the answers to WM_MOUSEACTIVATE,
// leave notices, the wheel, and presses that never become double-clicks.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window/desktop.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"

namespace window_pointer_test {
using namespace platform;
using desktop_kit::TestDesktop;

// (window, message, wParam, lParam).
using Told = std::tuple<HWND, UINT, WPARAM, LPARAM>;

constexpr LPARAM CursorAsk(int hit, UINT message) { return LPARAM(uint32_t(message) << 16 | (uint32_t(hit) & 0xFFFF)); }

bool IsPointerMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONUP) ||
         m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// Windows of the test class answer WM_SETCURSOR themselves, so that what
// is asked is seen without the default procedure's cursors; the answer to
// WM_MOUSEACTIVATE is the test's.
class WindowPointerTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    reaction() = [this](HWND, UINT m, WPARAM, LPARAM, LRESULT *answer) {
      if (m == WM_SETCURSOR) {
        *answer = 1;
        return true;
      }
      if (m == WM_MOUSEACTIVATE && mouseActivate_) {
        *answer = mouseActivate_;
        return true;
      }
      return false;
    };
  }
  // What the windows were asked and told about the pointer, in order:
  // hit tests, activation by the mouse, cursors and pointer messages.
  // Only WM_SETCURSOR and WM_MOUSEACTIVATE keep their parameters.
  static std::vector<Told> PointerTold() {
    std::vector<Told> out;
    for (const window_test::Seen &s : log().All()) {
      if (s.message == WM_SETCURSOR || s.message == WM_MOUSEACTIVATE)
        out.emplace_back(s.hwnd, s.message, s.wParam, s.lParam);
      else if (s.message == WM_NCHITTEST || IsPointerMessage(s.message))
        out.emplace_back(s.hwnd, s.message, 0, 0);
    }
    return out;
  }
  static int Count(HWND window, UINT message) {
    int n = 0;
    for (const window_test::Seen &s : log().All()) n += s.hwnd == window && s.message == message;
    return n;
  }
  static POINT ClientOrigin(HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
  }

  LRESULT mouseActivate_ = 0;  // 0: the default procedure answers
};

// WM_SETCURSOR is sent to the window under the pointer before each move
// and button message, with the HT code and the message's number; the wheel
// is not, nor is anything under the capture or over no window.
TEST_F(WindowPointerTest, TheCursorIsAskedForBeforeEachPointerMessage) {
  TestDesktop desktop(200, 120);
  const HWND w = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{10, 10, 110, 90});
  const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{50, 10, 70, 30}, w);
  SetActiveWindow(w);
  desktop.PumpUntilIdle();
  const POINT o = ClientOrigin(w);
  struct Step {
    const char *what;
    std::function<void()> input;
    std::vector<Told> told;
  };
  const Step steps[] = {
      {"a move over the client area",
       [&] { desktop.MovePointer(o.x + 5, o.y + 5); },
       {{w, WM_NCHITTEST, 0, 0}, {w, WM_SETCURSOR, w, CursorAsk(HTCLIENT, WM_MOUSEMOVE)}, {w, WM_MOUSEMOVE, 0, 0}}},
      {"a move over the caption",
       [&] { desktop.MovePointer(o.x + 5, o.y - 5); },
       {{w, WM_NCHITTEST, 0, 0}, {w, WM_SETCURSOR, w, CursorAsk(HTCAPTION, WM_MOUSEMOVE)}, {w, WM_NCMOUSEMOVE, 0, 0}}},
      {"a move over a child",
       [&] { desktop.MovePointer(o.x + 55, o.y + 15); },
       {{child, WM_NCHITTEST, 0, 0},
        {child, WM_SETCURSOR, child, CursorAsk(HTCLIENT, WM_MOUSEMOVE)},
        {child, WM_MOUSEMOVE, 0, 0}}},
      {"a press and a release",
       [&] {
         desktop.Button(InputEvent::kRight, true);
         desktop.Button(InputEvent::kRight, false);
       },
       {{child, WM_NCHITTEST, 0, 0},
        {child, WM_SETCURSOR, child, CursorAsk(HTCLIENT, WM_RBUTTONDOWN)},
        {child, WM_RBUTTONDOWN, 0, 0},
        {child, WM_NCHITTEST, 0, 0},
        {child, WM_SETCURSOR, child, CursorAsk(HTCLIENT, WM_RBUTTONUP)},
        {child, WM_RBUTTONUP, 0, 0}}},
      {"the wheel", [&] { desktop.Wheel(WHEEL_DELTA); }, {{child, WM_NCHITTEST, 0, 0}, {child, WM_MOUSEWHEEL, 0, 0}}},
      {"under the capture",
       [&] {
         SetCapture(w);
         desktop.MovePointer(150, 100);
       },
       {{w, WM_MOUSEMOVE, 0, 0}}},
      {"over no window",
       [&] {
         ReleaseCapture();
         desktop.MovePointer(150, 100);
       },
       {}},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    log().Clear();
    step.input();
    desktop.PumpUntilIdle();
    EXPECT_EQ(PointerTold(), step.told);
  }
}

// A disabled top-level window, and what lies in it, takes nothing but
// WM_SETCURSOR with HTERROR: no hit test, no activation, no message, no
// wheel. Enabled again, it takes input as before.
TEST_F(WindowPointerTest, ADisabledWindowIsOnlyAskedForTheCursor) {
  TestDesktop desktop(200, 120);
  const HWND active = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  const HWND disabled = Make(WS_POPUP | WS_VISIBLE, RECT{60, 0, 120, 50});
  const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 30, 30}, disabled);
  SetActiveWindow(active);
  EnableWindow(disabled, false);
  desktop.PumpUntilIdle();
  log().Clear();
  desktop.MovePointer(65, 5);
  desktop.Button(InputEvent::kLeft, true);
  desktop.Button(InputEvent::kLeft, false);
  desktop.Wheel(-WHEEL_DELTA);
  desktop.MovePointer(100, 40);
  desktop.PumpUntilIdle();
  EXPECT_EQ(PointerTold(), (std::vector<Told>{{disabled, WM_SETCURSOR, disabled, CursorAsk(HTERROR, WM_MOUSEMOVE)},
                                              {disabled, WM_SETCURSOR, disabled, CursorAsk(HTERROR, WM_LBUTTONDOWN)},
                                              {disabled, WM_SETCURSOR, disabled, CursorAsk(HTERROR, WM_LBUTTONUP)},
                                              {disabled, WM_SETCURSOR, disabled, CursorAsk(HTERROR, WM_MOUSEMOVE)}}));
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_EQ(WindowFromPoint(POINT{65, 5}), disabled);

  EnableWindow(disabled, true);
  desktop.PumpUntilIdle();
  log().Clear();
  desktop.MovePointer(66, 6);
  desktop.PumpUntilIdle();
  EXPECT_EQ(PointerTold(), (std::vector<Told>{{child, WM_NCHITTEST, 0, 0},
                                              {child, WM_SETCURSOR, child, CursorAsk(HTCLIENT, WM_MOUSEMOVE)},
                                              {child, WM_MOUSEMOVE, 0, 0}}));
}

// Each answer to WM_MOUSEACTIVATE, for a press on an inactive top-level
// window and on a child of one: whether the window becomes active and
// whether the press reaches it. WM_SETCURSOR is asked either way; a press
// on the active window asks nothing.
TEST_F(WindowPointerTest, EachAnswerToMouseActivateIsHonoured) {
  TestDesktop desktop(200, 120);
  const HWND before = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  const HWND pressed = Make(WS_POPUP | WS_VISIBLE, RECT{60, 0, 120, 50});
  const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{20, 20, 40, 40}, pressed);
  desktop.PumpUntilIdle();
  const struct {
    LRESULT answer;
    bool activates, reaches;
  } rows[] = {
      {MA_ACTIVATE, true, true},
      {MA_ACTIVATEANDEAT, true, false},
      {MA_NOACTIVATE, false, true},
      {MA_NOACTIVATEANDEAT, false, false},
  };
  for (const auto &row : rows) {
    for (const HWND target : {pressed, child}) {
      SCOPED_TRACE(testing::Message() << "answer " << row.answer << (target == child ? ", the child" : ""));
      SetActiveWindow(before);
      desktop.PumpUntilIdle();
      mouseActivate_ = row.answer;
      log().Clear();
      desktop.MovePointer(target == child ? 85 : 65, target == child ? 25 : 5);
      desktop.Button(InputEvent::kLeft, true);
      desktop.PumpUntilIdle();
      std::vector<Told> asked;
      for (const Told &t : PointerTold())
        if (std::get<1>(t) == WM_MOUSEACTIVATE || std::get<1>(t) == WM_SETCURSOR || std::get<1>(t) == WM_LBUTTONDOWN)
          asked.push_back(t);
      std::vector<Told> expected{{target, WM_SETCURSOR, target, CursorAsk(HTCLIENT, WM_MOUSEMOVE)},
                                 {target, WM_MOUSEACTIVATE, pressed, CursorAsk(HTCLIENT, WM_LBUTTONDOWN)},
                                 {target, WM_SETCURSOR, target, CursorAsk(HTCLIENT, WM_LBUTTONDOWN)}};
      if (row.reaches) expected.emplace_back(target, WM_LBUTTONDOWN, 0, 0);
      EXPECT_EQ(asked, expected);
      EXPECT_EQ(GetActiveWindow(), row.activates ? pressed : before);
      desktop.Button(InputEvent::kLeft, false);
      desktop.PumpUntilIdle();
    }
  }
  mouseActivate_ = 0;
  SetActiveWindow(pressed);
  desktop.PumpUntilIdle();
  log().Clear();
  desktop.Button(InputEvent::kLeft, true);
  desktop.Button(InputEvent::kLeft, false);
  desktop.PumpUntilIdle();
  EXPECT_EQ(Count(child, WM_MOUSEACTIVATE) + Count(pressed, WM_MOUSEACTIVATE), 0) << "the window is active already";
  EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 1);
}

// WM_MOUSELEAVE comes once per request, when the pointer is no longer over
// the window's client area; at once when it is not there already; never
// under the window's capture.
TEST_F(WindowPointerTest, LeaveNoticesComeOnceThePointerLeavesTheClientArea) {
  TestDesktop desktop(200, 120);
  const HWND a = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 80, 80});
  const HWND b = Make(WS_POPUP | WS_VISIBLE, RECT{100, 0, 160, 60});
  desktop.PumpUntilIdle();
  const POINT o = ClientOrigin(a);
  const auto move = [&](int x, int y) {
    desktop.MovePointer(x, y);
    desktop.PumpUntilIdle();
  };
  const auto track = [](HWND window, uint32_t flags = TME_LEAVE) {
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), flags, window, 0};
    EXPECT_TRUE(TrackMouseEvent(&request));
  };
  struct Step {
    const char *what;
    std::function<void()> act;
    int leavesA, leavesB;
  };
  const Step steps[] = {
      {"asked for over the client area",
       [&] {
         move(o.x + 10, o.y + 10);
         track(a);
       },
       0, 0},
      {"a move within it", [&] { move(o.x + 11, o.y + 10); }, 0, 0},
      {"over the frame", [&] { move(o.x + 10, o.y - 5); }, 1, 0},
      {"back in: the request was used up",
       [&] {
         move(o.x + 10, o.y + 10);
         move(o.x + 10, o.y - 5);
       },
       0, 0},
      {"asked again, then over another window",
       [&] {
         move(o.x + 10, o.y + 10);
         track(a);
         move(110, 10);
       },
       1, 0},
      {"asked for while the pointer is over another window", [&] { track(a); }, 1, 0},
      {"cancelled",
       [&] {
         track(b);
         track(b, TME_LEAVE | TME_CANCEL);
         move(190, 110);
       },
       0, 0},
      {"over no window",
       [&] {
         move(110, 10);
         track(b);
         move(190, 110);
       },
       0, 1},
      {"under the capture the pointer stays over the window",
       [&] {
         move(o.x + 10, o.y + 10);
         track(a);
         SetCapture(a);
         move(110, 10);
       },
       0, 0},
      {"until the capture is released",
       [&] {
         ReleaseCapture();
         move(111, 10);
       },
       1, 0},
      {"the window is disabled under the pointer",
       [&] {
         move(o.x + 10, o.y + 10);
         track(a);
         EnableWindow(a, false);
         move(o.x + 11, o.y + 10);
         EnableWindow(a, true);
       },
       1, 0},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    log().Clear();
    step.act();
    desktop.PumpUntilIdle();
    EXPECT_EQ(Count(a, WM_MOUSELEAVE), step.leavesA);
    EXPECT_EQ(Count(b, WM_MOUSELEAVE), step.leavesB);
  }

  // The notice of the window left comes before the move of the window
  // entered.
  move(o.x + 10, o.y + 10);
  track(a);
  log().Clear();
  move(110, 10);
  std::vector<std::pair<HWND, UINT>> seen;
  for (const window_test::Seen &s : log().All())
    if (s.message == WM_MOUSELEAVE || s.message == WM_MOUSEMOVE) seen.emplace_back(s.hwnd, s.message);
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{a, WM_MOUSELEAVE}, {b, WM_MOUSEMOVE}}));
}

// Requests that name nothing to watch are refused and post nothing; a
// watched window that is destroyed takes no notice.
TEST_F(WindowPointerTest, TrackMouseEventRefusesBadRequests) {
  TestDesktop desktop(200, 120);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 80, 80});
  const HWND gone = Make(WS_POPUP);
  ASSERT_TRUE(DestroyWindow(gone));
  desktop.MovePointer(10, 10);
  desktop.PumpUntilIdle();
  constexpr uint32_t kSize = sizeof(TRACKMOUSEEVENT);
  const struct {
    const char *what;
    TRACKMOUSEEVENT request;
  } rows[] = {
      {"no size", {0, TME_LEAVE, w, 0}},
      {"a larger size", {kSize + 4, TME_LEAVE, w, 0}},
      {"no flags", {kSize, 0, w, 0}},
      {"a cancel of nothing", {kSize, TME_CANCEL, w, 0}},
      {"a hover notice", {kSize, TME_LEAVE | 0x1, w, 0}},
      {"a notice over the frame", {kSize, TME_LEAVE | 0x10, w, 0}},
      {"no window", {kSize, TME_LEAVE, 0, 0}},
      {"a stale window", {kSize, TME_LEAVE, gone, 0}},
  };
  log().Clear();
  EXPECT_FALSE(TrackMouseEvent(nullptr));
  for (const auto &row : rows) {
    TRACKMOUSEEVENT request = row.request;
    EXPECT_FALSE(TrackMouseEvent(&request)) << row.what;
  }
  desktop.MovePointer(150, 100);
  desktop.PumpUntilIdle();
  EXPECT_EQ(Count(w, WM_MOUSELEAVE), 0) << "nothing was asked";

  const HWND doomed = Make(WS_POPUP | WS_VISIBLE, RECT{100, 0, 150, 50});
  desktop.MovePointer(110, 10);
  desktop.PumpUntilIdle();
  TRACKMOUSEEVENT request{kSize, TME_LEAVE, doomed, 0};
  EXPECT_TRUE(TrackMouseEvent(&request));
  ASSERT_TRUE(DestroyWindow(doomed));
  log().Clear();
  desktop.MovePointer(10, 10);
  desktop.PumpUntilIdle();
  EXPECT_EQ(Count(doomed, WM_MOUSELEAVE), 0);
  EXPECT_EQ(Count(w, WM_MOUSEMOVE), 1);
}

// Presses in quick succession on one spot stay presses: the layer makes no
// double-click messages, whatever the time between them.
TEST_F(WindowPointerTest, PressesNeverBecomeDoubleClicks) {
  TestClock clock(1000);
  TestDesktop desktop(100, 100);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  SetActiveWindow(w);
  desktop.MovePointer(40, 40);
  desktop.PumpUntilIdle();
  log().Clear();
  for (const InputEvent::Button button : {InputEvent::kLeft, InputEvent::kLeft, InputEvent::kLeft, InputEvent::kRight,
                                          InputEvent::kRight, InputEvent::kMiddle, InputEvent::kMiddle}) {
    desktop.Button(button, true);
    desktop.Button(button, false);
    desktop.PumpUntilIdle();
    clock.Advance(GetDoubleClickTime() / 10);
  }
  std::vector<UINT> messages;
  for (const Told &t : PointerTold())
    if (std::get<0>(t) == w && std::get<1>(t) != WM_NCHITTEST && std::get<1>(t) != WM_SETCURSOR)
      messages.push_back(std::get<1>(t));
  EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                         WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                                         WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP}));
}

// The wheel's distance reaches the window as the display gave it, a
// multiple of WHEEL_DELTA a notch, held to what the high word of wParam
// carries; a distance of 0 is no message. The low word has the keys down.
TEST_F(WindowPointerTest, TheWheelCarriesItsDistanceAndTheKeysDown) {
  TestDesktop desktop(100, 100);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  desktop.MovePointer(40, 40);
  desktop.PumpUntilIdle();
  const struct {
    int32_t delta;
    bool shift;
    std::vector<WPARAM> told;
  } rows[] = {
      {WHEEL_DELTA, false, {WPARAM(WHEEL_DELTA) << 16}},
      {-3 * WHEEL_DELTA, false, {WPARAM(uint32_t(-3 * WHEEL_DELTA) << 16)}},
      {WHEEL_DELTA, true, {WPARAM(WHEEL_DELTA) << 16 | MK_SHIFT}},
      {100000, false, {WPARAM(uint32_t(273 * WHEEL_DELTA) << 16)}},
      {-100000, false, {WPARAM(uint32_t(-273 * WHEEL_DELTA) << 16)}},
      {0, false, {}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.delta);
    if (row.shift) desktop.Key(VK_SHIFT, 0x2A, true);
    desktop.PumpUntilIdle();
    log().Clear();
    desktop.Wheel(row.delta);
    desktop.PumpUntilIdle();
    std::vector<WPARAM> told;
    for (const window_test::Seen &s : log().All())
      if (s.hwnd == w && s.message == WM_MOUSEWHEEL) told.push_back(s.wParam);
    EXPECT_EQ(told, row.told);
    if (row.shift) desktop.Key(VK_SHIFT, 0x2A, false);
  }
  desktop.PumpUntilIdle();
}

// GetCursorPos answers where input last put the pointer.
TEST_F(WindowPointerTest, GetCursorPosFollowsThePointer) {
  TestDesktop desktop(100, 100);
  for (const POINT p : {POINT{37, 21}, POINT{0, 99}}) {
    desktop.MovePointer(p.x, p.y);
    desktop.PumpUntilIdle();
    POINT at{-1, -1};
    EXPECT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(p.x, p.y));
  }
  EXPECT_FALSE(GetCursorPos(nullptr));
}
}  // namespace window_pointer_test
