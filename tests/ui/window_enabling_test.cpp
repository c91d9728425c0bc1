// Which windows take input while native dialogs are up: the engine's
// windows and the top-most outside windows of the process are disabled
// level by level and enabled again when their level is left; an outside
// window that someone enables meanwhile is found out and disabled again.
#include <optional>
#include <string>

#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/outside_windows.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace window_enabling_test {
using outside_windows::OutsideThread;
using platform::HWND;

constexpr platform::RECT kSpot{10, 10, 30, 30};
constexpr const char *kReDisabled =
    "Re-disabling a window that was already disabled. Someone re-enabled it underneath us.";

bool Enabled(HWND w) { return platform::IsWindowEnabled(w); }

class WindowEnablingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WSetApplicationInactive(0);
    outside_.emplace();
  }
  void TearDown() override {
    outside_.reset();
    UiTest::TearDown();
  }

  // A shown outside window, top-most or not.
  HWND Outside(bool topmost) {
    const HWND w = outside_->Make(kSpot, topmost ? platform::WS_EX_TOPMOST : 0);
    (void)platform::ShowWindow(w, platform::SW_SHOWNA);
    return w;
  }

  std::optional<OutsideThread> outside_;
};

// Nested native dialogs: each level disables the top-most outside windows
// that are enabled when it starts, and leaving it enables exactly those;
// normal outside windows are left alone, engine documents and the root
// window are disabled until the last dialog is gone.
TEST_F(WindowEnablingTest, EachNativeDialogLevelEnablesAgainWhatItDisabled) {
  const Rect place{100, 100, 200, 200};
  const WindHandle doc = WCreate(kWStyleDocument, nullptr, nullptr, &place, 0, 1, 0);
  ASSERT_NE(doc, 0);
  const HWND first = Outside(true), normal = Outside(false);
  const HWND docOS = WGetHWND(doc);
  std::string out = CaptureDebugOutput([&] {
    (void)WNativeDialogSetup();
    EXPECT_FALSE(Enabled(first));
    EXPECT_TRUE(Enabled(normal));
    EXPECT_FALSE(Enabled(docOS));
    EXPECT_FALSE(Enabled(WRootOSWindow()));
    // A window that comes up during the first dialog belongs to the second.
    const HWND second = Outside(true);
    (void)WNativeNonUIDialogSetup();
    EXPECT_FALSE(Enabled(second));
    (void)WNativeNonUIDialogRestore();
    EXPECT_TRUE(Enabled(second));
    EXPECT_FALSE(Enabled(first)) << "the outer level still holds it";
    EXPECT_FALSE(Enabled(docOS));
    (void)WNativeDialogRestore();
    EXPECT_TRUE(Enabled(first));
    EXPECT_TRUE(Enabled(docOS));
    EXPECT_TRUE(Enabled(WRootOSWindow()));
  });
  EXPECT_EQ(out.find("out of sync"), std::string::npos) << out;
  EXPECT_EQ(out.find("Re-disabling"), std::string::npos) << out;
  EXPECT_EQ(WNativeDialogCount(), 0);
}

// Someone enables a window behind the engine's back: the level's next
// disabling reports it and disables it again, and leaving the level
// enables it once.
TEST_F(WindowEnablingTest, AnOutsideWindowEnabledBehindTheEnginesBackIsReportedAndDisabledAgain) {
  const HWND topmost = Outside(true);
  (void)WNativeNonUIDialogSetup();
  ASSERT_FALSE(Enabled(topmost));
  (void)platform::EnableWindow(topmost, true);
  const std::string out = CaptureDebugOutput([] { WSetProcessWindowsEnabled(0); });
  EXPECT_NE(out.find(kReDisabled), std::string::npos) << out;
  EXPECT_FALSE(Enabled(topmost));
  const std::string left = CaptureDebugOutput([] { (void)WNativeNonUIDialogRestore(); });
  EXPECT_TRUE(Enabled(topmost));
  EXPECT_EQ(left.find("out of sync"), std::string::npos) << left;
}

// A kept window that is no longer among the shown top-most windows when
// its level ends is reported, and enabled all the same.
TEST_F(WindowEnablingTest, AKeptWindowHiddenMeanwhileIsReportedAndEnabled) {
  const HWND topmost = Outside(true);
  (void)WNativeNonUIDialogSetup();
  ASSERT_FALSE(Enabled(topmost));
  (void)platform::ShowWindow(topmost, platform::SW_HIDE);
  const std::string out = CaptureDebugOutput([] { (void)WNativeNonUIDialogRestore(); });
  EXPECT_NE(out.find("gDisabledOSWindowsMap out of sync at nesting level 1! Failed to re-enable 1 window."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Why didn't we already re-enable this window?"), std::string::npos) << out;
  EXPECT_TRUE(Enabled(topmost));
}
// An outside window that an engine record wraps answers WM_ENABLE: while
// the level keeps it disabled, enabling it disables it again at once.
TEST_F(WindowEnablingTest, AWrappedOutsideWindowKeptDisabledStaysDisabled) {
  const HWND os = platform::CreateWindowExA(platform::WS_EX_TOPMOST, platform::MAKEINTATOM(platform::kDialogClassAtom),
                                            "wrapped", platform::WS_POPUP, 10, 10, 20, 20, 0, 0, nullptr, nullptr);
  ASSERT_NE(os, 0u);
  (void)platform::ShowWindow(os, platform::SW_SHOWNA);
  const Rect place{10, 10, 30, 30};
  const WindHandle wrapped = WCreateEx(kWStyleFloater, nullptr, nullptr, &place, 0, 0, 0, os, 0);
  ASSERT_NE(wrapped, 0);
  (void)WNativeNonUIDialogSetup();
  EXPECT_FALSE(Enabled(os));
  (void)platform::EnableWindow(os, true);
  EXPECT_FALSE(Enabled(os));
  (void)WNativeNonUIDialogRestore();
  EXPECT_TRUE(Enabled(os));
  WDestroy(wrapped);
  (void)platform::DestroyWindow(os);
}
}  // namespace window_enabling_test
