// The window test kit: a headless desktop of one small monitor opened on
// the test's thread, input injected as the user would give it, the message
// loop pumped until nothing is left to do, and screens and windows
// captured and compared with text pictures.
//
//   desktop_kit::TestDesktop desktop(64, 48);
//   ... make and show windows ...
//   desktop.PumpUntilIdle();
//   EXPECT_TRUE(desktop_kit::Matches("scene", desktop.Screen(), legend,
//   R"(...)"));
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/display_headless.h"
#include "tests/support/text_picture.h"

namespace desktop_kit {
// Pixels read off the screen or a window, 0x00RRGGBB, rows `width` apart.
struct Capture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

::testing::AssertionResult Matches(const char *name, const Capture &capture, const text_picture::Legend &legend,
                                   const char *picture);

class TestDesktop {
 public:
  // Declares one monitor of that size at the origin and opens the desktop
  // on the headless display, whatever DISPLAY says; a failure to open fails
  // the test.
  TestDesktop(int width, int height);
  // Closes the desktop and puts the default monitor back.
  ~TestDesktop();
  TestDesktop(const TestDesktop &) = delete;
  TestDesktop &operator=(const TestDesktop &) = delete;

  platform::HeadlessDisplay &Display() { return *display_; }

  // Retrieves and dispatches until no message is left (at most 10000),
  // then composes and presents what changed. Answers how many there were.
  // With translateKeys, each message is handed to TranslateMessage before
  // it is dispatched, as an application's message loop does.
  int PumpUntilIdle(bool translateKeys = false);

  // The screen as the display last presented it.
  Capture Screen() const;
  // What the window drew on its surface, whole or only its client area,
  // whatever covers it on the screen; nothing for a window of no surface.
  Capture Window(platform::HWND window, bool clientOnly = false) const;
  // The part of the screen the window covers, clipped to the screen.
  Capture ScreenUnder(platform::HWND window) const;

  void MovePointer(int x, int y);
  void Button(platform::InputEvent::Button button, bool down);
  void Wheel(int delta);
  // A press or release that the window layer types with its US layout.
  void Key(uint32_t virtualKey, uint32_t scanCode, bool down, bool extended = false);
  // A press the display typed itself: the key types the UTF-8 text.
  void KeyTyping(uint32_t virtualKey, uint32_t scanCode, const std::string &utf8);
  // Each character of the UTF-8 text as an input method commits it: a
  // press of VK_PACKET that types it, and its release.
  void Text(const std::string &utf8);

 private:
  void Inject(platform::InputEvent event);
  platform::HeadlessDisplay *display_ = nullptr;
  platform::POINT pointer_{0, 0};
};
}  // namespace desktop_kit
