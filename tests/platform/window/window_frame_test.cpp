// Window frames: their sizes, what a point on them hits, how they are
// drawn active and inactive, the commands of their boxes and keys, and the
// move/size loop driven by injected input.
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "platform/fonts.h"
#include "platform/system/system_look.h"
#include "platform/window/desktop.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"

namespace window_frame_test {
using namespace platform;
using desktop_kit::Matches;
using desktop_kit::TestDesktop;

constexpr uint32_t kResizable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// A small look, so that whole frames fit a picture: a 10-pixel caption, a
// 3-pixel frame, a 1-pixel border, captions in "ZrTest", the hand-made
// bitmap face of the tests' font set, white when active. ZrTest has no
// glyphs of the title "test" the windows are made with: each of its
// letters is drawn as the face's default character, the space, which
// shows nothing.
SystemLook SmallLook() {
  SystemLook look = SystemLookGet();
  look.colors[kSysColorButtonFace] = 0xC0C0C0;
  look.colors[kSysColorWindowFrame] = 0x404040;
  look.colors[kSysColorButtonShadow] = 0x606060;
  look.colors[kSysColorButtonText] = 0x101010;
  look.colors[kSysColorGrayText] = 0x909090;
  look.colors[kSysColorActiveCaption] = 0x000080;
  look.colors[kSysColorInactiveCaption] = 0x808080;
  look.colors[kSysColorCaptionText] = 0xFFFFFF;
  look.colors[kSysColorInactiveCaptionText] = 0xE0E0E0;
  look.captionHeight = 10;
  look.frameWidth = 3;
  look.borderWidth = 1;
  look.captionFace = "ZrTest";
  look.captionFontHeight = 10;
  look.captionFontWeight = FW_NORMAL;
  return look;
}

const text_picture::Legend kFrameInk{{'.', 0x000000}, {'f', 0xC0C0C0}, {'o', 0x404040}, {'s', 0x606060},
                                     {'x', 0x101010}, {'g', 0x909090}, {'A', 0x000080}, {'I', 0x808080},
                                     {'w', 0xFFFFFF}, {'i', 0xE0E0E0}};

class WindowFrameTest : public window_test::WindowTest {
 protected:
  // A captioned, sizable 200 x 150 window at (100, 100), shown and active.
  HWND ShownResizable(TestDesktop &desktop) {
    const HWND w = Make(kResizable, RECT{100, 100, 300, 250});
    ShowWindow(w, SW_SHOW);
    desktop.PumpUntilIdle();
    return w;
  }
  void TearDown() override {
    WindowTest::TearDown();
    SystemLookSetFixture(nullptr);
  }
};

// The frame each style gives, as AdjustWindowRectEx grows a client rect
// and as a window of the style has it; the default look keeps a 20-pixel
// caption and 4-pixel frames.
TEST_F(WindowFrameTest, FrameSizesFollowTheStyleAndMatchAdjustWindowRectEx) {
  const struct {
    const char *name;
    uint32_t style, exStyle;
    RECT frame;  // left, top, right, bottom widths
  } cases[] = {
      {"a bare pop-up", WS_POPUP, 0, {0, 0, 0, 0}},
      {"a border", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
      {"a dialog frame", WS_POPUP | WS_DLGFRAME, 0, {4, 4, 4, 4}},
      {"a modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, {4, 4, 4, 4}},
      {"a caption", WS_POPUP | WS_CAPTION, 0, {4, 24, 4, 4}},
      {"a caption and a sizing frame", kResizable, WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, {4, 24, 4, 4}},
      {"a sizing frame", WS_POPUP | WS_THICKFRAME, 0, {4, 4, 4, 4}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RECT r{100, 50, 200, 120};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, false, c.exStyle));
    EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}),
              (std::tuple{100 - c.frame.left, 50 - c.frame.top, 200 + c.frame.right, 120 + c.frame.bottom}));
    const HWND w = Make(c.style, r, 0, c.exStyle);
    RECT client, whole;
    ASSERT_TRUE(GetClientRect(w, &client));
    ASSERT_TRUE(GetWindowRect(w, &whole));
    EXPECT_EQ((std::tuple{client.right, client.bottom}), (std::tuple{100, 70}));
    EXPECT_EQ((std::tuple{whole.left, whole.top, whole.right, whole.bottom}),
              (std::tuple{r.left, r.top, r.right, r.bottom}));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(w, &origin));
    EXPECT_EQ((std::tuple{origin.x, origin.y}), (std::tuple{100, 50}));
    DestroyWindow(w);
  }
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(AdjustWindowRectEx(&r, WS_POPUP, true, 0)) << "there is no menu bar";
}

