// The launcher's engine on an X server: with DISPLAY set it shows its
// desktop in one X window titled with the program's name, and the window
// manager's close request ends the run through the quit sequence.
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <chrono>
#include <string>
#include <thread>

#include "fixtures/print_vis.h"
#include "tests/launcher/scratch_run_fixture.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"

namespace {

class X11CloseRequestTest : public XvfbSuite<ScratchRunTest> {
 protected:
};

// The top-level windows on the server's root.
std::vector<::Window> TopWindows(::Display *x) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<::Window> out;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return out;
  out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

TEST_F(X11CloseRequestTest, TheCloseRequestQuitsTheRun) {
  ASSERT_TRUE(error_.empty()) << error_;
  const std::string launcher = LauncherCopy("app");
  ASSERT_FALSE(launcher.empty());
  const std::string vi = Put("on.vi", vifix::PrintingVIThatRunsOn("on.vi", "on.vi runs"));
  EnvOverrides env;
  env.Set("ZR_DISPLAY", std::nullopt);
  env.Set("DISPLAY", server_->DisplayName());
  ChildProcess child = StartChild(launcher, {vi});
  env.Restore();
  ASSERT_GT(child.pid, 0);
  int status = -2;
  while (child.output.find("on.vi runs") == std::string::npos && (status = WaitChild(child, true)) == -2) {
  }
  ASSERT_EQ(status, -2) << "the run ended before the close request: " << child.output;

  ::Display *x = XOpenDisplay(server_->DisplayName().c_str());
  ASSERT_NE(x, nullptr);
  const std::vector<::Window> windows = TopWindows(x);
  ASSERT_EQ(windows.size(), 1u) << "the engine's one X window";
  char *title = nullptr;
  ASSERT_TRUE(XFetchName(x, windows[0], &title));
  EXPECT_EQ(std::string(title), launcher.substr(launcher.rfind('/') + 1));
  XFree(title);

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = windows[0];
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  ASSERT_TRUE(XSendEvent(x, windows[0], False, NoEventMask, &close));
  XSync(x, False);
  EXPECT_EQ(WaitChild(child, false, 60), 0) << child.output;
  EXPECT_TRUE(TopWindows(x).empty()) << "the engine's window is gone with it";
  XCloseDisplay(x);
  EXPECT_TRUE(LeftNothing());
}

}  // namespace
