// What the main thread does with the codes that runs post: the end of a
// top-level run, a suspending call, stale panel events (through the main
// event procedure); and priority propagation from a top-level VI to the
// subVIs it calls.
#include <string>
#include <thread>

#include "tests/exec/run/vi_run_fixture.h"
#include "tests/support/debug_capture.h"
#include "manager/memory/memory_fault.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/run_time_cleanup.h"
#include "zr/vi_refs.h"

namespace {

class RunOnUITest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=0\n");
    (void)TakePostedRunCodes();
  }
  // Posts code for the fixture's data space as a run would and lets the
  // main event procedure's handler take it.
  static void PostAndHandle(int32 code, RunVIFixture &f, QE *element) {
    ASSERT_EQ(PostRunCode(code, f.ds, intptr_t(element), 0), kErrNone);
    WEventRec event;
    ASSERT_TRUE(WGetNextEvent(&event));
    ASSERT_EQ(event.kind, kEvtVIEvent);
    EXPECT_TRUE(HandleRunCode(&event));
  }
};

TEST_F(RunOnUITest, APanelEventOfAnotherRunCountLeavesItsElementParked) {
  const struct {
    int32 code;
    uInt8 parkedState;
    bool stale;
  } cases[] = {{kRunCodeOpenPanel, 3, true}, {kRunCodeClosePanel, 4, true},
               {kRunCodeOpenPanel, 3, false}, {kRunCodeClosePanel, 4, false},
               {kRunCodeOpenPanel, 4, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.stale ? " stale" : ""));
    RunVIFixture f(kVIStateRunTopLevel);
    f.vi.fpHeap = nullptr;  // no panel to open or close
    QE *entry = f.Entry();
    entry->state = c.parkedState;
    entry->kind = kQEKindResetting;  // its panel is not opened
    ASSERT_EQ(PostRunCode(c.code, f.ds, intptr_t(entry), 0), kErrNone);
    if (c.stale) ++DSField<int32>(f.ds, ZR_DS_RUN_COUNT);  // a reset came in between
    WEventRec event;
    ASSERT_TRUE(WGetNextEvent(&event));
    (void)ZRMainEventProc(&event, 0);
    const bool serves = !c.stale && c.parkedState == (c.code == kRunCodeOpenPanel ? 3 : 4);
    EXPECT_EQ(entry->state, serves ? 1 : c.parkedState);
    PrEQ *queue = f.Queue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(TakeAll(queue).size(), serves ? 1u : 0u);
  }
}

TEST_F(RunOnUITest, AQueuedPanelEventOfAResettingElementIsConsumedByTheResetsCompletion) {
  RunVIFixture f(kVIStateRunTopLevel);
  QE *entry = f.Entry();
  entry->state = 3;
  entry->kind = kQEKindResetting;
  ASSERT_EQ(PostRunCode(kRunCodeOpenPanel, f.ds, intptr_t(entry), 0), kErrNone);
  EXPECT_TRUE(ResetsComplete()) << "nothing is on the reset list";
  EXPECT_EQ(entry->state, 1);
  EXPECT_EQ(TakeAll(f.Queue()), std::vector<QE *>{entry});
  EXPECT_TRUE(TakePostedRunCodes().empty()) << "the event was taken";
}

MgErr CountCleanup(UPtr argument) {
  ++*reinterpret_cast<int32 *>(argument);
  return kErrNone;
}

