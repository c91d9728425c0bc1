// Whether the shell runs headless follows the display the desktop is shown
// on: on an X server (an Xvfb of the suite's own) VIs open as their
// settings say and their panels stay; on the headless display, or with no
// desktop at all, they are opened to run and close their panel after it.
// GoogleTest comes first (the X test kit's habit).
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <string>

#include "platform/window/desktop.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"
#include "zr/headless.h"
#include "zr/vi.h"

namespace headless_display_test {

class HeadlessDisplayTest : public XvfbSuite<> {};

TEST_F(HeadlessDisplayTest, OnlyAScreenOpensVIsAsTheirSettingsSay) {
  ASSERT_TRUE(error_.empty()) << error_;
  ASSERT_EQ(platform::DesktopDisplay(), nullptr) << "a desktop is open before the test";
  EXPECT_TRUE(RunsHeadless()) << "no desktop";
  const struct {
    const char *display;
    bool headless;
  } cases[] = {{"x11", false}, {"headless", true}};
  const int32 flags[] = {0, kOpenPanel, kOpenPanel | kOpenShowFront, kOpenRun};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("ZR_DISPLAY=") + c.display);
    EnvOverrides env;
    env.Set("ZR_DISPLAY", std::string(c.display));
    env.Set("DISPLAY", server_->DisplayName());
    std::string error;
    ASSERT_TRUE(platform::OpenDesktop(&error)) << error;
    EXPECT_EQ(RunsHeadless(), c.headless);
    for (const int32 f : flags)
      EXPECT_EQ(HeadlessOpenFlags(f), c.headless ? f | kOpenRun | kOpenClosePanelAfterRun : f) << "flags " << f;
    platform::CloseDesktop();
    EXPECT_TRUE(RunsHeadless()) << "the desktop closed";
  }
}

}  // namespace headless_display_test
