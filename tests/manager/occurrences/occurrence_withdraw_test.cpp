// Withdrawing a handler: unlike cancelling, it also takes back a callback
// that a firing already queued, and leaves the handler ready to be armed
// again.
#include "tests/manager/occurrences/occurrence_fixture.h"

namespace {
struct WithdrawCase {
  const char *name;
  bool withdraw;     // else CancelOnOccur
  bool firedBefore;  // the occurrence fired while the handler was armed
  bool armAgain;     // armed and fired once more after the call
  int runs;          // callback runs once the thread has serviced
};

const WithdrawCase kWithdrawCases[] = {
    {"cancelling leaves a queued callback to run", false, true, false, 1},
    {"withdrawing takes the queued callback back", true, true, false, 0},
    {"withdrawing an armed handler disarms it", true, false, false, 0},
    {"a withdrawn handler runs for a later firing", true, true, true, 1},
};

TEST_F(OccurrenceTest, WithdrawnHandlerRunsOnlyForLaterFirings) {
  for (const WithdrawCase &c : kWithdrawCases) {
    SCOPED_TRACE(c.name);
    const Occurrence occ = NewOcc();
    RunCounter counter;
    const OccurHdlr h = Track([&] { return AllocOccurHdlr(occ, RunCounter::Run, &counter); });
    ASSERT_EQ(OnOccurrence(h, 1), 0);
    if (c.firedBefore) {
      ASSERT_EQ(Occur(occ), 0);
      ASSERT_TRUE(OccurPendingFor(MyList()));
    }
    ASSERT_EQ(c.withdraw ? WithdrawOnOccur(h) : CancelOnOccur(h), 0);
    ASSERT_EQ(Occur(occ), 0);  // disarmed: queues nothing
    if (c.armAgain) {
      ASSERT_EQ(OnOccurrence(h, 1), 0);
      ASSERT_EQ(Occur(occ), 0);
    }
    EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
    EXPECT_EQ(counter.runs.load(), c.runs);
    EXPECT_FALSE(OccurPendingFor(MyList()));
  }
}

TEST_F(OccurrenceTest, WithdrawingAStaleHandlerIsRefused) {
  const Occurrence occ = NewOcc();
  const OccurHdlr h = AllocOccurHdlr(occ, RunCounter::Run, nullptr);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(DeallocOccurHdlr(h), 0);
  EXPECT_EQ(WithdrawOnOccur(h), 1);
}
}  // namespace
