// The stages of NormalVIRunProc and what they hand to the main thread, the
// call options, the end of a call, the standard procedure table and the
// root-clump entry.
#include <cstring>
#include <string>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "manager/memory/memory_fault.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/fpdco.h"
#include "exec/run/probes.h"
#include "zr/subvi.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
// The tests only compare addresses built from this base and never run code there. A layout offset
// of 0x44, for example, is expected back as 0x20044.
constexpr uintptr_t kCodeBase = 0x20000;
constexpr int32 kController = 700;   // one controller entry
// The header takes 12 bytes, so the five 4-byte values lie at 792, 796, 800, 804 and 808 and end
// at 812, below the lists at 880.
constexpr int32 kArea = 780;         // its transfer header and five values
constexpr int32 kListBlock = 880;    // the lists

// Holds a copy of an event's words, so a test can still check them after the queue has been
// emptied.
struct Posted {
  int32 code;
  void *object;
  // The first three are consecutive 4-byte words starting at kVIEventWords. The flag is read from
  // its own offset.
  int32 w1, w2, w3, flag;  // words 6 to 9
};
// The VI events posted since the last call.
std::vector<Posted> TakePosted() {
  // Drains the whole queue and drops events of other kinds, so a second call returns only what was
  // posted in between. Tests also call it just to discard leftovers.
  std::vector<Posted> out;
  WEventRec event;
  while (WGetNextEvent(&event))
    if (event.kind == kEvtVIEvent)
      out.push_back({event.GetI32(kVIEventCode), event.GetPtr(kVIEventObject), event.GetI32(kVIEventWords),
                     event.GetI32(kVIEventWords + 4), event.GetI32(kVIEventWords + 8), event.GetI32(kVIEventFlag)});
  return out;
}

// A data space with its procedure table filled, one controller and room
// for lists, laid out by hand.
struct RunFixture {
  VI vi;
  // The 16 spare bytes leave a full 1024 after the start has been moved up to an aligned address.
  std::vector<uInt8> block = std::vector<uInt8>(1024 + 16);
  UPtr ds;
  void *procs[20] = {};
  FPDCO *c;
  uInt32 callerParams[9] = {};
  QE caller = {};

  RunFixture() {
    // Rounds up to the next multiple of 16. An address ending in 4 moves by 12; one already
    // aligned gives 16 % 16 = 0 and stays put.
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
    DSField<uintptr_t>(ds, ZR_DS_CODE_WORD) = kCodeBase;
    DSField<void **>(ds, ZR_DS_PROC_TABLE) = procs;
    EXPECT_EQ(InitVIEntryRec(DSEntryRecord(ds), false, false), kErrNone);
    Entry()->dataSpace = ds;
    Entry()->index = 2;
    Root()->dataSpace = ds;
    Root()->index = 1;
    Root()->runningCtx = ExecUIContext();
    Entry()->runningCtx = ExecUIContext();
    c = reinterpret_cast<FPDCO *>(ds + kController);
    c->headerOffset = kArea;
    // Copy n of the value lies at dataOffset + 4 * n, which is what the checks on slot addresses
    // rely on.
    c->dataOffset = kArea + 12;
    c->dataSize = 4;
    c->copyProc = 3;
    c->transferOffset = kArea + 12;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 1;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = c;
    // The call options are computed from the flags word in the caller's parameter table, so the
    // entry record needs a caller whose params point at memory the test can write.
    caller.params = callerParams;
    DSEntryRecord(ds)->caller = &caller;
    // Fills the empty entries of procs. A test that wants a diagram to run puts it in kProcDiagram
    // itself, because this call leaves that entry null.
    FillStdVIProcs(ds);
    (void)TakePosted();
  }
  ~RunFixture() {
    // The caller element is a member of this fixture and not the record's to deal with, so it is
    // unlinked before the record is disposed.
    DSEntryRecord(ds)->caller = nullptr;
    DisposeVIEntryRec(DSEntryRecord(ds));
  }
  QE *Root() { return DSRootElement(ds); }
  QE *Entry() { return &DSEntryRecord(ds)->entry; }
  uInt8 &Byte(int32 offset) { return ds[offset]; }
  // A list of the one controller at the layout's count word.
  void ListController(int32 countWord, int32 offsetWord, int32 at, int32 entry = 0) {
    // Each list kind has a count word and an offset word in the layout. Tests that need two lists
    // pass different values of at, such as 0 and 8, which put them at 880 and 888 so that neither
    // overwrites the other.
    DSLayout(ds)[countWord] = 1;
    DSLayout(ds)[offsetWord] = kListBlock + at;
    DSField<int32>(ds, size_t(kListBlock + at)) = entry;
  }
  // Enters the run procedure directly at the given stage, without a scheduler. The result is its
  // answer to the caller; what it did to the element and the data space is read afterwards.
  uintptr_t Stage(QE *qe, uInt8 stage) {
    qe->stage = stage;
    return NormalVIRunProc(ds, qe);
  }
};

class RunStagesTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
  }
};

