// Whether the main thread has something to do: engine events, tracking and
// window messages count, and a mouse move only when its window is active
// and the move's place in the window's idle region agrees with the
// window's idle sense; a move that does not count is taken from the
// queue. The main thread's occurrence handlers run first.
#include <vector>

#include "platform/window/window.h"
#include "tests/support/engine_setup.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/occurrences.h"
#include "zr/regions.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace event_avail_test {
using platform::HWND;
using platform::LPARAM;
using platform::MSG;

int32 Ignore(WEventRec *, intptr_t) { return 0; }

LPARAM ClientPoint(int x, int y) { return LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }

class EventAvailTest : public UiTest {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override {
    UiTest::SetUp();
    // A test that left the application in the back would keep shown
    // windows from being activated.
    WSetApplicationInactive(0);
  }
  void TearDown() override {
    Drain();
    UiTest::TearDown();
  }

  static WindHandle Make(const Rect &global) {
    const WindHandle w = WCreate(kWStyleDocument, nullptr, Ignore, &global, 0, 1, 0);
    EXPECT_NE(w, 0);
    return w;
  }
  // Hands on every message and event waiting.
  static void Drain() {
    for (int i = 0; i < 3; ++i) WMainLoop(0, 1);
  }
  // Whether a mouse move is the next message in the queue.
  static bool MoveQueued() {
    MSG msg;
    return platform::PeekMessage(&msg, 0, 0, 0, platform::PM_NOREMOVE) && msg.message == platform::WM_MOUSEMOVE;
  }
};

// The idle region (10, 10) to (40, 30) of a window whose origin is at
// (h -10, v 5): a client point lies at (h + -10, v + 5) in local terms, so
// client (45, 10) is inside and client (5, 30) outside; without the origin
// both would be outside.
TEST_F(EventAvailTest, TheIdleSenseTellsWhichMovesCount) {
  const WindHandle w = Make(Rect{100, 100, 200, 260});
  WSetOrigin(w, Point{5, -10});
  const Rect idle{10, 10, 30, 40};
  const Region region = DRectRgn(&idle);
  const struct {
    const char *name;
    int x, y;
    int32 sense;
    Bool32 counts;
  } cases[] = {
      {"inside, moves inside count", 45, 10, 1, 1},
      {"outside, moves inside count", 5, 30, 1, 0},
      {"inside, moves outside count", 45, 10, 0, 0},
      {"outside, moves outside count", 5, 30, 0, 1},
  };
  Drain();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WSetIdleRgn(w, region, c.sense);
    ASSERT_TRUE(platform::PostMessage(WGetHWND(w), platform::WM_MOUSEMOVE, 0, ClientPoint(c.x, c.y)));
    EXPECT_EQ(WEventAvail(), c.counts);
    EXPECT_EQ(MoveQueued(), c.counts != 0) << "a move that does not count is taken from the queue";
    Drain();
  }
  DDestroyRgn(region);
  // The window keeps its own copy: a new region replaces it.
  const Rect everywhere{-1000, -1000, 1000, 1000};
  const Region all = DRectRgn(&everywhere);
  WSetIdleRgn(w, all, 1);
  DDestroyRgn(all);
  ASSERT_TRUE(platform::PostMessage(WGetHWND(w), platform::WM_MOUSEMOVE, 0, ClientPoint(5, 30)));
  EXPECT_EQ(WEventAvail(), 1);
}

// A window without an idle region takes every move; over a window that is
// not active, no move counts.
TEST_F(EventAvailTest, MovesOverAnInactiveWindowAreDiscarded) {
  const WindHandle back = Make(Rect{100, 100, 200, 260});
  const WindHandle front = Make(Rect{300, 300, 400, 460});
  Drain();
  ASSERT_TRUE(WIsActive(front));
  ASSERT_FALSE(WIsActive(back));
  const struct {
    const char *name;
    WindHandle window;
    Bool32 counts;
  } cases[] = {{"the active window", front, 1}, {"a window in the back", back, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::PostMessage(WGetHWND(c.window), platform::WM_MOUSEMOVE, 0, ClientPoint(3, 4)));
    EXPECT_EQ(WEventAvail(), c.counts);
    EXPECT_EQ(MoveQueued(), c.counts != 0);
    Drain();
  }
}

// Engine events, tracking and any other message count; with nothing at
// all the answer is 0.
TEST_F(EventAvailTest, EventsTrackingAndOtherMessagesCount) {
  const WindHandle w = Make(Rect{100, 100, 200, 260});
  Drain();
  EXPECT_EQ(WEventAvail(), 0);

  WEventRec event = Event(32, w);
  ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
  EXPECT_EQ(WEventAvail(), 1);
  Drain();

  ASSERT_TRUE(platform::PostMessage(WGetHWND(w), platform::WM_KEYDOWN, 0x25, 1));
  EXPECT_EQ(WEventAvail(), 1);
  MSG msg;
  EXPECT_TRUE(platform::PeekMessage(&msg, 0, 0, 0, platform::PM_NOREMOVE)) << "left in the queue";
  Drain();

  WSetupRec setup;
  WSetup(w, &setup);
  WStartTrack(kTrackingOn);
  EXPECT_EQ(WEventAvail(), 1);
  WEndTrack();
  WRestore(&setup);
  WSetPort(0);
  Drain();
  EXPECT_EQ(WEventAvail(), 0);
}

// A handler armed on the main thread runs when availability is asked: the
// event it posts is what is available.
int32 gHandlerRuns;
WindHandle gPostTo;
void PostFromHandler(void *) {
  ++gHandlerRuns;
  WEventRec event{};
  event.kind = 32;
  event.window = gPostTo;
  EXPECT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
}

TEST_F(EventAvailTest, TheMainThreadsOccurrenceHandlersRunFirst) {
  gPostTo = Make(Rect{100, 100, 200, 260});
  Drain();
  gHandlerRuns = 0;
  const Occurrence occ = AllocOccur();
  ASSERT_NE(occ, 0u);
  const OccurHdlr handler = AllocOccurHdlr(occ, PostFromHandler, nullptr);
  ASSERT_NE(handler, 0u);
  ASSERT_EQ(OnOccurrence(handler, 1), kErrNone);
  ASSERT_EQ(Occur(occ), kErrNone);
  EXPECT_EQ(WEventAvail(), 1);
  EXPECT_EQ(gHandlerRuns, 1);
  EXPECT_EQ(DeallocOccurHdlr(handler), kErrNone);
  EXPECT_EQ(DeallocOccur(occ), kErrNone);
}
}  // namespace event_avail_test
