// A press in the grow box of a resizable window runs the window system's
// sizing loop from the frame's bottom-right corner, with the diagonal
// sizing cursor and the wakes going through the wake thread; presses
// elsewhere, and on windows that cannot be resized, run nothing.
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/system/system_look.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_cursors.h"
#include "ui/windows/window_record.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace window_grow_click_test {
using desktop_kit::TestDesktop;
using platform::HWND;
using platform::InputEvent;
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;

// The move/size loop's events and the resizes' changes (width, height).
std::vector<int32> gLoopKinds;
std::vector<std::tuple<int32, int32>> gResizes;
int32 Note(WEventRec *event, intptr_t) {
  switch (event->kind) {
    case kEvtSizeMoveBegins:
    case kEvtSizeMoveEnds:
    case kEvtMoved: gLoopKinds.push_back(event->kind); break;
    case kEvtResized:
      gLoopKinds.push_back(event->kind);
      gResizes.emplace_back(event->GetI32(20), event->GetI32(24));
      break;
    default: break;
  }
  return 0;
}

// The system commands that reach the window, with the wake mode in force
// when each came.
intptr_t gEngineProc;
std::vector<std::tuple<WPARAM, int32>> gCommands;
LRESULT Watching(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::WM_SYSCOMMAND) gCommands.emplace_back(wParam, WCurrentWakeMode());
  return platform::CallWindowProc(reinterpret_cast<platform::WNDPROC>(gEngineProc), window, message, wParam, lParam);
}

using Sides = std::tuple<int, int, int, int>;  // top, left, bottom, right
Sides GlobalRectOf(WindHandle window) {
  Rect r;
  WGetGlobalRect(window, &r);
  return {r.top, r.left, r.bottom, r.right};
}

class WindowGrowClickTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A test that left the application in the back would keep shown
    // windows from being activated.
    WSetApplicationInactive(0);
    desktop_.emplace(200, 160);
    // The new display shows no cursor, whatever id was shown before.
    WForgetCurrentCursor();
    gLoopKinds.clear();
    gResizes.clear();
    gCommands.clear();
  }
  void TearDown() override {
    for (const auto &[os, proc] : watched_)
      if (platform::IsWindow(os)) platform::SetWindowLongA(os, platform::GWL_WNDPROC, proc);
    UiTest::TearDown();
  }

  TestDesktop &Desktop() { return *desktop_; }

  // A window at (h 50, v 50), 40 x 30, whose system commands are watched.
  WindHandle Make(int32 style) {
    const Rect start{50, 50, 80, 90};
    const WindHandle w = WCreate(style, nullptr, Note, &start, 0, 1, 0);
    EXPECT_NE(w, 0);
    const HWND os = WGetHWND(w);
    gEngineProc = platform::SetWindowLongA(os, platform::GWL_WNDPROC, reinterpret_cast<intptr_t>(Watching));
    watched_.emplace_back(os, gEngineProc);
    desktop_->PumpUntilIdle();
    return w;
  }

  // Presses at the screen point and leaves the release, at the other
  // point, to the sizing loop.
  void PressThenReleaseAt(int x, int y, int toX, int toY) {
    desktop_->MovePointer(x, y);
    desktop_->Button(InputEvent::kLeft, true);
    desktop_->PumpUntilIdle();
    gLoopKinds.clear();
    gCommands.clear();
    desktop_->MovePointer(toX, toY);
    desktop_->Button(InputEvent::kLeft, false);
  }

 private:
  std::optional<TestDesktop> desktop_;
  std::vector<std::pair<HWND, intptr_t>> watched_;
};

// The grow box's corner pixel is local (v 29, h 39), on the screen (89,
// 79). Dragged by (20, 15) from there, the window grows by as much.
TEST_F(WindowGrowClickTest, APressInTheGrowBoxRunsTheSizingLoop) {
  const WindHandle w = Make(kWStyleDocument);
  const int32 mode = WCurrentWakeMode();
  PressThenReleaseAt(89, 79, 109, 94);
  EXPECT_EQ(WHandleGrowClick(w, Point{29, 39}), 1);
  EXPECT_EQ(GlobalRectOf(w), (Sides{50, 50, 95, 110}));
  EXPECT_EQ(gLoopKinds, (std::vector<int32>{kEvtSizeMoveBegins, kEvtResized, kEvtSizeMoveEnds}));
  EXPECT_EQ(gResizes, (std::vector<std::tuple<int32, int32>>{{20, 15}}));
  EXPECT_EQ(gCommands, (std::vector<std::tuple<WPARAM, int32>>{{platform::SC_SIZE + 8, kWakeModeWakeThread}}))
      << "the bottom-right corner's sizing, with wakes through the wake thread";
  EXPECT_EQ(Desktop().Display().Cursor(), platform::LoadCursor(nullptr, platform::IDC_SIZENWSE))
      << "the diagonal sizing cursor";
  EXPECT_EQ(WCurrentWakeMode(), mode);
}

// The grow box is the bottom-right square as large as the system's scroll
// bars: one pixel outside it on either side, nothing runs.
TEST_F(WindowGrowClickTest, PressesOutsideTheGrowBoxOrOnFixedWindowsRunNothing) {
  const platform::SystemLook &look = platform::SystemLookGet();
  ASSERT_GT(look.hScrollBarHeight, 1);
  ASSERT_GT(look.vScrollBarWidth, 1);
  const int16 top = int16(30 - look.hScrollBarHeight), left = int16(40 - look.vScrollBarWidth);
  const struct {
    const char *name;
    int32 style;
    Point where;
  } cases[] = {
      {"above the box", kWStyleDocument, Point{int16(top - 1), 39}},
      {"left of the box", kWStyleDocument, Point{29, int16(left - 1)}},
      {"below the content", kWStyleDocument, Point{30, 39}},
      {"a window that cannot be resized", kWStyleDocument & ~0x10, Point{29, 39}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const WindHandle w = Make(c.style);
    gCommands.clear();
    EXPECT_EQ(WHandleGrowClick(w, c.where), 0);
    EXPECT_TRUE(gCommands.empty());
    EXPECT_EQ(GlobalRectOf(w), (Sides{50, 50, 80, 90}));
    WDestroy(w);
    WDispatchPendingEvents();
  }
  // The box's own top-left pixel is in it.
  const WindHandle w = Make(kWStyleDocument);
  PressThenReleaseAt(50 + left, 50 + top, 50 + left, 50 + top);
  EXPECT_EQ(WHandleGrowClick(w, Point{top, left}), 1);
  EXPECT_EQ(gLoopKinds, (std::vector<int32>{kEvtSizeMoveBegins, kEvtSizeMoveEnds}));
}
}  // namespace window_grow_click_test