TEST_F(RunStagesTest, AnAbortedStartPostsTheEndAndRunsNoDiagram) {
  RunFixture f;
  f.procs[kProcDiagram] = register_clump;
  // Filled with a pattern because register_clump writes its registers here. A word still reading
  // 0xABABABAB proves the diagram was not entered, even if an earlier test had left values behind.
  std::memset(gClumpEntry, 0xAB, sizeof gClumpEntry);
  f.Byte(ZR_DS_ABORTED) = 1;
  EXPECT_EQ(f.Stage(f.Root(), 0), 0u);
  EXPECT_EQ(gClumpEntry[4], 0xABABABABu) << "no diagram ran";
  const std::vector<Posted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kRunCodeFinished);
  EXPECT_EQ(posted[0].object, f.ds);
  // The start gave up before marking the data space as running, yet the main thread is still told
  // of the end.
  EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
}

// Follows one run over two entries: stage 0 enters the diagram and leaves the element at stage 5,
// and entering it again at stage 5 posts the end.
TEST_F(RunStagesTest, ATopLevelStartRunsTheDiagramAndItsEndPostsCode6) {
  RunFixture f;
  f.procs[kProcDiagram] = register_clump;
  f.Byte(ZR_DS_START_PRIORITY) = 3;
  f.Byte(ZR_DS_CALLER_FLAGS) = 1;
  ExecCtx *ctx = ExecUIContext();
  // The diagram receives the context's current element in EAX, so it must be set before the stage
  // runs.
  ctx->current = f.Root();
  // The pointer slot lies at 1000, clear of the lists and still inside the 1024-byte block.
  f.c->slotOffset = 1000;
  f.ListController(kLayoutTopLevelStart, 29, 0);
  // Set beforehand so that the check for 0 below shows the start went through the changed list and
  // cleared it.
  f.ds[kArea + ZR_XFER_CHANGED] = 1;
  f.ListController(kLayoutChanged, 24, 8);
  EXPECT_EQ(f.Stage(f.Root(), 0), 0u);
  EXPECT_EQ(gClumpEntry[0], uInt32(uintptr_t(f.Root()))) << "EAX: the thread's current element";
  EXPECT_EQ(gClumpEntry[1], uInt32(uintptr_t(ctx))) << "EBX: the context";
  EXPECT_EQ(gClumpEntry[4], uInt32(uintptr_t(f.ds))) << "EBP: the data space";
  EXPECT_EQ(f.Root()->stage, 5);
  EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 1);
  EXPECT_EQ(f.Byte(ZR_DS_PRIORITY), 3);
  EXPECT_EQ(f.Byte(ZR_DS_NEEDS_STAGE), 1);
  EXPECT_EQ(f.Byte(ZR_DS_CALLER_FLAGS), 0);
  // 780 + 12 + 16 = 808, the fifth 4-byte value of the transfer area. The start stores that
  // address in the controller's slot.
  EXPECT_EQ(DSField<UPtr>(f.ds, 1000), f.ds + kArea + 12 + 16) << "the slot at the ext copy";
  EXPECT_EQ(f.ds[kArea + ZR_XFER_CHANGED], 0);
  // The UI context outlives this fixture, so it must not keep a pointer to the fixture's root
  // element.
  ctx->current = nullptr;
  EXPECT_TRUE(TakePosted().empty());
  EXPECT_EQ(f.Stage(f.Root(), 5), 0u);
  const std::vector<Posted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kRunCodeFinished);
}

