// Synchronous runs of a proxy caller's data space (RunVISynchronously and
// SynchGo): a thread outside the engine runs the VI's clumps itself, to the
// end of the run, and gets its context, yield mode and floating-point
// state back.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/exec/run/vi_run_fixture.h"
#include "ui/ui_internal.h"
#include "zr/ui_loop.h"
#include "zr/vi_entry_points.h"

namespace {
// x87 control words: the masks of the six exceptions are bits 0-5, the
// precision bits 8-9 (00 24-bit), the rounding bits 10-11 (10 up).
constexpr uInt16 kZeroDivideUnmaskedRoundingUp24Bit = 0x087B;
constexpr uInt16 kMaskedNearest24Bit = 0x007F;

uInt16 ControlWord() {
  uInt16 word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}
void LoadControlWord(uInt16 word) { __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(word)); }

// What each step of the VI saw.
struct Step {
  std::thread::id thread;
  int32 yieldMode;
  int32 wakeMode;
  int32 inExecContext;
};

// A proxy caller (VI kind 8) standing for a kind-2 VI whose diagram runs
// as two clumps: the first (entered through the proxy's start stage)
// continues in a second clump, which goes back to the root clump for the
// end stage. Each records the thread it runs on.
struct SynchronousScene {
  RunVIFixture proxy{kVIStateIdle, kVIKindProxyCaller};
  RunVIFixture callee{kVIStateIdle};
  SynchCallRec record = {0, 0};
  std::vector<Step> steps;
  uintptr_t rootClump = 0;
  bool changeFP = false;
  int32 recordActiveSeen = -1;

  SynchronousScene() {
    FillProxyVIProcs(proxy.ds);
    DSField<UPtr>(proxy.ds, ZR_DS_PROXIED) = callee.ds;
    DSField<SynchCallRec *>(proxy.ds, ZR_DS_SYNC_WAITER) = &record;
    callee.procs[kProcDiagram] = reinterpret_cast<void *>(resume_clump);
    gClumpResume = [this](QE *element, ExecCtx *) { return RunStep(element); };
  }
  ~SynchronousScene() { gClumpResume = nullptr; }

  uintptr_t RunStep(QE *element) {
    const ExecCtx *ctx = element->runningCtx;
    const int32 wake = WCurrentWakeMode();
    steps.push_back({std::this_thread::get_id(), ctx->yieldMode, wake, InExecContext()});
    recordActiveSeen = record.active;
    if (steps.size() == 1) {
      rootClump = element->code;
      if (changeFP) LoadControlWord(kZeroDivideUnmaskedRoundingUp24Bit);
      return uintptr_t(resume_clump);
    }
    return rootClump;
  }
};

class SynchronousRunTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start();
  }
};

