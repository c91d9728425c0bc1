// The engine's desktop on an X server: the X window's losing and taking
// the input focus reach the root window's event procedure as the
// application's deactivation (kind 20) and activation (kind 21).
// GoogleTest comes before Xlib, whose macros (None) it would trip on.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_suite.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/events.h"

namespace {
std::vector<int32> gRootKinds;

int32 RecordRootEvent(WEventRec *event, intptr_t) {
  gRootKinds.push_back(event->kind);
  return 0;
}

class X11AppActivationTest : public XvfbSuite<UiTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    env_.Set("ZR_DISPLAY", std::string("x11"));
    env_.Set("DISPLAY", server_->DisplayName());
    UiTest::SetUp();
    gRootKinds.clear();
    WSetEventProc(kRootWindow, RecordRootEvent);
  }
  void TearDown() override {
    UiTest::TearDown();
    env_.Restore();
  }

  // Runs the main loop without blocking until the kinds came, or long
  // after the server sent them.
  static void RunUntil(size_t kinds) {
    for (int round = 0; round < 2000 && gRootKinds.size() < kinds; ++round) {
      WMainLoop(0, 1);
      if (gRootKinds.size() < kinds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  EnvOverrides env_;
};

TEST_F(X11AppActivationTest, FocusOutAndInDeactivateAndActivateTheApplication) {
  ::Display *x = XOpenDisplay(server_->DisplayName().c_str());
  ASSERT_NE(x, nullptr);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count));
  ASSERT_EQ(count, 1u) << "the engine's one X window";
  const ::Window desktop = children[0];
  XFree(children);
  XSetInputFocus(x, desktop, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  WMainLoop(0, 1);
  gRootKinds.clear();

  XSetInputFocus(x, DefaultRootWindow(x), RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  RunUntil(1);
  XSetInputFocus(x, desktop, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
  RunUntil(2);
  EXPECT_EQ(gRootKinds, (std::vector<int32>{kEvtAppDeactivated, kEvtAppActivated}));
  EXPECT_EQ(WApplicationInactive(), 0);
  XCloseDisplay(x);
}
}  // namespace
