// The desktop: composition of the windows' surfaces into the screen, what
// the headless display keeps and records, and how injected input reaches
// windows.
#include "platform/window/desktop.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "platform/gdi/gdi.h"
#include "platform/window/cursor.h"
#include "platform/window/window_internal.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/env_overrides.h"
#include "tests/support/test_clock.h"

namespace desktop_test {
using namespace platform;
using desktop_kit::Capture;
using desktop_kit::Matches;
using desktop_kit::TestDesktop;

// Fills the rect of the context with the colour.
void Fill(HDC dc, const RECT &r, COLORREF colour) {
  // The context must give up the new brush before DeleteObject, since GDI does not delete an
  // object that is still selected; so the old brush is put back first.
  const HBRUSH brush = CreateSolidBrush(colour);
  const HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// Windows of the test class paint their client area in the colour kept in
// their user data (0x00RRGGBB).
class DesktopTest : public window_test::WindowTest {
 protected:
  // The base set-up runs first and then this reaction is put in place, so every window of the
  // class paints by the same rule. Only WM_PAINT is answered here, with the answer 0; for other
  // messages it returns false and leaves the answer alone.
  void SetUp() override {
    WindowTest::SetUp();
    reaction() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT *answer) {
      if (m != WM_PAINT) return false;
      // BeginPaint also marks the window's invalid area as painted. Without the BeginPaint and
      // EndPaint pair the area would stay invalid and WM_PAINT would come again and again, so
      // pumping until idle would not end.
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(h, &paint);
      // The user data holds red in the high byte, while a COLORREF holds it in the low one, so the
      // channels are taken apart and put together again by RGB. 0xFF0000 gives 255, 0, 0, which is
      // the COLORREF 0x0000FF.
      const uint32_t pixel = uint32_t(GetWindowLongA(h, GWL_USERDATA));
      RECT client;
      GetClientRect(h, &client);
      Fill(dc, client, RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
      EndPaint(h, &paint);
      *answer = 0;
      return true;
    };
  }

  // A shown pop-up window of the colour.
  HWND Painted(RECT r, uint32_t pixel, uint32_t exStyle = 0, uint32_t style = WS_POPUP | WS_VISIBLE) {
    // The window is made hidden whatever the style says, because its colour can only be stored
    // once it has a handle. Showing it after that means its first paint already finds the colour.
    // SW_SHOWNA shows it without activating it. A style without WS_VISIBLE leaves it hidden.
    const HWND h = Make(style & ~WS_VISIBLE, r, 0, exStyle);
    SetWindowLongA(h, GWL_USERDATA, intptr_t(pixel));
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWNA);
    return h;
  }
};

// Capital letters stand for white blended over a colour. For 'G' the green channel is 255 in both
// layers, 128 + 127 = 255, while red and blue are 255 over 0, which gives 128: 0x80FF80.
const text_picture::Legend kScene{{'.', 0x000000},
                                  {'r', 0xFF0000},
                                  {'g', 0x00FF00},
                                  {'b', 0x0000FF},
                                  // White at alpha 128 over black, green and red. Over a channel s of the
                                  // window and d of what lies under it, OVER through a mask of 128 gives
                                  // s * 128 / 255 + d * 127 / 255, each product rounded: 255 gives 128
                                  // and 127, 0 gives 0.
                                  {'w', 0x808080},
                                  {'G', 0x80FF80},
                                  {'R', 0xFF8080}};

// A top-most blue window made first, a red one, a green one over it, a
// white one layered at alpha 128 and a yellow one never shown, on a
// 64 x 48 screen; then the green one moves.
TEST_F(DesktopTest, ComposedScreensShowTheWindowsInStackingOrder) {
  // Later windows go above earlier ones, except that a top-most window stays above the ordinary
  // ones. So in rows 12 to 15, columns 32 to 39, where green and blue overlap, blue shows although
  // it was made first; from row 16 down, past the end of blue, green runs on to column 39.
  TestDesktop desktop(64, 48);
  Painted(RECT{32, 4, 48, 16}, 0x0000FF, WS_EX_TOPMOST);
  Painted(RECT{4, 4, 28, 20}, 0xFF0000);
  const HWND green = Painted(RECT{16, 12, 40, 28}, 0x00FF00);
  const HWND white = Painted(RECT{8, 24, 56, 40}, 0xFFFFFF, WS_EX_LAYERED);
  // The window paints itself in plain white and the alpha is applied only when the screen is
  // composed. In rows 24 to 27 it lies over green in columns 16 to 39 and over black elsewhere,
  // hence the runs of 'G' and 'w'.
  ASSERT_TRUE(SetLayeredWindowAttributes(white, 0, 128, LWA_ALPHA));
  // This window would cover the whole screen and is the last one made, so a composer that took in
  // hidden windows would turn most of the picture yellow.
  Painted(RECT{0, 0, 64, 48}, 0xFFFF00, 0, WS_POPUP);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("scene", desktop.Screen(), kScene, R"(
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrggggggggggggggggbbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrggggggggggggggggbbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrggggggggggggggggbbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrggggggggggggggggbbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrgggggggggggggggggggggggg........................
      ....rrrrrrrrrrrrgggggggggggggggggggggggg........................
      ....rrrrrrrrrrrrgggggggggggggggggggggggg........................
      ....rrrrrrrrrrrrgggggggggggggggggggggggg........................
      ................gggggggggggggggggggggggg........................
      ................gggggggggggggggggggggggg........................
      ................gggggggggggggggggggggggg........................
      ................gggggggggggggggggggggggg........................
      ........wwwwwwwwGGGGGGGGGGGGGGGGGGGGGGGGwwwwwwwwwwwwwwww........
      ........wwwwwwwwGGGGGGGGGGGGGGGGGGGGGGGGwwwwwwwwwwwwwwww........
      ........wwwwwwwwGGGGGGGGGGGGGGGGGGGGGGGGwwwwwwwwwwwwwwww........
      ........wwwwwwwwGGGGGGGGGGGGGGGGGGGGGGGGwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
  )"));

  // Moved, the green window takes its pixels along and is not painted
  // again; what it uncovered is composed from what lies there.
  log().Clear();
  // The two flags make the zero size and the zero insert-after handle count for nothing. Green
  // keeps its 24 x 16 size, now covers columns 36 to 59 and rows 28 to 43, and stays under the
  // white window, which blends over it down to row 39.
  ASSERT_TRUE(SetWindowPos(green, 0, 36, 28, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  desktop.PumpUntilIdle();
  // The log was cleared just before the move, so a WM_PAINT found here can only come from the move
  // or the pump after it.
  for (UINT m : log().MessagesOf(green)) EXPECT_NE(m, WM_PAINT);
  EXPECT_TRUE(Matches("moved", desktop.Screen(), kScene, R"(
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....bbbbbbbbbbbbbbbb................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....................................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....................................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....................................
      ....rrrrrrrrrrrrrrrrrrrrrrrr....................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww........
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ........wwwwwwwwwwwwwwwwwwwwwwwwwwwwGGGGGGGGGGGGGGGGGGGGgggg....
      ....................................gggggggggggggggggggggggg....
      ....................................gggggggggggggggggggggggg....
      ....................................gggggggggggggggggggggggg....
      ....................................gggggggggggggggggggggggg....
      ................................................................
      ................................................................
      ................................................................
      ................................................................
  )"));
}

// Drawing through a context shows at the next composition; alpha changes,
// hiding and destroying recompose what they change.
TEST_F(DesktopTest, DrawingAlphaHidingAndDestroyingAreComposedAgain) {
  TestDesktop desktop(8, 4);
  const HWND back = Painted(RECT{0, 0, 8, 4}, 0x0000FF);
  // No alpha has been set for this layered window yet, and the first picture expects it to show as
  // fully opaque until one is.
  const HWND front = Painted(RECT{2, 1, 6, 3}, 0xFF0000, WS_EX_LAYERED);
  desktop.PumpUntilIdle();
  const text_picture::Legend legend{{'.', 0x000000},
                                    {'b', 0x0000FF},
                                    {'r', 0xFF0000},
                                    {'y', 0xFFFF00},
                                    // red at alpha 128 over blue: 128, 0, 127
                                    {'m', 0x80007F}};
  EXPECT_TRUE(Matches("layered opaque", desktop.Screen(), legend, R"(
      bbbbbbbb
      bbrrrrbb
      bbrrrrbb
      bbbbbbbb
  )"));

  // The alpha change and the drawing below share one pump, so a single picture checks both. The
  // yellow pixel is at 0, 0, outside the front window, and so it shows unblended.
  ASSERT_TRUE(SetLayeredWindowAttributes(front, 0, 128, LWA_ALPHA));
  // This draws from outside WM_PAINT, straight through a context of the window. Nothing is
  // invalidated by the test, so the pixel reaches the screen only if the drawing itself asks for a
  // new composition.
  const HDC dc = GetDC(back);
  Fill(dc, RECT{0, 0, 1, 1}, RGB(255, 255, 0));
  ReleaseDC(back, dc);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("half", desktop.Screen(), legend, R"(
      ybbbbbbb
      bbmmmmbb
      bbmmmmbb
      bbbbbbbb
  )"));

  ShowWindow(back, SW_HIDE);
  desktop.PumpUntilIdle();
  // With the blue window hidden, red at alpha 128 lies over black: 255 * 128 / 255 + 0 = 128,
  // which is 0x80 in the red channel and 0 in the others.
  const text_picture::Legend overBlack{{'.', 0x000000}, {'h', 0x800000}};
  EXPECT_TRUE(Matches("back hidden", desktop.Screen(), overBlack, R"(
      ........
      ..hhhh..
      ..hhhh..
      ........
  )"));
  // The back window still exists but is hidden, so once the front one is destroyed nothing is left
  // to show and the whole screen must turn black.
  ASSERT_TRUE(DestroyWindow(front));
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("none", desktop.Screen(), overBlack, R"(
      ........
      ........
      ........
      ........
  )"));

  EXPECT_FALSE(SetLayeredWindowAttributes(back, 0, 128, LWA_ALPHA)) << "not a layered window";
  constexpr uint32_t kColourKey = 0x1;
  EXPECT_FALSE(SetLayeredWindowAttributes(back, 0, 128, kColourKey));
}

// The composer lets a destroyed window's surface go once it composed the
// screen without it, not at some later composition.
TEST_F(DesktopTest, AComposedScreenHoldsNoSurfaceOfADestroyedWindow) {
  TestDesktop desktop(8, 4);
  // This window stays for the whole test, so that the screen still has a layer to compose after
  // the front one is gone.
  ASSERT_NE(Painted(RECT{0, 0, 8, 4}, 0x0000FF), 0u);
  const HWND front = Painted(RECT{2, 1, 6, 3}, 0xFF0000);
  desktop.PumpUntilIdle();
  // A weak pointer watches the surface without keeping it alive. It expires only when the last
  // owner has let go, so one shared pointer still held by the composer would show up in the final
  // check.
  const std::weak_ptr<gdi_detail::Surface> frontSurface = window_detail::WindowSurface(front);
  // The surface must be alive at this point. A weak pointer that was empty from the start would
  // count as expired too, and the last check would then prove nothing.
  ASSERT_FALSE(frontSurface.expired());
  ASSERT_TRUE(DestroyWindow(front));
  desktop.PumpUntilIdle();
  const text_picture::Legend legend{{'.', 0x000000}, {'b', 0x0000FF}};
  EXPECT_TRUE(Matches("front gone", desktop.Screen(), legend, R"(
      bbbbbbbb
      bbbbbbbb
      bbbbbbbb
      bbbbbbbb
  )"));
  EXPECT_TRUE(frontSurface.expired());
}

// A window's capture is what it drew; where nothing covers it, that is
// the part of the screen it covers.
TEST_F(DesktopTest, AWindowsCaptureEqualsThePartOfTheScreenItCovers) {
  TestDesktop desktop(16, 12);
  // The window measures 11 - 3 = 8 by 9 - 2 = 7 pixels. The child's rect is relative to it, so on
  // the screen the child covers columns 4 to 6 and rows 3 to 4.
  const HWND window = Painted(RECT{3, 2, 11, 9}, 0x00FF00);
  const HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{1, 1, 4, 3}, window);
  // The child was made visible before its colour was stored, unlike the windows from Painted. That
  // works because its painting waits for the pump below.
  SetWindowLongA(child, GWL_USERDATA, 0xFF00FF);
  desktop.PumpUntilIdle();
  const Capture own = desktop.Window(window);
  EXPECT_EQ(own.width, 8);
  EXPECT_EQ(own.height, 7);
  // The expected pixels are read from the composed screen and not written out, so the child's area
  // is compared as well, both here as part of its parent and on the next line alone.
  EXPECT_EQ(own.pixels, desktop.ScreenUnder(window).pixels);
  EXPECT_EQ(desktop.Window(child).pixels, desktop.ScreenUnder(child).pixels);
  EXPECT_EQ(desktop.Window(child, true).pixels, std::vector<uint32_t>(6, 0xFF00FF));

  // Covered, the window still captures what it drew.
  Painted(RECT{0, 0, 16, 12}, 0x0000FF);
  // The new window covers the whole screen, so the 8 x 7 = 56 screen pixels over the green window
  // are now blue, while its own capture must equal the one taken before it was covered.
  desktop.PumpUntilIdle();
  EXPECT_EQ(desktop.Window(window).pixels, own.pixels);
  EXPECT_EQ(desktop.ScreenUnder(window).pixels, std::vector<uint32_t>(56, 0x0000FF));
}

// Injected input is taken before the painting it caused, and painting
// before a due timer.
TEST_F(DesktopTest, PaintComesAfterInjectedInputAndBeforeADueTimer) {
  // The clock moves only when the test moves it. Advancing it by 10 makes the timer of 10 ms due
  // at once, with no real waiting.
  TestClock clock(1000);
  TestDesktop desktop(16, 12);
  const HWND window = Painted(RECT{0, 0, 16, 12}, 0x00FF00);
  desktop.PumpUntilIdle();
  ASSERT_EQ(SetTimer(window, 3, 10, nullptr), 3u);
  clock.Advance(10);
  // The timer falls due first, then the area is invalidated, and the input is injected last. That
  // is the reverse of the order expected below, so messages simply handled in order of arrival
  // would fail the test.
  ASSERT_TRUE(InvalidateRect(window, nullptr, false));
  desktop.MovePointer(5, 5);
  desktop.Button(InputEvent::kLeft, true);
  log().Clear();
  desktop.PumpUntilIdle();
  // Other messages may come in between, so only the four kinds in question are kept, and the
  // comparison covers both their order and how often each one came.
  std::vector<UINT> order;
  for (UINT m : log().MessagesOf(window))
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_PAINT || m == WM_TIMER) order.push_back(m);
  EXPECT_EQ(order, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
  // The timer is removed and the button let go so that neither is left running or held when the
  // test ends.
  EXPECT_TRUE(KillTimer(window, 3));
  desktop.Button(InputEvent::kLeft, false);
  desktop.PumpUntilIdle();
}

// The headless display may have input exactly while injected input waits
// to be taken: retrievals poll its descriptor only then, and injected input
// is still routed by the next one.
TEST_F(DesktopTest, TheHeadlessDisplayMayHaveInputOnlyWhileSomeWaits) {
  TestDesktop desktop(16, 12);
  HeadlessDisplay &display = desktop.Display();
  // The state is checked before any input, with two events waiting, with one left and with none,
  // so that an answer that is stuck at true or at false fails.
  EXPECT_FALSE(display.MayHaveInput());
  display.Inject(InputEvent{.kind = InputEvent::Kind::kPointerMove, .point = {1, 1}});
  display.Inject(InputEvent{.kind = InputEvent::Kind::kPointerMove, .point = {2, 2}});
  EXPECT_TRUE(display.MayHaveInput());
  InputEvent taken;
  // Events come out in the order they went in, and the two moves are not merged into one: the
  // first one taken has x = 1 and the second still waits.
  ASSERT_TRUE(display.TakeInput(&taken));
  EXPECT_EQ(taken.point.x, 1);
  EXPECT_TRUE(display.MayHaveInput());
  ASSERT_TRUE(display.TakeInput(&taken));
  EXPECT_FALSE(display.MayHaveInput());
  // With nothing waiting, TakeInput returns false instead of blocking.
  EXPECT_FALSE(display.TakeInput(&taken));

  const HWND window = Painted(RECT{0, 0, 16, 12}, 0x00FF00);
  desktop.PumpUntilIdle();
  log().Clear();
  desktop.MovePointer(5, 5);
  MSG msg;
  // One retrieval is made by hand to see the step that the pump hides. It yields WM_MESSAGESOURCE
  // and not the mouse message; once that has been dispatched the display holds no more input, and
  // the move must be in the window's log after the next pump.
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_MESSAGESOURCE);
  DispatchMessage(&msg);
  EXPECT_FALSE(display.MayHaveInput());
  desktop.PumpUntilIdle();
  const std::vector<UINT> seen = log().MessagesOf(window);
  EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_MOUSEMOVE)), seen.end());
}

// Where injected input goes: a table of the capture, the focus and the
// input, and the one message that results.
TEST_F(DesktopTest, CaptureAndFocusRouteInjectedInput) {
  TestClock clock(1000);  // held keys do not repeat while the clock stands still
  TestDesktop desktop(64, 48);
  // The two windows split the screen at column 32. For the right one the client x is therefore the
  // screen x less 32, while for the left one the client and screen points are the same.
  const HWND left = Painted(RECT{0, 0, 32, 48}, 0xFF0000);
  const HWND right = Painted(RECT{32, 0, 64, 48}, 0x00FF00);
  const HWND inner = Make(WS_CHILD | WS_VISIBLE, RECT{4, 4, 12, 12}, left);
  // Its handle is not needed by any row. It is there to be hit: the point 6, 22 lies inside it,
  // and the move must go to the left window with that window's own coordinates.
  const HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{4, 20, 12, 28}, left);
  desktop.PumpUntilIdle();
  (void)disabled;

  // Each row sets the capture and the focus, runs its input and names the last message expected.
  // All rows share one desktop, so buttons and keys left down by one row are still down in the
  // next, and the order of the rows matters.
  struct Case {
    const char *name;
    HWND capture, focus;
    std::function<void(TestDesktop &)> input;
    HWND to;  // 0: no message
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // The low word holds x and the high word y. The mask keeps the sign bits of a negative x out of
  // y: for x = 6 - 32 = -26 and y = 7 the result is 0x0007FFE6.
  const auto packed = [](int low, int high) { return LPARAM(uint32_t(high) << 16 | uint32_t(low & 0xFFFF)); };
  const Case cases[] = {
      {"a move over a window", 0, 0, [](TestDesktop &d) { d.MovePointer(40, 10); }, right, WM_MOUSEMOVE, 0,
       packed(8, 10)},
      {"a move over a child", 0, 0, [](TestDesktop &d) { d.MovePointer(6, 7); }, inner, WM_MOUSEMOVE, 0, packed(2, 3)},
      {"a disabled child passes it to its parent", 0, 0, [](TestDesktop &d) { d.MovePointer(6, 22); }, left,
       WM_MOUSEMOVE, 0, packed(6, 22)},
      {"the capture takes it from anywhere", right, 0, [](TestDesktop &d) { d.MovePointer(6, 7); }, right, WM_MOUSEMOVE,
       0, packed(6 - 32, 7)},
      {"a left press", 0, 0,
       [](TestDesktop &d) {
         d.MovePointer(40, 10);
         d.Button(InputEvent::kLeft, true);
       },
       right, WM_LBUTTONDOWN, MK_LBUTTON, packed(8, 10)},
      {"a right release", 0, 0,
       [](TestDesktop &d) {
         // The row before left this button pressed. If it were still down, the wParam expected
         // below would have to carry MK_LBUTTON and not be 0.
         d.Button(InputEvent::kLeft, false);
         d.MovePointer(20, 30);
         // The right button was not pressed before, and its release is still expected to arrive.
         d.Button(InputEvent::kRight, false);
       },
       left, WM_RBUTTONUP, 0, packed(20, 30)},
      {"a middle press under the capture", inner, 0,
       [](TestDesktop &d) {
         // The pointer is over the right window, but the capture takes the press and the point is
         // counted from the capturing child: 40 - 4 = 36 and 10 - 4 = 6.
         d.MovePointer(40, 10);
         d.Button(InputEvent::kMiddle, true);
       },
       inner, WM_MBUTTONDOWN, MK_MBUTTON, packed(40 - 4, 10 - 4)},
      {"the wheel: its distance high, the screen point", 0, 0,
       [](TestDesktop &d) {
         // The middle button is still down from the row before. It has to go up first, because the
         // low word of a wheel message's wParam tells which buttons are held and is expected to be
         // 0.
         d.Button(InputEvent::kMiddle, false);
         d.MovePointer(40, 10);
         // The distance goes in the high word as a signed value, so -120 gives the wParam
         // 0xFF880000. The point stays in screen coordinates: x is 40 here, where a move at the
         // same spot reports 8.
         d.Wheel(-120);
       },
       right, WM_MOUSEWHEEL, WPARAM(uint32_t(-120) << 16), packed(40, 10)},
      {"a key goes to the focus", 0, left, [](TestDesktop &d) { d.Key('A', 0x1E, true); }, left, WM_KEYDOWN, 'A',
       LPARAM(1 | 0x1E << 16)},
      {"a key held down repeats", 0, left,
       [](TestDesktop &d) {
         // The key goes down twice with no release between. Only the second message is compared,
         // and it has bit 30 set because the key was already down: 0x40300001, with the scan code
         // 0x30 in bits 16 to 23 and a repeat count of 1.
         d.Key('B', 0x30, true);
         d.Key('B', 0x30, true);
       },
       left, WM_KEYDOWN, 'B', LPARAM(1 | 0x30 << 16 | 1 << 30)},
      {"a release", right, left,
       [](TestDesktop &d) {
         // The row also sets a capture on the right window, to show that keys follow the focus and
         // not the capture. A release has bit 30 (was down) and bit 31 (going up) set, which gives
         // 0xC02E0001.
         d.Key('C', 0x2E, true);
         d.Key('C', 0x2E, false);
       },
       left, WM_KEYUP, 'C', LPARAM(1u | 0x2Eu << 16 | 1u << 30 | 1u << 31)},
      {"no focus: keys go nowhere", 0, 0, [](TestDesktop &d) { d.Key('D', 0x20, true); }, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Changing the capture or the focus sends messages too. They are let through and the log is
    // cleared before the input runs, so what is logged afterwards comes from the input of this
    // row.
    SetCapture(c.capture);
    SetFocus(c.focus);
    desktop.PumpUntilIdle();
    log().Clear();
    c.input(desktop);
    desktop.PumpUntilIdle();
    // Input can cause other messages as well, so only those in the key and mouse ranges are kept.
    std::vector<window_test::Seen> input;
    for (const window_test::Seen &s : log().All())
      if ((s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST) ||
          (s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST))
        input.push_back(s);
    if (!c.to) {
      EXPECT_TRUE(input.empty());
      continue;
    }
    ASSERT_FALSE(input.empty());
    // The last message is the one compared, because several rows need a move or a first key press
    // before the input they are about.
    const window_test::Seen &last = input.back();
    EXPECT_EQ(last.hwnd, c.to);
    EXPECT_EQ(last.message, c.message);
    EXPECT_EQ(last.wParam, c.wParam);
    EXPECT_EQ(last.lParam, c.lParam);
  }
  // The capture and the focus go first, so that the releases below reach no window. Only A, B and
  // D are let go: C was released within its own row, and the rows let go of the buttons they
  // pressed.
  ReleaseCapture();
  SetFocus(0);
  for (UINT key : {'A', 'B', 'D'}) desktop.Key(key, 0, false);
  desktop.PumpUntilIdle();
}

// The key state follows the keys: down while held, toggled by each press.
TEST_F(DesktopTest, KeyStateFollowsInjectedKeys) {
  TestDesktop desktop(8, 8);
  // The lock key may be toggled either way when the test starts, so the expected values are worked
  // out from this one. Starting from 0, the state is 0x8001 while held, 1 after the release and 0
  // again after a second press and release.
  const int16_t before = GetKeyState(VK_CAPITAL);
  desktop.Key(VK_CAPITAL, 0x3A, true);
  desktop.PumpUntilIdle();
  // The high bit means down, which makes the 16-bit state negative. Both sides are cast to
  // unsigned so that they are compared bit by bit and not after sign extension.
  EXPECT_EQ(uint16_t(GetKeyState(VK_CAPITAL)), uint16_t(0x8000 | ((before & 1) ^ 1)));
  desktop.Key(VK_CAPITAL, 0x3A, false);
  desktop.PumpUntilIdle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), int16_t((before & 1) ^ 1));
  // Both events go through a single pump, so a press that is released before it is handled must
  // still toggle the key. It also puts the toggle back as it was found.
  desktop.Key(VK_CAPITAL, 0x3A, true);
  desktop.Key(VK_CAPITAL, 0x3A, false);
  desktop.PumpUntilIdle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), before);
}

