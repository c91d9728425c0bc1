// Filter events and their completion: handlers in turn change or discard
// the event, the last one's values are what the action re-posts, the
// tracking-loop slot and the events withheld while a tracking loop runs.
#include <string>
#include <vector>

#include "tests/exec/events/event_oracle_fixture.h"
#include "tests/support/posted_calls.h"
#include "zr/event_filter.h"
#include "zr/events.h"
#include "zr/graph_scales.h"
#include "zr/panel_windows.h"
#include "zr/quit_continuation.h"
#include "zr/tree_operations.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {

// Drives user-interface events through registered queues and checks what comes back once their
// handlers are done. Most tests push the data needed for the later action, dispatch the matching
// event, read it with GetFrontEvent, finish it with DoneProcessingEvent and then call
// RunPostedCalls, since the action is posted and not run on the spot. The outcome is read from
// gSent, which the window procedure fills, or from the recorded quit continuation and tree
// operations. That state and the count of filter data outlive a single step, so loops clear the
// recordings they compare and destroy their queues between rounds. The tests at the end work
// directly on the list of withheld events, without a window.
std::vector<WEventRec> gSent;
// Window procedure handed to WCreate. It stores a copy of the record, so tests can inspect it
// after the call has returned, and answers 0 whatever the kind.
int32 RecordEvent(WEventRec *e, intptr_t) {
  gSent.push_back(*e);
  return 0;
}

// A panel with an open window whose events are recorded, owned by a VI.
class FilterTest : public EventOracleTest {
 protected:
  void SetUp() override {
    EventOracleTest::SetUp();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    const Rect r = {0, 0, 100, 100};
    window_ = WCreate(kWStyleDocument, nullptr, RecordEvent, &r, 0, false, 0);
    ASSERT_NE(window_, 0);
    heap_ = MakePanelHeap();
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtOwnerVI) = int32(uintptr_t(&vi_));
    // The heap's owner field leads to the VI and the VI to the window, which ties heap_ to the
    // window whose events are recorded.
    vi_.panelWindow = window_;
    // Emptied after WCreate, so whatever the window got while it was being created is not counted.
    // gSent is a global that the previous test may have filled as well.
    gSent.clear();
    QuitContinuationReset();
    TreeOperationsClear();
  }
  // Posted calls left over by a test run first, while the window, the VI and the event queue they
  // may need still exist. The window system goes before the queue, the reverse of SetUp.
  void TearDown() override {
    (void)RunPostedCalls();
    WFlushEventKind(kEvtQuitRequest);
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
    EventOracleTest::TearDown();
  }

  // Makes a fresh queue registered for one event type of this panel, or of one control when an id
  // is given. Among queues for the same filter event the order of these calls is the order in
  // which they get it. The check is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  int32 FilterQueue(uInt32 type, int32 level, int32 control = 0) {
    const int32 q = NewQueue();
    EXPECT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, type, level, 0, heap_, control, 0), 0);
    return q;
  }
  // The slot has to fit the level of the dispatched event: the control's slot for a control id,
  // the panel's own for 0.
  int32 Slot(int32 control = 0) {
    return control ? EventOracle::ControlSlot(heap_, control) : EventOracle::PanelSlot(heap_);
  }
  // The engine events the window got of a kind.
  static std::vector<WEventRec> Sent(int32 kind) {
    std::vector<WEventRec> out;
    for (const WEventRec &e : gSent)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // The position is fixed at 30, 40, the same values the tests give to PushMouseData, so a
  // different position in the re-posted event must come from the handler.
  EventRef Mouse(uInt32 type, int32 level, int32 button) {
    MouseEventRec rec{};
    InitEventRec(&rec.hdr, heap_, 0, kEvSrcUI, type, level);
    rec.h = 30;
    rec.v = 40;
    rec.button = int16(button);
    return EventRef::Adopt(new MouseEvent(rec));
  }

  VI vi_;
  ObjHeap heap_ = nullptr;
  WindHandle window_ = 0;
};

// Modifiers stay zero unless the caller sets them afterwards.
WEventRec Key(int32 kind, int16 character, int16 code) {
  WEventRec key{};
  key.kind = kind;
  key.SetI16(kKeyEvChar, character);
  key.SetI16(kKeyEvCode, code);
  return key;
}

