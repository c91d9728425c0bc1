// The cursor over engine windows, as the headless display records it: the
// system cursor of each built-in id, an id shown once until it is
// forgotten, the answer to WM_SETCURSOR over active, inactive and disabled
// windows and over their frames, the application's cursor over every
// window, and wrapped outside windows that keep their own.
#include "ui/windows/window_cursors.h"

#include <optional>
#include <string>

#include "platform/window/cursor.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/window_ops.h"

namespace window_cursors_test {
using desktop_kit::TestDesktop;
using platform::HWND;
using platform::LPARAM;

using platform::IDC_ARROW;
using platform::IDC_CROSS;
using platform::IDC_IBEAM;
using platform::IDC_SIZEALL;
using platform::IDC_SIZENESW;
using platform::IDC_SIZENS;
using platform::IDC_SIZENWSE;
using platform::IDC_SIZEWE;
using platform::IDC_WAIT;

int32 Ignore(WEventRec *, intptr_t) { return 0; }

LPARAM HitParam(int hit, platform::UINT message) { return LPARAM((uint32_t(message) << 16) | uint16_t(int16_t(hit))); }

class WindowCursorsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A test that left the application in the back would keep shown
    // windows from being activated.
    WSetApplicationInactive(0);
    desktop_.emplace(200, 160);
    WForgetCurrentCursor();
    (void)WSetAppCursor(0);
  }
  void TearDown() override {
    (void)WSetAppCursor(0);
    WForgetCurrentCursor();
    UiTest::TearDown();
  }

  uintptr_t Shown() { return desktop_->Display().Cursor(); }
  TestDesktop &Desktop() { return *desktop_; }
  static uintptr_t System(uintptr_t id) { return platform::LoadCursor(nullptr, id); }

  static WindHandle Make(const Rect &global, int32 cursor) {
    const WindHandle w = WCreate(kWStyleDocument, nullptr, Ignore, &global, 0, 1, 0);
    EXPECT_NE(w, 0);
    if (WindowRecord *r = WRecordOf(w)) r->cursor = cursor;
    return w;
  }

  // The answer to WM_SETCURSOR, and whether the procedure took it.
  struct Answer {
    bool handled;
    platform::LRESULT result;
  };
  static Answer SetCursorMessage(WindHandle w, int hit, platform::UINT message = platform::WM_MOUSEMOVE) {
    bool handled = true;
    const HWND os = WGetHWND(w);
    const platform::LRESULT result = WDocumentSetCursor(w, os, os, HitParam(hit, message), &handled);
    return {handled, result};
  }

 private:
  // Closes after the window system has gone.
  std::optional<TestDesktop> desktop_;
};

TEST_F(WindowCursorsTest, BuiltInIdsShowTheSystemsCursors) {
  const struct {
    int32 id;
    uintptr_t cursor;
  } cases[] = {{-1, IDC_ARROW},  {-2, IDC_WAIT},   {-3, IDC_SIZENWSE}, {-4, IDC_SIZENESW},
               {-5, IDC_SIZENS}, {-6, IDC_SIZEWE}, {-7, IDC_SIZEALL},  {-8, IDC_IBEAM}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    (void)WSetCursorID(c.id);
    EXPECT_EQ(Shown(), System(c.cursor));
    EXPECT_EQ(WCurrentCursorID(), c.id);
  }
}

// The stream of WM_SETCURSOR messages shows a cursor only when its id
// changes; once the id is forgotten (the window system may have shown a
// cursor of its own) the same id is shown again. The answer is the cursor
// shown before.
TEST_F(WindowCursorsTest, AnIdShownAlreadyIsShownAgainOnlyOnceForgotten) {
  (void)WSetCursorID(kCursorArrow);
  const uintptr_t elsewhere = System(IDC_CROSS);  // no id shows it
  (void)platform::SetCursor(elsewhere);
  EXPECT_EQ(WSetCursorID(kCursorArrow), 0u);
  EXPECT_EQ(Shown(), elsewhere) << "not shown again";
  WForgetCurrentCursor();
  EXPECT_EQ(WCurrentCursorID(), 0);
  EXPECT_EQ(WSetCursorID(kCursorArrow), elsewhere);
  EXPECT_EQ(Shown(), System(IDC_ARROW));
}

