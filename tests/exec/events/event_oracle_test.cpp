// The event oracle: registration, dispatch to queues in registration
// order, filter events passed on one queue at a time, reference matching,
// queue ids and their reuse, destroying a queue whose event is held,
// observing, unregistering a panel and the lock order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "exec/events/event_oracle_internal.h"
#include "tests/exec/events/event_oracle_fixture.h"
#include "zr/vi.h"

namespace {

// Each row registers one queue twice, with ref1 and then ref2, and dispatches a single event. The
// expected count is therefore the number of registrations that matched, not the number of events
// sent. In the third row the event carries reference 0 and matches both 5 and 6, so the queue
// holds it twice. In the fourth it carries 6 and only the second registration matches.
struct TwiceCase {
  const char *name;
  bool panel;      // a panel event of source 0, else a user event
  int32 ref1, ref2;
  int32 eventRef;  // of the user event dispatched
  int32 expected;  // events the queue holds afterwards
};

// One handler per queue and event: for source 0 whatever the reference,
// otherwise per reference.
const TwiceCase kTwiceCases[] = {
    {"panel event, two references", true, 1, 2, 0, 1},
    {"user event, same reference", false, 5, 5, 0, 1},
    {"user event, two references, event without one", false, 5, 6, 0, 2},
    {"user event, two references, event of one", false, 5, 6, 6, 1},
};

// The second registration must succeed in every row, even where it adds no handler. A repeat is
// accepted with result 0, and only the dispatch afterwards shows whether it counted.
TEST_F(EventOracleTest, AQueueRegisteredTwiceHasOneHandlerPerReference) {
  for (const TwiceCase &c : kTwiceCases) {
    SCOPED_TRACE(c.name);
    ObjHeap heap = MakePanelHeap();
    const int32 q = NewQueue();
    const int32 source = c.panel ? kEvSrcUI : kEvSrcUserEvent;
    const uInt32 type = c.panel ? kEvTypePanelResize : kEvTypeUserEvent;
    const int32 level = c.panel ? kEvLevelPanel : kEvLevelNone;
    // User events belong to no panel, so they are registered with a null heap and dispatched to
    // slot 0.
    ObjHeap at = c.panel ? heap : nullptr;
    ASSERT_EQ(EventOracle::RegisterEvent(q, source, type, level, 0, at, 0, c.ref1), 0);
    ASSERT_EQ(EventOracle::RegisterEvent(q, source, type, level, 0, at, 0, c.ref2), 0);
    // The slot is looked up only after registering, because a panel without registrations has none
    // and PanelSlot then gives 0.
    const int32 slot = c.panel ? EventOracle::PanelSlot(heap) : 0;
    ASSERT_TRUE(!c.panel || slot != 0);
    // The result says that the event was delivered, not how often: it is 1 even in the row where
    // the queue ends up with two entries.
    EXPECT_EQ(EventOracle::DispatchEvent(Event(at, 0, source, type, level, c.eventRef), slot, -1), 1);
    EXPECT_EQ(Queued(q), c.expected);
    // Each row makes its own queue. Destroying it here removes its registrations, so the user
    // event of the next row cannot reach handlers left over from this one.
    EventOracle::DestroyQueue(q, 1);
  }
}

// The argument points to a pair of the shared list and the queue id to append. The list thus shows
// the order in which the queues were notified.
void RecordFiring(void *arg) {
  auto *entry = static_cast<std::pair<std::vector<int32> *, int32> *>(arg);
  entry->first->push_back(entry->second);
}

// The ids are handed out as a, b, c, but the queues are registered as c, a, b. Delivery by id
// would give 1, 2, 3, while delivery by registration gives 3, 1, 2, so the two cannot be confused.
TEST_F(EventOracleTest, ANotifyEventReachesEveryQueueInRegistrationOrder) {
  const int32 a = NewQueue(), b = NewQueue(), c = NewQueue();
  std::vector<int32> fired;
  std::pair<std::vector<int32> *, int32> args[] = {{&fired, c}, {&fired, a}, {&fired, b}};
  for (auto &arg : args) {
    const Occurrence occ = NewOcc();
    // The list is read right after the dispatch returns, without any waiting, so the handlers have
    // to run on whichever thread sets the occurrence.
    const OccurHdlr h = Track(AllocOccurHdlrAnyThread(occ, RecordFiring, &arg));
    ASSERT_EQ(EventOracle::ObserveQueue(arg.second, occ), 0);
    // Arming comes after observing and before the dispatch. The queues are still empty at this
    // point, so nothing is recorded until the event arrives.
    ASSERT_EQ(OnOccurrence(h, 0), kErrNone);
    ASSERT_EQ(EventOracle::RegisterEvent(arg.second, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, 9), 0);
  }
  // The test keeps its own reference so that it can read the count: one here plus one for each of
  // the three queues makes 4.
  EventRef event = UserEv(9);
  EXPECT_EQ(EventOracle::DispatchEvent(event, 0, -1), 1);
  EXPECT_EQ(fired, (std::vector<int32>{c, a, b}));
  // One record shared by the three queues and the producer.
  EXPECT_EQ(event.Count(), 4);
  // The queues are drained in an order other than the delivery order, which shows that finishing
  // the event in one queue leaves its entry in the others alone.
  for (int32 q : {a, b, c}) {
    EXPECT_EQ(Queued(q), 1);
    EXPECT_EQ(EventOracle::GetFrontEvent(q), event->Record());
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
    EXPECT_EQ(Queued(q), 0);
  }
  // Each DoneProcessingEvent gave up its queue's reference, taking the count from 4 down to the
  // test's own.
  EXPECT_EQ(event.Count(), 1);
}

// The discard value is what the first queue's consumer passes to DoneProcessingEvent.
// reachesSecond serves both as the number of events then expected in the second queue and as the
// flag for draining it.
struct FilterCase {
  const char *name;
  int32 discard;
  int32 reachesSecond;
};
const FilterCase kFilterCases[] = {
    {"done without discard passes it on", 0, 1},
    {"a discard ends it", 1, 0},
};

// A filter event is not put in all queues at dispatch. It waits in the first one, and
// DoneProcessingEvent on that queue either hands it to the next registered queue before returning
// or, on a discard, drops it.
TEST_F(EventOracleTest, AFilterEventVisitsOneQueueAtATime) {
  for (const FilterCase &fc : kFilterCases) {
    SCOPED_TRACE(fc.name);
    ObjHeap heap = MakePanelHeap();
    const int32 first = NewQueue(), second = NewQueue();
    // The order of this loop is the order of registration, which decides which queue sees the
    // event first.
    for (int32 q : {first, second}) {
      ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypePanelClose_, kEvLevelPanel, 0, heap, 0, 0), 0);
    }
    const int32 slot = EventOracle::PanelSlot(heap);
    EventRef event = Event(heap, 0, kEvSrcUI, kEvTypePanelClose_, kEvLevelPanel);
    EXPECT_EQ(EventOracle::DispatchEvent(event, slot, -1), 1);
    EXPECT_EQ(Queued(first), 1);
    EXPECT_EQ(Queued(second), 0);
    // The event has to be taken before it can be finished. Taking it does not remove it; the queue
    // gets shorter only with DoneProcessingEvent.
    ASSERT_NE(EventOracle::GetFrontEvent(first), nullptr);
    EventOracle::DoneProcessingEvent(first, fc.discard, nullptr);
    EXPECT_EQ(Queued(first), 0);
    EXPECT_EQ(Queued(second), fc.reachesSecond);
    if (fc.reachesSecond) {
      EXPECT_EQ(EventOracle::GetFrontEvent(second), event->Record());
      EventOracle::DoneProcessingEvent(second, 0, nullptr);
      EXPECT_EQ(Queued(second), 0);
      EXPECT_EQ(Queued(first), 0);  // it does not come back
    }
    // Whether the event was discarded or ran out of queues, the oracle has let go of it and only
    // the test's reference is left.
    EXPECT_EQ(event.Count(), 1);
    EventOracle::DestroyQueue(first, 1);
    EventOracle::DestroyQueue(second, 1);
  }
}

