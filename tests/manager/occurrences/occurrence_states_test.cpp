// Handler states: missed firings, counting handlers, ignoring the past,
// disarming, dead occurrences, time-outs of 0 ms and the lock-free queue's
// merging of duplicate firings.
#include "tests/manager/occurrences/occurrence_fixture.h"

namespace {
// One row drives one pass of the test below. runsAtOnce holds the runs of each arming call by
// itself, not a running total; the test adds them up. Its values must be 0 or 1, because the
// missed-firing flag is expected exactly where the value is 1.
struct MissedCase {
  const char *name;
  bool counting;
  // Passed unchanged to all four arming calls of the row; with 1, the missed firings are dropped
  // instead of run.
  int32 ignorePast;
  int firingsWhileDisarmed;
  int runsAtOnce[4];  // callback runs at each of four arming calls
};

// Firings while a handler is disarmed are caught at its next arming.
const MissedCase kMissedCases[] = {
    {"plain handler, none missed", false, 0, 0, {0, 0, 0, 0}},
    {"plain handler runs once for two missed", false, 0, 2, {1, 0, 0, 0}},
    {"counting handler runs once per missed firing", true, 0, 2, {1, 1, 0, 0}},
    {"counting handler, three missed", true, 0, 3, {1, 1, 1, 0}},
    {"ignoring the past, plain", false, 1, 2, {0, 0, 0, 0}},
    {"ignoring the past, counting", true, 1, 2, {0, 0, 0, 0}},
};

// Each row gets a fresh occurrence and handler, so firings missed in one row cannot show up in the
// next. The handler outlives the row's counter, as both handles are disposed of only in TearDown;
// the final run uses up the last arming, so no later firing reaches a counter that is gone.
TEST_F(OccurrenceTest, MissedFiringsRunAtTheNextArming) {
  for (const MissedCase &c : kMissedCases) {
    SCOPED_TRACE(c.name);
    const Occurrence occ = NewOcc();
    RunCounter counter;
    const OccurHdlr h = Track([&] {
      return c.counting ? AllocCountingOccurHdlr(occ, RunCounter::Run, &counter)
                        : AllocOccurHdlr(occ, RunCounter::Run, &counter);
    });
    // The handler is bound but has not been armed yet, so these firings run nothing and are only
    // remembered.
    for (int i = 0; i < c.firingsWhileDisarmed; ++i) ASSERT_EQ(Occur(occ), 0);
    int expected = 0;
    for (int arming = 0; arming < 4; ++arming) {
      ASSERT_EQ(OnOccurrence(h, c.ignorePast), 0);
      expected += c.runsAtOnce[arming];
      // With three missed firings a counting handler gives totals of 1, 2, 3 and 3: each of the
      // first three armings is used up by a run inside OnOccurrence, and the fourth finds nothing
      // missed and stays armed. A plain handler with two missed gives 1, 1, 1 and 1.
      EXPECT_EQ(counter.runs.load(), expected) << "arming " << arming;
      // The flag describes the latest arming only, so it must drop back to false once an arming
      // finds nothing missed.
      EXPECT_EQ(bool(HandlerMissedFiring(h)), c.runsAtOnce[arming] == 1) << "arming " << arming;
    }
    // The last arming waits: a firing queues it, servicing runs it.
    ASSERT_EQ(Occur(occ), 0);
    EXPECT_EQ(counter.runs.load(), expected);
    EXPECT_TRUE(OccurPendingFor(MyList()));
    EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
    EXPECT_EQ(counter.runs.load(), expected + 1);
    EXPECT_FALSE(HandlerTimedOut(h));
  }
}

// Arming with a new argument: the callback of the next firing gets it,
// firings before the arming are ignored, and an armed or queued handler
// keeps its arming while its argument changes.
TEST_F(OccurrenceTest, ArmingWithAnArgumentHandsItToTheNextRun) {
  const Occurrence occ = NewOcc();
  RunCounter first, second;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &first); });
  ASSERT_EQ(Occur(occ), 0);  // missed while disarmed: ignored
  ASSERT_EQ(OnOccurrenceWithArgument(h, &second), 0);
  EXPECT_EQ(first.runs.load() + second.runs.load(), 0);
  EXPECT_FALSE(HandlerMissedFiring(h));
  ASSERT_EQ(Occur(occ), 0);
  // Queued already: arming again changes the argument of the queued run.
  ASSERT_EQ(OnOccurrenceWithArgument(h, &first), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(first.runs.load(), 1);
  EXPECT_EQ(second.runs.load(), 0);
  // The queued run used up the earlier arming, so this call arms the handler afresh instead of
  // changing a waiting run.
  ASSERT_EQ(OnOccurrenceWithArgument(h, &second), 0);
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(first.runs.load(), 1);
  EXPECT_EQ(second.runs.load(), 1);
  EXPECT_EQ(OnOccurrenceWithArgument(0, &first), kErrArg);
}

// A handler from AllocOccurHdlr belongs to a thread: Occur only puts it on that thread's pending
// list, and the callback waits until the list is serviced.
TEST_F(OccurrenceTest, ArmedHandlerRunsOnlyWhenItsThreadServices) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  EXPECT_FALSE(OccurPendingFor(MyList()));
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(OnOccurrence(h, 0), 0);  // arming twice changes nothing
  ASSERT_EQ(Occur(occ), 0);
  ASSERT_EQ(Occur(occ), 0);  // already queued: no second run
  EXPECT_EQ(counter.runs.load(), 0);
  ASSERT_EQ(ServiceMyOccurrences(), 0);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_FALSE(OccurPendingFor(MyList()));
}

TEST_F(OccurrenceTest, CancelledHandlerDoesNotRun) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(CancelOnOccur(h), 0);
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 0);
}

