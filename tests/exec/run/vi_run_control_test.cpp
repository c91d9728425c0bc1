// The run command, abort, reset and the pause button by the VI's execution
// state: what each answers, the state it leaves and whether the root
// element was started, reset or left alone.
#include <string>

#include "tests/exec/run/vi_run_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/editor.h"

namespace {

// Runs the engine without execution threads, so a test can read what a command did from the
// fixture's queue, its VI state and the reset list before anything executes.
class RunControlTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=0\n");  // no execution threads: started roots stay queued
    DlgScriptReset();
  }
  // Whether the root element was queued; the queue is emptied.
  static bool RootQueued(RunVIFixture &f) {
    // A VI without a queue counts as not queued, so refused runs can be checked the same way as
    // started ones.
    PrEQ *queue = f.Queue();
    if (!queue) return false;
    // Taking the elements empties the queue, so a second call for the same start would answer
    // false. A duplicate or an extra element also answers false.
    const std::vector<QE *> queued = TakeAll(queue);
    return queued.size() == 1 && queued[0] == f.Root();
  }
};

// Only states 1, 5 and 13 start, and each moves on by one: 1 to 2, 5 to 6, 13 to 14. State 0 is
// refused with 1003, the other rows with 1000, and a refusal leaves the state as it was.
TEST_F(RunControlTest, TheRunCommandByState) {
  const struct {
    int32 state;
    Bool32 continueFlag;
    MgErr expected;
    int32 stateAfter;
    bool started;
  } cases[] = {
      {0, 0, 1003, 0, false},  {1, 0, 0, 2, true},        {2, 0, 1000, 2, false},  {3, 0, 1000, 3, false},
      {4, 0, 1000, 4, false},  {5, 0, 0, 6, true},        {6, 0, 1000, 6, false},  {7, 0, 1000, 7, false},
      {8, 0, 1000, 8, false},  {9, 0, 1000, 9, false},    {10, 0, 1000, 10, false}, {12, 0, 1000, 12, false},
      {13, 0, 0, 14, true},    {14, 0, 1000, 14, false},  {15, 0, 1000, 15, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    RunVIFixture f(c.state);
    EXPECT_EQ(RunVI(f.ds, c.continueFlag, 0), c.expected);
    EXPECT_EQ(f.State(), c.stateAfter);
    EXPECT_EQ(RootQueued(f), c.started);
    // A start leaves 8 in the run-state byte and takes one reservation; a refusal must leave both
    // at zero, or the VI would look reserved without a run.
    EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), c.started ? 8 : 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESERVATIONS), c.started ? 1 : 0);
    if (c.started) {
      EXPECT_EQ(f.Root()->code, uintptr_t(zr_root_clump)) << "go entered the root clump";
      EXPECT_EQ(f.Root()->params, f.params);
      // The offset counts bytes while the table is an array of 32-bit words, hence the division by
      // 4.
      EXPECT_EQ(f.params[ZR_PTAB_FLAGS / 4], 0u);
    }
  }
}

// Every row begins in the idle state, from which a top-level VI would start, so the refusal comes
// from what the row changes.
TEST_F(RunControlTest, TheRunCommandRefusesWhatTheVISays) {
  const struct {
    const char *what;
    uInt32 instrState, viFlags, viFlags2;
    bool panel, params;
    int32 mode;
    MgErr expected;
    const char *printed;
  } cases[] = {
      {"a pause-decision bit", 0x400000, 0, 0, true, true, 0, 1000, nullptr},
      {"a panel-data decision", 0x800, 0, 0, true, true, 0, 1000, nullptr},
      {"a subroutine VI", 0, 0x20000, 0, true, true, 0, 1035, nullptr},
      {"no panel heap", 0, 0, 0, false, true, 0, 1001, "fpHeap not open"},
      {"a VI for a target in mode 1", 0, 0, 0x4000000, true, true, 1, 1003, nullptr},
      {"no parameter table", 0, 0, 0, true, false, 0, 1000, "had not been compiled correctly"},
      {"no runnable code", 0, 0x10000, 0, true, true, 0, 1, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunVIFixture f(kVIStateIdle);
    f.vi.instrState = c.instrState;
    f.vi.viFlags = c.viFlags;
    f.vi.viFlags2 = c.viFlags2;
    if (!c.panel) f.vi.fpHeap = nullptr;
    if (!c.params) DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE) = nullptr;
    MgErr err = kErrNone;
    const std::string out = CaptureDebugOutput([&] { err = RunVI(f.ds, 0, c.mode); });
    EXPECT_EQ(err, c.expected);
    // Rows without a text do not check the output at all; they do not claim that nothing was
    // printed.
    if (c.printed) {
      EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    }
    EXPECT_FALSE(RootQueued(f));
    EXPECT_EQ(f.State(), kVIStateIdle);
  }
}

