// Windows of the window system for the main-loop tests: each message their
// procedure gets is written down with the wake mode in force at the time,
// and a test may react to messages before the default procedure does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window/window.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"

namespace os_window_kit {
using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::MSG;
using platform::UINT;
using platform::WPARAM;

struct SeenMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int32 wakeMode;
};

inline std::vector<SeenMessage> &Log() {
  static std::vector<SeenMessage> log;
  return log;
}

// Answers a message in place of the default procedure when it returns true.
using Reaction = std::function<bool(HWND, UINT, WPARAM, LPARAM)>;
inline Reaction &React() {
  static Reaction reaction;
  return reaction;
}

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({window, message, wParam, lParam, WCurrentWakeMode()});
  if (React() && React()(window, message, wParam, lParam)) return 0;
  return platform::DefWindowProcA(window, message, wParam, lParam);
}

// The messages at or above WM_USER, WM_TIMER and the keyboard and mouse
// messages that the window got, in order: what the pump hands on.
inline std::vector<SeenMessage> Handed(HWND window) {
  std::vector<SeenMessage> out;
  for (const SeenMessage &s : Log())
    if (s.hwnd == window && (s.message >= platform::WM_KEYFIRST)) out.push_back(s);
  return out;
}

class OsWindowTest : public UiTest {
 protected:
  static constexpr const char *kClass = "ZRLoopTestWindow";

  void SetUp() override {
    UiTest::SetUp();
    Log().clear();
    React() = nullptr;
    platform::WNDCLASSEXA wc{0, RecordingProc, 0, nullptr, 0, 0, 0, kClass};
    ASSERT_NE(platform::RegisterClassExA(&wc), 0);
  }
  void TearDown() override {
    React() = nullptr;
    for (HWND h : made_)
      if (platform::IsWindow(h)) platform::DestroyWindow(h);
    MSG msg;
    while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) {
    }
    EXPECT_TRUE(platform::UnregisterClassA(kClass, nullptr));
    UiTest::TearDown();
  }

  // A top-level window owned by the root window, at the screen rect.
  HWND TopLevel(int32_t x, int32_t y, int32_t width, int32_t height) {
    return Keep(platform::CreateWindowExA(0, kClass, "top", platform::WS_POPUP | platform::WS_VISIBLE, x, y, width, height, WRootOSWindow(), 0,
                                nullptr, nullptr));
  }
  // A child window at the place in its parent's client area.
  HWND Child(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    return Keep(platform::CreateWindowExA(0, kClass, "child", platform::WS_CHILD | platform::WS_VISIBLE, x, y, width, height, parent, 0, nullptr,
                                nullptr));
  }

 private:
  // The test's windows draw nothing: they start with nothing to paint, so
  // that the messages a test sees are its own.
  HWND Keep(HWND h) {
    EXPECT_NE(h, 0u);
    made_.push_back(h);
    platform::ValidateRect(h, nullptr);
    return h;
  }
  std::vector<HWND> made_;
};

inline LPARAM ClientPoint(int16_t x, int16_t y) { return LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }
}  // namespace os_window_kit