// What points of a 200 x 150 captioned, sizable window at (100, 100) hit:
// a 4-pixel frame, a 20-pixel caption, 16-pixel boxes from the right.
TEST_F(WindowFrameTest, HitTestsNameTheFramesParts) {
  const HWND w = Make(kResizable, RECT{100, 100, 300, 250});
  const HWND thin = Make(WS_POPUP | WS_CAPTION, RECT{400, 100, 500, 200});
  const struct {
    HWND window;
    POINT at;
    int hit;
  } cases[] = {
      {w, {150, 200}, HTCLIENT},      {w, {150, 110}, HTCAPTION},     {w, {110, 110}, HTSYSMENU},
      {w, {285, 110}, HTCLOSE},       {w, {265, 110}, HTMAXBUTTON},   {w, {250, 110}, HTMINBUTTON},
      {w, {277, 110}, HTCAPTION},     {w, {101, 200}, HTLEFT},        {w, {298, 200}, HTRIGHT},
      {w, {150, 101}, HTTOP},         {w, {150, 248}, HTBOTTOM},      {w, {101, 101}, HTTOPLEFT},
      {w, {107, 101}, HTTOPLEFT},     {w, {108, 101}, HTTOP},         {w, {101, 107}, HTTOPLEFT},
      {w, {298, 248}, HTBOTTOMRIGHT}, {w, {292, 249}, HTBOTTOMRIGHT}, {w, {299, 101}, HTTOPRIGHT},
      {w, {101, 248}, HTBOTTOMLEFT},  {w, {99, 99}, HTNOWHERE},       {w, {300, 200}, HTNOWHERE},
      {thin, {401, 150}, HTBORDER},   {thin, {450, 110}, HTCAPTION},  {thin, {450, 150}, HTCLIENT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    EXPECT_EQ(SendMessage(c.window, WM_NCHITTEST, 0, LPARAM(uint32_t(c.at.y) << 16 | uint32_t(c.at.x))), c.hit);
  }
}

// A captioned, sizable 40 x 30 window active and inactive, a modal frame
// whose close command is grayed, and a borderless pop-up, drawn in the
// small look. The client areas are left black.
TEST_F(WindowFrameTest, FramesAreDrawnByTheLooksRules) {
  const SystemLook look = SmallLook();
  SystemLookSetFixture(&look);
  TestDesktop desktop(64, 48);
  const HWND w = Make(kResizable & ~WS_POPUP, RECT{2, 2, 42, 32});
  ShowWindow(w, SW_SHOW);
  desktop.PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_TRUE(Matches("active", desktop.Window(w), kFrameInk, R"(
      oooooooooooooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAssssssAAssssssAAssssssAAffo
      offAAAAAAAAAAsffffsAAsxxxxsAAsxffxsAAffo
      offAAAAAAAAAAsffffsAAsxffxsAAsfxxfsAAffo
      offAAAAAAAAAAsffffsAAsxffxsAAsfxxfsAAffo
      offAAAAAAAAAAsxxxxsAAsxxxxsAAsxffxsAAffo
      offAAAAAAAAAAssssssAAssssssAAssssssAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      offffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooooooooooooo
  )"));
  EXPECT_EQ(desktop.ScreenUnder(w).pixels, desktop.Window(w).pixels) << "the desktop shows the frame where it lies";

  const HWND modal = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{30, 20, 60, 40}, 0, WS_EX_DLGMODALFRAME);
  EXPECT_EQ(EnableMenuItem(GetSystemMenu(modal, false), UINT(SC_CLOSE), MF_GRAYED), int(MF_ENABLED));
  ShowWindow(modal, SW_SHOW);
  desktop.PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), modal);
  EXPECT_TRUE(Matches("inactive", desktop.Window(w), kFrameInk, R"(
      oooooooooooooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offIIIIIIIIIIssssssIIssssssIIssssssIIffo
      offIIIIIIIIIIsffffsIIsxxxxsIIsxffxsIIffo
      offIIIIIIIIIIsffffsIIsxffxsIIsfxxfsIIffo
      offIIIIIIIIIIsffffsIIsxffxsIIsfxxfsIIffo
      offIIIIIIIIIIsxxxxsIIsxxxxsIIsxffxsIIffo
      offIIIIIIIIIIssssssIIssssssIIssssssIIffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      off..................................ffo
      offffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooooooooooooo
  )"));
  EXPECT_TRUE(Matches("modal", desktop.Window(modal), kFrameInk, R"(
      oooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAssssssAAffo
      offAAAAAAAAAAAAAAAAsgffgsAAffo
      offAAAAAAAAAAAAAAAAsfggfsAAffo
      offAAAAAAAAAAAAAAAAsfggfsAAffo
      offAAAAAAAAAAAAAAAAsgffgsAAffo
      offAAAAAAAAAAAAAAAAssssssAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      off........................ffo
      off........................ffo
      off........................ffo
      off........................ffo
      offffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooo
  )"));

  const HWND bare = Make(WS_POPUP | WS_VISIBLE, RECT{50, 2, 58, 8});
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("borderless", desktop.Window(bare), kFrameInk, R"(
      ........
      ........
      ........
      ........
      ........
      ........
  )"));
}

// The title in the caption font: from two pixels right of the system
// menu's place, centred in the caption's height (ZrTest's 10-pixel cell
// fills it), cut off two pixels before the close box; drawn again when
// the text changes. "AiWAiW": A, i and W advance 6, 2 and 6 pixels, so
// the second A starts at x = 29 and only its left two columns show.
TEST_F(WindowFrameTest, TitlesAreDrawnInTheCaptionFont) {
  const SystemLook look = SmallLook();
  SystemLookSetFixture(&look);
  TestDesktop desktop(64, 48);
  const HWND w = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{2, 2, 46, 22});
  ShowWindow(w, SW_SHOW);
  desktop.PumpUntilIdle();
  ASSERT_TRUE(SetWindowTextA(w, "AiWAiW"));
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("titled", desktop.Window(w), kFrameInk, R"(
      oooooooooooooooooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffffffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAwAAAwAwAAAwAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAwAwAAAAwAAAwAAwAAssssssAAffo
      offAAAAAAAAAAAAwAAAwAwAwAAAwAwAAAsxffxsAAffo
      offAAAAAAAAAAAAwAAAwAwAwAwAwAwAAAsfxxfsAAffo
      offAAAAAAAAAAAAwwwwwAwAwAwAwAwwAAsfxxfsAAffo
      offAAAAAAAAAAAAwAAAwAwAwwAwwAwAAAsxffxsAAffo
      offAAAAAAAAAAAAwAAAwAwAwAAAwAwAAAssssssAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      off......................................ffo
      off......................................ffo
      off......................................ffo
      off......................................ffo
      offffffffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooooooooooooooooo
  )"));
}