TEST_F(RunControlTest, OnlyTopLevelKindsStart) {
  for (int16 kind : {kVIKindTopLevel, kVIKindTopLevelAlt, kVIKindSubVI, kVIKindControl, kVIKindOther}) {
    SCOPED_TRACE(kind);
    RunVIFixture f(kVIStateIdle, kind);
    const bool topLevel = kind == kVIKindTopLevel || kind == kVIKindTopLevelAlt;
    // Other kinds get 1035, the same answer as a subroutine VI in the test above.
    EXPECT_EQ(RunVI(f.ds, 0, 0), topLevel ? kErrNone : 1035);
    EXPECT_EQ(RootQueued(f), topLevel);
  }
}

// With the continue flag set, the entry element is queued instead of the root. Its code becomes
// the code word plus the layout's retry offset: 0x10000 + 0x40 = 0x10040.
TEST_F(RunControlTest, ContinuingASuspendedVIRetriesItsEntryElement) {
  RunVIFixture f(kVIStateSuspended);
  DSLayout(f.ds)[kLayoutRetry] = 0x40;
  DSField<uintptr_t>(f.ds, ZR_DS_CODE_WORD) = 0x10000;
  // Leftovers of the suspended run, set to nonzero values so that the checks below show they are
  // cleared before the element is queued again.
  f.Entry()->state = 3;
  f.Entry()->fireCount = 5;
  EXPECT_EQ(RunVI(f.ds, 1, 0), kErrNone);
  EXPECT_EQ(f.State(), kVIStateRetrying);
  EXPECT_EQ(f.Entry()->code, 0x10040u);
  EXPECT_EQ(f.Entry()->state, 0);
  EXPECT_EQ(f.Entry()->fireCount, 0);
  PrEQ *queue = f.Queue();
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(TakeAll(queue), std::vector<QE *>{f.Entry()});
}

