// Alerts through a test answerer of the window system's message boxes:
// what the box is asked to show, the state while it is up, the windows
// drawn afresh after it, and an alert raised while a window paints.
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/manager.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace alerts_test {

struct Seen {
  platform::HWND owner;
  std::string caption, text;
  platform::UINT type;
  bool ownerEnabled, alertUp;
  int32 nativeDialogs;
};
std::vector<Seen> gSeen;

int Answer(const platform::MessageBoxShown &shown) {
  gSeen.push_back(Seen{shown.owner, shown.caption, shown.text, shown.type, platform::IsWindowEnabled(shown.owner),
                       WAlertUp(), WNativeDialogCount()});
  return platform::IDOK;
}

// A window whose drawing raises one alert.
int gAlertsInPaint;
int32 AlertWhilePainting(WEventRec *event, intptr_t) {
  if (event->kind != kEvtUpdate || gAlertsInPaint-- <= 0) return 0;
  WSetupRec setup{};
  WSetup(event->window, &setup);
  WAlert(reinterpret_cast<ConstPStr>("\x05Stuck"));
  WRestore(&setup);
  return 0;
}

bool RedrawPending(WindHandle w) {
  platform::RECT r{};
  return platform::GetUpdateRect(WGetHWND(w), &r, false);
}

class AlertsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WSetApplicationInactive(0);
    gSeen.clear();
    platform::SetMessageBoxAnswerer(Answer);
  }
  void TearDown() override {
    platform::SetMessageBoxAnswerer(nullptr);
    UiTest::TearDown();
  }
  static void Pump() {
    platform::MSG msg;
    for (int i = 0; i < 1000 && platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE); ++i)
      platform::DispatchMessage(&msg);
  }
};

// Over the root window, titled with the application's name, with the
// exclamation icon, brought to the front and kept on top.
TEST_F(AlertsTest, AnAlertIsAMessageBoxOverTheRootWindow) {
  const Rect place{100, 100, 200, 200};
  const WindHandle shown = WCreate(kWStyleDocument, nullptr, nullptr, &place, 0, 1, 0);
  ASSERT_NE(shown, 0);
  WUpdate(shown);
  ASSERT_FALSE(RedrawPending(shown));

  WAlert(
      reinterpret_cast<ConstPStr>("\x0A"
                                  "Disk full."));
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].owner, WRootOSWindow());
  EXPECT_EQ(gSeen[0].caption, MgAppName());
  EXPECT_EQ(gSeen[0].text, "Disk full.");
  EXPECT_EQ(gSeen[0].type,
            platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_SETFOREGROUND | platform::MB_TOPMOST);
  EXPECT_FALSE(gSeen[0].ownerEnabled) << "the box is modal over the root window";
  EXPECT_TRUE(gSeen[0].alertUp);
  EXPECT_EQ(gSeen[0].nativeDialogs, 1);

  EXPECT_FALSE(WAlertUp());
  EXPECT_EQ(WNativeDialogCount(), 0);
  EXPECT_TRUE(platform::IsWindowEnabled(WRootOSWindow()));
  EXPECT_TRUE(RedrawPending(shown)) << "every window is drawn afresh";
  EXPECT_TRUE(WIsVisible(shown));
}

// The window being painted is taken out of the way: no longer visible or
// active, a minimize request posted to it and a reactivation request to
// the root window; the minimize follows.
TEST_F(AlertsTest, AnAlertWhileAWindowPaintsMinimizesThatWindow) {
  const Rect place{100, 100, 200, 200};
  gAlertsInPaint = 1;
  const WindHandle w = WCreate(kWStyleDocument, nullptr, AlertWhilePainting, &place, 0, 1, 0);
  ASSERT_NE(w, 0);
  WUpdate(w);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].text, "Stuck");
  EXPECT_FALSE(WIsVisible(w));
  platform::MSG msg;
  EXPECT_TRUE(platform::PeekMessage(&msg, WGetHWND(w), platform::WM_SYSCOMMAND, platform::WM_SYSCOMMAND,
                                    platform::PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, platform::SC_MINIMIZE);
  EXPECT_TRUE(platform::PeekMessage(&msg, WRootOSWindow(), platform::WM_USER + 4, platform::WM_USER + 4,
                                    platform::PM_NOREMOVE));
  Pump();
  EXPECT_EQ(WGetShowState(w), 2);
}

// An alert outside any paint leaves the windows where they are.
TEST_F(AlertsTest, AnAlertOutsideAPaintMinimizesNothing) {
  const Rect place{100, 100, 200, 200};
  const WindHandle w = WCreate(kWStyleDocument, nullptr, nullptr, &place, 0, 1, 0);
  ASSERT_NE(w, 0);
  WSetPort(w);
  WAlert(reinterpret_cast<ConstPStr>("\x02Hi"));
  WSetPort(0);
  Pump();
  EXPECT_TRUE(WIsVisible(w));
  EXPECT_EQ(WGetShowState(w), 0);
}

}  // namespace alerts_test