// Walks one element through the stages of a call. The answers seen here are 0 when the element is
// parked, 1 to proceed, 2 when the call fails or is being reset, 3 to wait for the panel or go on
// after it, and 4 when the call is complete.
TEST_F(RunStagesTest, CallStagesAnswerWhatTheCompiledCodeDoesNext) {
  RunFixture f;
  // 9 without options: proceed, no panel.
  EXPECT_EQ(f.Stage(f.Entry(), 9), 1u);
  EXPECT_TRUE(TakePosted().empty());
  // 9 with the panel to open: parked, code 1 posted.
  f.Byte(ZR_DS_OPEN_PANEL) = 1 | 2 | 8;
  EXPECT_EQ(f.Stage(f.Entry(), 9), 0u);
  EXPECT_EQ(f.Entry()->state, 3);
  EXPECT_EQ(f.Entry()->stage, 10);
  EXPECT_EQ(f.Byte(ZR_DS_OPEN_PANEL), 2) << "only the close-after value kept";
  std::vector<Posted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kRunCodeOpenPanel);
  EXPECT_EQ(posted[0].object, DSField<VI *>(f.ds, ZR_DS_VI)) << "first the VI";
  EXPECT_EQ(posted[0].w1, int32(intptr_t(f.Entry()))) << "second the parked element";
  EXPECT_EQ(posted[0].w2, int32(intptr_t(f.ds))) << "then the data space";
  EXPECT_EQ(posted[0].flag, 1) << "handed the value 8";
  // 10 without a bound panel: error 26 and 2.
  EXPECT_EQ(f.Stage(f.Entry(), 10), 2u);
  EXPECT_EQ(f.Byte(ZR_DS_OPEN_PANEL), 0);
  posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kRunCodeRunError);
  EXPECT_EQ(posted[0].object, f.ds) << "first the execution record";
  EXPECT_EQ(posted[0].w3, 26) << "the code in word 8";
  // 10 with a panel and no suspend: proceed; with suspend: parked at resume.
  int32 panel = 0;
  // A non-null panel heap is enough for the stage to treat the panel as bound.
  DSField<void *>(f.ds, ZR_DS_PANEL_HEAP) = &panel;
  EXPECT_EQ(f.Stage(f.Entry(), 10), 1u);
  f.Byte(ZR_DS_SUSPEND) = 1;
  // The suspended element must continue at the code base plus this offset: 0x20000 + 0x44 =
  // 0x20044.
  DSLayout(f.ds)[kLayoutResume] = 0x44;
  EXPECT_EQ(f.Stage(f.Entry(), 10), 0u);
  EXPECT_EQ(f.Entry()->code, kCodeBase + 0x44);
  EXPECT_EQ(TakePosted()[0].code, kRunCodeSuspend);
  // 11 with the panel open: parked to close it; else wait for it.
  f.Byte(ZR_DS_PANEL_OPEN) = 1;
  EXPECT_EQ(f.Stage(f.Entry(), 11), 0u);
  EXPECT_EQ(f.Entry()->stage, 12);
  EXPECT_EQ(f.Entry()->state, 4);
  EXPECT_EQ(TakePosted()[0].code, kRunCodeClosePanel);
  f.Byte(ZR_DS_PANEL_OPEN) = 0;
  EXPECT_EQ(f.Stage(f.Entry(), 11), 3u);
  // Being reset.
  f.Entry()->kind = kQEKindResetting;
  EXPECT_EQ(f.Stage(f.Entry(), 9), 2u);
  EXPECT_EQ(f.Stage(f.Entry(), 11), 2u);
  f.Byte(ZR_DS_RESET_WITHOUT_ELEMENT) = 1;
  EXPECT_EQ(f.Stage(f.Entry(), 11), 2u) << "whatever the reset-without-element byte";
  f.Entry()->kind = 0;
  // Fixed answers.
  EXPECT_EQ(f.Stage(f.Entry(), 12), 3u);
  EXPECT_EQ(f.Stage(f.Entry(), 15), 4u);
  EXPECT_EQ(f.Stage(f.Entry(), 16), 2u);
  // The local panel is destroyed before the fixture, so the data space must not point at it any
  // longer.
  DSField<void *>(f.ds, ZR_DS_PANEL_HEAP) = nullptr;
  (void)TakePosted();
}

TEST_F(RunStagesTest, ACallWithAValueWaitingForThePanelParksForASynchronise) {
  RunFixture f;
  HeapUpdateQueue *queue = NewUpdateQueue(4);
  DSField<HeapUpdateQueue *>(f.ds, ZR_DS_UPDATE_QUEUE) = queue;
  f.ListController(kLayoutRequired, 33, 0);
  // This flag marks a value the diagram wrote that the panel has not taken yet. Because the
  // controller is on the required list, the call may not overwrite it and has to wait.
  f.ds[kArea + ZR_XFER_DIAGRAM_WAITING] = 1;
  EXPECT_EQ(f.Stage(f.Entry(), 7), 0u);
  EXPECT_EQ(f.Entry()->stage, 8);
  ASSERT_EQ(queue->count, 1);
  UpdateQueueEntry entry;
  // Peeking leaves the entry in the queue, so the count checked above stays valid.
  ASSERT_TRUE(UpdateQueuePeek(queue, 0, &entry));
  EXPECT_EQ(entry.dsHandle, DSField<UHandle>(f.ds, ZR_DS_SELF_HANDLE));
  EXPECT_EQ(entry.b, 2);
  EXPECT_EQ(entry.type, kUQSynchronize);
  // Once the panel took it, the call goes on: inputs copied in, stage 9.
  f.ds[kArea + ZR_XFER_DIAGRAM_WAITING] = 0;
  // Stage 7 is entered again with the waiting flag cleared. It now goes through to the answer of
  // stage 9, which is 1 because no panel options are set.
  f.Byte(ZR_DS_CALLER_FLAGS) = 1;
  const int32 in = 123;
  std::memcpy(f.ds + kArea + 12, &in, 4);
  // Offset 4 puts this list at 884, directly after the one-word required list at 880, so both
  // remain valid.
  f.ListController(kLayoutFirstInputs, 19, 4);
  f.Byte(kDSPanelTransfer) = 1;  // plain diagram writes reach the panel
  EXPECT_EQ(f.Stage(f.Entry(), 7), 1u);
  EXPECT_EQ(f.ds[kArea + ZR_XFER_DIAGRAM_WAITING], 1) << "written for the panel";
  // The queue belongs to the test, so it is detached from the data space before it is disposed.
  DSField<HeapUpdateQueue *>(f.ds, ZR_DS_UPDATE_QUEUE) = nullptr;
  DisposeUpdateQueue(queue);
}