// An abort is accepted in states 2, 6, 9 and 14 and puts the data space on the reset list; the
// other rows answer 1000 and leave it off.
TEST_F(RunControlTest, AbortByState) {
  const struct {
    int32 state;
    MgErr expected;
    bool reset;
  } cases[] = {{0, 1000, false}, {1, 1000, false}, {2, 0, true},     {3, 1000, false}, {5, 1000, false},
               {6, 0, true},      {7, 1000, false}, {9, 0, true},     {12, 1000, false}, {14, 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    RunVIFixture f(c.state);
    // The byte has to be nonzero for a reset to take hold in a state such as 2: ResetByState shows
    // that state 2 with a zero byte resets nothing.
    f.Byte(ZR_DS_RUN_STATE) = 1;
    EXPECT_EQ(AbortVI(f.ds, 0), c.expected);
    EXPECT_EQ(ResetListContains(f.ds), c.reset);
  }
}

// Reset answers kErrNone in every row, so the outcome has to be read from the elements and the
// reset list. State 2 needs a nonzero run-state byte, while state 9 is reset as a whole even with
// a zero one. In state 0 a leftover byte of 8 passes silently for a top-level VI but warns for a
// subVI.
TEST_F(RunControlTest, ResetByState) {
  const struct {
    int32 state;
    int16 kind;
    uInt8 runState;
    const char *expectation;  // "root", "whole", "none"
    bool warns;
  } cases[] = {
      {2, kVIKindTopLevel, 1, "root", false},   {6, kVIKindTopLevel, 1, "root", false},
      {14, kVIKindTopLevel, 1, "root", false},  {2, kVIKindTopLevel, 0, "none", false},
      {9, kVIKindTopLevel, 0, "whole", false},  {1, kVIKindTopLevel, 1, "none", false},
      {5, kVIKindTopLevel, 1, "none", false},   {13, kVIKindTopLevel, 1, "none", false},
      {3, kVIKindTopLevel, 1, "none", true},    {7, kVIKindTopLevel, 1, "none", true},
      {0, kVIKindTopLevel, 8, "none", false},   {0, kVIKindProxyCaller, 1, "none", false},
      {0, kVIKindSubVI, 8, "none", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " kind " + std::to_string(c.kind));
    RunVIFixture f(c.state, c.kind);
    f.Byte(ZR_DS_RUN_STATE) = c.runState;
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(Reset(f.ds, 0), kErrNone); });
    const std::string expectation = c.expectation;
    // A "root" reset marks the root element and a "whole" reset marks the entry element instead;
    // the other element's kind stays 0.
    EXPECT_EQ(f.Root()->kind, expectation == "root" ? kQEKindResetting : 0);
    EXPECT_EQ(f.Entry()->kind, expectation == "whole" ? kQEKindResetting : 0);
    EXPECT_EQ(ResetListContains(f.ds), expectation != "none");
    EXPECT_EQ(out.find("unexpected eState in reset") != std::string::npos, c.warns) << out;
    // Rows that do reset may print other lines; complete silence is required only where nothing is
    // reset and no warning is due.
    if (expectation == "none" && !c.warns) {
      EXPECT_EQ(out, "") << "nothing printed";
    }
  }
}

// In states 1, 5 and 13 the button both sets the pause bit and starts the VI. In state 2 it only
// flips the bit. Releasing it in state 7 queues the entry element and moves to 12, and in state 9
// it aborts.
TEST_F(RunControlTest, ThePauseButtonByState) {
  const struct {
    int32 state;
    bool paused;
    bool pausedAfter;
    int32 stateAfter;
    const char *effect;  // "start", "resume", "abort", "none"
  } cases[] = {
      {0, false, false, 0, "none"},   {4, true, true, 4, "none"},       {1, false, true, 2, "start"},
      {5, false, true, 6, "start"},   {13, false, true, 14, "start"},   {2, false, true, 2, "none"},
      {2, true, false, 2, "none"},    {6, true, false, 6, "none"},      {14, false, true, 14, "none"},
      {7, true, false, 12, "resume"}, {9, true, false, 9, "abort"},     {3, true, false, 3, "none"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + (c.paused ? " paused" : ""));
    RunVIFixture f(c.state);
    if (c.paused) f.vi.instrState |= kInstrPaused;
    f.Byte(ZR_DS_RUN_STATE) = c.state == 9 ? 1 : 0;
    DSField<uintptr_t>(f.ds, ZR_DS_CODE_WORD) = 0x10000;
    EXPECT_EQ(PauseVIByManager(&f.vi), kErrNone);
    EXPECT_EQ((f.vi.instrState & kInstrPaused) != 0, c.pausedAfter);
    EXPECT_EQ(f.State(), c.stateAfter);
    const std::string effect = c.effect;
    // The queue is taken once and compared twice, because a second TakeAll would find it empty. A
    // missing queue becomes an empty list, which matches neither effect.
    const std::vector<QE *> queued = f.Queue() ? TakeAll(f.Queue()) : std::vector<QE *>{};
    EXPECT_EQ(queued == std::vector<QE *>{f.Root()}, effect == "start");
    EXPECT_EQ(queued == std::vector<QE *>{f.Entry()}, effect == "resume");
    EXPECT_EQ(ResetListContains(f.ds), effect == "abort");
  }
}

TEST_F(RunControlTest, BusyStates) {
  for (int32 state = 0; state < 16; ++state) {
    // The loop also covers state 11, which the tables above leave out. States 6 and 14 are not
    // busy, although an abort accepts them.
    VI vi;
    vi.execState = state;
    EXPECT_EQ(IsVIBusy(&vi), state == 2 || state == 7 || state == 9 || state == 12) << state;
  }
}

}  // namespace