TEST_F(SynchronousRunTest, AForeignThreadRunsEveryClumpOfTheVIOnItsOwnThreadToTheEnd) {
  // A loop that stopped when the root element's state byte was 0 would end
  // after the first clump: the state byte stays 0 through the whole run.
  const struct {
    const char *what;
    Bool32 keep;
    int32 yieldBefore;
    int32 yieldDuring;
  } cases[] = {{"yield mode cleared for the run", 0, 5, 0}, {"yield mode kept", 1, 5, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SynchronousScene scene;
    scene.changeFP = true;
    std::thread::id runner;
    MgErr result = -1;
    int32 yieldAfter = -1;
    uInt16 controlAfter = 0;
    std::thread foreign([&] {
      runner = std::this_thread::get_id();
      ExecCtx *ctx = GetOrMakeECtx();
      ASSERT_NE(ctx, nullptr);
      ctx->yieldMode = c.yieldBefore;
      result = RunVISynchronously(scene.proxy.ds, nullptr, c.keep);
      controlAfter = ControlWord();
      yieldAfter = ctx->yieldMode;
      MaybeReleaseExtraEC(1);
    });
    foreign.join();
    EXPECT_EQ(result, kErrNone);
    ASSERT_EQ(scene.steps.size(), 2u) << "both clumps ran";
    for (const Step &s : scene.steps) {
      EXPECT_EQ(s.thread, runner);
      EXPECT_EQ(s.yieldMode, c.yieldDuring);
    }
    EXPECT_EQ(scene.record.result, kSynchEndNormal) << "the end stage ran";
    EXPECT_EQ(scene.recordActiveSeen, 1);
    EXPECT_EQ(scene.record.active, 0);
    EXPECT_EQ(scene.proxy.Byte(ZR_DS_RUN_STATE), 0);
    EXPECT_EQ(scene.proxy.State(), kVIStateIdle);
    EXPECT_EQ(yieldAfter, c.yieldBefore);
    EXPECT_EQ(controlAfter, kMaskedNearest24Bit)
        << "exceptions masked and rounding to nearest; precision and the denormal mask as the VI left them";
  }
}

TEST_F(SynchronousRunTest, ABorrowedContextIsGivenBackWhenTheExtraSystemsRunShort) {
  // 119 extra contexts held elsewhere: the foreign thread's borrowed one is
  // the 120th, the point where borrowed contexts go back at once.
  const struct {
    const char *what;
    int32 heldElsewhere;
    bool givenBack;
  } cases[] = {{"plenty left: the thread keeps it", 0, false}, {"running short: given back", 119, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ExecCtx *> held;
    for (int32 i = 0; i < c.heldElsewhere; ++i) held.push_back(GetExtraEC(0));
    ASSERT_EQ(std::count(held.begin(), held.end(), nullptr), 0);
    SynchronousScene scene;
    ExecCtx *during = nullptr, *after = nullptr;
    std::thread foreign([&] {
      EXPECT_EQ(GetCurrentECtx(), nullptr);
      EXPECT_EQ(RunVISynchronously(scene.proxy.ds, nullptr, 0), kErrNone);
      during = scene.steps.empty() ? nullptr : scene.proxy.Root()->runningCtx;
      after = GetCurrentECtx();
      MaybeReleaseExtraEC(1);
    });
    foreign.join();
    ASSERT_EQ(scene.steps.size(), 2u);
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(during->group, kESysSameAsCallerGroup) << "an extra context was borrowed";
    EXPECT_EQ(after == nullptr, c.givenBack);
    for (ExecCtx *ctx : held) (void)ReleaseExtraEC(ctx);
  }
}

TEST_F(SynchronousRunTest, OnTheUserInterfaceContextTheMainLoopWakesQuicklyDuringTheRun) {
  SynchronousScene scene;
  ExecCtx *ui = ExecUIContext();
  QE outer = {};
  ui->held = &outer;
  const int32 wakeBefore = WSetWakeMode(kWakeModePostedMessage);
  EXPECT_EQ(RunVISynchronously(scene.proxy.ds, ui, 0), kErrNone);
  ASSERT_EQ(scene.steps.size(), 2u);
  for (const Step &s : scene.steps) {
    EXPECT_EQ(s.thread, std::this_thread::get_id());
    EXPECT_EQ(s.wakeMode, kWakeModeQuick);
    EXPECT_EQ(s.inExecContext, 1) << "the user-interface thread runs VI code";
  }
  EXPECT_EQ(WSetWakeMode(wakeBefore), kWakeModePostedMessage);
  EXPECT_EQ(InExecContext(), 0);
  EXPECT_EQ(ui->held, &outer) << "the element the context held is back";
  EXPECT_EQ(ui->awaited, nullptr);
  EXPECT_EQ(DSField<int32>(scene.proxy.ds, ZR_DS_SYSTEM_INDEX), 0) << "the VI's elements ran on the caller's system";
  ui->held = nullptr;
}

TEST_F(SynchronousRunTest, MissingPiecesAreRefusedWithoutTouchingTheContext) {
  SynchronousScene scene;
  DSField<SynchCallRec *>(scene.proxy.ds, ZR_DS_SYNC_WAITER) = nullptr;
  ExecCtx *ui = ExecUIContext();
  QE outer = {};
  ui->held = &outer;
  EXPECT_EQ(SynchGo(ui, scene.proxy.ds), 1) << "not a proxy caller";
  EXPECT_EQ(ui->held, &outer);
  EXPECT_TRUE(scene.steps.empty());
  ui->held = nullptr;
  EXPECT_EQ(RunVISynchronously(nullptr, ui, 0), kErrNotAClient);
}
}  // namespace
