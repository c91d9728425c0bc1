// Queues through their routines: waiting for room and for elements,
// previews, names and element types, closing and status.
#include <chrono>
#include <thread>
#include <vector>

#include "tests/exec/queues/queues_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/time.h"

namespace {
using QueueTest = QueuesTest;

// Runs this thread's queued occurrence handlers until the record is fired;
// the bound is only ever reached when the time-out never comes.
bool ServiceUntilFired(const RelaunchRec &rec) {
  // The deadline uses the steady clock, so a change of the wall clock during the run can neither
  // shorten nor stretch the 60 seconds.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The flag can be set by other code while this loop runs, so it is read atomically. The acquire
  // order keeps a caller's later plain reads of reason and reason2 from moving ahead of this one.
  while (!__atomic_load_n(&rec.fired, __ATOMIC_ACQUIRE)) {
    (void)ServiceMyOccurrences();
    // Giving up returns false instead of hanging the run, which is why callers assert on the
    // result before they look at the record.
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

// Asking for a maximum of 0 must still give a usable queue, with status reporting the replaced
// limit of -1. The capture wraps just the open, so the warning is tied to that call.
TEST_F(QueueTest, MaximumZeroIsUnboundedWithAWarning) {
  int32 refnum = 0;
  const std::string output = CaptureDebugOutput([&] { refnum = OpenQueue(0); });
  EXPECT_NE(output.find("Max space cannot be zero; changing to -1 (unbounded)"), std::string::npos) << output;
  // Both start at values the checks would not accept, so a status call that wrote nothing would
  // fail the test.
  int32 maximum = 0, count = -1;
  ASSERT_EQ(QueueStatus(refnum, nullptr, nullptr, nullptr, &count, &maximum, nullptr, -1, nullptr, 0), kErrNone);
  EXPECT_EQ(maximum, -1);
  // With no remover, 5000 elements have to stay in the queue together, which a kept limit of 0
  // would not allow.
  for (int32 v = 0; v < 5000; ++v) Enqueue(refnum, v);
  ASSERT_EQ(QueueStatus(refnum, nullptr, nullptr, nullptr, &count, &maximum, nullptr, -1, nullptr, 0), kErrNone);
  EXPECT_EQ(count, 5000);
}

// Both ways of ending an insert wait, the time-out's handler and an explicit stop, must leave the
// record in the same state: fired once, reason stopped, reason2 0.
TEST_F(QueueTest, AFullQueueRegistersTheInserterAndItsTimeOutStopsTheWait) {
  const int32 refnum = OpenQueue(3);
  // Three elements fill the maximum of 3, so the insert of 4 below has to wait.
  for (int32 v : {1, 2, 3}) Enqueue(refnum, v);
  const struct {
    const char *name;
    int32 timeout;
  } cases[] = {{"time-out 0", 0}, {"no time-out", -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The stop routine given to the Waiter has to match the kind of wait: this one for inserts,
    // QueueStopRemoveWait for removes.
    Waiter w(QueueStopInsertWait);
    int32 value = 4;
    // kErrNone means here that the wait was registered; an insert that finds room or a taker
    // answers kErrCompletedWithoutWait instead. Even a time-out of 0 registers first.
    EXPECT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, &value, c.timeout, &w.rec), kErrNone);
    EXPECT_TRUE(RelaunchIsWaiting(&w.rec));
    EXPECT_EQ(value, 4) << "the element stays with the caller";
    int32 insertWaiters = 0;
    ASSERT_EQ(QueueStatus(refnum, nullptr, nullptr, &insertWaiters, nullptr, nullptr, nullptr, -1, nullptr, 0),
              kErrNone);
    EXPECT_EQ(insertWaiters, 1);
    if (c.timeout >= 0) {
      // The handler of the time-out runs on this thread when it services its occurrences, so the
      // wait is still pending until this call.
      ASSERT_TRUE(ServiceUntilFired(w.rec)) << "the time-out never came";
    } else {
      // With -1 nothing ends the wait by itself, so the test checks that it is still open and then
      // stops it by hand.
      EXPECT_EQ(w.rec.fired, 0);
      EXPECT_EQ(QueueStopInsertWait(&w.rec), kErrNone);
    }
    EXPECT_EQ(w.rec.fired, 1);
    EXPECT_EQ(w.rec.reason, kRelaunchStopped);
    EXPECT_EQ(w.rec.reason2, 0);
    // The ended waiter must be off the queue's list; if it stayed, the second case would count 2
    // inserters instead of 1.
    ASSERT_EQ(QueueStatus(refnum, nullptr, nullptr, &insertWaiters, nullptr, nullptr, nullptr, -1, nullptr, 0),
              kErrNone);
    EXPECT_EQ(insertWaiters, 0);
  }
  EXPECT_EQ(Elements(refnum), (std::vector<int32>{1, 2, 3}));
}

// One remove frees one place, so just the longest waiting inserter may be woken and the later one
// has to keep waiting.
TEST_F(QueueTest, RemovingMakesRoomForTheOldestWaitingInserter) {
  const int32 refnum = OpenQueue(1);
  Enqueue(refnum, 1);
  Waiter first, second;
  int32 a = 2, b = 3;
  // The maximum of 1 is already used by the first element, so both inserts register, and the order
  // of these calls sets which one is older.
  ASSERT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, &a, -1, &first.rec), kErrNone);
  ASSERT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, &b, -1, &second.rec), kErrNone);
  Waiter remover;
  int32 out = 0;
  ASSERT_EQ(QueueRemove(refnum, &out, -1, &remover.rec, nullptr, 0), kErrCompletedWithoutWait);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(first.rec.fired, 1);
  EXPECT_EQ(first.rec.reason, kRelaunchDelivered);
  // On delivery the record also carries the refnum of the queue that woke it.
  EXPECT_EQ(first.rec.keyOrStatus, refnum);
  EXPECT_EQ(second.rec.fired, 0);
  // The second record is a local that the queue still has on its list, so its wait is ended while
  // the record exists.
  ASSERT_EQ(QueueStopInsertWait(&second.rec), kErrNone);
}