// On an execution thread a refused end of run is not the end: the root
// element moves to the user-interface queue (which takes no memory), and
// the main thread's next idle step runs the end again there. Posted then,
// the run ends as usual; refused again, it ends at once as aborted.
TEST_F(RunOnUITest, ARefusedEndOnAnExecutionThreadMovesToTheMainThread) {
  for (const bool refusedAgain : {false, true}) {
    SCOPED_TRACE(refusedAgain ? "refused on the main thread too" : "posted from the main thread");
    RunVIFixture f(kVIStateIdle);
    ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
    ASSERT_EQ(TakeAll(f.Queue()), std::vector<QE *>{f.Root()});
    f.Byte(ZR_DS_RUN_STATE) = 1;
    f.Root()->stage = 5;
    int32 count = 0, capacity = 0;
    WEventQueueStats(&count, &capacity);
    for (int32 i = count; i < capacity; ++i) ASSERT_EQ(PostRunCode(kRunCodePanelRunState, f.ds, 0, 4), kErrNone);

    // The end runs on a thread of a system of its own, its first
    // allocation there refused.
    ThEvent *done = nullptr;
    ASSERT_EQ(ThEventCreate(&done, nullptr, 0), kErrNone);
    uintptr_t next = 1;
    bool refused = false;
    gClumpStep = [&](QE *, ExecCtx *ctx) -> int32 {
      f.Root()->runningCtx = ctx;
      MemFaultArm(1);
      next = NormalVIRunProc(f.ds, f.Root());
      refused = MemFaultDisarm();
      ThEventSignal(done);
      return 0;
    };
    TestDataSpace stepper(1);
    const int32 system = StartNewExtraESystem();
    ASSERT_NE(system, -1);
    EnqPrRunQ(system, WithCode(stepper.Root(), stepping_clump));
    // A wait on the main thread also ends for the main loop's wakes.
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) ended = ThEventWaitTimed(done, 100);
    EXPECT_EQ(StopExtraESystem(system), 0);
    gClumpStep = nullptr;
    ThEventDestroy(done);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(refused);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(f.State(), kVIStateRunTopLevel) << "not ended on the execution thread";
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 1);

    // The main thread's idle step runs the user-interface queue.
    ExecCtx *ui = ExecUIContext();
    ASSERT_NE(ui->preq->main->count, 0);
    if (refusedAgain) MemFaultArm(1);
    const int32 saved = SetInUIExec(1);
    (void)RunExecQ(ui, 0);
    SetInUIExec(saved);
    if (refusedAgain) {
      EXPECT_TRUE(MemFaultDisarm());
    }
    bool finishedPosted = false;
    for (const PostedRunCode &posted : TakePostedRunCodes()) {
      if (posted.code != kRunCodeFinished) continue;
      finishedPosted = true;
      VIFinishedOnUI(static_cast<UPtr>(posted.object));
    }
    EXPECT_EQ(finishedPosted, !refusedAgain);
    EXPECT_EQ(f.State(), kVIStateIdle);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 0);
    EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
    EXPECT_EQ(f.Byte(ZR_DS_ABORTED), 0);
  }
}

// Procedures registered to run after a reset run when the run ends
// aborted, before the run's end procedures, and only then; the others
// run at every end.
TEST_F(RunOnUITest, AnAbortedEndRunsWhatWasRegisteredForAReset) {
  for (const bool aborted : {false, true}) {
    SCOPED_TRACE(aborted ? "aborted" : "normal end");
    RunVIFixture f(kVIStateIdle);
    ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
    ASSERT_EQ(TakeAll(f.Queue()), std::vector<QE *>{f.Root()});
    int32 atEnd = 0, afterReset = 0, notFromTop = 0;
    ExecCtx *ui = ExecUIContext();
    ui->current = f.Root();  // registered from inside the top-level VI's own code
    ASSERT_EQ(RTSetCleanupProc(CountCleanup, reinterpret_cast<UPtr>(&atEnd), kCleanupOnVIFinish), 1);
    ASSERT_EQ(RTSetCleanupProc(CountCleanup, reinterpret_cast<UPtr>(&afterReset), kCleanupAfterReset), 1);
    EXPECT_EQ(RTSetCleanupProc(CountCleanup, reinterpret_cast<UPtr>(&notFromTop), kCleanupAfterResetIfNotTop), 0)
        << "refused from the top-level VI's own code";
    ui->current = nullptr;
    f.Byte(ZR_DS_RUN_STATE) = 1;
    f.Byte(ZR_DS_ABORTED) = aborted ? 1 : 0;

    PostAndHandle(kRunCodeFinished, f, f.Root());
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(afterReset, aborted ? 1 : 0);
    EXPECT_EQ(notFromTop, 0);
    EXPECT_EQ(f.Byte(ZR_DS_ABORTED), 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 0);
    RTRunDataSpaceCleanupProcs(f.ds);  // what a normal end left goes with the data space
    EXPECT_EQ(afterReset, 1);
  }
}

