// Taking events in event structures: slot 697 chooses the case of the
// queue's first event (or the Timeout case), slot 698 finishes it, slot
// 736 chooses the oldest event among registration refnums.
#include <string>

#include "tests/exec/events/event_struct_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using GetEventRTDataTest = EventStructTest;

// Header-only panel events go through the oracle into queues, and the tests take them with
// GetEventRTData and finish them with EventStructDone. A case index means a case runs, -43 that
// none does, and -1 that an argument was missing. QueueInfo shows the state between the calls:
// handlers becomes 1 while a record is out, and queued drops when it is finished. A record that
// was taken has to be finished even if no case matched it. The last tests compare the first events
// of several queues by time stamp and leave them where they are.
constexpr uInt32 kPanelNoData = 0x40000024u;  // a panel event without data

// Queues a header-only record on slot 0 for handlers of (source 0, the
// panel event, level 2) and returns whether a queue took it.
int32 DispatchPanelEvent(int32 control, uInt32 time = 0) {
  EventRec rec;
  InitEventRec(&rec, nullptr, control, kEvSrcUI, kPanelNoData, kEvLevelPanel);
  // A time of 0 keeps the stamp that InitEventRec gave, so a test that needs a certain order must
  // pass times above zero.
  if (time) rec.m_time = time;
  // Slot 0 fits the handlers of these tests, which are registered with a null heap and control 0.
  return EventOracle::DispatchEvent(EventRef::Adopt(new HeaderOnlyEvent(rec)), 0, -1);
}

TEST_F(GetEventRTDataTest, MissingArgumentsGiveMinusOneAndLeaveTheQueueAlone) {
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kPanelNoData, kEvLevelPanel, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(DispatchPanelEvent(0), 1);
  // The table does have a case for the queued event, so a result of -1 can only come from the
  // argument left out.
  CaseTable table({CaseEntry(4, kEvSrcUI, kPanelNoData, kEvLevelPanel)});
  EventStructInfo noTable{0, nullptr};
  CallerRecord caller;
  EventRec *rec = nullptr;
  struct Case {
    const char *what;
    const EventStructInfo *info;
    EventRec **out;
  } cases[] = {
      {"no out pointer", &table.info, nullptr},
      {"no information record", nullptr, &rec},
      {"no case table", &noTable, &rec},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(GetEventRTData(&caller, c.info, q, c.out, 0, 0), -1) << c.what;
    // No handler active and one event still queued mean that the arguments were checked before the
    // event was taken.
    EXPECT_EQ(EventOracle::QueueInfo(q).handlers, 0) << c.what;
    EXPECT_EQ(EventOracle::QueueInfo(q).queued, 1) << c.what;
  }
}

TEST_F(GetEventRTDataTest, EmptyQueueWaitsUntilTheTimeOutThenRunsTheTimeoutCase) {
  const int32 q = NewQueue();
  // The two indexes differ so that the result tells the cases apart: 7 is the Timeout case, and 3
  // would mean that the panel case was chosen without an event.
  CaseTable table({CaseEntry(3, kEvSrcUI, kPanelNoData, kEvLevelPanel), CaseEntry(7, kEvSrcUI, kEvTypeTimeout, 1)});
  CallerRecord caller;
  const Occurrence occ = AllocOccur();
  OccurHdlr handler = AllocOccurHdlrAnyThread(occ, [](void *) {}, nullptr);
  ASSERT_NE(handler, 0u);
  // The time-out is long enough not to run out during the test. Expiry is triggered by hand below,
  // which keeps the test independent of the clock.
  ASSERT_EQ(OnOccurrenceWithTimeout(handler, 1, 100000), kErrNone);
  // A recognisable pointer that is never followed. If it is unchanged after -43, the out argument
  // was left alone and not set to null.
  EventRec *rec = reinterpret_cast<EventRec *>(uintptr_t(0x1234));

  // Not expired: nothing to run, the queue untouched.
  EXPECT_EQ(GetEventRTData(&caller, &table.info, q, &rec, 0, handler), -43);
  EXPECT_EQ(rec, reinterpret_cast<EventRec *>(uintptr_t(0x1234)));
  EXPECT_EQ(EventOracle::QueueInfo(q).handlers, 0);

  // Expired through the handler's time-out: the Timeout case, no record.
  ASSERT_EQ(OccurFireHandlerTimeout(handler), kErrNone);
  ASSERT_TRUE(HandlerTimedOut(handler));
  EXPECT_EQ(GetEventRTData(&caller, &table.info, q, &rec, 0, handler), 7);
  EXPECT_EQ(EventOracle::QueueInfo(q).handlers, 0);

  // Without a handler an empty queue is the Timeout event at once.
  EXPECT_EQ(GetEventRTData(&caller, &table.info, q, &rec, 0, 0), 7);
  (void)DeallocOccurHdlr(handler);
  (void)DeallocOccur(occ);
}

