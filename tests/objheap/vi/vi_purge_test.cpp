// Purge holds, the disposability rule, closing, the purge sweep with its
// type-heap collection, posted purges, opening by path and disposal of
// every VI at shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/obj_class.h"
#include "zr/vi_run.h"

namespace {

TEST_F(VIRecordTest, PurgeHoldsFromFourThreadsBalanceExactly) {
  VI *vi = Make(kVIKindSubVI, "Shared.vi");
  constexpr int kHolds = 20000;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<int> held{0};
  std::atomic<bool> release{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      ++ready;
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kHolds; ++i) (void)SetPurgeability(vi, 0);
      ++held;
      while (!release) std::this_thread::yield();
      for (int i = 0; i < kHolds; ++i) (void)SetPurgeability(vi, 1);
    });
  while (ready < 4) std::this_thread::yield();
  go = true;
  while (held < 4) std::this_thread::yield();
  // Every thread has taken its holds and none has released yet.
  const int32 peak = vi->purgeability.load();
  release = true;
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(peak, 4 * kHolds);
  EXPECT_EQ(vi->purgeability.load(), 0);
  EXPECT_TRUE(VIIsPurgeable(vi));
}

TEST_F(VIRecordTest, UnbalancedPurgeabilityIsRepairedAndReported) {
  VI *vi = Make(kVIKindSubVI, "Held.vi");
  int32 value = -1;
  std::string log = CaptureDebugOutput([&] { value = SetPurgeability(vi, 1); });
  EXPECT_EQ(value, 0);
  EXPECT_EQ(vi->purgeability.load(), 0);
  EXPECT_NE(log.find("SetPrgeability TRUE became negative"), std::string::npos) << log;
  vi->purgeability = -3;  // as an outside fault would leave it
  log = CaptureDebugOutput([&] { value = SetPurgeability(vi, 0); });
  EXPECT_EQ(value, 1);
  EXPECT_EQ(vi->purgeability.load(), 1);
  EXPECT_NE(log.find("SetPurgeability FALSE was negative"), std::string::npos) << log;
  EXPECT_EQ(SetPurgeability(vi, 0), 2);
  EXPECT_EQ(SetPurgeability(vi, 1), 1);
}