// One insert serves waiters in order until a remover takes the element. Here 42 is copied to the
// preview, then handed to the first remover, and the second remover is left waiting.
TEST_F(QueueTest, APreviewWaiterAheadOfTwoRemoversGetsACopy) {
  const int32 refnum = OpenQueue(-1);
  Waiter preview, first, second;
  // The -1 marks a buffer as unwritten, and is also what the producer must get back from the first
  // remover's buffer.
  preview.buffer = first.buffer = second.buffer = -1;
  // The last argument selects a preview when 1 and a removal when 0.
  ASSERT_EQ(QueueRemove(refnum, &preview.buffer, -1, &preview.rec, nullptr, 1), kErrNone);
  // One remover registers through QueueRemoveAlt, so waits from both entry points have to keep
  // their common order.
  ASSERT_EQ(QueueRemoveAlt(refnum, &first.buffer, -1, &first.rec, nullptr, 0), kErrNone);
  ASSERT_EQ(QueueRemove(refnum, &second.buffer, -1, &second.rec, nullptr, 0), kErrNone);
  int32 value = 42;
  Waiter producer;
  ASSERT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, &value, -1, &producer.rec), kErrCompletedWithoutWait);
  EXPECT_EQ(preview.buffer, 42);
  EXPECT_EQ(preview.rec.fired, 1);
  EXPECT_EQ(first.buffer, 42);
  EXPECT_EQ(first.rec.fired, 1);
  EXPECT_EQ(value, -1) << "the remover's old value comes back by exchange";
  EXPECT_EQ(second.rec.fired, 0);
  EXPECT_EQ(second.buffer, -1);
  // The element went straight from the producer to the remover, so the queue holds nothing.
  EXPECT_EQ(Elements(refnum), std::vector<int32>{});
  ASSERT_EQ(QueueStopRemoveWait(&second.rec), kErrNone);
  EXPECT_EQ(second.rec.reason, kRelaunchStopped);
}

TEST_F(QueueTest, APreviewOfAHeldElementLeavesIt) {
  const int32 refnum = OpenQueue(-1);
  Enqueue(refnum, 8);
  Waiter w;
  // An element is already held, so the preview completes at once and the record does not wait.
  ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 1), kErrCompletedWithoutWait);
  EXPECT_EQ(w.buffer, 8);
  EXPECT_EQ(Elements(refnum), std::vector<int32>{8});
}

