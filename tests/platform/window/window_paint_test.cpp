// Painting windows: update regions and how invalidations merge, where
// WM_PAINT stands in the queue's order, BeginPaint, UpdateWindow and the
// default procedure, device contexts on the top-level surface, scrolling,
// and what showing, hiding, moving and sizing leave to paint.
#include <future>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/window/window_internal.h"
#include "tests/platform/gdi/region_picture.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/test_clock.h"
#include "tests/support/text_picture.h"

namespace window_paint_test {
using namespace platform;
using region_picture::Picture;
using region_picture::Rows;

constexpr uint32_t kLiveTypes[] = {OBJ_PEN, OBJ_BRUSH, OBJ_DC, OBJ_BITMAP, OBJ_REGION};

// The window fixture, checking also that no drawing object is left behind.
class WindowPaintTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < std::size(kLiveTypes); ++i) live_[i] = GdiLiveObjects(kLiveTypes[i]);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    for (size_t i = 0; i < std::size(kLiveTypes); ++i)
      EXPECT_EQ(GdiLiveObjects(kLiveTypes[i]), live_[i]) << "objects of type " << kLiveTypes[i] << " left behind";
  }

 private:
  int live_[std::size(kLiveTypes)] = {};
};

// Retrieves and dispatches until no message is left (at most 50), and
// answers the windows that WM_PAINT came for, in order.
std::vector<HWND> PaintAll() {
  std::vector<HWND> painted;
  MSG msg;
  for (int i = 0; i < 50 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_PAINT) painted.push_back(msg.hwnd);
    DispatchMessage(&msg);
  }
  return painted;
}

// The window's update region.
gdi_detail::Region UpdateOf(HWND window) {
  const HRGN region = CreateRectRgn(0, 0, 0, 0);
  gdi_detail::Region out;
  if (GetUpdateRgn(window, region, false) != ERROR) out = gdi_detail::Find<gdi_detail::RegionObject>(region)->region;
  DeleteObject(region);
  return out;
}

std::string UpdatePicture(HWND window, int width, int height) {
  return Picture(UpdateOf(window), RECT{0, 0, width, height});
}

// Fills the whole of what the context shows with a colour (0x00RRGGBB).
void FillAll(HDC dc, uint32_t pixel) {
  const HBRUSH brush = CreateSolidBrush(gdi_detail::ColorOfPixel(pixel));
  const HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, -100, -100, 300, 300, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
}

void FillWindow(HWND window, uint32_t pixel) {
  const HDC dc = GetDC(window);
  ASSERT_NE(dc, 0u);
  FillAll(dc, pixel);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
}

::testing::AssertionResult SurfaceMatches(const char *name, HWND window, const text_picture::Legend &legend,
                                          const char *picture) {
  const std::shared_ptr<gdi_detail::Surface> surface = window_detail::WindowSurface(window);
  if (!surface) return ::testing::AssertionFailure() << "the window has no surface";
  return text_picture::MatchesPicture(name, surface->pixels, surface->width, surface->height, surface->stride, legend,
                                      picture);
}

