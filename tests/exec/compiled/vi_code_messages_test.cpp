// The code messages into a data space's procedure table: a VI without
// runnable code refuses every one (Go, Retry, Resume and Reset with their
// warnings, the others with 2), a missing table or entry answers 1, and
// the initialising messages fill the table and the data space's
// priorities.
#include <functional>
#include <string>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/run/vi_run_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/type_desc.h"

namespace {

// Exercises the messages that reach compiled code through a data space's procedure table. Each
// test builds a RunVIFixture, which joins a VI, its data space and the table, plants a recording
// function in a slot, sends a message and checks both the answer and what was recorded. The
// recorders share file-level globals, so a test sets those it checks before sending. The last test
// extends the fixture with a type map and controllers, to see which flags CodeInitDSMsg changes
// once the layout entry has answered.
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
// The 9 differs from kErrNone and from the refusals 1 and 2, so a test can tell an entry's own
// result passed through from an answer the message made itself.
MgErr CountingEntry(UPtr ds) {
  ++gCalls;
  gLastDs = ds;
  return 9;
}
void CountingVoidEntry(UPtr ds) { (void)CountingEntry(ds); }
// Returns a real element, never null, so a null from CodeRetryMsg or CodeResumeMsg can't have come
// from this entry.
QE *CountingElementEntry(UPtr ds) {
  (void)CountingEntry(ds);
  return &DSEntryRecord(ds)->entry;
}
// The reset entry gets an entry record instead of a data space, so the data space is derived from
// the record. That lets gLastDs be checked the same way for every message.
int32 CountingReset(QE *, VIEntryRec *record) { return CountingEntry(VIEntryDataSpace(record)); }

TEST_F(CodeMessagesTest, WithoutRunnableCodeEveryMessageRefuses) {
  const struct {
    const char *what;
    int32 entry;
    void *procedure;
    // Brings the differing signatures down to one MgErr: messages without a result give kErrNone,
    // and those returning an element give 99 for non-null and kErrNone for null.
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
    // A fresh fixture for each case keeps one case's flags and planted entry out of the next.
    RunVIFixture f(kVIStateIdle);
    f.procs[c.entry] = c.procedure;
    f.vi.viFlags |= kVICompileBad;
    gCalls = 0;
    MgErr result = kErrNone;
    const std::string out = CaptureDebugOutput([&] { result = c.send(f); });
    EXPECT_EQ(gCalls, 0) << "the entry was not called";
    // For retry and resume, kErrNone here means that a null element came back; for go and reset
    // the lambda supplies it, so the warning text and the call count carry the proof.
    if (c.warning) {
      EXPECT_EQ(result, kErrNone);
      EXPECT_NE(out.find(c.warning), std::string::npos) << out;
    } else {
      EXPECT_EQ(result, 2);
    }
    // With runnable code the same message reaches the entry.
    f.vi.viFlags &= ~kVICompileBad;
    (void)CaptureDebugOutput([&] { (void)c.send(f); });
    // The counter isn't reset between the two sends, so 1 means that the refused send added
    // nothing and the second called the entry exactly once.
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
  // Entry 9 is still null here, so the change from 1 to 0 comes from this state bit alone.
  f.vi.instrState |= kInstrCompileNeeded;
  EXPECT_EQ(CodeCheckMsg(f.ds), 0) << "a VI waiting to be compiled has nothing to check";
  DSField<void **>(f.ds, ZR_DS_PROC_TABLE) = nullptr;
  EXPECT_EQ(CodeInitDSMsg(&f.handleWord), 1);
  EXPECT_EQ(CodeReportErrorMsg(f.ds, nullptr, 5, 0), 1);
  // This message returns an element, so a missing table shows as null instead of 1.
  EXPECT_EQ(CodeRetryMsg(f.ds, f.Entry()), nullptr);
  DSField<void **>(f.ds, ZR_DS_PROC_TABLE) = f.procs;
}

TEST_F(CodeMessagesTest, ResetCallsEntry3AndClearsTheWordAResetLeaves) {
  RunVIFixture f(kVIStateIdle);
  f.procs[kProcReset] = reinterpret_cast<void *>(CountingReset);
  // A non-zero start value is needed to see the clearing. CountingReset returns 9 and doesn't
  // write this word, so the 0 afterwards is the work of CodeResetMsg.
  DSField<int32>(f.ds, ZR_DS_RESET_RESULT) = 5;
  gCalls = 0;
  CodeResetMsg(f.ds, nullptr);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_RESET_RESULT), 0);
}