TEST_F(RunStagesTest, AnErrorReturnTakesTheContextsErrorWordForCode0) {
  RunFixture f;
  ExecCtx *ctx = ExecUIContext();
  // The UI context is shared with other tests, so its error word is put back at the end.
  const int32 saved = ctx->error;
  ctx->error = 55;
  // Word 1 is the resume offset, word 2 the error code and word 3 the node. With code 0 the
  // context's 55 is reported, the element's code becomes 0x20030 and node 9 goes into the event.
  const int32 record[4] = {0, 0x30, 0, 9};
  f.Entry()->aux = uintptr_t(record);
  EXPECT_EQ(f.Stage(f.Entry(), 19), 0u);
  EXPECT_EQ(f.Entry()->state, kQEStateFailed);
  EXPECT_EQ(f.Entry()->code, kCodeBase + 0x30);
  std::vector<Posted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, kRunCodeRunError);
  EXPECT_EQ(posted[0].w3, 55) << "the code in word 8";
  EXPECT_EQ(posted[0].w2, 9) << "the node in word 7";
  EXPECT_EQ(posted[0].flag, DSField<int32>(f.ds, ZR_DS_RUN_COUNT)) << "the run serial in word 9";

  // A subroutine VI marks the held caller and answers the resume address.
  f.Byte(ZR_DS_SUBROUTINE) = 1;
  QE held = {};
  // A subroutine has no parked element of its own to fail, so the error state is put on the
  // element held by the context.
  ctx->held = &held;
  // The code 7 here wins over the 55 that is still in the context's error word. The answer is the
  // address 0x20038 itself, not 0.
  const int32 coded[4] = {0, 0x38, 7, 1};
  f.Entry()->aux = uintptr_t(coded);
  EXPECT_EQ(f.Stage(f.Entry(), 19), kCodeBase + 0x38);
  EXPECT_EQ(held.state, kQEStateMarked);
  EXPECT_EQ(TakePosted()[0].w3, 7) << "the code in word 8";
  // The held element is a local of this test, so the shared context must let go of it.
  ctx->held = nullptr;
  ctx->error = saved;
}

// Stages 1, 3 and 4 belong to the compiled code, so the run procedure answers 0 and writes a debug
// message when it is entered with one of them.
TEST_F(RunStagesTest, StagesOfCompiledCodeAreReportedAndAnElementOfAnotherDataSpaceIsACall) {
  RunFixture f;
  TestDataSpace other(1);
  const struct {
    uInt8 stage;
    const char *message;
  } cases[] = {{1, "kcProcCallStage!!"}, {3, "kcProcRunningStage"}, {4, "kcProcReturnStage"}};
  for (const auto &c : cases) {
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(f.Stage(f.Entry(), c.stage), 0u); });
    EXPECT_NE(out.find(c.message), std::string::npos) << int(c.stage);
  }
  // Stage 9 would be answered with 1 for this data space's own element. The message for stage 1
  // shows that the element's data space is compared before its stage is used.
  other.Root()->stage = 9;
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(NormalVIRunProc(f.ds, other.Root()), 0u); });
  EXPECT_NE(out.find("kcProcCallStage!!"), std::string::npos);
}

TEST_F(RunStagesTest, TheEndOfACallHandsWorkToTheMainThreadOnlyWhenThereIsSome) {
  RunFixture f;
  EXPECT_EQ(f.Stage(f.Entry(), 14), 4u) << "a zero finish byte";
  const struct {
    uInt8 runEnd, dealloc;
    bool panel;
    int32 result;
  } cases[] = {{0, 0, false, 1}, {1, 0, false, 0}, {2, 0, false, 1}, {2, 0, true, 0}, {0, 1, false, 0}};
  int32 panel = 0;
  for (const auto &c : cases) {
    // Both low bits are set on every pass, so the later check for 0x01 shows that bit 0x02 is
    // cleared whether or not work is posted.
    f.Byte(ZR_DS_FINISH) = 0x03;
    f.Byte(ZR_DS_RUN_END_OPTIONS) = c.runEnd;
    f.Byte(ZR_DS_DEALLOC_REQUEST) = c.dealloc;
    DSField<void *>(f.ds, ZR_DS_PANEL_HEAP) = c.panel ? &panel : nullptr;
    EXPECT_EQ(QueueCallFinish(f.ds), c.result) << int(c.runEnd) << int(c.dealloc) << c.panel;
    EXPECT_EQ(f.Byte(ZR_DS_FINISH), 0x01);
    const std::vector<Posted> posted = TakePosted();
    EXPECT_EQ(posted.size(), c.result == 0 ? 1u : 0u);
    if (!posted.empty()) {
      EXPECT_EQ(posted[0].code, kRunCodeFinishCall);
    }
  }
  // Stage 14 with work: stage 15, parked.
  f.Byte(ZR_DS_FINISH) = 1;
  f.Byte(ZR_DS_RUN_END_OPTIONS) = 1;
  EXPECT_EQ(f.Stage(f.Entry(), 14), 0u);
  EXPECT_EQ(f.Entry()->stage, 15);
  // An element being reset gets no finishing event and result 1, the same answer as a call without
  // work.
  f.Entry()->kind = kQEKindResetting;
  EXPECT_EQ(QueueCallFinish(f.ds), 1) << "a call being reset";
  f.Entry()->kind = 0;
  DSField<void *>(f.ds, ZR_DS_PANEL_HEAP) = nullptr;
  (void)TakePosted();
}

