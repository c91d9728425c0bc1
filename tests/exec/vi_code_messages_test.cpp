// The code messages into a data space's procedure table: a VI without
// runnable code refuses every one (Go, Retry, Resume and Reset with their
// warnings, the others with 2), a missing table or entry answers 1, and
// the initialising messages fill the table and the data space's
// priorities.
#include <functional>
#include <string>

#include "tests/exec/vi_run_fixture.h"
#include "tests/support/debug_capture.h"

namespace {

// Sends code messages to a fixture VI whose procedure table holds recording functions, so a test
// sees whether a message reached its entry, for which data space, and what it answered. The
// compile-bad flag in the VI's flags decides between refusal and call, and a null entry or table
// pointer gives the missing cases. The recorders write to file-level variables that outlive a
// test, so a test resets them before the message it measures. Warnings are read from captured
// debug output.
class CodeMessagesTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=0\n");
  }
};

// Entries that record their calls.
int32 gCalls;
UPtr gLastDs;
MgErr CountingEntry(UPtr ds) {
  ++gCalls;
  gLastDs = ds;
  // 9 differs from the answers 0, 1 and 2 that the messages give themselves, so an entry's result
  // cannot be mistaken for a refusal.
  return 9;
}
void CountingVoidEntry(UPtr ds) { (void)CountingEntry(ds); }
QE *CountingElementEntry(UPtr ds) {
  (void)CountingEntry(ds);
  return &DSEntryRecord(ds)->entry;
}
// This entry receives the element's record instead of the data space, so the data space is looked
// up from it and gLastDs can be compared in the same way as for the other entries.
int32 CountingReset(QE *, VIEntryRec *record) { return CountingEntry(VIEntryDataSpace(record)); }

TEST_F(CodeMessagesTest, WithoutRunnableCodeEveryMessageRefuses) {
  const struct {
    const char *what;
    int32 entry;
    void *procedure;
    // Messages of different shapes are brought to one result: those without a result report
    // kErrNone, and those returning an element report 99 if it is not null. A refused Retry or
    // Resume therefore shows as kErrNone, and its warning tells that it was refused.
    std::function<MgErr(RunVIFixture &)> send;
    const char *warning;  // for the messages without a result
  } cases[] = {
      {"go", kProcGo, reinterpret_cast<void *>(CountingVoidEntry),
       [](RunVIFixture &f) { CodeGoMsg(f.ds, f.Root()); return kErrNone; }, "compileBadMask set in CodeGoMsg"},
      {"retry", kProcRetry, reinterpret_cast<void *>(CountingElementEntry),
       [](RunVIFixture &f) { return CodeRetryMsg(f.ds, f.Entry()) ? 99 : kErrNone; },
       "compileBadMask set in CodeRetryMsg"},
      {"resume", kProcResume, reinterpret_cast<void *>(CountingElementEntry),
       [](RunVIFixture &f) { return CodeResumeMsg(f.ds, f.Entry()) ? 99 : kErrNone; },
       "compileBadMask set in CodeResumeMsg"},
      {"reset", kProcReset, reinterpret_cast<void *>(CountingReset),
       [](RunVIFixture &f) { CodeResetMsg(f.ds, nullptr); return kErrNone; }, "compileBadMask set in CodeResetMsg"},
      {"set all defaults", kProcSetAllDefaults, reinterpret_cast<void *>(CountingEntry),
       [](RunVIFixture &f) { return CodeSetAllDfltMsg(&f.handleWord, 0); }, nullptr},
      {"prepare elements", kProcInitLayout, reinterpret_cast<void *>(CountingEntry),
       [](RunVIFixture &f) { return PrepareDSElements(&f.handleWord); }, nullptr},
      {"validate", kProcDefaults, reinterpret_cast<void *>(CountingEntry),
       [](RunVIFixture &f) { return CodeValidateMsg(f.ds); }, nullptr},
      {"release buffers", kProcReleaseBuffers, reinterpret_cast<void *>(CountingVoidEntry),
       [](RunVIFixture &f) { return CodeReleaseBuffersMsg(f.ds); }, nullptr},
      {"check", 9, reinterpret_cast<void *>(CountingEntry), [](RunVIFixture &f) { return CodeCheckMsg(f.ds); },
       nullptr},
      {"last release", kProcLastRelease, reinterpret_cast<void *>(CountingVoidEntry),
       [](RunVIFixture &f) { return CodeLastReleaseMsg(f.ds); }, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunVIFixture f(kVIStateIdle);
    f.procs[c.entry] = c.procedure;
    f.vi.viFlags |= kVICompileBad;
    gCalls = 0;
    MgErr result = kErrNone;
    const std::string out = CaptureDebugOutput([&] { result = c.send(f); });
    EXPECT_EQ(gCalls, 0) << "the entry was not called";
    if (c.warning) {
      EXPECT_EQ(result, kErrNone);
      EXPECT_NE(out.find(c.warning), std::string::npos) << out;
    } else {
      EXPECT_EQ(result, 2);
    }
    // With runnable code the same message reaches the entry.
    f.vi.viFlags &= ~kVICompileBad;
    (void)CaptureDebugOutput([&] { (void)c.send(f); });
    // The counter is not reset between the two halves: it was 0 after the refusal, so 1 means
    // exactly one call with the flag cleared.
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gLastDs, f.ds);
  }
}

