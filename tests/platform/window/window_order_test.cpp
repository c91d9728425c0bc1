// Stacking, place, visibility and monitors.
#include <map>

#include "tests/platform/window/window_test_kit.h"

namespace window_test {
namespace {
using WindowOrderTest = WindowTest;

// Calls with these flags pass zeros for place and size, which are then ignored, so only the
// stacking order can change.
constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// The calling thread's top-level windows, front to back, by the names given.
std::string Stack(const std::map<HWND, char> &names) {
  std::vector<HWND> order;
  // Windows are handed over front to back. The lambda captures nothing, so that it can serve as a
  // plain callback. The vector travels through the LPARAM instead, and returning 1 keeps the
  // enumeration going.
  EnumThreadWindows(
      OsThreadId(),
      [](HWND h, LPARAM context) {
        reinterpret_cast<std::vector<HWND> *>(context)->push_back(h);
        return 1;
      },
      reinterpret_cast<LPARAM>(&order));
  std::string out;
  // Windows missing from the map are skipped, so other windows of the thread cannot disturb the
  // expected string.
  for (HWND h : order)
    if (auto it = names.find(h); it != names.end()) out += it->second;
  return out;
}

// Top-most windows stand above the others; a window stands above the
// windows that own it, and raising an owned window to the top brings its
// owner along unless SWP_NOOWNERZORDER says otherwise.
TEST_F(WindowOrderTest, TwoBandsAndOwnedWindowsAboveTheirOwners) {
  // A new window goes to the front of its band. Made in the order a, b, c, o, the ordinary ones
  // read OCBA from the front, and t stands before them, which gives TOCBA.
  HWND a = Make(), b = Make(), c = Make();
  HWND t = Make(WS_POPUP, 0, WS_EX_TOPMOST);
  HWND o = Make(WS_POPUP, a);  // owned by a
  const std::map<HWND, char> names = {{a, 'A'}, {b, 'B'}, {c, 'C'}, {t, 'T'}, {o, 'O'}};
  ASSERT_EQ(Stack(names), "TOCBA");
  // The steps share one set of windows, and each starts from the stack the one before left, so
  // adding, dropping or moving a step changes the strings after it. For example, from BTCOA
  // raising o alone gives BTOCA, with a left behind c; raising o again, now with its owner, gives
  // BTOAC.
  struct Step {
    const char *what;
    std::function<void()> act;
    const char *stack;
  } const steps[] = {
      {"owner raised: what it owns comes along", [&] { SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, kKeepPlace); }, "TOACB"},
      {"owned sent to the bottom stays above its owner",
       [&] { SetWindowPos(o, HWND_BOTTOM, 0, 0, 0, 0, kKeepPlace); }, "TOACB"},
      {"made top-most", [&] { SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace); }, "BTOAC"},
      {"inserted after a top-most window stays in its band",
       [&] { SetWindowPos(c, t, 0, 0, 0, 0, kKeepPlace); }, "BTCOA"},
      {"an owner made top-most takes what it owns",
       [&] { SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace); }, "OABTC"},
      {"and gives it back", [&] { SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace); }, "BTOAC"},
      {"another raised", [&] { SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, kKeepPlace); }, "BTCOA"},
      {"owned raised alone",
       [&] { SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, kKeepPlace | SWP_NOOWNERZORDER); }, "BTOCA"},
      {"owned raised with its owner", [&] { SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, kKeepPlace); }, "BTOAC"},
      {"shown without activation keeps its place", [&] { ShowWindow(c, SW_SHOWNA); }, "BTOAC"},
      {"shown with activation is raised",
       [&] {
         // The SW_SHOWNA step leaves c visible, so it is hidden first to make SW_SHOW a change
         // from hidden to shown.
         ShowWindow(c, SW_HIDE);
         ShowWindow(c, SW_SHOW);
       },
       "BTCOA"},
      {"an owner destroyed takes what it owns", [&] { DestroyWindow(a); }, "BTC"},
  };
  for (const Step &s : steps) {
    s.act();
    EXPECT_EQ(Stack(names), s.stack) << s.what;
  }
}

