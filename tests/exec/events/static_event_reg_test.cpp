// Static registration of an event structure's cases (slot 696): the queue
// made at VI start, observed by the structure's occurrence and registered
// for each case that names its source; at VI stop everything undone.
#include "tests/exec/events/event_struct_fixture.h"
#include "zr/static_event_reg.h"

namespace {
using StaticEventRegTest = EventStructTest;

constexpr uInt32 kAppNoData = 0x40000022u;   // an application event without data
constexpr uInt32 kAppExitQ = 0x80000004u;    // Application Exit?

bool AppEventRegistered(uInt32 type) { return EventOracle::IsEventRegistered(0, kEvSrcUI, type, kEvLevelApp, 0); }

int32 DispatchAppEvent(uInt32 type) {
  EventRec rec;
  InitEventRec(&rec, nullptr, 0, kEvSrcUI, type, kEvLevelApp);
  return EventOracle::DispatchEvent(EventRef::Adopt(new HeaderOnlyEvent(rec)), 0, -1);
}

TEST_F(StaticEventRegTest, RegistersApplicationCasesAndUndoesThemAtStop) {
  const Occurrence occ = AllocOccur();
  // Without a panel heap: the application case is registered; the Timeout
  // case, a dynamic case and panel and control cases are not.
  CaseTable table({CaseEntry(0, kEvSrcUI, kEvTypeTimeout, kEvLevelApp, 0, 0, kCaseRefApplication),
                   CaseEntry(1, kEvSrcUI, kAppNoData, kEvLevelApp, 0, 0, kCaseRefApplication),
                   CaseEntry(2, kEvSrcUI, kAppExitQ, kEvLevelApp, 0, 3, kCaseRefDynamic),
                   CaseEntry(3, kEvSrcUI, 0x40000024u, kEvLevelPanel, 0, 0, kCaseRefThisVI),
                   CaseEntry(4, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 40, 0, kCaseRefControl)},
                  occ);
  StaticEventRegVI vi{nullptr, nullptr};
  int32 queueId = 0, inHand = 0;
  ASSERT_EQ(StaticEventRegister(&table.info, &vi, &queueId, &inHand, 1), kErrNone);
  ASSERT_GE(queueId, 1);
  EXPECT_EQ(EventOracle::QueueInfo(queueId).observers, 1);
  EXPECT_TRUE(AppEventRegistered(kAppNoData));
  EXPECT_FALSE(AppEventRegistered(kEvTypeTimeout));
  EXPECT_FALSE(AppEventRegistered(kAppExitQ));
  EXPECT_EQ(DispatchAppEvent(kAppNoData), 1);
  EXPECT_EQ(EventOracle::QueueInfo(queueId).queued, 1);

  ASSERT_EQ(StaticEventRegister(&table.info, &vi, &queueId, &inHand, 0), kErrNone);
  EXPECT_FALSE(AppEventRegistered(kAppNoData));
  EXPECT_EQ(queueId, 0);
  (void)DeallocOccur(occ);
}

TEST_F(StaticEventRegTest, AnEventInHandIsFinishedWithDiscardAtStop) {
  CaseTable table({CaseEntry(1, kEvSrcUI, kAppNoData, kEvLevelApp, 0, 0, kCaseRefApplication)});
  StaticEventRegVI vi{nullptr, nullptr};
  int32 queueId = 0, inHand = 0;
  ASSERT_EQ(StaticEventRegister(&table.info, &vi, &queueId, &inHand, 1), kErrNone);
  const int32 q = queueId;
  ASSERT_EQ(DispatchAppEvent(kAppNoData), 1);
  CallerRecord caller;
  EventRec *rec = nullptr;
  ASSERT_EQ(GetEventRTData(&caller, &table.info, q, &rec, 0, 0), 1);
  inHand = 1;
  ASSERT_EQ(StaticEventRegister(&table.info, &vi, &queueId, &inHand, 0), kErrNone);
  EXPECT_EQ(inHand, 0);
  EXPECT_EQ(queueId, 0);
  const EventQueueInfo info = EventOracle::QueueInfo(q);
  EXPECT_EQ(info.handlers, 0);
  EXPECT_EQ(info.queued, 0);
  EXPECT_EQ(info.state, kEvQueueFree);
}

TEST_F(StaticEventRegTest, MissingInformationGivesOne) {
  CaseTable table({});
  EventStructInfo noCases{0, nullptr};
  StaticEventRegVI vi{nullptr, nullptr};
  int32 queueId = 0, inHand = 0;
  EXPECT_EQ(StaticEventRegister(nullptr, &vi, &queueId, &inHand, 1), kErrArg);
  EXPECT_EQ(StaticEventRegister(&noCases, &vi, &queueId, &inHand, 1), kErrArg);
  EXPECT_EQ(queueId, 0);
}
}  // namespace
