// Window records and their OS windows: the classes and styles that the
// style bits map to, the frame a style adds, the content rect, the late
// disposal of records, wrapped outside windows, focus, activation, modal
// windows and titles.
#include <array>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/support/pascal_name.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace window_records_test {
using platform::HWND;

// One event as Record saw it: the window it was for, its kind, and the 32-bit word at offset 16.
// The defaulted comparison lets a test match a whole sequence at once, so a missing, extra or
// reordered event fails it.
struct Got {
  WindHandle window;
  int32 kind;
  int32 data;
  bool operator==(const Got &) const = default;
};
// Filled by Record in the order of delivery and shared by every test here. Tests clear it between
// steps so that a comparison sees just the events of the step under test.
std::vector<Got> gGot;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Got.
// The handle prints in hex; std::dec puts the stream back so that the kind and the data print in
// decimal.
void PrintTo(const Got &g, std::ostream *os) {
  *os << "{window 0x" << std::hex << g.window << std::dec << ", kind " << g.kind << ", " << g.data << "}";
}

// The window procedure of the windows that Make creates. It copies the fields out, so the list
// does not depend on the event after the call.
int32 Record(WEventRec *event, intptr_t) {
  // What the word holds depends on the kind: a focus event names the other window in it, and the
  // events built here by kind and window alone are expected to carry 0.
  gGot.push_back({event->window, event->kind, event->GetI32(16)});
  return 0;
}

// The kinds that reached the window, in order.
std::vector<int32> KindsFor(WindHandle window) {
  // Leaves gGot as it is, so one run can be asked about several windows in turn. The order between
  // two windows is lost; tests that need it compare gGot itself.
  std::vector<int32> kinds;
  for (const Got &g : gGot)
    if (g.window == window) kinds.push_back(g.kind);
  return kinds;
}

// Rects as (top, left, bottom, right), the engine's order.
std::array<int32, 4> Box(const Rect &r) { return {r.top, r.left, r.bottom, r.right}; }
// Puts an OS rect into the same order as an engine rect, so that the two can be compared directly.
std::array<int32, 4> Box(const platform::RECT &r) { return {r.top, r.left, r.bottom, r.right}; }

// A Pascal string has its length in byte 0 and its text from byte 1, with no terminator needed:
// the bytes 3, 'o', 'l', 'd' give "old".
std::string TextOf(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

class WindowRecordsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A test that left the application in the back would keep shown
    // windows from being activated.
    WSetApplicationInactive(0);
    // The list is a global that outlives the fixture. Anything recorded while an earlier test was
    // torn down, after its own clear, is dropped here.
    gGot.clear();
  }
  void TearDown() override {
    gGot.clear();
    UiTest::TearDown();
  }

  // A window of the style at the global content rect (null: none given),
  // whose events are recorded.
  static WindHandle Make(int32 style, bool visible, const Rect *rect = &kPlace, const char *title = "window") {
    const PName name(title);
    // A null rect is passed on as it is, which is how a test asks for the default content. The
    // check below is an EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failed creation the test goes on with handle 0.
    const WindHandle w = WCreate(style, name.p(), Record, rect, 0, visible ? 1 : 0, 0);
    EXPECT_NE(w, 0);
    return w;
  }

  // Hands out the queued events one by one until none is left; answers
  // the event whose delivery freed the window's record (kind 0: none did).
  static WEventRec DeliverUntilFreed(WindHandle window) {
    WEventRec event{};
    while (WGetNextEvent(&event)) {
      // Sampled before each delivery, so the event answered is the one across which the record
      // went from present to gone. If the record was gone from the start, the whole queue is
      // drained and the kind is 0. Events behind the freeing one stay queued for the caller.
      const bool alive = WRecordOf(window) != nullptr;
      WSendEvent(&event);
      if (alive && !WRecordOf(window)) return event;
    }
    return WEventRec{};
  }

  // In the order top, left, bottom, right: a content 200 high and 300 wide.
  static constexpr Rect kPlace{100, 120, 300, 420};
};