TEST_F(GetEventRTDataTest, CaseChosenByTypeSourceLevelHeapControlAndKey) {
  // Just the address is used, as a heap that differs from the null heap of the events.
  alignas(4) static uInt8 otherPanel[4];
  const ObjHeap elsewhere = reinterpret_cast<ObjHeap>(otherPanel);
  struct Case {
    const char *what;
    EventCaseEntry entry;
    ObjHeap callerHeap;
    int32 dynKey;
    int32 expected;
  } cases[] = {
      {"matching static case", CaseEntry(5, kEvSrcUI, kPanelNoData, kEvLevelPanel), nullptr, 0, 5},
      {"another type", CaseEntry(5, kEvSrcUI, 0x40000022u, kEvLevelPanel), nullptr, 0, -43},
      {"another level", CaseEntry(5, kEvSrcUI, kPanelNoData, kEvLevelControl), nullptr, 0, -43},
      {"another source", CaseEntry(5, kEvSrcUserEvent, kPanelNoData, kEvLevelPanel), nullptr, 0, -43},
      {"a control the event is not for", CaseEntry(5, kEvSrcUI, kPanelNoData, kEvLevelPanel, 88), nullptr, 0, -43},
      {"the caller's panel is another heap", CaseEntry(5, kEvSrcUI, kPanelNoData, kEvLevelPanel), elsewhere, 0, -43},
      {"a dynamic key matches whatever the heap",
       CaseEntry(6, kEvSrcUI, kPanelNoData, kEvLevelPanel, 88, 2), elsewhere, 2, 6},
      {"a static case is not a dynamic one", CaseEntry(5, kEvSrcUI, kPanelNoData, kEvLevelPanel), nullptr, 2, -43},
  };
  for (const Case &c : cases) {
    // A fresh queue for each row keeps an event or handler of one case from reaching the next.
    const int32 q = NewQueue();
    ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kPanelNoData, kEvLevelPanel, 0, nullptr, 0, 0), 0);
    ASSERT_EQ(DispatchPanelEvent(0), 1);
    // The table holds a single entry, so a mismatch in any one property leaves nothing to choose
    // and gives -43. In the dynamic row both the control 88 and the heap differ from the event's,
    // yet the equal key 2 is enough for case 6.
    CaseTable table({c.entry});
    CallerRecord caller(c.callerHeap);
    EventRec *rec = nullptr;
    const std::string log =
        CaptureDebugOutput([&] { EXPECT_EQ(GetEventRTData(&caller, &table.info, q, &rec, c.dynKey, 0), c.expected) << c.what; });
    // Matched or not, the record is handed out so that it can be finished.
    ASSERT_NE(rec, nullptr) << c.what;
    EXPECT_EQ(rec->m_eType, kPanelNoData) << c.what;
    EXPECT_EQ(EventOracle::QueueInfo(q).handlers, 1) << c.what;
    if (c.expected == -43) {
      EXPECT_NE(log.find("no handling diag!"), std::string::npos) << c.what;
    }
    // Finishing is needed after -43 as well. Without it the event would stay at the front of the
    // queue and the handler count would stay at 1.
    EXPECT_EQ(EventStructDone(q, rec, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(EventOracle::QueueInfo(q).queued, 0) << c.what;
    EXPECT_EQ(EventOracle::QueueInfo(q).handlers, 0) << c.what;
    EventOracle::DestroyQueue(q, 1);
  }
}

