// What the drawing manager draws through a window port reaches the X
// server as the headless display captures it, byte for byte.
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <cstring>
#include <vector>

#include "platform/display/display_headless.h"
#include "platform/window/desktop.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"
#include "zr/pens.h"

namespace {
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

class X11DrawingPortTest : public XvfbSuite<draw_fixture::DrawTest> {
 protected:
  // Each test opens the window system itself, once for each display.
  void SetUp() override {}
  void TearDown() override {}

  // Opens the window system on the display ZR_DISPLAY names, draws the
  // scene through a document window's port, and shows it.
  void DrawScene(const std::string &display) {
    env_.Set("ZR_DISPLAY", display);
    env_.Set("DISPLAY", server_->DisplayName());
    DrawTest::SetUp();
    draw_fixture::LoadTestPalette();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    MakePort(Rect{96, 96, 196, 216});
    ASSERT_NE(gPort.hdc, 0u);
    const int32 h = gPort.originH, v = gPort.originV;
    DSelectNormPen(0xCC3300, 0);
    const Rect block{int16(v + 10), int16(h + 10), int16(v + 60), int16(h + 90)};
    DPaintRect(&block);
    DSelectNormPen(0x0033CC, 0);
    const Rect oval{int16(v + 30), int16(h + 50), int16(v + 95), int16(h + 115)};
    DPaintOval(&oval);
    DSelectNormPen(0x000000, 0);
    DMoveTo(h, v);
    DLineTo(h + 119, v + 99);
    platform::MSG msg;
    while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
    ASSERT_TRUE(platform::ComposeDesktop());
  }

  void CloseScene() {
    WSetPort(0);
    DDisposeDrawMgr();
    DrawTest::TearDown();
    env_.Restore();
  }

  EnvOverrides env_;
};

TEST_F(X11DrawingPortTest, TheServerShowsWhatTheHeadlessDisplayCaptures) {
  ASSERT_TRUE(error_.empty()) << error_;
  std::vector<uint32_t> headless;
  DrawScene("headless");
  if (auto *display = dynamic_cast<platform::HeadlessDisplay *>(platform::DesktopDisplay())) {
    const platform::FrameView frame = display->Frame();
    ASSERT_EQ(frame.width, kScreenWidth);
    ASSERT_EQ(frame.height, kScreenHeight);
    for (int y = 0; y < frame.height; ++y)
      headless.insert(headless.end(), frame.pixels + size_t(y) * size_t(frame.stride),
                      frame.pixels + size_t(y) * size_t(frame.stride) + size_t(frame.width));
  }
  CloseScene();
  ASSERT_EQ(headless.size(), size_t(kScreenWidth) * kScreenHeight);

  DrawScene("x11");
  ::Display *x = XOpenDisplay(server_->DisplayName().c_str());
  ASSERT_NE(x, nullptr);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count));
  ASSERT_EQ(count, 1u) << "the engine's one X window";
  XImage *image = XGetImage(x, children[0], 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
  XFree(children);
  ASSERT_NE(image, nullptr);
  size_t differing = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const char *row = image->data + size_t(y) * size_t(image->bytes_per_line);
    if (std::memcmp(row, &headless[size_t(y) * kScreenWidth], size_t(kScreenWidth) * 4) != 0) ++differing;
  }
  image->f.destroy_image(image);  // XDestroyImage, whose header's Region the engine's would clash with
  XCloseDisplay(x);
  CloseScene();
  EXPECT_EQ(differing, 0u) << "rows that differ";
  // The scene was drawn: the oval's blue is on the screen.
  EXPECT_NE(std::find(headless.begin(), headless.end(), 0x0033CCu), headless.end());
}
}  // namespace
