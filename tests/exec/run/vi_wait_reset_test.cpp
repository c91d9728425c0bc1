// A looping VI reset with wait: the main thread waits until the loop has
// left its run, showing the reset dialog in view only once the reset has
// lasted the configured delay (1100 ms); the main thread's handling of the
// run's end, in the wait or after it, then leaves the VI idle. The milliseconds come from a clock
// the test drives, which also lets the loop end at a chosen time.
#include <string>
#include <thread>

#include "tests/exec/run/vi_run_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/editor.h"
#include "zr/time.h"

extern "C" uInt8 looping_diagram[];
extern "C" int32 gLoopPasses, gLoopMayEnd;
extern "C" uintptr_t gLoopEnd;

namespace {

uInt32 gNow, gStep, gEndAt;
// Each read moves the clock on by the step until gEndAt; from then on the
// loop may end and the clock stands still, so that however long the loop
// takes to see it, no more time passes.
uInt32 TestClock() {
  const uInt32 now = gNow;
  if (now >= gEndAt)
    __atomic_store_n(&gLoopMayEnd, 1, __ATOMIC_RELEASE);
  else
    gNow += gStep;
  return now;
}

class WaitResetTest : public ExecTest {
 protected:
  void TearDown() override {
    SetWaitResetClock(nullptr);
    DlgScriptReset();
    DlgScriptLoads(0);
    ExecTest::TearDown();
  }
  // Runs the fixture's VI, with the looping diagram, until it loops.
  static void RunUntilLooping(RunVIFixture &f) {
    f.procs[kProcDiagram] = looping_diagram;
    gLoopEnd = uintptr_t(zr_root_clump);
    __atomic_store_n(&gLoopPasses, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&gLoopMayEnd, 0, __ATOMIC_RELEASE);
    ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
    for (int i = 0; i < 10000 && __atomic_load_n(&gLoopPasses, __ATOMIC_ACQUIRE) < 3; ++i) {
      WSleep(1);
    }
    ASSERT_GE(__atomic_load_n(&gLoopPasses, __ATOMIC_ACQUIRE), 3) << "the diagram loops";
  }
  // The run's end is handled on this, the main thread: by the wait, when
  // it was posted before the reset completed, or here, when the execution
  // thread posted it just after.
  static void FinishOnMainThread(RunVIFixture &f) {
    for (int i = 0; i < 10000 && f.Byte(ZR_DS_RUN_STATE) != 0; ++i) {
      const std::vector<PostedRunCode> posted = TakePostedRunCodes();
      if (posted.empty()) {
        WSleep(1);
        continue;
      }
      ASSERT_EQ(posted.size(), 1u);
      ASSERT_EQ(posted[0].code, kRunCodeFinished);
      WEventRec event{};
      event.kind = kEvtVIEvent;
      event.window = kRootWindow;
      event.SetI32(kVIEventCode, kRunCodeFinished);
      event.SetPtr(kVIEventObject, f.ds);
      ASSERT_EQ(ZRMainEventProc(&event, 0), 0);
    }
    ExpectIdle(f);
  }
  static void ExpectIdle(RunVIFixture &f) {
    EXPECT_EQ(f.State(), kVIStateIdle);
    EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
    EXPECT_EQ(f.Byte(ZR_DS_ABORTED), 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 0);
  }
};

TEST_F(WaitResetTest, TheDialogComesIntoViewOnlyAfterTheDelay) {
  Start("token139=1\n");
  const struct {
    const char *what;
    uInt32 step, endAt;
    bool inView;
  } cases[] = {{"the loop ends at once", 0, 0, false},
               {"the loop ends after 1000 ms", 100, 1000, false},
               {"the loop ends after 1500 ms", 100, 1500, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunVIFixture f(kVIStateIdle);
    ASSERT_NO_FATAL_FAILURE(RunUntilLooping(f));
    gNow = 5000;
    gStep = c.step;
    gEndAt = 5000 + c.endAt;
    SetWaitResetClock(TestClock);
    DlgScriptLoads(1);
    ASSERT_EQ(Reset(f.ds, 1), kErrNone);
    EXPECT_EQ(ResetListCount(), 0) << "every reset completed";
    const DialogRec *dlg = DlgScriptLastDialog();
    EXPECT_EQ(dlg->id, 2299);
    EXPECT_EQ(dlg->textControl, 53);
    EXPECT_EQ(std::string(dlg->text), "Resetting VI: ");
    EXPECT_TRUE(dlg->shown);
    EXPECT_GE(dlg->steps, 1);
    EXPECT_EQ(dlg->onScreen, c.inView);
    EXPECT_EQ(dlg->moves, c.inView ? 2 : 1) << "placed off screen first";
    if (c.inView) {
      EXPECT_GE(gNow - 5000, 1100u) << "the clock passed the delay before the dialog moved";
    }
    ASSERT_NO_FATAL_FAILURE(FinishOnMainThread(f));
  }
}

// The user-interface system runs only from the main thread's idle step: a
// VI started there reaches its reset point only when the wait runs that
// step.
TEST_F(WaitResetTest, WithoutTheDialogAVIOfTheUserInterfaceSystemStillEnds) {
  Start("token139=0\n");
  RunVIFixture f(kVIStateIdle);
  f.vi.execSystem = 0;
  f.procs[kProcDiagram] = looping_diagram;
  gLoopEnd = uintptr_t(zr_root_clump);
  __atomic_store_n(&gLoopMayEnd, 1, __ATOMIC_RELEASE);
  ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
  ASSERT_EQ(f.Queue(), ExecUIContext()->preq);
  const std::string out = CaptureDebugOutput([&] { ASSERT_EQ(Reset(f.ds, 1), kErrNone); });
  EXPECT_NE(out.find("could not load 2 button dialog in WaitReset()"), std::string::npos) << out;
  EXPECT_EQ(ResetListCount(), 0);
  // The run ended inside the wait, which handled its end too.
  EXPECT_TRUE(TakePostedRunCodes().empty());
  ExpectIdle(f);
}

// A reset that arrives after the run's last stage, while its end waits in
// the main thread's queue (a quit closing a VI that an abort just ended):
// nothing will run the marked elements again, so the wait handles the end
// itself and completes.
TEST_F(WaitResetTest, AResetAfterTheRunEndedCompletes) {
  Start("token139=1\n");
  RunVIFixture f(kVIStateIdle);
  ASSERT_NO_FATAL_FAILURE(RunUntilLooping(f));
  __atomic_store_n(&gLoopMayEnd, 1, __ATOMIC_RELEASE);
  ASSERT_EQ(Reset(f.ds, 0), kErrNone);
  for (int i = 0; i < 10000 && (WCountPendingEvents() == 0 || !ResetsComplete()); ++i) WSleep(1);
  ASSERT_EQ(WCountPendingEvents(), 1) << "the run's end waits in the queue";
  ASSERT_EQ(f.Byte(ZR_DS_RUN_STATE), 1);
  (void)CaptureDebugOutput([&] { ASSERT_EQ(Reset(f.ds, 1), kErrNone); });
  EXPECT_EQ(ResetListCount(), 0);
  EXPECT_TRUE(TakePostedRunCodes().empty()) << "the wait handled the run's end";
  ExpectIdle(f);
}

}  // namespace
