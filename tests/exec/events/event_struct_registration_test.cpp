// Registration refnums: getting one (slot 737), watching their queues
// (slot 738), registering their entries (slot 740, DynEventRegister) and
// destroying them (slot 739); the two small conversions (slots 766, 767).
#include <string>

#include "tests/exec/events/event_struct_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"

namespace {
using RegistrationRefnumTest = EventStructTest;

// Points entry i of the registration at a user event value.
void SetUserEventEntry(RegistrationInfoHandle h, int32 i, const uInt32 *userEvent) {
  // Filling the fields registers nothing yet; that happens when the handle is passed to
  // RegisterRegistrationEntries. The index must be below the count the refnum was made with.
  RegistrationEntry &e = (*h)->entries[i];
  e.type = kEvTypeUserEvent;
  e.source = kEvSrcUserEvent;
  e.level = kEvLevelNone;
  e.td = const_cast<uInt8 *>(kRefnumTD);
  // The entry gets the address of the caller's variable, not the refnum itself, so that variable
  // has to stay alive until the register call has read it.
  e.value = reinterpret_cast<UPtr>(const_cast<uInt32 *>(userEvent));
}

// The user event refnum is the last part of the lookup key. Two user events share source, type and
// level, and only this number tells them apart.
bool UserEventRegistered(uInt32 userEvent) {
  return EventOracle::IsEventRegistered(0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, int32(userEvent));
}

// The steps build on each other: the refnum made first is reused, then replaced, and then serves
// as the dead refnum of the last part.
TEST_F(RegistrationRefnumTest, GetRegistrationRefnumMakesReusesOrRefuses) {
  uInt32 refnum = 0;
  // The refnum is passed in and out. Zero names no live refnum, so a new one is made and its
  // number is written back.
  RegistrationInfoHandle h = GetRegistrationRefnum(2, 0, &refnum);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsRegistrationRefnum(refnum));
  EXPECT_FALSE(IsUserEventRefnum(refnum));
  EXPECT_EQ((*h)->count, 2);
  EXPECT_EQ((*h)->creationFlag, 0);
  EXPECT_EQ(EventOracle::QueueInfo((*h)->queueId).state, kEvQueueInUse);
  EXPECT_EQ((*h)->entries[1].value, nullptr);

  // The live refnum with the same count: the same handle; another count: null.
  uInt32 same = refnum;
  // A copy goes in because the call may write to its argument. Comparing the copy with the
  // original afterwards shows that neither reuse nor refusal changed it.
  EXPECT_EQ(GetRegistrationRefnum(2, 0, &same), h);
  EXPECT_EQ(same, refnum);
  EXPECT_EQ(GetRegistrationRefnum(3, 0, &same), nullptr);
  EXPECT_EQ(same, refnum);

  // The creation flag replaces it by a new one.
  const int32 oldQueue = (*h)->queueId;
  uInt32 renewed = refnum;
  // From here on h belongs to a destroyed refnum and must not be followed, which is why the queue
  // id was read before the call. The old number stays in refnum so that it can be tested as dead.
  RegistrationInfoHandle fresh = GetRegistrationRefnum(1, 1, &renewed);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(renewed, refnum);
  EXPECT_FALSE(IsRegistrationRefnum(refnum));
  EXPECT_EQ((*fresh)->creationFlag, 1);
  EXPECT_EQ(EventOracle::QueueInfo((*fresh)->queueId).creationWord, 1);
  EXPECT_EQ((*fresh)->queueId, oldQueue) << "the destroyed refnum's queue is free again";

  // A refnum that is not live is replaced by a new one.
  uInt32 stale = refnum;
  // Flag 0 does not lead to a refusal here: null is for a live refnum with another count, while a
  // dead one simply gets a successor.
  ASSERT_NE(GetRegistrationRefnum(1, 0, &stale), nullptr);
  EXPECT_NE(stale, refnum);
  EXPECT_TRUE(IsRegistrationRefnum(stale));

  EXPECT_EQ(DestroyRegistrationRefnum(renewed, 1), kErrNone);
  EXPECT_EQ(DestroyRegistrationRefnum(stale, 1), kErrNone);
  EXPECT_EQ(DestroyRegistrationRefnum(stale, 1), kErrArg) << "a dead refnum";
}

