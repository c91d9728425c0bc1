// Many handlers with time-outs: they time out in deadline order across the
// wrap of the millisecond clock, however they were armed, and cancelling,
// disposing of or re-arming handlers anywhere among them leaves the others
// timing out at their own deadlines.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "tests/manager/occurrences/occurrence_clock_fixture.h"

namespace {
// Records which handlers ran, in order.
struct OccurrenceTimeoutsRunLog {
  std::mutex mutex;
  std::vector<int> ran;
  struct Tag {
    OccurrenceTimeoutsRunLog *log;
    int id;
  };
  static void Run(void *tag) {
    auto *t = static_cast<Tag *>(tag);
    std::lock_guard<std::mutex> lock(t->log->mutex);
    t->log->ran.push_back(t->id);
  }
  std::vector<int> Ran() {
    std::lock_guard<std::mutex> lock(mutex);
    return ran;
  }
};

// A permutation of 0..count-1 that jumps around (count must not be a
// multiple of 7919).
int OccurrenceTimeoutsScrambled(int i, int count) { return int((long long)i * 7919 % count); }

class OccurrenceTimeoutsTest : public OccurrenceClockTest {
 protected:
  static constexpr int kHandlers = 100;  // past several growths of the heap

  void SetUp() override {
    OccurrenceClockTest::SetUp();
    tags_.resize(kHandlers);
    occ_ = NewOcc();
    for (int i = 0; i < kHandlers; ++i) {
      tags_[i] = {&log_, i};
      handlers_.push_back(AllocOccurHdlr(occ_, OccurrenceTimeoutsRunLog::Run, &tags_[i]));
      ASSERT_NE(handlers_.back(), 0u);
    }
  }
  OccurHdlr Handler(int i) const { return handlers_[size_t(i)]; }
  // Distinct deadlines 10, 15, 20... ms ahead, across the wrap at 256 ms
  // (none on 0, which counts as 1).
  static uInt32 DistinctDeadline(int i) { return kStart + 10 + 5 * uInt32(i); }
  // Arms handler i to time out at the deadline (a time-out from now).
  void Arm(int i, uInt32 deadline) {
    ASSERT_EQ(OnOccurrenceWithTimeout(Handler(i), 0, int32(deadline - now_.load())), 0);
    deadline_[i] = deadline;
  }
  // Steps the clock through every deadline still expected, in order, and
  // checks after each step that exactly the handlers due by then have run.
  void ExpectTimeoutsInDeadlineOrder() {
    std::vector<int> expected;
    for (const auto &[id, deadline] : deadline_) expected.push_back(id);
    std::sort(expected.begin(), expected.end(), [&](int a, int b) {
      return MillisecCmp(deadline_[a], deadline_[b]) < 0;
    });
    for (size_t k = 0; k < expected.size(); ++k) {
      const uInt32 deadline = deadline_[expected[k]];
      AdvanceTo(deadline - 1);
      EXPECT_EQ(log_.Ran().size(), k) << "before the deadline of handler " << expected[k];
      AdvanceTo(deadline);
      const std::vector<int> ran = log_.Ran();
      ASSERT_EQ(ran.size(), k + 1) << "at the deadline of handler " << expected[k];
      EXPECT_EQ(ran[k], expected[k]);
      EXPECT_TRUE(HandlerTimedOut(Handler(expected[k])));
    }
  }

  Occurrence occ_ = 0;
  OccurrenceTimeoutsRunLog log_;
  std::vector<OccurrenceTimeoutsRunLog::Tag> tags_;
  std::map<int, uInt32> deadline_;  // of the handlers expected to time out
};

TEST_F(OccurrenceTimeoutsTest, ManyTimeoutsComeInDeadlineOrder) {
  for (int i = 0; i < kHandlers; ++i) Arm(i, DistinctDeadline(OccurrenceTimeoutsScrambled(i, kHandlers)));
  ExpectTimeoutsInDeadlineOrder();
}

TEST_F(OccurrenceTimeoutsTest, TimeoutsArmedWhileTheHeapGrowsComeInDeadlineOrder) {
  // New handlers are made and armed one after another until the heap has
  // grown at least twice with time-outs armed in it.
  const int32 capacity = gOcc.timeouts.capacity;
  const int count = 4 * capacity + 1;
  std::vector<OccurrenceTimeoutsRunLog::Tag> more(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    const int id = kHandlers + j;
    more[size_t(j)] = {&log_, id};
    Track([&] { return AllocOccurHdlr(occ_, OccurrenceTimeoutsRunLog::Run, &more[size_t(j)]); });
    Arm(id, DistinctDeadline(OccurrenceTimeoutsScrambled(j, count)));
  }
  EXPECT_GE(gOcc.timeouts.capacity, 4 * capacity);
  ExpectTimeoutsInDeadlineOrder();
}

TEST_F(OccurrenceTimeoutsTest, ChangesAmongTheArmedLeaveTheOthersInOrder) {
  enum Change { kKeep, kCancel, kDispose, kEarlier, kLater, kFire };
  const Change kChanges[] = {kKeep, kCancel, kDispose, kEarlier, kLater, kFire};
  for (int i = 0; i < kHandlers; ++i) Arm(i, DistinctDeadline(OccurrenceTimeoutsScrambled(i, kHandlers)));
  std::vector<int> forced;
  // Each handler gets one change, in a scrambled order, so that the
  // changes hit the top, the middle and the bottom of the heap.
  for (int k = 0; k < kHandlers; ++k) {
    const int i = OccurrenceTimeoutsScrambled(k, kHandlers);
    switch (kChanges[i % 6]) {
      case kKeep: break;
      case kCancel:
        ASSERT_EQ(CancelOnOccur(Handler(i)), 0);
        deadline_.erase(i);
        break;
      case kDispose:
        ASSERT_EQ(DeallocOccurHdlr(Handler(i)), 0);
        handlers_[size_t(i)] = 0;
        deadline_.erase(i);
        break;
      case kEarlier: Arm(i, deadline_[i] - 3); break;  // still ahead and distinct: deadlines are 5 apart
      case kLater: Arm(i, deadline_[i] + 1000); break;
      case kFire:
        ASSERT_EQ(OccurFireHandlerTimeout(Handler(i)), 0);
        deadline_.erase(i);
        forced.push_back(i);
        break;
    }
  }
  // The forced time-outs run (the last forced first); nothing else yet.
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  std::reverse(forced.begin(), forced.end());
  EXPECT_EQ(log_.Ran(), forced);
  log_.ran.clear();
  ExpectTimeoutsInDeadlineOrder();
}

TEST_F(OccurrenceTimeoutsTest, EqualDeadlinesTimeOutInArmingOrder) {
  // Armed as 3, 0, 2, 1 with one deadline: they queue in that order, and a
  // pending list runs the last queued first.
  const int kArming[] = {3, 0, 2, 1};
  for (int i : kArming) Arm(i, kStart + 10);
  AdvanceTo(kStart + 10);
  EXPECT_EQ(log_.Ran(), std::vector<int>({1, 2, 0, 3}));
}
}  // namespace
