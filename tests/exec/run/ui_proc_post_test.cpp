// Routine 438: procedures done at once in the user-interface system or
// posted to the main loop, the validity check of posted requests and the
// pool of request records.
#include <string>
#include <vector>

#include "tests/exec/run/vi_run_fixture.h"
#include "tests/support/posted_calls.h"
#include "ui/ui_internal.h"
#include "zr/editor.h"
#include "zr/memory.h"
#include "zr/run_time_routine_table.h"
#include "zr/ui_proc_post.h"

namespace {
// Goes through the routine table rather than calling a function by name, so the slot's entry is
// tested too. An answer of 0 means done, 1 means the clump has to wait.
int32 CallSlot438(UPtr ds, UIProcNode *node, int32 type, int32 level) {
  auto *routine = reinterpret_cast<int32 (*)(UPtr, UIProcNode *, int32, int32)>(
      RunTimeRoutineTable()[kSlotRTPostUIProc]);
  return routine(ds, node, type, level);
}

// Whether the zone's total follows a single small block (it does where
// each block is an allocation of its own, not where the pool grows in
// segments).
bool StatisticsFollowSingleBlocks() {
  // The probe has the size of a request record, so the result holds for the very blocks the pool
  // test measures. If the statistics cannot be read the answer is false, and that test skips its
  // comparison.
  MemStatRec before, during;
  if (DSMemStats(&before) != kErrNone) return false;
  UPtr probe = DSNewPClr(sizeof(UIProcRequest));
  const bool follows = DSMemStats(&during) == kErrNone && during.totAllocSize > before.totAllocSize;
  (void)DSDisposePtr(probe);
  return follows;
}

void CountFiring(void *counter) { ++*static_cast<int32 *>(counter); }

// A listed VI running a clump that asks for a procedure through a node.
struct CallingClump {
  // The data space gets a handle back to its VI and the generation 41, and the VI is put on the
  // list. A posted request is checked against all three before its procedure runs.
  RunVIFixture f{kVIStateRunTopLevel};
  QE element = {};
  int32 fired = 0;
  std::vector<QE *> requeued;

  CallingClump() {
    DSField<UHandle>(f.ds, ZR_DS_SELF_HANDLE) = &f.handleWord;
    DSField<int32>(f.ds, ZR_DS_SERIAL) = 41;
    element.dataSpace = f.ds;
    element.index = 3;
    AddToTestSet(&f.vi);
  }
  ~CallingClump() { (void)RemoveFromTestSet(&f.vi); }
  // The element runs on ctx as its current element.
  void RunOn(ExecCtx *ctx) {
    element.runningCtx = ctx;
    ctx->current = &element;
  }
  void Bind(UIProcNode *node) {
    // The handler is attached to the occurrence, so the occurrence is made first, and Unbind frees
    // the two in the opposite order. Each firing adds one to fired once the occurrences are
    // serviced.
    node->occurrence = AllocOccur();
    node->handler = AllocOccurHdlr(node->occurrence, CountFiring, &fired);
    node->element = &element;
  }
  static void Unbind(UIProcNode *node) {
    (void)DeallocOccurHdlr(node->handler);
    (void)DeallocOccur(node->occurrence);
  }
};

// A clump together with the file dialog node it asks with. The node points into the scene itself,
// through chosenPath, the element and the counter, so a scene must stay where it was built.
struct FileDialogScene {
  CallingClump clump;
  FileDialogNode node = {};
  Path chosen = nullptr;
  Path answer = nullptr;

  FileDialogScene() {
    clump.Bind(&node.common);
    node.chosenPath = &chosen;
    node.useModeTable = 1;
    const char text[] = "/tmp/answer.txt";
    // The length leaves out the terminating zero, which is not part of the path's text.
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(sizeof text - 1), &answer), kErrNone);
    node.error = -1;
  }
  ~FileDialogScene() {
    CallingClump::Unbind(&node.common);
    FDestroyPath(&chosen);
    FDestroyPath(&answer);
  }
};

std::string UiProcPostPathText(Path path) {
  char text[256] = "";
  (void)FPathToCText(path, text, int32(sizeof text));
  return text;
}

class UIProcPostTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start();
    DlgScriptReset();
  }
  void TearDown() override {
    DlgScriptReset();
    // The tests make a local element current, and it is gone by now.
    ExecUIContext()->current = nullptr;
    ExecTest::TearDown();
  }
  // A context of an execution system other than the user interface's.
  ExecCtx *ExecutionThreadContext() {
    // There is one worker context per test, and each call clears it, so a pointer from an earlier
    // call sees the reset too.
    worker_ = ExecCtx{};
    worker_.system = 1;
    worker_.preq = ESysPrEQ(1);
    return &worker_;
  }

 private:
  ExecCtx worker_ = {};
};