// An open by name reaches an existing queue only if the element types agree, and a name without a
// queue is refused when create is 0.
TEST_F(QueueTest, OpeningByNameChecksTheElementType) {
  const int32 first = OpenQueue(-1, "jobs");
  TDHandle dbl(tdb::Scalar(0x0A));
  const struct {
    const char *name;
    const char *queueName;
    UHandle td;
    uInt8 create;
    MgErr result;
    // Tells whether the open should give a refnum; otherwise the output must be 0.
    bool refnum;
  } cases[] = {
      {"same name, other type", "jobs", dbl.handle(), 1, kErrMechOtherType, false},
      {"same name, same type", "jobs", i32_.handle(), 1, kErrNone, true},
      {"missing name without create", "other", i32_.handle(), 0, kErrMechNoSuchName, false},
      {"no name without create", "", i32_.handle(), 0, kErrMechNoSuchName, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    LStrHandle name = NewName(c.queueName);
    // Starts at 9 to show that it is written even by refused opens. It is 0 in the successful case
    // too, because the queue existed before.
    uInt8 created = 9;
    int32 refnum = -1;
    EXPECT_EQ(QueueOpen(&name, c.td, 0, c.create, &created, &refnum, -1), c.result);
    EXPECT_EQ(created, 0);
    if (c.refnum) {
      EXPECT_NE(refnum, 0);
      // Opening a name again gives a new refnum for the same queue, so each refnum can be closed
      // on its own.
      EXPECT_NE(refnum, first);
      Enqueue(refnum, 5);
      EXPECT_EQ(Elements(first), std::vector<int32>{5}) << "both refnums reach one queue";
    } else {
      EXPECT_EQ(refnum, 0);
    }
    DisposeName(name);
  }
}

// The queue lives as long as one refnum to it is open, but a wait ends with the refnum it was made
// through. Elements survive each close except the last.
TEST_F(QueueTest, ClosingOneOfTwoRefnumsKeepsTheQueueAndReleasesOnlyItsWaiters) {
  const int32 one = OpenQueue(-1, "shared");
  const int32 two = OpenQueue(-1, "shared");
  Waiter viaOne, viaTwo;
  // The waiter through the refnum to be closed is the older one; if the close left it on the list,
  // it would take the 6 enqueued later.
  ASSERT_EQ(QueueRemove(one, &viaOne.buffer, -1, &viaOne.rec, nullptr, 0), kErrNone);
  ASSERT_EQ(QueueRemove(two, &viaTwo.buffer, -1, &viaTwo.rec, nullptr, 0), kErrNone);
  LStrHandle name = nullptr;
  UHandle remaining = nullptr;
  ASSERT_EQ(QueueClose(one, 0, &remaining, i32Array_.handle(), 0, &name), kErrNone);
  EXPECT_EQ(NameText(name), "shared");
  EXPECT_EQ(viaOne.rec.fired, 1);
  EXPECT_EQ(viaOne.rec.reason, 1);
  // A close sets reason2 to 1, which tells it apart from a stop or time-out, where reason2 is 0.
  EXPECT_EQ(viaOne.rec.reason2, 1);
  EXPECT_EQ(viaTwo.rec.fired, 0);
  DisposeArray(&remaining);

  Enqueue(two, 6);  // taken by the waiter through the open refnum
  EXPECT_EQ(viaTwo.buffer, 6);
  Enqueue(two, 7);
  Enqueue(two, 8);
  // The third refnum is opened before the second is closed. Without it that close would be the
  // last one and would take 7 and 8 away instead of copying them.
  const int32 three = OpenQueue(-1, "shared");
  ASSERT_EQ(QueueClose(two, 0, &remaining, i32Array_.handle(), 0, nullptr), kErrNone);
  EXPECT_EQ(I32Elements(remaining), (std::vector<int32>{7, 8})) << "a copy";
  EXPECT_EQ(Elements(three), (std::vector<int32>{7, 8}));
  EXPECT_EQ(QueueStatus(one, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, nullptr, 0), kErrArg)
      << "closed";
  DisposeArray(&remaining);
  ASSERT_EQ(QueueClose(three, 0, &remaining, i32Array_.handle(), 0, nullptr), kErrNone);
  EXPECT_EQ(I32Elements(remaining), (std::vector<int32>{7, 8})) << "the last close removes them";
  DisposeArray(&remaining);
  DisposeName(name);
}

TEST_F(QueueTest, AForcedCloseInvalidatesEveryOtherRefnum) {
  const int32 one = OpenQueue(-1, "forced");
  const int32 two = OpenQueue(-1, "forced");
  Waiter viaTwo;
  ASSERT_EQ(QueueRemove(two, &viaTwo.buffer, -1, &viaTwo.rec, nullptr, 0), kErrNone);
  // The 1 forces the close. No remaining elements and no name are asked for, so those outputs are
  // null.
  ASSERT_EQ(QueueClose(one, 1, nullptr, nullptr, -1, nullptr), kErrNone);
  EXPECT_EQ(viaTwo.rec.fired, 1);
  EXPECT_EQ(viaTwo.rec.reason2, 1);
  int32 count = 0;
  EXPECT_EQ(QueueStatus(two, nullptr, nullptr, nullptr, &count, nullptr, nullptr, -1, nullptr, 0), kErrArg);
  int32 value = 1;
  Waiter w;
  EXPECT_EQ(QueueInsert(two, nullptr, kMechAtBack, &value, -1, &w.rec), kErrArg);
  // The forced close already ended this refnum, so even an ordinary close of it is refused.
  EXPECT_EQ(QueueClose(two, 0, nullptr, nullptr, -1, nullptr), kErrArg);
  // The old queue is gone although its second refnum was not closed by a call of its own, so the
  // name is free again.
  const int32 fresh = OpenQueue(-1, "forced");
  EXPECT_EQ(Elements(fresh), std::vector<int32>{}) << "the name makes a new queue";
}

// A queue used right before its close must be refused after it, and
// queues used in turn must each get their own elements.
TEST_F(QueueTest, TheRefnumUsedLastIsRefusedOnceClosedAndQueuesUsedInTurnKeepTheirOwn) {
  const int32 a = OpenQueue(-1), b = OpenQueue(-1);
  // The refnums alternate a, b, a, so a lookup that stayed with the previous queue would put 2 or
  // 3 in the wrong one.
  Enqueue(a, 1);
  Enqueue(b, 2);
  Enqueue(a, 3);
  EXPECT_EQ(Elements(a), (std::vector<int32>{1, 3}));
  EXPECT_EQ(Elements(b), std::vector<int32>{2});
  Enqueue(b, 4);  // b is the refnum used last
  ASSERT_EQ(QueueClose(b, 0, nullptr, nullptr, -1, nullptr), kErrNone);
  int32 value = 5;
  Waiter w;
  // Insert and remove are both tried, since each has to find out for itself that the refnum is
  // closed.
  EXPECT_EQ(QueueInsert(b, nullptr, kMechAtBack, &value, -1, &w.rec), kErrArg);
  EXPECT_EQ(QueueRemove(b, &w.buffer, 0, &w.rec, nullptr, 0), kErrArg);
  const int32 c = OpenQueue(-1);  // may take b's jar entry, never its refnum
  EXPECT_NE(c, b);
  EXPECT_EQ(Elements(c), std::vector<int32>{});
  EXPECT_EQ(Elements(a), (std::vector<int32>{1, 3}));
}

TEST_F(QueueTest, StatusOfAnInvalidRefnumClearsEverything) {
  // Covers the zero refnum and a nonzero value that no open returned.
  for (int32 refnum : {0, 0x7654321}) {
    SCOPED_TRACE(refnum);
    LStrHandle name = NewName("stale");
    // The outputs start at 7 and the name at a real string, so values left untouched cannot pass
    // for cleared ones. The maximum clears to -1, not 0.
    int32 removeWaiters = 7, insertWaiters = 7, count = 7, maximum = 7;
    EXPECT_EQ(QueueStatus(refnum, &name, &removeWaiters, &insertWaiters, &count, &maximum, nullptr, -1, nullptr, 0),
              kErrArg);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(removeWaiters, 0);
    EXPECT_EQ(insertWaiters, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(maximum, -1);
  }
}

TEST_F(QueueTest, FlushEmptiesIntoAnArrayAndWakesTheInserters) {
  const int32 refnum = OpenQueue(2);
  Enqueue(refnum, 1);
  Enqueue(refnum, 2);
  Waiter inserter;
  int32 value = 3;
  // The queue is full at 2, so this insert waits until the flush makes room.
  ASSERT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, &value, -1, &inserter.rec), kErrNone);
  UHandle all = nullptr;
  ASSERT_EQ(QueueFlush(refnum, i32Array_.handle(), 0, &all), kErrNone);
  EXPECT_EQ(I32Elements(all), (std::vector<int32>{1, 2}));
  EXPECT_EQ(inserter.rec.fired, 1);
  EXPECT_EQ(inserter.rec.reason, kRelaunchDelivered);
  DisposeArray(&all);
  // The second flush finds nothing, which also shows that waking the inserter did not itself put 3
  // into the queue.
  ASSERT_EQ(QueueFlush(refnum, i32Array_.handle(), 0, &all), kErrNone) << "empty is not an error";
  EXPECT_EQ(all, nullptr);
}