// One condition at a time spoils a disposable VI.
TEST_F(VIRecordTest, DisposabilityTruthTable) {
  struct Row {
    const char *what;
    void (*spoil)(VI *vi, VI *other);
    bool disposable;
  };
  const Row rows[] = {
      {"nothing holds it", [](VI *, VI *) {}, true},
      {"a proxy caller", [](VI *vi, VI *) { vi->kind = kVIKindProxyCaller; }, false},
      {"its panel window is open", [](VI *vi, VI *) { vi->panelWindow = 5; }, false},
      {"held", [](VI *vi, VI *) { (void)SetPurgeability(vi, 0); }, false},
      {"called", [](VI *vi, VI *other) { Link(other, vi); }, false},
      {"kept in memory", [](VI *vi, VI *) { vi->viFlags3 |= kVI3KeepInMemory; }, false},
      {"bound to its current proxy caller only",
       [](VI *vi, VI *other) {
         ASSERT_EQ(vi->proxyCallers.Insert(other, -1), kErrNone);
         vi->currentProxyCaller = 1;
       },
       true},
      {"bound to another proxy caller",
       [](VI *vi, VI *other) { ASSERT_EQ(vi->proxyCallers.Insert(other, -1), kErrNone); }, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    VI *vi = MakeUnlisted("Candidate.vi");
    VI *other = MakeUnlisted("Other.vi");
    row.spoil(vi, other);
    EXPECT_EQ(bool(VIIsDisposable(vi)), row.disposable);
    // Undo what makes the records unsafe to dispose in any order.
    vi->kind = kVIKindUnlisted;
    (void)vi->proxyCallers.RemoveKey(other);
  }
  EXPECT_FALSE(VIIsDisposable(nullptr));
}

// The sweep walks from the tail: the caller goes first, and then its
// callee, which nothing calls any more.
TEST_F(VIRecordTest, SweepDisposesCallerThenCallee) {
  VI *top = Make(kVIKindTopLevel, "Top.vi");
  VI *sub = Make(kVIKindSubVI, "Sub.vi");
  VI *held = Make(kVIKindSubVI, "Held.vi");
  Link(top, sub);
  (void)SetPurgeability(held, 0);
  EXPECT_FALSE(VIIsDisposable(sub));
  CloseAllDisposableVIs(0);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Held.vi"}));
  (void)SetPurgeability(held, 1);
  CloseAllDisposableVIs(0);
  EXPECT_EQ(TestSetHead(), nullptr);
}

// A hidden top-level VI goes with the last other panel window.
TEST_F(VIRecordTest, HiddenTopLevelVIsCloseWithTheLastWindow) {
  VI *hidden = Make(kVIKindTopLevel, "Hidden.vi");
  VI *shown = Make(kVIKindTopLevel, "Shown.vi");
  hidden->viFlags3 |= kVI3HiddenTopLevel;
  hidden->panelWindow = 3;
  shown->panelWindow = 4;
  CloseAllDisposableVIs(0);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Shown.vi", "Hidden.vi"}));
  shown->viFlags2 |= kVI2NoWindowCount;  // a window that does not count
  CloseAllDisposableVIs(0);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Shown.vi"}));
}

// The outermost sweep collects the type heap: a descriptor whose last ID
// was cleared is freed.
TEST_F(VIRecordTest, SweepCollectsTheTypeHeap) {
  VI *keeper = Make(kVIKindSubVI, "Keeper.vi");
  (void)SetPurgeability(keeper, 0);
  const TypeDesc *i64 = BuiltinTD(4);
  ASSERT_NE(i64, nullptr);
  Bool32 found = 1;
  CollectTypeHeapGarbage();  // nothing left over from earlier tests
  const int32 before = typeheap::ListCount(TheTypeHeap(), typeheap::RootWord(kHdrExtTypeList));
  TypeID id = NewTypeIDForTD(keeper->fpHeap, i64);
  ASSERT_NE(id, 0);
  ClearTypeID(keeper->fpHeap, id);
  EXPECT_NE(FindOrAddTD(i64, &found), 0);
  EXPECT_TRUE(found) << "kept until collected";
  CloseAllDisposableVIs(0);
  EXPECT_EQ(typeheap::ListCount(TheTypeHeap(), typeheap::RootWord(kHdrExtTypeList)), before);
}

TEST_F(VIRecordTest, CloseInstrumentResetsDisposesOrMarksClosed) {
  VI *running = Make(kVIKindTopLevel, "Running.vi");
  running->execState = kExecStateRunTopLevel;
  running->panelWindow = 9;
  EXPECT_EQ(CloseInstrument(running, 0, 0, 0), kErrNone);
  EXPECT_EQ(TestSetHead(), nullptr) << "reset, then disposed";

  VI *held = Make(kVIKindTopLevel, "HeldRunning.vi");
  held->execState = kExecStateRunning;
  (void)SetPurgeability(held, 0);
  EXPECT_EQ(CloseInstrument(held, 0, 0, 0), kErrNone);
  EXPECT_EQ(held->execState & 0xF, kExecStateRunning) << "held and not forced: left running";
  EXPECT_TRUE(held->instrState & kInstrClosed);
  // Forced: reset. Its data space never started a run, so the reset finds
  // nothing to stop and the close does not wait for one.
  EXPECT_EQ(CloseInstrument(held, 0, 0, 1), kErrNone);
  EXPECT_EQ(ResetListCount(), 0);

  VI *kept = Make(kVIKindTopLevel, "Kept.vi");
  (void)SetPurgeability(kept, 0);
  kept->viFlags |= 0x1;  // one of the bits that keep a closed VI unmarked
  EXPECT_EQ(CloseInstrument(kept, 0, 0, 0), kErrNone);
  EXPECT_FALSE(kept->instrState & kInstrClosed);
}

TEST_F(VIRecordTest, PendingPanelDecisionIsSettledOnClose) {
  VI *vi = Make(kVIKindSubVI, "Logged.vi");
  vi->instrState |= kInstrPanelDecision;
  (void)SetPurgeability(vi, 0);
  const std::string log = CaptureDebugOutput([&] { (void)CloseInstrument(vi, 0, 0, 0); });
  EXPECT_FALSE(vi->instrState & kInstrPanelDecision);
  EXPECT_NE(log.find("alert:"), std::string::npos) << log;
}

// A posted purge holds the VI until the main event procedure takes the
// event, which releases the hold and closes the VI.
TEST_F(VIRecordTest, PostedPurgeHoldsUntilHandled) {
  VI *vi = Make(kVIKindSubVI, "Posted.vi");
  ASSERT_EQ(PostVIPurge(vi), kErrNone);
  EXPECT_FALSE(VIIsPurgeable(vi));
  CloseAllDisposableVIs(0);
  EXPECT_TRUE(IsValidVI(vi)) << "the hold keeps it";
  WEventRec event;
  // Posted calls (the linker's name sweep) may stand before it.
  do {
    ASSERT_TRUE(WGetNextEvent(&event));
  } while (event.kind == kEvtCall);
  EXPECT_EQ(event.kind, kEvtVIEvent);
  EXPECT_EQ(event.GetI32(kVIEventCode), kVIEventPurge);
  (void)ZRMainEventProc(&event, 0);
  EXPECT_EQ(TestSetHead(), nullptr);
}

// Disposal removes the VI's pending events, so none names a freed record.
TEST_F(VIRecordTest, DisposalFlushesTheVIsPendingEvents) {
  VI *vi = Make(kVIKindSubVI, "Flushed.vi");
  ASSERT_EQ(PostVIPurge(vi), kErrNone);
  DisposeInstrument(vi, 1);
  WEventRec event;
  while (WGetNextEvent(&event)) EXPECT_NE(event.kind, kEvtVIEvent);
}

TEST_F(VIRecordTest, AutoRunDoneReleaseLetsTheVIGo) {
  VI *vi = Make(kVIKindSubVI, "Ran.vi");
  (void)SetPurgeability(vi, 0);  // the hold OpenInstrument takes
  ASSERT_EQ(CleanupTblAdd(vi, AutoRunDoneRelease, reinterpret_cast<UPtr>(vi)), kErrNone);
  EXPECT_EQ(CleanupTblSet(kCleanupRunForVI, vi), 1);
  EXPECT_EQ(CleanupTblSet(kCleanupRunForVI, vi), 0) << "run once";
  // The posted sweep and the posted purge, as the main loop runs them.
  WEventRec event;
  while (WGetNextEvent(&event)) {
    if (event.kind == kEvtVIEvent) (void)ZRMainEventProc(&event, 0);
    else (void)WSendEvent(&event);
  }
  EXPECT_EQ(TestSetHead(), nullptr);
}

// Opening by path finds the VI in memory of a VI file; the path is always
// disposed. A path that names no VI file opens nothing and is not added to
// the recent files; a template switches to template loading, which adds
// none either. Without a path the user is asked for the file.
TEST_F(VIRecordTest, OpenInstrumentFindsTheVIInMemory) {
  VI *vi = Make(kVIKindSubVI, "Open Me.vi");
  VI *form = Make(kVIKindSubVI, "Form.vit");
  const std::string openMe = VIFileOnDisk("open me.VI");
  const std::string missing = VIFileOnDisk("Missing.vi");
  const std::string formFile = VIFileOnDisk("Form.vit", "sVIN");
  const std::string text = OnDisk("Text.vi", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'V', 'I'});
  const std::string absent = OnDisk("x", {}) + "-Absent.vi";
  const auto pathTo = [](const std::string &text) {
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
    return path;
  };
  struct Case {
    std::string path;
    int32 flags;
    MgErr result;
    VI *opened;
    bool recent;
  };
  const Case cases[] = {
      {openMe, 0, kErrNone, vi, true},
      {openMe, kOpenQuiet, kErrNone, vi, false},
      {missing, 0, kErrNotFound, nullptr, true},  // a VI file whose VI is not in memory
      {absent, 0, kErrNotFound, nullptr, false},
      {text, 0, kErrNotFound, nullptr, false},
      {formFile, 0, kErrNone, form, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
    RecentFilesClear();
    Path path = pathTo(c.path);
    VI *opened = reinterpret_cast<VI *>(1);
    EXPECT_EQ(OpenInstrument(&path, &opened, c.flags), c.result);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(RecentFilesLatest() != nullptr, c.recent);
  }
  RecentFilesClear();

  // Without a path: the file the user chooses, the user giving up, or a
  // file that is no VI refused (and the user not trying again).
  struct Asked {
    const char *what;
    std::string chosen;  // empty: cancelled
    MgErr result;
    VI *opened;
    int32 alerts;
  };
  const Asked asked[] = {
      {"chosen", openMe, kErrNone, vi, 0},
      {"cancelled", "", kErrNotFound, nullptr, 0},
      {"not a VI", text, kErrNotFound, nullptr, 1},
  };
  for (const Asked &a : asked) {
    SCOPED_TRACE(a.what);
    DlgScriptReset();
    if (!a.chosen.empty()) {
      Path chosen = pathTo(a.chosen);
      DlgScriptFileAnswer(kErrNone, chosen);
      FDisposePath(chosen);
    }
    VI *opened = reinterpret_cast<VI *>(1);
    const std::string log =
        CaptureDebugOutput([&] { EXPECT_EQ(OpenInstrument(nullptr, &opened, kOpenQuiet), a.result); });
    EXPECT_EQ(opened, a.opened);
    EXPECT_EQ(DlgScriptFileDialogsShown(), 1);
    EXPECT_EQ(DlgScriptLastFilter(), 137);
    size_t alerts = 0;
    for (size_t at = log.find("alert:"); at != std::string::npos; at = log.find("alert:", at + 1)) ++alerts;
    EXPECT_EQ(int32(alerts), a.alerts) << log;
  }
  DlgScriptReset();
}

// A VI that asks to run but cannot start is not left held.
TEST_F(VIRecordTest, OpenInstrumentRunThatCannotStartLeavesNoHold) {
  VI *vi = Make(kVIKindSubVI, "Auto.vi");
  vi->viFlags |= kVIRunWhenOpened;
  Path path = nullptr;
  const std::string file = VIFileOnDisk("Auto.vi");
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(file.data()), int32(file.size()), &path), kErrNone);
  VI *opened = nullptr;
  EXPECT_EQ(OpenInstrument(&path, &opened, kOpenQuiet), kErrNone);
  EXPECT_EQ(opened, vi);
  EXPECT_TRUE(VIIsPurgeable(vi));
  EXPECT_EQ(CleanupTblSet(kCleanupRunForVI, vi), 0) << "no when-finished procedure for a run that never began";
}