// Capture and focus changes tell the windows that lose and gain them; a
// destroyed window holds neither.
TEST_F(DesktopTest, CaptureAndFocusChangesAreToldAndDieWithTheWindow) {
  // Neither window is ever shown; the capture and the focus are expected to work on hidden windows
  // all the same. The log is cleared after both are made, which drops the messages of their
  // creation.
  const HWND a = Make(WS_POPUP, RECT{0, 0, 4, 4});
  const HWND b = Make(WS_POPUP, RECT{0, 0, 4, 4});
  log().Clear();
  // Each call returns the window that held the capture or the focus before, and 0 when there was
  // none.
  EXPECT_EQ(SetCapture(a), 0u);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(SetFocus(a), 0u);
  EXPECT_EQ(SetFocus(b), a);
  std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> told;
  for (const window_test::Seen &s : log().All()) told.emplace_back(s.hwnd, s.message, s.wParam, s.lParam);
  // The list is exact, so it also proves what is not sent. Only the window that loses the capture
  // is told, with the new holder in lParam; the one that gains it hears nothing. For the focus the
  // loser is told before the winner, each with the other window in wParam.
  EXPECT_EQ(told, (std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>>{{a, WM_CAPTURECHANGED, 0, LPARAM(b)},
                                                                       {a, WM_SETFOCUS, 0, 0},
                                                                       {a, WM_KILLFOCUS, WPARAM(b), 0},
                                                                       {b, WM_SETFOCUS, WPARAM(a), 0}}));
  // A 0 from SetFocus may also mean that no window had the focus before, so the next check asks
  // for the focus itself: the refused call must leave it with b.
  EXPECT_EQ(SetFocus(0xDEAD), 0u) << "a stale window";
  EXPECT_EQ(GetFocus(), b);
  // At this point b holds both the capture and the focus. Destroying it must leave them with no
  // window; they do not go back to a.
  ASSERT_TRUE(DestroyWindow(b));
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_EQ(GetFocus(), 0u);
}