// A call stage that parks its element until the main thread handles a
// code would wait forever when the code cannot be posted (the main
// thread's full event queue cannot grow): the call fails instead (stage
// 16, answer 2) with the element's state and code address as they were,
// and the work at the end of a call is given up (answer 4: complete).
TEST_F(RunStagesTest, ACallWhoseCodeCannotBePostedFailsInsteadOfParking) {
  const struct {
    const char *what;
    uInt8 stage, openPanel, suspend, panelOpen, finish;
    uintptr_t answer;
  } cases[] = {{"open the panel (code 1)", 9, 1, 0, 0, 0, 2},
               {"suspend (code 7)", 10, 0, 1, 0, 0, 2},
               {"close the panel (code 2)", 11, 0, 0, 1, 0, 2},
               {"work at the end of the call (code 11)", 14, 0, 0, 0, 1, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    RunFixture f;
    int32 panel = 0;
    DSField<void *>(f.ds, ZR_DS_PANEL_HEAP) = &panel;
    DSLayout(f.ds)[kLayoutResume] = 0x44;
    f.Byte(ZR_DS_OPEN_PANEL) = c.openPanel;
    f.Byte(ZR_DS_SUSPEND) = c.suspend;
    f.Byte(ZR_DS_PANEL_OPEN) = c.panelOpen;
    f.Byte(ZR_DS_FINISH) = c.finish;
    f.Byte(ZR_DS_RUN_END_OPTIONS) = c.finish;  // log the run: work for the main thread
    // Known values for state and code, so that any change made for parking and not undone would
    // show up.
    f.Entry()->state = 1;
    f.Entry()->code = kCodeBase + 0x20;
    int32 count = 0, capacity = 0;
    WEventQueueStats(&count, &capacity);
    // Fills the queue exactly to its capacity, so the next post can only succeed by growing it.
    for (int32 i = count; i < capacity; ++i) ASSERT_EQ(PostRunCode(kRunCodePanelRunState, f.ds, 0, 4), kErrNone);

    uintptr_t answer = 0;
    // Armed only after the setup, so that the refused allocation is the queue's growth.
    // MemFaultDisarm then confirms that the refusal really took place.
    MemFaultArm(1);
    const std::string out = CaptureDebugOutput([&] { answer = f.Stage(f.Entry(), c.stage); });
    EXPECT_TRUE(MemFaultDisarm()) << "the queue's growth was refused";
    EXPECT_EQ(answer, c.answer);
    EXPECT_NE(out.find("could not be posted"), std::string::npos) << out;
    EXPECT_EQ(f.Entry()->state, 1) << "not parked";
    EXPECT_EQ(f.Entry()->code, kCodeBase + 0x20);
    // Only a failed call moves to stage 16. The end-of-call row completes normally, so its stage
    // is not checked.
    if (c.answer == 2) {
      EXPECT_EQ(f.Entry()->stage, 16);
    }
    // Just the filler events come out, so the refused code left no partial event in the queue.
    for (const Posted &posted : TakePosted()) EXPECT_EQ(posted.code, kRunCodePanelRunState);
    DSField<void *>(f.ds, ZR_DS_PANEL_HEAP) = nullptr;
  }
}

TEST_F(RunStagesTest, CallOptionsComeFromTheCallersFlags) {
  RunFixture f;
  const struct {
    uInt32 flags;
    uInt8 keep, panelCall, suspendWhenCalled;
    uInt8 needs, open, suspend;
  } cases[] = {
      {0x00000000, 0, 0, 0, 1, 0, 0},  // no low half: needs the stages, nothing else
      {0x0000FFFF, 0, 0, 0, 0, 0, 0},  // low half only, no attention: all 0
      {0x8000FFFF, 0, 0, 0, 1, 1, 0},  // open the panel
      {0x2040FFFF, 0, 0, 0, 0, 10, 0}, // handed 8, close after
      {0x1000FFFF, 0, 0, 0, 1, 3, 1},  // suspend opens and closes
      {0x0001FFFF, 1, 4, 0, 1, 0, 0},  // keep updating; the value 4 is not an open option
      {0x0001FFFF, 0, 0, 1, 1, 3, 1},  // suspend when called
  };
  HeapUpdateQueue *queue = NewUpdateQueue(4);
  DSField<HeapUpdateQueue *>(f.ds, ZR_DS_UPDATE_QUEUE) = queue;
  for (const auto &c : cases) {
    // The flags offset is in bytes, so it is divided by 4 to index the words. Bit 0x00200000 is
    // added to every row to see whether the call consumes it.
    f.callerParams[ZR_PTAB_FLAGS / 4] = c.flags | 0x00200000;
    f.Byte(ZR_DS_KEEP_UPDATING) = c.keep;
    f.Byte(ZR_DS_PANEL_CALL_OPTIONS) = c.panelCall;
    f.Byte(ZR_DS_SUSPEND_WHEN_CALLED) = c.suspendWhenCalled;
    f.Byte(ZR_DS_ATTENTION) = 0x02;
    f.Byte(ZR_DS_BUFFERS_RELEASED) = 1;
    // Empties the queue for each row, so the count below is either 0 or the single entry queued by
    // this call.
    DiscardUpdateQueue(f.ds);
    EXPECT_EQ(ComputeCallOptions(f.ds), kErrNone);
    EXPECT_EQ(f.Byte(ZR_DS_NEEDS_STAGE), c.needs) << std::hex << c.flags;
    EXPECT_EQ(f.Byte(ZR_DS_OPEN_PANEL), c.open) << std::hex << c.flags;
    EXPECT_EQ(f.Byte(ZR_DS_SUSPEND), c.suspend) << std::hex << c.flags;
    EXPECT_EQ(f.Byte(ZR_DS_BUFFERS_RELEASED), 0);
    // The row whose low half is 0 is left out: the added bit is only expected to be cleared when
    // the low half is set.
    if (c.flags & 0xFFFF) {
      EXPECT_EQ(f.callerParams[ZR_PTAB_FLAGS / 4] & 0x00200000, 0u) << std::hex << c.flags;
    }
    EXPECT_EQ(queue->count, c.panelCall & 4 ? 1 : 0);
  }
  DSField<HeapUpdateQueue *>(f.ds, ZR_DS_UPDATE_QUEUE) = nullptr;
  DisposeUpdateQueue(queue);
}

uintptr_t gRunProcDs = 0, gRunProcElement = 0;
// Records its arguments and returns a value no stage answers with, so a test can tell that this
// procedure ran and that its result was passed back unchanged.
uintptr_t RecordRunProc(UPtr ds, QE *qe) {
  gRunProcDs = uintptr_t(ds);
  gRunProcElement = uintptr_t(qe);
  return 0x777;
}

TEST_F(RunStagesTest, TheStandardTableKeepsWhatTheCodeSetAndGoEntersTheRootClump) {
  RunFixture f;
  void *mine = reinterpret_cast<void *>(&RecordRunProc);
  // Removes what the fixture's constructor filled in, so the checks below see only this call to
  // FillStdVIProcs.
  std::memset(f.procs, 0, sizeof f.procs);
  f.procs[kProcReleaseBuffers] = mine;  // the code's own: kept
  f.procs[kProcRunProc] = mine;         // always replaced
  FillStdVIProcs(f.ds);
  EXPECT_EQ(f.procs[kProcReleaseBuffers], mine);
  EXPECT_EQ(f.procs[kProcRunProc], reinterpret_cast<void *>(&NormalVIRunProc));
  for (int32 entry : {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19})
    EXPECT_NE(f.procs[entry], nullptr) << entry;
  // The standard table supplies no diagram and no initialiser; those have to come from the VI's
  // own code.
  EXPECT_EQ(f.procs[kProcDiagram], nullptr);
  EXPECT_EQ(f.procs[kProcInitialiser], nullptr);

  // Go: stage 0, or 2 with a proxied data space, at the root-clump entry,
  // which calls entry 0 with (data space, element).
  typedef void (*GoProc)(UPtr);
  reinterpret_cast<GoProc>(f.procs[kProcGo])(f.ds);
  EXPECT_EQ(f.Root()->stage, 0);
  EXPECT_EQ(f.Root()->code, uintptr_t(zr_root_clump));
  // Any non-null proxied data space makes Go choose stage 2, so the data space can name itself
  // here.
  DSField<UPtr>(f.ds, ZR_DS_PROXIED) = f.ds;
  reinterpret_cast<GoProc>(f.procs[kProcGo])(f.ds);
  EXPECT_EQ(f.Root()->stage, 2);
  DSField<UPtr>(f.ds, ZR_DS_PROXIED) = nullptr;
  // Replaced only now, after Go has set the root element's code. The root-clump entry reads the
  // table when it is called and so reaches the recorder.
  f.procs[kProcRunProc] = mine;
  EXPECT_EQ(zr_call_clump(f.Root()->code, f.Root(), f.ds, ExecUIContext(), 0), 0x777u);
  EXPECT_EQ(gRunProcDs, uintptr_t(f.ds));
  EXPECT_EQ(gRunProcElement, uintptr_t(f.Root()));

  // Retry: the entry element at the retry offset, suspended.
  DSLayout(f.ds)[kLayoutRetry] = 0x60;
  typedef QE *(*ElementProc)(UPtr);
  // Set beforehand to show that a retry drops the pending break and asks for a suspend instead,
  // with the element continuing at 0x20060.
  f.Byte(ZR_DS_PENDING_BREAK) = 1;
  EXPECT_EQ(reinterpret_cast<ElementProc>(f.procs[kProcRetry])(f.ds), f.Entry());
  EXPECT_EQ(f.Entry()->code, kCodeBase + 0x60);
  EXPECT_EQ(f.Byte(ZR_DS_PENDING_BREAK), 0);
  EXPECT_EQ(f.Byte(ZR_DS_SUSPEND), 1);
}
// A probe's run: its two controllers (connector 0 the input, 1 the
// output) with their values in the data space, its parameter table, and
// a probed element held for it on the normal system's queue.
struct ProbeFixture {
  FPDCO controllers[2] = {};
  // Each connector has two words: 7 and 8 for connector 0, 9 and 10 for connector 1. Binding puts
  // the value's address in the first and 0 in the second.
  uInt32 params[11] = {};
  uInt8 stopByte = 0;
  ExecCtx ctx = {};
  QE probed = {};
  explicit ProbeFixture(RunFixture &f) {
    controllers[0].connector = 0;
    // Values 20 bytes apart leave room for copies 0 to 4 of 4 bytes each: the input's end at 980
    // where the output's begin, and the output's end at 1000.
    controllers[0].dataOffset = 960;
    controllers[0].dataSize = 4;
    controllers[1].connector = 1;
    controllers[1].dataOffset = 980;
    controllers[1].dataSize = 4;
    DSField<int32>(f.ds, ZR_DS_CONTROLLER_COUNT) = 2;
    DSField<FPDCO *>(f.ds, ZR_DS_CONTROLLERS) = controllers;
    params[ZR_PTAB_TAG / 4] = kTagPTAB;
    // Word 7 points at the stop byte until the end of the probe binds the input there. The byte
    // therefore has to be read before the controllers are bound.
    params[7] = uInt32(uintptr_t(&stopByte));
    DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE) = params;
    ctx.tag = kTagECTX;
    ctx.preq = ESysPrEQ(ESysLookup(1, 1));
    probed.runningCtx = &ctx;
    probed.hold = 1;
    DSField<QE *>(f.ds, ZR_DS_PENDING_PROBE) = &probed;
  }
  // Takes the elements off under the queue's lock, because DeqUnprotected does not lock by itself.
  // Emptying the shared queue also keeps it from holding a pointer to this fixture's probed
  // element.
  std::vector<QE *> Queued() {
    std::vector<QE *> out;
    ThMutexLock lock(ctx.preq->lock);
    while (QE *qe = DeqUnprotected(ctx.preq->main)) out.push_back(qe);
    return out;
  }
};

