// The event queue's slots as a ring: taking, holding, finding and flushing
// where the queued entries go round past the last slot, and growth while
// they do. Every script runs against a model of the queue (the entries in
// posting order, each held or not) and checks, after each step, what was
// taken, what is queued and where each entry is found.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"

namespace {
// Both kinds compare their data, so every posted event is found by its
// serial number alone.
constexpr int32 kFreeKind = 1000;
constexpr int32 kHeldKind = -1000;
constexpr int32 kSerialOffset = 16;
constexpr int32 kFirstCapacity = 64;

bool gHolding;
int32 HoldWhileHolding(const void *entry) {
  WEventRec event;
  std::memcpy(&event, static_cast<const uInt8 *>(entry) + 4, sizeof event);
  return gHolding && event.kind == kHeldKind;
}

// A step of a script: post n events (each held when heldEvery divides its
// place in the burst, never with 0), take n events, or turn holding off or
// on again.
struct Step {
  enum Op { kPost, kTake, kRelease, kHold } op;
  int32 n = 0;
  int32 heldEvery = 0;
};
Step Post(int32 n, int32 heldEvery = 0) { return {Step::kPost, n, heldEvery}; }
Step Take(int32 n) { return {Step::kTake, n, 0}; }
Step Release() { return {Step::kRelease, 0, 0}; }

class EventQueueRingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    gHolding = true;
    WSetEventFilter(HoldWhileHolding);
  }
  void TearDown() override {
    WSetEventFilter(nullptr);
    UiTest::TearDown();
  }

  struct Queued {
    int32 serial;
    bool held;
  };

  static WEventRec EventFor(const Queued &q) {
    WEventRec event = Event(q.held ? kHeldKind : kFreeKind);
    event.SetI32(kSerialOffset, q.serial);
    return event;
  }
  static void Stats(int32 *count, int32 *capacity) { WEventQueueStats(count, capacity); }

  // Index of the entry the queue must hand out next, -1 for none.
  int32 NextDeliverable() const {
    for (size_t i = 0; i < model_.size(); ++i)
      if (!gHolding || !model_[i].held) return int32(i);
    return -1;
  }

  void DoPost(const Step &step) {
    for (int32 i = 0; i < step.n; ++i) {
      const Queued q{serial_++, step.heldEvery > 0 && i % step.heldEvery == 0};
      int32 count, before, after;
      Stats(&count, &before);
      WEventRec event = EventFor(q);
      ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
      Stats(&count, &after);
      if (after != before) {
        EXPECT_EQ(count - 1, before) << "grown before the queue was full";
      }
      model_.push_back(q);
    }
  }

  void DoTake(const Step &step) {
    for (int32 i = 0; i < step.n; ++i) {
      const int32 next = NextDeliverable();
      WEventRec taken;
      if (next < 0) {
        ASSERT_EQ(WGetNextEvent(&taken), 0) << "an entry came out while all are held";
        return;
      }
      ASSERT_EQ(WGetNextEvent(&taken), 1);
      ASSERT_EQ(taken.GetI32(kSerialOffset), model_[size_t(next)].serial) << "taken out of order";
      ASSERT_EQ(int32(taken.kind), model_[size_t(next)].held ? kHeldKind : kFreeKind);
      model_.erase(model_.begin() + next);
    }
  }

  // What is queued matches the model: the count, the pending count, and
  // the index at which the first, the last and some entries between are
  // found.
  void CheckQueued(const std::string &where) {
    int32 count, capacity;
    Stats(&count, &capacity);
    ASSERT_EQ(count, int32(model_.size())) << where;
    ASSERT_LE(count, capacity) << where;
    const int32 next = NextDeliverable();
    EXPECT_EQ(WCountPendingEvents(), next < 0 ? 0 : count - next) << where;
    const size_t probes[] = {0, model_.size() / 3, model_.size() / 2, model_.size() - 1};
    for (size_t probe : probes) {
      if (probe >= model_.size()) continue;
      const WEventRec event = EventFor(model_[probe]);
      EXPECT_EQ(WFindQueuedEvent(&event), int32(probe)) << where << ", serial " << model_[probe].serial;
    }
  }

  void Run(const std::vector<Step> &script, const std::string &name) {
    for (size_t i = 0; i < script.size(); ++i) {
      const Step &step = script[i];
      switch (step.op) {
        case Step::kPost: DoPost(step); break;
        case Step::kTake: DoTake(step); break;
        case Step::kRelease: gHolding = false; break;
        case Step::kHold: gHolding = true; break;
      }
      if (HasFatalFailure()) {
        ADD_FAILURE() << name << ", step " << i;
        return;
      }
      CheckQueued(name + ", step " + std::to_string(i));
    }
  }

  // Takes everything left with holding off, in order, and checks the
  // queue is empty.
  void Drain(const std::string &name) {
    gHolding = false;
    DoTake(Take(int32(model_.size()) + 1));
    CheckQueued(name + ", drained");
    int32 count, capacity;
    Stats(&count, &capacity);
    EXPECT_EQ(count, 0) << name;
    gHolding = true;
  }

  std::deque<Queued> model_;
  int32 serial_ = 0;
};

