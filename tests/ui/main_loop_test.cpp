// The main loop: idle step, nesting, quitting and the wake-up.
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/message_sources.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "tests/support/test_clock.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"

namespace {
std::vector<std::string> gTrace;
// Holds the kinds of the first eight events only, while gRootCount goes on counting past them.
// SetUp resets the count but not this array, so an entry means something only below gRootCount.
int32 gRootKinds[8];
int32 gRootCount;

int32 RecordRootEvent(WEventRec *event, intptr_t) {
  if (gRootCount < 8) gRootKinds[gRootCount] = event->kind;
  ++gRootCount;
  return 0;
}

// The globals outlive each test, so SetUp empties the trace and the count before it makes
// RecordRootEvent the root window's event procedure.
class MainLoopTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    gTrace.clear();
    gRootCount = 0;
    WSetEventProc(kRootWindow, RecordRootEvent);
  }
};

void EndLoop(intptr_t, intptr_t, intptr_t, intptr_t) { WQuitNestedMainLoop(); }

TEST_F(MainLoopTest, NonBlockingPassWithNothingToDoReturns) {
  WClearWake();
  EXPECT_EQ(WMainLoop(0, 1), 0);
  EXPECT_EQ(gRootCount, 0);
}

TEST_F(MainLoopTest, NonBlockingPassDeliversQueuedEvents) {
  WEventRec event{};
  event.kind = 5;
  event.window = kRootWindow;
  ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
  WMainLoop(0, 1);
  EXPECT_EQ(gRootCount, 1);
  EXPECT_EQ(gRootKinds[0], 5);
  EXPECT_FALSE(WWakePending());
}

int gMessagesHandled;
void ReadOneByte(int fd, void *) {
  char c;
  if (read(fd, &c, 1) == 1) ++gMessagesHandled;
}

TEST_F(MainLoopTest, MessagesOffTakesNoMessage) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_TRUE(platform::AddMessageSource(pipeFds[0], ReadOneByte, nullptr));
  // The byte is in the pipe before either pass, so the source is ready both times and only the
  // second argument of WMainLoop decides whether it is read.
  ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
  gMessagesHandled = 0;
  WMainLoop(0, 0);
  EXPECT_EQ(gMessagesHandled, 0);
  WMainLoop(0, 1);
  EXPECT_EQ(gMessagesHandled, 1);
  // The source goes before its descriptor is closed, so that no closed or reused descriptor stays
  // registered.
  platform::RemoveMessageSource(pipeFds[0]);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