TEST_F(FilterTest, TheSecondKeyDownHandlerSeesTheFirstsChangeAndItsKeyIsTyped) {
  const int32 first = FilterQueue(kEvTypeKeyDown_, kEvLevelPanel);
  const int32 second = FilterQueue(kEvTypeKeyDown_, kEvLevelPanel);
  const WEventRec typed = Key(kEvtKeyDown, 'a', 0);
  // One call both stores the filter data and dispatches the event, unlike the other kinds here,
  // where a test does the two steps itself. The result 1 means that the key must not be handled
  // now.
  ASSERT_EQ(GenerateKeyEvents(&typed, heap_, 0), 1) << "the key is withheld";
  EXPECT_EQ(FilterDataCount(), 1);
  ASSERT_EQ(Queued(first), 1);
  EXPECT_EQ(Queued(second), 0) << "one queue at a time";

  // The pointer leads to the queued record itself and not to a copy, so writing through it is how
  // a handler changes the event for the next queue.
  auto *rec = reinterpret_cast<KeyEventRec *>(EventOracle::GetFrontEvent(first));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->character, 'a');
  rec->character = 'b';
  // A second argument of 0 keeps the event, and 1 discards it. Keeping it moves it on to the next
  // queue at once, without a posted call.
  EventOracle::DoneProcessingEvent(first, 0, nullptr);
  ASSERT_EQ(Queued(second), 1);
  rec = reinterpret_cast<KeyEventRec *>(EventOracle::GetFrontEvent(second));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->character, 'b') << "the second handler sees the first's change";
  rec->character = 'c';
  EXPECT_TRUE(Sent(kEvtKeyDownAfterPanel).empty());
  EventOracle::DoneProcessingEvent(second, 0, nullptr);
  EXPECT_TRUE(Sent(kEvtKeyDownAfterPanel).empty()) << "the action waits for the user-interface thread";

  (void)RunPostedCalls();
  const std::vector<WEventRec> keys = Sent(kEvtKeyDownAfterPanel);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].GetI16(kKeyEvChar), 'c');
  // The key was typed with code 0 and is re-posted with 27; the character alone was changed by the
  // handlers.
  EXPECT_EQ(keys[0].GetI16(kKeyEvCode), 27);
  EXPECT_EQ(Sent(kEvtUnlockPanel).size(), 1u) << "the panel's input resumes";
  EXPECT_EQ(Queued(first) + Queued(second), 0);
  EXPECT_EQ(FilterDataCount(), 0);
}

// Each re-post kind from the kind typed and the level of the filter; the
// character by the engine key code the event key value maps back to.
TEST_F(FilterTest, KeysAreRepostedWithKinds58To61) {
  const int32 focus = Control(heap_);
  // The control flag chooses the level of the filter and with it the pair of kinds: 58 and 59 for
  // a control, 60 and 61 for the panel. Within a pair the lower one is the key down and the higher
  // one the repeat.
  struct Case {
    int32 kind;
    bool control;
    int16 code;
    int16 character;
    int32 reposted;
    int16 repostedCharacter;
  } cases[] = {
      {kEvtKeyDown, true, 0, 'x', 58, 'x'},          {kEvtKeyRepeat, true, 0, 'x', 59, 'x'},
      {kEvtKeyDown, false, 0, 'x', 60, 'x'},         {kEvtKeyRepeat, false, 0, 'x', 61, 'x'},
      {kEvtKeyDown, false, 29, 0x0041, 60, 0x0041},  // stored swapped, swapped back
      {kEvtKeyDown, false, 14, 0x001B, 60, 0},       // a named key carries no character
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reposted);
    gSent.clear();
    const uInt32 type = c.kind == kEvtKeyDown ? kEvTypeKeyDown_ : kEvTypeKeyRepeat_;
    const int32 q = c.control ? FilterQueue(type, kEvLevelControl, focus) : FilterQueue(type, kEvLevelPanel);
    WEventRec typed = Key(c.kind, c.character, c.code);
    typed.SetI32(kKeyEvModifiers, 1 << 7);
    // The focused control is passed in the panel rounds too. No queue is registered at control
    // level then, so the panel filter is the one that takes the key.
    ASSERT_EQ(GenerateKeyEvents(&typed, heap_, focus), 1);
    ASSERT_NE(EventOracle::GetFrontEvent(q), nullptr);
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
    (void)RunPostedCalls();
    const std::vector<WEventRec> keys = Sent(c.reposted);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].GetI16(kKeyEvChar), c.repostedCharacter);
    // Code 0 comes back as 27, while 29 and 14 survive the way through the event record unchanged.
    EXPECT_EQ(keys[0].GetI16(kKeyEvCode), c.code == 0 ? 27 : c.code);
    EXPECT_EQ(keys[0].GetI32(kKeyEvModifiers), 1 << 7);
    // A queue left registered would stand ahead of the next round's queue for the same type, and
    // that round would wait for a handler that does not come.
    EventOracle::DestroyQueue(q, 1);
  }
}