// Without a panel object an event reaches only the handlers registered
// with its reference; a panel's events reach every handler.
TEST_F(EventOracleTest, EventsWithoutPanelObjectsMatchTheirReference) {
  // Both queues use the same pair of references, 101 and 102, for a user event and for a panel
  // event. Any difference in delivery therefore comes from the kind of event and not from the
  // numbers.
  ObjHeap heap = MakePanelHeap();
  const int32 qa = NewQueue(), qb = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(qa, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, 101), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(qb, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, 102), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(qa, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, heap, 0, 101), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(qb, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, heap, 0, 102), 0);
  const int32 panelSlot = EventOracle::PanelSlot(heap);
  // The fields a and b are the increases expected in the two queues, not their totals. An event
  // that reaches neither queue must also make DispatchEvent return 0.
  struct Case {
    const char *name;
    EventRef event;
    int32 slot;
    int32 a, b;
  } cases[] = {
      {"user event of the first reference", UserEv(101), 0, 1, 0},
      {"user event of the second reference", UserEv(102), 0, 0, 1},
      {"user event of a reference nobody registered", UserEv(103), 0, 0, 0},
      {"panel event with a reference", Event(heap, 0, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 102), panelSlot,
       1, 1},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing is taken from the queues between cases, so they keep growing: qa holds 1, 1, 1 and
    // then 2 events. Each case is measured against the lengths just before it.
    const int32 a0 = Queued(qa), b0 = Queued(qb);
    EXPECT_EQ(EventOracle::DispatchEvent(c.event, c.slot, -1), c.a || c.b ? 1 : 0);
    EXPECT_EQ(Queued(qa) - a0, c.a);
    EXPECT_EQ(Queued(qb) - b0, c.b);
  }
  EXPECT_TRUE(EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, 0, 102));
  EXPECT_FALSE(EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, 0, 103));
  // Only the low 16 bits of a slot index count.
  EXPECT_TRUE(EventOracle::IsEventRegistered(0x70000 | panelSlot, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0));
}

