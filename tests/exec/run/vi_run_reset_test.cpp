// Resetting a data space through its entry record: a reset by the current
// caller (or without an element on a free callee) marks the entry
// element and the element table, lists the data space, releases a pending
// probe element and runs the cleanup procedures once; a waiting caller is
// sent home; a running root element is marked alone; a second reset
// changes nothing. The code message calls entry 3 and clears the word a
// reset leaves; the standard and proxy tables fill entry 3.
#include <cstring>
#include <string>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "manager/memory/memory_fault.h"
#include "zr/clump_cleanup.h"
#include "zr/run_time_cleanup.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
// Cleanup procedures record the arguments they ran with.
std::vector<UPtr> gCleanedUp;
MgErr RecordCleanup(UPtr argument) {
  gCleanedUp.push_back(argument);
  return kErrNone;
}

// A callee data space with two table elements, its entry record set up,
// and a caller of its own data space running on the normal system's
// first context.
struct ResetFixture {
  TestDataSpace callee{1, 2};
  TestDataSpace callerDs{1};
  uInt32 callerParams[9] = {};
  VIEntryRec *record;
  QE *caller;
  uInt8 cleanupArg[2];

  explicit ResetFixture(ExecCtx *ctx) {
    record = DSEntryRecord(callee.bytes);
    EXPECT_EQ(InitVIEntryRec(record, false, false), kErrNone);
    record->entry.dataSpace = callee.bytes;
    record->entry.index = 2;
    caller = callerDs.Root();
    caller->params = callerParams;
    caller->runningCtx = ctx;
    caller->homeCtx = ctx;
    // Entries 0 and 3 of the table's four (element count + 2).
    EXPECT_EQ(SetCleanupProcForQE(callee.Root(), RecordCleanup, &cleanupArg[0]), kErrNone);
    EXPECT_EQ(SetCleanupProcForQE(callee.Element(1), RecordCleanup, &cleanupArg[1]), kErrNone);
    gCleanedUp.clear();
  }
  ~ResetFixture() {
    record->caller = nullptr;
    DisposeVIEntryRec(record);
    ResetDSRemove(callee.bytes);
    ResetDSRemove(callerDs.bytes);
    ReleaseDSClumpRecords(callee.bytes);
  }
  UPtr ds() { return callee.bytes; }
  uInt8 Byte(int32 offset) { return callee.bytes[offset]; }
  int32 RunCount() { return DSField<int32>(callee.bytes, ZR_DS_RUN_COUNT); }
  bool Marked() {
    return record->entry.kind == kQEKindResetting && callee.Element(0)->kind == kQEKindResetting &&
           callee.Element(1)->kind == kQEKindResetting;
  }
  bool Unmarked() { return record->entry.kind == 0 && callee.Element(0)->kind == 0 && callee.Element(1)->kind == 0; }
};

class ResetDSTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    preq = ESysPrEQ(ESysLookup(1, 1));
    ctx.tag = kTagECTX;
    ctx.preq = preq;
    ctx.system = ESysLookup(1, 1);
  }
  PrEQ *preq = nullptr;
  ExecCtx ctx = {};
};

TEST_F(ResetDSTest, ResetByTheCurrentCallerMarksListsAndCleansUpOnce) {
  ResetFixture f(&ctx);
  f.record->caller = f.caller;
  DSField<uInt8>(f.ds(), ZR_DS_PENDING_BREAK) = 1;
  QE probed = {};
  probed.hold = 1;
  probed.runningCtx = &ctx;
  DSField<QE *>(f.ds(), ZR_DS_PENDING_PROBE) = &probed;

  EXPECT_EQ(ResetDS(f.caller, f.record), 1);
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.RunCount(), 1);
  EXPECT_EQ(f.Byte(ZR_DS_RESET_WITHOUT_ELEMENT), 0);
  EXPECT_EQ(f.record->entry.state, kQEStateFailed) << "a pending break becomes the break result";
  EXPECT_EQ(f.Byte(ZR_DS_PENDING_BREAK), 0);
  EXPECT_EQ(f.caller->kind, kQEKindResetting) << "the caller is a root element";
  EXPECT_TRUE(ResetListContains(f.ds()));
  EXPECT_EQ(gCleanedUp, (std::vector<UPtr>{&f.cleanupArg[0], &f.cleanupArg[1]}));
  EXPECT_EQ(DSField<QE *>(f.ds(), ZR_DS_PENDING_PROBE), nullptr);
  EXPECT_EQ(probed.hold, 0);
  EXPECT_EQ(TakeAll(preq), std::vector<QE *>{&probed}) << "the probed element was released";

  // A second reset of the data space changes nothing and runs nothing.
  gCleanedUp.clear();
  EXPECT_EQ(ResetDS(f.caller, f.record), 0);
  EXPECT_EQ(f.RunCount(), 1);
  EXPECT_TRUE(gCleanedUp.empty());
  EXPECT_EQ(ResetListCount(), 1);
}