// The end of a run clears the note that a VI ran once no VI runs as a
// top-level VI any more, so the main loop stops expecting VI work.
TEST_F(RunOnUITest, TheLastTopLevelRunToEndClearsTheNoteThatAVIRan) {
  RunVIFixture other(kVIStateIdle);
  AddToTestSet(&other.vi);
  const struct {
    int32 otherState;
    bool otherRuns;
  } cases[] = {{kVIStateRunTopLevel, true}, {kVIStateRunTopLevel | kVIStateReserved, true}, {kVIStateIdle, false}};
  for (const auto &c : cases) {
    const bool otherRuns = c.otherRuns;
    SCOPED_TRACE("the other VI in state " + std::to_string(c.otherState));
    other.vi.execState = c.otherState;
    RunVIFixture f(kVIStateIdle);
    ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
    ASSERT_EQ(TakeAll(f.Queue()), std::vector<QE *>{f.Root()});
    EXPECT_TRUE(AnyVIHasRun());
    f.Byte(ZR_DS_RUN_STATE) = 1;
    PostAndHandle(kRunCodeFinished, f, f.Root());
    EXPECT_EQ(f.State(), kVIStateIdle);
    EXPECT_EQ(AnyVIHasRun(), otherRuns);
  }
  EXPECT_TRUE(RemoveFromTestSet(&other.vi));
}

// The end of a run whose code 6 the main thread's full event queue
// refuses (its growth fails) would leave the VI running with its
// reservations held, waiting for an event that never comes: the run ends
// at once as aborted instead, and the refusal is reported.
TEST_F(RunOnUITest, ARunWhoseEndCannotBePostedEndsAsAborted) {
  RunVIFixture f(kVIStateIdle);
  ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
  ASSERT_EQ(TakeAll(f.Queue()), std::vector<QE *>{f.Root()});
  ASSERT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 1);
  int32 cleanups = 0;
  ExecCtx *ui = ExecUIContext();
  ui->current = f.Root();
  ASSERT_EQ(RTSetCleanupProc(CountCleanup, reinterpret_cast<UPtr>(&cleanups), kCleanupOnVIFinish), 1);
  ui->current = nullptr;
  f.Byte(ZR_DS_RUN_STATE) = 1;
  f.Root()->stage = 5;  // the diagram returned: the end of the top-level run
  f.Root()->runningCtx = ui;
  int32 count = 0, capacity = 0;
  WEventQueueStats(&count, &capacity);
  for (int32 i = count; i < capacity; ++i) ASSERT_EQ(PostRunCode(kRunCodePanelRunState, f.ds, 0, 4), kErrNone);

  uintptr_t next = 1;
  MemFaultArm(1);
  const std::string out = CaptureDebugOutput([&] { next = NormalVIRunProc(f.ds, f.Root()); });
  EXPECT_TRUE(MemFaultDisarm()) << "the queue's growth was refused";
  EXPECT_EQ(next, 0u);
  EXPECT_NE(out.find("could not be posted"), std::string::npos) << out;
  EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
  EXPECT_EQ(f.Byte(ZR_DS_ABORTED), 0) << "the aborted end was taken";
  EXPECT_EQ(f.State(), kVIStateIdle);
  EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 0);
  EXPECT_EQ(cleanups, 1);
  for (const PostedRunCode &posted : TakePostedRunCodes()) EXPECT_NE(posted.code, kRunCodeFinished);
}