// Presses on the boxes and Alt+F4 become system commands; a grayed close
// command closes nothing.
TEST_F(WindowFrameTest, BoxesAndAltF4GiveSystemCommands) {
  TestDesktop desktop(640, 480);
  const HWND w = ShownResizable(desktop);
  const auto press = [&](int x, int y) {
    desktop.MovePointer(x, y);
    desktop.Button(InputEvent::kLeft, true);
    desktop.Button(InputEvent::kLeft, false);
    desktop.PumpUntilIdle();
  };
  std::vector<WPARAM> commands;
  reaction() = [&](HWND h, UINT m, WPARAM wParam, LPARAM, LRESULT *) {
    if (h == w && m == WM_SYSCOMMAND) commands.push_back(wParam);
    return false;
  };
  press(265, 110);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE);
  RECT whole;
  GetWindowRect(w, &whole);
  EXPECT_EQ((std::tuple{whole.left, whole.top, whole.right, whole.bottom}), (std::tuple{0, 0, 640, 480}))
      << "maximised to the work area";
  press(640 - 4 - 2 - 16 - 2 - 8, 10);  // the maximise box of the maximised window restores
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE);
  press(250, 110);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_MINIMIZE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 200}), 0u) << "a minimised window takes no input";
  ShowWindow(w, SW_RESTORE);
  desktop.PumpUntilIdle();

  EnableMenuItem(GetSystemMenu(w, false), UINT(SC_CLOSE), MF_GRAYED);
  press(285, 110);
  EXPECT_TRUE(IsWindow(w)) << "a grayed close closes nothing";
  EnableMenuItem(GetSystemMenu(w, false), UINT(SC_CLOSE), MF_ENABLED);
  SetFocus(w);
  desktop.Key(VK_MENU, 0x38, true);
  desktop.Key(VK_F4, 0x3E, true);
  desktop.Key(VK_F4, 0x3E, false);
  desktop.Key(VK_MENU, 0x38, false);
  desktop.PumpUntilIdle();
  EXPECT_FALSE(IsWindow(w)) << "Alt+F4 closed it";
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_CLOSE, SC_CLOSE}));
  reaction() = nullptr;
}