TEST_F(FilterTest, PanelCloseDiscardedByTheFirstHandlerNeverReachesTheSecond) {
  for (const bool discard : {true, false}) {
    SCOPED_TRACE(discard);
    gSent.clear();
    const int32 first = FilterQueue(kEvTypePanelClose_, kEvLevelPanel);
    const int32 second = FilterQueue(kEvTypePanelClose_, kEvLevelPanel);
    // The data must be pushed before the dispatch, which gives it the event's sequence number;
    // completion finds it by that number. The 77 is a marker that has to reappear in the close
    // request.
    ASSERT_EQ(PushPanelCloseData(heap_, 77), 0);
    ASSERT_EQ(EventOracle::DispatchEvent(Event(heap_, 0, kEvSrcUI, kEvTypePanelClose_, kEvLevelPanel), Slot(), -1), 1);
    ASSERT_NE(EventOracle::GetFrontEvent(first), nullptr);
    // With 1 the second queue stays empty and no close request follows. With 0 the event moves on,
    // and the request waits for the second handler as well.
    EventOracle::DoneProcessingEvent(first, discard ? 1 : 0, nullptr);
    EXPECT_EQ(Queued(second), discard ? 0 : 1);
    if (!discard) {
      ASSERT_NE(EventOracle::GetFrontEvent(second), nullptr);
      EventOracle::DoneProcessingEvent(second, 0, nullptr);
    }
    (void)RunPostedCalls();
    const std::vector<WEventRec> closes = Sent(kEvtPanelCloseRequest);
    if (discard) {
      EXPECT_TRUE(closes.empty()) << "the panel stays open";
    } else {
      ASSERT_EQ(closes.size(), 1u);
      EXPECT_EQ(closes[0].GetI32(16), 77);
    }
    EXPECT_EQ(FilterDataCount(), 0) << "the data goes with the event either way";
    EventOracle::DestroyQueue(first, 1);
    EventOracle::DestroyQueue(second, 1);
  }
}