// The styles an engine style maps to, written out from the rules.
constexpr uint32_t kCaption = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_CLIPCHILDREN;
// The counterpart of kCaption for styles without bit 0x4. Each row of the table starts from one of
// the two.
constexpr uint32_t kPopup = platform::WS_POPUP | platform::WS_CLIPCHILDREN;
constexpr uint32_t kSizing = platform::WS_THICKFRAME | platform::WS_MAXIMIZEBOX;
// This bit goes into the style word, while WS_EX_DLGMODALFRAME goes into the extended one. The
// rows with a modal frame expect both.
constexpr uint32_t kModalFrame = 0x80;
// Captioned rows expect both edges, except those with a modal frame or the menu class, which keep
// WS_EX_WINDOWEDGE alone.
constexpr uint32_t kEdges = platform::WS_EX_WINDOWEDGE | platform::WS_EX_CLIENTEDGE;

// One engine style and the class name, style word and extended style word expected for it.
struct StyleCase {
  int32 style;
  const char *className;
  uint32_t osStyle;
  uint32_t exStyle;
};
// Bit 0x4 picks kCaption over kPopup, 0x10 adds kSizing, 0x100 adds WS_BORDER, and 0x20 adds the
// minimize box but takes WS_EX_CONTROLPARENT away. Bit 0x1 alone means a modal frame and 0x2 alone
// topmost; both together mean the menu class, topmost and without the modal frame. So 0x16, which
// is 0x10 + 0x4 + 0x2, is a captioned, sizable, topmost window of the ordinary class.
const StyleCase kStyleCases[] = {
    {0x0, "ZRDChild", kPopup, platform::WS_EX_CONTROLPARENT},
    {0x4, "ZRDChild", kCaption, kEdges | platform::WS_EX_CONTROLPARENT},
    {0x8, "ZRDChild", kPopup, platform::WS_EX_CONTROLPARENT},
    {0x14, "ZRDChild", kCaption | kSizing, kEdges | platform::WS_EX_CONTROLPARENT},
    {0x3C, "ZRDChild", kCaption | kSizing | platform::WS_MINIMIZEBOX, kEdges},
    {0x20, "ZRDChild", kPopup | platform::WS_MINIMIZEBOX, 0},
    {0x100, "ZRDChild", kPopup | platform::WS_BORDER, platform::WS_EX_CONTROLPARENT},
    {0x104, "ZRDChild", kCaption | platform::WS_BORDER, kEdges | platform::WS_EX_CONTROLPARENT},
    // Modal frames.
    {0x1, "ZRDChild", kPopup | kModalFrame, platform::WS_EX_CONTROLPARENT | platform::WS_EX_DLGMODALFRAME},
    {0x5, "ZRDChild", kCaption | kModalFrame,
     platform::WS_EX_WINDOWEDGE | platform::WS_EX_CONTROLPARENT | platform::WS_EX_DLGMODALFRAME},
    {0x11, "ZRDChild", kPopup | kSizing | kModalFrame, platform::WS_EX_CONTROLPARENT | platform::WS_EX_DLGMODALFRAME},
    {0x25, "ZRDChild", kCaption | platform::WS_MINIMIZEBOX | kModalFrame,
     platform::WS_EX_WINDOWEDGE | platform::WS_EX_DLGMODALFRAME},
    {0x35, "ZRDChild", kCaption | kSizing | kModalFrame, platform::WS_EX_WINDOWEDGE | platform::WS_EX_DLGMODALFRAME},
    // Floaters.
    {0x2, "ZRDChild", kPopup, platform::WS_EX_CONTROLPARENT | platform::WS_EX_TOPMOST},
    {0x16, "ZRDChild", kCaption | kSizing, kEdges | platform::WS_EX_CONTROLPARENT | platform::WS_EX_TOPMOST},
    {0x22, "ZRDChild", kPopup | platform::WS_MINIMIZEBOX, platform::WS_EX_TOPMOST},
    {0x3, "ZRMenuWnd", kPopup, platform::WS_EX_CONTROLPARENT | platform::WS_EX_TOPMOST},
    {0x7, "ZRMenuWnd", kCaption, platform::WS_EX_WINDOWEDGE | platform::WS_EX_CONTROLPARENT | platform::WS_EX_TOPMOST},
    {0x33, "ZRMenuWnd", kPopup | kSizing | platform::WS_MINIMIZEBOX, platform::WS_EX_TOPMOST},
};