// The first 64 slots fill up before the queue grows; the geometry each
// script reaches is given in slots of that first ring.
TEST_F(EventQueueRingTest, ScriptsKeepPostingOrderAroundTheRing) {
  struct Case {
    const char *name;
    std::vector<Step> script;
  } cases[] = {
      // 24 left in slots 40-63, then 30 more in slots 0-29.
      {"wraps past the last slot", {Post(64), Take(40), Post(30), Take(10), Post(16)}},
      // Full with the first entry in slot 20, then growth to 80 and 100
      // with the entries still going round.
      {"grows while wrapped", {Post(64), Take(20), Post(20), Post(1), Take(5), Post(40)}},
      // Growth with the first entry in the last slot.
      {"grows with the first entry in the last slot", {Post(64), Take(63), Post(63), Post(1)}},
      // Held entries in slots 60-63 and 0-5 in front of a free one: taking
      // it moves them back one slot, across the end of the ring.
      {"takes past held entries that go round", {Post(60), Take(58), Post(10, 1), Post(2), Post(20, 1), Take(4)}},
      // Free entry in slot 63 with held ones in front of it and two held
      // behind it in slots 0 and 1: those two move up, across the end.
      {"closes the gap from behind across the end", {Post(60), Take(57), Post(3, 1), Post(1), Post(2, 1), Take(4)}},
      // Every third entry held while the queue goes round and grows, then
      // the held ones released.
      {"holds while going round and growing",
       {Post(50), Take(30), Post(60, 3), Take(40), Post(80, 3), Take(30), Release(), Take(25)}},
  };
  for (const Case &c : cases) {
    Run(c.script, c.name);
    Drain(c.name);
  }
}

// A long mixed script from a fixed seed: bursts of posts (some held) and
// takes, with holding turned off and on now and then.
TEST_F(EventQueueRingTest, MixedScriptKeepsTheModel) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return int32((seed >> 16) % range);
  };
  std::vector<Step> script;
  for (int32 i = 0; i < 600; ++i) {
    switch (next(8)) {
      case 0: script.push_back({next(4) == 0 ? Step::kRelease : Step::kHold, 0, 0}); break;
      case 1:
      case 2:
      case 3: script.push_back(Post(1 + next(48), next(5))); break;
      default: script.push_back(Take(1 + next(40))); break;
    }
  }
  Run(script, "mixed script");
  Drain("mixed script");
}

// A flush predicate may post while it runs; here its first call posts
// enough to make a full, wrapped queue grow, so the flush goes on over
// entries that moved to other slots.
int32 gGrowthPosts;
int32 FlushOddSerialsAndPostOnce(const WEventRec *event, intptr_t) {
  for (; gGrowthPosts > 0; --gGrowthPosts) {
    WEventRec posted{};
    posted.kind = 6;
    posted.window = kRootWindow;
    EXPECT_EQ(WPostEvent(&posted, 0, kLevelAnyDepth), kErrNone);
  }
  return event->kind == kFreeKind && event->GetI32(kSerialOffset) % 2 != 0;
}

TEST_F(EventQueueRingTest, FlushBlanksTheRightEntriesWhileTheRingGrows) {
  Run({Post(64), Take(40), Post(40)}, "set-up");  // full, first entry in slot 40
  const std::vector<Queued> before(model_.begin(), model_.end());
  gGrowthPosts = 3;
  const int32 odd = int32(before.size() / 2);
  EXPECT_EQ(WFlushEventsIf(FlushOddSerialsAndPostOnce, 0), odd);
  int32 count, capacity;
  Stats(&count, &capacity);
  EXPECT_EQ(count, int32(before.size()) + 3);
  EXPECT_GT(capacity, kFirstCapacity);

  gHolding = false;
  for (const Queued &q : before) {
    WEventRec taken;
    ASSERT_EQ(WGetNextEvent(&taken), 1);
    if (q.serial % 2 != 0) {
      EXPECT_EQ(int32(taken.kind), kEvtNull) << q.serial;
      EXPECT_EQ(WindHandle(taken.window), WDisposeWindowHandle()) << q.serial;
    } else {
      EXPECT_EQ(int32(taken.kind), kFreeKind) << q.serial;
    }
    EXPECT_EQ(taken.GetI32(kSerialOffset), q.serial) << "flushing keeps the data and the order";
  }
  for (int32 i = 0; i < 3; ++i) {
    WEventRec taken;
    ASSERT_EQ(WGetNextEvent(&taken), 1);
    EXPECT_EQ(int32(taken.kind), 6) << "posted during the flush, and not flushed";
  }
  WEventRec none;
  EXPECT_EQ(WGetNextEvent(&none), 0);
}
}  // namespace