TEST_F(RegistrationRefnumTest, RegisteringKeepsAPrivateCopyOfTheValue) {
  uInt32 userEvent = NewI32UserEvent();
  uInt32 refnum = 0;
  RegistrationInfoHandle h = GetRegistrationRefnum(1, 0, &refnum);
  ASSERT_NE(h, nullptr);
  SetUserEventEntry(h, 0, &userEvent);
  // The second argument chooses the direction: 1 registers the entries, 0 further down unregisters
  // them. On success the entry's value and descriptor pointers have been replaced by private
  // copies.
  ASSERT_EQ(RegisterRegistrationEntries(h, 1), kErrNone);
  const RegistrationEntry &e = (*h)->entries[0];
  EXPECT_NE(e.value, reinterpret_cast<UPtr>(&userEvent));
  EXPECT_NE(e.td, kRefnumTD);
  EXPECT_EQ(std::memcmp(e.td, kRefnumTD, sizeof kRefnumTD), 0);
  EXPECT_EQ(*reinterpret_cast<const uInt32 *>(e.value), userEvent);
  // The number is kept apart because the variable is about to be zeroed, and the lookups and the
  // final destroy still need it.
  const uInt32 registered = userEvent;
  userEvent = 0;  // the wired value changes; the registration does not
  EXPECT_TRUE(UserEventRegistered(registered));

  // The caller's variable holds 0 by now, so unregistering can only find the right user event
  // through the entry's private copy.
  ASSERT_EQ(RegisterRegistrationEntries(h, 0), kErrNone);
  EXPECT_FALSE(UserEventRegistered(registered));
  EXPECT_EQ(DestroyRegistrationRefnum(refnum, 1), kErrNone);
  EXPECT_EQ(DestroyUserEvent(registered), kErrNone);
}

TEST_F(RegistrationRefnumTest, ReRegisteringMovesTheRegistrationToTheNewValue) {
  uInt32 first = NewI32UserEvent(), second = NewI32UserEvent();
  uInt32 refnum = 0;
  RegistrationInfoHandle h = GetRegistrationRefnum(1, 0, &refnum);
  SetUserEventEntry(h, 0, &first);
  ASSERT_EQ(RegisterRegistrationEntries(h, 1), kErrNone);
  // The compiled code moves the registered value to word 6 and wires the new one.
  RegistrationEntry &e = (*h)->entries[0];
  // The old private copy moves to prevValue, so the register call can tell what to unregister,
  // while value points at a caller's variable again, as it did before the first registration.
  e.prevValue = e.value;
  e.value = reinterpret_cast<UPtr>(&second);
  ASSERT_EQ(RegisterRegistrationEntries(h, 1), kErrNone);
  EXPECT_FALSE(UserEventRegistered(first));
  EXPECT_TRUE(UserEventRegistered(second));
  // The call uses up prevValue and leaves it null. Were it left set, the next register call would
  // take it for an old value again.
  EXPECT_EQ((*h)->entries[0].prevValue, nullptr);
  EXPECT_EQ(*reinterpret_cast<const uInt32 *>((*h)->entries[0].value), second);
  // The same private value again: registered once, still there.
  (*h)->entries[0].prevValue = (*h)->entries[0].value;
  // Both fields hold the same pointer now. Dropping the old value without comparing the two would
  // take the current registration with it.
  ASSERT_EQ(RegisterRegistrationEntries(h, 1), kErrNone);
  EXPECT_TRUE(UserEventRegistered(second));
  // The refnum goes before the user events do, so the lookup that follows shows the effect of
  // destroying the refnum and not that of destroying the user event.
  EXPECT_EQ(DestroyRegistrationRefnum(refnum, 1), kErrNone);
  EXPECT_FALSE(UserEventRegistered(second)) << "destroying the refnum unregisters it";
  EXPECT_EQ(DestroyUserEvent(first), kErrNone);
  EXPECT_EQ(DestroyUserEvent(second), kErrNone);
}