// Uses the notify type, without the trailing underscore. No data is pushed for it, and the event
// belongs to no panel, hence the null heap and slot 0.
TEST_F(FilterTest, ApplicationExitContinuesTheQuitOnlyAfterTheThirdHandler) {
  const int32 q[3] = {NewQueue(), NewQueue(), NewQueue()};
  for (int32 id : q) ASSERT_EQ(EventOracle::RegisterEvent(id, kEvSrcUI, kEvTypeAppExit, kEvLevelApp, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(EventOracle::DispatchEvent(Event(nullptr, 0, kEvSrcUI, kEvTypeAppExit, kEvLevelApp), 0, -1), 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The three queues hold the event side by side, so finishing it in one does not decide when
    // the next one gets it, as it would with a filter event.
    ASSERT_EQ(Queued(q[i]), 1) << "a notify event reaches every queue";
    ASSERT_NE(EventOracle::GetFrontEvent(q[i]), nullptr);
    EventOracle::DoneProcessingEvent(q[i], 0, nullptr);
    (void)RunPostedCalls();
    // The posted calls run after each handler to show that the first two leave the count at 0. It
    // becomes 1 once the third is done.
    EXPECT_EQ(QuitContinuationState().calls, i == 2 ? 1 : 0);
  }
  const QuitContinuation done = QuitContinuationState();
  EXPECT_EQ(done.afterFilter, 0);
  EXPECT_EQ(done.afterNotify, 1);
  for (int32 id : q) EXPECT_EQ(Queued(id), 0);
}

// Here the filter type is used, so data is pushed first and the continuation reports afterFilter,
// not afterNotify.
TEST_F(FilterTest, ApplicationExitFilterHandsTheFlagBackAndContinuesTheQuit) {
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeAppExit_, kEvLevelApp, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(PushAppExitData(nullptr), 0);
  AppExitEventRec rec{};
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeAppExit_, kEvLevelApp);
  ASSERT_EQ(EventOracle::DispatchEvent(EventRef::Adopt(new AppExitEvent(rec)), 0, -1), 1);
  auto *got = reinterpret_cast<AppExitEventRec *>(EventOracle::GetFrontEvent(q));
  ASSERT_NE(got, nullptr);
  // The flag is dispatched as 0 and set by the handler, so a 1 in the continuation can only come
  // from the completed record.
  got->shellFlag = 1;
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  (void)RunPostedCalls();
  const QuitContinuation done = QuitContinuationState();
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(done.afterFilter, 1);
  EXPECT_EQ(done.shellFlag, 1);
}

// The push is left out on purpose. The dispatch still succeeds and reports the lack of data, and
// completion reports it again.
TEST_F(FilterTest, ASequenceNumberWithoutDataPerformsNothing) {
  const int32 q = FilterQueue(kEvTypeMouseDown_, kEvLevelPanel);
  const std::string dispatchText = CaptureDebugOutput(
      [&] { ASSERT_EQ(EventOracle::DispatchEvent(Mouse(kEvTypeMouseDown_, kEvLevelPanel, 1), Slot(), -1), 1); });
  EXPECT_NE(dispatchText.find("No filter event for data when setting sequence number"), std::string::npos);
  ASSERT_NE(EventOracle::GetFrontEvent(q), nullptr);
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  const std::string text = CaptureDebugOutput([] { (void)RunPostedCalls(); });
  EXPECT_NE(text.find("ProcessFilterEvent: No Matching event found"), std::string::npos) << text;
  EXPECT_TRUE(gSent.empty()) << "no action, no unlock";
  // Completion without data must still release the event, or the queue would stay blocked behind
  // it.
  EXPECT_EQ(Queued(q), 0) << "the queue still moves on";
}

// Buttons 1, 2 and 3 are bits 0x0400, 0x4000 and 0x2000: the pushed
// button's bit goes, the other pushed buttons stay, the record's is added.
TEST(FilterMouseBits, TheButtonBitsOfAReplayedMouseDown) {
  const EvModifiers none{};
  EvModifiers menuKey{};
  // This flag alone adds 0x0800 to the result, so 0x0400 becomes 0x0C00.
  menuKey.pair[0] = 1;
  struct Case {
    uInt32 pushed;
    int32 pushedButton, recordButton;
    EvModifiers mods;
    uInt32 expected;
  } cases[] = {
      {0x0400, 1, 1, none, 0x0400},
      {0x0400, 1, 2, none, 0x4000},
      {0x0400, 1, 3, none, 0x2000},
      {0x2400, 1, 1, none, 0x2400},           // button 3 held as well stays
      {0x6400, 3, 2, none, 0x4400},           // button 3 released, 2 was held
      {0x0400 | 0x7B, 1, 1, none, 0x0400},    // flag bits follow the record
      {0x0400, 1, 1, menuKey, 0x0C00},        // the record's menu-key flag is bit 11
      {0x10400, 1, 2, none, 0x14000},         // other bits of the word stay
  };
  // For 0x6400 with button 3 pushed and 2 recorded, clearing 0x2000 leaves 0x4400, and adding
  // 0x4000 changes nothing since it is already set. For 0x10400 with 1 turned into 2, 0x0400 goes,
  // 0x10000 stays and 0x4000 is added, which gives 0x14000.
  for (const Case &c : cases) {
    EXPECT_EQ(FilteredMouseModifiers(c.pushed, c.pushedButton, c.recordButton, c.mods), c.expected)
        << std::hex << c.pushed << " " << c.pushedButton << "->" << c.recordButton;
  }
}

TEST_F(FilterTest, AMouseDownIsRepostedWithTheRecordsButton) {
  for (const int32 button : {1, 2}) {
    SCOPED_TRACE(button);
    gSent.clear();
    const int32 q = FilterQueue(kEvTypeMouseDown_, kEvLevelPanel);
    // Pushed as button 1 in both rounds, so in the second round the different button comes from
    // the handler alone.
    ASSERT_EQ(PushMouseData(heap_, 0, 30, 40, 1, 0x0400), 0);
    ASSERT_EQ(EventOracle::DispatchEvent(Mouse(kEvTypeMouseDown_, kEvLevelPanel, 1), Slot(), -1), 1);
    auto *rec = reinterpret_cast<MouseEventRec *>(EventOracle::GetFrontEvent(q));
    ASSERT_NE(rec, nullptr);
    rec->button = int16(button);
    rec->h = 5;
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
    (void)RunPostedCalls();
    // The button left in the record chooses the kind: 2 has one of its own.
    const std::vector<WEventRec> downs = Sent(button == 2 ? kEvtMouseDownFiltered2 : kEvtMouseDownFiltered);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].GetI32(kMouseEvH), 5);
    // The handler changed h only, so v must still be the 40 that was dispatched.
    EXPECT_EQ(downs[0].GetI32(kMouseEvV), 40);
    EXPECT_EQ(uInt32(downs[0].GetI32(kMouseEvModifiers)), kMouseButtonBits[button - 1]);
    EventOracle::DestroyQueue(q, 1);
  }
}

