// Which display the desktop opens: ZR_DISPLAY names it; unset, the X server
// of DISPLAY when it answers, else the headless display.
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <optional>

#include "platform/display/display_headless.h"
#include "platform/window/desktop.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"

namespace x11_display_choice_test {
using namespace platform;

class X11DisplayChoiceTest : public XvfbSuite<> {
 protected:
};

TEST_F(X11DisplayChoiceTest, ZrDisplayAndDisplayChooseTheDisplay) {
  ASSERT_TRUE(error_.empty()) << error_;
  // A display number past the server's, where no server listens.
  const std::string silent = server_->DisplayName() + "7";
  enum Outcome { kX11, kHeadless, kRefused };
  const struct {
    std::optional<std::string> zrDisplay, display;
    Outcome outcome;
  } kCases[] = {
      {std::nullopt, server_->DisplayName(), kX11},
      {std::nullopt, silent, kHeadless},
      {std::nullopt, std::nullopt, kHeadless},
      {std::string(), server_->DisplayName(), kX11},
      {std::string("headless"), server_->DisplayName(), kHeadless},
      {std::string("x11"), server_->DisplayName(), kX11},
      {std::string("x11"), silent, kRefused},
      {std::string("x11"), std::nullopt, kRefused},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE("ZR_DISPLAY=" + c.zrDisplay.value_or("(unset)") + " DISPLAY=" + c.display.value_or("(unset)"));
    EnvOverrides env;
    env.Set("ZR_DISPLAY", c.zrDisplay);
    env.Set("DISPLAY", c.display);
    std::string error;
    const bool opened = OpenDesktop(&error);
    EXPECT_EQ(opened, c.outcome != kRefused) << error;
    if (!opened) {
      EXPECT_NE(error.find("X display"), std::string::npos) << error;
      continue;
    }
    platform::Display *display = DesktopDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(dynamic_cast<HeadlessDisplay *>(display) != nullptr, c.outcome == kHeadless);
    CloseDesktop();
  }
}
}  // namespace x11_display_choice_test