TEST_F(RunOnUITest, TheEndOfARunMakesTheVIIdleUnreservedAndCleansUp) {
  const struct {
    const char *what;
    bool aborted, pauseButton, startsOver;
  } cases[] = {{"a normal end", false, false, false},
               {"an aborted run", true, false, false},
               {"aborted with the pause button down", true, true, false},
               {"a normal end with the pause button down", false, true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunVIFixture f(kVIStateIdle);
    ASSERT_EQ(RunVI(f.ds, 0, 0), kErrNone);
    ASSERT_EQ(TakeAll(f.Queue()), std::vector<QE *>{f.Root()});
    ASSERT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 1);
    int32 cleanups = 0;
    ExecCtx *ui = ExecUIContext();
    ui->current = f.Root();  // registered from inside the VI's code
    ASSERT_EQ(RTSetCleanupProc(CountCleanup, reinterpret_cast<UPtr>(&cleanups), kCleanupOnVIFinish), 1);
    ui->current = nullptr;
    f.Byte(ZR_DS_RUN_STATE) = 1;
    f.Byte(ZR_DS_ABORTED) = c.aborted ? 1 : 0;
    if (c.pauseButton) f.vi.instrState |= kInstrPaused;

    PostAndHandle(kRunCodeFinished, f, f.Root());
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(f.Byte(ZR_DS_ABORTED), 0);
    if (c.startsOver) {
      EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 8);
      EXPECT_EQ(f.State(), kVIStateRunTopLevel);
      EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 1);
      EXPECT_EQ(TakeAll(f.Queue()), std::vector<QE *>{f.Root()});
    } else {
      EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
      EXPECT_EQ(f.State(), kVIStateIdle);
      EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), 0);
      EXPECT_EQ(f.vi.instrState & kInstrPaused, 0u);
      EXPECT_TRUE(TakeAll(f.Queue()).empty());
    }
  }
}

TEST_F(RunOnUITest, ARunReservesItsSubVIsAndItsEndReleasesThem) {
  RunVIFixture top(kVIStateIdle);
  VI sub, subsub;
  sub.execState = subsub.execState = kVIStateIdle;
  ASSERT_EQ(top.vi.subVIs.Insert(&sub, 0), kErrNone);
  ASSERT_EQ(sub.subVIs.Insert(&subsub, 0), kErrNone);
  ASSERT_EQ(RunVI(top.ds, 0, 0), kErrNone);
  EXPECT_EQ(sub.reservations, 1);
  EXPECT_EQ(subsub.reservations, 1);
  EXPECT_EQ(sub.execState & 0xF, kVIStateIdle | kVIStateReserved);
  (void)TakeAll(top.Queue());
  top.Byte(ZR_DS_RUN_STATE) = 1;
  PostAndHandle(kRunCodeFinished, top, top.Root());
  EXPECT_EQ(sub.reservations, 0);
  EXPECT_EQ(subsub.reservations, 0);
  EXPECT_EQ(sub.execState & 0xF, kVIStateIdle);
  EXPECT_EQ(subsub.execState & 0xF, kVIStateIdle);
  (void)top.vi.subVIs.RemoveAt(0);
  (void)sub.subVIs.RemoveAt(0);
}

TEST_F(RunOnUITest, ASuspendingCallPausesUnlessAResetMetIt) {
  const struct {
    const char *what;
    uInt8 entryKind, withoutElement;
    int32 result;
    uInt8 entryState, pendingBreak;
    int32 stateAfter, runCountAfter;
  } cases[] = {{"no reset", 0, 0, 1, 0, 1, kVIStateSuspended, 1},
               {"a reset by an element", 1, 0, 0, 2, 0, kVIStateResuming, 0},
               {"a reset without an element", 1, 1, 1, 0, 1, kVIStateSuspended, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunVIFixture f(kVIStateRunning);
    QE table[2] = {};
    table[0].kind = table[1].kind = kQEKindResetting;
    DSField<QE *>(f.ds, ZR_DS_ELEMENTS) = table;
    DSField<int32>(f.ds, ZR_DS_ELEMENT_COUNT) = 2;
    f.Entry()->kind = c.entryKind;
    f.Entry()->state = 9;
    f.Byte(ZR_DS_RESET_WITHOUT_ELEMENT) = c.withoutElement;
    EXPECT_EQ(PauseOnUI(f.ds), c.result);
    EXPECT_EQ(table[0].kind, 0);
    EXPECT_EQ(table[1].kind, 0);
    EXPECT_EQ(f.Entry()->state, c.entryKind ? c.entryState : 9);
    EXPECT_EQ(f.Entry()->kind, c.result == 1 ? 0 : c.entryKind);
    EXPECT_EQ(f.Byte(ZR_DS_PENDING_BREAK), c.pendingBreak);
    EXPECT_EQ(f.State(), c.stateAfter);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RUN_COUNT), c.runCountAfter);
    DSField<QE *>(f.ds, ZR_DS_ELEMENTS) = nullptr;
    DSField<int32>(f.ds, ZR_DS_ELEMENT_COUNT) = 0;
  }
}

