// Where engine windows go in the window order among modal windows and
// native dialogs, which window a press under a modal window activates,
// and the screen such windows make.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/support/desktop_kit.h"
#include "tests/ui/small_look.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace window_order_test {
using desktop_kit::TestDesktop;
using platform::HWND;

constexpr Rect kPlace{100, 100, 200, 200};

// The top-level windows, front to back.
std::vector<HWND> Stack() {
  std::vector<HWND> order;
  (void)platform::EnumWindows(
      [](HWND w, platform::LPARAM context) {
        reinterpret_cast<std::vector<HWND> *>(context)->push_back(w);
        return 1;
      },
      reinterpret_cast<platform::LPARAM>(&order));
  return order;
}
// Whether a stands in front of b.
bool InFront(HWND a, HWND b) {
  const std::vector<HWND> order = Stack();
  return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
}

// What the event procedures were sent.
struct Got {
  WindHandle window;
  int32 kind;
};
std::vector<Got> gGot;
// Windows of this procedure fill their content with the colour of their
// reference value (0x00RRGGBB) and write down what they are sent.
int32 Painted(WEventRec *event, intptr_t refValue) {
  gGot.push_back({event->window, event->kind});
  if (event->kind != kEvtUpdate) return 0;
  const WindowRecord *r = WRecordOf(event->window);
  const platform::HDC dc = platform::HDC(r->paintDC);
  const uint32_t pixel = uint32_t(refValue);
  const platform::HBRUSH brush =
      platform::CreateSolidBrush(platform::RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
  const platform::HGDIOBJ old = platform::SelectObject(dc, brush);
  platform::PatBlt(dc, 0, 0, r->content.right - r->content.left, r->content.bottom - r->content.top, platform::PATCOPY);
  platform::SelectObject(dc, old);
  platform::DeleteObject(brush);
  return 0;
}

class WindowOrderTest : public UiTest {
 protected:
  void SetUp() override {
    platform::SystemLookSetFixture(&look_);
    UiTest::SetUp();
    WSetApplicationInactive(0);
    gGot.clear();
  }
  void TearDown() override {
    for (HWND h : dialogs_)
      if (platform::IsWindow(h)) platform::DestroyWindow(h);
    UiTest::TearDown();
    platform::SystemLookSetFixture(nullptr);
  }
  static WindHandle Make(int32 style, bool visible, const Rect &place = kPlace, uint32_t colour = 0xFFFFFF) {
    const WindHandle w = WCreate(style, nullptr, Painted, &place, 0, visible ? 1 : 0, intptr_t(colour));
    EXPECT_NE(w, 0);
    return w;
  }
  // A hidden dialog of the window system's own class, owned by owner.
  HWND Dialog(HWND owner) {
    const HWND d = platform::CreateWindowExA(0, platform::MAKEINTATOM(platform::kDialogClassAtom), "dialog",
                                             platform::WS_POPUP, 0, 0, 40, 30, owner, 0, nullptr, nullptr);
    EXPECT_NE(d, 0u);
    dialogs_.push_back(d);
    return d;
  }
  static void ShowOnTop(HWND w) {
    (void)platform::SetWindowPos(
        w, platform::HWND_TOP, 0, 0, 0, 0,
        platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_SHOWWINDOW | platform::SWP_NOACTIVATE);
  }
  TestDesktop &Desktop(int width, int height) {
    desktop_.emplace(width, height);
    return *desktop_;
  }

 private:
  const platform::SystemLook look_ = SmallLook();
  std::vector<HWND> dialogs_;
  std::optional<TestDesktop> desktop_;
};

enum Kind { kNone, kDocument, kModal, kFloater, kOverModal, kFloaterDocument, kNeverHiddenDocument };
enum Slot { kDefault, kTop, kBelowModal, kBelowDialog };

// WFindInsertAfter for each kind of window, with a modal window up or
// not, a native dialog up or not (shown in front of the modal window) and
// the application in front or not. Asked with SWP_SHOWWINDOW and the
// default HWND_BOTTOM.
TEST_F(WindowOrderTest, WhereEachKindOfWindowGoesAndWhetherItMayActivate) {
  const WindHandle doc = Make(kWStyleDocument, true);
  const WindHandle modal = Make(kWStyleModal | kWStyleCaption, false);
  const HWND dialog = Dialog(WRootOSWindow());
  const WindHandle windows[] = {
      0,
      Make(kWStyleDocument, false),
      modal,
      Make(kWStyleFloater | kWStyleCaption, false),
      Make(kWStyleFloater | kWStyleCaption | kWStyleFloaterOverModal, false),
      Make(kWStyleFloater | kWStyleCaption | kWStyleFloaterAsDocument, false),
      Make(kWStyleFloater | kWStyleCaption | kWStyleFloaterAsDocument | kWStyleFloaterNeverHidden, false),
  };
  ASSERT_TRUE(WIsVisible(doc));
  const struct {
    Kind kind;
    bool modalUp, dialogUp, active;
    Slot slot;
    bool noActivate, keepsShow;
  } rows[] = {
      {kNone, false, false, true, kDefault, false, true},
      {kNone, false, false, false, kDefault, true, true},
      {kDocument, false, false, true, kDefault, false, true},
      {kDocument, true, false, true, kBelowModal, true, true},
      {kDocument, false, true, true, kBelowDialog, true, true},
      {kDocument, true, true, true, kBelowModal, true, true},
      {kModal, true, false, true, kDefault, false, true},
      {kModal, true, false, false, kDefault, true, true},
      {kModal, true, true, true, kDefault, true, true},
      {kFloater, false, false, true, kDefault, true, true},
      {kFloater, true, false, true, kBelowModal, true, true},
      {kOverModal, true, false, true, kTop, true, true},
      {kOverModal, false, true, false, kTop, true, false},
      {kFloaterDocument, false, false, true, kDefault, true, true},
      {kFloaterDocument, false, true, true, kBelowDialog, true, true},
      {kNeverHiddenDocument, false, false, true, kDefault, false, true},
      {kNeverHiddenDocument, true, false, true, kBelowModal, true, true},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto &row = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    if (row.modalUp)
      WShow(modal);
    else
      WHide(modal);
    if (row.dialogUp) {
      ShowOnTop(dialog);
      (void)WNativeNonUIDialogSetup();
    }
    WSetApplicationInactive(row.active ? 0 : 1);
    uInt32 flags = platform::SWP_SHOWWINDOW;
    const uInt32 slot = WFindInsertAfter(windows[row.kind], &flags, platform::HWND_BOTTOM);
    WSetApplicationInactive(0);
    if (row.dialogUp) {
      (void)WNativeNonUIDialogRestore();
      (void)platform::ShowWindow(dialog, platform::SW_HIDE);
    }
    const uInt32 expected[] = {platform::HWND_BOTTOM, platform::HWND_TOP, WGetHWND(modal), dialog};
    EXPECT_EQ(slot, expected[row.slot]);
    EXPECT_EQ((flags & platform::SWP_NOACTIVATE) != 0, row.noActivate);
    EXPECT_EQ((flags & platform::SWP_SHOWWINDOW) != 0, row.keepsShow);
  }
}

// A dialog of the window system's class, up through WNativeDialogSetup,
// stays in front of the disabled engine windows: raising one, bringing
// one to the front and showing a new one all leave them behind it, until
// WNativeDialogRestore.
TEST_F(WindowOrderTest, ANativeDialogStaysInFrontOfTheEngineWindowsUntilRestored) {
  const WindHandle first = Make(kWStyleDocument, true);
  const WindHandle second = Make(kWStyleDocument, true);
  const HWND dialog = Dialog(0);
  ShowOnTop(dialog);
  (void)platform::SetActiveWindow(dialog);
  (void)WNativeDialogSetup();
  EXPECT_FALSE(platform::IsWindowEnabled(WGetHWND(first)));
  (void)platform::SetWindowPos(WGetHWND(first), platform::HWND_TOP, 0, 0, 0, 0,
                               platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
  WBringToFront(second);
  const WindHandle third = Make(kWStyleDocument, true);
  for (WindHandle w : {first, second, third}) EXPECT_TRUE(InFront(dialog, WGetHWND(w)));
  EXPECT_EQ(platform::GetActiveWindow(), dialog);
  (void)WNativeDialogRestore();
  EXPECT_TRUE(platform::IsWindowEnabled(WGetHWND(first)));
  WBringToFront(first);
  EXPECT_TRUE(InFront(WGetHWND(first), dialog));
}

// A click on a document under a modal window is eaten: the document is
// sent no press, and the modal window keeps the activation.
TEST_F(WindowOrderTest, AClickOnADocumentUnderAModalWindowActivatesNothing) {
  TestDesktop &desktop = Desktop(64, 48);
  const WindHandle doc = Make(0, true, Rect{4, 4, 24, 28});
  const WindHandle modal = Make(kWStyleModal, true, Rect{28, 32, 40, 56});
  desktop.PumpUntilIdle();
  ASSERT_EQ(platform::GetActiveWindow(), WGetHWND(modal));
  ASSERT_FALSE(WIsActive(doc));
  gGot.clear();
  desktop.MovePointer(10, 10);
  desktop.Button(platform::InputEvent::kLeft, true);
  desktop.Button(platform::InputEvent::kLeft, false);
  desktop.PumpUntilIdle();
  for (const Got &g : gGot) {
    EXPECT_FALSE(g.window == doc && (g.kind == kEvtMouseDown || g.kind == kEvtMouseUp || g.kind == kEvtActivate))
        << "kind " << g.kind;
  }
  EXPECT_FALSE(WIsActive(doc));
  EXPECT_EQ(platform::GetActiveWindow(), WGetHWND(modal));
}
}  // namespace window_order_test

namespace window_order_test {
// A 64 x 48 screen: a red and a green borderless document, the green one
// made last and so in front, a yellow floater made before the modal
// window (it stands in the top-most band and stays), and a modal window
// with a 3-pixel frame (outer line 'o', then button face 'f') and blue
// content, in front of both documents, which it disabled.
TEST_F(WindowOrderTest, AModalWindowOverTwoDisabledDocumentsAndAFloater) {
  TestDesktop &desktop = Desktop(64, 48);
  const WindHandle red = Make(0, true, Rect{4, 2, 24, 26}, 0xFF0000);
  const WindHandle green = Make(0, true, Rect{14, 14, 34, 40}, 0x00FF00);
  const WindHandle floater = Make(kWStyleFloater, true, Rect{2, 44, 12, 62}, 0xFFFF00);
  const WindHandle modal = Make(kWStyleModal, true, Rect{22, 24, 38, 52}, 0x0000FF);
  desktop.PumpUntilIdle();
  EXPECT_FALSE(platform::IsWindowEnabled(WGetHWND(red)));
  EXPECT_FALSE(platform::IsWindowEnabled(WGetHWND(green)));
  EXPECT_TRUE(platform::IsWindowEnabled(WGetHWND(modal)));
  EXPECT_TRUE(WIsVisible(floater));
  const text_picture::Legend ink{{'.', 0x000000}, {'r', 0xFF0000}, {'g', 0x00FF00}, {'y', 0xFFFF00},
                                 {'b', 0x0000FF}, {'o', 0x404040}, {'f', 0xC0C0C0}};
  EXPECT_TRUE(desktop_kit::Matches("modal over documents", desktop.Screen(), ink, R"(
      ................................................................
      ................................................................
      ............................................yyyyyyyyyyyyyyyyyy..
      ............................................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr..................yyyyyyyyyyyyyyyyyy..
      ..rrrrrrrrrrrrrrrrrrrrrrrr......................................
      ..rrrrrrrrrrrrrrrrrrrrrrrr......................................
      ..rrrrrrrrrrrrgggggggggggggggggggggggggg........................
      ..rrrrrrrrrrrrgggggggggggggggggggggggggg........................
      ..rrrrrrrrrrrrgggggggggggggggggggggggggg........................
      ..rrrrrrrrrrrrgggggggggggggggggggggggggg........................
      ..rrrrrrrrrrrrgggggggggggggggggggggggggg........................
      ..rrrrrrrrrrrrgggggggoooooooooooooooooooooooooooooooooo.........
      ..rrrrrrrrrrrrgggggggoffffffffffffffffffffffffffffffffo.........
      ..rrrrrrrrrrrrgggggggoffffffffffffffffffffffffffffffffo.........
      ..rrrrrrrrrrrrgggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..rrrrrrrrrrrrgggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      ..............gggggggoffbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      .....................offbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      .....................offbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      .....................offbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      .....................offbbbbbbbbbbbbbbbbbbbbbbbbbbbbffo.........
      .....................offffffffffffffffffffffffffffffffo.........
      .....................offffffffffffffffffffffffffffffffo.........
      .....................oooooooooooooooooooooooooooooooooo.........
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
      ................................................................
  )"));
}
}  // namespace window_order_test

namespace window_order_test {
enum Start { kNormal, kHidden, kMinimized, kMaximized };

// WSetShowState from each state to each, with the application in the
// back, so that a window shown again is not activated: then only without
// keep-order is the front document brought back in front of it.
TEST_F(WindowOrderTest, ShowStatesAndTheFrontDocumentAfterwards) {
  const struct {
    Start start;
    int32 state, keepOrder;
    int32 after;
    std::optional<bool> frontDocumentInFront;
  } rows[] = {
      {kHidden, 0, 0, 0, true}, {kHidden, 0, 1, 0, false}, {kMinimized, 0, 0, 0, {}}, {kMaximized, 0, 1, 0, {}},
      {kNormal, 1, 0, 1, {}},   {kMaximized, 1, 0, 1, {}}, {kNormal, 2, 0, 2, {}},    {kMaximized, 2, 1, 2, {}},
      {kNormal, 3, 0, 3, {}},   {kMinimized, 3, 1, 3, {}}, {kHidden, 3, 0, 3, {}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto &row = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    const WindHandle front = Make(kWStyleDocument, true);
    const WindHandle w = Make(kWStyleDocument, row.start != kHidden, Rect{120, 140, 220, 240});
    if (row.start == kMinimized) WSetMinimized(w, 1, 0);
    if (row.start == kMaximized) WSetMaximized(w, 1, 0);
    if (row.start == kHidden) {
      ASSERT_EQ(WActiveDocWind(), front);
    }
    const int32 expectedStart[] = {0, 1, 2, 3};
    ASSERT_EQ(WGetShowState(w), expectedStart[row.start]);
    WSetApplicationInactive(1);
    WSetShowState(w, row.state, row.keepOrder);
    WSetApplicationInactive(0);
    EXPECT_EQ(WGetShowState(w), row.after);
    if (row.frontDocumentInFront) {
      EXPECT_EQ(InFront(WGetHWND(front), WGetHWND(w)), *row.frontDocumentInFront);
    }
    WDestroy(w);
    WDestroy(front);
  }
}
}  // namespace window_order_test

namespace window_order_test {
// A placement the window system refuses is reported with the window, the
// error and the insert-after value by name.
TEST_F(WindowOrderTest, ARefusedPlacementIsReportedWithItsInsertAfterByName) {
  const HWND gone = Dialog(0);
  const HWND live = Dialog(0);
  ASSERT_TRUE(platform::DestroyWindow(gone));
  char goneText[16];
  std::snprintf(goneText, sizeof goneText, "0x%08lX", static_cast<unsigned long>(gone));
  const struct {
    uInt32 insertAfter;
    const char *name;
  } cases[] = {
      {platform::HWND_TOP, "HWND_TOP"},
      {platform::HWND_BOTTOM, "HWND_BOTTOM"},
      {platform::HWND_TOPMOST, "HWND_TOPMOST"},
      {platform::HWND_NOTOPMOST, "HWND_NOTOPMOST"},
      {live, "valid"},
      {gone, "invalid"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = CaptureDebugOutput([&] { WSetWindowPos(gone, c.insertAfter, 0); });
    char insertAfterText[16];
    // The debug output writes hexadecimal digits in upper case.
    std::snprintf(insertAfterText, sizeof insertAfterText, "0x%08lX", static_cast<unsigned long>(c.insertAfter));
    const std::string expected = std::string("Failed to set window position on window: ") + goneText +
                                 " [invalid], error: 1400 (0x00000578), hwndInsertAfter: " + insertAfterText + " [" +
                                 c.name + "]";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
  const std::string none = CaptureDebugOutput([&] { WSetWindowPos(live, platform::HWND_TOP, 0); });
  EXPECT_EQ(none.find("Failed"), std::string::npos) << none;
}
}  // namespace window_order_test

namespace window_order_test {
// The activation landed on the root window: WReactivate hands it to the
// native dialog that is up, else to the modal window, else to the front
// window of the process that may have it: an engine document or an
// outside window that is neither top-most nor disabled, and a floater
// that behaves as a document only when there is nothing else.
TEST_F(WindowOrderTest, ReactivationHandsTheActivationToTheWindowThatShouldHaveIt) {
  enum Expect { kTheDialog, kTheModal, kTheFrontDocument, kTheOutsideWindow, kTheFloater };
  const struct {
    const char *name;
    bool dialogUp, modalUp, outsideInFront, documents;
    Expect expect;
  } cases[] = {
      {"a native dialog", true, false, false, true, kTheDialog},
      {"a modal window", false, true, false, true, kTheModal},
      {"documents", false, false, false, true, kTheFrontDocument},
      {"an outside window in front", false, false, true, true, kTheOutsideWindow},
      {"a floater behaving as a document alone", false, false, false, false, kTheFloater},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const WindHandle floater = Make(kWStyleFloater | kWStyleCaption | kWStyleFloaterAsDocument, false);
    WShow(floater);
    WindHandle back = 0, front = 0;
    if (c.documents) {
      back = Make(kWStyleDocument, true);
      front = Make(kWStyleDocument, true);
    }
    const WindHandle modal = c.modalUp ? Make(kWStyleModal | kWStyleCaption, true) : 0;
    const HWND dialog = Dialog(c.dialogUp ? WRootOSWindow() : 0);
    if (c.dialogUp || c.outsideInFront) ShowOnTop(dialog);
    if (c.dialogUp) (void)WNativeNonUIDialogSetup();
    (void)platform::SetActiveWindow(WRootOSWindow());
    WReactivate();
    const HWND expected[] = {dialog, modal ? WGetHWND(modal) : 0, front ? WGetHWND(front) : 0, dialog,
                             WGetHWND(floater)};
    EXPECT_EQ(platform::GetActiveWindow(), expected[c.expect]);
    if (c.dialogUp) (void)WNativeNonUIDialogRestore();
    (void)platform::DestroyWindow(dialog);
    for (WindHandle w : {modal, front, back, floater})
      if (w) WDestroy(w);
  }
}
}  // namespace window_order_test