// The occurrence comes straight from AllocOccur, not NewOcc, because the test disposes of it
// itself and TearDown must not do so again.
TEST_F(OccurrenceTest, DeletedOccurrenceTimesOutItsHandlers) {
  const Occurrence occ = AllocOccur();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(DeallocOccur(occ), 0);
  EXPECT_EQ(Occur(occ), 1);
  // Disposal only queues the handler as timed out; the callback still waits for servicing.
  EXPECT_EQ(counter.runs.load(), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_TRUE(HandlerTimedOut(h));
  // Arming a handler whose occurrence is gone runs it at once.
  EXPECT_EQ(OnOccurrence(h, 0), 69);
  // No servicing came between: the second run happened inside OnOccurrence, even though the call
  // returned 69.
  EXPECT_EQ(counter.runs.load(), 2);
  EXPECT_EQ(DeallocOccur(occ), 1);
}

// A time-out of 0 ms ends the arming at once, but by way of the pending list, so the callback does
// not run inside the arming call.
TEST_F(OccurrenceTest, ZeroTimeoutQueuesBeforeArmingReturns) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 0), 0);
  EXPECT_TRUE(OccurPendingFor(MyList()));
  EXPECT_EQ(counter.runs.load(), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_TRUE(HandlerTimedOut(h));
  // The next arming that is ended by a firing is no time-out.
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 2);
  EXPECT_FALSE(HandlerTimedOut(h));
}

// The 60000 ms are far longer than the test takes, so only the firing can end the arming.
TEST_F(OccurrenceTest, FiringBeforeTheTimeoutWins) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 60000), 0);
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
  EXPECT_FALSE(HandlerTimedOut(h));
  EXPECT_EQ(OccurFireHandlerTimeout(h), 0);  // not armed: nothing happens
  EXPECT_FALSE(OccurPendingFor(MyList()));
}

// OccurFireHandlerTimeout ends the arming as if its deadline had come, which spares the test the
// 60000 ms wait.
TEST_F(OccurrenceTest, ForcedTimeoutQueuesAnArmedHandler) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrenceWithTimeout(h, 0, 60000), 0);
  ASSERT_EQ(OccurFireHandlerTimeout(h), 0);
  ASSERT_EQ(Occur(occ), 0);  // already queued: no second run
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
  // What queued the handler first decides the flag: the firing that came afterwards does not clear
  // it.
  EXPECT_TRUE(HandlerTimedOut(h));
}

// Rebinding replaces the callback's argument along with the occurrence, so a run through the old
// binding would show in the first counter.
TEST_F(OccurrenceTest, RebindingMovesAHandlerToAnotherOccurrence) {
  const Occurrence a = NewOcc(), b = NewOcc();
  RunCounter first, second;
  const OccurHdlr h = Track([&] { return AllocOccurHdlr(a, RunCounter::Run, &first); });
  ASSERT_EQ(BindOccurHdlr(h, b, RunCounter::Run, &second), 0);
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(Occur(a), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(first.runs.load() + second.runs.load(), 0);
  ASSERT_EQ(Occur(b), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(second.runs.load(), 1);
  EXPECT_EQ(first.runs.load(), 0);
}

// Neither handle is tracked for TearDown, as both are disposed of here. The callback argument is
// null, which RunCounter::Run would dereference, so this handler must never be armed successfully.
TEST_F(OccurrenceTest, StaleCookiesAreRefused) {
  const Occurrence occ = AllocOccur();
  const OccurHdlr h = AllocOccurHdlr(occ, RunCounter::Run, nullptr);
  ASSERT_EQ(DeallocOccurHdlr(h), 0);
  ASSERT_EQ(DeallocOccur(occ), 0);
  EXPECT_EQ(DeallocOccurHdlr(h), 1);
  EXPECT_EQ(OnOccurrence(h, 0), 1);
  EXPECT_EQ(OnOccurrence(0, 0), 1);
  EXPECT_EQ(CancelOnOccur(h), 1);
  EXPECT_EQ(BindOccurHdlr(0, occ, RunCounter::Run, nullptr), 1);
  EXPECT_EQ(OccurAtTime(occ, 5), 1);
  EXPECT_EQ(OccurCancelTime(occ), 1);
  EXPECT_EQ(OccurIfAlive(occ), 1);
  EXPECT_EQ(OccurAliasThread(2048, 0), 1);
  EXPECT_EQ(OccurSetThreadWaker(-1, nullptr, nullptr), 1);
}

// A handler for any thread runs on the thread that fires, before Occur returns, so its callback
// must be fit to run on whichever thread that is.
TEST_F(OccurrenceTest, AnyThreadHandlerRunsInsideOccur) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocOccurHdlrAnyThread(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(Occur(occ), 0);
  EXPECT_EQ(counter.runs.load(), 1);
}

// InterruptSafeOccur only records the firing; the single ServiceOccurrences call both fires the
// occurrence and runs the handler this queues. Had both firings been kept, the second would have
// found the handler no longer armed and counted as missed, and the next arming would have brought
// the runs to 2.
TEST_F(OccurrenceTest, DuplicateInterruptSafeFiringsMerge) {
  const Occurrence occ = NewOcc();
  RunCounter counter;
  const OccurHdlr h = Track([&] { return AllocCountingOccurHdlr(occ, RunCounter::Run, &counter); });
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  ASSERT_EQ(InterruptSafeOccur(occ), 0);
  ASSERT_EQ(InterruptSafeOccur(occ), 0);
  EXPECT_TRUE(OccurPendingFor(MyList()));
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(counter.runs.load(), 1);
  // One firing only: a counting handler finds nothing missed.
  ASSERT_EQ(OnOccurrence(h, 0), 0);
  EXPECT_EQ(counter.runs.load(), 1);
}
}  // namespace