// Inside a tracking loop of the panel the completed event waits in the
// slot for the loop, which replaces its own event with it.
TEST_F(FilterTest, TheTrackingLoopCompletesItsFilterEvent) {
  const int32 q = FilterQueue(kEvTypeMouseDown_, kEvLevelPanel);
  // The loop must have begun before the dispatch, since that is when the event is marked as one
  // the loop has to wait for.
  TrackingLoopBegin(heap_);
  ASSERT_EQ(PushMouseData(heap_, 0, 30, 40, 1, 0x0400), 0);
  ASSERT_EQ(EventOracle::DispatchEvent(Mouse(kEvTypeMouseDown_, kEvLevelPanel, 1), Slot(), -1), 1);
  EXPECT_TRUE(TrackingFilterPending());
  WEventRec loopEvent{};
  // Pending but not completed: the slot is still empty, so the loop is told 0 and has to ask again
  // later.
  EXPECT_EQ(ProcessTrackingFilter(heap_, &loopEvent), 0) << "nothing completed yet";
  ASSERT_NE(EventOracle::GetFrontEvent(q), nullptr);
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  (void)RunPostedCalls();
  EXPECT_TRUE(TrackingSlotHoldsEvent());
  EXPECT_TRUE(gSent.empty()) << "the loop, not the window, gets the event";
  // Unlike in the normal path, the finished event stays at the front of its queue until
  // ProcessTrackingFilter takes it from the slot.
  EXPECT_EQ(Queued(q), 1) << "held until the loop completes it";

  ObjHeap other = MakePanelHeap();
  // A call for a different panel is refused with a message and must leave the slot alone; the call
  // for heap_ below still finds the event there.
  const std::string text = CaptureDebugOutput([&] { EXPECT_EQ(ProcessTrackingFilter(other, &loopEvent), 0); });
  EXPECT_NE(text.find("Oh the Humanity!!!"), std::string::npos);

  // Success does several things at once: it overwrites the loop's event, empties the slot, ends
  // the pending state, releases the queue and drops the filter data.
  ASSERT_EQ(ProcessTrackingFilter(heap_, &loopEvent), 1);
  EXPECT_EQ(int32(loopEvent.kind), int32(kEvtMouseDownFiltered));
  EXPECT_EQ(loopEvent.GetI32(kMouseEvH), 30);
  EXPECT_FALSE(TrackingSlotHoldsEvent());
  EXPECT_FALSE(TrackingFilterPending());
  EXPECT_EQ(Queued(q), 0);
  EXPECT_EQ(FilterDataCount(), 0);
  // Ended inside the test because the tracking state is not part of the fixture and TearDown does
  // not reset it.
  TrackingLoopEnd();
}

TEST_F(FilterTest, ALoopEndingWithAnEventInItsSlotCompletesItNormally) {
  const int32 q = FilterQueue(kEvTypeMouseDown_, kEvLevelPanel);
  TrackingLoopBegin(heap_);
  ASSERT_EQ(PushMouseData(heap_, 0, 30, 40, 1, 0x0400), 0);
  ASSERT_EQ(EventOracle::DispatchEvent(Mouse(kEvTypeMouseDown_, kEvLevelPanel, 1), Slot(), -1), 1);
  ASSERT_NE(EventOracle::GetFrontEvent(q), nullptr);
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  (void)RunPostedCalls();
  ASSERT_TRUE(TrackingSlotHoldsEvent());
  // The slot is emptied right away, but the window's event is looked for after another run of the
  // posted calls, because completion then takes the normal path.
  TrackingLoopEnd();
  EXPECT_FALSE(TrackingSlotHoldsEvent());
  (void)RunPostedCalls();
  EXPECT_EQ(Sent(kEvtMouseDownFiltered).size(), 1u);
  EXPECT_EQ(Queued(q), 0);
}