TEST_F(WindowRecordsTest, StyleBitsMapToTheClassAndOSStyles) {
  for (const StyleCase &c : kStyleCases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    const WOSStyles s = WMapStyle(c.style);
    ASSERT_NE(s.className, nullptr);
    EXPECT_STREQ(s.className, c.className);
    // The exclusive or prints just the bits that differ, so a lost WS_BORDER shows up as that one
    // bit.
    EXPECT_EQ(s.style, c.osStyle) << std::hex << (s.style ^ c.osStyle);
    EXPECT_EQ(s.exStyle, c.exStyle) << std::hex << (s.exStyle ^ c.exStyle);
  }
}

TEST_F(WindowRecordsTest, TheShellRectIsTheFrameOfTheMappedStyles) {
  for (const StyleCase &c : kStyleCases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    // Growing an empty rect at the origin leaves the frame itself: top and left come out zero or
    // negative, bottom and right zero or positive. The styles come from the table and not from
    // WMapStyle, so a wrong mapping cannot hide on both sides of the comparison.
    platform::RECT grown{0, 0, 0, 0};
    ASSERT_TRUE(platform::AdjustWindowRectEx(&grown, c.osStyle, false, c.exStyle));
    Rect frame{};
    WGetShellRect(c.style, &frame);
    EXPECT_EQ(Box(frame), Box(grown));
  }
  // With the default look: a caption bar of 20 in a sizing frame of 4.
  Rect frame{};
  WGetShellRect(0x14, &frame);
  // The top is -(20 + 4) = -24; the other three sides have the sizing frame alone.
  EXPECT_EQ(Box(frame), (std::array<int32, 4>{-24, -4, 4, 4}));
}

TEST_F(WindowRecordsTest, TheOSWindowIsTheContentGrownByTheFrame) {
  const struct {
    int32 style;
    Rect global;
  } cases[] = {
      {kWStyleDocument, {100, 120, 300, 420}},
      {0x5, {50, 60, 90, 260}},
      {0x0, {10, 20, 30, 40}},
      {0x100, {200, 300, 260, 380}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    const WindHandle w = Make(c.style, false, &c.global);
    Rect frame{};
    WGetShellRect(c.style, &frame);
    platform::RECT outer{};
    ASSERT_TRUE(platform::GetWindowRect(WGetHWND(w), &outer));
    const Rect &g = c.global;
    // The top and left of the frame are offsets outwards and so are added, not subtracted. With a
    // frame of {-24, -4, 4, 4}, the content {100, 120, 300, 420} would give an outer rect of {76,
    // 116, 304, 424}.
    EXPECT_EQ(Box(outer), (std::array<int32, 4>{g.top + frame.top, g.left + frame.left, g.bottom + frame.bottom,
                                                g.right + frame.right}));
    Rect local{}, global{};
    WGetRect(w, &local);
    WGetGlobalRect(w, &global);
    // The local rect has the same size with its origin at 0, 0: the first case gives {0, 0, 200,
    // 300}. The client area of the OS window has to agree with it.
    EXPECT_EQ(Box(local), (std::array<int32, 4>{0, 0, g.bottom - g.top, g.right - g.left}));
    EXPECT_EQ(Box(global), Box(g));
    platform::RECT client{};
    ASSERT_TRUE(platform::GetClientRect(WGetHWND(w), &client));
    EXPECT_EQ(Box(client), Box(local));
    WDestroy(w);
  }
}

// One bad side is enough to replace both: {40, 30, 140, 30} is 100 high but has no width, and its
// content is 5 by 5, not 100 by 5.
TEST_F(WindowRecordsTest, AnEmptyRectMakesAFiveByFiveContent) {
  const std::optional<Rect> cases[] = {
      std::nullopt,           Rect{40, 30, 40, 130},  // no height
      Rect{40, 30, 140, 30},                          // no width
      Rect{140, 30, 40, 130},                         // bottom above top
      Rect{40, 130, 140, 30},                         // right left of left
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c ? testing::Message() << Box(*c)[0] << "," << Box(*c)[1] << "," << Box(*c)[2] << "," << Box(*c)[3]
                   : testing::Message() << "no rect");
    // The pointer leads into the optional in the table, which outlives the call; an empty optional
    // becomes the null that means no rect.
    const WindHandle w = Make(kWStyleDocument, false, c ? &*c : nullptr);
    Rect local{}, global{};
    WGetRect(w, &local);
    EXPECT_EQ(Box(local), (std::array<int32, 4>{0, 0, 5, 5}));
    WGetGlobalRect(w, &global);
    // For the global rect just the size is checked, because the position is left open, above all
    // when no rect was given.
    EXPECT_EQ(global.bottom - global.top, 5);
    EXPECT_EQ(global.right - global.left, 5);
    platform::RECT client{};
    ASSERT_TRUE(platform::GetClientRect(WGetHWND(w), &client));
    EXPECT_EQ(Box(client), (std::array<int32, 4>{0, 0, 5, 5}));
    WDestroy(w);
  }
}

