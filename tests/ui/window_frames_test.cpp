// Engine windows on the desktop: the frames their styles give, drawn in a
// small look; caption and border drags that move and size them within the
// record's limits; a wake during a caption drag; and the animation of
// pop-ups on the test's clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/system/system_look.h"
#include "platform/window/window.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"
#include "tests/ui/small_look.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace window_frames_test {
using desktop_kit::Matches;
using desktop_kit::TestDesktop;
using platform::HWND;
using platform::InputEvent;
using platform::LPARAM;
using platform::LRESULT;
using platform::POINT;
using platform::RECT;
using platform::SystemLook;
using platform::UINT;
using platform::WPARAM;

using Sides = std::tuple<int, int, int, int>;  // left, top, right, bottom

Sides SidesOf(const Rect &r) { return Sides{r.left, r.top, r.right, r.bottom}; }
Sides SidesOf(const RECT &r) { return Sides{r.left, r.top, r.right, r.bottom}; }

Sides GlobalRectOf(WindHandle window) {
  Rect r;
  WGetGlobalRect(window, &r);
  return SidesOf(r);
}
Sides OSWindowRectOf(WindHandle window) {
  RECT r{};
  EXPECT_TRUE(platform::GetWindowRect(WGetHWND(window), &r));
  return SidesOf(r);
}
// The content origin: the top-left of the local content rect.
std::tuple<int, int> OriginOf(WindHandle window) {
  Rect r;
  WGetRect(window, &r);
  return {r.left, r.top};
}

const text_picture::Legend kInk{{'.', 0x000000}, {'f', 0xC0C0C0}, {'o', 0x404040}, {'s', 0x606060},
                                {'x', 0x101010}, {'A', 0x000080}, {'I', 0x808080}, {'w', 0xFFFFFF},
                                {'r', 0xFF0000}, {'G', 0x00FF00}, {'b', 0x0000FF}, {'y', 0xFFFF00}};

// What the windows' event procedures were sent, in order.
struct Seen {
  WindHandle window;
  int32 kind;
  int32 widthChange, heightChange;  // of a resize
  int32 wakeMode;                   // in force when it came
};
std::vector<Seen> &Log() {
  static std::vector<Seen> log;
  return log;
}

// The kinds of the move/size loop and its moves and resizes that the
// window was sent.
std::vector<int32> LoopKinds(WindHandle window) {
  std::vector<int32> kinds;
  for (const Seen &s : Log())
    if (s.window == window &&
        (s.kind == kEvtSizeMoveBegins || s.kind == kEvtMoved || s.kind == kEvtResized || s.kind == kEvtSizeMoveEnds))
      kinds.push_back(s.kind);
  return kinds;
}

void Note(const WEventRec *event) {
  const bool resized = event->kind == kEvtResized;
  Log().push_back({event->window, event->kind, resized ? event->GetI32(20) : 0, resized ? event->GetI32(24) : 0,
                   WCurrentWakeMode()});
}

