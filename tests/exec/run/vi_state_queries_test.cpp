// The execution-state questions of the run window: whether a VI is busy,
// its toolbar buttons, the tip naming the suspended caller a subVI runs
// under, and whether a top-level start is pending above a VI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/rsrc_builder.h"
#include "tests/exec/errors/error_cluster_fixture.h"
#include "zr/vi_run.h"
#include "exec/run/vi_state_queries.h"

namespace {

// Binds the panel of vi to a data space (a handle, or null).
void BindPanel(VI *vi, UHandle ds) {
  uInt32 word = uInt32(uintptr_t(ds));
  std::memcpy(reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root + kHdrExtDataSpace, &word, 4);
}

class VIStateQueriesTest : public CallChainTest {
 protected:
  // A VI of the kind with a data space of its own and a bound panel.
  struct Bound {
    VI *vi;
    TestDataSpace space{1};
    UPtr master = space.bytes;
    Bound(int16 kind, const char *name) : vi(NewNamedVI(kind, name)) {
      DSField<VI *>(space.bytes, ZR_DS_VI) = vi;
      DSField<UHandle>(space.bytes, ZR_DS_SELF_HANDLE) = &master;
      vi->dataSpace = &master;
      BindPanel(vi, &master);
    }
    ~Bound() {
      BindPanel(vi, nullptr);
      vi->dataSpace = nullptr;
      while (vi->callers.Count()) vi->callers.RemoveAt(0);
      DisposeInstrument(vi, 0);
    }
    UHandle Handle() { return &master; }
  };
};

TEST_F(VIStateQueriesTest, BusyAndTheToolbarButtons) {
  enum Extra { kNone, kRunPending, kReentrantCalled, kRemotePanel };
  const struct {
    const char *what;
    int32 state;
    Extra extra;
    bool busy;
    int32 run, abort, pause;
  } cases[] = {
      {"idle", 1, kNone, false, 0, 2, 0},
      {"bad (state 0)", 0, kNone, false, 2, 2, 2},
      {"running top level", 2, kNone, true, 0, 0, 0},
      {"suspended (7), resumable: no run", 7, kNone, true, 2, 0, 0},
      {"suspended", 9, kNone, true, 0, 0, 0},
      {"state 12", 12, kNone, true, 0, 0, 0},
      {"running as a subVI (6)", 6, kNone, false, 0, 2, 0},
      {"idle with a run pending", 1, kRunPending, true, 0, 0, 0},
      {"state 5 with a run pending", 5, kRunPending, true, 0, 0, 0},
      {"state 13 with a run pending", 13, kRunPending, true, 0, 0, 0},
      {"state 6 with a run pending", 6, kRunPending, false, 0, 2, 0},
      {"reentrant, its panel's data space called", 6, kReentrantCalled, true, 0, 0, 0},
      {"running, watched by a remote panel", 2, kRemotePanel, true, 2, 2, 0},
      {"idle, watched by a remote panel", 1, kRemotePanel, false, 2, 2, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Bound vi(kVIKindTopLevel, "Busy.vi");
    TestDataSpace caller(1);
    vi.vi->execState = c.state;
    if (c.extra == kRunPending) vi.vi->instrState |= 0x400;
    if (c.extra == kReentrantCalled) {
      vi.vi->viFlags |= kVIReentrant;
      DSEntryRecord(vi.space.bytes)->caller = caller.Root();
    }
    if (c.extra == kRemotePanel) {
      ASSERT_EQ(vi.vi->panelObservers.Insert({0, 1, 0, nullptr}, -1), kErrNone);
    }
    EXPECT_EQ(IsVIBusy(vi.vi), c.busy);
    EXPECT_EQ(ToolbarButtonState(vi.vi, kToolbarRunButton), c.run);
    EXPECT_EQ(ToolbarButtonState(vi.vi, kToolbarAbortButton), c.abort);
    EXPECT_EQ(ToolbarButtonState(vi.vi, kToolbarPauseButton), c.pause);
    EXPECT_EQ(ToolbarButtonState(vi.vi, 5), 0);
  }
}

// A run pending on a data space the panel is not bound to does not count,
// nor does a reentrant VI whose panel's data space nobody calls.
TEST_F(VIStateQueriesTest, TheRunPendingBitCountsOnlyOnTheVIsOwnDataSpace) {
  Bound vi(kVIKindTopLevel, "Clone.vi");
  TestDataSpace other(1);
  UPtr otherMaster = other.bytes;
  vi.vi->execState = 1;
  vi.vi->instrState |= 0x400;
  vi.vi->viFlags |= kVIReentrant;
  BindPanel(vi.vi, &otherMaster);
  EXPECT_FALSE(IsVIBusy(vi.vi));
  BindPanel(vi.vi, vi.Handle());
  EXPECT_TRUE(IsVIBusy(vi.vi));
}

TEST_F(VIStateQueriesTest, ThePendingStartOfATopLevelCallerIsFound) {
  enum Mark { kNoMark, kFirstTop, kSecondTop, kSecondTopPoly, kSubVIAlone };
  const struct {
    const char *what;
    Mark mark;
    Bool32 expected;
  } cases[] = {
      {"no start requested", kNoMark, 0},
      {"the caller's caller (the last caller, walked first)", kSecondTop, 1},
      {"the other top-level caller", kFirstTop, 1},
      {"a polymorphic top-level VI does not count", kSecondTopPoly, 0},
      {"a subVI without callers is no top-level VI", kSubVIAlone, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Sub.vi is called by Top1.vi and by Mid.vi, which Top2.vi calls.
    Bound sub(kVIKindSubVI, "Sub.vi"), mid(kVIKindSubVI, "Mid.vi");
    Bound top1(kVIKindTopLevel, "Top1.vi"), top2(kVIKindTopLevel, "Top2.vi");
    ASSERT_EQ(sub.vi->callers.Insert(top1.vi, -1), kErrNone);
    ASSERT_EQ(sub.vi->callers.Insert(mid.vi, -1), kErrNone);
    ASSERT_EQ(mid.vi->callers.Insert(top2.vi, -1), kErrNone);
    auto requestStart = [](Bound &b) { DSField<uInt8>(b.space.bytes, ZR_DS_RUN_STATE) = 8; };
    if (c.mark == kFirstTop) requestStart(top1);
    if (c.mark == kSecondTop || c.mark == kSecondTopPoly) requestStart(top2);
    if (c.mark == kSecondTopPoly) top2.vi->viFlags2 |= kVI2Polymorphic;
    Bool32 flag = 0;
    if (c.mark == kSubVIAlone) {
      Bound alone(kVIKindSubVI, "Alone.vi");
      requestStart(alone);
      HasPendingTopLevelCaller(&flag, alone.vi);
    } else {
      HasPendingTopLevelCaller(&flag, sub.vi);
    }
    EXPECT_EQ(flag, c.expected);
  }
  HasPendingTopLevelCaller(nullptr, nullptr);
}

// The tip answers only for item 37 of a busy subVI under a suspended
// caller, and only with its text in the engine's string list 11720
// (these tests' engine resources have none).
TEST_F(VIStateQueriesTest, TheRunStateTipAnswersOnlyForABusySubVIUnderASuspendedCaller) {
  Bound sub(kVIKindSubVI, "Sub.vi"), top(kVIKindTopLevel, "Paused Top.vi");
  DSField<uInt8>(sub.space.bytes, ZR_DS_BUSY) = 1;
  DSEntryRecord(sub.space.bytes)->caller = top.space.Root();
  const struct {
    const char *what;
    int32 topState, item;
    bool subBusy;
  } cases[] = {
      {"under a suspended caller, no text in the engine's lists", 9, kRunStateTipItem, true},
      {"another item", 9, 36, true},
      {"the caller is not suspended", 2, kRunStateTipItem, true},
      {"the subVI is not busy", 9, kRunStateTipItem, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    top.vi->execState = c.topState;
    sub.vi->execState = c.subBusy ? 2 : 1;
    uInt8 text[256] = {3, 'o', 'l', 'd'};
    EXPECT_EQ(RunStateTipText(sub.vi->fpHeap, c.item, text), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), "old");
  }
  EXPECT_EQ(RunStateTipText(nullptr, kRunStateTipItem, nullptr), 0);
}

// With the tip's format in the engine's string list 11720 (entry 8; the
// entries before it are other tips), the text names the suspended caller
// the busy subVI runs under, through a middle caller that is running.
class RunStateTipTest : public VIStateQueriesTest {
 protected:
  void AddEngineResources(RsrcBuilder &builder) override {
    builder.Add("STR#", 11720, StringList({"1", "2", "3", "4", "5", "6", "7", "Paused in \"%p\"", "9"}));
  }
};

TEST_F(RunStateTipTest, TheTipNamesTheSuspendedCallerFromTheEngineList) {
  Bound sub(kVIKindSubVI, "Sub.vi"), mid(kVIKindSubVI, "Mid.vi"), top(kVIKindTopLevel, "Paused Top.vi");
  DSField<uInt8>(sub.space.bytes, ZR_DS_BUSY) = 1;
  DSField<uInt8>(mid.space.bytes, ZR_DS_BUSY) = 1;
  DSEntryRecord(sub.space.bytes)->caller = mid.space.Root();
  DSEntryRecord(mid.space.bytes)->caller = top.space.Root();
  sub.vi->execState = 2;
  mid.vi->execState = 2;
  top.vi->execState = 9;
  uInt8 text[256] = {3, 'o', 'l', 'd'};
  ASSERT_EQ(RunStateTipText(sub.vi->fpHeap, kRunStateTipItem, text), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), "Paused in \"Paused Top.vi\"");

  // The middle caller suspended is the one the tip names.
  mid.vi->execState = 9;
  ASSERT_EQ(RunStateTipText(sub.vi->fpHeap, kRunStateTipItem, text), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), "Paused in \"Mid.vi\"");

  // Nobody suspended: no tip, the text as it was.
  mid.vi->execState = 2;
  top.vi->execState = 2;
  EXPECT_EQ(RunStateTipText(sub.vi->fpHeap, kRunStateTipItem, text), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(text + 1), text[0]), "Paused in \"Mid.vi\"");
}

}  // namespace