// A report for the run before the current one is shown, but only the
// current run is reset.
TEST_F(RunOnUITest, AnErrorReportShowsAnAlertAndResetsTheRunItBelongsTo) {
  const struct {
    int32 countDelta;  // run count now minus the event's
    bool reported;
    bool reset;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {-1, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.countDelta);
    RunVIFixture f(kVIStateRunTopLevel);
    f.Byte(ZR_DS_RUN_STATE) = 1;
    DSField<int32>(f.ds, ZR_DS_RUN_COUNT) = 10 + c.countDelta;
    const std::string out = CaptureDebugOutput([&] { ReportRunErrorOnUI(f.ds, nullptr, 7, 0, 10); });
    EXPECT_EQ(out.find("with error 7") != std::string::npos, c.reported) << out;
    EXPECT_EQ(f.Root()->kind, c.reset ? kQEKindResetting : 0);
  }
}

// Code 22 destroys the VI reference it names once that reference is
// marked closing and no call uses it; a stale id does nothing.
int32 gRefsClosed;
MgErr CountClose(ZRVIRef *ref) {
  ++gRefsClosed;
  ZRVIRefUnregister(ref);
  return kErrNone;
}
constexpr ZRVIRefOps kCountingRefOps = {CountClose};

TEST_F(RunOnUITest, Code22DestroysAVIReferenceMarkedClosing) {
  ASSERT_EQ(InitVIRefs(), kErrNone);
  const struct {
    const char *what;
    uInt32 flags;
    int32 useCount;
    bool stale;
    bool destroyed;
  } cases[] = {
      {"marked closing", kVIRefClosing, 0, false, true},
      {"not marked closing", 0, 0, false, false},
      {"a call still uses it", kVIRefClosing, 1, false, false},
      {"already gone", kVIRefClosing, 0, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ZRVIRef ref{&kCountingRefOps, c.flags, 0, c.useCount, nullptr};
    ASSERT_EQ(ZRVIRefRegister(&ref), kErrNone);
    const uInt32 id = ref.id;
    if (c.stale) ZRVIRefUnregister(&ref);
    gRefsClosed = 0;
    ASSERT_EQ(WPostVIEvent(kRootWindow, kRunCodeDestroyVIRef, reinterpret_cast<void *>(uintptr_t(id)), 0, 0, 0),
              kErrNone);
    WEventRec event;
    ASSERT_TRUE(WGetNextEvent(&event));
    EXPECT_TRUE(HandleRunCode(&event));
    EXPECT_EQ(gRefsClosed, c.destroyed ? 1 : 0);
    EXPECT_EQ(ResolveVIRef(id) == nullptr, c.destroyed || c.stale);
    if (ref.id) ZRVIRefUnregister(&ref);
  }
  FinishVIRefs();
}

// A panel shows a subVI call at once on the main thread; an execution
// thread posts code 9 for it. The shown-as-running byte follows at once
// either way.
TEST_F(RunOnUITest, APanelRunStateChangesAtOnceOnlyOnTheMainThread) {
  const struct {
    const char *what;
    bool mainThread;
    int32 type;
    uInt8 shown;
  } cases[] = {
      {"entry on the main thread", true, 8, 1},
      {"exit on the main thread", true, 4, 0},
      {"entry on another thread", false, 8, 1},
      {"exit on another thread", false, 4, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunVIFixture f(kVIStateRunTopLevel, kVIKindSubVI);
    f.Byte(ZR_DS_SHOWN_AS_RUNNING) = c.type == 8 ? 0 : 1;
    const auto update = [&] { UpdatePanelRunState(nullptr, &f.vi, c.type, f.ds); };
    if (c.mainThread) {
      update();
    } else {
      std::thread other(update);
      other.join();
    }
    EXPECT_EQ(f.Byte(ZR_DS_SHOWN_AS_RUNNING), c.shown);
    const std::vector<PostedRunCode> posted = TakePostedRunCodes();
    ASSERT_EQ(posted.size(), c.mainThread ? 0u : 1u);
    if (!c.mainThread) {
      EXPECT_EQ(posted[0].code, kRunCodePanelRunState);
      EXPECT_EQ(posted[0].object, &f.vi) << "first the VI";
      EXPECT_EQ(posted[0].flag, c.type);
    }
  }
}

class PropagatePriorityTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
  }
};