// A record is reused for wait after wait, so a handler queued during an earlier wait can run
// during a later one and has to be told apart from the current wait's own.
TEST_F(QueueTest, AStaleTimeOutDoesNotEndTheNextWait) {
  const int32 refnum = OpenQueue(-1);
  Waiter w(QueueStopRemoveWait);
  ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 0), kErrNone);
  // The time-out fires: its handler is queued for this thread but has not
  // run when a producer delivers.
  ASSERT_EQ(Occur(w.rec.occurrence), kErrNone);
  Enqueue(refnum, 1);
  ASSERT_EQ(w.rec.fired, 1);
  ASSERT_EQ(w.rec.reason, kRelaunchDelivered);
  // The relaunched clump waits again; the old handler's run must not stop it.
  ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 0), kErrNone);
  // Services the queued handlers once instead of looping until the record fires, because here the
  // record must not fire.
  ASSERT_EQ(ServiceMyOccurrences(), kErrNone);
  EXPECT_EQ(w.rec.fired, 0);
  EXPECT_TRUE(RelaunchIsWaiting(&w.rec));
  Enqueue(refnum, 2);
  EXPECT_EQ(w.rec.fired, 1);
  EXPECT_EQ(w.rec.reason, kRelaunchDelivered);
  EXPECT_EQ(w.buffer, 2);
  // A time-out of the current wait still works.
  ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 0), kErrNone);
  // Firing the record's occurrence by hand stands for the time-out, as the wait itself was made
  // with -1 and would not end alone.
  ASSERT_EQ(Occur(w.rec.occurrence), kErrNone);
  ASSERT_TRUE(ServiceUntilFired(w.rec));
  EXPECT_EQ(w.rec.reason, kRelaunchStopped);
}