TEST_F(WindowOrderTest, RelationsOfChildrenAndOwnedWindows) {
  HWND parent = Make(WS_POPUP);
  // Each new child is placed in front of its siblings, so the order from the front is c3, c2, c1.
  HWND c1 = Make(WS_CHILD, parent), c2 = Make(WS_CHILD, parent), c3 = Make(WS_CHILD, parent);
  HWND inner = Make(WS_CHILD, c1);
  HWND popup = Make(WS_POPUP, c2);  // owned by c2's top-level window
  // With neither WS_CHILD nor WS_POPUP the window is overlapped: the handle passed becomes its
  // owner, and GetParent answers 0 for it, unlike for the pop-up.
  HWND overlapped = Make(WS_CAPTION, parent);
  // The calls run while the array is being filled, so the rows describe the order before c1 is
  // raised further down.
  struct Row {
    const char *what;
    HWND got, expected;
  } const rows[] = {
      {"first child", GetWindow(parent, GW_CHILD), c3},
      {"next", GetWindow(c3, GW_HWNDNEXT), c2},
      {"previous", GetWindow(c2, GW_HWNDPREV), c3},
      {"last", GetWindow(c3, GW_HWNDLAST), c1},
      {"none after the last", GetWindow(c1, GW_HWNDNEXT), 0},
      {"a child's parent", GetParent(inner), c1},
      {"a pop-up's parent is its owner", GetParent(popup), parent},
      {"its owner", GetWindow(popup, GW_OWNER), parent},
      {"an owned overlapped window has no parent", GetParent(overlapped), 0},
      {"a top-level window has no owner", GetWindow(parent, GW_OWNER), 0},
  };
  for (const Row &r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
  EXPECT_TRUE(IsChild(parent, inner));
  EXPECT_FALSE(IsChild(c2, inner));
  // Owning is not containing: the pop-up belongs to parent but is not among its descendants.
  EXPECT_FALSE(IsChild(parent, popup));
  // Raising c1 changes the siblings from c3, c2, c1 to c1, c3, c2.
  ASSERT_TRUE(SetWindowPos(c1, HWND_TOP, 0, 0, 0, 0, kKeepPlace));
  EXPECT_EQ(GetWindow(parent, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c3);
}

TEST_F(WindowOrderTest, ChildPlacesAreInTheirParentsClientCoordinates) {
  HWND top = Make(WS_POPUP, RECT{100, 50, 300, 250});
  HWND child = Make(WS_CHILD, RECT{10, 20, 60, 70}, top);
  HWND inner = Make(WS_CHILD, RECT{1, 2, 5, 6}, child);
  RECT r;
  ASSERT_TRUE(GetWindowRect(inner, &r));
  // Offsets add up through the parents: 100 + 10 + 1 = 111 across and 50 + 20 + 2 = 72 down. The
  // inner window is 4 by 4, which puts its far corner at (115, 76).
  EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}), (std::tuple{111, 72, 115, 76}));
  ASSERT_TRUE(GetClientRect(child, &r));
  // A client rectangle starts at (0, 0) whatever the window's place, so only the size 60 - 10 by
  // 70 - 20 remains.
  EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}), (std::tuple{0, 0, 50, 50}));
  POINT p{3, 4};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{113, 74}));
  // The point still holds the screen place (113, 74) from the call before; less inner's origin
  // (111, 72) it becomes (2, 2).
  ASSERT_TRUE(ScreenToClient(inner, &p));
  EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{2, 2}));
}

