// X11 display tests: an Xvfb of the suite's own, the engine's desktop
// opened on it, and a second client of the test's that reads the engine's
// window back and drives the server's input.
#pragma once

// GoogleTest comes before Xlib, whose macros (None) it would trip on.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <memory>
#include <string>
#include <vector>

#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_server.h"

namespace x11_test {
// The engine's desktop of one monitor of that size at the origin, on the
// X display named; a failure to open fails the test.
class X11Desktop {
 public:
  X11Desktop(const std::string &displayName, int width, int height);
  ~X11Desktop();
  X11Desktop(const X11Desktop &) = delete;
  X11Desktop &operator=(const X11Desktop &) = delete;
  bool Opened() const { return opened_; }

 private:
  EnvOverrides env_;
  bool opened_ = false;
};

// The test's own connection to the server.
class TestClient {
 public:
  explicit TestClient(const std::string &displayName) : display_(XOpenDisplay(displayName.c_str())) {}
  ~TestClient() {
    if (display_) XCloseDisplay(display_);
  }
  TestClient(const TestClient &) = delete;
  TestClient &operator=(const TestClient &) = delete;
  ::Display *Connection() const { return display_; }
  // The top-most window on the root: the engine's (no window manager
  // runs); None when there is none.
  ::Window TopWindow() const;
  // The window's pixels as the server holds them, rows `width` apart.
  std::vector<uint32_t> Read(::Window window, int width, int height) const;

 private:
  ::Display *display_;
};
}  // namespace x11_test