// Events without a panel object are wanted from their first registration
// on, and no longer once their last one is gone, however it went: by an
// unregistration or with its queue. Registrations of other events, and
// of panels, leave them unwanted.
TEST_F(EventOracleTest, EventsWithoutPanelObjectsAreWantedWhileRegistered) {
  // The notifier and the user event share one event type and differ only in their source, so these
  // two checks also show that the source is part of the match.
  const auto notifierWanted = [] {
    return EventOracle::IsEventRegistered(0, kEvSrcNotifier, kEvTypeUserEvent, 0, 0);
  };
  const auto userEventWanted = [] {
    return EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0);
  };
  // Both ways of losing the last registration run through the same steps, and the first check of
  // the second pass also fails if the first pass left a registration behind.
  for (const bool byUnregistering : {true, false}) {
    SCOPED_TRACE(byUnregistering ? "unregistered" : "queue destroyed");
    ObjHeap heap = MakePanelHeap();
    const int32 notified = NewQueue(), other = NewQueue();
    EXPECT_FALSE(notifierWanted());
    // This registration is on another queue and for a panel, so it must not make events without a
    // panel object look wanted.
    ASSERT_EQ(EventOracle::RegisterEvent(other, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, heap, 0, 0), 0);
    EXPECT_FALSE(notifierWanted()) << "a panel's registration";
    ASSERT_EQ(EventOracle::RegisterEvent(notified, kEvSrcNotifier, kEvTypeUserEvent, 0, 0, nullptr, 0, 0), 0);
    EXPECT_TRUE(notifierWanted());
    EXPECT_FALSE(userEventWanted());
    ASSERT_EQ(EventOracle::RegisterEvent(other, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, nullptr, 0, 0),
              0);
    EXPECT_TRUE(userEventWanted());
    if (byUnregistering)
      EXPECT_EQ(EventOracle::UnregisterEvent(notified, kEvSrcNotifier, kEvTypeUserEvent, 0, nullptr, 0, 0), 0);
    else
      EventOracle::DestroyQueue(notified, 0);
    EXPECT_FALSE(notifierWanted());
    EXPECT_TRUE(userEventWanted()) << "the other queue's registration stays";
    // The other queue held the last user event registration, so in both passes this one ends by
    // destroying its queue.
    EventOracle::DestroyQueue(other, 0);
    EXPECT_FALSE(userEventWanted());
  }
}