// A parent 8 x 6 with a child at (2, 2)-(5, 5); invalidations of the
// parent, and the regions that parent and child then hold.
TEST_F(WindowPaintTest, InvalidationsMergeIntoOnePaintAndLeaveOutClippedChildren) {
  struct Case {
    const char *what;
    uint32_t parentStyle;
    std::vector<RECT> rects;  // empty: one null rect, the whole client area
    std::string parent, child;
    std::vector<bool> painted;  // parent, child
  } const cases[] = {
      {"two rects, children not clipped", 0, {{0, 0, 3, 3}, {6, 4, 20, 20}},
       Rows({"###.....", "###.....", "###.....", "........", "......##", "......##"}),
       Rows({"#..", "...", "..."}), {true, true}},
      {"two rects, children clipped", WS_CLIPCHILDREN, {{0, 0, 3, 3}, {6, 4, 20, 20}},
       Rows({"###.....", "###.....", "##......", "........", "......##", "......##"}),
       Rows({"#..", "...", "..."}), {true, true}},
      {"inside the clipped child only", WS_CLIPCHILDREN, {{3, 3, 5, 4}},
       Rows({"........", "........", "........", "........", "........", "........"}),
       Rows({"...", ".##", "..."}), {false, true}},
      {"the whole client area", WS_CLIPCHILDREN, {},
       Rows({"########", "########", "##...###", "##...###", "##...###", "########"}),
       Rows({"###", "###", "###"}), {true, true}},
      {"outside the client area", 0, {{-5, -5, 0, 9}, {8, 0, 9, 6}},
       Rows({"........", "........", "........", "........", "........", "........"}),
       Rows({"...", "...", "..."}), {false, false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const HWND parent = Make(WS_POPUP | WS_VISIBLE | c.parentStyle, RECT{50, 50, 58, 56});
    const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{2, 2, 5, 5}, parent);
    const HWND hidden = Make(WS_CHILD, RECT{0, 0, 8, 6}, parent);
    PaintAll();
    if (c.rects.empty()) {
      ASSERT_TRUE(InvalidateRect(parent, nullptr, false));
    }
    for (const RECT &r : c.rects) ASSERT_TRUE(InvalidateRect(parent, &r, false));
    EXPECT_EQ(UpdatePicture(parent, 8, 6), c.parent);
    EXPECT_EQ(UpdatePicture(child, 3, 3), c.child);
    EXPECT_EQ(UpdatePicture(hidden, 8, 6), Rows({"........", "........", "........", "........", "........",
                                                 "........"}));
    std::vector<HWND> expected;
    if (c.painted[0]) expected.push_back(parent);
    if (c.painted[1]) expected.push_back(child);
    EXPECT_EQ(PaintAll(), expected);
    EXPECT_TRUE(DestroyWindow(parent));
  }
}

// WM_PAINT comes after posted messages, input and WM_QUIT, and before a
// due timer; a filter that leaves WM_PAINT out gets the timer at once.
TEST_F(WindowPaintTest, PaintComesAfterInputAndQuitAndBeforeADueTimer) {
  TestClock clock(1000);
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 4, 4});
  PaintAll();
  ASSERT_EQ(SetTimer(w, 7, 10, nullptr), 7u);
  clock.Advance(10);
  ASSERT_TRUE(InvalidateRect(w, nullptr, false));
  const MSG key{w, WM_KEYDOWN, 65, 0, 1000, {0, 0}};
  ASSERT_TRUE(QueueInputMessage(&key));
  ASSERT_TRUE(PostMessage(w, WM_USER, 0, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  PostQuitMessage(3);
  std::vector<std::pair<HWND, UINT>> order;
  for (int i = 0; i < 6 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    order.emplace_back(msg.hwnd, msg.message);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {w, WM_USER}, {w, WM_KEYDOWN}, {0, WM_QUIT}, {w, WM_PAINT}, {w, WM_TIMER}}));
  EXPECT_TRUE(KillTimer(w, 7));
}