// A caption drag moves the window with the pointer; a drag of the bottom
// right corner sizes it within the limits the window answers; each is
// framed by WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE.
TEST_F(WindowFrameTest, InjectedDragsMoveAndSizeTheWindowWithinItsLimits) {
  TestDesktop desktop(640, 480);
  const HWND w = ShownResizable(desktop);
  reaction() = [&](HWND h, UINT m, WPARAM, LPARAM lParam, LRESULT *answer) {
    if (h != w || m != WM_GETMINMAXINFO) return false;
    auto *limits = reinterpret_cast<MINMAXINFO *>(lParam);
    limits->ptMinTrackSize = POINT{120, 80};
    limits->ptMaxTrackSize = POINT{230, 170};
    *answer = 0;
    return true;
  };
  const auto drag = [&](POINT from, POINT to) {
    desktop.MovePointer(from.x, from.y);
    desktop.Button(InputEvent::kLeft, true);
    desktop.MovePointer((from.x + to.x) / 2, (from.y + to.y) / 2);
    desktop.MovePointer(to.x, to.y);
    desktop.Button(InputEvent::kLeft, false);
    log().Clear();
    desktop.PumpUntilIdle();
  };
  const auto place = [&] {
    RECT r;
    GetWindowRect(w, &r);
    return std::tuple{r.left, r.top, r.right, r.bottom};
  };
  const auto framing = [&] {
    std::vector<UINT> seen;
    for (UINT m : log().MessagesOf(w))
      if (m == WM_ENTERSIZEMOVE || m == WM_GETMINMAXINFO || m == WM_EXITSIZEMOVE) seen.push_back(m);
    return seen;
  };

  drag(POINT{150, 110}, POINT{170, 140});
  EXPECT_EQ(place(), (std::tuple{120, 130, 320, 280}));
  EXPECT_EQ(framing(), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_EXITSIZEMOVE}));
  const std::vector<UINT> moved = log().MessagesOf(w);
  EXPECT_NE(std::find(moved.begin(), moved.end(), UINT(WM_MOVE)), moved.end());

  // Grown by 50 x 50 at the corner: held to 230 x 170.
  drag(POINT{318, 278}, POINT{368, 328});
  EXPECT_EQ(place(), (std::tuple{120, 130, 350, 300}));
  // Shrunk from the left side: held to 120 wide, the right side staying.
  drag(POINT{121, 200}, POINT{321, 200});
  EXPECT_EQ(place(), (std::tuple{230, 130, 350, 300}));
  std::vector<window_test::Seen> sizes;
  for (const window_test::Seen &s : log().All())
    if (s.hwnd == w && s.message == WM_SIZE) sizes.push_back(s);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().lParam, LPARAM((170 - 28) << 16 | (120 - 8))) << "the client size";
  reaction() = nullptr;
}