TEST_F(RunStagesTest, AProbesEndReleasesTheProbedElementWithItsControllersBoundAtTheValue) {
  const struct {
    uInt8 stopByte;
    uInt8 state;
  } cases[] = {{0, 9}, {1, kQEStateProbeStop}};
  for (const auto &c : cases) {
    RunFixture f;
    ProbeFixture p(f);
    p.stopByte = c.stopByte;
    // An arbitrary state that must survive when the stop byte is 0 and be replaced by
    // kQEStateProbeStop when it is 1.
    p.probed.state = 9;
    f.Root()->state = 3;
    f.Root()->kind = kQEKindResetting;
    EXPECT_EQ(f.Stage(f.Root(), 24), 0u);
    EXPECT_EQ(f.Root()->state, 0);
    EXPECT_EQ(f.Root()->kind, 0);
    EXPECT_EQ(DSField<QE *>(f.ds, ZR_DS_PENDING_PROBE), nullptr);
    EXPECT_EQ(p.probed.state, c.state) << int(c.stopByte);
    EXPECT_EQ(p.params[7], uInt32(uintptr_t(f.ds + 960))) << "input at its value";
    EXPECT_EQ(p.params[9], uInt32(uintptr_t(f.ds + 980))) << "output at its value";
    EXPECT_EQ(p.params[8] | p.params[10], 0u);
    EXPECT_EQ(p.Queued(), std::vector<QE *>{&p.probed});
    EXPECT_TRUE(TakePosted().empty());
  }
}

