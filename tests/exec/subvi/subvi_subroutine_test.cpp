// Subroutine VIs (routines 443 and 444): the busy bit instead of a lock,
// the retry of a caller that found it set, and the skipped call whose
// outputs get their default values.
#include <cstring>

#include "tests/exec/exec_fixture.h"
#include "zr/fpdco.h"
#include "zr/subvi.h"

namespace {
struct Report {
  UPtr ds;
  int32 code, source, calls;
} gReport;
void RecordReport(UPtr ds, QE *, int32 code, int32 source) {
  gReport = {ds, code, source, gReport.calls + 1};
}

// A subroutine callee whose one indicator (connector 0, 32 bits) has the
// default value 42.
struct SubroutineCallee {
  TestDataSpace ds{1};
  VIEntryRec *record = DSEntryRecord(ds.bytes);
  FPDCO indicator = {};
  SubroutineCallee() {
    EXPECT_EQ(InitVIEntryRec(record, false, true), kErrNone);
    record->entry.dataSpace = ds.bytes;
    record->entry.index = 2;
    indicator.indicator = 1;
    indicator.connector = 0;
    indicator.copyProc = 3;
    indicator.dataSize = 4;
    indicator.dataOffset = 400;
    const int32 dflt = 42;
    std::memcpy(ds.bytes + 404, &dflt, 4);
    DSField<int32>(ds.bytes, ZR_DS_CONTROLLER_COUNT) = 1;
    DSField<FPDCO *>(ds.bytes, ZR_DS_CONTROLLERS) = &indicator;
  }
  ~SubroutineCallee() { DisposeVIEntryRec(record); }
  uInt16 BusyWord() { return *static_cast<uInt16 *>(record->waitList); }
};

struct SubroutineCaller {
  TestDataSpace ds{1};
  uInt32 params[9] = {};
  int32 output = -1;
  void *procs[20] = {};
  QE *qe = ds.Root();
  explicit SubroutineCaller(ExecCtx *ctx) {
    qe->params = params;
    qe->runningCtx = ctx;
    qe->code = 0x5000;
    params[ZR_PTAB_ENTRIES / 4] = uInt32(uintptr_t(&output));
    params[ZR_PTAB_SOURCE / 4] = 77;
    procs[8] = reinterpret_cast<void *>(RecordReport);
    DSField<void **>(ds.bytes, ZR_DS_PROC_TABLE) = procs;
  }
};

class SubroutineTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    ctx.tag = kTagECTX;
    ctx.system = ESysLookup(1, 1);
    ctx.preq = ESysPrEQ(ctx.system);
    gReport = {};
  }
  ExecCtx ctx = {};
};

TEST_F(SubroutineTest, AClaimRunsTheCalleeHereAndTheExitGivesTheThreadBack) {
  SubroutineCallee callee;
  SubroutineCaller a(&ctx);
  EXPECT_EQ(SubroutineEnter(a.qe, callee.record), kSubroutineClaimed);
  EXPECT_EQ(ctx.current, &callee.record->entry);
  EXPECT_EQ(callee.record->entry.runningCtx, &ctx);
  EXPECT_EQ(ctx.held, a.qe) << "the caller holds the thread";
  EXPECT_EQ(callee.record->caller, a.qe);
  EXPECT_EQ(callee.BusyWord() & 1, 1);
  EXPECT_EQ(SubroutineExit(callee.record), a.qe);
  EXPECT_EQ(ctx.current, a.qe);
  EXPECT_EQ(ctx.held, nullptr);
  EXPECT_EQ(callee.record->caller, nullptr);
  EXPECT_EQ(callee.BusyWord() & 1, 0);
}

TEST_F(SubroutineTest, ABusyCalleeParksTheCallerAndItsRetryRunsAtFullSpeed) {
  SubroutineCallee callee;
  SubroutineCaller a(&ctx), b(&ctx);
  ASSERT_EQ(SubroutineEnter(a.qe, callee.record), kSubroutineClaimed);
  EXPECT_EQ(SubroutineEnter(b.qe, callee.record), 0);
  EXPECT_EQ(b.qe->state, kQEStateWaiting);
  EXPECT_EQ(b.qe->aux, 0x5000u) << "its code address saved";
  EXPECT_EQ(b.qe->awaited, static_cast<void *>(callee.ds.bytes));
  EXPECT_EQ(callee.record->caller, a.qe);
  ASSERT_EQ(SubroutineExit(callee.record), a.qe);
  // The retry claims it, and the waiting state is cleared: the dispatch
  // loop would otherwise sleep before every later run of b.
  EXPECT_EQ(SubroutineEnter(b.qe, callee.record), kSubroutineClaimed);
  EXPECT_EQ(b.qe->state, 0);
  EXPECT_EQ(SubroutineExit(callee.record), b.qe);
}

TEST_F(SubroutineTest, ASkippableCallOfABusyCalleeGetsTheDefaultOutputs) {
  SubroutineCallee callee;
  SubroutineCaller a(&ctx), b(&ctx);
  ASSERT_EQ(SubroutineEnter(a.qe, callee.record), kSubroutineClaimed);
  b.params[ZR_PTAB_FLAGS / 4] = kCallSkipIfBusy;
  EXPECT_EQ(SubroutineEnter(b.qe, callee.record), kSubroutineSkipped);
  EXPECT_EQ(b.output, 42);
  EXPECT_EQ(b.qe->state, 0);
  EXPECT_EQ(callee.record->caller, a.qe);
  EXPECT_EQ(gReport.calls, 0);
  (void)SubroutineExit(callee.record);
}

TEST_F(SubroutineTest, ASkipThatCannotCopyReportsAndMarksTheCaller) {
  SubroutineCallee callee;
  callee.indicator.copyProc = 15;  // the code's own procedure, and there is no code
  SubroutineCaller a(&ctx), b(&ctx);
  b.params[ZR_PTAB_FLAGS / 4] = kCallSkipIfBusy;
  ASSERT_EQ(SubroutineEnter(a.qe, callee.record), kSubroutineClaimed);

  // The thread's held element is a's: it is marked, the skip answers -1,
  // and a's exit then answers null with a failed.
  EXPECT_EQ(SubroutineEnter(b.qe, callee.record), kSubroutineSkipped);
  EXPECT_EQ(a.qe->state, kQEStateMarked);
  EXPECT_EQ(gReport.calls, 1);
  EXPECT_EQ(gReport.ds, b.ds.bytes) << "reported through the caller's data space";
  EXPECT_EQ(gReport.source, 77);
  EXPECT_NE(gReport.code, 0);
  EXPECT_EQ(SubroutineExit(callee.record), nullptr);
  EXPECT_EQ(a.qe->state, kQEStateFailed);

  // Without a held element the caller itself fails and the answer is 0.
  SubroutineCaller c(&ctx);
  ASSERT_EQ(SubroutineEnter(c.qe, callee.record), kSubroutineClaimed);
  ctx.held = nullptr;
  EXPECT_EQ(SubroutineEnter(b.qe, callee.record), 0);
  EXPECT_EQ(b.qe->state, kQEStateFailed);
  EXPECT_EQ(gReport.calls, 2);
  (void)SubroutineExit(callee.record);
}
}  // namespace