bool ThreadsStarted(int32 priority) {
  PrEQ *preq = ESysPrEQ(ESysLookup(priority, 1));
  return preq && preq->threads > 0 && preq->contexts && preq->contexts[0] && preq->contexts[0]->thread;
}

TEST_F(PropagatePriorityTest, CalleesRunAtTheirHighestCallersPriorityAndItsThreadsStart) {
  RunVIFixture top(kVIStateIdle);
  RunVIFixture sub(kVIStateIdle, kVIKindSubVI);
  RunVIFixture low(kVIStateIdle, kVIKindSubVI);  // called by sub
  top.vi.priority = 3;
  sub.vi.priority = 1;
  low.vi.priority = 0;
  ASSERT_EQ(top.vi.subVIs.Insert(&sub.vi, 0), kErrNone);
  ASSERT_EQ(sub.vi.callers.Insert(&top.vi, 0), kErrNone);
  ASSERT_EQ(sub.vi.subVIs.Insert(&low.vi, 0), kErrNone);
  ASSERT_EQ(low.vi.callers.Insert(&sub.vi, 0), kErrNone);
  ASSERT_FALSE(ThreadsStarted(3));
  top.Byte(ZR_DS_PRIORITY) = 0;

  PropagatePriority(&top.vi);
  EXPECT_EQ(top.Byte(ZR_DS_START_PRIORITY), 3);
  EXPECT_EQ(top.Byte(ZR_DS_PRIORITY), 3);
  EXPECT_EQ(sub.Byte(ZR_DS_START_PRIORITY), 1);
  EXPECT_EQ(sub.Byte(ZR_DS_PRIORITY), 3) << "raised to its caller's";
  EXPECT_EQ(low.Byte(ZR_DS_PRIORITY), 3) << "and on down the chain";
  EXPECT_EQ(DSField<int32>(sub.ds, ZR_DS_SYSTEM_INDEX), ESysLookup(3, 1));
  EXPECT_NE(DSField<const int32 *>(sub.ds, ZR_DS_LOOKUP_ROW), nullptr);
  EXPECT_EQ(DSField<const int32 *>(sub.ds, ZR_DS_LOOKUP_ROW)[1], ESysLookup(3, 1)) << "the row of priority 3";
  EXPECT_TRUE(ThreadsStarted(3));

  // From a VI that is not top level nothing propagates.
  top.vi.priority = 4;
  top.vi.kind = kVIKindSubVI;
  PropagatePriority(&top.vi);
  EXPECT_EQ(top.Byte(ZR_DS_START_PRIORITY), 3);
  EXPECT_EQ(sub.Byte(ZR_DS_PRIORITY), 3);
  top.vi.kind = kVIKindTopLevel;

  (void)top.vi.subVIs.RemoveAt(0);
  (void)sub.vi.callers.RemoveAt(0);
  (void)sub.vi.subVIs.RemoveAt(0);
  (void)low.vi.callers.RemoveAt(0);
}

}  // namespace