// The ids run 1, 2, 3 at first. Freeing 2 gives 2 back, freeing 3 and then 1 gives back 1 and then
// 3, and with no gap left the next id is 4.
TEST_F(EventOracleTest, AFreedQueueIdIsReused) {
  const int32 a = NewQueue(), b = NewQueue(), c = NewQueue();
  EXPECT_EQ(a, 1);  // queue 0 is never handed out
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  EventOracle::DestroyQueue(b, 0);
  EXPECT_EQ(EventOracle::QueueInfo(b).state, kEvQueueFree);
  EXPECT_EQ(NewQueue(), b);
  // The higher id is freed first on purpose. Reuse in the order of freeing would give 3 first,
  // while reuse of the lowest free id gives 1.
  EventOracle::DestroyQueue(c, 0);
  EventOracle::DestroyQueue(a, 0);
  EXPECT_EQ(NewQueue(), a);  // the lowest free id first
  EXPECT_EQ(NewQueue(), c);
  EXPECT_EQ(NewQueue(), c + 1);
  // The highest id is now 4, yet the count is 5, because the unused queue 0 is counted too.
  EXPECT_EQ(EventOracle::QueueCount(), c + 2);
}

// A destroyed queue passes through a pending state if a consumer has taken its front event. The
// registration and the waiting events go at once, but the id and the held event stay until
// DoneProcessingEvent completes the destruction.
TEST_F(EventOracleTest, DestroyingAQueueKeepsTheHeldEventUntilItsHandlerIsDone) {
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, 7), 0);
  EventRef held = UserEv(7), behind = UserEv(7);
  ASSERT_EQ(EventOracle::DispatchEvent(held, 0, -1), 1);
  ASSERT_EQ(EventOracle::DispatchEvent(behind, 0, -1), 1);
  // Taking the front event is what makes it held. The second event is never taken, so the
  // destruction is free to drop it.
  EventRec *rec = EventOracle::GetFrontEvent(q);
  ASSERT_EQ(rec, held->Record());

  const std::string log = CaptureDebugOutput([&] { EventOracle::DestroyQueue(q, 1); });
  EXPECT_NE(log.find("destroying QueueObject with numHandlers==1"), std::string::npos) << log;
  EXPECT_EQ(EventOracle::QueueInfo(q).state, kEvQueueReleasePending);
  EXPECT_EQ(Queued(q), 1);          // the held event stays, the one behind goes
  EXPECT_EQ(behind.Count(), 1);
  EXPECT_EQ(rec->m_ref, 7);         // and is still readable
  EXPECT_FALSE(EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0));
  EXPECT_NE(NewQueue(), q);         // not free yet

  // The consumer makes its usual call on the destroyed queue, and this call also frees the id.
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  EXPECT_EQ(EventOracle::QueueInfo(q).state, kEvQueueFree);
  EXPECT_EQ(Queued(q), 0);
  EXPECT_EQ(held.Count(), 1);
  EXPECT_EQ(NewQueue(), q);
}