// A procedure may change a placing on its way; what changed is reported
// as WM_MOVE and WM_SIZE with the new place and size packed in lParam.
TEST_F(WindowOrderTest, PlacingIsAnnouncedAndMayBeChanged) {
  HWND w = Make(WS_POPUP, RECT{0, 0, 10, 10});
  auto moveAndSize = [](const std::vector<Seen> &seen) {
    std::vector<std::pair<UINT, LPARAM>> out;
    for (const Seen &s : seen)
      if (s.message == WM_MOVE || s.message == WM_SIZE) out.emplace_back(s.message, s.lParam);
    return out;
  };
  // Creating the window may have logged messages too, so the log is emptied to leave only those of
  // the next call.
  log().Clear();
  ASSERT_TRUE(SetWindowPos(w, 0, 5, 6, 30, 40, SWP_NOZORDER));
  // The low word holds x or the width and the high word y or the height: the place (5, 6) is 6 *
  // 65536 + 5 = 393221.
  EXPECT_EQ(moveAndSize(log().All()),
            (std::vector<std::pair<UINT, LPARAM>>{{WM_MOVE, 6 << 16 | 5}, {WM_SIZE, 40 << 16 | 30}}));

  reaction() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT *) {
    // lParam points to the WINDOWPOS that the placing goes on to use, so a flag set here takes
    // effect in the call still under way.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS *>(l)->flags |= SWP_NOMOVE;
    return false;
  };
  log().Clear();
  // The size is the one the window already has, so no WM_SIZE is due, and the added SWP_NOMOVE
  // holds back the move and its WM_MOVE. Another size here would bring a WM_SIZE and fail the
  // check for an empty list.
  ASSERT_TRUE(SetWindowPos(w, 0, 50, 60, 30, 40, SWP_NOZORDER));
  EXPECT_TRUE(moveAndSize(log().All()).empty());
  RECT r;
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ((std::pair{r.left, r.top}), (std::pair{5, 6}));
}

TEST_F(WindowOrderTest, ShowingHidingAndShowStates) {
  HWND top = Make(WS_POPUP, RECT{10, 10, 50, 40});
  HWND child = Make(WS_CHILD | WS_VISIBLE, top);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // ShowWindow answers whether the window was visible before the call, not whether the call
  // succeeded, so the first showing gives false.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  // The child carried WS_VISIBLE all along; it counts as visible only once its parent is shown as
  // well.
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));  // it was visible
  log().Clear();
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_EQ(log().MessagesOf(top).front(), WM_SHOWWINDOW);
  EXPECT_FALSE(ShowWindow(top, SW_HIDE));

  RECT r;
  ShowWindow(top, SW_MAXIMIZE);
  ASSERT_TRUE(GetWindowRect(top, &r));
  // With no monitors declared the desktop is 1024 by 768, and the maximised window covers it all.
  EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}), (std::tuple{0, 0, 1024, 768}));
  EXPECT_TRUE(GetWindowLongA(top, GWL_STYLE) & WS_MAXIMIZE);
  ShowWindow(top, SW_RESTORE);
  ASSERT_TRUE(GetWindowRect(top, &r));
  // Restoring brings back the rectangle held before maximising, so that place has to be remembered
  // while the window is large.
  EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}), (std::tuple{10, 10, 50, 40}));
  EXPECT_FALSE(GetWindowLongA(top, GWL_STYLE) & WS_MAXIMIZE);
  ShowWindow(top, SW_MINIMIZE);
  EXPECT_TRUE(GetWindowLongA(top, GWL_STYLE) & WS_MINIMIZE);
  ShowWindow(top, SW_RESTORE);
  EXPECT_FALSE(GetWindowLongA(top, GWL_STYLE) & WS_MINIMIZE);
}

// Puts the default desktop back after each test. Done in TearDown, it also runs when a failed
// ASSERT ends the test body early, so a test's monitors do not reach the next one.
class MonitorTest : public WindowTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(SetMonitors(nullptr, 0));
    WindowTest::TearDown();
  }
};