// The loop serves the window's timers while it runs: here the timer's
// handler is what ends the drag.
TEST_F(WindowFrameTest, TheMoveLoopServesTimersWhileItRuns) {
  TestDesktop desktop(640, 480);
  const HWND w = ShownResizable(desktop);
  std::atomic<bool> released{false};
  reaction() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *) {
    if (h != w || m != WM_TIMER) return false;
    KillTimer(w, 5);
    if (!released.exchange(true)) desktop.Button(InputEvent::kLeft, false);
    return false;
  };
  // Should the loop not serve the timer, the release still comes, later.
  std::thread fallback([&] {
    for (int i = 0; i < 3000 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!released.exchange(true)) desktop.Button(InputEvent::kLeft, false);
  });
  ASSERT_EQ(SetTimer(w, 5, 0, nullptr), 5u);
  desktop.MovePointer(150, 110);
  desktop.Button(InputEvent::kLeft, true);
  log().Clear();
  desktop.PumpUntilIdle();
  fallback.join();
  std::vector<UINT> seen;
  for (UINT m : log().MessagesOf(w))
    if (m == WM_ENTERSIZEMOVE || m == WM_TIMER || m == WM_EXITSIZEMOVE) seen.push_back(m);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), UINT(WM_ENTERSIZEMOVE));
  EXPECT_EQ(seen[1], UINT(WM_TIMER)) << "the timer came inside the loop";
  EXPECT_EQ(std::find(seen.begin(), seen.end(), UINT(WM_EXITSIZEMOVE)) - seen.begin(), 2)
      << "the loop ended after the first tick";
  reaction() = nullptr;
}

// The activation moves with a press on another window; the windows of the
// thread that loses it and of the one that gains it are told.
TEST_F(WindowFrameTest, APressActivatesItsTopLevelWindow) {
  TestDesktop desktop(200, 100);
  const HWND a = Make(kResizable, RECT{0, 0, 80, 80});
  const HWND b = Make(kResizable, RECT{100, 0, 180, 80});
  ShowWindow(a, SW_SHOW);
  ShowWindow(b, SW_SHOWNA);
  desktop.PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), a);
  log().Clear();
  desktop.MovePointer(140, 50);
  desktop.Button(InputEvent::kLeft, true);
  desktop.Button(InputEvent::kLeft, false);
  desktop.PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  std::vector<std::tuple<HWND, UINT, WPARAM>> told;
  for (const window_test::Seen &s : log().All())
    if (s.message == WM_MOUSEACTIVATE || s.message == WM_NCACTIVATE || s.message == WM_ACTIVATE ||
        s.message == WM_LBUTTONDOWN)
      told.emplace_back(s.hwnd, s.message, s.message == WM_ACTIVATE ? s.wParam & 0xFFFF : 0);
  EXPECT_EQ(told, (std::vector<std::tuple<HWND, UINT, WPARAM>>{{b, WM_MOUSEACTIVATE, 0},
                                                               {a, WM_NCACTIVATE, 0},
                                                               {a, WM_ACTIVATE, WA_INACTIVE},
                                                               {b, WM_NCACTIVATE, 0},
                                                               {b, WM_ACTIVATE, WA_ACTIVE},
                                                               {b, WM_LBUTTONDOWN, 0}}));
  // No window active: the thread that had the activation is told.
  log().Clear();
  EXPECT_EQ(SetActiveWindow(0), b);
  std::vector<std::tuple<HWND, UINT, WPARAM>> apps;
  for (const window_test::Seen &s : log().All())
    if (s.message == WM_ACTIVATEAPP) apps.emplace_back(s.hwnd, s.message, s.wParam);
  EXPECT_EQ(apps.size(), 2u);
  for (const auto &app : apps) EXPECT_EQ(std::get<2>(app), 0u);
}
}  // namespace window_frame_test