// Whatever the waits before it did, an armed wait is ended by its own
// time-out, and only once it is armed: the handler's callback finds the
// wait's generation whether the wait before it was armed and delivered,
// ended without waiting, or both in turn.
TEST_F(QueueTest, ATimeOutEndsTheArmedWaitWhateverTheWaitsBeforeIt) {
  // Delivered means the remove registers first and an insert ends it; without wait means the
  // element is there first and the remove completes at once.
  enum Before { kDelivered, kWithoutWait };
  const struct {
    const char *name;
    std::vector<Before> before;
  } cases[] = {
      {"first wait", {}},
      {"after a delivered wait", {kDelivered}},
      {"after a wait without waiting", {kWithoutWait}},
      {"after a delivered wait, then one without waiting", {kDelivered, kWithoutWait}},
      {"after one without waiting, then a delivered wait", {kWithoutWait, kDelivered}},
      {"after two delivered waits", {kDelivered, kDelivered}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int32 refnum = OpenQueue(-1);
    // Each case gets a new Waiter, so the history of the record is exactly the waits listed for
    // that case.
    Waiter w(QueueStopRemoveWait);
    // Each earlier wait gets its own number, so the buffer shows which element arrived: with two
    // earlier waits it holds 1, then 2.
    int32 next = 1;
    for (Before b : c.before) {
      if (b == kWithoutWait) {
        Enqueue(refnum, next);
        ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 0), kErrCompletedWithoutWait);
      } else {
        ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 0), kErrNone);
        Enqueue(refnum, next);
        ASSERT_EQ(w.rec.fired, 1);
        ASSERT_EQ(w.rec.reason, kRelaunchDelivered);
      }
      EXPECT_EQ(w.buffer, next++);
    }
    // The record's occurrence fired before the wait is armed: the handler
    // was not armed then, so the wait goes on.
    ASSERT_EQ(Occur(w.rec.occurrence), kErrNone);
    ASSERT_EQ(QueueRemove(refnum, &w.buffer, -1, &w.rec, nullptr, 0), kErrNone);
    ASSERT_EQ(ServiceMyOccurrences(), kErrNone);
    EXPECT_EQ(w.rec.fired, 0);
    EXPECT_TRUE(RelaunchIsWaiting(&w.rec));
    // The same occurrence fires again, this time with the wait armed, and now it must end the
    // wait.
    ASSERT_EQ(Occur(w.rec.occurrence), kErrNone);
    ASSERT_TRUE(ServiceUntilFired(w.rec)) << "the time-out never ended the wait";
    EXPECT_EQ(w.rec.reason, kRelaunchStopped);
    EXPECT_EQ(w.rec.reason2, 0);
    int32 removeWaiters = -1;
    ASSERT_EQ(QueueStatus(refnum, nullptr, &removeWaiters, nullptr, nullptr, nullptr, nullptr, -1, nullptr, 0),
              kErrNone);
    EXPECT_EQ(removeWaiters, 0);
  }
}