// Disposal: the record outlives WDestroy until the dispose window gets its
// disposal event, and nothing reaches the window's procedure meanwhile.
TEST_F(WindowRecordsTest, ARecordIsFreedByTheDeliveryOfItsDisposal) {
  const WindHandle w = Make(kWStyleDocument, true);
  const HWND os = WGetHWND(w);
  ASSERT_TRUE(platform::IsWindow(os));
  // From here the window is off the list and hidden, yet its record and its OS window both remain
  // until the disposal event is delivered.
  WDestroy(w);
  EXPECT_FALSE(WIsListedWindow(w));
  ASSERT_NE(WRecordOf(w), nullptr) << "freed before its disposal was delivered";
  EXPECT_FALSE(platform::IsWindowVisible(os));
  // Drops what the window was told while it was shown and hidden, so that the empty list expected
  // at the end speaks for the two events below alone.
  gGot.clear();
  // One event is sent straight to the window and one goes through the queue, so both ways to the
  // procedure are covered.
  WEventRec sent = Event(70, w);
  WSendEvent(&sent);
  WEventRec posted = Event(71, w);
  ASSERT_EQ(WPostEvent(&posted, 0, kLevelAnyDepth), kErrNone);

  const WEventRec freedBy = DeliverUntilFreed(w);
  EXPECT_EQ(freedBy.kind, kEvtDisposeWindow);
  // The event is addressed to the dispose window, not to the window being freed, whose handle
  // travels in the word at offset 16.
  EXPECT_EQ(freedBy.window, WDisposeWindowHandle());
  EXPECT_EQ(freedBy.GetI32(16), w);
  EXPECT_EQ(WRecordOf(w), nullptr);
  EXPECT_FALSE(platform::IsWindow(os));
  EXPECT_EQ(WLookupOSWindow(os, 1), 0);
  EXPECT_EQ(gGot, std::vector<Got>{});
}

TEST_F(WindowRecordsTest, ARecordLookedUpLastIsNotFoundOnceFreed) {
  const WindHandle kept = WNewRecord();
  const WindHandle freed = WNewRecord();
  ASSERT_NE(kept, 0);
  ASSERT_NE(freed, 0);
  ASSERT_NE(WRecordOf(kept), nullptr);
  // This has to come after the lookup of the other record: it makes this one the last looked up at
  // the moment it is freed, which is the case under test.
  ASSERT_NE(WRecordOf(freed), nullptr);
  WFreeRecord(freed);
  EXPECT_EQ(WRecordOf(freed), nullptr) << "the record looked up last is answered after it was freed";
  EXPECT_NE(WRecordOf(kept), nullptr);
  WFreeRecord(kept);
  EXPECT_EQ(WRecordOf(kept), nullptr);
}