RECT Meet(const RECT &a, const RECT &b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Fills a rect of local content coordinates, as far as the update event
// of the window asks for it, with the colour (0x00RRGGBB).
void FillLocal(const WEventRec &event, const RECT &local, uint32_t pixel) {
  const RECT update{event.GetI16(18), event.GetI16(16), event.GetI16(22), event.GetI16(20)};
  const RECT part = Meet(local, update);
  if (part.left >= part.right || part.top >= part.bottom) return;
  Rect content;
  WGetRect(event.window, &content);
  const platform::HDC dc = platform::HDC(WRecordOf(event.window)->paintDC);
  const platform::HBRUSH brush =
      platform::CreateSolidBrush(platform::RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
  const platform::HGDIOBJ old = platform::SelectObject(dc, brush);
  platform::PatBlt(dc, part.left - content.left, part.top - content.top, part.right - part.left, part.bottom - part.top,
                   platform::PATCOPY);
  platform::SelectObject(dc, old);
  platform::DeleteObject(brush);
}

// Windows of this procedure paint what they are asked to in the colour
// of their reference value, or nothing for kUnpainted.
constexpr intptr_t kUnpainted = -1;
int32 PlainProc(WEventRec *event, intptr_t refValue) {
  Note(event);
  if (event->kind == kEvtUpdate && refValue != kUnpainted)
    FillLocal(*event, RECT{-30000, -30000, 30000, 30000}, uint32_t(refValue));
  return 0;
}

// Pop-ups of this procedure are 12 x 8 and paint their content in four
// quarters: red top left, green top right, blue bottom left, yellow
// bottom right.
constexpr int kPopupWidth = 12, kPopupHeight = 8;
int32 QuartersProc(WEventRec *event, intptr_t) {
  Note(event);
  if (event->kind != kEvtUpdate) return 0;
  constexpr int w = kPopupWidth / 2, h = kPopupHeight / 2;
  FillLocal(*event, RECT{0, 0, w, h}, 0xFF0000);
  FillLocal(*event, RECT{w, 0, 2 * w, h}, 0x00FF00);
  FillLocal(*event, RECT{0, h, w, 2 * h}, 0x0000FF);
  FillLocal(*event, RECT{w, h, 2 * w, 2 * h}, 0xFFFF00);
  return 0;
}

// The root window's own procedure while the test watches it, and the wake
// mode in force at each wake that reached it.
intptr_t gRootProc;
std::vector<int32> gRootWakeModes;
std::atomic<bool> gWakeReachedRoot{false};
LRESULT WatchingRootProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWakeMessage || (message == platform::WM_TIMER && wParam == kWakeTimerId)) {
    gRootWakeModes.push_back(WCurrentWakeMode());
    gWakeReachedRoot = true;
  }
  return platform::CallWindowProc(reinterpret_cast<platform::WNDPROC>(gRootProc), window, message, wParam, lParam);
}

class WindowFramesTest : public UiTest {
 protected:
  void SetUp() override {
    platform::SystemLookSetFixture(&look_);
    UiTest::SetUp();
    Log().clear();
  }
  void TearDown() override {
    if (gRootProc) platform::SetWindowLongA(WRootOSWindow(), platform::GWL_WNDPROC, gRootProc);
    gRootProc = 0;
    WSetWakeMode(kWakeModePostedMessage);
    WClearWake();
    UiTest::TearDown();
    platform::SystemLookSetFixture(nullptr);
  }

  // The test's desktop; it closes after the window system has gone.
  TestDesktop &Desktop(int width, int height) {
    desktop_.emplace(width, height);
    return *desktop_;
  }

  // Presses the left button at one point, moves the pointer to another
  // and releases it there.
  void Drag(POINT from, POINT to) {
    desktop_->MovePointer(from.x, from.y);
    desktop_->Button(InputEvent::kLeft, true);
    desktop_->MovePointer(to.x, to.y);
    desktop_->Button(InputEvent::kLeft, false);
  }

 private:
  const SystemLook look_ = SmallLook();
  std::optional<TestDesktop> desktop_;
};