// The headless display writes down the cursor and the bells; ZR_DISPLAY
// chooses it, and a name of no display is refused with its reason.
TEST_F(DesktopTest, TheHeadlessDisplayRecordsCursorAndBellAndZrDisplayChoosesIt) {
  {
    // The inner block ends this desktop's life before the calls further down, which could not open
    // another while it exists.
    TestDesktop desktop(8, 8);
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), wait = LoadCursor(nullptr, IDC_WAIT);
    // The cursor is cleared first so that the next call has a known earlier value, 0, to return.
    SetCursor(0);
    EXPECT_EQ(SetCursor(arrow), 0u);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(desktop.Display().Cursor(), wait);
    EXPECT_TRUE(MessageBeep(0x30));
    EXPECT_TRUE(MessageBeep(0));
    EXPECT_EQ(desktop.Display().Bells(), (std::vector<uint32_t>{0x30, 0}));
    std::string error;
    EXPECT_FALSE(OpenDesktop(&error)) << "one desktop at a time";
    SetCursor(0);

    // Monitors whose bounds no frame can hold leave nothing to compose.
    const MonitorConfig far[] = {{{0, 0, 64, 48}, {0, 0, 64, 48}, 32, 96},
                                 {{30000, 30000, 30064, 30048}, {30000, 30000, 30064, 30048}, 32, 96}};
    // The monitors themselves are accepted and only the composition fails. A frame spanning both
    // would measure 30064 x 30048, about 903 million pixels, or some 3.6 GB at 4 bytes each.
    ASSERT_TRUE(SetMonitors(far, 2));
    EXPECT_FALSE(ComposeDesktop());
  }
  EnvOverrides env;
  // The name is looked for in quotes in the error text, so the reason must repeat the value that
  // was refused. The failed call must also leave no display behind.
  env.Set("ZR_DISPLAY", std::string("vga"));
  std::string error;
  EXPECT_FALSE(OpenDesktop(&error));
  EXPECT_NE(error.find("\"vga\""), std::string::npos) << error;
  EXPECT_EQ(DesktopDisplay(), nullptr);
  env.Set("ZR_DISPLAY", std::string("headless"));
  // This shows that the refused attempt did not take up the place of the one desktop allowed. No
  // TestDesktop owns this one, so the test has to close it itself.
  ASSERT_TRUE(OpenDesktop(&error)) << error;
  CloseDesktop();
}
}  // namespace desktop_test
