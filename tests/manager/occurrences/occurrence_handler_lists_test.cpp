// Handler lists and pending lists under disposal and rebinding in any
// order: the handlers that stay keep running in their order, and none that
// left runs.
#include <algorithm>
#include <vector>

#include "tests/manager/occurrences/occurrence_fixture.h"

namespace {
struct RunLog {
  std::vector<int> ran;  // callbacks run on this thread only
  struct Tag {
    RunLog *log;
    int id;
  };
  static void Run(void *tag) {
    auto *t = static_cast<Tag *>(tag);
    t->log->ran.push_back(t->id);
  }
};

// A permutation of 0..count-1 that jumps around, so that changes hit the
// first, the last and middle links of a list.
int Scrambled(int i, int count) { return int((long long)i * 7919 % count); }

TEST_F(OccurrenceTest, HandlersLeavingInAnyOrderKeepTheOthersInOrder) {
  enum Change { kKeep, kDisposeArmed, kRebind, kDisposeQueued };
  constexpr int kHandlers = 60;
  const Occurrence occ = NewOcc(), other = NewOcc();
  RunLog log;
  std::vector<RunLog::Tag> tags(kHandlers);
  std::vector<OccurHdlr> h(kHandlers);
  for (int i = 0; i < kHandlers; ++i) {
    tags[size_t(i)] = {&log, i};
    h[size_t(i)] = Track([&] { return AllocOccurHdlr(occ, RunLog::Run, &tags[size_t(i)]); });
    ASSERT_EQ(OnOccurrenceWithTimeout(h[size_t(i)], 0, 60000 + Scrambled(i, kHandlers)), 0);
  }
  auto change = [](int i) { return Change(i % 4); };
  std::vector<int> kept, rebound;
  for (int k = 0; k < kHandlers; ++k) {
    const int i = Scrambled(k, kHandlers);
    if (change(i) == kDisposeArmed) {
      ASSERT_EQ(DeallocOccurHdlr(h[size_t(i)]), 0);
    } else if (change(i) == kRebind) {
      ASSERT_EQ(BindOccurHdlr(h[size_t(i)], other, RunLog::Run, &tags[size_t(i)]), 0);
      ASSERT_EQ(OnOccurrence(h[size_t(i)], 0), 0);
      rebound.push_back(i);
    }
  }
  ASSERT_EQ(Occur(occ), 0);
  for (int k = 0; k < kHandlers; ++k) {
    const int i = Scrambled(k, kHandlers);
    if (change(i) == kDisposeQueued) {
      ASSERT_EQ(DeallocOccurHdlr(h[size_t(i)]), 0);
    }
  }
  EXPECT_TRUE(OccurPendingFor(MyList()));
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  // A firing runs the handlers of an occurrence in the order they were
  // bound to it.
  for (int i = 0; i < kHandlers; ++i)
    if (change(i) == kKeep) kept.push_back(i);
  EXPECT_EQ(log.ran, kept);

  log.ran.clear();
  ASSERT_EQ(Occur(other), 0);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(log.ran, rebound);

  // Disposing of the occurrence times out the handlers still bound to it.
  log.ran.clear();
  for (int i : kept) ASSERT_EQ(OnOccurrence(h[size_t(i)], 0), 0);
  ASSERT_EQ(DeallocOccur(occ), 0);
  occurrences_.erase(std::find(occurrences_.begin(), occurrences_.end(), occ));
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(log.ran, kept);
  for (int i : kept) EXPECT_TRUE(HandlerTimedOut(h[size_t(i)]));
  EXPECT_FALSE(OccurPendingFor(MyList()));
}

TEST_F(OccurrenceTest, QueuedHandlersDisposedInAnyOrderLeaveTheRestQueued) {
  // Handlers of several occurrences share the pending list; disposing of
  // some while queued, from anywhere in the list, leaves the others to run
  // in their order: the last queued first.
  constexpr int kOccurrences = 5, kPerOccurrence = 8, kHandlers = kOccurrences * kPerOccurrence;
  RunLog log;
  std::vector<RunLog::Tag> tags(kHandlers);
  std::vector<OccurHdlr> h(kHandlers);
  std::vector<Occurrence> occ(kOccurrences);
  for (Occurrence &o : occ) o = NewOcc();
  for (int i = 0; i < kHandlers; ++i) {
    tags[size_t(i)] = {&log, i};
    h[size_t(i)] = Track([&] { return AllocOccurHdlr(occ[size_t(i % kOccurrences)], RunLog::Run, &tags[size_t(i)]); });
    ASSERT_EQ(OnOccurrence(h[size_t(i)], 0), 0);
  }
  // Queued order: the occurrences in turn, each one's handlers from the
  // last bound (a firing walks its handler list from the front).
  std::vector<int> queued;
  for (int o = 0; o < kOccurrences; ++o) {
    ASSERT_EQ(Occur(occ[size_t(o)]), 0);
    for (int i = kHandlers - kOccurrences + o; i >= 0; i -= kOccurrences) queued.push_back(i);
  }
  std::vector<bool> disposed(kHandlers, false);
  for (int k = 0; k < kHandlers; ++k) {
    const int i = Scrambled(k, kHandlers);
    if (k % 3 != 0) continue;
    ASSERT_EQ(DeallocOccurHdlr(h[size_t(i)]), 0);
    disposed[size_t(i)] = true;
  }
  std::vector<int> expected;
  for (auto it = queued.rbegin(); it != queued.rend(); ++it)
    if (!disposed[size_t(*it)]) expected.push_back(*it);
  EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  EXPECT_EQ(log.ran, expected);
}
}  // namespace