TEST_F(MonitorTest, LookupsByPointRectAndWindow) {
  // Each entry gives the monitor's rectangle, its work area, bits per pixel and dpi. The first
  // keeps 30 rows at the bottom out of its work area; the second stands to its right and is less
  // tall.
  const MonitorConfig two[] = {{{0, 0, 800, 600}, {0, 0, 800, 570}, 32, 96},
                               {{800, 0, 1440, 480}, {800, 0, 1440, 480}, 16, 120}};
  ASSERT_TRUE(SetMonitors(two, 2));
  struct Row {
    const char *what;
    RECT rect;
    uint32_t flags;
    // Handles count from 1 in the order declared, and 0 means no monitor.
    HMONITOR monitor;
  } const rows[] = {
      {"inside the first", {10, 10, 20, 20}, MONITOR_DEFAULTTONULL, 1},
      {"inside the second", {900, 10, 910, 20}, MONITOR_DEFAULTTONULL, 2},
      {"mostly on the second", {700, 0, 1000, 100}, MONITOR_DEFAULTTONULL, 2},
      {"below the second, nearest", {1000, 500, 1010, 510}, MONITOR_DEFAULTTONEAREST, 2},
      {"left of both, nearest", {-50, 100, -40, 110}, MONITOR_DEFAULTTONEAREST, 1},
      {"off every monitor", {2000, 2000, 2010, 2010}, MONITOR_DEFAULTTONULL, 0},
      {"off every monitor, primary", {2000, 2000, 2010, 2010}, MONITOR_DEFAULTTOPRIMARY, 1},
  };
  // A rectangle across both goes to the larger overlap: from 700 to 1000 it has 100 columns on the
  // first and 200 on the second, so the answer is 2.
  for (const Row &r : rows) EXPECT_EQ(MonitorFromRect(&r.rect, r.flags), r.monitor) << r.what;
  // Right and bottom edges are exclusive: (1439, 479) is the second monitor's last pixel, and x =
  // 1440 is already off it.
  EXPECT_EQ(MonitorFromPoint(POINT{1439, 479}, MONITOR_DEFAULTTONULL), 2u);
  EXPECT_EQ(MonitorFromPoint(POINT{1440, 0}, MONITOR_DEFAULTTONULL), 0u);
  EXPECT_EQ(MonitorFromWindow(Make(WS_POPUP, RECT{850, 40, 900, 90}), MONITOR_DEFAULTTONULL), 2u);

  MONITORINFO info;
  ASSERT_TRUE(GetMonitorInfo(1, &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(info.rcWork.bottom, 570);
  ASSERT_TRUE(GetMonitorInfo(2, &info));
  EXPECT_EQ(info.dwFlags, 0u);
  MonitorConfig config;
  ASSERT_TRUE(GetMonitorConfig(2, &config));
  EXPECT_EQ((std::pair{config.bitsPerPixel, config.dpi}), (std::pair{16, 120}));
  EXPECT_FALSE(GetMonitorInfo(3, &info));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  // The virtual screen is the box around both monitors: 800 + 640 = 1440 wide and as tall as the
  // taller one, 600. SM_CXSCREEN measures the primary alone.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1440);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);

  // A maximised window fills the work area of its monitor.
  HWND w = Make(WS_POPUP, RECT{10, 10, 50, 50});
  ShowWindow(w, SW_MAXIMIZE);
  RECT r;
  ASSERT_TRUE(GetWindowRect(w, &r));
  EXPECT_EQ((std::tuple{r.left, r.top, r.right, r.bottom}), (std::tuple{0, 0, 800, 570}));

  const MonitorConfig empty[] = {{{0, 0, 0, 0}, {0, 0, 0, 0}, 32, 96}};
  // A monitor without area is refused, whereas a null list with a count of 0 is accepted and
  // brings back the default desktop.
  EXPECT_FALSE(SetMonitors(empty, 1));
  ASSERT_TRUE(SetMonitors(nullptr, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}
}  // namespace
}  // namespace window_test
