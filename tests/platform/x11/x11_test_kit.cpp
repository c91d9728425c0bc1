// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include "tests/platform/x11/x11_test_kit.h"
// clang-format on

#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/window/desktop.h"
#include "platform/window/window.h"

namespace x11_test {
using namespace platform;

// The overrides go in before OpenDesktop, which picks its display from ZR_DISPLAY and DISPLAY.
X11Desktop::X11Desktop(const std::string &displayName, int width, int height) {
  env_.Set("ZR_DISPLAY", std::string("x11"));
  env_.Set("DISPLAY", displayName);
  const MonitorConfig monitor{{0, 0, width, height}, {0, 0, width, height}, 32, 96};
  EXPECT_TRUE(SetMonitors(&monitor, 1));
  std::string error;
  opened_ = OpenDesktop(&error);
  // A failed EXPECT does not end the test, so callers must still check Opened() before using the
  // desktop.
  EXPECT_TRUE(opened_) << error;
}

X11Desktop::~X11Desktop() {
  CloseDesktop();
  SetMonitors(nullptr, 0);
}

::Window TestClient::TopWindow() const {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!display_ || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return None;
  // XQueryTree lists children from bottom to top, so the last one is the top-most.
  const ::Window top = count ? children[count - 1] : None;
  if (children) XFree(children);
  return top;
}

std::vector<uint32_t> TestClient::Read(::Window window, int width, int height) const {
  std::vector<uint32_t> pixels;
  XImage *image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  // A failed read gives an empty vector, not blank pixels.
  if (!image) return pixels;
  pixels.resize(size_t(width) * size_t(height));
  // Rows are copied singly because the server's stride may include padding. Pixels must be 32 bits
  // each: at width 240, row 1 starts at pixels[240] and takes 960 bytes.
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[size_t(y) * size_t(width)], image->data + size_t(y) * size_t(image->bytes_per_line),
                size_t(width) * 4);
  XDestroyImage(image);
  return pixels;
}
}  // namespace x11_test