TEST_F(RegistrationRefnumTest, RegisterEntriesErrors) {
  uInt32 refnum = 0;
  RegistrationInfoHandle h = GetRegistrationRefnum(1, 0, &refnum);
  ASSERT_NE(h, nullptr);
  // A type but no value to register: 2.
  (*h)->entries[0].td = const_cast<uInt8 *>(kRefnumTD);
  (*h)->entries[0].source = kEvSrcUserEvent;
  (*h)->entries[0].type = kEvTypeUserEvent;
  // The value is still null from creation; the other fields are filled in, so the missing value
  // alone causes the error.
  EXPECT_EQ(RegisterRegistrationEntries(h, 1), kErrMemFull);
  // A null handle and a queue id past the table: 1055.
  EXPECT_EQ(RegisterRegistrationEntries(nullptr, 1), kErrObjRefInvalid);
  // The real queue id is saved and put back before the refnum is destroyed, because the handle is
  // damaged on purpose in between. The queue count is the first id past the end.
  const int32 queueId = (*h)->queueId;
  (*h)->queueId = EventOracle::QueueCount();
  EXPECT_EQ(RegisterRegistrationEntries(h, 1), kErrObjRefInvalid);
  (*h)->queueId = queueId;
  EXPECT_EQ(DestroyRegistrationRefnum(refnum, 1), kErrNone);
}

TEST_F(RegistrationRefnumTest, UpdateWatchedRefnumsMovesTheOccurrence) {
  const Occurrence occ = AllocOccur();
  uInt32 a = 0, b = 0;
  // A count of 0 is allowed: such a refnum has no entries but still owns a queue that an
  // occurrence can observe.
  RegistrationInfoHandle ha = GetRegistrationRefnum(0, 0, &a), hb = GetRegistrationRefnum(0, 0, &b);
  ASSERT_TRUE(ha && hb);
  uInt32 previous[2] = {0, 0};
  uInt32 current[2] = {a, 0x4242};  // the second is not a live refnum
  // The call brings previous up to date: a live refnum is recorded as watched, and one that is not
  // live is recorded as 0 without making the call fail.
  EXPECT_EQ(UpdateWatchedRefnums(2, previous, current, occ), 0);
  EXPECT_EQ(previous[0], a);
  EXPECT_EQ(previous[1], 0u);
  EXPECT_EQ(EventOracle::QueueInfo((*ha)->queueId).observers, 1);

  // Element 0 changes from a to b, so the occurrence leaves the queue of a (1 observer to 0) and
  // joins the queue of b (0 to 1).
  current[0] = b;
  EXPECT_EQ(UpdateWatchedRefnums(2, previous, current, occ), 0);
  EXPECT_EQ(previous[0], b);
  EXPECT_EQ(EventOracle::QueueInfo((*ha)->queueId).observers, 0);
  EXPECT_EQ(EventOracle::QueueInfo((*hb)->queueId).observers, 1);

  // For a count of 0 or -3 the result equals the count, whereas the calls with 2 elements gave 0.
  EXPECT_EQ(UpdateWatchedRefnums(0, previous, current, occ), 0);
  EXPECT_EQ(UpdateWatchedRefnums(-3, previous, current, occ), -3);
  EXPECT_EQ(DestroyRegistrationRefnum(a, 1), kErrNone);
  EXPECT_EQ(DestroyRegistrationRefnum(b, 1), kErrNone);
  (void)DeallocOccur(occ);
}