// Opening a VI turns the switch that opens panels automatically off only
// while it works on a VI that is to run; whatever happens, the caller's
// setting is back when the open returns.
TEST_F(VIRecordTest, OpenInstrumentRestoresTheAutoOpenSwitch) {
  VI *runs = Make(kVIKindSubVI, "Runs.vi");
  VI *stays = Make(kVIKindSubVI, "Stays.vi");
  ASSERT_TRUE(runs && stays);
  runs->viFlags |= kVIRunWhenOpened;
  const std::string runsFile = VIFileOnDisk("Runs.vi"), staysFile = VIFileOnDisk("Stays.vi");
  const std::string text = OnDisk("Plain.vi", Bytes{'t', 'e', 'x', 't'});
  const struct {
    const std::string *file;
    int32 flags;
    bool before;
  } cases[] = {
      {&runsFile, kOpenQuiet, true},  {&runsFile, kOpenQuiet, false}, {&staysFile, kOpenQuiet | kOpenRun, true},
      {&staysFile, kOpenQuiet, true}, {&runsFile, kOpenQuiet | kOpenNeverRun, true}, {&text, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(*c.file + " flags " + std::to_string(c.flags) + (c.before ? " on" : " off"));
    SetPrefAutoOpenPanels(c.before);
    Path path = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(c.file->data()), int32(c.file->size()), &path), kErrNone);
    VI *opened = nullptr;
    (void)OpenInstrument(&path, &opened, c.flags);
    EXPECT_EQ(PrefAutoOpenPanels(), c.before);
  }
  SetPrefAutoOpenPanels(true);
  RecentFilesClear();
}