// Events queued before anyone observes are not lost to the observer: ObserveQueue sets the
// occurrence once for each event already waiting. The queue is never drained here, so the later
// steps must tell new events from old ones.
TEST_F(EventOracleTest, ObservingAQueueFiresOncePerQueuedEvent) {
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, 3), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(EventOracle::DispatchEvent(UserEv(3), 0, -1), 1);
  const Occurrence occ = NewOcc();
  int32 runs = 0;
  // A counting handler keeps the firings that happen while it is not armed, and MissedFirings arms
  // it again and again until it no longer runs. The total in runs goes from 0 to 3, then to 4, and
  // stays there.
  const OccurHdlr h = Track(AllocCountingOccurHdlr(occ, [](void *n) { ++*static_cast<int32 *>(n); }, &runs));
  ASSERT_EQ(EventOracle::ObserveQueue(q, occ), 0);
  EXPECT_EQ(MissedFirings(h, &runs), 3);
  // Observing again adds nothing; a new event fires once.
  ASSERT_EQ(EventOracle::ObserveQueue(q, occ), 0);
  ASSERT_EQ(EventOracle::DispatchEvent(UserEv(3), 0, -1), 1);
  EXPECT_EQ(MissedFirings(h, &runs), 1);
  // After this the occurrence is no longer set for new events, although the queue itself still
  // accepts them.
  ASSERT_EQ(EventOracle::UnobserveQueue(q, occ), 0);
  ASSERT_EQ(EventOracle::DispatchEvent(UserEv(3), 0, -1), 1);
  EXPECT_EQ(MissedFirings(h, &runs), 0);
  EXPECT_EQ(EventOracle::QueueInfo(q).observers, 0);
}

// One queue holds registrations for a panel, for a control on it, for a second panel and for a
// user event. A single UnregisterVI must drop the first two and leave the others.
TEST_F(EventOracleTest, UnregisteringAPanelForgetsItsSlotsOnly) {
  ObjHeap heap = MakePanelHeap(), other = MakePanelHeap();
  const int32 control = Control(heap);
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, heap, 0, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0, heap, control, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, other, 0, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, 4), 0);
  const int32 panelSlot = EventOracle::PanelSlot(heap), controlSlot = EventOracle::ControlSlot(heap, control);
  ASSERT_NE(panelSlot, 0);
  ASSERT_NE(controlSlot, 0);
  EXPECT_NE(panelSlot, controlSlot);

  // A null heap is refused with result 1 and a message. The output is captured so that the message
  // can be checked.
  std::string log = CaptureDebugOutput([] { EXPECT_EQ(EventOracle::UnregisterVI(nullptr), 1); });
  EXPECT_NE(log.find("EventOracle::UnregisterVI called with NULL heap"), std::string::npos) << log;
  EXPECT_EQ(EventOracle::PanelSlot(heap), panelSlot);  // nothing changed

  EXPECT_EQ(EventOracle::UnregisterVI(heap), 0);
  EXPECT_EQ(EventOracle::PanelSlot(heap), 0);
  EXPECT_EQ(EventOracle::ControlSlot(heap, control), 0);
  // The old index is used directly, since PanelSlot no longer returns it. It must not lead to the
  // removed registration.
  EXPECT_FALSE(EventOracle::IsEventRegistered(panelSlot, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0));
  EXPECT_NE(EventOracle::PanelSlot(other), 0);
  EXPECT_TRUE(EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, 0, 4));
  // The freed slots are taken again first.
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, heap, 0, 0), 0);
  // Two slots were freed, one for the panel and one for the control, and the lower of them is
  // reused whichever it belonged to.
  EXPECT_EQ(EventOracle::PanelSlot(heap), std::min(panelSlot, controlSlot));
}