// DynEventRegister's resolution of the reference, for user-interface
// events and the other sources.
TEST_F(RegistrationRefnumTest, DynEventRegisterResolvesTheReference) {
  ASSERT_EQ(InitVIRefs(), kErrNone);
  const int32 q = NewQueue();
  alignas(4) static uInt8 heapBytes[4];
  VI vi;
  vi.fpHeap = reinterpret_cast<ObjHeap>(heapBytes);
  ZRVIRef viRef{nullptr, 0, 0, 0, &vi};
  // Registering fills in viRef.id, which the table of cases copies, so it has to come before the
  // table.
  ASSERT_EQ(ZRVIRefRegister(&viRef), kErrNone);
  struct Case {
    const char *what;
    int32 source;
    int32 level;
    uInt32 ref;
    int32 panelWindow;
    int32 execState;
    const uInt8 *td;
    MgErr expected;
  } cases[] = {
      {"application events with a reference other than -1", kEvSrcUI, kEvLevelApp, 5, 0, 0, kRefnumTD,
       kErrBadAppRef},
      {"panel events of an unknown VI reference", kEvSrcUI, kEvLevelPanel, 0x77777, 1, 2, kRefnumTD, kErrBadVIRef},
      {"panel events of a VI whose panel is not open", kEvSrcUI, kEvLevelPanel, viRef.id, 0, 2, kRefnumTD,
       kErrPanelNotOpen},
      {"panel events of an idle VI", kEvSrcUI, kEvLevelPanel, viRef.id, 1, kExecStateIdle, kRefnumTD,
       kErrDynRegisterIdleVI},
      {"control events of an unknown control reference", kEvSrcUI, kEvLevelControl, 0x88888, 1, 2, kRefnumTD,
       kErrObjRefInvalid},
      {"a type that is no refnum", kEvSrcUserEvent, kEvLevelNone, 1, 0, 0, kI32TD, kErrArg},
      {"an array of two dimensions", kEvSrcUserEvent, kEvLevelNone, 1, 0, 0, kRefnum2DArrayTD, kErrArg},
      {"automation events: the sink is not available", kEvSrcAutomation, kEvLevelNone, 1, 0, 0, kRefnumTD,
       kErrNotSupported},
  };
  // All rows share one VI, whose state is set anew before each call. Each row gets past the
  // earlier checks: the idle row has its panel open, so it ends at the idle check and not at the
  // closed panel.
  for (const Case &c : cases) {
    vi.panelWindow = c.panelWindow;
    vi.execState = c.execState;
    const uInt32 value = c.ref;
    UHandle array = nullptr;
    const void *data = &value;
    // Data of an array type is the address of a handle. The handle is null here, since the number
    // of dimensions alone decides the result.
    if (c.td == kRefnum2DArrayTD) data = &array;
    const std::string log = CaptureDebugOutput([&] {
      EXPECT_EQ(DynEventRegister(q, c.source, kEvTypeUserEvent, c.level, 0, c.td, data, 1, 0, 0, 0, nullptr),
                c.expected)
          << c.what;
    });
    if (c.expected == kErrDynRegisterIdleVI) {
      EXPECT_NE(log.find("Dynamic event register on idle VI failed"), std::string::npos);
    }
    if (c.td == kI32TD) {
      EXPECT_NE(log.find("bad event reginfo"), std::string::npos);
    }
    if (c.td == kRefnum2DArrayTD) {
      EXPECT_NE(log.find("bad event reg array dims"), std::string::npos);
    }
  }
  // A callback registration without callback VI.
  const uInt32 value = 1;
  EXPECT_EQ(DynEventRegister(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, kRegOptCallback, kRefnumTD, &value,
                             1, 0, 0, 0, nullptr),
            kErrBadVIRef);
  // The reference points at locals of this test, so it is taken out before they go, and before the
  // reference table is shut down.
  ZRVIRefUnregister(&viRef);
  FinishVIRefs();
}

TEST_F(RegistrationRefnumTest, DynEventRegisterWalksArraysAndClusters) {
  uInt32 events[3] = {NewI32UserEvent(), NewI32UserEvent(), NewI32UserEvent()};
  const int32 q = NewQueue();
  // A cluster {refnum, 1-D array of refnums}: 6 + 6 + (10 + 6) bytes.
  alignas(2) const uInt8 clusterTD[] = {0x1C, 0x00, 0x50, 0x00, 0x02, 0x00,                   // cluster of 2
                                        0x06, 0x00, 0x70, 0x00, 0x00, 0x00,                   // refnum
                                        0x10, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // 1-D array
                                        0x06, 0x00, 0x70, 0x00, 0x00, 0x00};
  // The 8 bytes are 4 for the refnum and 4 for the array handle. The struct below must have the
  // same layout, because the walk finds its fields by the descriptor.
  ASSERT_EQ(DataSize(clusterTD), 8);
  // The array block is an int32 length followed by two refnums of 4 bytes. Seen as uInt32 words,
  // word 0 is the length and the elements start at word 1.
  UHandle array = DSNewHClr(4 + 8);
  *reinterpret_cast<int32 *>(*array) = 2;
  reinterpret_cast<uInt32 *>(*array)[1] = events[1];
  reinterpret_cast<uInt32 *>(*array)[2] = events[2];
  struct {
    uInt32 ref;
    UHandle array;
  } value = {events[0], array};
  // One call reaches three refnums: events[0] directly in the cluster, events[1] and events[2]
  // through the array handle. The 1 after the value registers; the 0 in the next call unregisters.
  ASSERT_EQ(DynEventRegister(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, clusterTD, &value, 1, 0, 0, 0,
                             nullptr),
            kErrNone);
  for (uInt32 e : events) EXPECT_TRUE(UserEventRegistered(e));
  // Unregistering walks the same value again to find the refnums, so the array may be disposed
  // only afterwards.
  ASSERT_EQ(DynEventRegister(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, clusterTD, &value, 0, 0, 0, 0,
                             nullptr),
            kErrNone);
  for (uInt32 e : events) EXPECT_FALSE(UserEventRegistered(e));
  (void)DSDisposeHandle(array);
  for (uInt32 e : events) EXPECT_EQ(DestroyUserEvent(e), kErrNone);
}