TEST_F(WindowRecordsTest, TheCurrentPortWindowIsFreedOnlyAfterItsRestore) {
  const WindHandle w = Make(kWStyleDocument, true);
  const HWND os = WGetHWND(w);
  WSetupRec setup;
  // Makes the window the current port, which is what holds back its disposal until WRestore.
  WSetup(w, &setup);
  WDestroy(w);
  // Each pass finds it still drawn into and queues its disposal again.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_GT(WCountPendingEvents(), 0);
    // The call has to return even though the disposal is queued again during it. The count checked
    // at the top of the second pass shows that the disposal was put back and not lost.
    WDispatchPendingEvents();
    ASSERT_NE(WRecordOf(w), nullptr) << "freed while the current port, pass " << pass;
    EXPECT_TRUE(platform::IsWindow(os));
  }
  WRestore(&setup);
  const WEventRec freedBy = DeliverUntilFreed(w);
  EXPECT_EQ(freedBy.kind, kEvtDisposeWindow);
  EXPECT_EQ(WRecordOf(w), nullptr);
  EXPECT_FALSE(platform::IsWindow(os));
  EXPECT_EQ(WCurrentPortWindow(), 0);
}

// Each case leaves event 70 in the queue for a window that is destroyed, before or behind its
// disposal, and expects that no procedure sees it, not even that of a window made afterwards.
TEST_F(WindowRecordsTest, EventsQueuedForADestroyedWindowNeverReachAProcedure) {
  const struct {
    const char *name;
    bool postedAfterDestroy;
    bool asPort;
  } cases[] = {
      {"posted before the destroy", false, false},
      {"posted behind the disposal", true, false},
      {"posted before the destroy of the current port", false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const WindHandle w = Make(kWStyleDocument, true);
    const WindHandle other = Make(kWStyleEventHandler, false);
    // The second event goes to a window that stays alive. Its arrival shows that the queue was
    // really delivered, so the absence of the first one means something.
    WEventRec stale = Event(70, w), control = Event(71, other);
    ASSERT_EQ(WPostEvent(&control, 0, kLevelAnyDepth), kErrNone);
    if (!c.postedAfterDestroy) {
      ASSERT_EQ(WPostEvent(&stale, 0, kLevelAnyDepth), kErrNone);
    }
    WSetupRec setup;
    if (c.asPort) WSetup(w, &setup);
    WDestroy(w);
    gGot.clear();  // what hiding it told the window on the way out
    if (c.postedAfterDestroy) {
      ASSERT_EQ(WPostEvent(&stale, 0, kLevelAnyDepth), kErrNone);
    }
    if (c.asPort) {
      // Delivers the queue while the window is still the current port: its record survives this
      // pass, and the disposal waits for the restore below.
      WDispatchPendingEvents();
      WRestore(&setup);
    }
    ASSERT_EQ(DeliverUntilFreed(w).kind, kEvtDisposeWindow);
    // A window made now may be given the freed handle.
    const WindHandle next = Make(kWStyleDocument, false);
    WDispatchPendingEvents();
    EXPECT_EQ(WCountPendingEvents(), 0);
    // The stale event would appear here as kind 70, under the handle of the new window if that
    // handle had been reused. Comparing the full list catches it under either window.
    const std::vector<Got> expected = {{other, 71, 0}, {next, kEvtWindowCreated, 0}};
    EXPECT_EQ(gGot, expected);
    WDestroy(next);
    WDestroy(other);
    // Lets the disposals of these two go through, so that the next case starts without them in the
    // queue.
    WDispatchPendingEvents();
  }
}

TEST_F(WindowRecordsTest, ARefusedDisposalIsReported) {
  const WindHandle w = Make(kWStyleDocument, false);
  // Set up for drawing without being the current port.
  WSetupRec first, second;
  // The second setup takes the current port away while the first is still open. The window is then
  // set up for drawing without being the current port, a case that is answered with a warning.
  WSetup(w, &first);
  WSetup(0, &second);
  WDestroy(w);
  const std::string out = CaptureDebugOutput([] { WDispatchPendingEvents(); });
  EXPECT_NE(out.find("disposing a window that is set up for drawing"), std::string::npos) << out;
  EXPECT_NE(WRecordOf(w), nullptr);
  // The setups are undone in reverse order, the inner one first.
  WRestore(&second);
  WRestore(&first);
  // Once no setup is open the disposal goes through.
  WEventRec again = Event(kEvtDisposeWindow, WDisposeWindowHandle());
  // Built by hand like the event that a destroy queues: the kind and the dispose window as above,
  // with the handle of the window to free at offset 16.
  again.SetI32(16, w);
  WSendEvent(&again);
  EXPECT_EQ(WRecordOf(w), nullptr);
}

// An outside window wrapped by the engine, with its own class and procedure.
constexpr char kOutsideClass[] = "WindowRecordsOutside";
// A global, because a window procedure gets no pointer to the test.
std::vector<platform::UINT> gOutsideMessages;

// Notes each message before handing it to the default procedure, so the test can tell whether a
// message got past the engine to the window's own procedure.
platform::LRESULT OutsideProc(HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  gOutsideMessages.push_back(message);
  return platform::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WindowRecordsTest, AWrappedWindowGetsItsOwnProcedureBackAfterDisposal) {
  platform::WNDCLASSEXA wc{0, OutsideProc, 0, nullptr, 0, 0, 0, kOutsideClass};
  ASSERT_NE(platform::RegisterClassExA(&wc), 0);
  const HWND outside = platform::CreateWindowExA(0, kOutsideClass, "outside", platform::WS_POPUP, 40, 50, 160, 90,
                                                 WRootOSWindow(), 0, nullptr, nullptr);
  ASSERT_NE(outside, 0u);
  const auto own = reinterpret_cast<intptr_t>(OutsideProc);
  ASSERT_EQ(platform::GetWindowLongA(outside, platform::GWL_WNDPROC), own);

  const PName title("wrapped");
  // The same place as the OS window above, which is given as x 40, y 50, width 160 and height 90:
  // the bottom is 50 + 90 = 140 and the right 40 + 160 = 200.
  const Rect rect{50, 40, 140, 200};
  const WindHandle w = WCreateEx(0x0, title.p(), Record, &rect, 0, 1, 0, outside, 0);
  ASSERT_NE(w, 0);
  EXPECT_EQ(WGetHWND(w), outside);
  EXPECT_TRUE(WIsSubclassedOSWindow(w));
  // Wrapping replaces the window's procedure with the engine's; the old one must be kept, as the
  // test sends a message through it and later expects it back.
  EXPECT_EQ(platform::GetWindowLongA(outside, platform::GWL_WNDPROC), reinterpret_cast<intptr_t>(ZRDChildProc));
  // What the engine does not take still reaches the window's own procedure.
  gOutsideMessages.clear();
  constexpr platform::UINT kPrivate = platform::WM_USER + 77;
  // SendMessage returns after the message was handled, so the list can be compared at once. It
  // must hold the message exactly once.
  platform::SendMessage(outside, kPrivate, 0, 0);
  EXPECT_EQ(gOutsideMessages, std::vector<platform::UINT>{kPrivate});

  WDestroy(w);
  EXPECT_EQ(DeliverUntilFreed(w).kind, kEvtDisposeWindow);
  // Unlike an OS window that the engine made, a wrapped one outlives the disposal; the engine just
  // lets go of it.
  EXPECT_TRUE(platform::IsWindow(outside));
  EXPECT_EQ(platform::GetWindowLongA(outside, platform::GWL_WNDPROC), own);
  EXPECT_EQ(WLookupOSWindow(outside, 1), 0);

  // The window belongs to the test, which has to destroy it before the class: a class cannot be
  // unregistered while a window of it exists.
  EXPECT_TRUE(platform::DestroyWindow(outside));
  EXPECT_TRUE(platform::UnregisterClassA(kOutsideClass, nullptr));
}

TEST_F(WindowRecordsTest, FocusMovesTellBothWindows) {
  // Both windows are made hidden, because showing a document would give it the focus before the
  // first step.
  const WindHandle a = Make(kWStyleDocument, false);
  const WindHandle b = Make(kWStyleDocument, false);
  ASSERT_EQ(WGetFocusWindow(), 0);
  // The window that loses the focus is told first, and each event names the other side: moving
  // from a to b gives a the losing event with b in it, then b the getting event with a in it. A 0
  // stands for no window, and setting the focus where it already is tells nobody.
  const struct {
    WindHandle to;
    std::vector<Got> told;
  } steps[] = {
      {a, {{a, kEvtGettingFocus, 0}}},
      {b, {{a, kEvtLosingFocus, b}, {b, kEvtGettingFocus, a}}},
      {b, {}},
      {a, {{b, kEvtLosingFocus, a}, {a, kEvtGettingFocus, b}}},
      {0, {{a, kEvtLosingFocus, 0}}},
      {0, {}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    gGot.clear();
    WSetFocusWindow(steps[i].to);
    EXPECT_EQ(gGot, steps[i].told);
    EXPECT_EQ(WGetFocusWindow(), steps[i].to);
  }
}

TEST_F(WindowRecordsTest, TheActiveFlagTellsOnlyChanges) {
  const WindHandle w = Make(kWStyleDocument, false);
  // Any nonzero value counts as active, so going from 1 to 5 is no change and sends nothing.
  const struct {
    int32 active;
    std::vector<int32> told;
  } steps[] = {
      {1, {kEvtActivate}}, {1, {}}, {5, {}}, {0, {kEvtDeactivate}}, {0, {}}, {1, {kEvtActivate}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    gGot.clear();
    WSetActiveFlag(w, steps[i].active);
    EXPECT_EQ(KindsFor(w), steps[i].told);
    EXPECT_EQ(WIsActive(w), steps[i].active != 0);
  }
}

// Showing a document activates it and gives it the focus; hiding it
// takes both away.
TEST_F(WindowRecordsTest, ShowingADocumentActivatesItAndHidingDeactivatesIt) {
  const WindHandle a = Make(kWStyleDocument, false);
  const WindHandle b = Make(kWStyleDocument, false);
  ASSERT_EQ(WActiveDocWind(), 0);
  // Showing b takes activation and focus from a. Hiding b does not give them back, although a is
  // still visible: a is told nothing then, and when it is hidden in its turn it gets just the
  // hidden event.
  const struct {
    const char *name;
    void (*act)(WindHandle);
    WindHandle target;
    std::vector<int32> toA, toB;
  } steps[] = {
      {"show a", WShow, a, {kEvtShown, kEvtActivate, kEvtGettingFocus}, {}},
      {"show a again", WShow, a, {}, {}},
      {"show b", WShow, b, {kEvtDeactivate, kEvtLosingFocus}, {kEvtShown, kEvtActivate, kEvtGettingFocus}},
      {"hide b", WHide, b, {}, {kEvtLosingFocus, kEvtHidden, kEvtDeactivate}},
      {"hide a", WHide, a, {kEvtHidden}, {}},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.name);
    gGot.clear();
    s.act(s.target);
    // Each window's kinds are compared on their own, so the order within a window is checked but
    // not the order between the two.
    EXPECT_EQ(KindsFor(a), s.toA);
    EXPECT_EQ(KindsFor(b), s.toB);
    // The function pointer tells the show steps from the hide steps, and the state expected of the
    // target follows from that.
    const bool shown = s.act == WShow;
    EXPECT_EQ(WIsVisible(s.target), shown);
    EXPECT_EQ(WIsActive(s.target), shown);
    EXPECT_EQ(WActiveDocWind() == s.target, shown);
    EXPECT_EQ(WGetFocusWindow(), shown ? s.target : 0);
  }
}

TEST_F(WindowRecordsTest, AModalWindowDisablesTheOthersUntilItIsHidden) {
  const WindHandle doc = Make(kWStyleDocument, true);
  const WindHandle first = Make(0x5, false);
  const WindHandle second = Make(0x5, false);
  const auto enabled = [](WindHandle w) { return platform::IsWindowEnabled(WGetHWND(w)); };
  // Hidden modal windows are not looked at until the last one is gone.
  const struct {
    const char *name;
    void (*act)(WindHandle);
    WindHandle target;
    // The window expected on top of the modal stack after the step, or 0 once no modal window is
    // shown.
    WindHandle front;
    bool docEnabled;
    // An empty optional means that the state is not checked in that step.
    std::optional<bool> firstEnabled, secondEnabled;
  } steps[] = {
      {"show the first modal", WShow, first, first, false, true, std::nullopt},
      {"show the second modal", WShow, second, second, false, false, true},
      {"hide the second modal", WHide, second, first, false, true, std::nullopt},
      {"hide the first modal", WHide, first, 0, true, true, true},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.name);
    s.act(s.target);
    EXPECT_EQ(WModalStackTop(), s.front);
    // With no modal window left, the active document is not checked.
    if (s.front) {
      EXPECT_EQ(WActiveDocWind(), s.front);
    }
    EXPECT_EQ(enabled(doc), s.docEnabled);
    if (s.firstEnabled) {
      EXPECT_EQ(enabled(first), *s.firstEnabled);
    }
    if (s.secondEnabled) {
      EXPECT_EQ(enabled(second), *s.secondEnabled);
    }
  }
}

TEST_F(WindowRecordsTest, TitlesOfDocumentsAndEventHandlersAndANewTitle) {
  const struct {
    int32 style;
    const char *given;
    const char *title;
  } cases[] = {
      {kWStyleDocument, "Sine Wave", "Sine Wave"},
      {0x5, "", ""},
      {kWStyleEventHandler, "ignored", "Event handler"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.given);
    const WindHandle w = Make(c.style, false, &kPlace, c.given);
    // Room for the longest Pascal string: the length byte and 255 characters.
    uInt8 title[256];
    // With this fill an untouched buffer reads as a length of 238, so it cannot pass for the empty
    // title of the second case.
    std::memset(title, 0xEE, sizeof title);
    WGetTitle(w, title);
    EXPECT_EQ(title[0], std::strlen(c.title));
    EXPECT_EQ(TextOf(title), c.title);
    WDestroy(w);
  }
  uInt8 title[256];
  // The root window answers with the same fixed title as an event handler, whose given name is not
  // kept as its title.
  WGetTitle(kRootWindow, title);
  EXPECT_EQ(TextOf(title), "Event handler");
  // A document's title is that of its OS window, so a new one reads back.
  const WindHandle w = Make(kWStyleDocument, false, &kPlace, "before");
  const PName after("after");
  WSetTitle(w, after.p());
  WGetTitle(w, title);
  EXPECT_EQ(TextOf(title), "after");
}

TEST_F(WindowRecordsTest, AForgedHandleIsRefusedWithAWarning) {
  // Being constexpr, it can be used in the lambdas below without a capture, and a lambda without a
  // capture is what converts to the plain function pointer in the table.
  constexpr WindHandle kForged = 0x7777;
  const PName name("forged");
  // Starts out as the valid title "old", so the check at the end shows that the refused WGetTitle
  // wrote an empty title instead of leaving the buffer alone.
  uInt8 title[256] = {3, 'o', 'l', 'd'};
  const struct {
    const char *warning;
    void (*act)(ConstPStr, PStr);
  } cases[] = {
      {"WSetTitle of an unknown window", [](ConstPStr p, PStr) { WSetTitle(kForged, p); }},
      {"WGetTitle of an unknown window", [](ConstPStr, PStr t) { WGetTitle(kForged, t); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    const std::string out = CaptureDebugOutput([&] { c.act(name.p(), title); });
    EXPECT_NE(out.find(c.warning), std::string::npos) << out;
  }
  EXPECT_EQ(title[0], 0) << "an unknown window's title is empty";
}
}  // namespace window_records_test