// BeginPaint takes the region, so the painting is not asked for again;
// UpdateWindow paints at once and only what is invalid; the default
// procedure validates.
TEST_F(WindowPaintTest, BeginPaintValidatesUpdateWindowPaintsAtOnceAndTheDefaultProcedureValidates) {
  const HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 10, 10});
  const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{6, 6, 10, 10}, parent);
  PaintAll();
  std::vector<PAINTSTRUCT> paints;
  reaction() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *answer) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps{};
    EXPECT_NE(BeginPaint(h, &ps), 0u);
    paints.push_back(ps);
    EXPECT_TRUE(EndPaint(h, &ps));
    *answer = 0;
    return true;
  };
  const RECT part{1, 2, 4, 5};
  ASSERT_TRUE(InvalidateRect(parent, &part, true));
  EXPECT_EQ(GetQueueStatus(QS_PAINT) >> 16, QS_PAINT);
  RECT box{};
  EXPECT_TRUE(GetUpdateRect(parent, &box, false));
  EXPECT_EQ((std::tuple{box.left, box.top, box.right, box.bottom}), (std::tuple{1, 2, 4, 5}));
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));

  log().Clear();
  EXPECT_TRUE(UpdateWindow(parent));
  // The class has no brush: the background is left to the painting.
  EXPECT_EQ(log().MessagesOf(parent), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_TRUE(paints[0].fErase);
  EXPECT_EQ((std::tuple{paints[0].rcPaint.left, paints[0].rcPaint.top, paints[0].rcPaint.right,
                        paints[0].rcPaint.bottom}),
            (std::tuple{1, 2, 4, 5}));
  EXPECT_FALSE(GetUpdateRect(parent, &box, false));
  EXPECT_FALSE(PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(GetQueueStatus(QS_PAINT) >> 16, 0u);

  // Only the child is invalid: UpdateWindow of the parent paints it alone.
  log().Clear();
  ASSERT_TRUE(InvalidateRect(child, nullptr, false));
  EXPECT_TRUE(UpdateWindow(parent));
  EXPECT_EQ(log().MessagesOf(parent), std::vector<UINT>{});
  EXPECT_EQ(log().MessagesOf(child), std::vector<UINT>{WM_PAINT});
  EXPECT_FALSE(paints.back().fErase);
  EXPECT_TRUE(UpdateWindow(parent));
  EXPECT_EQ(log().MessagesOf(child), std::vector<UINT>{WM_PAINT});

  // Left to the default procedure, WM_PAINT validates.
  reaction() = nullptr;
  ASSERT_TRUE(InvalidateRect(parent, nullptr, false));
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ((std::tuple{msg.hwnd, msg.message}), (std::tuple{parent, WM_PAINT}));
  DispatchMessage(&msg);
  EXPECT_FALSE(GetUpdateRect(parent, &box, false));
  EXPECT_EQ(PaintAll(), std::vector<HWND>{child});

  // Validating takes from the window's own region only.
  ASSERT_TRUE(InvalidateRect(parent, nullptr, false));
  const RECT corner{0, 0, 5, 5};
  ASSERT_TRUE(ValidateRect(parent, &corner));
  EXPECT_EQ(UpdatePicture(parent, 10, 10), Rows({".....#####", ".....#####", ".....#####", ".....#####",
                                                 ".....#####", "##########", "######....", "######....",
                                                 "######....", "######...."}));
  EXPECT_TRUE(GetUpdateRect(child, &box, false));
  ASSERT_TRUE(ValidateRgn(parent, 0));
  EXPECT_FALSE(GetUpdateRect(parent, &box, false));
  EXPECT_EQ(PaintAll(), std::vector<HWND>{child});
}

// A top-level window 12 x 8; child A (1, 1)-(9, 7); child B above it at
// (7, 0)-(11, 3); C inside A at (1, 3)-(3, 5) of A; D hidden at
// (10, 5)-(12, 8). C is filled blue, then A red, then D green.
TEST_F(WindowPaintTest, AWindowsContextDrawsAtItsPlaceClippedBySiblingsAboveAndByChildren) {
  const text_picture::Legend legend{{'.', 0x000000}, {'#', 0xFF0000}, {'+', 0x0000FF}, {'g', 0x00FF00}};
  struct Case {
    const char *what;
    uint32_t style;  // of A
    const char *picture;
  } const cases[] = {
      {"clipped", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, R"(
          ............
          .######.....
          .######.....
          .########...
          .#++#####...
          .#++#####...
          .########...
          ............
      )"},
      {"not clipped", 0, R"(
          ............
          .########...
          .########...
          .########...
          .########...
          .########...
          .########...
          ............
      )"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const HWND top = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 112, 108});
    const HWND a = Make(WS_CHILD | WS_VISIBLE | c.style, RECT{1, 1, 9, 7}, top);
    Make(WS_CHILD | WS_VISIBLE, RECT{7, 0, 11, 3}, top);
    const HWND inner = Make(WS_CHILD | WS_VISIBLE, RECT{1, 3, 3, 5}, a);
    const HWND hidden = Make(WS_CHILD, RECT{10, 5, 12, 8}, top);
    FillWindow(inner, 0x0000FF);
    FillWindow(a, 0xFF0000);
    FillWindow(hidden, 0x00FF00);
    EXPECT_TRUE(SurfaceMatches(c.what, top, legend, c.picture));
    EXPECT_TRUE(DestroyWindow(top));
  }
}

// Contexts are released once, by the window they were got for.
TEST_F(WindowPaintTest, ReleaseDcDeletesOnlyContextsItGaveOut) {
  const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 4, 4});
  const HDC dc = GetDC(w);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(ReleaseDC(0, dc), 0);
  EXPECT_EQ(GetObjectType(dc), OBJ_DC);
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(ReleaseDC(w, dc), 0);
  const HDC screen = GetDC(0);
  ASSERT_NE(screen, 0u);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(ReleaseDC(0, screen), 1);
  const HDC memory = CreateCompatibleDC(0);
  EXPECT_EQ(ReleaseDC(0, memory), 0);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(GetDC(0xDEAD0001u), 0u);
}