// The top two bits do not affect the result: 0x19 gives 22 like 0x40000019, and 0xC0000002 gives
// 34 like 0x40000002.
TEST_F(RegistrationRefnumTest, EventCodeToEventTypeValue) {
  const struct {
    uInt32 code;
    uInt16 value;
  } cases[] = {
      {0x40000001, 1},  {0x40000002, 34}, {0x80000003, 23}, {0x80000004, 3},  {0x40000005, 13}, {0x80000006, 12},
      {0x80000007, 15}, {0x40000008, 19}, {0x40000009, 18}, {0x8000000A, 5},  {0x8000000B, 7},  {0x4000000C, 8},
      {0x4000000D, 9},  {0x4000000E, 17}, {0x4000000F, 16}, {0x80000010, 33}, {0x80000011, 31}, {0x40000012, 14},
      {0x40000013, 24}, {0x80000014, 29}, {0x80000015, 27}, {0x40000016, 25}, {0x40000017, 4},  {0x40000018, 6},
      {0x40000019, 22}, {0x4000001A, 2},  {0x4000001B, 11}, {0x4000001C, 28}, {0x4000001D, 26}, {0x4000001E, 32},
      {0x4000001F, 30}, {0x80000020, 10}, {0x40000021, 0},  {0x4000002B, 0},  {0x4000002C, 21}, {0x4000002D, 20},
      {0x4000002E, 0},  {0x4000002F, 0},  {0, 0},           {0x19, 22},       {0xC0000002, 34},
  };
  for (const auto &c : cases) {
    // Starting from 0xFFFF shows that a result of 0 was really written.
    uInt16 value = 0xFFFF;
    EventCodeToEventType(c.code, &value);
    EXPECT_EQ(value, c.value) << std::hex << c.code;
  }
  // The low part 0x2F is still accepted above; 0x30 (48) is the first one out of range, with or
  // without the high bit. The result is then 0 and a message is logged.
  for (uInt32 code : {48u, 50u, 0x40000030u}) {
    uInt16 value = 0xFFFF;
    const std::string log = CaptureDebugOutput([&] { EventCodeToEventType(code, &value); });
    EXPECT_EQ(value, 0) << code;
    char expected[40];
    // The message holds the whole code in hexadecimal, high bits included: 48 appears as 30, and
    // the last code as 40000030.
    std::snprintf(expected, sizeof expected, "Event out of range %x", unsigned(code));
    EXPECT_NE(log.find(expected), std::string::npos) << log;
  }
}

TEST_F(RegistrationRefnumTest, CopySixteenBytesMakesAZeroFilledCopy) {
  const uInt8 source[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99, 99, 99, 99};
  UPtr out = nullptr;
  UPtr copy = CopySixteenBytes(source, &out);
  ASSERT_NE(copy, nullptr);
  // The result and the out parameter are the same block, so it is disposed once, by the caller.
  EXPECT_EQ(copy, out);
  EXPECT_NE(copy, source);
  EXPECT_EQ(std::memcmp(copy, source, 16), 0);
  EXPECT_EQ(DSDisposePtr(copy), kErrNone);
}
}  // namespace
