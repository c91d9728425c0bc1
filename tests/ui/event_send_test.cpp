// Sending and dispatching engine events: a click gives its window the
// keyboard focus and the mouse-up follows the mouse-down's window; event
// 52 ends only a loop run while the loop state is saved; -1 addresses the
// window set up for drawing; while a track runs, pointer and key events
// for the tracking window wait in the tracking queue.
#include <string>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
// One delivered event, cut down to its window, its kind and the 32-bit value at offset 16. The
// tests compare whole vectors of these, so an extra, missing or reordered delivery fails. For the
// focus events the value is the other window involved, or 0 when there is none.
struct Got {
  WindHandle window;
  int32 kind;
  int32 data;
  bool operator==(const Got &) const = default;
};
// Both windows append here, so the order across windows is kept as well as the order within one.
std::vector<Got> gGot;

int32 Record(WEventRec *event, intptr_t) {
  gGot.push_back({event->window, event->kind, event->GetI32(16)});
  return 0;
}

class EventSendTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // AClickMovesTheFocus compares gGot without clearing it again, so creating the two windows
    // must record nothing.
    gGot.clear();
    a_ = WCreate(kWStyleEventHandler, nullptr, Record, nullptr, 0, 0, 0);
    b_ = WCreate(kWStyleEventHandler, nullptr, Record, nullptr, 0, 0, 0);
    ASSERT_NE(a_, 0);
    ASSERT_NE(b_, 0);
  }
  int32 Dispatch(int32 kind, WindHandle window) {
    WEventRec event = Event(kind, window);
    return WDispatchEvent(&event);
  }
  WindHandle a_ = 0, b_ = 0;
};

TEST_F(EventSendTest, AClickMovesTheFocusAndTheMouseUpGoesWhereTheMouseWentDown) {
  Dispatch(kEvtMouseDown, a_);
  Dispatch(kEvtMouseUp, b_);
  Dispatch(kEvtMouseUp, b_);
  Dispatch(kEvtRightMouseDown, b_);
  // The first mouse-down finds no focus window, so a_ gains the focus with 0 as the other window.
  // The first mouse-up is sent to b_ but arrives at a_, and that uses up the remembered window, so
  // the second one stays with b_. The right mouse-down then moves the focus: a_ hears of the loss
  // before b_ hears of the gain, and both come before the click itself.
  const std::vector<Got> expected = {
      {a_, kEvtGettingFocus, 0},  {a_, kEvtMouseDown, 0},      {a_, kEvtMouseUp, 0},
      {b_, kEvtMouseUp, 0},       {a_, kEvtLosingFocus, b_},   {b_, kEvtGettingFocus, a_},
      {b_, kEvtRightMouseDown, 0},
  };
  EXPECT_EQ(gGot, expected);
  EXPECT_EQ(WGetFocusWindow(), b_);
}

TEST_F(EventSendTest, TheMouseDownWindowIsForgottenWhenItIsDestroyed) {
  Dispatch(kEvtMouseDown, a_);
  WDestroy(a_);
  // Drops the focus and mouse-down events, and whatever destroying a_ delivered, so that only the
  // mouse-up is compared.
  gGot.clear();
  Dispatch(kEvtMouseUp, b_);
  const std::vector<Got> expected = {{b_, kEvtMouseUp, 0}};
  EXPECT_EQ(gGot, expected);
}

TEST_F(EventSendTest, TheCurrentWindowIsTheOneSetUpForDrawing) {
  WSetupRec setup;
  WSetup(b_, &setup);
  // The record must show b_ and not kCurrentWindow, so the address is already replaced by the real
  // window in the event that the procedure receives.
  WEventRec event = Event(70, kCurrentWindow);
  WSendEvent(&event);
  WRestore(&setup);
  const std::vector<Got> expected = {{b_, 70, 0}};
  EXPECT_EQ(gGot, expected);
  EXPECT_EQ(WCurrentPortWindow(), b_) << "the window stays the port after the outermost restore";
}

