// Floaters: hidden while the application is in the back and shown again
// when it comes to the front, except those never hidden; held back while a
// modal window is up unless they stay shown over modal windows.
#include <optional>

#include "platform/window/window.h"
#include "tests/ui/outside_windows.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/window_ops.h"

namespace window_floaters_test {
using outside_windows::OutsideThread;
using platform::HWND;

constexpr Rect kPlace{100, 100, 200, 200};

bool Topmost(WindHandle w) {
  return (platform::GetWindowLongA(WGetHWND(w), platform::GWL_EXSTYLE) & platform::WS_EX_TOPMOST) != 0;
}

class WindowFloatersTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WSetApplicationInactive(0);
  }
  static WindHandle Make(int32 style) {
    const WindHandle w = WCreate(style, nullptr, nullptr, &kPlace, 0, 1, 0);
    EXPECT_NE(w, 0);
    return w;
  }
  // Serves what the window procedures posted (the root window's requests
  // to look at the activation again among them).
  static void Pump() {
    platform::MSG msg;
    for (int i = 0; i < 1000 && platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE); ++i)
      platform::DispatchMessage(&msg);
  }
};

// The activation goes to another thread's window and comes back to a
// document: every floater but the one never hidden goes and comes back.
TEST_F(WindowFloatersTest, DeactivatingTheApplicationHidesTheFloatersButThoseNeverHidden) {
  OutsideThread outside;
  const WindHandle doc = Make(kWStyleDocument);
  const struct {
    const char *name;
    int32 style;
    bool shownInTheBack;
  } floaters[] = {
      {"plain", kWStyleFloater, false},
      {"over modal windows", kWStyleFloater | kWStyleFloaterOverModal | kWStyleCloseable, false},
      {"behaving as a document", kWStyleFloater | kWStyleFloaterAsDocument, false},
      {"never hidden", kWStyleFloater | kWStyleFloaterNeverHidden, true},
  };
  WindHandle made[std::size(floaters)];
  for (size_t i = 0; i < std::size(floaters); ++i) {
    made[i] = Make(floaters[i].style);
    ASSERT_TRUE(WIsVisible(made[i])) << floaters[i].name;
  }
  const HWND other = outside.Make({0, 0, 50, 50});
  (void)platform::ShowWindow(other, platform::SW_SHOWNA);

  (void)platform::SetActiveWindow(other);
  Pump();
  ASSERT_EQ(WApplicationInactive(), 1);
  for (size_t i = 0; i < std::size(floaters); ++i) {
    SCOPED_TRACE(floaters[i].name);
    EXPECT_EQ(WIsVisible(made[i]), floaters[i].shownInTheBack);
    EXPECT_EQ(platform::IsWindowVisible(WGetHWND(made[i])), floaters[i].shownInTheBack);
    EXPECT_EQ(WRecordOf(made[i])->showPending != 0, !floaters[i].shownInTheBack);
  }
  EXPECT_TRUE(WIsVisible(doc));

  (void)platform::SetActiveWindow(WGetHWND(doc));
  Pump();
  EXPECT_EQ(WApplicationInactive(), 0);
  for (size_t i = 0; i < std::size(floaters); ++i) {
    SCOPED_TRACE(floaters[i].name);
    EXPECT_TRUE(WIsVisible(made[i]));
    EXPECT_TRUE(platform::IsWindowVisible(WGetHWND(made[i])));
    EXPECT_EQ(WRecordOf(made[i])->showPending, 0);
    EXPECT_TRUE(Topmost(made[i]));
  }
  EXPECT_EQ(platform::GetActiveWindow(), WGetHWND(doc));
}

// A floater made while a modal window is up waits for it to go unless it
// stays shown over modal windows; a floater never hidden waits as well
// (it was never shown) and comes up with the others.
TEST_F(WindowFloatersTest, AFloaterMadeUnderAModalWindowWaitsUnlessItStaysOverModalWindows) {
  const struct {
    const char *name;
    int32 style;
    bool shownUnderModal;
  } cases[] = {
      {"plain", kWStyleFloater | kWStyleCaption, false},
      {"over modal windows", kWStyleFloater | kWStyleCaption | kWStyleFloaterOverModal, true},
      {"behaving as a document", kWStyleFloater | kWStyleCaption | kWStyleFloaterAsDocument, false},
      {"never hidden", kWStyleFloater | kWStyleCaption | kWStyleFloaterNeverHidden, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const WindHandle doc = Make(kWStyleDocument);
    const WindHandle modal = Make(kWStyleModal | kWStyleCaption);
    ASSERT_EQ(WModalStackTop(), modal);
    const WindHandle floater = Make(c.style);
    EXPECT_EQ(WIsVisible(floater), c.shownUnderModal);
    EXPECT_EQ(platform::IsWindowVisible(WGetHWND(floater)), c.shownUnderModal);
    WHide(modal);
    EXPECT_TRUE(WIsVisible(floater));
    EXPECT_TRUE(platform::IsWindowVisible(WGetHWND(floater)));
    EXPECT_EQ(WRecordOf(floater)->showPending, 0);
    WDestroy(floater);
    WDestroy(modal);
    WDestroy(doc);
  }
}
}  // namespace window_floaters_test