// A document window of 40 x 30 active and inactive, a modal frame whose
// content is left unpainted (a fresh surface is black), and a borderless
// pop-up, each where the content rect it was made with puts it.
TEST_F(WindowFramesTest, FramesOfEngineWindowsFollowTheirStyles) {
  TestDesktop &desktop = Desktop(64, 48);
  const Rect docRect{13, 3, 43, 43};
  const WindHandle doc = WCreate(kWStyleDocument, nullptr, PlainProc, &docRect, 0, 1, 0xFFFFFF);
  ASSERT_NE(doc, 0);
  const HWND docOS = WGetHWND(doc);
  desktop.PumpUntilIdle();
  EXPECT_EQ(platform::GetActiveWindow(), docOS);
  EXPECT_TRUE(WIsActive(doc));
  EXPECT_TRUE(Matches("active", desktop.Window(docOS), kInk, R"(
      oooooooooooooooooooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffffffffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAssssssAAssssssAAssssssAAffo
      offAAAAAAAAAAAAAAAAsffffsAAsxxxxsAAsxffxsAAffo
      offAAAAAAAAAAAAAAAAsffffsAAsxffxsAAsfxxfsAAffo
      offAAAAAAAAAAAAAAAAsffffsAAsxffxsAAsfxxfsAAffo
      offAAAAAAAAAAAAAAAAsxxxxsAAsxxxxsAAsxffxsAAffo
      offAAAAAAAAAAAAAAAAssssssAAssssssAAssssssAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offffffffffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooooooooooooooooooo
  )"));
  EXPECT_EQ(desktop.ScreenUnder(docOS).pixels, desktop.Window(docOS).pixels) << "the desktop shows it where it lies";

  // The modal frame takes the activation.
  const Rect modalRect{32, 30, 40, 54};
  const WindHandle modal =
      WCreate(kWStyleModal | kWStyleCaption | kWStyleCloseable, nullptr, PlainProc, &modalRect, 0, 1, kUnpainted);
  ASSERT_NE(modal, 0);
  const HWND modalOS = WGetHWND(modal);
  desktop.PumpUntilIdle();
  EXPECT_EQ(platform::GetActiveWindow(), modalOS);
  EXPECT_FALSE(WIsActive(doc));
  EXPECT_TRUE(Matches("inactive", desktop.Window(docOS), kInk, R"(
      oooooooooooooooooooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffffffffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offIIIIIIIIIIIIIIIIssssssIIssssssIIssssssIIffo
      offIIIIIIIIIIIIIIIIsffffsIIsxxxxsIIsxffxsIIffo
      offIIIIIIIIIIIIIIIIsffffsIIsxffxsIIsfxxfsIIffo
      offIIIIIIIIIIIIIIIIsffffsIIsxffxsIIsfxxfsIIffo
      offIIIIIIIIIIIIIIIIsxxxxsIIsxxxxsIIsxffxsIIffo
      offIIIIIIIIIIIIIIIIssssssIIssssssIIssssssIIffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwffo
      offffffffffffffffffffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooooooooooooooooooo
  )"));
  EXPECT_TRUE(Matches("modal", desktop.Window(modalOS), kInk, R"(
      oooooooooooooooooooooooooooooo
      offffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAssssssAAffo
      offAAAAAAAAAAAAAAAAsxffxsAAffo
      offAAAAAAAAAAAAAAAAsfxxfsAAffo
      offAAAAAAAAAAAAAAAAsfxxfsAAffo
      offAAAAAAAAAAAAAAAAsxffxsAAffo
      offAAAAAAAAAAAAAAAAssssssAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      offAAAAAAAAAAAAAAAAAAAAAAAAffo
      off........................ffo
      off........................ffo
      off........................ffo
      off........................ffo
      off........................ffo
      off........................ffo
      off........................ffo
      off........................ffo
      offffffffffffffffffffffffffffo
      offffffffffffffffffffffffffffo
      oooooooooooooooooooooooooooooo
  )"));

  const Rect popupRect{2, 50, 8, 58};
  const WindHandle popup = WCreate(0, nullptr, PlainProc, &popupRect, 0, 1, 0x00FF00);
  ASSERT_NE(popup, 0);
  desktop.PumpUntilIdle();
  EXPECT_TRUE(Matches("borderless", desktop.Window(WGetHWND(popup)), kInk, R"(
      GGGGGGGG
      GGGGGGGG
      GGGGGGGG
      GGGGGGGG
      GGGGGGGG
      GGGGGGGG
  )"));

  // The content stands where it was asked for; the frame lies around it.
  const struct {
    const char *name;
    WindHandle window;
    Sides content, frame;
  } places[] = {
      {"document", doc, {3, 13, 43, 43}, {0, 0, 46, 46}},
      {"modal", modal, {30, 32, 54, 40}, {27, 19, 57, 43}},
      {"pop-up", popup, {50, 2, 58, 8}, {50, 2, 58, 8}},
  };
  for (const auto &p : places) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(GlobalRectOf(p.window), p.content);
    EXPECT_EQ(OSWindowRectOf(p.window), p.frame);
  }
}

// Drags of the caption and of the frame of a document window, as the user
// gives them: each runs in the move/size loop, which the window hears begin
// and end, with the moves and resizes between; sizes stay within the
// record's limits, the side that is not dragged staying where it is.
TEST_F(WindowFramesTest, InjectedDragsMoveAndSizeAnEngineWindowWithinItsLimits) {
  TestDesktop &desktop = Desktop(200, 160);
  const Rect start{50, 50, 80, 90};  // 40 x 30; its frame lies at 47, 37 to 93, 83
  const WindHandle w = WCreate(kWStyleDocument, nullptr, PlainProc, &start, 0, 1, kUnpainted);
  ASSERT_NE(w, 0);
  const Point minSize{20, 30}, maxSize{45, 60};  // height, width
  WSetSizeLimits(w, &minSize, &maxSize);
  desktop.PumpUntilIdle();
  const struct {
    const char *name;
    POINT from, to;
    Sides content;
    std::vector<int32> kinds;
    int32 widthChange, heightChange;
  } drags[] = {
      {"the caption: moved",
       {62, 45},
       {82, 65},
       {70, 70, 110, 100},
       {kEvtSizeMoveBegins, kEvtMoved, kEvtSizeMoveEnds},
       0,
       0},
      {"the bottom right corner, beyond the maximum: held to it",
       {112, 102},
       {152, 142},
       {70, 70, 130, 115},
       {kEvtSizeMoveBegins, kEvtResized, kEvtSizeMoveEnds},
       20,
       15},
      {"the left side, below the minimum: held to it, the right side staying",
       {68, 90},
       {118, 90},
       {100, 70, 130, 115},
       {kEvtSizeMoveBegins, kEvtMoved, kEvtResized, kEvtSizeMoveEnds},
       -30,
       0},
  };
  for (const auto &d : drags) {
    SCOPED_TRACE(d.name);
    desktop.PumpUntilIdle();
    Log().clear();
    Drag(d.from, d.to);
    desktop.PumpUntilIdle();
    EXPECT_EQ(LoopKinds(w), d.kinds);
    for (const Seen &s : Log()) {
      if (s.window == w && s.kind == kEvtResized) {
        EXPECT_EQ((std::tuple{s.widthChange, s.heightChange}), (std::tuple{d.widthChange, d.heightChange}));
      }
    }
    EXPECT_EQ(GlobalRectOf(w), d.content);
    const auto [left, top, right, bottom] = d.content;
    EXPECT_EQ(OSWindowRectOf(w), (Sides{left - 3, top - 13, right + 3, bottom + 3}));
  }
}

// The press on the caption runs the window system's own loop inside the
// main loop's dispatch, through the engine window's procedure, which has
// wakes posted for the loop's duration; a wake from another thread
// meanwhile reaches the root window as a posted message, which the window
// system's loop dispatches, before the drag ends. Afterwards the loop's
// own mode is back.
TEST_F(WindowFramesTest, AWakeDuringTheCaptionDragOfAnEngineWindowIsPostedToTheRootWindow) {
  TestDesktop &desktop = Desktop(200, 160);
  const Rect start{50, 50, 80, 90};
  const WindHandle w = WCreate(kWStyleDocument, nullptr, PlainProc, &start, 0, 1, kUnpainted);
  ASSERT_NE(w, 0);
  const HWND os = WGetHWND(w);
  desktop.PumpUntilIdle();
  gRootProc =
      platform::SetWindowLongA(WRootOSWindow(), platform::GWL_WNDPROC, reinterpret_cast<intptr_t>(WatchingRootProc));
  WClearWake();
  const int32 kept = WSetWakeMode(kWakeModeQuick);
  gRootWakeModes.clear();
  gWakeReachedRoot = false;
  Log().clear();
  desktop.MovePointer(62, 45);
  desktop.Button(InputEvent::kLeft, true);
  std::atomic<bool> released{false};
  std::thread waker([&] {
    // Once the drag holds the capture, wake the main loop; once the wake
    // has reached the root window, end the drag.
    for (int i = 0; i < 20000 && platform::GetCapture() != os; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WWakeMainLoop();
    for (int i = 0; i < 20000 && !gWakeReachedRoot; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    desktop.MovePointer(82, 65);
    desktop.Button(InputEvent::kLeft, false);
    released = true;
  });
  for (int i = 0; i < 20 && !released; ++i) WMainLoop(0, 1);
  waker.join();
  EXPECT_EQ(LoopKinds(w), (std::vector<int32>{kEvtSizeMoveBegins, kEvtMoved, kEvtSizeMoveEnds}));
  EXPECT_EQ(GlobalRectOf(w), (Sides{70, 70, 110, 100})) << "the drag ended where the pointer did";
  for (const Seen &s : Log()) {
    if (s.window == w && s.kind == kEvtSizeMoveBegins) {
      EXPECT_EQ(s.wakeMode, kWakeModePostedMessage) << "the mode as the loop began";
    }
  }
  EXPECT_EQ(gRootWakeModes, std::vector<int32>{kWakeModePostedMessage});
  EXPECT_EQ(WCurrentWakeMode(), kWakeModeQuick) << "the mode before the press is back";
  WSetWakeMode(kept);
}

// A fading pop-up is shown clear and made opaque over 150 ms, one step a
// tick of its timer: alpha = elapsed / 150 * 255, cut to a whole number.
// It is white over the black of an empty desktop, so that the screen shows
// the alpha in each channel. Pop-ups of both classes fade.
TEST_F(WindowFramesTest, AFadingPopupTurnsOpaqueOverOneHundredFiftyMilliseconds) {
  TestDesktop &desktop = Desktop(32, 24);
  TestClock clock(1000);
  const struct {
    const char *name;
    int32 style;
  } popups[] = {{"a floating modal pop-up", kWStyleModal | kWStyleFloater}, {"a borderless pop-up", 0}};
  const struct {
    uint32_t elapsed;
    int alpha;
  } steps[] = {{0, 0}, {4, 0}, {30, 51}, {75, 127}, {120, 204}, {150, 255}, {300, 255}};
  for (const auto &p : popups) {
    SCOPED_TRACE(p.name);
    const uint32_t shown = TestClock::Now();
    const Rect r{4, 4, 12, 16};
    const WindHandle popup = WCreateEx(p.style, nullptr, PlainProc, &r, 0, 1, 0xFFFFFF, 0, kAnimFade);
    ASSERT_NE(popup, 0);
    const HWND os = WGetHWND(popup);
    EXPECT_TRUE(platform::GetWindowLongA(os, platform::GWL_EXSTYLE) & platform::WS_EX_LAYERED);
    for (const auto &s : steps) {
      SCOPED_TRACE(s.elapsed);
      clock.Set(shown + s.elapsed);
      desktop.PumpUntilIdle();
      std::vector<uint32_t> colours = desktop.ScreenUnder(os).pixels;
      for (uint32_t &c : colours) c &= 0xFFFFFF;
      EXPECT_EQ(colours, std::vector<uint32_t>(12 * 8, uint32_t(s.alpha) * 0x010101));
    }
    EXPECT_FALSE(platform::KillTimer(os, kPopupAnimationTimer)) << "the animation's timer is gone";
    WDestroy(popup);
    desktop.PumpUntilIdle();
    clock.Advance(1000);
  }
}

// A sliding pop-up of 12 x 8 starts as an empty frame at the edge it comes
// out of and grows linearly to its rect in 150 ms. Sliding down or right,
// away from the content's top or left, the content origin is shifted so
// that its far part shows first; sliding up or left, its near part does.
TEST_F(WindowFramesTest, ASlidingPopupGrowsOutOfItsEdgeShowingTheContentThatLiesThere) {
  TestDesktop &desktop = Desktop(64, 48);
  TestClock clock(1000);
  // Its content rect: 20, 10 to 32, 18.
  const Rect place{10, 20, 18, 32};
  struct Slide {
    const char *name;
    int32 style, flags;
    Sides startFrame;
    std::tuple<int, int> startOrigin;  // left, top
    Sides halfFrame;
    std::tuple<int, int> halfOrigin;
    const char *halfPicture;
  };
  constexpr int32 kFloatingModal = kWStyleModal | kWStyleFloater;
  const Slide slides[] = {
      {"down, floating modal", kFloatingModal, kAnimSlideDown, {20, 10, 32, 10}, {0, 8}, {20, 10, 32, 14}, {0, 4}, R"(
          bbbbbbyyyyyy
          bbbbbbyyyyyy
          bbbbbbyyyyyy
          bbbbbbyyyyyy
      )"},
      {"up, floating modal", kFloatingModal, kAnimSlideUp, {20, 18, 32, 18}, {0, 0}, {20, 14, 32, 18}, {0, 0}, R"(
          rrrrrrGGGGGG
          rrrrrrGGGGGG
          rrrrrrGGGGGG
          rrrrrrGGGGGG
      )"},
      {"right, floating modal",
       kFloatingModal,
       kAnimSlideRight,
       {20, 10, 20, 18},
       {12, 0},
       {20, 10, 26, 18},
       {6, 0},
       R"(
          GGGGGG
          GGGGGG
          GGGGGG
          GGGGGG
          yyyyyy
          yyyyyy
          yyyyyy
          yyyyyy
      )"},
      {"left, floating modal",
       kFloatingModal,
       kAnimSlideLeft,
       {32, 10, 32, 18},
       {0, 0},
       {26, 10, 32, 18},
       {0, 0},
       R"(
          rrrrrr
          rrrrrr
          rrrrrr
          rrrrrr
          bbbbbb
          bbbbbb
          bbbbbb
          bbbbbb
      )"},
      {"down, borderless", 0, kAnimSlideDown, {20, 10, 32, 10}, {0, 8}, {20, 10, 32, 14}, {0, 4}, R"(
          bbbbbbyyyyyy
          bbbbbbyyyyyy
          bbbbbbyyyyyy
          bbbbbbyyyyyy
      )"},
      {"right, borderless", 0, kAnimSlideRight, {20, 10, 20, 18}, {12, 0}, {20, 10, 26, 18}, {6, 0}, R"(
          GGGGGG
          GGGGGG
          GGGGGG
          GGGGGG
          yyyyyy
          yyyyyy
          yyyyyy
          yyyyyy
      )"},
  };
  for (const Slide &s : slides) {
    SCOPED_TRACE(s.name);
    const uint32_t shown = TestClock::Now();
    const WindHandle popup = WCreateEx(s.style, nullptr, QuartersProc, &place, 0, 1, 0, 0, s.flags);
    ASSERT_NE(popup, 0);
    const HWND os = WGetHWND(popup);
    desktop.PumpUntilIdle();
    EXPECT_EQ(OSWindowRectOf(popup), s.startFrame);
    EXPECT_EQ(OriginOf(popup), s.startOrigin);

    clock.Set(shown + 75);
    desktop.PumpUntilIdle();
    EXPECT_EQ(OSWindowRectOf(popup), s.halfFrame);
    EXPECT_EQ(OriginOf(popup), s.halfOrigin);
    EXPECT_TRUE(Matches("half way", desktop.ScreenUnder(os), kInk, s.halfPicture));

    clock.Set(shown + 150);
    desktop.PumpUntilIdle();
    EXPECT_EQ(OSWindowRectOf(popup), (Sides{20, 10, 32, 18}));
    EXPECT_EQ(OriginOf(popup), (std::tuple{0, 0}));
    EXPECT_EQ(GlobalRectOf(popup), (Sides{20, 10, 32, 18}));
    EXPECT_TRUE(Matches("done", desktop.ScreenUnder(os), kInk, R"(
        rrrrrrGGGGGG
        rrrrrrGGGGGG
        rrrrrrGGGGGG
        rrrrrrGGGGGG
        bbbbbbyyyyyy
        bbbbbbyyyyyy
        bbbbbbyyyyyy
        bbbbbbyyyyyy
    )"));
    EXPECT_FALSE(platform::KillTimer(os, kPopupAnimationTimer)) << "the animation's timer is gone";
    WDestroy(popup);
    desktop.PumpUntilIdle();
    clock.Advance(1000);
  }
}
}  // namespace window_frames_test