// Each misuse is answered with a return value and a debug message instead of a failed assertion.
// The checks after the loop confirm that none of the calls queued an event or gave the bare
// control a slot.
TEST_F(EventOracleTest, InconsistentCallsAreReportedAndChangeNothing) {
  ObjHeap heap = MakePanelHeap();
  const int32 bare = Control(heap, false), control = Control(heap);
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0, heap, control, 0), 0);
  const int32 slot = EventOracle::ControlSlot(heap, control);
  // The calls are plain function pointers, so the lambdas cannot capture and get the heap, the
  // bare control, the slot and the queue as arguments. The text need only be a part of the
  // captured output.
  struct Case {
    const char *name;
    int32 (*call)(ObjHeap, int32, int32, int32);
    int32 result;
    const char *text;
  } cases[] = {
      {"register on a queue past the table",
       [](ObjHeap h, int32, int32, int32 qq) {
         // The test makes a single queue, with id 1, so adding 50 gives an id well beyond the
         // table.
         return EventOracle::RegisterEvent(qq + 50, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, h, 0, 0);
       },
       1, "Registering an event with an invalid queue"},
      {"unregister on a queue past the table",
       [](ObjHeap h, int32, int32, int32 qq) {
         return EventOracle::UnregisterEvent(qq + 50, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, h, 0, 0);
       },
       1, "Unregistering an event with an invalid queue"},
      {"register a control without annex",
       [](ObjHeap h, int32 b, int32, int32 qq) {
         return EventOracle::RegisterEvent(qq, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0, h, b, 0);
       },
       1, "DDO does not have an annex"},
      {"observe a queue past the table",
       [](ObjHeap, int32, int32, int32 qq) { return EventOracle::ObserveQueue(qq + 50, 1); }, 1,
       "Trying to observe invalid queue"},
      {"unobserve a queue past the table",
       [](ObjHeap, int32, int32, int32 qq) { return EventOracle::UnobserveQueue(qq + 50, 1); }, 1,
       "Trying to unobserve invalid queue"},
      {"dispatch an event of another control to the slot",
       [](ObjHeap h, int32 b, int32 s, int32) {
         // The slot belongs to the control with the annex, while the event names the bare one. The
         // oracle compares the two and delivers nothing, hence the result 0.
         return EventOracle::DispatchEvent(Event(h, b, kEvSrcUI, kEvTypeValueChange, kEvLevelControl), s, -1);
       },
       0, "Sanity Failure: Incorrect event dispatching"},
      {"take from an empty queue",
       [](ObjHeap, int32, int32, int32 qq) { return EventOracle::GetFrontEvent(qq) ? 1 : 0; }, 0,
       "No Event Data To Return"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -1, so a call that never stored its result would show up.
    int32 result = -1;
    const std::string log = CaptureDebugOutput([&] { result = c.call(heap, bare, slot, q); });
    EXPECT_EQ(result, c.result);
    EXPECT_NE(log.find(c.text), std::string::npos) << log;
  }
  EXPECT_EQ(Queued(q), 0);
  EXPECT_EQ(EventOracle::QueueInfo(q).handlers, 0);
  EXPECT_EQ(EventOracle::ControlSlot(heap, bare), 0);
  // Only the control was registered, so the panel itself has no slot and there is nothing to
  // unregister.
  EXPECT_EQ(EventOracle::UnregisterEvent(q, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, heap, 0, 0), 1);  // no slot
}

