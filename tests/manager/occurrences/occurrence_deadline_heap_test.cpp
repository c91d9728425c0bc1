// The deadline heap that holds timed occurrences and handler time-outs,
// driven directly: records put in, moved, taken out and taken from the
// top, against a model that sorts them by deadline (across the wrap of the
// millisecond clock) and then by order. After every step each record in
// the heap must know its position, no entry may come before its parent,
// and the first entry must be the model's first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/occurrences/occurrence_internal.h"
#include "tests/support/engine_setup.h"
#include "zr/time.h"

namespace {
class DeadlineHeapTest : public ::testing::Test {
 protected:
  static constexpr int kRecords = 300;  // past several doublings of the room

  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override {
    slots_.resize(kRecords);
    model_.assign(kRecords, Modelled{false, 0, 0});
    for (int i = 0; i < kRecords; ++i) {
      slots_[size_t(i)] = OccHeapSlot{uInt32(i + 1), 0};
      ASSERT_EQ(OccHeapReserve(&heap_), kErrNone);
    }
    ASSERT_GE(heap_.capacity, kRecords);
  }
  void TearDown() override { OccHeapFree(&heap_); }

  // A record's deadline and order in the model, while it is in.
  struct Modelled {
    bool in;
    uInt32 deadline;
    int64 order;
  };
  static bool ModelBefore(const Modelled &a, const Modelled &b) {
    const int32 c = MillisecCmp(a.deadline, b.deadline);
    return c < 0 || (c == 0 && a.order < b.order);
  }
  int32 ModelCount() const {
    return int32(std::count_if(model_.begin(), model_.end(), [](const Modelled &m) { return m.in; }));
  }

  void Set(int id, uInt32 deadline, int64 order) {
    OccHeapSet(&heap_, &slots_[size_t(id)], deadline, order);
    model_[size_t(id)] = {true, deadline, order};
  }
  void Remove(int id) {
    OccHeapRemove(&heap_, &slots_[size_t(id)]);
    model_[size_t(id)].in = false;
  }
  // Takes the first entry off, as the timer does when it is due; it must
  // be the model's first.
  void TakeFirst(const std::string &where) {
    int first = -1;
    for (int i = 0; i < kRecords; ++i)
      if (model_[size_t(i)].in && (first < 0 || ModelBefore(model_[size_t(i)], model_[size_t(first)]))) first = i;
    const OccDeadline *top = OccHeapFirst(heap_);
    ASSERT_EQ(top != nullptr, first >= 0) << where;
    if (!top) return;
    ASSERT_EQ(top->slot->cookie, uInt32(first + 1)) << where;
    ASSERT_EQ(top->deadline, model_[size_t(first)].deadline) << where;
    Remove(first);
  }

  void CheckHeap(const std::string &where) {
    ASSERT_EQ(heap_.count, ModelCount()) << where;
    for (int32 p = 1; p <= heap_.count; ++p) {
      const OccDeadline &e = heap_.entries[p];
      ASSERT_EQ(e.slot->position, p) << where << ": a record does not know its position";
      if (p > 1) {
        ASSERT_FALSE(OccDeadlineBefore(e, heap_.entries[p / 2])) << where << ": before its parent";
      }
    }
    for (int i = 0; i < kRecords; ++i) {
      const Modelled &m = model_[size_t(i)];
      const OccHeapSlot &slot = slots_[size_t(i)];
      if (!m.in) {
        ASSERT_EQ(slot.position, 0) << where << ": record " << i << " still in";
        continue;
      }
      ASSERT_NE(slot.position, 0) << where << ": record " << i << " lost";
      const OccDeadline &e = OccHeapEntry(heap_, slot);
      ASSERT_EQ(e.deadline, m.deadline) << where;
      ASSERT_EQ(e.order, m.order) << where;
    }
  }

  // Takes every entry from the top and checks they come in the model's
  // order.
  void Drain(const std::string &where) {
    while (ModelCount() > 0) {
      TakeFirst(where + ", draining");
      if (HasFatalFailure()) return;
      CheckHeap(where + ", draining");
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(OccHeapFirst(heap_), nullptr) << where;
  }

  OccDeadlineHeap heap_{};
  std::vector<OccHeapSlot> slots_;
  std::vector<Modelled> model_;
};

// Deadlines on both sides of the wrap, many equal, with orders rising
// (later first among equals, as handler time-outs are) or falling.
TEST_F(DeadlineHeapTest, ScriptsKeepTheHeapInOrder) {
  struct Case {
    const char *name;
    uint32_t seed;
    int32 orderSign;  // the orders handed out: +n or -n
    uInt32 firstDeadline;
    uInt32 spread;  // deadlines in firstDeadline + [0, spread)
  } cases[] = {
      {"across the wrap, rising orders", 7, 1, 0xFFFFFF00u, 600},
      {"across the wrap, falling orders", 11, -1, 0xFFFFFF00u, 600},
      {"few distinct deadlines", 13, 1, 0x7FFFFFF0u, 4},
      {"all at one deadline", 17, -1, 1000, 1},
  };
  for (const Case &c : cases) {
    uint32_t seed = c.seed;
    auto next = [&seed](uint32_t range) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % range;
    };
    for (int step = 0; step < 3000; ++step) {
      const std::string where = std::string(c.name) + ", step " + std::to_string(step);
      const int id = int(next(kRecords));
      switch (next(8)) {
        case 0: Remove(id); break;
        case 1: TakeFirst(where); break;
        default: Set(id, c.firstDeadline + next(c.spread), c.orderSign * OccHeapNextOrder(&heap_)); break;
      }
      if (HasFatalFailure()) return;
      CheckHeap(where);
      if (HasFatalFailure()) return;
    }
    Drain(c.name);
    if (HasFatalFailure()) return;
  }
}

// Room grows while records are in the heap; they keep their places.
TEST_F(DeadlineHeapTest, GrowingRoomKeepsTheRecordsInPlace) {
  for (int i = 0; i < kRecords; ++i) Set(i, 5000 + uInt32((i * 37) % 101), OccHeapNextOrder(&heap_));
  const int32 before = heap_.capacity;
  for (int32 i = 0; i < 4 * before; ++i) ASSERT_EQ(OccHeapReserve(&heap_), kErrNone);
  EXPECT_GT(heap_.capacity, before);
  CheckHeap("after growing");
  for (int32 i = 0; i < 4 * before; ++i) OccHeapRelease(&heap_);
  Drain("after growing");
}
}  // namespace