TEST_F(FilterTest, TreeFiltersRecordTheirOperation) {
  const int32 tree = Control(heap_);
  struct Case {
    uInt32 type;
    int32 op;
  } cases[] = {{kEvTypeTreeItemOpen_, kTreeOpOpen}, {kEvTypeTreeItemClose_, kTreeOpClose},
               {kEvTypeTreeDrop_, kTreeOpDrop}, {kEvTypeTreeDrag_, kTreeOpDrag}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    TreeOperationsClear();
    const int32 q = FilterQueue(c.type, kEvLevelControl, tree);
    ASSERT_EQ(PushTreeData(heap_), 0);
    // The drag record serves for all four types, as it contains the drop record and its header.
    TreeDragEventRec rec{};
    InitEventRec(&rec.drop.hdr, heap_, tree, kEvSrcUI, c.type, kEvLevelControl);
    // Set in each round, yet dragState is expected to be 1 for the drag alone and 0 for the other
    // three.
    rec.drop.flag = 1;
    ASSERT_EQ(EventOracle::DispatchEvent(EventRef::Adopt(new TreeDragEvent(rec)), Slot(tree), -1), 1);
    ASSERT_NE(EventOracle::GetFrontEvent(q), nullptr);
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
    (void)RunPostedCalls();
    const std::vector<TreeOperationRecord> ops = TreeOperationsRecorded();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].op, c.op);
    // PushTreeData gets just the heap, so the control id in the operation has to come with the
    // event.
    EXPECT_EQ(ops[0].tree, tree);
    EXPECT_EQ(ops[0].dragState, c.type == kEvTypeTreeDrag_ ? 1 : 0);
    EventOracle::DestroyQueue(q, 1);
  }
}

// The kind of the original menu event is kept in the pushed data and decides the re-post: 6 brings
// back both values, 11 and 12, while 1 brings back 11 and leaves the second at 0.
TEST_F(FilterTest, MenuActivationRepostsTheWordOrTheMenus) {
  struct Case {
    int32 kind;
    int32 reposted;
  } cases[] = {{6, kEvtMenuActivateMenus}, {1, kEvtMenuActivateWord}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    gSent.clear();
    const int32 q = FilterQueue(kEvTypeMenuActivation_, kEvLevelPanel);
    WEventRec menu{};
    menu.kind = c.kind;
    menu.SetI32(16, 11);
    menu.SetI32(20, 12);
    ASSERT_EQ(PushMenuActivationData(heap_, &menu), 0);
    ASSERT_EQ(EventOracle::DispatchEvent(Event(heap_, 0, kEvSrcUI, kEvTypeMenuActivation_, kEvLevelPanel), Slot(), -1),
              1);
    ASSERT_NE(EventOracle::GetFrontEvent(q), nullptr);
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
    (void)RunPostedCalls();
    const std::vector<WEventRec> got = Sent(c.reposted);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].GetI32(16), 11);
    EXPECT_EQ(got[0].GetI32(20), c.kind == 6 ? 12 : 0);
    EventOracle::DestroyQueue(q, 1);
  }
  // Kind 8 is neither a menu nor a key event. Both push functions answer 1, where success is 0,
  // and store nothing, as the final count shows.
  WEventRec wrong{};
  wrong.kind = 8;
  std::string text = CaptureDebugOutput([&] { EXPECT_EQ(PushMenuActivationData(heap_, &wrong), 1); });
  EXPECT_NE(text.find("Bad event type passes in PushMenuActivationData"), std::string::npos);
  text = CaptureDebugOutput([&] { EXPECT_EQ(PushKeyData(heap_, &wrong, 0), 1); });
  EXPECT_NE(text.find("PushKeyData called for non-key event"), std::string::npos);
  EXPECT_EQ(FilterDataCount(), 0);
}