TEST_F(RunStagesTest, ProbeBindingTakesTheCopyAskedForAndPassesOverASharedInputAtCopy4) {
  const struct {
    int32 copy;
    uInt16 inputFlags;
    bool inputTaken;
    bool warns;
  } cases[] = {{2, 0, true, false}, {4, 0, true, false}, {4, 0x400 | 1, false, false}, {4, 0x400 | 3, false, true},
               {2, 0x400 | 3, true, false}};
  for (const auto &c : cases) {
    RunFixture f;
    ProbeFixture p(f);
    p.controllers[0].flags = c.inputFlags;
    // A value that is neither of the expected results, 1 and -1, so a call that did not run would
    // be noticed.
    int32 output = -2;
    const std::string out = CaptureDebugOutput([&] { output = ProbeBindDataSpace(f.ds, c.copy); });
    EXPECT_EQ(output, 1);
    const uInt32 outputAt = uInt32(uintptr_t(f.ds + 980 + 4 * c.copy));
    EXPECT_EQ(p.params[9], outputAt) << c.copy;
    EXPECT_EQ(p.params[7], c.inputTaken ? uInt32(uintptr_t(f.ds + 960 + 4 * c.copy)) : outputAt)
        << c.copy << " " << c.inputFlags;
    EXPECT_EQ(out.find("bad probe inplace situation") != std::string::npos, c.warns) << out;
  }
  RunFixture f;
  ProbeFixture p(f);
  // With no controller on connector 1 there is no output: the result is -1 and word 9 stays 0.
  p.controllers[1].connector = 5;  // no output
  EXPECT_EQ(ProbeBindDataSpace(f.ds, 0), -1);
  EXPECT_EQ(p.params[9], 0u);
}