TEST_F(UIProcPostTest, AtOnceInTheUserInterfaceSystemPostedOtherwise) {
  const struct {
    const char *what;
    bool uiContext;
    // Unsigned so that the bit 31 constant fits; it is cast to int32 only for the call.
    uInt32 level;
    int32 nesting;  // added to the main loop's depth
    int32 answer;
  } cases[] = {
      {"user-interface clump at any level", true, 0, 0, 0},
      {"user-interface clump asking for the root level at the root", true, 1, 0, 0},
      {"user-interface clump asking for the root level in a nested loop", true, 1, 2, 1},
      {"bit 31 of the level forces posting", true, kUIProcForcePost, 0, 1},
      {"a clump of an execution thread", false, 0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DlgScriptReset();
    FileDialogScene s;
    s.clump.RunOn(c.uiContext ? ExecUIContext() : ExecutionThreadContext());
    DlgScriptFileAnswer(kErrNone, s.answer);
    // The deeper nesting covers just the call, since that is when the choice between running and
    // posting is made. It is undone before the posted calls run.
    WChangeNestingDepth(c.nesting);
    const int32 answer = CallSlot438(s.clump.f.ds, &s.node.common, kUIProcFileDialog, int32(c.level));
    WChangeNestingDepth(-c.nesting);
    EXPECT_EQ(answer, c.answer);
    const bool posted = c.answer == 1;
    // A posted dialog must not show before the main loop's turn. After RunPostedCalls the count is
    // 1 either way: the posted one has now run, and the immediate one has not run twice.
    EXPECT_EQ(DlgScriptFileDialogsShown(), posted ? 0 : 1);
    EXPECT_EQ(RunPostedCalls(), posted ? 1 : 0);
    EXPECT_EQ(DlgScriptFileDialogsShown(), 1);
    EXPECT_EQ(s.node.error, kErrNone);
    EXPECT_EQ(UiProcPostPathText(s.chosen), UiProcPostPathText(s.answer));
    EXPECT_EQ(DlgScriptLastFilter(), kFileDialogModeFlags[0] | kFileDialogModeBit);
    EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
    EXPECT_EQ(s.clump.fired, posted ? 1 : 0) << "the waiting clump is woken only when it waited";
    EXPECT_EQ(UIProcRequestsPooled(), 32) << "the record went back";
    // The scene ends with this round, so its element must not stay current on the context, be it
    // the user interface's or the worker's.
    s.clump.element.runningCtx->current = nullptr;
  }
}

TEST_F(UIProcPostTest, AnImmediateRunThatSwitchedTheContextRequeuesTheCallingElement) {
  // A procedure run at once that left another element current: the
  // caller goes back on its queue and waits, as if posted.
  FileDialogScene s;
  ExecCtx *ui = ExecUIContext();
  QE other = {};
  s.clump.RunOn(ui);
  // The procedure is a lambda without captures, so it reaches the test's objects through statics,
  // which are set anew on each run.
  static QE *gOther;
  gOther = &other;
  static ExecCtx *gUI;
  gUI = ui;
  SetUIProcedure(kUIProcMenuFirst, [](UIProcNode *) {
    gUI->current = gOther;
    // The procedure itself says it is done, yet routine 438 answers 1 below, because the current
    // element is no longer the caller.
    return int32(0);
  }, nullptr);
  EXPECT_EQ(CallSlot438(s.clump.f.ds, &s.node.common, kUIProcMenuFirst, 0), 1);
  SetUIProcedure(kUIProcMenuFirst, nullptr, nullptr);
  // Exactly one entry: the caller was queued once, and the other element was not queued at all.
  EXPECT_EQ(TakeAll(ui->preq), std::vector<QE *>{&s.clump.element});
  EXPECT_EQ(ui->awaited, nullptr) << "the mark of the waited-for element is restored";
}

TEST_F(UIProcPostTest, APendingProcedureLeavesTheRequestToItsCompletion) {
  FileDialogScene s;
  s.clump.RunOn(ExecUIContext());
  static UIProcRequest *gStarted;
  static QE *gAwaitedDuring;
  gStarted = nullptr;
  SetUIProcedure(kUIProcMenuFirst, [](UIProcNode *node) {
    // The request is already linked to the node when the procedure starts, so a procedure that
    // answers 1 can keep it for its completion.
    gStarted = node->request;
    gAwaitedDuring = ExecUIContext()->awaited;
    return int32(1);
  }, nullptr);
  // Level 0 runs the procedure inside the call, the force bit runs it from RunPostedCalls. Both
  // must answer 1 and leave the record out, so the pool holds 31 of its 32.
  for (const uInt32 level : {0u, kUIProcForcePost}) {
    SCOPED_TRACE(level);
    gStarted = nullptr;
    EXPECT_EQ(CallSlot438(s.clump.f.ds, &s.node.common, kUIProcMenuFirst, int32(level)), 1);
    (void)RunPostedCalls();
    ASSERT_NE(gStarted, nullptr);
    EXPECT_EQ(gStarted, s.node.common.request);
    EXPECT_EQ(UIProcRequestsPooled(), 31) << "the completion still owns the record";
    // The awaited mark is checked only for the run inside the call; a posted run makes no claim
    // about it here.
    if (level == 0) {
      EXPECT_EQ(gAwaitedDuring, &s.clump.element);
    }
    EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
    EXPECT_EQ(s.clump.fired, 0) << "nothing fired before the completion";
    // The completion: fires the occurrence and gives the record back.
    EXPECT_EQ(Occur(s.node.common.occurrence), kErrNone);
    ReleaseUIProcRequest(gStarted);
    EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
    EXPECT_EQ(s.clump.fired, 1);
    s.clump.fired = 0;
    EXPECT_EQ(UIProcRequestsPooled(), 32);
  }
  // The procedure table outlives the test, so the lambda is taken out again.
  SetUIProcedure(kUIProcMenuFirst, nullptr, nullptr);
}

TEST_F(UIProcPostTest, ARequestWhoseTargetWentAwayShowsNoDialogAndReturnsItsRecord) {
  const struct {
    const char *what;
    void (*change)(CallingClump &);
  } cases[] = {
      {"the VI was closed", [](CallingClump &c) { (void)RemoveFromTestSet(&c.f.vi); }},
      {"the data space's generation changed", [](CallingClump &c) { ++DSField<int32>(c.f.ds, ZR_DS_SERIAL); }},
      {"the data space is no longer the VI's", [](CallingClump &c) { c.f.vi.dataSpace = nullptr; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FileDialogScene s;
    // On this context the request is posted, which leaves a gap between the call and the main
    // loop's turn for the target to change in.
    s.clump.RunOn(ExecutionThreadContext());
    DlgScriptFileAnswer(kErrNone, s.answer);
    EXPECT_EQ(CallSlot438(s.clump.f.ds, &s.node.common, kUIProcFileDialog, 0), 1);
    EXPECT_EQ(UIProcRequestsPooled(), 31);
    c.change(s.clump);
    EXPECT_EQ(RunPostedCalls(), 1);
    EXPECT_EQ(DlgScriptFileDialogsShown(), 0);
    EXPECT_EQ(s.node.error, -1) << "the node was not written";
    EXPECT_EQ(UIProcRequestsPooled(), 32);
    EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
    EXPECT_EQ(s.clump.fired, 0) << "the clump is left to its abort or reset";
    // Undoes the third change before the scene is torn down. The scripted file answer was never
    // taken, so the script is reset as well.
    s.clump.f.vi.dataSpace = &s.clump.f.handleWord;
    DlgScriptReset();
  }
}

TEST_F(UIProcPostTest, RefCallTargetValidFollowsTheVIItsDataSpacesAndTheGeneration) {
  CallingClump c;
  RunVIFixture clone(kVIStateIdle);
  // The clone is reachable only through this link from the main data space. Its own VI is never
  // listed, which the last row relies on.
  DSField<UHandle>(c.f.ds, ZR_DS_NEXT_CLONE) = &clone.handleWord;
  DSField<int32>(clone.ds, ZR_DS_SERIAL) = 9;
  int32 word = 5;
  const struct {
    const char *what;
    UIProcRequest request;
    Bool32 valid;
  } cases[] = {
      {"no VI, no stamp address", {nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr}, 1},
      {"no VI, the word unchanged", {nullptr, nullptr, 0, nullptr, nullptr, 5, &word}, 1},
      {"no VI, the word changed", {nullptr, nullptr, 0, nullptr, nullptr, 4, &word}, 0},
      {"the VI's main data space", {nullptr, nullptr, 0, &c.f.vi, &c.f.handleWord, 41, nullptr}, 1},
      {"a clone further down the chain", {nullptr, nullptr, 0, &c.f.vi, &clone.handleWord, 9, &word}, 1},
      {"a clone whose generation changed", {nullptr, nullptr, 0, &c.f.vi, &clone.handleWord, 8, &word}, 0},
      {"a VI that is not listed", {nullptr, nullptr, 0, &clone.vi, &clone.handleWord, 9, nullptr}, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(RefCallTargetValid(&k.request), k.valid);
  }
  UHandle stranger = &clone.handleWord;
  // The VI is still listed and the stamp 9 still matches, so only the cut link can make the
  // request invalid.
  DSField<UHandle>(c.f.ds, ZR_DS_NEXT_CLONE) = nullptr;
  const UIProcRequest unlinked = {nullptr, nullptr, 0, &c.f.vi, stranger, 9, nullptr};
  EXPECT_EQ(RefCallTargetValid(&unlinked), 0) << "a data space no longer chained to the VI";
}

TEST_F(UIProcPostTest, TypesOutsideTheTableMakeNoRequestAndAnswerDone) {
  FileDialogScene s;
  // From this context a known type would be posted and answer 1, so a 0 shows that the type was
  // turned down before any request was made.
  s.clump.RunOn(ExecutionThreadContext());
  const int32 types[] = {-1, kUIProcTypeCount, 1000, kUIProcMenuLast};
  for (const int32 type : types) {
    SCOPED_TRACE(type);
    s.node.common.request = nullptr;
    EXPECT_EQ(CallSlot438(s.clump.f.ds, &s.node.common, type, 0), 0)
        << "answering 1 would leave the clump waiting for an occurrence nothing fires";
    EXPECT_EQ(s.node.common.request, nullptr);
    EXPECT_EQ(RunPostedCalls(), 0);
  }
  EXPECT_EQ(UIProcRequestsPooled(), 32);
}

TEST_F(UIProcPostTest, ThePoolKeepsThirtyTwoRecordsHoweverManyWereOutstanding) {
  std::vector<UIProcRequest *> taken;
  for (int32 i = 0; i < 33; ++i) {
    taken.push_back(TakeUIProcRequest());
    // The first 32 takes empty the pool, from 31 left at i = 0 to none at i = 31. The 33rd finds
    // it empty and still gets a record, a block made outside the pool's stock.
    ASSERT_NE(taken.back(), nullptr);
    EXPECT_EQ(UIProcRequestsPooled(), i < 32 ? 31 - i : 0);
  }
  MemStatRec before, after;
  ASSERT_EQ(DSMemStats(&before), kErrNone);
  for (UIProcRequest *r : taken) ReleaseUIProcRequest(r);
  ASSERT_EQ(DSMemStats(&after), kErrNone);
  EXPECT_EQ(UIProcRequestsPooled(), 32);
  if (StatisticsFollowSingleBlocks()) {
    EXPECT_LT(after.totAllocSize, before.totAllocSize) << "the 33rd record was disposed";
  }
  // A record taken again comes back cleared.
  UIProcRequest *r = TakeUIProcRequest();
  r->stamp = 3;
  ReleaseUIProcRequest(r);
  UIProcRequest *again = TakeUIProcRequest();
  // The stamp was 3 when the record went back. A leftover stamp or VI would mislead the validity
  // check of the next request.
  EXPECT_EQ(again->stamp, 0);
  ReleaseUIProcRequest(again);
}

TEST(UIProcPoolLifetimeTest, ZoneStatisticsAreBackToTheirStartAfterThePoolIsDisposed) {
  EnsureManagerCore();
  // Drops any pool left by earlier tests, so that the first reading is taken without one and the
  // last can be compared with it.
  FinishUIProcRequests();
  MemStatRec before, after;
  ASSERT_EQ(DSMemStats(&before), kErrNone);
  ASSERT_EQ(InitUIProcRequests(), kErrNone);
  EXPECT_EQ(UIProcRequestsPooled(), 32);
  // Eight more than the pool holds, so that records made beyond the 32 must be freed too for the
  // totals to agree.
  UIProcRequest *extra[40];
  for (UIProcRequest *&r : extra) r = TakeUIProcRequest();
  for (UIProcRequest *r : extra) ReleaseUIProcRequest(r);
  FinishUIProcRequests();
  ASSERT_EQ(DSMemStats(&after), kErrNone);
  EXPECT_EQ(after.totAllocSize, before.totAllocSize);
  EXPECT_EQ(UIProcRequestsPooled(), 0);
}
}  // namespace