// ResetDS runs under compiled code, which cannot be unwound: a reset list
// that cannot grow answers that the reset did not start, leaves the data
// space as it was and runs nothing, and the reset starts once it can grow.
TEST_F(ResetDSTest, AResetListThatCannotGrowLeavesTheDataSpaceUnmarked) {
  ResetFixture f(&ctx);
  f.record->caller = f.caller;
  // The list full: its first room taken by stand-in data spaces.
  std::vector<uInt8> standIns(512);
  for (uInt8 &b : standIns) {
    bool added = false;
    ASSERT_EQ(ResetListInsert(&b, &added), kErrNone);
    ASSERT_TRUE(added);
  }
  MemFaultArm(1);
  int32 result = -1;
  const std::string out = CaptureDebugOutput([&] { result = ResetDS(f.caller, f.record); });
  EXPECT_TRUE(MemFaultDisarm()) << "the list's growth was refused";
  EXPECT_EQ(result, 0);
  EXPECT_NE(out.find("could not be put on the reset list"), std::string::npos) << out;
  EXPECT_TRUE(f.Unmarked());
  EXPECT_EQ(f.RunCount(), 0);
  EXPECT_FALSE(ResetListContains(f.ds()));
  EXPECT_TRUE(gCleanedUp.empty()) << "nothing ran";

  // Room again: the same reset starts.
  EXPECT_EQ(ResetDS(f.caller, f.record), 1);
  EXPECT_TRUE(f.Marked());
  EXPECT_TRUE(ResetListContains(f.ds()));
  EXPECT_EQ(gCleanedUp.size(), 2u);
  for (uInt8 &b : standIns) ResetDSRemove(&b);
}

TEST_F(ResetDSTest, AResetWithoutAnElementOfAFreeCalleeSaysSo) {
  ResetFixture f(&ctx);
  EXPECT_EQ(ResetDS(nullptr, f.record), 1);
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.RunCount(), 0) << "the run count counts resets by an element";
  EXPECT_EQ(f.Byte(ZR_DS_RESET_WITHOUT_ELEMENT), 1);
  EXPECT_TRUE(ResetListContains(f.ds()));
}

TEST_F(ResetDSTest, AResetStartedElsewhereAndOffTheListWarns) {
  ResetFixture f(&ctx);
  ASSERT_EQ(ResetDS(nullptr, f.record), 1);
  ResetDSRemove(f.ds());
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(ResetDS(nullptr, f.record), 0); });
  EXPECT_NE(out.find("dataspace not on gHResetDataSpaces when expected"), std::string::npos) << out;
}

TEST_F(ResetDSTest, AWaitingCallerIsSentHomeAndNothingIsMarked) {
  ResetFixture f(&ctx);
  QE current = {};
  f.record->caller = &current;
  f.caller->state = 9;
  f.callerParams[ZR_PTAB_FLAGS / 4] = kCallResumed | 0x1;
  ASSERT_EQ(EnQUnprotected(static_cast<ExecQ *>(f.record->waitList), f.caller), 1);

  EXPECT_EQ(ResetDS(f.caller, f.record), 0);
  EXPECT_EQ(static_cast<ExecQ *>(f.record->waitList)->count, 0);
  EXPECT_EQ(f.caller->state, kQEStateIdle);
  EXPECT_EQ(f.callerParams[ZR_PTAB_FLAGS / 4], 0x1u);
  EXPECT_EQ(TakeAll(preq), std::vector<QE *>{f.caller});
  EXPECT_TRUE(f.Unmarked());
  EXPECT_EQ(f.caller->kind, 0);
  EXPECT_FALSE(ResetListContains(f.ds()));
  EXPECT_TRUE(gCleanedUp.empty());
}

TEST_F(ResetDSTest, OnlyARunningRootElementThatIsNotTheCallerIsMarked) {
  ResetFixture f(&ctx);
  QE current = {};
  f.record->caller = &current;
  EXPECT_EQ(ResetDS(f.caller, f.record), 0) << "idle root element";
  EXPECT_EQ(f.caller->kind, 0);
  EXPECT_FALSE(ResetListContains(f.ds()));

  f.callerDs.bytes[ZR_DS_RUN_STATE] = 1;
  EXPECT_EQ(ResetDS(f.caller, f.record), 0);
  EXPECT_EQ(f.caller->kind, kQEKindResetting);
  EXPECT_TRUE(ResetListContains(f.ds()));
  EXPECT_TRUE(f.Unmarked());
  EXPECT_TRUE(gCleanedUp.empty());
  EXPECT_TRUE(TakeAll(preq).empty());
}

