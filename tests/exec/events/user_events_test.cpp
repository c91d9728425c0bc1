// User events: create, generate and destroy (slots 741 to 743) and the
// export PostZRUserEvent; what is copied, shared and freed.

#include <string>

#include "tests/exec/events/event_struct_fixture.h"
#include "tests/support/child_process.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/static_event_reg.h"

namespace {
using UserEventTest = EventStructTest;

// Pointers made in either zone (both zones' pointers count in the
// application zone's counters).
int32 PointersCreated() {
  // The sum is useful only as a difference: the tests read it before and after the calls they
  // measure.
  MemCounters az, ds;
  AZGetCounters(&az);
  DSGetCounters(&ds);
  return az.pointersCreated + ds.pointersCreated;
}

// The record of the first event of the queue (one handler counted).
const EventRec *Front(int32 queueId) { return EventOracle::GetFrontEvent(queueId); }

TEST_F(UserEventTest, NothingIsCopiedWhileNoQueueWantsAnyUserEvent) {
  const uInt32 event = NewI32UserEvent();
  ASSERT_NE(event, 0u);
  EXPECT_TRUE(IsUserEventRefnum(event));
  EXPECT_FALSE(IsRegistrationRefnum(event));
  const int32 value = 7, offset = 0;
  // The count is taken after the user event was made, so pointers created for the refnum itself do
  // not enter the comparison.
  const int32 before = PointersCreated();
  EXPECT_EQ(PostZRUserEvent(event, &value), kErrNone);
  // The compiled code's way in takes a descriptor table and an offset into it; offset 0 means the
  // descriptor starts at the table's first byte. PostZRUserEvent takes only the value.
  EXPECT_EQ(GenerateUserEvent(event, &offset, kI32TD, &value), kErrNone);
  EXPECT_EQ(PointersCreated(), before);
  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
}

TEST_F(UserEventTest, AValueForAnotherUserEventIsCopiedAndDropped) {
  const uInt32 wanted = NewI32UserEvent(), other = NewI32UserEvent();
  const int32 q = NewQueue();
  // Only one of the two user events gets a queue. That is enough to end the shortcut of the test
  // above: the value is now copied before it turns out that no queue wants this refnum.
  RegisterQueueFor(q, wanted);
  const int32 value = 7;
  const int32 before = PointersCreated();
  EXPECT_EQ(PostZRUserEvent(other, &value), kErrNone);
  EXPECT_EQ(PointersCreated(), before + 1) << "the value copy";
  EXPECT_EQ(EventOracle::QueueInfo(q).queued, 0);
  EXPECT_EQ(DestroyUserEvent(wanted), kErrNone);
  EXPECT_EQ(DestroyUserEvent(other), kErrNone);
}

TEST_F(UserEventTest, QueuedEventsStayReadableAfterTheRefnumIsDestroyed) {
  const uInt32 event = NewI32UserEvent();
  const int32 q = NewQueue();
  RegisterQueueFor(q, event);
  for (int32 value : {11, 22}) ASSERT_EQ(PostZRUserEvent(event, &value), kErrNone);
  ASSERT_EQ(EventOracle::QueueInfo(q).queued, 2);
  // The refnum dies with two events still queued. Their value and their type descriptor are both
  // read below, so neither may be freed along with the refnum.
  ASSERT_EQ(DestroyUserEvent(event), kErrNone);
  EXPECT_FALSE(IsUserEventRefnum(event));
  for (int32 expected : {11, 22}) {
    const EventRec *rec = Front(q);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->m_eSource, kEvSrcUserEvent);
    EXPECT_EQ(rec->m_eType, kEvTypeUserEvent);
    EXPECT_EQ(rec->m_flags, kEvLevelNone);
    EXPECT_EQ(rec->m_heap, nullptr);
    EXPECT_EQ(UserEventValue(rec), expected);
    const auto *user = reinterpret_cast<const UserEventRec *>(rec);
    EXPECT_EQ(std::memcmp(user->utype->td, kI32TD, sizeof kI32TD), 0);
    // This ends the handling that Front began and removes the event, so the next turn sees 22
    // instead of 11. The record must not be used after it.
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
  }
  EXPECT_EQ(EventOracle::QueueInfo(q).queued, 0);
}

TEST_F(UserEventTest, TwoQueuesShareOneCopyOfTheValue) {
  const uInt32 event = NewI32UserEvent();
  const int32 q1 = NewQueue(), q2 = NewQueue();
  RegisterQueueFor(q1, event);
  RegisterQueueFor(q2, event);
  const int32 value = 5;
  const int32 before = PointersCreated();
  ASSERT_EQ(PostZRUserEvent(event, &value), kErrNone);
  // The count rises by one, not by one per queue.
  EXPECT_EQ(PointersCreated(), before + 1);
  const auto *a = reinterpret_cast<const UserEventRec *>(Front(q1));
  const auto *b = reinterpret_cast<const UserEventRec *>(Front(q2));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->data, b->data);
  EXPECT_EQ(*reinterpret_cast<const int32 *>(a->data), 5);
  // Each queue finishes the event for itself. The first call must leave the shared record usable
  // for the second queue, which has not finished yet.
  EventOracle::DoneProcessingEvent(q1, 0, nullptr);
  EventOracle::DoneProcessingEvent(q2, 0, nullptr);
  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
}

