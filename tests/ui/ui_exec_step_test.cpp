// The idle step's answer (0 nothing to do, 1 runs or connections may bring
// work, 2 VI code still queued for the main thread), the same answer
// without running anything, and the nesting level that the posting path
// gives an event posted from the user-interface execution system.
#include <thread>

#include "tests/exec/exec_fixture.h"
#include "zr/app.h"
#include "zr/manager.h"

namespace {
class UIExecStepTest : public ExecTest {
 protected:
  void TearDown() override {
    ClearVIHasRun();
    ChangeCallInstrNesting(-CallInstrNestingDepth());
    ExecTest::TearDown();
  }
  static WEventRec Posted(int32 mode) {
    WEventRec event{};
    event.kind = 32;
    event.window = kRootWindow;
    event.stamp = 99;
    EXPECT_EQ(WPostEventAtLevel(&event, 0, kLevelAnyDepth, mode), kErrNone);
    WEventRec taken{};
    EXPECT_EQ(WGetNextEvent(&taken), 1);
    return taken;
  }
};

TEST_F(UIExecStepTest, ResultsByContextRunsAndQueuedWork) {
  EXPECT_EQ(WBackground(1), 0) << "no execution contexts yet";
  EXPECT_EQ(UIExecState(), 0);
  Start();
  ExecCtx *ui = ExecUIContext();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(WBackground(1), 0) << "no VI has run and nothing is connected";
  EXPECT_EQ(UIExecState(), 0);

  NoteVIRunning();
  EXPECT_EQ(WBackground(0), 1) << "a VI has run: its queue is empty";
  EXPECT_EQ(UIExecState(), 1);

  // An element that a subroutine call holds keeps the queue from running
  // and stays current: work is left.
  QE held{};
  ui->held = &held;
  ui->current = &held;
  EXPECT_EQ(WBackground(1), 2);
  EXPECT_EQ(UIExecState(), 2);
  ui->held = nullptr;
  ui->current = nullptr;

  // Inside VI code the queue is never entered again.
  const int32 saved = SetInUIExec(1);
  EXPECT_EQ(WBackground(1), 0);
  SetInUIExec(saved);

  // Another thread has no user-interface context.
  int32 onThread = -1;
  std::thread other([&] { onThread = WBackground(1); });
  other.join();
  EXPECT_EQ(onThread, 0);
}

TEST_F(UIExecStepTest, PosterOnTheUserInterfaceSystemCarriesTheNestingDepth) {
  Start();
  ChangeCallInstrNesting(2);
  EXPECT_EQ(Posted(kNestingOfPoster).stamp, 2) << "outside VI code";
  const int32 saved = SetInUIExec(1);
  EXPECT_EQ(Posted(kNestingOfPoster).stamp, -1) << "inside VI code";
  SetInUIExec(saved);
  EXPECT_EQ(Posted(kNestingAsGivenZero).stamp, 0);
  EXPECT_EQ(Posted(kNestingAnyLevel).stamp, -1);
}

// An event posted while a VI called by name runs is held until the call
// returns and the depth drops to the event's level.
TEST_F(UIExecStepTest, HeldUntilTheCallReturns) {
  Start();
  WSetEventFilter(ZRMainEventFilter);
  MgStartResult(kErrNone);
  WEventRec event{};
  event.kind = 32;
  event.window = kRootWindow;
  ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);  // depth 0
  ChangeCallInstrNesting(1);
  WEventRec taken{};
  EXPECT_EQ(WGetNextEvent(&taken), 0) << "held while the call runs";
  ChangeCallInstrNesting(-1);
  EXPECT_EQ(WGetNextEvent(&taken), 1);
  EXPECT_EQ(taken.stamp, 0);
  WShutDownEvent();
  WSetEventFilter(nullptr);
}
}  // namespace
