// The window system as a whole: what it holds while it runs and gives back
// when it ends, a window whose OS window cannot be made, and what the
// hidden root window answers for the engine's top-level windows.
#include "platform/window/window.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "zr/manager.h"
#include "zr/window_ops.h"

namespace window_system_test {
using platform::GetWindowObjectCounts;
using platform::WindowObjectCounts;

int32 Ignore(WEventRec *, intptr_t) { return 0; }

class WindowSystemTest : public UiTest {};

// Every window, class and property the window system made is gone after
// it ends, destroyed windows and windows never destroyed alike.
TEST_F(WindowSystemTest, EndingTheWindowSystemLeavesNothingBehind) {
  const WindowObjectCounts before = GetWindowObjectCounts();
  const Rect place{20, 20, 60, 80};
  const WindHandle kept = WCreate(kWStyleDocument, nullptr, Ignore, &place, 0, 1, 0);
  const WindHandle gone = WCreate(0x3, nullptr, Ignore, &place, 0, 1, 0);
  ASSERT_NE(kept, 0);
  ASSERT_NE(gone, 0);
  WDestroy(gone);
  EXPECT_EQ(GetWindowObjectCounts().windows, before.windows + 2) << "the destroyed one's OS window waits for disposal";
  WTermWindowSystem();
  const WindowObjectCounts after = GetWindowObjectCounts();
  EXPECT_EQ(after.windows, 0);
  EXPECT_EQ(after.classes, 0);
  EXPECT_EQ(after.properties, 0);
  EXPECT_EQ(WFirstWindow(0), 0);
  ASSERT_EQ(WInitWindowSystem(), kErrNone);  // for the fixture's own ending
}

// A window whose OS window cannot be made is not handed back: its caller
// would draw into nothing. Nothing of it stays on the window list.
TEST_F(WindowSystemTest, AWindowWithoutItsOSWindowIsNotMade) {
  const WindHandle head = WFirstWindow(0);
  ASSERT_TRUE(platform::UnregisterClassA(kDocumentClass, MgModuleHandle()));
  const Rect place{20, 20, 60, 80};
  const int windows = GetWindowObjectCounts().windows;
  EXPECT_EQ(WCreate(kWStyleDocument, nullptr, Ignore, &place, 0, 1, 0), 0);
  EXPECT_EQ(WFirstWindow(0), head);
  EXPECT_EQ(GetWindowObjectCounts().windows, windows);
  EXPECT_NE(WCreate(kWStyleEventHandler, nullptr, Ignore, nullptr, 0, 0, 0), 0)
      << "a window without an OS window of its own is made all the same";
  platform::WNDCLASSEXA again{};
  again.lpfnWndProc = ZRDChildProc;
  again.cbWndExtra = 4;
  again.hInstance = MgModuleHandle();
  again.lpszClassName = kDocumentClass;
  ASSERT_NE(platform::RegisterClassExA(&again), 0);
}

// The root window owns the engine's top-level windows and stays where it
// was made: it is not sized, moved, activated or closed from outside.
TEST_F(WindowSystemTest, TheRootWindowStaysPut) {
  const platform::HWND root = WRootOSWindow();
  ASSERT_NE(root, 0u);
  platform::MINMAXINFO limits{};
  platform::SendMessage(root, platform::WM_GETMINMAXINFO, 0, reinterpret_cast<platform::LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 1);
  EXPECT_EQ(limits.ptMinTrackSize.y, 1);
  EXPECT_EQ(limits.ptMaxTrackSize.x, 30000);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 30000);

  platform::RECT before{};
  ASSERT_TRUE(platform::GetWindowRect(root, &before));
  EXPECT_EQ(before.top, -10000);
  ASSERT_TRUE(platform::SetWindowPos(root, 0, 50, 60, 300, 200, platform::SWP_NOZORDER));
  platform::RECT after{};
  ASSERT_TRUE(platform::GetWindowRect(root, &after));
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);

  platform::SendMessage(root, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
  EXPECT_TRUE(platform::IsWindow(root));

  const Rect place{20, 20, 60, 80};
  const WindHandle window = WCreate(kWStyleDocument, nullptr, Ignore, &place, 0, 0, 0);
  ASSERT_NE(window, 0);
  EXPECT_EQ(platform::GetWindow(WGetHWND(window), platform::GW_OWNER), root);
}
}  // namespace window_system_test