TEST_F(CodeMessagesTest, InitialisingTheDataSpaceTakesTheVIsPriority) {
  const struct {
    int16 kind;
    bool initialised;
  } cases[] = {{kVIKindPanelOnly, true}, {kVIKindTopLevel, true}, {kVIKindClipboard, false},
               {kVIKindSubVI, true},     {kVIKindPanelOnlyOwnDS, false}, {kVIKindProxy, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    RunVIFixture f(kVIStateIdle, c.kind);
    // Priority and execution system get different values, so swapping them would show in the bytes
    // checked below.
    f.vi.priority = 3;
    f.vi.execSystem = 2;
    f.procs[kProcInitLayout] = reinterpret_cast<void *>(CountingEntry);
    gCalls = 0;
    // The two kinds that are skipped answer kErrNone without calling the entry. For the others the
    // entry's 9 comes back, and the priorities are still expected to be set despite that non-zero
    // result.
    EXPECT_EQ(CodeInitDSMsg(&f.handleWord), c.initialised ? 9 : kErrNone) << "the layout's result";
    EXPECT_EQ(gCalls, c.initialised ? 1 : 0) << "entry 5 lays the data space out";
    if (c.initialised) {
      EXPECT_EQ(gLastDs, f.ds);
    }
    EXPECT_EQ(f.Byte(ZR_DS_START_PRIORITY), c.initialised ? 3 : 0);
    EXPECT_EQ(f.Byte(ZR_DS_PRIORITY), c.initialised ? 3 : 0);
    EXPECT_EQ(f.Byte(ZR_DS_EXEC_SYSTEM), c.initialised ? 2 : 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_SYSTEM_INDEX), c.initialised ? ESysLookup(3, 2) : 0);
  }
  RunVIFixture bad(kVIStateIdle);
  bad.vi.viFlags |= kVICompileBad;
  bad.procs[kProcInitLayout] = reinterpret_cast<void *>(CountingEntry);
  gCalls = 0;
  // The refusal also wipes the entry planted just above, so no slot can be called through
  // afterwards.
  EXPECT_EQ(CodeInitDSMsg(&bad.handleWord), 2);
  EXPECT_EQ(gCalls, 0);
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
  none.procs[kProcInitialiser] = nullptr;
  MgErr err = kErrNone;
  const std::string out = CaptureDebugOutput([&] { err = CodeInitCodePtrsMsg(&none.handleWord); });
  EXPECT_EQ(err, 1);
  EXPECT_NE(out.find("CodeInitCodePtrsMsg: proc pointer is NULL"), std::string::npos) << out;

  RunVIFixture bad(kVIStateIdle);
  bad.vi.viFlags |= kVICompileBad;
  bad.procs[kProcInitialiser] = reinterpret_cast<void *>(RecordInitialiser);
  gInitialised = nullptr;
  // Unlike CodeInitDSMsg, which answers 2 for the same flag, this message reports success; the
  // uncalled initialiser and the emptied table are the signs that it refused.
  EXPECT_EQ(CodeInitCodePtrsMsg(&bad.handleWord), kErrNone);
  EXPECT_EQ(gInitialised, nullptr);
  for (void *p : bad.procs) EXPECT_EQ(p, nullptr) << "the table is cleared";

  RunVIFixture proxy(kVIStateIdle, kVIKindProxyCaller);
  // Starting from an all-null table proves that the InitProxyDS entry was put there by the
  // message.
  std::memset(proxy.procs, 0, sizeof proxy.procs);
  EXPECT_EQ(CodeInitCodePtrsMsg(&proxy.handleWord), kErrNone);
  EXPECT_EQ(proxy.procs[kProcInitLayout], reinterpret_cast<void *>(&InitProxyDS)) << "the proxy table";
}

// A data space of three controllers for the no-shrink repair: an I32
// without flags, an I32 already flagged 0x10 and a string with only its
// own default (0x20). Entry 5 answers as the case says.
MgErr gLayoutResult;
MgErr ScriptedLayout(UPtr) { return gLayoutResult; }