// The reset list, made when execution starts, keeps each data space once.
TEST_F(ResetDSTest, TheResetListInsertsOnceAndRemovesEveryOccurrence) {
  uInt8 a, b;
  const int32 before = ResetListCount();
  bool added = false;
  EXPECT_EQ(ResetListInsert(&a, &added), kErrNone);
  EXPECT_TRUE(added);
  EXPECT_EQ(ResetListInsert(&a, &added), kErrNone);
  EXPECT_FALSE(added);
  EXPECT_EQ(ResetListInsert(&b, &added), kErrNone);
  EXPECT_TRUE(added);
  EXPECT_EQ(ResetListCount(), before + 2);
  ResetDSRemove(&a);
  EXPECT_FALSE(ResetListContains(&a));
  EXPECT_TRUE(ResetListContains(&b));
  ResetDSRemove(&b);
  EXPECT_EQ(ResetListCount(), before);
}

// Entry 3 through the code message.
std::vector<std::pair<QE *, VIEntryRec *>> gResets;
int32 RecordReset(QE *element, VIEntryRec *record) {
  gResets.push_back({element, record});
  return 1;
}

struct MessageFixture {
  VI vi;
  TestDataSpace space{1};
  void *procs[20] = {};
  MessageFixture() {
    DSField<VI *>(space.bytes, ZR_DS_VI) = &vi;
    DSField<void **>(space.bytes, ZR_DS_PROC_TABLE) = procs;
    DSField<int32>(space.bytes, ZR_DS_RESET_RESULT) = 77;
    gResets.clear();
  }
};

TEST_F(ResetDSTest, TheCodeMessageCallsEntry3AndClearsTheResetResult) {
  MessageFixture m;
  m.procs[kProcReset] = reinterpret_cast<void *>(RecordReset);
  QE element = {};
  CodeResetMsg(m.space.bytes, &element);
  ASSERT_EQ(gResets.size(), 1u);
  EXPECT_EQ(gResets[0].first, &element);
  EXPECT_EQ(gResets[0].second, DSEntryRecord(m.space.bytes));
  EXPECT_EQ(DSField<int32>(m.space.bytes, ZR_DS_RESET_RESULT), 0);
}

TEST_F(ResetDSTest, TheCodeMessageOfBrokenCodeWarnsAndCallsNothing) {
  MessageFixture m;
  m.procs[kProcReset] = reinterpret_cast<void *>(RecordReset);
  m.vi.viFlags |= kVICompileBad;
  const std::string out = CaptureDebugOutput([&] { CodeResetMsg(m.space.bytes, nullptr); });
  EXPECT_NE(out.find("compileBadMask set in CodeResetMsg"), std::string::npos) << out;
  EXPECT_TRUE(gResets.empty());
  EXPECT_EQ(DSField<int32>(m.space.bytes, ZR_DS_RESET_RESULT), 77);
}

TEST_F(ResetDSTest, TablesFillEntry3) {
  const struct {
    uInt32 viFlags;
    void *compiled;
    void *expected;
  } cases[] = {
      {0, nullptr, reinterpret_cast<void *>(ResetDS)},
      {kVISubroutine, nullptr, nullptr},
      {0, reinterpret_cast<void *>(RecordReset), reinterpret_cast<void *>(RecordReset)},
  };
  for (const auto &c : cases) {
    MessageFixture m;
    m.vi.viFlags = c.viFlags;
    m.procs[kProcReset] = c.compiled;
    FillStdVIProcs(m.space.bytes);
    EXPECT_EQ(m.procs[kProcReset], c.expected) << std::hex << c.viFlags;
  }
}

TEST_F(ResetDSTest, AProxyResetsItselfAndThenTheDataSpaceItStandsFor) {
  MessageFixture proxy, proxied;
  ASSERT_EQ(InitVIEntryRec(DSEntryRecord(proxy.space.bytes), false, false), kErrNone);
  proxied.procs[kProcReset] = reinterpret_cast<void *>(RecordReset);
  DSField<UPtr>(proxy.space.bytes, ZR_DS_PROXIED) = proxied.space.bytes;
  FillProxyVIProcs(proxy.space.bytes);
  CodeResetMsg(proxy.space.bytes, nullptr);
  EXPECT_EQ(DSEntryRecord(proxy.space.bytes)->entry.kind, kQEKindResetting);
  ASSERT_EQ(gResets.size(), 1u);
  EXPECT_EQ(gResets[0].second, DSEntryRecord(proxied.space.bytes));
  EXPECT_EQ(DSField<int32>(proxied.space.bytes, ZR_DS_RESET_RESULT), 0);
  ResetDSRemove(proxy.space.bytes);
  DisposeVIEntryRec(DSEntryRecord(proxy.space.bytes));
}
}  // namespace