// Shutdown empties the list whatever holds its VIs: callers, holds with
// cleanup entries, proxy callers and a cycle of calls.
TEST_F(VIRecordTest, CleanUpTestSetEmptiesTheList) {
  ExpectNoLeak("CleanUpTestSet", [&] {
    VI *top = NewVICore(kVIKindTopLevel, PName("Top.vi").p(), -1, 0);
    VI *sub = NewVICore(kVIKindSubVI, PName("Sub.vi").p(), -1, 0);
    VI *held = NewVICore(kVIKindSubVI, PName("Held.vi").p(), -1, 0);
    VI *proxy = NewVICore(kVIKindProxyCaller, PName("Proxy.vi").p(), -1, 0);
    VI *loopA = NewVICore(kVIKindSubVI, PName("LoopA.vi").p(), -1, 0);
    VI *loopB = NewVICore(kVIKindSubVI, PName("LoopB.vi").p(), -1, 0);
    ASSERT_TRUE(top && sub && held && proxy && loopA && loopB);
    Link(top, sub);
    Link(loopA, loopB);
    Link(loopB, loopA);
    ASSERT_EQ(sub->proxyCallers.Insert(proxy, -1), kErrNone);
    ASSERT_EQ(proxy->subVIs.Insert(sub, -1), kErrNone);
    (void)SetPurgeability(held, 0);
    (void)SetPurgeability(held, 0);
    ASSERT_EQ(CleanupTblAdd(held, AutoRunDoneRelease, reinterpret_cast<UPtr>(held)), kErrNone);
    top->panelWindow = 2;
    std::string log = CaptureDebugOutput([] { CleanUpTestSet(0); });
    EXPECT_EQ(TestSetHead(), nullptr);
    EXPECT_NE(log.find("Killing off ProxyCaller VI in CleanUpTestSet() : Proxy.vi"), std::string::npos) << log;
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
  });
}

// With the debug switch on, Adopt collects the type heap around the call.
TEST_F(VIRecordTest, AgressiveTypeGCCollectsAroundAdopt) {
  VI *vi = Make(kVIKindSubVI, "Adopting.vi");
  CollectTypeHeapGarbage();  // nothing left over from earlier tests
  const int32 before = typeheap::ListCount(TheTypeHeap(), typeheap::RootWord(kHdrExtTypeList));
  const TypeID id = NewTypeIDForTD(vi->fpHeap, BuiltinTD(5));
  ASSERT_NE(id, 0);
  ClearTypeID(vi->fpHeap, id);
  const int32 top = *reinterpret_cast<int32 *>(reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root);
  (void)oAdopt(vi->fpHeap, top, 0, 0, 0);
  EXPECT_EQ(typeheap::ListCount(TheTypeHeap(), typeheap::RootWord(kHdrExtTypeList)), before + 1)
      << "switch off: nothing collected";
  SetAgressiveTypeGC(true);
  (void)oAdopt(vi->fpHeap, top, 0, 0, 0);
  SetAgressiveTypeGC(false);
  EXPECT_EQ(typeheap::ListCount(TheTypeHeap(), typeheap::RootWord(kHdrExtTypeList)), before);
}

}  // namespace
