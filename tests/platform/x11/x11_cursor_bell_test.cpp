// Cursors and the bell on the X server: the built-in shapes show the
// server's font cursors, other cursors their own picture, no cursor hides
// the pointer; the bell rings the server's bell, also when another thread
// asks for it.
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#include <chrono>
#include <thread>

#include "platform/window/cursor.h"
#include "platform/window/desktop.h"
#include "tests/platform/x11/x11_test_kit.h"
#include "tests/support/xvfb_suite.h"

namespace x11_cursor_bell_test {
using namespace platform;

constexpr int kWidth = 64, kHeight = 48;

struct ShownCursor {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const ShownCursor &o) const {
    return width == o.width && height == o.height && hotX == o.hotX && hotY == o.hotY && pixels == o.pixels;
  }
};

void PrintTo(const ShownCursor &c, std::ostream *out) {
  *out << c.width << " x " << c.height << " hot (" << c.hotX << ", " << c.hotY << ")";
}

class X11CursorBellTest : public XvfbSuite<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    desktop_ = std::make_unique<x11_test::X11Desktop>(server_->DisplayName(), kWidth, kHeight);
    ASSERT_TRUE(desktop_->Opened());
    client_ = std::make_unique<x11_test::TestClient>(server_->DisplayName());
    x_ = client_->Connection();
    ASSERT_NE(x_, nullptr);
    int event, error;
    ASSERT_TRUE(XFixesQueryExtension(x_, &event, &error));
  }
  void TearDown() override {
    client_.reset();
    desktop_.reset();
  }

  // The cursor shown where the pointer is, once the server shows the one
  // expected there (the engine's request may come after the test's).
  ShownCursor CursorAtOnceItIs(int x, int y, const ShownCursor &expected) {
    ShownCursor shown = CursorAt(x, y);
    for (int round = 0; round < 2000 && !(shown == expected); ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      shown = CursorAt(x, y);
    }
    return shown;
  }

  // The cursor the server shows where the pointer is.
  ShownCursor CursorAt(int x, int y) {
    XTestFakeMotionEvent(x_, DefaultScreen(x_), x, y, CurrentTime);
    XSync(x_, False);
    ShownCursor out;
    XFixesCursorImage *image = XFixesGetCursorImage(x_);
    if (!image) return out;
    out = ShownCursor{image->width, image->height, image->xhot, image->yhot, {}};
    for (int i = 0; i < image->width * image->height; ++i) out.pixels.push_back(uint32_t(image->pixels[i]));
    XFree(image);
    return out;
  }

  // The cursor the server shows for the glyph of its cursor font, over a
  // window of the test's own.
  ShownCursor FontCursor(unsigned glyph) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = XCreateFontCursor(x_, glyph);
    const ::Window own = XCreateWindow(x_, DefaultRootWindow(x_), 200, 200, 20, 20, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
    XMapRaised(x_, own);
    const ShownCursor shown = CursorAt(210, 210);
    XDestroyWindow(x_, own);
    XFreeCursor(x_, attributes.cursor);
    return shown;
  }

  std::unique_ptr<x11_test::X11Desktop> desktop_;
  std::unique_ptr<x11_test::TestClient> client_;
  ::Display *x_ = nullptr;
};

TEST_F(X11CursorBellTest, BuiltInCursorsAreTheServersFontCursors) {
  const struct {
    uintptr_t id;
    unsigned glyph;
  } kCases[] = {
      {IDC_ARROW, XC_left_ptr}, {IDC_IBEAM, XC_xterm}, {IDC_WAIT, XC_watch}, {IDC_SIZEWE, XC_sb_h_double_arrow}};
  for (const auto &c : kCases) {
    const ShownCursor expected = FontCursor(c.glyph);
    ASSERT_GT(expected.width, 0);
    SetCursor(LoadCursor(nullptr, c.id));
    EXPECT_EQ(CursorAtOnceItIs(10, 10, expected), expected) << "IDC " << c.id;
  }
}

TEST_F(X11CursorBellTest, MadeCursorsShowTheirPictureAndNoneHidesThePointer) {
  // A 16 x 16 cursor: a black square with a white one inside, the rest
  // transparent; its hot spot at (3, 5).
  uint8_t andPlane[32], xorPlane[32];
  for (int y = 0; y < 16; ++y) {
    const bool inRows = y >= 2 && y < 10;
    andPlane[y * 2] = inRows ? 0x00 : 0xFF;
    andPlane[y * 2 + 1] = 0xFF;
    xorPlane[y * 2] = (y >= 4 && y < 8) ? 0x3C : 0x00;
    xorPlane[y * 2 + 1] = 0x00;
  }
  const HCURSOR made = CreateCursor(nullptr, 3, 5, 16, 16, andPlane, xorPlane);
  ASSERT_NE(made, 0u);
  CursorImage picture;
  ASSERT_TRUE(GetCursorImage(made, &picture));
  SetCursor(made);
  const ShownCursor expected{16, 16, 3, 5, picture.pixels};
  EXPECT_EQ(CursorAtOnceItIs(20, 20, expected), expected);
  SetCursor(0);
  const ShownCursor hidden{1, 1, 0, 0, {0}};
  EXPECT_EQ(CursorAtOnceItIs(21, 20, hidden), hidden);
  EXPECT_TRUE(DestroyCursor(made));
}

TEST_F(X11CursorBellTest, TheBellRingsTheServersBellFromAnyThread) {
  ASSERT_TRUE(XkbSelectEvents(x_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask));
  int xkbEvent = 0;
  ASSERT_TRUE(XkbQueryExtension(x_, nullptr, &xkbEvent, nullptr, nullptr, nullptr));
  XSync(x_, False);
  // The bells rung until one was, pumping the desktop's messages.
  auto bells = [&] {
    int count = 0;
    for (int round = 0; round < 2000 && count == 0; ++round) {
      MSG msg;
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      XSync(x_, False);
      while (XPending(x_)) {
        XEvent event;
        XNextEvent(x_, &event);
        if (event.type == xkbEvent && reinterpret_cast<XkbAnyEvent &>(event).xkb_type == XkbBellNotify) ++count;
      }
      if (count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return count;
  };
  MessageBeep(0);
  EXPECT_EQ(bells(), 1);
  // Another thread's bell is rung by the desktop's thread when it next
  // takes input.
  std::thread([] { MessageBeep(0); }).join();
  EXPECT_EQ(bells(), 1);
}
}  // namespace x11_cursor_bell_test
