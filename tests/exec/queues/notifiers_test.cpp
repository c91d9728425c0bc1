// Notifiers through their routines: waiting for a notification newer than
// the last one seen, sequence numbers, taking the value, and waiting on
// many notifiers at once.
#include <algorithm>

#include "tests/exec/queues/queues_fixture.h"
#include "zr/event_oracle.h"
#include "zr/event_records.h"

namespace {
using NotifierTest = QueuesTest;

// Sends int32 values through notifiers and checks what waiters, status reads and sequence numbers
// show. A wait with nothing new returns kErrNone and leaves its record registered until a send
// fires it or NotifierStopWait ends it; a wait with something new returns kErrCompletedWithoutWait
// at once. The last seen number ties the calls together: a wait compares it with the latest
// notification and updates it. Send takes its value by copy, so a test can pass a literal. Waits
// still pending are stopped before their records go out of scope.
MgErr Send(int32 refnum, int32 value, UHandle td) { return NotifierSend(refnum, &value, td, 0); }

TEST_F(NotifierTest, AWaitReturnsOnlyNotificationsNewerThanTheLastSeen) {
  const int32 refnum = OpenNotifier();
  Waiter early(NotifierStopWait, 1);
  int32 seen = 0;
  ASSERT_EQ(NotifierWait(refnum, &early.buffer, -1, &early.rec, nullptr, 1, 0, &seen), kErrNone)
      << "never sent: waits";
  ASSERT_EQ(Send(refnum, 31, i32_.handle()), kErrNone);
  int32 latest = 0;
  ASSERT_EQ(NotifierLatestSequence(refnum, &latest), kErrNone);
  EXPECT_NE(latest, 0);
  EXPECT_EQ(early.rec.fired, 1);
  EXPECT_EQ(early.buffer, 31);
  // The record carries the sequence number in value and the refnum in keyOrStatus, while the sent
  // value goes to the buffer. The number can serve as the last seen of the next wait.
  EXPECT_EQ(early.rec.value, latest);
  EXPECT_EQ(early.rec.keyOrStatus, refnum);

  const struct {
    const char *name;
    int32 lastSeen;
    int32 ignorePrevious;
    MgErr result;
    int32 buffer;
    // The latest number in every row, even where the wait stays pending: ignoring the previous
    // notification counts it as seen, so latest - 1 goes in and latest comes out.
    int32 seenAfter;
  } cases[] = {
      {"last seen is the latest: waits", latest, 0, kErrNone, -1, latest},
      {"an older last seen: at once", latest - 1, 0, kErrCompletedWithoutWait, 31, latest},
      {"ignoring the previous: waits", latest - 1, 1, kErrNone, -1, latest},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Waiter w(NotifierStopWait, 1);
    // No send uses -1, so finding it afterwards shows that a pending wait left the buffer alone.
    w.buffer = -1;
    int32 lastSeen = c.lastSeen;
    EXPECT_EQ(NotifierWait(refnum, &w.buffer, -1, &w.rec, nullptr, 1, c.ignorePrevious, &lastSeen), c.result);
    EXPECT_EQ(w.buffer, c.buffer);
    EXPECT_EQ(lastSeen, c.seenAfter);
    // Only the rows that wait have left a registration to stop.
    if (c.result == kErrNone) {
      EXPECT_EQ(NotifierStopWait(&w.rec), kErrNone);
      EXPECT_EQ(w.rec.reason, kRelaunchStopped);
    }
  }
  Waiter w;
  EXPECT_EQ(NotifierWait(refnum, &w.buffer, -1, &w.rec, nullptr, 1, 0, nullptr), kErrArg) << "no last seen";
}

TEST_F(NotifierTest, TheSequenceSkipsZeroWhenTheCounterWraps) {
  const int32 refnum = OpenNotifier();
  *NotifierSequenceCounter() = 0xFFFFFFFEu;
  int32 sequence = 0;
  ASSERT_EQ(Send(refnum, 1, i32_.handle()), kErrNone);
  ASSERT_EQ(NotifierLatestSequence(refnum, &sequence), kErrNone);
  // The counter holds the number given out last, so after 0xFFFFFFFE the first send gets
  // 0xFFFFFFFF.
  EXPECT_EQ(uInt32(sequence), 0xFFFFFFFFu);
  ASSERT_EQ(Send(refnum, 2, i32_.handle()), kErrNone);
  ASSERT_EQ(NotifierLatestSequence(refnum, &sequence), kErrNone);
  // The next step would give 0, which is skipped, so the second send gets 1.
  EXPECT_EQ(sequence, 1);
  // A waiter that saw the sequence before the wrap takes the newer one.
  Waiter w(nullptr, 1);
  // Compared as plain unsigned numbers, 1 would look older than 0xFFFFFFFF and the wait would stay
  // pending.
  int32 lastSeen = int32(0xFFFFFFFFu);
  EXPECT_EQ(NotifierWait(refnum, &w.buffer, -1, &w.rec, nullptr, 1, 0, &lastSeen), kErrCompletedWithoutWait);
  EXPECT_EQ(w.buffer, 2);
  EXPECT_EQ(lastSeen, 1);
  EXPECT_EQ(NotifierLatestSequence(0x7654321, &sequence), kErrArg);
}

TEST_F(NotifierTest, TakeWithoutAValueGivesDefaultDataAndTakeEmptiesIt) {
  const int32 refnum = OpenNotifier();
  // The rows share one notifier and depend on their order: the last finds it empty because the row
  // before took the 55.
  const struct {
    const char *name;
    bool sent;
    int32 expected;
  } cases[] = {{"never sent", false, 0}, {"sent", true, 55}, {"taken already", false, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sent) {
      ASSERT_EQ(Send(refnum, 55, i32_.handle()), kErrNone);
    }
    // Starting at 99 shows that an empty notifier still writes the output, with the default 0.
    int32 out = 99;
    EXPECT_EQ(NotifierTake(refnum, i32_.handle(), 0, &out), kErrNone);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(NotifierTest, StatusCountsWaitersAndCopiesTheValue) {
  const int32 refnum = OpenNotifier("status");
  Waiter w(NotifierStopWait, 1);
  int32 seen = 0;
  ASSERT_EQ(NotifierWait(refnum, &w.buffer, -1, &w.rec, nullptr, 1, 0, &seen), kErrNone);
  LStrHandle name = nullptr;
  int32 waiting = 0, value = 4;
  ASSERT_EQ(NotifierStatus(refnum, &name, &waiting, i32_.handle(), 0, &value), kErrNone);
  EXPECT_EQ(NameText(name), "status");
  EXPECT_EQ(waiting, 1);
  EXPECT_EQ(value, 0) << "nothing sent: default data";
  // The wait is stopped before the send, so the count of 0 below comes from the stop and not from
  // a delivery.
  ASSERT_EQ(NotifierStopWait(&w.rec), kErrNone);
  ASSERT_EQ(Send(refnum, 12, i32_.handle()), kErrNone);
  ASSERT_EQ(NotifierStatus(refnum, &name, &waiting, i32_.handle(), 0, &value), kErrNone);
  EXPECT_EQ(waiting, 0);
  EXPECT_EQ(value, 12);
  int32 again = 0;
  // The name and the waiting count may be null when the caller wants only the value.
  ASSERT_EQ(NotifierStatus(refnum, nullptr, nullptr, i32_.handle(), 0, &again), kErrNone);
  EXPECT_EQ(again, 12) << "a status read leaves the value";
  DisposeName(name);
}

TEST_F(NotifierTest, WaitManyReturnsWhatIsNewOrWaitsOnAll) {
  const int32 a = OpenNotifier(), b = OpenNotifier(), c = OpenNotifier();
  // Four words of 4 bytes: the element count and then three refnums.
  UHandle refnumArray = DSNewHandle(16);
  int32 *words = reinterpret_cast<int32 *>(*refnumArray);
  words[0] = 3;
  words[1] = a;
  words[2] = b;
  words[3] = c;
  // The routine takes the bare elements, so the count word is skipped; the array handle is passed
  // separately by its address.
  const int32 *refnums = words + 1;

  // Nothing sent: registered on all three.
  Waiter w(NotifierStopWait, 1);
  int32 lastSeen = 0;
  UHandle values = nullptr, fired = nullptr;
  ASSERT_EQ(NotifierWaitMany(refnums, 3, nullptr, -1, i32Array_.handle(), 0, &values, &w.rec, 0, &lastSeen,
                             &refnumArray, &fired),
            kErrNone);
  // One record is registered on three notifiers at once, and each of them counts it as a waiter.
  for (int32 refnum : {a, b, c}) {
    int32 waiting = 0;
    ASSERT_EQ(NotifierStatus(refnum, nullptr, &waiting, nullptr, -1, nullptr), kErrNone);
    EXPECT_EQ(waiting, 1);
  }
  // The time-out path leaves every notifier.
  ASSERT_EQ(NotifierStopWait(&w.rec), kErrNone);
  // Stopping also fires the record, so the reason is what tells a stopped wait from a delivered
  // one.
  EXPECT_EQ(w.rec.fired, 1);
  EXPECT_EQ(w.rec.reason, kRelaunchStopped);
  for (int32 refnum : {a, b, c}) {
    int32 waiting = 0;
    ASSERT_EQ(NotifierStatus(refnum, nullptr, &waiting, nullptr, -1, nullptr), kErrNone);
    EXPECT_EQ(waiting, 0);
  }

  // Two of three sent: both returned at once, in refnum order.
  ASSERT_EQ(Send(c, 300, i32_.handle()), kErrNone);
  ASSERT_EQ(Send(a, 100, i32_.handle()), kErrNone);
  int32 newest = 0;
  ASSERT_EQ(NotifierLatestSequence(a, &newest), kErrNone);
  ASSERT_EQ(NotifierWaitMany(refnums, 3, nullptr, -1, i32Array_.handle(), 0, &values, &w.rec, 0, &lastSeen,
                             &refnumArray, &fired),
            kErrCompletedWithoutWait);
  EXPECT_EQ(I32Elements(values), (std::vector<int32>{100, 300}));
  EXPECT_EQ(I32Elements(fired), (std::vector<int32>{a, c}));
  // One last seen serves the whole list because the notifiers draw their numbers from one counter.
  // The send on a came last, so its number is the newest.
  EXPECT_EQ(lastSeen, newest);
  for (int32 refnum : {a, b, c}) {
    int32 waiting = 0;
    ASSERT_EQ(NotifierStatus(refnum, nullptr, &waiting, nullptr, -1, nullptr), kErrNone);
    EXPECT_EQ(waiting, 0) << "nothing stays registered";
  }

  // An invalid refnum: its failure is reported in place of the fired list.
  words = reinterpret_cast<int32 *>(*refnumArray);
  // The valid b stands first, so the call reaches the invalid refnum after a notifier it could
  // have registered on.
  const int32 bad[] = {b, 0x7654321};
  EXPECT_EQ(NotifierWaitMany(bad, 2, nullptr, -1, i32Array_.handle(), 0, &values, &w.rec, 0, &lastSeen,
                             &refnumArray, &fired),
            kErrArg);
  EXPECT_EQ(I32Elements(fired), std::vector<int32>{0x7654321});
  int32 waiting = 0;
  ASSERT_EQ(NotifierStatus(b, nullptr, &waiting, nullptr, -1, nullptr), kErrNone);
  // The failed call leaves no registration behind on b.
  EXPECT_EQ(waiting, 0);
  // Without a last seen this routine returns kErrMemFull, where NotifierWait returns kErrArg for
  // the same omission.
  EXPECT_EQ(NotifierWaitMany(refnums, 3, nullptr, -1, nullptr, -1, nullptr, &w.rec, 0, nullptr, nullptr, nullptr),
            kErrMemFull)
      << "no last seen";

  // The calls above share these output handles, so they are disposed once, after the last use.
  DisposeArray(&values);
  DisposeArray(&fired);
  DSDisposeHandle(refnumArray);
}

TEST_F(NotifierTest, ASendWakesAWaitManyRegisteredOnIt) {
  const int32 a = OpenNotifier(), b = OpenNotifier();
  UHandle refnumArray = DSNewHandle(12);
  int32 *words = reinterpret_cast<int32 *>(*refnumArray);
  words[0] = 2;
  words[1] = a;
  words[2] = b;
  Waiter w(NotifierStopWait, 1);
  int32 lastSeen = 0;
  // Both output arrays are null here, so the caller learns of a delivery only through the record
  // and the waiter's buffer.
  ASSERT_EQ(NotifierWaitMany(words + 1, 2, nullptr, -1, nullptr, -1, nullptr, &w.rec, 0, &lastSeen, &refnumArray,
                             nullptr),
            kErrNone);
  ASSERT_EQ(Send(b, 9, i32_.handle()), kErrNone);
  EXPECT_EQ(w.rec.fired, 1);
  EXPECT_EQ(w.rec.reason, kRelaunchDelivered);
  EXPECT_EQ(w.rec.keyOrStatus, b);
  // The call got the record but not the buffer, so the value arrives by way of what the record
  // refers to.
  EXPECT_EQ(w.buffer, 9);
  // Stopping a wait that has already fired succeeds, and afterwards a counts no waiter either.
  ASSERT_EQ(NotifierStopWait(&w.rec), kErrNone);
  int32 waiting = 0;
  ASSERT_EQ(NotifierStatus(a, nullptr, &waiting, nullptr, -1, nullptr), kErrNone);
  EXPECT_EQ(waiting, 0);
  DSDisposeHandle(refnumArray);
}
// A wait on many notifiers that one of them ended stays listed on the
// others until they deliver; the node's next wait, on other notifiers,
// must not be ended by those.
TEST_F(NotifierTest, AWaitManyIsNotEndedByANotifierOnlyItsEarlierWaitListed) {
  const int32 a = OpenNotifier(), b = OpenNotifier(), c = OpenNotifier();
  // Builds an array handle with the count in front: {a, b} becomes 12 bytes holding 2, a, b. The
  // caller disposes it.
  auto refnumList = [](std::vector<int32> refnums) {
    UHandle h = DSNewHandle(4 * (refnums.size() + 1));
    int32 *words = reinterpret_cast<int32 *>(*h);
    words[0] = int32(refnums.size());
    std::copy(refnums.begin(), refnums.end(), words + 1);
    return h;
  };
  UHandle first = refnumList({a, b}), second = refnumList({b, c});
  // Both waits use this one record, so what the first left listed on a could reach the second.
  Waiter w(NotifierStopWait, 1);
  int32 lastSeen = 0;
  ASSERT_EQ(NotifierWaitMany(reinterpret_cast<int32 *>(*first) + 1, 2, nullptr, -1, nullptr, -1, nullptr, &w.rec, 0,
                             &lastSeen, &first, nullptr),
            kErrNone);
  ASSERT_EQ(Send(b, 9, i32_.handle()), kErrNone);
  ASSERT_EQ(w.rec.fired, 1);
  EXPECT_EQ(w.rec.keyOrStatus, b);
  // Moves past the send on b. With the old 0, b's notification would still be new and the second
  // wait would return at once instead of registering.
  lastSeen = w.rec.value;
  ASSERT_EQ(NotifierWaitMany(reinterpret_cast<int32 *>(*second) + 1, 2, nullptr, -1, nullptr, -1, nullptr, &w.rec,
                             0, &lastSeen, &second, nullptr),
            kErrNone);
  // Registering again has cleared the fired mark of the first wait.
  ASSERT_EQ(w.rec.fired, 0);
  const struct {
    int32 refnum;
    // The entry left on a by the first wait is not counted, and b counts the record once although
    // both waits listed it.
    int32 waiting;
  } counts[] = {{a, 0}, {b, 1}, {c, 1}};
  for (const auto &count : counts) {
    int32 waiting = -1;
    ASSERT_EQ(NotifierStatus(count.refnum, nullptr, &waiting, nullptr, -1, nullptr), kErrNone);
    EXPECT_EQ(waiting, count.waiting) << count.refnum;
  }
  // This send meets the leftover entry of the first wait; the record must stay unfired so that c
  // can still end the second one.
  ASSERT_EQ(Send(a, 5, i32_.handle()), kErrNone);
  EXPECT_EQ(w.rec.fired, 0);
  ASSERT_EQ(Send(c, 7, i32_.handle()), kErrNone);
  EXPECT_EQ(w.rec.fired, 1);
  EXPECT_EQ(w.rec.keyOrStatus, c);
  ASSERT_EQ(NotifierStopWait(&w.rec), kErrNone);
  DSDisposeHandle(first);
  DSDisposeHandle(second);
}

TEST_F(NotifierTest, AWaitOnNoNotifiersEndsByItsTimeOut) {
  // Four cleared bytes are a count of 0, which makes a valid array without elements.
  UHandle none = DSNewHClr(4);
  Waiter w(NotifierStopWait, 1);
  int32 lastSeen = 0;
  ASSERT_EQ(NotifierWaitMany(nullptr, 0, nullptr, -1, nullptr, -1, nullptr, &w.rec, 0, &lastSeen, &none, nullptr),
            kErrNone);
  // With an empty list there is no send that could end the wait, so it stays pending until it is
  // stopped.
  EXPECT_EQ(w.rec.fired, 0);
  ASSERT_EQ(NotifierStopWait(&w.rec), kErrNone);
  EXPECT_EQ(w.rec.fired, 1);
  EXPECT_EQ(w.rec.reason, kRelaunchStopped);
  DSDisposeHandle(none);
}

TEST_F(NotifierTest, ASendRaisesANotifierEventOnlyWhenOneIsRegistered) {
  // The event oracle is set up before any queue is made and shut down only after the queue is
  // destroyed.
  ASSERT_EQ(EventOracle::Init(), kErrNone);
  const int32 refnum = OpenNotifier();
  int32 queue = 0;
  ASSERT_EQ(EventOracle::CreateQueue(&queue, 0, 0), kErrNone);
  int32 value = 5;
  ASSERT_EQ(NotifierSend(refnum, &value, i32_.handle(), 0), kErrNone);
  // Starts at 1 so that the 0 expected below proves that the peek wrote it.
  uInt32 type = 1;
  int32 source = -1, level = -1, ref = 0;
  uInt32 time = 1;
  EventOracle::PeekQueue(queue, &type, &source, &level, &time, &ref);
  EXPECT_EQ(type, 0u) << "nobody registered: no event";

  // The registration names this refnum, and it covers later sends only: the 5 sent before it
  // raises no event.
  ASSERT_EQ(EventOracle::RegisterEvent(queue, kEvSrcNotifier, kEvTypeUserEvent, 0, 0, nullptr, 0, refnum), 0);
  value = 6;
  ASSERT_EQ(NotifierSend(refnum, &value, i32_.handle(), 0), kErrNone);
  EventRec *event = EventOracle::GetFrontEvent(queue);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->m_eSource, kEvSrcNotifier);
  EXPECT_EQ(event->m_eType, kEvTypeUserEvent);
  EXPECT_EQ(event->m_ref, refnum);
  // The source and type checks come first because they tell that this event can be read as a user
  // event with data.
  const UserEventRec *user = reinterpret_cast<const UserEventRec *>(event);
  ASSERT_NE(user->data, nullptr);
  int32 carried = 0;
  std::memcpy(&carried, user->data, sizeof carried);
  EXPECT_EQ(carried, 6) << "the value sent, not what the exchange handed back";
  // The event's data is copied out before this call, which ends the use of the event.
  EventOracle::DoneProcessingEvent(queue, 1, nullptr);
  EventOracle::DestroyQueue(queue, 1);
  EventOracle::Uninit();
}
}  // namespace