// A class with a background brush: the default procedure erases the
// update region, and only it, with that brush.
TEST_F(WindowPaintTest, TheDefaultProcedureErasesTheUpdateRegionWithTheClassBrush) {
  const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  WNDCLASSEXA wc{0, DefWindowProcA, 0, nullptr, 0, 0, 0, "ZRPaintBrushWindow", green};
  ASSERT_NE(RegisterClassExA(&wc), 0);
  const HWND w = CreateWindowExA(0, "ZRPaintBrushWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 6, 4, 0, 0, nullptr,
                                 nullptr);
  ASSERT_NE(w, 0u);
  const text_picture::Legend legend{{'.', 0x000000}, {'g', 0x00FF00}};
  EXPECT_EQ(PaintAll(), std::vector<HWND>{w});
  EXPECT_TRUE(SurfaceMatches("shown", w, legend, R"(
      gggggg
      gggggg
      gggggg
      gggggg
  )"));
  FillWindow(w, 0x000000);
  const RECT a{1, 0, 3, 2}, b{4, 2, 9, 9};
  ASSERT_TRUE(InvalidateRect(w, &a, true));
  ASSERT_TRUE(InvalidateRect(w, &b, false));
  EXPECT_EQ(PaintAll(), std::vector<HWND>{w});
  EXPECT_TRUE(SurfaceMatches("invalidated", w, legend, R"(
      .gg...
      .gg...
      ....gg
      ....gg
  )"));
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClassA("ZRPaintBrushWindow", nullptr));
  EXPECT_TRUE(DeleteObject(green));
}

// A window 6 x 5 painted in rows or columns of colours a to f, scrolled;
// the surface afterwards, the update region and the uncovered area.
TEST_F(WindowPaintTest, ScrollWindowExMovesTheBitsAndTheirUpdateRegionAndReportsTheUncoveredStrip) {
  const text_picture::Legend legend{{'a', 0x000001}, {'b', 0x000002}, {'c', 0x000003},
                                    {'d', 0x000004}, {'e', 0x000005}, {'f', 0x000006}};
  struct Case {
    const char *what;
    bool byRow;  // colour by row, else by column
    RECT pending;
    int dx, dy;
    std::vector<RECT> scrollAndClip;  // empty: null rects
    UINT flags;
    const char *picture;
    std::string update, uncovered;
    int kind;
  } const cases[] = {
      {"up by two", true, {0, 3, 6, 4}, 0, -2, {}, SW_INVALIDATE, R"(
          cccccc
          dddddd
          eeeeee
          dddddd
          eeeeee
       )",
       Rows({"......", "######", "......", "######", "######"}),
       Rows({"......", "......", "......", "######", "######"}), SIMPLEREGION},
      {"right by one inside a rect, not invalidated", false, {0, 0, 0, 0}, 1, 0, {{1, 1, 5, 4}, {1, 1, 5, 4}}, 0,
       R"(
          abcdef
          abbcdf
          abbcdf
          abbcdf
          abcdef
       )",
       Rows({"......", "......", "......", "......", "......"}),
       Rows({"......", ".#....", ".#....", ".#....", "......"}), SIMPLEREGION},
      {"pending area carried along", false, {1, 1, 3, 2}, 2, 0, {}, SW_INVALIDATE | SW_ERASE, R"(
          ababcd
          ababcd
          ababcd
          ababcd
          ababcd
       )",
       Rows({"##....", "##.##.", "##....", "##....", "##...."}),
       Rows({"##....", "##....", "##....", "##....", "##...."}), SIMPLEREGION},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 6, 5});
    PaintAll();
    const std::shared_ptr<gdi_detail::Surface> surface = window_detail::WindowSurface(w);
    ASSERT_TRUE(surface);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) surface->Row(y)[x] = uint32_t(c.byRow ? y + 1 : x + 1);
    ASSERT_TRUE(InvalidateRect(w, &c.pending, false));
    const HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    RECT uncoveredBox{};
    const RECT *scroll = c.scrollAndClip.empty() ? nullptr : &c.scrollAndClip[0];
    const RECT *clip = c.scrollAndClip.empty() ? nullptr : &c.scrollAndClip[1];
    EXPECT_EQ(ScrollWindowEx(w, c.dx, c.dy, scroll, clip, uncovered, &uncoveredBox, c.flags), c.kind);
    EXPECT_TRUE(SurfaceMatches(c.what, w, legend, c.picture));
    EXPECT_EQ(UpdatePicture(w, 6, 5), c.update);
    EXPECT_EQ(Picture(gdi_detail::Find<gdi_detail::RegionObject>(uncovered)->region, RECT{0, 0, 6, 5}), c.uncovered);
    gdi_detail::Region boxRegion(uncoveredBox);
    EXPECT_EQ(Picture(boxRegion, RECT{0, 0, 6, 5}), c.uncovered);
    EXPECT_TRUE(DeleteObject(uncovered));
    EXPECT_TRUE(DestroyWindow(w));
  }
}