TEST_F(RunStagesTest, AProbesStartRunsTheDiagramUnlessAborted) {
  {
    RunFixture f;
    ProbeFixture p(f);
    f.procs[kProcDiagram] = register_clump;
    f.Byte(ZR_DS_START_PRIORITY) = 2;
    // The diagram is entered through the thread's current element, so it is set for the run and
    // cleared right after.
    ExecUIContext()->current = f.Root();
    EXPECT_EQ(f.Stage(f.Root(), 23), 0u);
    ExecUIContext()->current = nullptr;
    EXPECT_EQ(gClumpEntry[4], uInt32(uintptr_t(f.ds))) << "the diagram ran";
    EXPECT_EQ(f.Root()->stage, 24);
    EXPECT_EQ(f.Root()->params, p.params);
    EXPECT_EQ(p.params[ZR_PTAB_FLAGS / 4], 0xFFFFu);
    EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 1);
    EXPECT_EQ(f.Byte(ZR_DS_PRIORITY), 2);
    EXPECT_EQ(p.probed.hold, 1) << "held until the probe ends";
  }
  {
    RunFixture f;
    ProbeFixture p(f);
    f.procs[kProcDiagram] = register_clump;
    std::memset(gClumpEntry, 0xAB, sizeof gClumpEntry);
    // An aborted probe goes straight to its end. The probed element must still be released, or it
    // would stay held with nobody left to queue it.
    f.Byte(ZR_DS_ABORTED) = 1;
    EXPECT_EQ(f.Stage(f.Root(), 23), 0u);
    EXPECT_EQ(gClumpEntry[4], 0xABABABABu) << "no diagram ran";
    EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
    EXPECT_EQ(p.Queued(), std::vector<QE *>{&p.probed}) << "ended as stage 24";
  }
}

TEST_F(RunStagesTest, TheEndOfASynchronousRunGivesItsWaiterTheResultAndWakesItsThread) {
  // Without a waiting record the end is a top-level end.
  {
    RunFixture f;
    f.Byte(ZR_DS_RUN_STATE) = 1;
    EXPECT_EQ(f.Stage(f.Root(), 6), 0u);
    const std::vector<Posted> posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, kRunCodeFinished);
  }
  const struct {
    uInt8 rootKind;
    int32 result;
  } cases[] = {{0, kSynchEndNormal}, {kQEKindResetting, kSynchEndReset}};
  for (const auto &c : cases) {
    RunFixture f;
    SynchCallRec waiter = {0, 1};
    DSField<SynchCallRec *>(f.ds, ZR_DS_SYNC_WAITER) = &waiter;
    // Two contexts of one system: the element runs on the first, the
    // second waits for it.
    ThEvent *event = nullptr;
    ASSERT_EQ(ThEventCreate(&event, nullptr, 0), kErrNone);
    ExecCtx running = {}, waiting = {};
    ExecCtx *contexts[2] = {&running, &waiting};
    PrEQ system = {};
    system.threads = 2;
    system.contexts = contexts;
    running.preq = waiting.preq = &system;
    // A waiter is found through the contexts of the element's system: the one whose awaited
    // element is this root has its event signalled.
    waiting.awaited = f.Root();
    waiting.wakeEvent = event;
    f.Root()->runningCtx = &running;
    f.Root()->kind = c.rootKind;
    f.Byte(ZR_DS_RUN_STATE) = 1;
    // The abort byte and the entry element's kind and state are set as if left over from an abort.
    // Only a run that ends by reset clears them; a normal end leaves them as they are.
    f.Byte(ZR_DS_ABORTED) = 1;
    f.Entry()->kind = kQEKindResetting;
    f.Entry()->state = 2;

    EXPECT_EQ(f.Stage(f.Root(), 6), 0u);
    EXPECT_EQ(waiter.result, c.result);
    EXPECT_EQ(f.Byte(ZR_DS_RUN_STATE), 0);
    const bool reset = c.rootKind == kQEKindResetting;
    EXPECT_EQ(f.Byte(ZR_DS_ABORTED), reset ? 0 : 1);
    EXPECT_EQ(f.Entry()->kind, reset ? 0 : kQEKindResetting);
    EXPECT_EQ(f.Entry()->state, reset ? 0 : 2);
    // A timeout of 0 only polls, so a missing wake-up fails the test instead of blocking it.
    EXPECT_TRUE(ThEventWaitTimed(event, 0)) << "the waiting thread was woken";
    EXPECT_TRUE(TakePosted().empty());

    // The element's own context waits for it: nobody else is woken.
    running.awaited = f.Root();
    // Set again so that the second end finds the running context, whatever the first end left in
    // the element.
    f.Root()->runningCtx = &running;
    EXPECT_EQ(f.Stage(f.Root(), 6), 0u);
    EXPECT_FALSE(ThEventWaitTimed(event, 0));
    ThEventDestroy(event);
  }
}

TEST_F(RunStagesTest, AnAbortedProxyStartEndsAsASynchronousRun) {
  RunFixture f;
  SynchCallRec waiter = {0, 1};
  DSField<SynchCallRec *>(f.ds, ZR_DS_SYNC_WAITER) = &waiter;
  f.Byte(ZR_DS_ABORTED) = 1;
  f.Root()->kind = kQEKindResetting;
  // Stage 2 is where Go starts a proxied data space. When aborted it ends like stage 6: the waiter
  // gets the reset result, the abort byte is cleared, and no event goes to the main thread.
  EXPECT_EQ(f.Stage(f.Root(), 2), 0u);
  EXPECT_EQ(waiter.result, kSynchEndReset);
  EXPECT_EQ(f.Byte(ZR_DS_ABORTED), 0);
  EXPECT_TRUE(TakePosted().empty());
}
}  // namespace