// Owns the type map and the path, and lends them to the data space and the VI.
struct NoShrinkFixture : RunVIFixture {
  UHandle typeMap = nullptr;
  FPDCO controllers[3] = {};
  Path path = nullptr;
  UPtr otherHandleWord = nullptr;

  NoShrinkFixture() : RunVIFixture(kVIStateIdle, kVIKindSubVI) {
    // The value's descriptor sits at index 1 of each area, between a cluster and a scalar;
    // ValueFlags relies on that position.
    const auto area = [](const tdb::Desc &value) {
      return tdb::Cluster({tdb::Cluster({tdb::Scalar(0x03)}), value, tdb::Scalar(0x03)});
    };
    const tdb::Bytes map =
        tdb::Cluster({area(tdb::Scalar(0x03)), area(tdb::Desc(0x03, 0x10)), area(tdb::Str().Flags(0x20))}).Native();
    typeMap = DSNewHandle(map.size());
    std::memcpy(*typeMap, map.data(), map.size());
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    // Controller i describes area i of the type map, so the dco numbers in the debug output match
    // the indexes given to ValueFlags.
    for (int32 i = 0; i < 3; ++i) controllers[i].typeIndex = i;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = controllers;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 3;
    const char text[] = "/vis/Old.vi";
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(sizeof text - 1), &path), kErrNone);
    vi.path = path;
    procs[kProcInitLayout] = reinterpret_cast<void *>(ScriptedLayout);
  }
  ~NoShrinkFixture() {
    // Runs before the base destructor, so the VI no longer points at the path when that is
    // destroyed.
    vi.path = nullptr;
    FDestroyPath(&path);
    DSDisposeHandle(typeMap);
  }
  // Reads the flags from the live type map, so a change the message makes in place is visible.
  uInt8 ValueFlags(int32 i) { return TDFlags(NthTDPtr(NthTDPtr(*typeMap, i), 1)); }
};

TEST_F(CodeMessagesTest, ControllersOfVIsSavedWithoutTheNoShrinkFlagGetItBack) {
  // The repaired range includes both ends, 0x05008009 to 0x05018000, and the neighbours one below
  // and one above stay untouched. The last two cases use 0x05010000, inside the range, so only the
  // foreign data space or the failed layout can stop the repair.
  const struct {
    const char *what;
    uInt32 version;
    bool ownDataSpace;
    MgErr layout;
    bool repaired;
  } cases[] = {
      {"first version that dropped it", 0x05008009, true, kErrNone, true},
      {"last version that dropped it", 0x05018000, true, kErrNone, true},
      {"version before", 0x05008008, true, kErrNone, false},
      {"version after", 0x05018001, true, kErrNone, false},
      {"a clone's data space", 0x05010000, false, kErrNone, false},
      {"the layout failed", 0x05010000, true, kErrMemFull, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    NoShrinkFixture f;
    f.vi.fileVersion = c.version;
    // Pointing the VI at another handle word makes the data space under test no longer the VI's
    // own.
    if (!c.ownDataSpace) f.vi.dataSpace = &f.otherHandleWord;
    gLayoutResult = c.layout;
    MgErr err = kErrNone;
    const std::string out = CaptureDebugOutput([&] { err = CodeInitDSMsg(&f.handleWord); });
    EXPECT_EQ(err, c.layout);
    EXPECT_EQ(f.ValueFlags(0), c.repaired ? 0x10 : 0x00);
    EXPECT_EQ(f.ValueFlags(1), 0x10) << "already flagged";
    // The flag is added by OR: 0x20 with 0x10 gives 0x30, where a plain store would leave 0x10 and
    // lose the string's own flag.
    EXPECT_EQ(f.ValueFlags(2), c.repaired ? 0x30 : 0x20) << "its other flags kept";
    const bool first = out.find("SETTING cleared tdNoShrinkMask in dco 0 of \"/vis/Old.vi\"") != std::string::npos;
    EXPECT_EQ(first, c.repaired) << out;
    // Controller 1 has the flag from the start, so it must not be reported even when its
    // neighbours are repaired.
    EXPECT_EQ(out.find("in dco 1 of") != std::string::npos, false) << out;
    EXPECT_EQ(out.find("in dco 2 of") != std::string::npos, c.repaired) << out;
    f.vi.dataSpace = &f.handleWord;
  }
}

}  // namespace
