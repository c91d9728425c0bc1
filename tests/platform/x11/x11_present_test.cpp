// The X11 display shows what the headless one captures: the same scene,
// read back from the server, is the same bytes, whether the frame reaches
// the server through shared memory or in the request stream, and again
// after part of it was covered and exposed.
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <chrono>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/window/desktop.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/platform/x11/x11_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/xvfb_suite.h"

namespace x11_present_test {
using namespace platform;

constexpr int kWidth = 240, kHeight = 160;

// Windows of the test class paint their client area in the colour kept in
// their user data (0x00RRGGBB), with a diagonal line across it.
class X11PresentTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    reaction() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT *answer) {
      if (m != WM_PAINT) return false;
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(h, &paint);
      const uint32_t pixel = uint32_t(GetWindowLongA(h, GWL_USERDATA));
      RECT client;
      GetClientRect(h, &client);
      const HBRUSH brush = CreateSolidBrush(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
      const HGDIOBJ old = SelectObject(dc, brush);
      PatBlt(dc, 0, 0, client.right, client.bottom, PATCOPY);
      SelectObject(dc, old);
      DeleteObject(brush);
      MoveToEx(dc, 0, 0, nullptr);
      LineTo(dc, client.right, client.bottom);
      EndPaint(h, &paint);
      *answer = 0;
      return true;
    };
  }

  HWND Painted(uint32_t style, RECT r, uint32_t pixel, uint32_t exStyle = 0) {
    const HWND h = Make(style, r, 0, exStyle);
    SetWindowLongA(h, GWL_USERDATA, intptr_t(pixel));
    return h;
  }

  // Two captioned windows, one over the other, and a layered one at half
  // alpha over both; answers the screen once composed.
  void MakeScene() {
    const HWND back = Painted(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, RECT{10, 10, 150, 110}, 0x3366CC);
    const HWND front = Painted(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, RECT{80, 50, 220, 140}, 0xCC9933);
    const HWND glass = Painted(WS_POPUP, RECT{40, 30, 200, 90}, 0xFFFFFF, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA));
    for (HWND h : {back, front, glass}) ShowWindow(h, SW_SHOW);
  }

  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    ComposeDesktop();
  }

  void ExpectServerShowsScene(const std::string &displayName) {
    std::vector<uint32_t> headless;
    {
      desktop_kit::TestDesktop desktop(kWidth, kHeight);
      MakeScene();
      desktop.PumpUntilIdle();
      headless = desktop.Screen().pixels;
      for (HWND h : made_) DestroyWindow(h);
      made_.clear();
    }
    ASSERT_EQ(headless.size(), size_t(kWidth) * kHeight);

    x11_test::X11Desktop desktop(displayName, kWidth, kHeight);
    ASSERT_TRUE(desktop.Opened());
    MakeScene();
    Pump();
    x11_test::TestClient client(displayName);
    ASSERT_NE(client.Connection(), nullptr);
    const ::Window window = client.TopWindow();
    ASSERT_NE(window, ::Window(None));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(client.Connection(), window, &attributes));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    const std::vector<uint32_t> shown = client.Read(window, kWidth, kHeight);
    ExpectSame(shown, headless);
    // Not a blank screen that both got wrong the same way.
    EXPECT_NE(std::count(shown.begin(), shown.end(), shown[0]), std::ptrdiff_t(shown.size()));

    // A window of the test's own covers part of the engine's and goes: the
    // server exposes what it covered, which the engine presents again.
    ::Display *x = client.Connection();
    XSetWindowAttributes coverAttributes{};
    coverAttributes.override_redirect = True;
    coverAttributes.background_pixel = WhitePixel(x, DefaultScreen(x));
    const ::Window cover = XCreateWindow(x, DefaultRootWindow(x), 30, 20, 120, 80, 0, CopyFromParent, InputOutput,
                                         CopyFromParent, CWOverrideRedirect | CWBackPixel, &coverAttributes);
    XMapRaised(x, cover);
    XSync(x, False);
    XDestroyWindow(x, cover);
    XSync(x, False);
    std::vector<uint32_t> again = client.Read(window, kWidth, kHeight);
    for (int round = 0; round < 2000 && again != headless; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Pump();
      again = client.Read(window, kWidth, kHeight);
    }
    ExpectSame(again, headless);
  }

  static void ExpectSame(const std::vector<uint32_t> &shown, const std::vector<uint32_t> &headless) {
    ASSERT_EQ(shown.size(), headless.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] != headless[i] && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at (" << first % kWidth << ", " << first / kWidth << "): server 0x" << std::hex
                             << shown[first] << ", headless 0x" << headless[first];
  }
};

// A suite's own server; without shared memory it has no MIT-SHM, as a
// display on another machine, and the frame goes in the request stream.
template <bool kSharedMemory>
class X11PresentOn : public XvfbSuite<X11PresentTest> {
 protected:
  using Suite = XvfbSuite<X11PresentTest>;
  static void SetUpTestSuite() {
    std::vector<std::string> args;
    if (!kSharedMemory) args = {"-extension", "MIT-SHM"};
    Suite::StartServer(args);
  }
  void ExpectServerShowsScene() {
    ASSERT_TRUE(Suite::error_.empty()) << Suite::error_;
    X11PresentTest::ExpectServerShowsScene(Suite::server_->DisplayName());
  }
};

using X11SharedMemoryPresentTest = X11PresentOn<true>;
using X11RequestStreamPresentTest = X11PresentOn<false>;

TEST_F(X11SharedMemoryPresentTest, TheServerShowsTheHeadlessCapture) { ExpectServerShowsScene(); }
TEST_F(X11RequestStreamPresentTest, TheServerShowsTheHeadlessCapture) { ExpectServerShowsScene(); }
}  // namespace x11_present_test