std::vector<std::string> gLoopTrace;
// Chooses the case for RunInnerLoop. It travels as a global because the call is posted with four
// zero arguments, and it must be set before the loop delivers that call.
bool gSuspend;
void EndOneLoop(intptr_t, intptr_t, intptr_t, intptr_t) {
  gLoopTrace.push_back("loop ended by a call");
  // Ends the innermost loop running at the time, so the same function ends the inner loop in one
  // case and the outer loop in the other.
  WQuitNestedMainLoop();
}
// Posted for the idle step after the one that delivers event 52.
void PostEndOneLoop(intptr_t, intptr_t, intptr_t, intptr_t) {
  EXPECT_EQ(WPostCallEvent(EndOneLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
}
// Runs a loop, as a nested synchronous call does, with or without the loop
// state saved; event 52 comes before a call that ends the loop later.
void RunInnerLoop(intptr_t, intptr_t, intptr_t, intptr_t) {
  int32 depth = 0, tracking = 0;
  if (gSuspend) WSaveLoopState(1, &depth, &tracking, nullptr);
  WEventRec end{};
  end.kind = kEvtEndNestedLoop;
  end.window = kRootWindow;
  // Event 52 has to be queued before the call, because the trace depends on which of the two the
  // loop meets first.
  EXPECT_EQ(WPostEventDefaultStamp(&end, 0, kLevelAnyDepth), kErrNone);
  EXPECT_EQ(WPostCallEvent(PostEndOneLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  // Uses the same two locals that the first call filled, so the save and its counterpart must stay
  // in one frame around the loop.
  if (gSuspend) WSaveLoopState(0, &depth, &tracking, nullptr);
  gLoopTrace.push_back("inner loop returned");
  // Ended by event 52, the inner loop left its call for the outer one.
  if (!gSuspend) {
    // The call posted above has been used up ending the inner loop, so without another one the
    // test's own WMainLoop would have nothing to end it.
    EXPECT_EQ(WPostCallEvent(EndOneLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  }
}

TEST_F(EventSendTest, EventFiftyTwoEndsOnlyALoopRunWithTheLoopStateSaved) {
  // With the state saved, event 52 ends the inner loop at once and the waiting call is left to end
  // the outer one. Without it event 52 does nothing, the call ends the inner loop and a second
  // call ends the outer one, which gives the third line of the trace.
  const struct {
    bool suspend;
    std::vector<std::string> trace;
  } cases[] = {
      {true, {"inner loop returned", "loop ended by a call"}},
      {false, {"loop ended by a call", "inner loop returned", "loop ended by a call"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.suspend);
    gLoopTrace.clear();
    gSuspend = c.suspend;
    ASSERT_EQ(WPostCallEvent(RunInnerLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
    WMainLoop(1, 1);
    EXPECT_EQ(gLoopTrace, c.trace);
    EXPECT_FALSE(WLoopSuspended());
    // An event left over from one case would be delivered in the loop of the next and change its
    // trace.
    EXPECT_EQ(WCountPendingEvents(), 0);
  }
}
}  // namespace

namespace {
using TrackingSendTest = EventSendTest;

TEST_F(TrackingSendTest, PointerAndKeyEventsForTheTrackingWindowGoToTheTrackingQueue) {
  WSetupRec setup;
  WSetup(a_, &setup);
  ASSERT_EQ(WStartTrack(1), a_) << "tracking starts on the current port window";
  WRestore(&setup);
  // Both the kind and the window decide: key repeats, key-ups and timers for a_ are still
  // delivered at once, and so is a mouse-down for b_.
  const struct {
    int32 kind;
    bool toTrackingWindow;
    bool queued;
  } cases[] = {
      {kEvtMouseDown, true, true},  {kEvtMouseUp, true, true},        {kEvtMouseMoved, true, true},
      {kEvtMouseIdle, true, true},  {kEvtKeyDown, true, true},        {kEvtRightMouseDown, true, true},
      {kEvtWheel, true, true},      {kEvtKeyRepeat, true, false},     {kEvtKeyUp, true, false},
      {kEvtTimer, true, false},     {kEvtMouseDown, false, false},
  };
  std::vector<int32> expectQueued;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    gGot.clear();
    WEventRec event = Event(c.kind, c.toTrackingWindow ? a_ : b_);
    // The result is 0 whether the event is queued or delivered, so only gGot and the queue tell
    // the two apart.
    EXPECT_EQ(WSendEvent(&event), 0);
    EXPECT_EQ(gGot.size(), c.queued ? 0u : 1u);
    if (c.queued) expectQueued.push_back(c.kind);
  }
  std::vector<int32> queued;
  WEventRec taken;
  while (WTrackQueueTake(&taken)) queued.push_back(taken.kind);
  EXPECT_EQ(queued, expectQueued) << "in the order they were sent";

  // The loop above emptied the queue, so this is the one event that WEndTrack has to drop.
  WEventRec left = Event(kEvtMouseDown, a_);
  WSendEvent(&left);
  WEndTrack();
  EXPECT_FALSE(WTrackQueueTake(&taken)) << "ending the track drops what the queue held";
  gGot.clear();
  WSendEvent(&left);
  EXPECT_EQ(gGot.size(), 1u) << "delivered once tracking is over";
}

TEST_F(TrackingSendTest, AnEventTheTrackingQueueCannotHoldIsReportedAndLost) {
  WSetupRec setup;
  WSetup(a_, &setup);
  WStartTrack(1);
  WRestore(&setup);
  WEventRec event = Event(kEvtMouseDown, a_);
  // Armed only after tracking has started and the event is built, so that the failure falls on
  // queuing the event; the message checked below confirms it.
  MemFaultArm(1);
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(WSendEvent(&event), 0); });
  EXPECT_TRUE(MemFaultDisarm());
  EXPECT_NE(output.find("Failed to insert event into gTrackEventQueue."), std::string::npos) << output;
  EXPECT_TRUE(gGot.empty());
  WEventRec taken;
  EXPECT_FALSE(WTrackQueueTake(&taken));
  WEndTrack();
}

TEST_F(TrackingSendTest, TrackingInStateTwoRaisesTheEventLevelByOne) {
  const int32 level = WGetEventLevel();
  const struct {
    int32 flag;
    int32 level;
  } cases[] = {{1, level}, {0, level + 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flag);
    WStartTrack(c.flag);
    // Tracking reads as 1 for either flag, so the event level is what separates the two states
    // here.
    EXPECT_EQ(WIsTracking(), 1);
    EXPECT_EQ(WGetEventLevel(), c.level);
    WEndTrack();
    EXPECT_EQ(WGetEventLevel(), level);
  }
}
}  // namespace