TEST_F(WindowCursorsTest, AnIdOfNoCursorIsReportedAndChangesNothing) {
  (void)WSetCursorID(kCursorIBeam);
  std::string output = CaptureDebugOutput([] { EXPECT_EQ(WSetCursorID(4077), 0u); });
  EXPECT_NE(output.find("no cursor for cursor id 4077"), std::string::npos) << output;
  EXPECT_EQ(Shown(), System(IDC_IBEAM));
  EXPECT_EQ(WCurrentCursorID(), kCursorIBeam);
  output = CaptureDebugOutput([] { EXPECT_EQ(WSetCursorID(0), 0u); });
  EXPECT_EQ(output, "") << "id 0 names no cursor";
  EXPECT_EQ(Shown(), System(IDC_IBEAM));
}

// Over the client area an active window shows its own cursor and an
// inactive one the arrow; over a frame, and over a window that a modal
// window disables (the window system asks with HTERROR), the default
// procedure answers.
TEST_F(WindowCursorsTest, TheClientAreaShowsTheWindowsCursorWhileItIsActive) {
  const WindHandle back = Make(Rect{10, 10, 30, 30}, kCursorSizeNS);
  const WindHandle disabled = Make(Rect{10, 40, 30, 60}, kCursorSizeWE);
  const WindHandle front = Make(Rect{30, 10, 45, 30}, kCursorIBeam);
  (void)platform::EnableWindow(WGetHWND(disabled), false);
  ASSERT_TRUE(WIsActive(front));
  ASSERT_FALSE(WIsActive(back));
  const struct {
    const char *name;
    WindHandle window;
    int hit;
    platform::UINT message;
    bool handled;
    uintptr_t shown;  // 0: what was shown before
  } cases[] = {
      {"the active window", front, platform::HTCLIENT, platform::WM_MOUSEMOVE, true, IDC_IBEAM},
      {"a window in the back", back, platform::HTCLIENT, platform::WM_MOUSEMOVE, true, IDC_ARROW},
      {"the active window's frame", front, platform::HTCAPTION, platform::WM_MOUSEMOVE, false, 0},
      {"the sizing border", front, platform::HTBOTTOMRIGHT, platform::WM_MOUSEMOVE, false, 0},
      {"a disabled window", disabled, platform::HTERROR, platform::WM_MOUSEMOVE, false, 0},
      {"a press on a disabled window", disabled, platform::HTERROR, platform::WM_LBUTTONDOWN, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WForgetCurrentCursor();
    const uintptr_t before = System(IDC_SIZEALL);
    (void)platform::SetCursor(before);
    const Answer answer = SetCursorMessage(c.window, c.hit, c.message);
    EXPECT_EQ(answer.handled, c.handled);
    EXPECT_EQ(answer.result, c.handled ? 1 : 0);
    EXPECT_EQ(Shown(), c.shown ? System(c.shown) : before);
  }
  // A window without a cursor of its own shows the arrow.
  WRecordOf(front)->cursor = 0;
  WForgetCurrentCursor();
  (void)platform::SetCursor(System(IDC_SIZEALL));
  EXPECT_TRUE(SetCursorMessage(front, platform::HTCLIENT).handled);
  EXPECT_EQ(Shown(), System(IDC_ARROW));
}

// The pointer as the user moves it: the window system asks the window
// under it, which shows its cursor over its client area (the arrow when
// it is not active) and leaves its frame and a disabled window to the
// window system, which shows the sizing cursor of the corner and the
// arrow.
TEST_F(WindowCursorsTest, InjectedMovesShowTheCursorOfTheWindowUnderThePointer) {
  const WindHandle back = Make(Rect{20, 20, 50, 60}, kCursorSizeNS);
  const WindHandle disabled = Make(Rect{20, 100, 50, 140}, kCursorSizeWE);
  const WindHandle front = Make(Rect{90, 20, 120, 60}, kCursorIBeam);
  (void)platform::EnableWindow(WGetHWND(disabled), false);
  Desktop().PumpUntilIdle();
  ASSERT_TRUE(WIsActive(front));
  ASSERT_FALSE(WIsActive(back));
  const struct {
    const char *name;
    int x, y;
    uintptr_t shown;
  } moves[] = {
      {"the active window's content", 40, 105, IDC_IBEAM},
      {"an inactive window's content", 40, 35, IDC_ARROW},
      {"back over the active window", 41, 106, IDC_IBEAM},
      {"the active window's bottom-right frame", 61, 121, IDC_SIZENWSE},
      {"the active window's content again", 42, 107, IDC_IBEAM},
      {"a disabled window", 120, 35, IDC_ARROW},
  };
  for (const auto &m : moves) {
    SCOPED_TRACE(m.name);
    Desktop().MovePointer(m.x, m.y);
    Desktop().PumpUntilIdle();
    EXPECT_EQ(Shown(), System(m.shown));
  }
}

// While the application shows a cursor of its own, every window's client
// area shows it; dropping it shows the front document's cursor again.
TEST_F(WindowCursorsTest, TheApplicationsCursorOverridesTheWindows) {
  const WindHandle back = Make(Rect{10, 10, 30, 30}, kCursorSizeNS);
  const WindHandle front = Make(Rect{30, 10, 45, 30}, kCursorIBeam);
  ASSERT_EQ(WActiveDocWind(), front);
  EXPECT_EQ(WSetAppCursor(kCursorWait), 0);
  EXPECT_EQ(Shown(), System(IDC_WAIT));
  for (WindHandle w : {front, back}) {
    WForgetCurrentCursor();
    (void)platform::SetCursor(System(IDC_ARROW));
    EXPECT_TRUE(SetCursorMessage(w, platform::HTCLIENT).handled);
    EXPECT_EQ(Shown(), System(IDC_WAIT));
  }
  EXPECT_EQ(WSetAppCursor(kCursorArrow), kCursorWait);
  EXPECT_EQ(Shown(), System(IDC_ARROW));
  EXPECT_EQ(WSetAppCursor(0), kCursorArrow);
  EXPECT_EQ(WAppCursorID(), 0);
  EXPECT_EQ(Shown(), System(IDC_IBEAM)) << "the front document's own";
  WForgetCurrentCursor();
  EXPECT_TRUE(SetCursorMessage(back, platform::HTCLIENT).handled);
  EXPECT_EQ(Shown(), System(IDC_ARROW)) << "windows show their own again";
}

// An outside window that the engine wraps shows the cursor its own code
// sets: the answer is 1 and nothing is shown.
constexpr char kOutsideClass[] = "WindowCursorsOutside";
TEST_F(WindowCursorsTest, AWrappedOutsideWindowKeepsItsOwnCursor) {
  platform::WNDCLASSEXA wc{0, platform::DefWindowProcA, 0, nullptr, 0, 0, 0, kOutsideClass};
  ASSERT_NE(platform::RegisterClassExA(&wc), 0);
  const HWND outside = platform::CreateWindowExA(0, kOutsideClass, "outside", platform::WS_POPUP, 4, 5, 16, 9,
                                                 WRootOSWindow(), 0, nullptr, nullptr);
  ASSERT_NE(outside, 0u);
  const Rect rect{5, 4, 14, 20};
  const WindHandle w = WCreateEx(0x0, nullptr, Ignore, &rect, 0, 1, 0, outside, 0);
  ASSERT_NE(w, 0);
  WRecordOf(w)->cursor = kCursorIBeam;
  const uintptr_t before = System(IDC_SIZEALL);
  (void)platform::SetCursor(before);
  const Answer answer = SetCursorMessage(w, platform::HTCLIENT);
  EXPECT_TRUE(answer.handled);
  EXPECT_EQ(answer.result, 1);
  EXPECT_EQ(Shown(), before);
  WDestroy(w);
  WDispatchPendingEvents();
  EXPECT_TRUE(platform::DestroyWindow(outside));
  EXPECT_TRUE(platform::UnregisterClassA(kOutsideClass, nullptr));
}

TEST_F(WindowCursorsTest, AnOSWindowOfAnotherRecordIsReported) {
  const WindHandle a = Make(Rect{10, 10, 30, 30}, kCursorIBeam);
  const WindHandle b = Make(Rect{30, 10, 45, 30}, kCursorIBeam);
  bool handled = true;
  const std::string output = CaptureDebugOutput([&] {
    EXPECT_EQ(WDocumentSetCursor(a, WGetHWND(b), 0, HitParam(platform::HTCLIENT, platform::WM_MOUSEMOVE), &handled), 0);
  });
  EXPECT_FALSE(handled);
  EXPECT_NE(output.find("is not the window's"), std::string::npos) << output;
}
}  // namespace window_cursors_test