void InnerEnds(intptr_t, intptr_t, intptr_t, intptr_t) {
  gTrace.push_back("inner event");
  WQuitNestedMainLoop();
}
void OuterEnds(intptr_t, intptr_t, intptr_t, intptr_t) {
  gTrace.push_back("outer event");
  WQuitNestedMainLoop();
}
// InnerEnds is queued before the blocking nested loop starts, since its quit is what ends that
// loop. OuterEnds is queued only after the return, so its quit reaches the outer loop.
void RunNestedLoop(intptr_t, intptr_t, intptr_t, intptr_t) {
  EXPECT_EQ(WPostCallEvent(InnerEnds, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  gTrace.push_back("inner returned");
  EXPECT_EQ(WPostCallEvent(OuterEnds, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
}

TEST_F(MainLoopTest, NestedBlockingLoopEndsAndOuterLoopGoesOn) {
  ASSERT_EQ(WPostCallEvent(RunNestedLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  const std::vector<std::string> expected = {"inner event", "inner returned", "outer event"};
  EXPECT_EQ(gTrace, expected);
  EXPECT_EQ(WNestingDepth(), 0);
}

void Quit(intptr_t, intptr_t, intptr_t, intptr_t) { WQuit(); }

TEST_F(MainLoopTest, QuitEndsEveryLoopUntilTheWindowSystemStartsAgain) {
  // Quit is queued ahead of the kind 5 event, so that event is still waiting when the loop stops,
  // and the root count stays 0.
  ASSERT_EQ(WPostCallEvent(Quit, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WEventRec after{};
  after.kind = 5;
  after.window = kRootWindow;
  ASSERT_EQ(WPostEvent(&after, 0, kLevelAnyDepth), kErrNone);
  WMainLoop(1, 1);
  EXPECT_TRUE(WQuitRequested());
  EXPECT_EQ(gRootCount, 0) << "events after quit are not delivered";
  WMainLoop(1, 1);  // returns at once
  WTermWindowSystem();
  ASSERT_EQ(WInitWindowSystem(), kErrNone);
  EXPECT_FALSE(WQuitRequested());
}

TEST_F(MainLoopTest, PostFromAnotherThreadWakesABlockingLoop) {
  // The post may land before the loop starts waiting or during the wait; the loop has to end in
  // both cases, as EndLoop is the only thing here that quits it.
  std::thread poster([] { EXPECT_EQ(WPostCallEvent(EndLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone); });
  WMainLoop(1, 1);
  poster.join();
  EXPECT_EQ(WCountPendingEvents(), 0);
}

void PostFollowUp(intptr_t, intptr_t, intptr_t, intptr_t) {
  WEventRec event{};
  event.kind = 9;
  event.window = kRootWindow;
  EXPECT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
}

// The first step runs PostFollowUp, whose kind 9 event arrives too late for that step: root count
// 0, one event pending. The second step delivers it: root count 1.
TEST_F(MainLoopTest, IdleStepDeliversOnlyWhatWasPendingOnEntry) {
  ASSERT_EQ(WPostCallEvent(PostFollowUp, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WDoIdleWork(1, 1);
  EXPECT_EQ(gRootCount, 0);
  EXPECT_EQ(WCountPendingEvents(), 1);
  EXPECT_TRUE(WWakePending()) << "what is left asks for another idle step";
  WDoIdleWork(1, 1);
  EXPECT_EQ(gRootCount, 1);
  EXPECT_FALSE(WWakePending());
}

TEST_F(MainLoopTest, QuitRequestIsPostedOnceToTheRoot) {
  ASSERT_EQ(WPostQuitRequest(), kErrNone);
  ASSERT_EQ(WPostQuitRequest(), kErrNone);
  EXPECT_EQ(WCountPendingEvents(), 1);
  WMainLoop(0, 1);
  ASSERT_EQ(gRootCount, 1);
  EXPECT_EQ(gRootKinds[0], kEvtQuitRequest);
}

TEST_F(MainLoopTest, AlertTextGoesToTheDebugOutput) {
  // A Pascal string: the length byte 0x0c is the 12 characters of the text. The literal is split
  // because the d is a hex digit and would otherwise be read as part of the escape.
  const uInt8 text[] = "\x0c" "disk is full";
  ::testing::internal::CaptureStderr();
  WAlert(text);
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("disk is full"), std::string::npos) << output;
}
}  // namespace

// A message posted to the main thread's own queue ends its timed wait, as a
// ready message source does. The test's clock stands still, so only the
// message can end the wait; should it not, the poster moves the clock on
// and the wait ends late, which the test sees.
TEST_F(MainLoopTest, AMessageForTheMainThreadEndsItsWait) {
  ThEventWaitTimed(WGetWakeEvent(), 0);  // no wake left over
  ThEvent *never = nullptr;
  ASSERT_EQ(ThEventCreate(&never, nullptr, 0), kErrNone);
  TestClock clock(5000);
  platform::GetQueueStatus(0);
  // Taken here because inside the lambda the call would give the poster's own id.
  const uint32_t mainId = platform::OsThreadId();
  std::atomic<bool> returned{false}, clockMoved{false};
  std::thread poster([&] {
    EXPECT_TRUE(platform::PostThreadMessage(mainId, platform::WM_USER, 0, 0));
    // The limit counts yields, not time, because the test's clock stands still. When it runs out,
    // moving the clock by the full 1000 of the wait lets the test fail instead of hang.
    for (int i = 0; i < 2000000 && !returned; ++i) std::this_thread::yield();
    if (!returned) {
      clockMoved = true;
      clock.Advance(1000);
    }
  });
  // The event is never set, so the result is false for a message and for a time-out alike;
  // clockMoved tells the two apart.
  EXPECT_FALSE(ThEventWaitTimed(never, 1000));
  // Set before the join: otherwise the poster would use up its yields and move the clock although
  // the message had ended the wait.
  returned = true;
  poster.join();
  EXPECT_FALSE(clockMoved);
  platform::MSG msg;
  // The wait leaves the message in the queue; taking it out here also keeps it from later tests.
  EXPECT_TRUE(platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE));
  EXPECT_EQ(msg.message, platform::WM_USER);
  ThEventDestroy(never);
}