// A thread waiting in GetMessage wakes when another thread invalidates
// its window, and the message is WM_PAINT for it.
TEST_F(WindowPaintTest, AnInvalidationFromAnotherThreadWakesTheWindowsThread) {
  std::promise<HWND> made;
  std::promise<MSG> got;
  std::thread owner([&] {
    const HWND w = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, 0, 0, nullptr, nullptr);
    PaintAll();
    made.set_value(w);
    MSG msg{};
    GetMessage(&msg, 0, 0, 0);
    got.set_value(msg);
    DispatchMessage(&msg);
    DestroyWindow(w);
  });
  const HWND w = made.get_future().get();
  ASSERT_NE(w, 0u);
  const RECT r{1, 1, 2, 2};
  ASSERT_TRUE(InvalidateRect(w, &r, false));
  const MSG msg = got.get_future().get();
  owner.join();
  EXPECT_EQ((std::tuple{msg.hwnd, msg.message}), (std::tuple{w, WM_PAINT}));
}

// A child 4 x 4 at (2, 2) of a parent 12 x 8, hidden, shown elsewhere,
// moved, then destroyed; the parent is resized last.
TEST_F(WindowPaintTest, HidingMovingSizingAndDestroyingInvalidateWhatTheyUncover) {
  const HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 12, 8});
  const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{2, 2, 6, 6}, parent);
  PaintAll();
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ(UpdatePicture(parent, 12, 8), Rows({"............", "............", "..####......", "..####......",
                                               "..####......", "..####......", "............", "............"}));
  EXPECT_EQ(PaintAll(), std::vector<HWND>{parent});

  // Shown at another place: it is painted whole; its old place was painted.
  ASSERT_TRUE(SetWindowPos(child, 0, 6, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW));
  EXPECT_EQ(UpdatePicture(parent, 12, 8), Rows({"............", "............", "............", "............",
                                               "............", "............", "............", "............"}));
  EXPECT_EQ(UpdatePicture(child, 4, 4), Rows({"####", "####", "####", "####"}));
  EXPECT_EQ(PaintAll(), std::vector<HWND>{child});

  // Moved two to the right: the two columns it left are the parent's again.
  ASSERT_TRUE(SetWindowPos(child, 0, 8, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(UpdatePicture(parent, 12, 8), Rows({"............", "............", "......##....", "......##....",
                                               "......##....", "......##....", "............", "............"}));
  EXPECT_EQ(PaintAll(), (std::vector<HWND>{parent, child}));

  ASSERT_TRUE(DestroyWindow(child));
  EXPECT_EQ(UpdatePicture(parent, 12, 8), Rows({"............", "............", "........####", "........####",
                                               "........####", "........####", "............", "............"}));
  PaintAll();

  // Sized: the surface keeps what overlaps, and the window is painted whole.
  window_detail::WindowSurface(parent)->Row(1)[1] = 0x123456;
  ASSERT_TRUE(SetWindowPos(parent, 0, 0, 0, 3, 2, SWP_NOMOVE | SWP_NOZORDER));
  const text_picture::Legend legend{{'.', 0x000000}, {'x', 0x123456}};
  EXPECT_TRUE(SurfaceMatches("sized", parent, legend, R"(
      ...
      .x.
  )"));
  EXPECT_EQ(UpdatePicture(parent, 3, 2), Rows({"###", "###"}));
  ShowWindow(parent, SW_HIDE);
  EXPECT_EQ(UpdatePicture(parent, 3, 2), Rows({"...", "..."}));
  EXPECT_EQ(GetQueueStatus(QS_PAINT) >> 16, 0u);
}

// A desktop of one 10 x 6 monitor; a window 6 x 4 at (7, 4) lies partly
// off it. Only what the monitor shows is ever asked for.
TEST_F(WindowPaintTest, WhatLiesOffEveryMonitorIsNeverAskedFor) {
  const MonitorConfig monitor{{0, 0, 10, 6}, {0, 0, 10, 6}, 32, 96};
  ASSERT_TRUE(SetMonitors(&monitor, 1));
  const HWND window = Make(WS_POPUP | WS_VISIBLE, RECT{7, 4, 13, 8});
  EXPECT_EQ(UpdatePicture(window, 6, 4), Rows({"###...", "###...", "......", "......"}));
  PaintAll();

  // Moved one up and two left: its surface moves with it, so only the
  // strip that came onto the desktop is new.
  ASSERT_TRUE(SetWindowPos(window, 0, 5, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(UpdatePicture(window, 6, 4), Rows({"...##.", "...##.", "#####.", "......"}));
  PaintAll();

  // A window far off the desktop, as a hidden root window is kept, has
  // nothing to paint and leaves the queue quiet.
  const HWND away = Make(WS_POPUP | WS_VISIBLE, RECT{0, -10000, 10, -9990});
  EXPECT_EQ(UpdatePicture(away, 10, 10), Rows({"..........", "..........", "..........", "..........",
                                               "..........", "..........", "..........", "..........",
                                               "..........", ".........."}));
  EXPECT_EQ(GetQueueStatus(QS_PAINT) >> 16, 0u);

  // Declaring a larger monitor has everything on it drawn afresh.
  const MonitorConfig larger{{0, 0, 20, 10}, {0, 0, 20, 10}, 32, 96};
  ASSERT_TRUE(SetMonitors(&larger, 1));
  EXPECT_EQ(UpdatePicture(window, 6, 4), Rows({"######", "######", "######", "######"}));
  EXPECT_EQ(UpdatePicture(away, 10, 10).find('#'), std::string::npos);
  ASSERT_TRUE(SetMonitors(nullptr, 0));
}
}  // namespace window_paint_test