// A registration can ask for the panel to be locked whenever its event is queued. The locks are
// counted on the VI that owns the panel, which is why the heap is first tied to a VI.
TEST_F(EventOracleTest, PanelLocksFollowTheEventsThatTookThem) {
  VI vi;
  ObjHeap heap = MakePanelHeap();
  const int32 owner = int32(uintptr_t(&vi));
  *PanelRecord<int32>(heap, (*heap)->root + kHdrExtOwnerVI) = owner;
  const int32 locking = NewQueue(), plain = NewQueue();
  // The fifth argument asks for the lock. The second queue registers the same event with 0 and so
  // receives it without adding to the count.
  ASSERT_EQ(EventOracle::RegisterEvent(locking, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 1, heap, 0, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(plain, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel, 0, heap, 0, 0), 0);
  const int32 slot = EventOracle::PanelSlot(heap);
  ASSERT_EQ(EventOracle::DispatchEvent(Event(heap, 0, kEvSrcUI, kEvTypePanelResize, kEvLevelPanel), slot, -1), 1);
  EXPECT_EQ(PanelEventLocks(&vi), 1);  // the locking registration only
  // Unlocking below zero is refused.
  EventOracle::UnlockPanelForEvent(heap, 1);
  EventOracle::UnlockPanelForEvent(heap, 1);
  EXPECT_EQ(PanelEventLocks(&vi), 0);
  // Two locks are taken so that the clearing has more than one to remove in a single call.
  EventOracle::LockPanelForEvent(heap);
  EventOracle::LockPanelForEvent(heap);
  ClearPanelLocks(&vi);
  EXPECT_EQ(PanelEventLocks(&vi), 0);
}

// Normal traffic takes the oracle's locks in order; a lock taken out of
// order is reported in debug builds.
TEST_F(EventOracleTest, LockOrderIsCheckedInDebugBuilds) {
  ObjHeap heap = MakePanelHeap();
  // The steps cover registration, dispatch, passing a filter event on, destroying a queue with a
  // held event and changing registrations while running. An ASSERT that fails in here leaves only
  // the lambda, and the checks below still run.
  const std::string traffic = CaptureDebugOutput([&] {
    const int32 a = NewQueue(), b = NewQueue();
    for (int32 q : {a, b}) {
      ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypePanelClose_, kEvLevelPanel, 0, heap, 0, 0), 0);
    }
    ASSERT_EQ(EventOracle::DispatchEvent(Event(heap, 0, kEvSrcUI, kEvTypePanelClose_, kEvLevelPanel),
                                         EventOracle::PanelSlot(heap), -1),
              1);
    ASSERT_NE(EventOracle::GetFrontEvent(a), nullptr);
    // Finishing in the first queue passes the filter event to the second, so this one call has to
    // work on both queues.
    EventOracle::DoneProcessingEvent(a, 0, nullptr);
    ASSERT_NE(EventOracle::GetFrontEvent(b), nullptr);
    EventOracle::DestroyQueue(b, 1);
    EventOracle::DoneProcessingEvent(b, 0, nullptr);
    EventOracle::BeginDynamicRegistration();
    ASSERT_EQ(EventOracle::UnregisterEvent(a, kEvSrcUI, kEvTypePanelClose_, kEvLevelPanel, heap, 0, 0), 0);
    EventOracle::EndDynamicRegistration();
  });
  EXPECT_EQ(traffic.find("lock order"), std::string::npos) << traffic;
  // A rank still counted here would mean that one of the calls above returned with a lock held.
  EXPECT_EQ(evo::RanksHeld(), 0);
#ifdef NDEBUG
  GTEST_SKIP() << "the order is checked in debug builds";
#else
  // The test brings its own mutexes, so the wrong order can be produced without touching the locks
  // of the running oracle.
  ThMutex *first = nullptr, *second = nullptr;
  ASSERT_EQ(ThMutexCreate(&first, "first"), kErrNone);
  ASSERT_EQ(ThMutexCreate(&second, "second"), kErrNone);
  const std::string wrong = CaptureDebugOutput([&] {
    // The queue rank comes after the registration rank, so asking for registration while holding a
    // queue is the wrong way round. Nobody else uses these mutexes, so the call reports the order
    // but cannot deadlock.
    evo::LockRanked(first, evo::kRankQueue);
    evo::LockRanked(second, evo::kRankRegistration);
    evo::UnlockRanked(second, evo::kRankRegistration);
    evo::UnlockRanked(first, evo::kRankQueue);
  });
  EXPECT_NE(wrong.find("event oracle lock order"), std::string::npos) << wrong;
  // The lock taken out of order was still counted and released like any other, so nothing remains
  // held.
  EXPECT_EQ(evo::RanksHeld(), 0);
  (void)ThMutexDestroy(first);
  (void)ThMutexDestroy(second);
#endif
}

}  // namespace