// With the factories taken down, both kinds of open must fail with a warning and set the refnum to
// 0.
TEST_F(QueueTest, OpeningBeforeTheFactoriesExistAnswers42) {
  UninitMechFactories();
  const struct {
    const char *warning;
    // The two opens take different arguments, so each is wrapped in a captureless lambda, which
    // converts to this common pointer type.
    MgErr (*open)(UHandle td, int32 *refnum);
  } cases[] = {
      {"queuemechfactory not initialized. Why?",
       [](UHandle td, int32 *refnum) { return QueueOpen(nullptr, td, 0, 1, nullptr, refnum, -1); }},
      {"notifiermechfactory not initialized. Why?",
       [](UHandle td, int32 *refnum) { return NotifierOpen(nullptr, td, 0, 1, nullptr, refnum); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    int32 refnum = 5;
    MgErr err = kErrNone;
    // The checks in this loop are the kind that let the test go on, so a failure still reaches the
    // InitMechFactories call that brings the factories back.
    const std::string output = CaptureDebugOutput([&] { err = c.open(i32_.handle(), &refnum); });
    EXPECT_EQ(err, kErrMechNotInitialized);
    EXPECT_EQ(refnum, 0);
    EXPECT_NE(output.find(c.warning), std::string::npos) << output;
  }
  ASSERT_EQ(InitMechFactories(), kErrNone);
}

TEST_F(QueueTest, RefnumZeroAndMissingInputsAnswer1) {
  Waiter w;
  int32 value = 1;
  // The other arguments are valid in the insert and the remove, so the refusal can come only from
  // the refnum 0.
  EXPECT_EQ(QueueInsert(0, nullptr, kMechAtBack, &value, -1, &w.rec), kErrArg);
  EXPECT_EQ(QueueRemove(0, &value, -1, &w.rec, nullptr, 0), kErrArg);
  EXPECT_EQ(QueueClose(0, 0, nullptr, nullptr, -1, nullptr), kErrArg);
  EXPECT_EQ(QueueFlush(0, nullptr, -1, nullptr), kErrArg);
  // From here the refnum is valid and each call lacks one required input instead.
  const int32 refnum = OpenQueue(-1);
  EXPECT_EQ(QueueRemove(refnum, &value, -1, nullptr, nullptr, 0), kErrArg) << "no relaunch record";
  EXPECT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, nullptr, -1, &w.rec), kErrArg) << "no element";
}
}  // namespace