TEST_F(UserEventTest, GenerateCopiesByTheCompiledCodesDescriptorDeeply) {
  // A string user event: the copy owns its own string handle.
  const int32 offset = 2;
  // Two filler bytes precede the descriptor, so a routine that ignored the offset of 2 would read
  // 0xEEEE instead of the string type.
  alignas(2) uInt8 table[2 + sizeof kStringTD] = {0xEE, 0xEE};
  std::memcpy(table + 2, kStringTD, sizeof kStringTD);
  const uInt32 event = CreateUserEvent(&offset, table);
  ASSERT_NE(event, 0u);
  const int32 q = NewQueue();
  RegisterQueueFor(q, event);
  // The block holds a 4-byte length and 3 characters, with no terminating zero.
  LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHClr(4 + 3));
  (*text)->cnt = 3;
  std::memcpy((*text)->str, "abc", 3);
  // The data of a string is its handle, so the address of the handle is passed. The original is
  // disposed right after the call, and the text read below can therefore come only from a copy of
  // the string itself.
  ASSERT_EQ(GenerateUserEvent(event, &offset, table, &text), kErrNone);
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  const auto *rec = reinterpret_cast<const UserEventRec *>(Front(q));
  ASSERT_NE(rec, nullptr);
  const LStrHandle copy = *reinterpret_cast<const LStrHandle *>(rec->data);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>((*copy)->str), size_t((*copy)->cnt)), "abc");
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  EXPECT_EQ(DestroyUserEvent(event), kErrNone);
}

TEST_F(UserEventTest, DeadRefnumsAreRefusedWithTheLookupError) {
  const uInt32 event = NewI32UserEvent();
  const int32 q = NewQueue();
  RegisterQueueFor(q, event);
  // The queue stays registered for the dead refnum, so a post that was wrongly accepted would show
  // up in its count at the end.
  ASSERT_EQ(DestroyUserEvent(event), kErrNone);
  const int32 value = 1, offset = 0;
  struct Case {
    const char *what;
    uInt32 refnum;
  } cases[] = {{"destroyed", event}, {"never made", 0x5555}, {"zero", 0}};
  for (const Case &c : cases) {
    // All three routines must refuse each refnum with the same error, whether it was once live,
    // was never made or is zero.
    EXPECT_EQ(PostZRUserEvent(c.refnum, &value), kErrArg) << c.what;
    EXPECT_EQ(GenerateUserEvent(c.refnum, &offset, kI32TD, &value), kErrArg) << c.what;
    EXPECT_EQ(DestroyUserEvent(c.refnum), kErrArg) << c.what;
  }
  EXPECT_EQ(EventOracle::QueueInfo(q).queued, 0);
}

// The engine library, as outside code loads it, exports PostZRUserEvent
// (in a process of its own: the library starts an engine of its own).
TEST_F(UserEventTest, TheEngineLibraryExportsPostZRUserEvent) {
  std::string output;
  // The probe gets the library's path and the symbol's name and reports success as 0; its output
  // is shown only when the check fails.
  EXPECT_EQ(RunChild(ZR_TEST_LIB_DIR "/library_exports_probe", {ZR_BIN_DIR "/libzrcore.so", "PostZRUserEvent"}, &output), 0)
      << output;
}

TEST_F(UserEventTest, RoutineTableHoldsTheEventRoutines) {
  void **table = RunTimeRoutineTable();
  const struct {
    int32 slot;
    void *routine;
  } cases[] = {
      {696, RoutineAddress(StaticEventRegister)},
      {697, RoutineAddress(GetEventRTData)},
      {698, RoutineAddress(EventStructDone)},
      {736, RoutineAddress(WaitOnRegistrationRefnums)},
      {737, RoutineAddress(GetRegistrationRefnum)},
      {738, RoutineAddress(UpdateWatchedRefnums)},
      {739, RoutineAddress(DestroyRegistrationRefnum)},
      {740, RoutineAddress(RegisterRegistrationEntries)},
      {741, RoutineAddress(CreateUserEvent)},
      {742, RoutineAddress(DestroyUserEvent)},
      {743, RoutineAddress(GenerateUserEvent)},
      {766, RoutineAddress(CopySixteenBytes)},
      {767, RoutineAddress(EventCodeToEventType)},
  };
  // Each slot is checked twice: the table must hold the routine's own address, and the slot must
  // also be marked as built. Compiled code calls by slot number, so a routine in the wrong place
  // would be called with another one's arguments.
  for (const auto &c : cases) {
    EXPECT_EQ(table[c.slot], c.routine) << c.slot;
    EXPECT_TRUE(RunTimeRoutineBuilt(c.slot)) << c.slot;
  }
}
}  // namespace