TEST_F(CodeMessagesTest, AMissingEntryOrTableAnswers1) {
  RunVIFixture f(kVIStateIdle);
  f.procs[kProcSetAllDefaults] = nullptr;
  f.procs[9] = nullptr;
  EXPECT_EQ(CodeSetAllDfltMsg(&f.handleWord, 0), 1);
  EXPECT_EQ(CodeCheckMsg(f.ds), 1);
  // Entry 9 is still null here, so the changed answer, 0 instead of 1, comes from this flag alone.
  f.vi.instrState |= kInstrCompileNeeded;
  EXPECT_EQ(CodeCheckMsg(f.ds), 0) << "a VI waiting to be compiled has nothing to check";
  DSField<void **>(f.ds, ZR_DS_PROC_TABLE) = nullptr;
  EXPECT_EQ(PrepareDSElements(&f.handleWord), 1);
  EXPECT_EQ(CodeReportErrorMsg(f.ds, nullptr, 5, 0), 1);
  EXPECT_EQ(CodeRetryMsg(f.ds, f.Entry()), nullptr);
  DSField<void **>(f.ds, ZR_DS_PROC_TABLE) = f.procs;
}

TEST_F(CodeMessagesTest, ResetCallsEntry3AndClearsTheWordAResetLeaves) {
  RunVIFixture f(kVIStateIdle);
  f.procs[kProcReset] = reinterpret_cast<void *>(CountingReset);
  // The recording entry does not touch this word and returns 9, so the 0 expected afterwards shows
  // that the message clears the word itself and does not store the entry's result there.
  DSField<int32>(f.ds, ZR_DS_RESET_RESULT) = 5;
  gCalls = 0;
  CodeResetMsg(f.ds, nullptr);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESET_RESULT), 0);
}

TEST_F(CodeMessagesTest, InitialisingTheDataSpaceTakesTheVIsPriority) {
  const struct {
    int16 kind;
    // The kinds marked false still answer kErrNone, but their data space keeps zero in the
    // priority, execution system and system index fields.
    bool initialised;
  } cases[] = {{kVIKindPanelOnly, true}, {kVIKindTopLevel, true}, {kVIKindClipboard, false},
               {kVIKindSubVI, true},     {kVIKindPanelOnlyOwnDS, false}, {kVIKindProxy, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    RunVIFixture f(kVIStateIdle, c.kind);
    // Priority and execution system get different values, so a mix-up of the two would show in the
    // bytes checked below.
    f.vi.priority = 3;
    f.vi.execSystem = 2;
    f.procs[kProcInitLayout] = reinterpret_cast<void *>(CountingEntry);
    gCalls = 0;
    EXPECT_EQ(CodeInitDSMsg(&f.handleWord), kErrNone);
    EXPECT_EQ(gCalls, 0) << "the layout is PrepareDSElements's";
    EXPECT_EQ(f.Byte(ZR_DS_START_PRIORITY), c.initialised ? 3 : 0);
    EXPECT_EQ(f.Byte(ZR_DS_PRIORITY), c.initialised ? 3 : 0);
    EXPECT_EQ(f.Byte(ZR_DS_EXEC_SYSTEM), c.initialised ? 2 : 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_SYSTEM_INDEX), c.initialised ? ESysLookup(3, 2) : 0);
  }
  // Without runnable code this message answers 2, whereas CodeInitCodePtrsMsg answers kErrNone in
  // the same state. Both leave the table cleared, so no stale entry can be called through it.
  RunVIFixture bad(kVIStateIdle);
  bad.vi.viFlags |= kVICompileBad;
  EXPECT_EQ(CodeInitDSMsg(&bad.handleWord), 2);
  for (void *p : bad.procs) EXPECT_EQ(p, nullptr) << "the table is cleared";
}

// What the code's initialiser was called with.
UPtr gInitialised;
void RecordInitialiser(UPtr ds) { gInitialised = ds; }

TEST_F(CodeMessagesTest, InitialisingTheCodePointersCallsEntry17) {
  RunVIFixture f(kVIStateIdle);
  f.procs[kProcInitialiser] = reinterpret_cast<void *>(RecordInitialiser);
  gInitialised = nullptr;
  EXPECT_EQ(CodeInitCodePtrsMsg(&f.handleWord), kErrNone);
  EXPECT_EQ(gInitialised, f.ds);

  RunVIFixture none(kVIStateIdle);
  // A null initialiser in a runnable VI is an error with a warning, unlike the compile-bad case
  // below, where the initialiser is present but skipped without an error.
  none.procs[kProcInitialiser] = nullptr;
  MgErr err = kErrNone;
  const std::string out = CaptureDebugOutput([&] { err = CodeInitCodePtrsMsg(&none.handleWord); });
  EXPECT_EQ(err, 1);
  EXPECT_NE(out.find("CodeInitCodePtrsMsg: proc pointer is NULL"), std::string::npos) << out;

  RunVIFixture bad(kVIStateIdle);
  bad.vi.viFlags |= kVICompileBad;
  bad.procs[kProcInitialiser] = reinterpret_cast<void *>(RecordInitialiser);
  gInitialised = nullptr;
  EXPECT_EQ(CodeInitCodePtrsMsg(&bad.handleWord), kErrNone);
  EXPECT_EQ(gInitialised, nullptr);
  for (void *p : bad.procs) EXPECT_EQ(p, nullptr) << "the table is cleared";

  RunVIFixture proxy(kVIStateIdle, kVIKindProxyCaller);
  // The table is emptied first, so the InitProxyDS pointer found afterwards must have been put
  // there by the message.
  std::memset(proxy.procs, 0, sizeof proxy.procs);
  EXPECT_EQ(CodeInitCodePtrsMsg(&proxy.handleWord), kErrNone);
  EXPECT_EQ(proxy.procs[kProcInitLayout], reinterpret_cast<void *>(&InitProxyDS)) << "the proxy table";
}

}  // namespace