// A disposed panel leaves no filter data, withheld input or scale range
// that a later heap at the same address could pick up.
TEST_F(FilterTest, DisposingAPanelHeapDropsWhatWaitsForIt) {
  // One item of each sort is stored for this heap, and a second close record for heap_ proves that
  // the clean-up goes by heap and does not empty the whole list.
  ObjHeap doomed = paneltest::NewPanelHeap();
  ASSERT_EQ(PushPanelCloseData(doomed, 1), 0);
  ASSERT_EQ(PushPanelCloseData(heap_, 2), 0);
  WEventRec e{};
  e.kind = 5;
  TrackingEventPush(&e, doomed);
  SetGraphScaleRange(doomed, 1, 0, ScaleRangeValues{0, 1, 1, 1, 0});
  DisposePanelHeap(doomed);
  EXPECT_EQ(FilterDataCount(), 1) << "the other panel's record stays";
  // After disposal the old handle stands in for a new heap at the same address: a lookup with it
  // must find nothing.
  EXPECT_EQ(TrackingEventAny(doomed, 0), 0);
  ScaleRangeValues range;
  EXPECT_FALSE(GraphScaleRange(doomed, 1, 0, &range));
  DropFilterData(heap_);
  EXPECT_EQ(FilterDataCount(), 0);
}

// ---- withheld events

TEST(TrackingEvents, KindsThreeFourAndElevenCoalesceWithTheLastOfTheirHeap) {
  // Made-up addresses that point to no heap. They work because the withheld-event functions use
  // the handle as a key, so a change that reads through it would break these tests.
  auto a = reinterpret_cast<ObjHeap>(uintptr_t(0x1000));
  auto b = reinterpret_cast<ObjHeap>(uintptr_t(0x2000));
  struct Push {
    int32 kind;
    ObjHeap heap;
  };
  // An event is merged only if the last one stored is of the same kind and heap. In "not the last"
  // the second 3 follows a 4, so three are stored.
  struct Case {
    const char *name;
    std::vector<Push> pushes;
    size_t stored;
  } cases[] = {
      {"kind 3 twice", {{3, a}, {3, a}}, 1},
      {"kind 4 twice", {{4, a}, {4, a}}, 1},
      {"kind 11 twice", {{11, a}, {11, a}}, 1},
      {"another heap", {{3, a}, {3, b}}, 2},
      {"not the last", {{3, a}, {4, a}, {3, a}}, 3},
      {"kind 5 is kept", {{5, a}, {5, a}}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int32 stamp = 0;
    for (const Push &p : c.pushes) {
      WEventRec e{};
      e.kind = p.kind;
      // Stamps number the pushes, so of two merged events the survivor can be told apart: for kind
      // 3 twice it must carry 2, not 1.
      e.stamp = ++stamp;
      TrackingEventPush(&e, p.heap);
    }
    // A last argument of 1 takes events whatever their heap. TrackingEventAny is asked first since
    // popping from an empty list writes a message, and draining the list leaves it empty for the
    // next case.
    std::vector<WEventRec> popped;
    WEventRec out{};
    while (TrackingEventAny(nullptr, 1) && TrackingEventPop(&out, nullptr, 1)) popped.push_back(out);
    ASSERT_EQ(popped.size(), c.stored);
    EXPECT_EQ(int32(popped.back().stamp), stamp) << "the newest replaces the stored one";
  }
}

TEST(TrackingEvents, PoppingByHeapAndDropping) {
  auto a = reinterpret_cast<ObjHeap>(uintptr_t(0x1000));
  auto b = reinterpret_cast<ObjHeap>(uintptr_t(0x2000));
  for (int32 kind : {5, 6, 7}) {
    WEventRec e{};
    e.kind = kind;
    // Kinds 5 and 7 go to a and 6 to b, so the one event of b lies between those of a.
    TrackingEventPush(&e, kind == 6 ? b : a);
  }
  WEventRec out{};
  // Popping by heap passes over the older 5. The next pop for b fails although the events of a are
  // still there.
  ASSERT_EQ(TrackingEventPop(&out, b, 0), 1);
  EXPECT_EQ(int32(out.kind), 6);
  std::string text = CaptureDebugOutput([&] { EXPECT_EQ(TrackingEventPop(&out, b, 0), 0); });
  EXPECT_NE(text.find("No Events To Pop for heap"), std::string::npos);
  EXPECT_EQ(TrackingEventAny(a, 0), 1);
  // Removes both 5 and 7, after which the pop across heaps fails too, with a message of its own.
  DropTrackingEvents(a);
  EXPECT_EQ(TrackingEventAny(a, 0), 0);
  text = CaptureDebugOutput([&] { EXPECT_EQ(TrackingEventPop(&out, nullptr, 1), 0); });
  EXPECT_NE(text.find("No Events To Pop for tracking loop"), std::string::npos);
}

}  // namespace