TEST_F(GetEventRTDataTest, TakenRecordCarriesTheReferenceOfTheReceivingRegistration) {
  const uInt32 userEvent = NewI32UserEvent();
  ASSERT_NE(userEvent, 0u);
  const int32 q = NewQueue();
  RegisterQueueFor(q, userEvent);
  const int32 value = 42;
  ASSERT_EQ(PostZRUserEvent(userEvent, &value), kErrNone);
  // The entry's key 9 equals the key passed to the call below, which makes this the dynamic case
  // for the registration.
  CaseTable table({CaseEntry(2, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, 9)});
  CallerRecord caller;
  EventRec *rec = nullptr;
  ASSERT_EQ(GetEventRTData(&caller, &table.info, q, &rec, 9, 0), 2);
  // The queue was registered with the user event's refnum as its reference, and the record must
  // carry that value when it is taken.
  EXPECT_EQ(rec->m_ref, int32(userEvent));
  EXPECT_EQ(UserEventValue(rec), 42);
  EXPECT_EQ(EventStructDone(q, rec, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(DestroyUserEvent(userEvent), kErrNone);
}

// The argument points to the test's counter, so the test can tell a single call from none or
// several.
void CountCall(void *argument) { ++*static_cast<int32 *>(argument); }

TEST_F(GetEventRTDataTest, DoneCallsTheRecordsCallbackAndResumesTheWaitingElement) {
  // The kernel has to be started first, because finishing the event puts an element on the run
  // queue of an execution system.
  Start("token139=1\n");
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kPanelNoData, kEvLevelPanel, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(DispatchPanelEvent(0), 1);
  // The event is taken directly from the oracle, since this test is about finishing it and needs
  // no case table.
  EventRec *rec = EventOracle::GetFrontEvent(q);
  ASSERT_NE(rec, nullptr);
  int32 calls = 0;
  // The callback and its argument are written into the record while it is out. EventStructDone
  // must call it once, before the record is gone.
  rec->m_callback = CountCall;
  rec->m_cbarg = &calls;
  TestDataSpace ds(1, 0, 4, 12);  // runs on execution system 12
  QE *cell = ds.Root();
  EXPECT_EQ(EventStructDone(q, rec, 0, 0, 0, &cell), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cell, nullptr);  // put back on its run queue
  EXPECT_EQ(EventOracle::QueueInfo(q).queued, 0);
  // The result 1 shows that the element was on the main queue of system 12. It also takes the
  // element off again, so the queue does not keep a pointer into a data space that is about to
  // leave scope.
  EXPECT_EQ(RemQUnprotected(ESysPrEQ(12)->main, ds.Root()), 1);
}

TEST_F(GetEventRTDataTest, WaitOnRegistrationRefnumsChoosesTheOldestFirstEvent) {
  // Three queues: the current one and those of two registration refnums;
  // each gets one event stamped with the time given.
  struct Case {
    const char *what;
    uInt32 currentTime, firstTime, secondTime;  // 0: no event
    int32 expected;                             // 0 current, else the refnum's index + 1
  } cases[] = {
      {"the second refnum's event is oldest", 300, 200, 100, 2},
      {"the first refnum's event is oldest", 300, 100, 200, 1},
      {"the current queue's is oldest", 100, 200, 300, 0},
      {"ties keep the current queue", 100, 100, 100, 0},
      {"ties between refnums keep the first", 0, 100, 100, 1},
      {"an empty current queue yields to a later refnum", 0, 0, 500, 2},
      {"nothing queued anywhere", 0, 0, 0, 0},
  };
  // An event replaces the current choice only if it is strictly older. With 300, 200, 100 the
  // choice moves from 0 to 1 to 2, and with 100, 100, 100 it stays at 0.
  for (const Case &c : cases) {
    uInt32 refnums[2] = {0, 0};
    RegistrationInfoHandle handles[2];
    for (int32 i = 0; i < 2; ++i) {
      handles[i] = GetRegistrationRefnum(0, 0, &refnums[i]);
      ASSERT_NE(handles[i], nullptr);
    }
    const int32 current = NewQueue();
    // The order matches the expected result: index 0 is the current queue and index i + 1 the
    // queue of refnum i, so the result can be used directly as an index below.
    const int32 queues[3] = {current, (*handles[0])->queueId, (*handles[1])->queueId};
    const uInt32 times[3] = {c.currentTime, c.firstTime, c.secondTime};
    for (int32 i = 0; i < 3; ++i) {
      // Each queue is the only one registered while its event goes out.
      if (!times[i]) continue;
      ASSERT_EQ(EventOracle::RegisterEvent(queues[i], kEvSrcUI, kPanelNoData, kEvLevelPanel, 0, nullptr, 0, 0), 0);
      ASSERT_EQ(DispatchPanelEvent(0, times[i]), 1);
      // The event already queued survives the removal of its registration. Without the removal,
      // the next dispatch would also put an event in this queue and spoil its time.
      ASSERT_EQ(EventOracle::UnregisterEvent(queues[i], kEvSrcUI, kPanelNoData, kEvLevelPanel, nullptr, 0, 0), 0);
    }
    // This value goes in as the current queue and comes out as the chosen one. When nothing is
    // queued it must stay the current queue.
    int32 queueId = current;
    RegistrationInfoHandle info = nullptr;
    uInt32 type = 0;
    // The source starts at -1 because the expected kEvSrcUI is 0, so a source that was not written
    // would otherwise go unnoticed.
    int32 source = -1, level = -1, reference = 0;
    EXPECT_EQ(WaitOnRegistrationRefnums(&queueId, 2, refnums, &info, &type, &source, &level, &reference), c.expected)
        << c.what;
    EXPECT_EQ(queueId, queues[c.expected]) << c.what;
    EXPECT_EQ(info, c.expected ? handles[c.expected - 1] : nullptr) << c.what;
    if (c.currentTime || c.firstTime || c.secondTime) {
      EXPECT_EQ(type, kPanelNoData) << c.what;
      EXPECT_EQ(source, kEvSrcUI) << c.what;
      EXPECT_EQ(level, kEvLevelPanel) << c.what;
    }
    for (uInt32 r : refnums) EXPECT_EQ(DestroyRegistrationRefnum(r, 1), kErrNone);
    EventOracle::DestroyQueue(current, 1);
  }
}

TEST_F(GetEventRTDataTest, WaitOnRegistrationRefnumsSkipsDeadRefnums) {
  uInt32 live = 0, dead = 0;
  ASSERT_NE(GetRegistrationRefnum(0, 0, &dead), nullptr);
  RegistrationInfoHandle h = GetRegistrationRefnum(0, 0, &live);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(DestroyRegistrationRefnum(dead, 1), kErrNone);
  ASSERT_EQ(EventOracle::RegisterEvent((*h)->queueId, kEvSrcUI, kPanelNoData, kEvLevelPanel, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(DispatchPanelEvent(0), 1);
  // One refnum was destroyed and one was not handed out by this test. The live one is at index 2
  // and gives 3, so refnums that are passed over still count in the numbering.
  const uInt32 refnums[3] = {dead, 0x12345, live};
  // The current queue is new and empty, so it cannot win over the event of the live refnum.
  int32 queueId = NewQueue();
  RegistrationInfoHandle info = nullptr;
  uInt32 type = 0;
  int32 source = 0, level = 0, reference = 0;
  EXPECT_EQ(WaitOnRegistrationRefnums(&queueId, 3, refnums, &info, &type, &source, &level, &reference), 3);
  EXPECT_EQ(info, h);
  EXPECT_EQ(DestroyRegistrationRefnum(live, 1), kErrNone);
}
}  // namespace
